#include "CWidgetTrend.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

QList<CWidgetTrend::LevelLabel> CWidgetTrend::levelLabels() const
{
    QList<LevelLabel> lstLabels;
    if (!(m_dMax != m_dMin) || !std::isfinite(m_dMax - m_dMin) || m_dStep <= 0.0)
        return lstLabels;
    const double dPitch = m_dStep * (height() - 30) / std::fabs(m_dMax - m_dMin);
    // Grid lines under a pixel apart are not drawn, nor labelled.
    if (dPitch < 1.0)
        return lstLabels;
    const QFontMetrics cMetrics = fontMetrics();
    // Every iEvery-th line keeps its label, counted from the level 0, so that
    // one pixel row stays free between two labels.
    const int iEvery = std::max(1, int(std::ceil((cMetrics.height() + 2) / dPitch)));
    // The labels end left of the grid, which begins at x 35.
    const int iRight = 33;
    for (int k = 0;; ++k) {
        const double g = m_dMin + m_dOffset + k * m_dStep;
        if (g > m_dMax + m_dOffset)
            break;
        if (std::llround(g / m_dStep) % iEvery != 0)
            continue;
        const QString sText = QString::asprintf("%3d", int(g));
        const int iWidth = cMetrics.horizontalAdvance(sText);
        const QPoint cBaseline(std::min(12, iRight - iWidth), scaleY(g) + 5);
        lstLabels.append({cBaseline, QRect(cBaseline.x(), cBaseline.y() - cMetrics.ascent(), iWidth, cMetrics.height()),
                          sText});
    }
    return lstLabels;
}
