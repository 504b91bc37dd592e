#pragma once

#include <QRegion>

class QPaintEvent;
class QPainter;
class QRect;

// The clip of one paint: the event's rectangle (none without an event),
// kept so that the plot area can be clipped within it and the clip restored.
class CPlotClip
{
public:
    CPlotClip(QPainter &cPainter, const QPaintEvent *pEvent);
    void clipTo(const QRect &cPlot);
    void restore();

private:
    QPainter &m_cPainter;
    bool m_bClipped;
    QRegion m_cClip;
};
