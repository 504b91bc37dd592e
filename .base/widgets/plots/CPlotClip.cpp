/*
 * Records the painter's clip on construction, narrows it to the plot in clipTo() and puts the
 * recorded state back in restore(). It holds a reference, so the painter must outlive it.
 */
#include "CPlotClip.h"

#include <QPaintEvent>
#include <QPainter>

CPlotClip::CPlotClip(QPainter &cPainter, const QPaintEvent *pEvent) : m_cPainter(cPainter)
{
    if (pEvent)
        m_cPainter.setClipRect(pEvent->rect());
    else
        m_cPainter.setClipping(false);
    m_bClipped = m_cPainter.hasClipping();
    m_cClip = m_cPainter.clipRegion();
}

void CPlotClip::clipTo(const QRect &cPlot)
{
    m_cPainter.setClipRect(cPlot, m_bClipped ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CPlotClip::restore()
{
    if (m_bClipped)
        m_cPainter.setClipRegion(m_cClip);
    else
        m_cPainter.setClipping(false);
}
