/*
 * Draws the time cursors, mark symbols and marker-bit lanes of the I/Q plot with the painter lent
 * to a band. A helper turns the zoom cursor and the two brackets into parallel lists of times,
 * colours and directions, and both plot methods draw from such lists, one over nearly the full
 * band height, the other in selected marker lanes. Rows come from the band's scale, so the band's
 * grid has to be painted earlier in the same pass. The marker lanes are built from the reduced
 * columns, which must belong to the current view.
 */
#include "CWidgetIQTrace.h"

#include "PlotPixel.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

QPen solidPen(const QColor &cColor, int iWidth = 1, Qt::PenStyle eStyle = Qt::SolidLine)
{
    return QPen(QBrush(cColor), iWidth, eStyle, Qt::SquareCap, Qt::BevelJoin);
}

// A vertical cursor from row ya to row yb with serifs of iSerif pixels at
// ya and yb (none for 0).
void drawCursor(QPainter &p, int x, int ya, int yb, int iLineShift, int iSerif)
{
    // iLineShift moves the vertical line alone; the serifs keep the rows ya and yb. A negative
    // iSerif points them to the left.
    p.drawLine(x, ya + iLineShift, x, yb + iLineShift);
    if (iSerif != 0) {
        p.drawLine(x, ya, x + iSerif, ya);
        p.drawLine(x, yb, x + iSerif, yb);
    }
}

} // namespace

// Rebuilds the three lists in step: entry i of each belongs to the same cursor, so an append has
// to go to all three. The zoom cursor comes first with direction 0. Times outside the view are
// left out, while its two end points count as inside.
void CWidgetIQTrace::buildCsrConfig(QList<double> &cTimes, QList<QColor> &cColors, QList<double> &cDirections,
                                    bool bZoomCsr, bool bBrackets) const
{
    cTimes.clear();
    cColors.clear();
    cDirections.clear();
    const auto inView = [this](double t) { return m_dAbsStartTime <= t && t <= m_dAbsStopTime; };
    if (bZoomCsr && inView(m_dZoomCsrTime)) {
        cTimes << m_dZoomCsrTime;
        cColors << m_cColors.GetColor(CColorRepository::TriggerSymbol, true);
        cDirections << 0.0;
    }
    if (!bBrackets)
        return;
    const bool bEqual = nearlyEqual(m_dBracket1, m_dBracket2);
    // Each row pairs a bracket with its partner, because the direction depends on the other one
    // even when that lies outside the view. Brackets at 2 and 5 get directions 1 and -1, so their
    // serifs face each other; equal brackets get 0 and no serifs.
    const double pdBrackets[2][2] = {{m_dBracket1, m_dBracket2}, {m_dBracket2, m_dBracket1}};
    for (const auto &cPair : pdBrackets) {
        if (!inView(cPair[0]))
            continue;
        cTimes << cPair[0];
        cColors << m_cColors.GetColor(CColorRepository::PrimaryMarker, true);
        cDirections << (bEqual ? 0.0 : cPair[1] > cPair[0] ? 1.0 : -1.0);
    }
}

int CWidgetIQTrace::serif(double dDirection)
{
    if (nearlyEqual(dDirection, 1.0))
        return 3;
    return nearlyEqual(dDirection, -1.0) ? -3 : 0;
}

