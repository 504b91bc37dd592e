/*
 * Draws the timeslot chart through one routine that serves both the widget's own repaint and a
 * caller's painter. It sets the margins first, fixes the geometry once in a PaintContext, and
 * passes that to the drawing steps, which share its painter and so each set the pens they need.
 * The steps run from back to front: header and footer texts, bars, markers, grid, trigger, then
 * messages on top. The grid step also records how far its labels reach, which the info box needs
 * later, so the two cannot change places. Without a valid level scale only the texts and messages
 * appear.
 */
#include "CWidgetTimeslot.h"

#include "CFontRepository.h"
#include "ChartBoxes.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Beyond these counts a tiny division over a wide scale would take billions
// of steps; such a grid is left out.
const double c_dMaxMajorLines = 1000.0;
const double c_dMaxMinorTicks = 5000.0;

QPen plainPen(const QColor &cColor, Qt::PenStyle eStyle = Qt::SolidLine)
{
    return QPen(QBrush(cColor), 1, eStyle, Qt::SquareCap, Qt::BevelJoin);
}

// Counts the lines including both ends: a span of 100 with a step of 10 gives 11. A zero step
// makes the quotient infinite and a NaN fails the comparison, so both leave the grid out. A
// negative step would pass, so dStep must not be negative.
bool fewSteps(double dSpan, double dStep, double dMax)
{
    return dSpan / dStep + 1.0 <= dMax;
}

} // namespace

struct CWidgetTimeslot::PaintContext
{
    PaintContext(QPainter &cPainter) : p(cPainter) {}

    QPainter &p;
    int x0 = 0, y0 = 0, W = 0, H = 0;
    int plotTop = 0, plotBottom = 0;
    int n = 0;  // slots drawn
    int bw = 0; // bar width
    bool bScale = false;
    bool bData = false;
    int iLabelsRight = 0; // right end of the widest level label; 0 when none is written

    // The chart's mappings give positions relative to its own corner; X and Y add the target's
    // origin. The literals 15 and 18 repeat the left and top margins set in paintEvent_Int and
    // must change together with them.
    int X(const CWidgetTimeslot &cChart, int iSlot) const { return x0 + cChart.SlotStart(iSlot, W, 15); }
    int Y(const CWidgetTimeslot &cChart, double dLevel) const { return y0 + cChart.scaleY(dLevel, H, 18); }
};

void CWidgetTimeslot::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

// The missing event selects unclipped painting of the whole rectangle. The painter's state is not
// saved or restored, so its font, pen, brush, clipping and render hints are changed on return.
void CWidgetTimeslot::PaintToObj(QPainter &cPainter, QRect &rRect)
{
    paintEvent_Int(nullptr, cPainter, &rRect);
}

void CWidgetTimeslot::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    PaintContext c(cPainter);
    QPainter &p = cPainter;

    c.bData = iDataPresent > 0;
    bool bMarkers = false;
    // One marker on an existing slot is enough to reserve the band for the reading boxes. With a
    // height of 400 the plot then ends at 310 instead of 380.
    for (int iSlot : iMarkerSlot)
        bMarkers = bMarkers || (iSlot >= 1 && iSlot <= slotCount());
    // The margins must be stored before SlotWidth and the other mappings run, because those work
    // with the stored values.
    m_iTopMargin = 18;
    m_iBottomMargin = (c.bData && bMarkers) ? 90 : 20;
    m_iLeftMargin = 15;
    m_iRightMargin = 15;

    if (pRect) {
        c.x0 = pRect->left();
        c.y0 = pRect->top();
        c.W = pRect->width();
        c.H = pRect->height();
    } else {
        c.W = width();
        c.H = height();
    }
    c.plotTop = c.y0 + m_iTopMargin;
    c.plotBottom = c.y0 + c.H - m_iBottomMargin;
    c.n = drawnSlots();
    c.bw = SlotWidth(c.W, m_iLeftMargin);
    c.bScale = hasScale();

    if (pEvent)
        p.setClipRect(pEvent->rect());
    else
        p.setClipping(false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor cPanel = color(CColorRepository::PanelBackground);
    p.fillRect(QRect(c.x0, c.y0, c.W, c.H), cPanel);
    // A QRect built from two points includes both corners, hence the 16 and the 1: a width of 400
    // fills columns 15 to 384.
    p.fillRect(QRect(QPoint(c.x0 + 15, c.plotTop), QPoint(c.x0 + c.W - 16, c.plotBottom - 1)), cPanel);

    p.setFont(CFontRepository::GetExactFont(14));

    paintTexts(c);
    // With Y max not above Y min every level would land on the same row, so everything placed by
    // level is skipped.
    if (c.bScale) {
        paintBars(c);
        p.setPen(plainPen(color(CColorRepository::GridLines)));
        paintMarkers(c);
        paintGrid(c);
        paintTrigger(c);
    }
    paintOverlays(c);
}