void CWidgetIQTrace::plotCursors(YSection &cBand)
{
    if (!cBand.isValid())
        return;
    QPainter &p = *cBand.pPainter;
    const int top = cBand.topBorder();
    const int left = cBand.leftBorder();
    const int W = cBand.usefulWidth();
    const int H = cBand.height();

    if (m_bMarksEnable && m_dSampleRate > 0.0 && m_dAbsStartTime >= 0.0 && m_dAbsStopTime >= 0.0) {
        const QFontMetrics cMetrics(p.font());
        const int w = cMetrics.horizontalAdvance(QLatin1Char('M'));
        const int h = cMetrics.height();
        const QColor cBox = m_cColors.GetColor(CColorRepository::SecondaryMarker, true);
        p.setPen(solidPen(m_cColors.GetColor(CColorRepository::PanelBackground, true)));
        for (const CMark &cMark : m_cMarks) {
            const double f = (cMark.dTime - m_dAbsStartTime) / (m_dAbsStopTime - m_dAbsStartTime);
            // Written as a negated test so that NaN, which 0/0 yields for an empty time span, is
            // skipped too.
            if (!(f >= 0.0 && f <= 1.0))
                continue;
            const int x = left - w + PlotPixel::truncated(f * W);
            const int y = top - h + H / 2;
            const QRect cRect(QPoint(x, y), QPoint(x + 2 * w - 1, y + 2 * h - 1));
            p.fillRect(cRect, cBox);
            p.drawText(cRect, Qt::AlignCenter, QString(cMark.cSymbol));
        }
    }

    if ((!m_bZoomCsr && !m_bTrcBrackets) || !cBand.hasScale())
        return;
    QList<double> cTimes, cDirections;
    QList<QColor> cColors;
    buildCsrConfig(cTimes, cColors, cDirections, m_bZoomCsr, m_bTrcBrackets);
    const int ya = cBand.scaleY(0.95);
    const int yb = cBand.scaleY(0.05);
    for (int i = 0; i < cTimes.size(); ++i) {
        p.setPen(solidPen(cColors[i], 2));
        drawCursor(p, cBand.getXFromTime(cTimes[i]), ya, yb, 0, serif(cDirections[i]));
    }
}

void CWidgetIQTrace::plotMkrTraces(YSection &cBand)
{
    if (!cBand.isValid() || std::fabs(m_dSampleRate) <= 1e-12)
        return;
    QPainter &p = *cBand.pPainter;
    const int left = cBand.leftBorder();
    const int right = cBand.rightBorder();
    const int H = cBand.height();
    const int nb = m_bMarker8Bits ? 8 : 4;
    const double d = m_bMarker8Bits ? 0.0625 : 0.125;
    // Lanes run downwards from bit 0. With four bits a lane is 0.25 high and d is 0.125, so bit 0
    // spans 0.81 to 0.935 and bit 3 spans 0.06 to 0.185; the 0.06 lifts the low level off the
    // lane's border.
    const auto base = [nb, d](int b) { return (nb - 1 - b) * 2.0 * d + 0.06; };

    // 1. Column positions.
    double dEnd = 0.0;
    const QVector<int> cX = columnPositions(cBand, &dEnd);
    const int C = cX.size();
    const int xEnd = cBand.getXFromTime(dEnd);

    // 2. One outline per bit: the upper edge left to right, the lower edge back.
    QVector<QPolygon> cOutlines(nb);
    for (int b = 0; b < nb; ++b) {
        const unsigned char ucMask = static_cast<unsigned char>(1u << b);
        const int yLow = cBand.scaleY(base(b));
        const int yHigh = cBand.scaleY(base(b) + d);
        QPolygon &cOutline = cOutlines[b];
        int yPrevious = yLow;
        for (int i = 0; i < C; ++i) {
            if (m_cColumns[i].iCount == 0)
                continue;
            // The upper edge is high where ucMkrSet has the bit, the lower edge low where
            // ucMkrClear has it. With both in one column the edges part and the fill shows; with
            // just one of them they coincide as a line.
            const int yLevel = (m_cColumns[i].ucMkrSet & ucMask) ? yHigh : yLow;
            // Extra corner at the old level, so that the step is vertical and not a slope between
            // two columns.
            if (i != 0 && yLevel != yPrevious)
                cOutline << QPoint(cX[i], yPrevious);
            cOutline << QPoint(cX[i], yLevel);
            yPrevious = yLevel;
        }
        if (cOutline.isEmpty())
            continue;
        cOutline << QPoint(xEnd, yPrevious);
        bool bFirst = true;
        int xRight = xEnd;
        for (int i = C - 1; i >= 0; --i) {
            if (m_cColumns[i].iCount == 0)
                continue;
            const int yLevel = (m_cColumns[i].ucMkrClear & ucMask) ? yLow : yHigh;
            if (bFirst) {
                cOutline << QPoint(xEnd, yLevel);
                bFirst = false;
            } else if (yLevel != yPrevious) {
                // Column i ends where its right neighbour starts, so on the way back the step
                // belongs at xRight, not at cX[i].
                cOutline << QPoint(xRight, yLevel);
            }
            cOutline << QPoint(cX[i], yLevel);
            yPrevious = yLevel;
            xRight = cX[i];
        }
    }

    // 3. to 5. Legend and lane lines.
    const QColor cLane = m_cColors.GetColor(CColorRepository::GridLines, true);
    QColor cTrace = m_cColors.GetColor(CColorRepository::AverageTrace, true);
    if (m_bLegend) {
        p.setPen(solidPen(cTrace));
        const QFont cSaved = p.font();
        QFont cFont = cSaved;
        cFont.setWeight(QFont::Bold);
        cFont.setStretch(120);
        cFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
        p.setFont(cFont);
        // After this rotation logical x runs up the page and logical y to the right, hence the
        // negated bottom row. The text fills the 20 pixels that layoutBands adds to the left
        // margin for the legend.
        p.rotate(-90.0);
        const int b = cBand.bottomBorder();
        p.drawText(QRect(QPoint(-b, left - 20), QPoint(-b + H - 1, left - 1)), Qt::AlignCenter, tr("Marker"));
        p.rotate(90.0);
        p.setFont(cSaved);
    }
    cTrace.setAlpha(150);
    const QPen cTracePen = solidPen(cTrace);
    p.setPen(solidPen(cLane, 1, Qt::DotLine));
    for (int b = 0; b < nb; ++b) {
        const int y = cBand.scaleY(base(b));
        p.drawLine(left, y, right, y);
    }
    p.setPen(cTracePen);
    p.setBrush(cTrace);

    // 6. and 7. Outlines, and the level points of single samples.
    for (const QPolygon &cOutline : cOutlines) {
        if (!cOutline.isEmpty())
            p.drawPolygon(cOutline, Qt::OddEvenFill);
    }
    if (m_bSinglePoints) {
        p.setPen(solidPen(cTrace.lighter(150), 3));
        for (const QPolygon &cOutline : cOutlines) {
            // Walks the upper edge and stops where x first falls. Of points sharing an x the last
            // is drawn: in (10, low), (10, high), (14, high) the corner is skipped and (10, high)
            // is marked.
            for (int j = 0; j + 1 < cOutline.size() && cOutline[j + 1].x() >= cOutline[j].x(); ++j) {
                if (cOutline[j + 1].x() != cOutline[j].x())
                    p.drawPoint(cOutline[j]);
            }
        }
    }

    // 8. Brackets repeated in the chosen lanes.
    if (!(m_bZoomCsr || m_bMkrBrackets) || !(m_dAbsStopTime - m_dAbsStartTime > 0.0))
        return;
    QList<double> cTimes, cDirections;
    QList<QColor> cColors;
    buildCsrConfig(cTimes, cColors, cDirections, m_bZoomCsr, m_bMkrBrackets);
    for (int i = 0; i < cTimes.size(); ++i) {
        const int x = cBand.getXFromTime(cTimes[i]);
        for (int b = 0; b < nb; ++b) {
            if (!(m_ucMkrBracketFlags & (1u << b)))
                continue;
            p.setPen(solidPen(cColors[i], 2));
            // The lane's middle plus 0.08, for a cursor 0.16 high. Bit 0 of four gives 0.75 +
            // 0.125 + 0.08 = 0.955, down to 0.795.
            const double fa = (nb - 1 - b) * 2.0 * d + 0.5 / nb + 0.08;
            drawCursor(p, x, cBand.scaleY(fa), cBand.scaleY(fa - 0.16), -2, serif(cDirections[i]));
        }
    }
}