void CWidgetTimeslot::paintTexts(PaintContext &c)
{
    QPainter &p = c.p;
    const QFontMetrics cMetrics(p.font());
    if (m_bSimulation) {
        const QString sSim = QStringLiteral("SIMULATION");
        p.setPen(plainPen(color(CColorRepository::CursorLine)));
        p.drawText(QRect(c.x0 + c_iSimulationMarkLeft, c.y0, cMetrics.horizontalAdvance(sSim), 18), Qt::AlignCenter, sSim);
    }

    p.setPen(plainPen(color(CColorRepository::Text)));
    // On a chart 300 pixels wide or less the centred texts are dropped, which leaves the footer to
    // the slot width.
    const bool bWide = c.W > 300 && bLabelsEn;
    if (bWide) {
        p.drawText(QRect(QPoint(c.x0 + 15, c.y0), QPoint(c.x0 + c.W - 16, c.y0 + 17)), Qt::AlignCenter,
                   levelPerDivision(dYDiv));
    }
    // These 18 rows end at plotBottom + 19, directly above the marker boxes, which start at
    // plotBottom + 20.
    const QRect cBand(QPoint(c.x0 + 15, c.plotBottom + 2), QPoint(c.x0 + c.W - 16, c.plotBottom + 19));
    if (bWide) {
        QString sAver = ulAverCnt >= 2 ? QStringLiteral("Aver: %1").arg(ulAverCnt) : QStringLiteral("Aver: OFF");
        if (lInfoMeasTime > 0 && bInfoMeasTime)
            sAver += QStringLiteral("   [AcqT %1 ms]").arg(lInfoMeasTime);
        p.drawText(cBand, Qt::AlignCenter, sAver);
    }
    if (bLabelsEn)
        p.drawText(cBand, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Width: ") + TimeToString(dTslWidth));

    QList<QString> cNames{QStringLiteral("Av")};
    QList<QColor> cColors{color(CColorRepository::AverageTrace)};
    if (bPeakEn) {
        cNames << QStringLiteral("Pk");
        cColors << color(CColorRepository::PeakTrace);
    }
    drawLegend(p, cNames, cColors, c.y0, 18, c.x0 + c.W - 15);
}

void CWidgetTimeslot::paintBars(PaintContext &c)
{
    if (!c.bData || slotCount() == 0)
        return;
    QPainter &p = c.p;
    // A third of the gap between two bars. With slots 40 apart and bars 28 wide the peak bar moves
    // 4 to the right and still leaves 8 free before the next slot.
    const int g = ((SlotStart(1, c.W, 15) - SlotStart(0, c.W, 15)) - c.bw) / 3;
    // Left without the y0 offset, since it is only used in differences, where the offset would
    // cancel out.
    const int iBottom = scaleY(dYMin, c.H, 18);
    const QColor cAvg = color(CColorRepository::AverageTrace);
    QColor cPeakFill = color(CColorRepository::PeakTrace);
    cPeakFill.setAlpha(150);
    for (int i = 0; i < c.n; ++i) {
        const double dAvg = cAvgLevels.at(i);
        const int hA = iBottom - scaleY(dAvg, c.H, 18);
        // The peak list may be shorter than the average list; slots past its end show the average
        // alone.
        if (i < cPeakLevels.size()) {
            // The peak bar stands behind the average bar, shifted right, where it is at least as high.
            const double dPeak = cPeakLevels.at(i);
            const int hP = iBottom - scaleY(dPeak, c.H, 18);
            if (hP >= hA && hP > 0 && bPeakEn) {
                p.setPen(plainPen(color(CColorRepository::PeakTrace)));
                p.setBrush(cPeakFill);
                if (dPeak > dYMin)
                    p.drawRect(c.X(*this, i) + g, c.Y(*this, dPeak), c.bw, hP);
            }
        }
        p.setPen(plainPen(cAvg));
        p.setBrush(cAvg.darker(140));
        // A level at or below Y min has no positive bar height, so nothing is drawn for it.
        if (dAvg > dYMin)
            p.drawRect(c.X(*this, i), c.Y(*this, dAvg), c.bw, hA);
    }
}

void CWidgetTimeslot::paintMarkers(PaintContext &c)
{
    if (!c.bData)
        return;
    QPainter &p = c.p;
    const QFontMetrics cMetrics(p.font());
    const QColor cAvg = color(CColorRepository::AverageTrace);
    const int iBoxTop = c.plotBottom + 20;
    const int iRightLimit = c.x0 + c.W;
    int iBoxX = c.x0 + 15;
    for (int k = 0; k < c_iMarkers; ++k) {
        const int m = iMarkerSlot[k];
        // A marker that is off or past the end of the record takes no box space, so the following
        // boxes move up.
        if (m < 1 || m > slotCount())
            continue;
        const double v = cAvgLevels.at(m - 1);
        // The arrow needs a level strictly inside the axis; the reading box below is drawn even
        // when the level is off the scale.
        if (dYMin < v && v < dYMax) {
            const int xc = c.X(*this, m - 1) + c.bw / 2;
            const int yv = c.Y(*this, v);
            drawArrow(p, xc, yv, ArrowDown, cAvg, false, 0, 0, false);
            p.setPen(plainPen(k == iActiveMarker ? cAvg.lighter(140) : cAvg.darker(140)));
            const QString sNumber = QStringLiteral("M%1").arg(k + 1);
            const QRect cText = cMetrics.boundingRect(sNumber);
            p.drawText(QRect(xc - cText.width() / 2, yv - 6 - cText.height(), cText.width(), cText.height()),
                       Qt::AlignCenter, sNumber);
        }
        const QString sTitle = QStringLiteral("M%1|Tsl %2").arg(k + 1).arg(m);
        if (!bPeakEn) {
            // Each box returns the position for the next one, which lines them up from left to
            // right.
            iBoxX = drawChartBoxJumbo(*this, p, iBoxTop, iBoxX, sTitle, LevelToString(v, false, 3, false),
                                      iRightLimit);
        } else if (m <= cPeakLevels.size()) {
            // Subtracting two dBm levels gives their ratio in dB: a peak of -10 over an average of
            // -13 reads 3. With peaks enabled, a slot that has no peak value gets no box.
            const double dPeak = cPeakLevels.at(m - 1);
            iBoxX = drawChartBox(*this, p, iBoxTop, iBoxX, sTitle,
                                 QStringLiteral("Av   |") + LevelToString(v, false, 3, false),
                                 QStringLiteral("Pk   |") + LevelToString(dPeak, false, 3, false),
                                 QStringLiteral("Pk/Av|") + LevelToString(dPeak - v, true, 3, false),
                                 iRightLimit);
        }
    }
}

void CWidgetTimeslot::paintGrid(PaintContext &c)
{
    QPainter &p = c.p;
    const QColor cGrid = gridShade(color(CColorRepository::GridLines));
    const QColor cLabel = gridShade(color(CColorRepository::Text));
    const double dSpan = dYMax - dYMin;
    const QFontMetrics cMetrics(p.font());
    p.setPen(plainPen(cGrid));
    if (fewSteps(dSpan, dYDiv, c_dMaxMajorLines)) {
        // Lines count up from Y min, not from round levels: a minimum of -95 with a division of 10
        // gives -95, -85 and so on.
        for (double v = dYMin; v <= dYMax; v += dYDiv) {
            const int y = c.Y(*this, v);
            const QString sLabel = LevelToString(v, false, 3, true);
            c.iLabelsRight = std::max(c.iLabelsRight, c.x0 + 17 + cMetrics.horizontalAdvance(sLabel));
            p.setPen(plainPen(cLabel));
            p.drawText(QPoint(c.x0 + 17, y - 2), sLabel);
            p.setPen(plainPen(cGrid));
            p.drawLine(c.x0 + 15, y, c.x0 + c.W - 15, y);
        }
    }
    if (fewSteps(dSpan, dYSubDiv, c_dMaxMinorTicks)) {
        int j = 0;
        for (double v = dYMin; v <= dYMax; v += dYSubDiv, ++j) {
            // The minor step is a fifth of the division, so every fifth tick would fall on a major
            // line.
            if (j % 5 == 0)
                continue;
            const int y = c.Y(*this, v);
            p.drawLine(c.x0 + 15, y, c.x0 + 17, y);
            p.drawLine(c.x0 + c.W - 15, y, c.x0 + c.W - 17, y);
        }
    }
    // The side lines are drawn even when the steps above were left out as too many.
    p.drawLine(c.x0 + 15, c.plotBottom, c.x0 + 15, c.plotTop);
    p.drawLine(c.x0 + c.W - 15, c.plotBottom, c.x0 + c.W - 15, c.plotTop);
}

void CWidgetTimeslot::paintTrigger(PaintContext &c)
{
    QPainter &p = c.p;
    if (bTrigSymEn) {
        const QColor cTrig = color(CColorRepository::TriggerSymbol);
        const double t = dTrigLev;
        // Both ends of the axis count as inside. A level beyond them is shown by an arrow in the
        // left margin, at the edge it lies past.
        if (dYMin <= t && t <= dYMax) {
            const int y = c.Y(*this, t);
            p.setPen(plainPen(cTrig));
            p.drawLine(c.x0 + 15, y, c.x0 + c.W - 15, y);
            const QString sT = QStringLiteral("T");
            const QRect cText = QFontMetrics(p.font()).boundingRect(sT);
            p.drawText(QRect(c.x0 + 15 - cText.width(), y - cText.height() / 2, cText.width(), cText.height()),
                       Qt::AlignCenter, sT);
        } else if (t < dYMin) {
            drawArrow(p, c.x0 + 7, c.plotBottom, ArrowDown, cTrig, true, 5, 5, false);
        } else if (t > dYMax) {
            drawArrow(p, c.x0 + 7, c.plotTop, ArrowUp, cTrig, true, 5, 5, false);
        }
    }
    // Independent of the trigger symbol setting; a position of 0 draws nothing. The stored x is
    // relative to the chart, so the origin is added.
    if (iMarkerDragX != 0) {
        p.setPen(plainPen(color(CColorRepository::CursorLine), Qt::DashDotLine));
        p.drawLine(c.x0 + iMarkerDragX, c.y0 + 28, c.x0 + iMarkerDragX, c.plotBottom - 10);
    }
}

void CWidgetTimeslot::paintOverlays(PaintContext &c)
{
    QPainter &p = c.p;
    if (!sCenterText.isEmpty()) {
        drawCenterMessage(p, sCenterText, c.x0 + 15, c.x0 + c.W - 15, c.plotTop, c.plotBottom,
                          color(CColorRepository::CursorLine));
    }
    if (cInfoText.isEmpty())
        return;
    // Sized in the base's small font; written in the painter's current one.
    // It stands right of the level labels, which it would otherwise cover.
    const QSize cBox = QFontMetrics(m_cSmallFont).size(Qt::TextSingleLine, QStringLiteral("QQQQ QQQQQQQQ"));
    // Leaves 8 pixels after the widest label: one ending at 57 puts the box at 65. When no labels
    // were written the box starts at the plot edge.
    const int iLeft = c.iLabelsRight > 0 ? std::max(c.x0 + 15, c.iLabelsRight + 8) : c.x0 + 15;
    QColor cPanel = color(CColorRepository::PanelBackground);
    cPanel.setAlpha(150);
    p.setBrush(cPanel);
    p.setPen(plainPen(cPanel));
    p.setRenderHint(QPainter::Antialiasing, true);
    // The first text baseline is at 48, so the box starts one text height above it and grows by 20
    // for each line.
    p.drawRect(QRectF(iLeft, c.y0 + 48 - cBox.height(), cBox.width(), 20.0 * cInfoText.size()));
    p.setPen(plainPen(color(CColorRepository::AppText)));
    for (int i = 0; i < cInfoText.size(); ++i) {
        const QString &sLine = cInfoText.at(i);
        const int y = c.y0 + 48 + 20 * i;
        // A line holds a name and a value separated by a bar, set in two columns 50 pixels apart.
        // Without a bar the whole line goes in the first column; parts after a second bar are not
        // shown.
        p.drawText(QPoint(iLeft, y), sLine.section(QLatin1Char('|'), 0, 0).trimmed());
        p.drawText(QPoint(iLeft + 50, y), sLine.section(QLatin1Char('|'), 1, 1).trimmed());
    }
}
