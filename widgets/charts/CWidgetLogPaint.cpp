/*
 * Paints a chart of stacked strips, one for each enabled trace, over a common time axis. Both
 * entry points, paintEvent and PaintToObj, lead to paintEvent_Int, which works out the pixel
 * geometry, stores it in members, has the columns rebuilt when they are stale and then paints
 * strips, time labels, overview bar and boxes in that order. The painting helpers take their
 * coordinates from those members and from a PaintContext, so they rely on paintEvent_Int having
 * filled both. Within a strip, layStripTexts has to run before paintStripTexts and
 * paintStripLines, because both read the layout it leaves in the context.
 */
#include "CWidgetLog.h"

#include "CFontRepository.h"
#include "ChartBoxes.h"
#include "LogStripLayout.h"
#include "PlotPixel.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this count a tiny division over a wide scale would take billions of
// steps; such a grid or tick row is left out.
const double c_dMaxLines = 1000.0;
const int c_iDotLimit = 99; // valid points in view up to which averages get a dot
const char c_szDateFormat[] = "dd.MM hh:mm:ss";

QPen plainPen(const QColor &cColor, int iWidth = 1)
{
    // The square cap turns a drawPoint with a wide pen into a filled square, which is how
    // paintTrace gets its dots.
    return QPen(QBrush(cColor), iWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The multiples of dStep from ceil(dLo / dStep) up to floor(dHi / dStep) plus
// a tenth of a step; false when they are not a drawable count of lines.
bool gridRange(double dLo, double dHi, double dStep, double &dFirst, double &dLimit)
{
    dFirst = std::ceil(dLo / dStep) * dStep;
    // The extra tenth of a step lets a loop that adds dStep repeatedly still reach the last
    // multiple despite rounding. For -1 to 1 in steps of 0.3, dFirst is -0.9 and dLimit 0.93,
    // which gives seven lines.
    dLimit = std::floor(dHi / dStep) * dStep + dStep / 10.0;
    // A step of zero makes this NaN and so ends in false. A range that holds no multiple still
    // returns true, but dFirst then lies above dLimit and the caller's loop does not run.
    const double dCount = (dLimit - dFirst) / dStep + 1.0;
    return std::isfinite(dCount) && dCount <= c_dMaxLines;
}

// Whole hours, minutes and seconds of a non-negative time.
QString hoursMinutesSeconds(double dSeconds, const char *pszFormat)
{
    // The casts cut fractions off, so 3725.9 s becomes 1 hour, 62 - 60 = 2 minutes and 5 seconds.
    const int iHours = static_cast<int>(dSeconds / 3600.0);
    const int iMinutes = static_cast<int>(dSeconds / 60.0) - 60 * iHours;
    const int iSeconds = static_cast<int>(dSeconds - 3600.0 * iHours - 60.0 * iMinutes);
    return QString::asprintf(pszFormat, iHours, iMinutes, iSeconds);
}

// Picks a coarser form as the time grows: TimeToString up to and including 60 s, whole seconds
// below 600 s, minutes and seconds below an hour, then hours as well. A time of 754 s is written
// as 12:34.
QString axisTimeText(double t)
{
    if (t >= 3600.0)
        return hoursMinutesSeconds(t, "%02d:%02d:%02d");
    if (t >= 600.0) {
        const int iMinutes = static_cast<int>(t / 60.0);
        return QString::asprintf("%02d:%02d", iMinutes, static_cast<int>(t - 60.0 * iMinutes));
    }
    if (t > 60.0)
        return QString::asprintf("%d s", static_cast<int>(t));
    return CWidgetBase::TimeToString(t);
}

// The form depends on dCompared while t is the time written, so a caller can choose the form by
// magnitude.
QString relativeTimeText(double t, double dCompared)
{
    return dCompared <= 600.0 ? CWidgetBase::TimeToString(t) : hoursMinutesSeconds(t, "%02d:%02d:%02d");
}

// Case matters here: "dBm" matches, "DBM" does not. The boxes test their units without regard to
// case.
bool inDecibels(const QString &sUnit)
{
    return sUnit.contains(QLatin1String("dB"));
}

} // namespace

QFont CWidgetLog::unkernedFont(int iHeight)
{
    QFont cFont = CFontRepository::GetExactFont(iHeight);
    cFont.setKerning(false);
    return cFont;
}

// State of a single paint run, created on the stack of paintEvent_Int and handed to each helper.
// It refers to the caller's painter and must not outlive it.
struct CWidgetLog::PaintContext
{
    explicit PaintContext(QPainter &cPainter) : p(cPainter) {}

    QPainter &p;
    // Null when painting into a foreign painter; the strips then set no clip of their own.
    const QPaintEvent *pEvent = nullptr;
    // Time at the right edge of the plot, ten divisions after m_dTStart. It is set only once the
    // checks for a drawable chart have passed.
    double dViewEnd = 0.0;
    QFont cLabelFont;
    QFont cScaleFont;
    // The texts of the strip being painted.
    CLogStripLayout cStrip;

    int X(const CWidgetLog &cChart, double t) const { return cChart.m_iPlotLeft + cChart.scaleX(t, cChart.m_iPlotWidth); }
    // The trace index selects the level scale and iTop moves the result into that trace's strip,
    // so the same level can land on different rows in different strips.
    int Y(const CWidgetLog &cChart, double v, int iTrace, int iTop) const
    {
        return iTop + cChart.scaleY(v, cChart.m_iStripHeight, iTrace);
    }
};

void CWidgetLog::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

// The null event tells paintEvent_Int to switch clipping off, and the rectangle takes the place of
// the widget's own area.
void CWidgetLog::PaintToObj(QPainter &cPainter, QRect &rRect)
{
    paintEvent_Int(nullptr, cPainter, &rRect);
}

// Takes a plain int because callers add a trace index to AverageTrace to reach the colour of that
// trace.
QColor CWidgetLog::color(int iId) const
{
    return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true);
}

int CWidgetLog::enabledCount() const
{
    return static_cast<int>(std::count(std::begin(m_bEnabled), std::end(m_bEnabled), true));
}

void CWidgetLog::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    // Leaves before anything is touched: no background is filled and the geometry members keep
    // their earlier values.
    if (m_bStoreMissing)
        return;
    PaintContext c(cPainter);
    QPainter &p = cPainter;
    c.pEvent = pEvent;

    m_iTopMargin = m_iBottomMargin = m_iLeftMargin = m_iRightMargin = 5;
    const QRect cRect = pRect ? *pRect : QRect(0, 0, width(), height());
    m_iRectLeft = cRect.left();
    m_iRectTop = cRect.top();
    m_iRectWidth = cRect.width();
    m_iRectHeight = cRect.height();
    // The 65 pixels on the left hold the level labels of paintYScale. A rectangle 800 wide
    // starting at 0 gives a plot from 65 to 795, 730 pixels wide.
    m_iPlotLeft = m_iRectLeft + 65;
    m_iPlotRight = m_iRectLeft + m_iRectWidth - 5;
    m_iPlotWidth = m_iPlotRight - m_iPlotLeft;
    m_iStripTop = m_iRectTop + 10;
    // Together with the strip top this ends the strips at m_iRectHeight - 124, exactly where
    // paintTimeLabels places its upper row. Changing one of these numbers means changing the
    // other.
    m_iStripsHeight = m_iRectHeight - m_iRectTop - 134;
    const int iEnabled = enabledCount();
    // The test avoids a division by zero; the message for no enabled trace follows further down.
    // With 400 pixels and four traces the pitch is 100 and each strip is 95 high, leaving a gap of
    // 5.
    m_iStripPitch = iEnabled > 0 ? m_iStripsHeight / iEnabled : 0;
    m_iStripHeight = m_iStripPitch - 5;
    m_iOverviewRow = m_iRectHeight - 88;
    m_iBoxRow = m_iRectHeight - 70;

    // The columns also follow the plot width when a check ended an earlier
    // paint or a printout had another size.
    const bool bElsewhere = pRect != nullptr;
    // Has to be worked out before the two members below take the current values, otherwise the
    // first two comparisons could never find a difference.
    const bool bRebuild = bElsewhere != m_bLastPaintElsewhere || size() != m_cLastPaintSize || !m_bBuilt
                          || m_cBuilt.iWidth != m_iPlotWidth;
    m_bLastPaintElsewhere = bElsewhere;
    m_cLastPaintSize = size();

    if (pEvent)
        p.setClipRect(pEvent->rect());
    else
        p.setClipping(false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    p.fillRect(cRect, color(CColorRepository::PanelBackground));
    c.cLabelFont = unkernedFont(14);
    c.cScaleFont = unkernedFont(12);
    p.setFont(c.cLabelFont);

    QString sMessage;
    // The first condition that holds decides the message. The count of enabled traces is tested
    // before the pitch because the pitch is 0 without any trace, which would otherwise show the
    // wrong message.
    if (m_iRectHeight < 101 || m_iRectWidth < 101)
        sMessage = tr(" WINDOW IS TOO SMALL ");
    else if (m_dTDiv == 0.0)
        sMessage = tr(" TIME/DIV IS INVALID ");
    else if (iEnabled == 0)
        sMessage = tr(" NO FEEDS SELECTED ");
    else if (m_iStripPitch < 25)
        sMessage = tr(" INVALID WINDOW HEIGHT ");
    // Only the background and the message are painted in this case, and the columns are not
    // rebuilt.
    if (!sMessage.isEmpty()) {
        drawCenterMessage(p, sMessage, m_iRectLeft, m_iRectLeft + m_iRectWidth, m_iRectTop,
                          m_iRectTop + m_iRectHeight, color(CColorRepository::CursorLine));
        return;
    }

    c.dViewEnd = m_dTStart + 10.0 * m_dTDiv;
    if (bRebuild)
        CreateVideoVector();

    // Counts enabled traces only, so a disabled one leaves no empty place in the stack.
    int k = 0;
    for (int i = 0; i < c_iTraces; ++i) {
        if (m_bEnabled[i])
            paintStrip(c, i, m_iStripTop + k++ * m_iStripPitch);
    }
    paintTimeLabels(c);
    paintOverview(c);
    paintBoxes(c);
}

// Paints from back to front: marked range, trace, scale, texts, frame, and finally the lines with
// the waiting box, which therefore covers whatever lies beneath it.
void CWidgetLog::paintStrip(PaintContext &c, int iTrace, int T)
{
    QPainter &p = c.p;
    const int H = m_iStripHeight;
    p.setFont(CFontRepository::GetFont(CFontRepository::FontMedium));

    // Both modes shade the span between the zoom times over the full strip height; mode 4 adds an
    // arrow at its centre.
    if (m_iMouseMode == 3 || m_iMouseMode == 4) {
        const int xa = c.X(*this, m_dZoomStart);
        const int xb = c.X(*this, m_dZoomEnd);
        const QColor cMarked = color(CColorRepository::MarkedBackground);
        p.setPen(plainPen(cMarked));
        p.setBrush(cMarked);
        // Normalized because the end time may lie left of the start time, which would give a
        // rectangle of negative width.
        p.drawRect(QRect(QPoint(xa, T), QPoint(xb - 1, T + H - 1)).normalized());
        if (m_iMouseMode == 4)
            drawArrow(p, xa + (xb - xa) / 2, T + H / 2, ArrowLeftRight, color(CColorRepository::GridLines), true, 10,
                      10, false);
    }

    // Keeps the trace inside the plot area of its strip. This replaces the event's clip instead of
    // narrowing it.
    if (c.pEvent)
        p.setClipRect(QRect(QPoint(m_iPlotLeft, T), QPoint(m_iPlotRight - 1, T + H - 1)));
    paintTrace(c, iTrace, T);
    // Without going back to the event's clip, the level labels left of the plot would be cut off.
    if (c.pEvent)
        p.setClipRect(c.pEvent->rect());

    paintYScale(c, iTrace, T);
    layStripTexts(c, iTrace, T);
    paintStripTexts(c, iTrace);
    paintStripFrame(c, iTrace, T);
    paintStripLines(c, iTrace, T);
}

// Joins the averages of the filled pixel columns with lines, adds dots when few points are in
// view, and lays the translucent band between minimum and maximum over them if statistics are on
// for the trace.
void CWidgetLog::paintTrace(PaintContext &c, int iTrace, int T)
{
    QPainter &p = c.p;
    const int i = iTrace;
    int iValidInView = 0;
    // Counts valid points between the view's edges by turning each time into a store index: with a
    // point span of 0.5, time 2.0 is index 4. The break keeps k inside the row of c_iPoints
    // entries that belongs to this trace.
    for (double t = m_dTStart; t < c.dViewEnd; t += m_dPointSpan) {
        const int k = static_cast<int>(t / m_dPointSpan);
        if (k > c_iPoints - 1)
            break;
        iValidInView += m_pbValidStore[i * c_iPoints + k];
    }

    const QColor cTrace = color(CColorRepository::AverageTrace + i);
    const QPen cLine = plainPen(cTrace);
    const QPen cDot = plainPen(cTrace, 5);
    p.setPen(cLine);
    // Emptied on every paint, even with statistics off, since a leftover envelope would otherwise
    // be drawn by the block after the loop.
    m_cLowerEnvelope[i].clear();
    m_cUpperEnvelope[i].clear();
    const QVector<Column> &cColumns = m_cColumns[i];
    // The smaller of the two counts keeps the loop inside the vector and inside the plot.
    const int iColumns = std::min(m_iPlotWidth, cColumns.size());
    // Last column that held data, or -1 before the first. Empty columns do not change it, so a gap
    // is bridged by a straight line.
    int iPrevious = -1;
    for (int col = 0; col < iColumns; ++col) {
        const Column &cColumn = cColumns[col];
        if (cColumn.iCount == 0)
            continue;
        const int x = m_iPlotLeft + col;
        const int y = c.Y(*this, cColumn.dAverage, i, T);
        if (m_bStatistics[i]) {
            m_cLowerEnvelope[i].append(QPoint(x, c.Y(*this, cColumn.dMin, i, T)));
            m_cUpperEnvelope[i].append(QPoint(x, c.Y(*this, cColumn.dMax, i, T)));
        }
        if (iPrevious >= 0)
            p.drawLine(m_iPlotLeft + iPrevious, c.Y(*this, cColumns[iPrevious].dAverage, i, T), x, y);
        // A dot appears only for an average within the level range; the connecting line has no
        // such test.
        if (iValidInView <= c_iDotLimit && m_dYMin[i] <= cColumn.dAverage && cColumn.dAverage <= m_dYMax[i]) {
            p.setPen(cDot);
            p.drawPoint(x, y);
            p.setPen(cLine);
        }
        iPrevious = col;
    }

    if (!m_cLowerEnvelope[i].isEmpty()) {
        QColor cEnvelope = cTrace;
        cEnvelope.setAlpha(100);
        p.setPen(plainPen(cEnvelope));
        p.setBrush(cEnvelope);
        // Runs along the minima from left to right and back along the maxima from right to left,
        // so that the outline is a closed ring. Appending the maxima in forward order would make
        // it cross itself.
        QPolygon cPolygon(m_cLowerEnvelope[i]);
        for (auto it = m_cUpperEnvelope[i].crbegin(); it != m_cUpperEnvelope[i].crend(); ++it)
            cPolygon.append(*it);
        p.drawPolygon(cPolygon, Qt::OddEvenFill);
        p.setPen(cLine);
    }
}

// Works in two passes: the first draws the grid lines and collects the labels from the lowest
// level upwards, the second writes those that fit.
void CWidgetLog::paintYScale(PaintContext &c, int iTrace, int T)
{
    QPainter &p = c.p;
    const int i = iTrace;
    const int H = m_iStripHeight;
    p.setFont(c.cScaleFont);
    double dFirst = 0.0;
    double dLimit = 0.0;
    if (!gridRange(m_dYMin[i], m_dYMax[i], m_dYDiv[i], dFirst, dLimit))
        return;
    const QPen cGrid = plainPen(color(CColorRepository::GridLines));
    const QFontMetrics cMetrics(p.font());
    struct Label
    {
        QRect cBox;  // where it is written
        QRect cText; // what its text covers
        QString sText;
    };
    QVector<Label> cLabels;
    for (double v = dFirst; v <= dLimit; v += m_dYDiv[i]) {
        const int y = c.Y(*this, v, i, T);
        p.setPen(cGrid);
        // Opacity stays set on the painter, hence the return to 1.0 right after the line.
        p.setOpacity(0.3);
        p.drawLine(m_iPlotLeft, y, m_iPlotRight, y);
        p.setOpacity(1.0);
        Label cLabel;
        cLabel.sText = inDecibels(m_sUnit[i]) ? QString::asprintf("%6.2f", v) : ValueToString(v, QString(), 3, true);
        // Held within the strip, so that the labels at the edges of two
        // neighbouring strips do not meet.
        cLabel.cBox = QRect(QPoint(m_iRectLeft + 5, y - 9), QPoint(m_iPlotLeft - 6, y + 8));
        if (cLabel.cBox.top() < T)
            cLabel.cBox.moveTop(T);
        else if (cLabel.cBox.bottom() > T + H)
            cLabel.cBox.moveBottom(T + H);
        // The box spans the whole label margin; the area of the text itself is what decides
        // whether two labels collide.
        cLabel.cText = cMetrics.boundingRect(cLabel.cBox, Qt::AlignRight, cLabel.sText);
        cLabels.append(cLabel);
    }
    // Reached when no multiple of the division lies in the range, such as 0.2 to 0.8 with a
    // division of 1. first() and last() below need at least one entry.
    if (cLabels.isEmpty())
        return;

    // The labels of the two ends first, then those between them that meet
    // neither the end label above nor the label written last below.
    p.setPen(plainPen(color(CColorRepository::Text)));
    // The extra pixel to the right and below makes rectangles that merely touch count as meeting,
    // so at least one free pixel row stays between labels one above the other.
    const auto meet = [](const QRect &a, const QRect &b) { return a.adjusted(0, 0, 1, 1).intersects(b); };
    const Label &cBottom = cLabels.first();
    const Label &cTop = cLabels.last();
    p.drawText(cBottom.cBox, Qt::AlignRight, cBottom.sText);
    // A single label is both bottom and top; the size test keeps it from being written twice.
    if (cLabels.size() > 1 && !meet(cTop.cText, cBottom.cText))
        p.drawText(cTop.cBox, Qt::AlignRight, cTop.sText);
    QRect cBelow = cBottom.cText;
    // Leaves out both ends, which are already dealt with. With one or two labels the body does not
    // run.
    for (int k = 1; k + 1 < cLabels.size(); ++k) {
        const Label &cLabel = cLabels.at(k);
        if (meet(cLabel.cText, cBelow) || meet(cLabel.cText, cTop.cText))
            continue;
        p.drawText(cLabel.cBox, Qt::AlignRight, cLabel.sText);
        cBelow = cLabel.cText;
    }
}

// Decibel values get two decimals in a field of six characters, so 3.5 is written as "MAX   3.50"
// and -12.5 as "MAX -12.50".
QString CWidgetLog::extremeText(int iTrace, const char *pszName, double dValue) const
{
    if (m_bFirstValue[iTrace]) // no value since Clear: no extremes either
        return QString::fromLatin1(pszName) + QStringLiteral(" ---");
    return inDecibels(m_sUnit[iTrace])
               ? QString::asprintf("%s %6.2f", pszName, dValue)
               : QString::fromLatin1(pszName) + QLatin1Char(' ') + ValueToString(dValue, QString(), 3, true);
}

QString CWidgetLog::titleText(int iTrace) const
{
    return QString::fromLatin1(m_bAutoLevel[iTrace] ? "Auto Lev., " : "Fixed, ")
           + QString::fromLatin1(m_bStatistics[iTrace] ? "Envel." : "Aver.");
}

QString CWidgetLog::legendText(int iTrace) const
{
    return m_sName[iTrace] + QStringLiteral("  /") + m_sUnit[iTrace];
}

void CWidgetLog::layStripTexts(PaintContext &c, int iTrace, int T)
{
    const int i = iTrace;
    // Measured for the painter's own device, so the layout also suits a printer whose resolution
    // differs from the screen's.
    const QFontMetrics cMetrics(c.cLabelFont, c.p.device());
    // The waiting text is passed as a null string once a value has arrived; paintStripLines draws
    // its box only where the layout holds a rectangle for it.
    c.cStrip = CLogStripLayout::make(cMetrics, m_iPlotLeft, m_iPlotWidth, T, m_iStripHeight,
                                     extremeText(i, "MAX", m_dOverallMax[i]), extremeText(i, "MIN", m_dOverallMin[i]),
                                     legendText(i), titleText(i), m_bFirstValue[i] ? tr("Waiting for data...") : QString());
}

void CWidgetLog::paintStripTexts(PaintContext &c, int iTrace)
{
    QPainter &p = c.p;
    const int i = iTrace;
    p.setFont(c.cLabelFont);
    QColor cLabelFill = color(CColorRepository::PanelBackground);
    cLabelFill.setAlpha(150);
    p.setPen(plainPen(color(CColorRepository::Text)));

    const CLogStripLayout &cLayout = c.cStrip;
    // Title and legend are skipped when the layout gave them no rectangle, whereas the extremes
    // are written every time.
    if (!cLayout.cTitle.isNull()) {
        p.fillRect(cLayout.cTitle, cLabelFill);
        p.drawText(cLayout.cTitle, Qt::AlignCenter, cLayout.sTitle);
    }
    p.fillRect(cLayout.cMax, cLabelFill);
    p.drawText(cLayout.cMax, Qt::AlignLeft | Qt::AlignVCenter, cLayout.sMax);
    p.fillRect(cLayout.cMin, cLabelFill);
    p.drawText(cLayout.cMin, Qt::AlignLeft | Qt::AlignVCenter, cLayout.sMin);
    if (!cLayout.cLegend.isNull())
        drawLegend(p, {cLayout.sLegend}, {color(CColorRepository::AverageTrace + i)}, cLayout.cLegend.top(),
                   CLogStripLayout::s_iRowHeight, cLayout.cLegend.right());
}

void CWidgetLog::paintStripFrame(PaintContext &c, int iTrace, int T)
{
    QPainter &p = c.p;
    const int i = iTrace;
    const int H = m_iStripHeight;
    p.setPen(plainPen(color(CColorRepository::GridLines)));
    p.drawLine(m_iPlotLeft, T, m_iPlotRight, T);
    p.drawLine(m_iPlotLeft, T + H, m_iPlotRight, T + H);

    // Ticks and time grid lie over the trace, so they are drawn faintly to let it show through.
    p.setOpacity(0.3);
    double dFirst = 0.0;
    double dLimit = 0.0;
    // If the subdivision yields too many ticks, only the ticks are dropped and the vertical lines
    // below still follow.
    if (gridRange(m_dYMin[i], m_dYMax[i], m_dYSubDiv[i], dFirst, dLimit)) {
        for (double v = dFirst; v <= dLimit; v += m_dYSubDiv[i]) {
            const int y = c.Y(*this, v, i, T);
            p.drawLine(m_iPlotLeft, y, m_iPlotLeft + 4, y);
            p.drawLine(m_iPlotRight - 4, y, m_iPlotRight, y);
        }
    }
    for (int u = 0; u <= 10; ++u) {
        const int x = c.X(*this, m_dTStart + u * m_dTDiv);
        p.drawLine(x, T + H, x, T);
    }
    // The painter goes on to the cursor lines and the next strip, which would come out faint
    // without this.
    p.setOpacity(1.0);
}

void CWidgetLog::paintStripLines(PaintContext &c, int iTrace, int T)
{
    QPainter &p = c.p;
    const int i = iTrace;
    const int H = m_iStripHeight;
    // The newest time is marked only while it lies in view, by a line with a thicker dot at both
    // ends.
    if (m_dTStart <= m_dNewestTime && m_dNewestTime <= c.dViewEnd) {
        const int x = c.X(*this, m_dNewestTime);
        const QColor cNewest = color(CColorRepository::SecondaryMarker);
        p.setPen(plainPen(cNewest, 3));
        p.drawPoint(x, T);
        p.drawPoint(x, T + H);
        p.setPen(plainPen(cNewest));
        p.drawLine(x, T + H, x, T);
    }
    const QColor cCursor = color(CColorRepository::CursorLine);
    if (m_bTimeLines)
        drawVertCsrLines(p, c.X(*this, m_dTLine1), c.X(*this, m_dTLine2), m_iPlotLeft, m_iPlotRight, T, T + H,
                         cCursor, false);
    if (m_bHorLines)
        drawHorCsrLines(p, c.Y(*this, m_dHLine1[i], i, T), c.Y(*this, m_dHLine2[i], i, T), m_iPlotLeft, m_iPlotRight,
                        T, T + H, cCursor, false, false, false, QString(), QString());
    if (m_bAnchor[i])
        drawArrow(p, c.X(*this, m_dAnchorTime[i]), c.Y(*this, m_dAnchorLevel[i], i, T), ArrowUpDown,
                  color(CColorRepository::GridLines), true, 10, 10, false);
    const QRect &cBox = c.cStrip.cWaiting;
    if (!cBox.isNull()) {
        // The hint is put back afterwards because the same painter goes on to the next strip,
        // whose lines would otherwise be smoothed too.
        const bool bAntialiased = p.testRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(plainPen(cCursor, 2));
        p.setBrush(color(CColorRepository::PanelBackground));
        p.setFont(c.cLabelFont);
        p.drawRoundedRect(cBox, 12, 12);
        p.drawText(cBox, Qt::AlignCenter, c.cStrip.sWaiting);
        p.setRenderHint(QPainter::Antialiasing, bAntialiased);
    }
}

void CWidgetLog::paintTimeLabels(PaintContext &c)
{
    QPainter &p = c.p;
    p.setFont(c.cScaleFont);
    p.setPen(plainPen(color(CColorRepository::Text)));
    const QFontMetrics cMetrics(p.font());
    const int iHeight = m_iRectHeight;
    struct Label
    {
        QRect cBox;
        Qt::Alignment eAlign;
        QString sText;
        QRect cText; // what the text covers
        bool bTaken = false;
    };
    QVector<Label> cLabels;
    // Eleven labels for ten divisions. Even ones, including both ends, sit in the upper row and
    // odd ones 14 pixels lower, which gives each about twice the room.
    for (int u = 0; u <= 10; ++u) {
        const double t = u * m_dTDiv + m_dTStart;
        const QString sText = axisTimeText(t);
        const int x = c.X(*this, t);
        const int w = cMetrics.boundingRect(sText).width() + 4;
        int iLeft = x - w / 2;
        int iTop = iHeight - 124;
        int iBottom = iHeight - 107;
        Qt::Alignment eAlign = Qt::AlignCenter;
        if (u == 0) {
            iLeft = x;
            eAlign = Qt::AlignLeft | Qt::AlignVCenter;
        } else if (u == 10) {
            // Halving and doubling rounds w down to an even number, so the box ends at x or one
            // pixel before it and the last label stays within the plot.
            iLeft = x - 2 * (w / 2);
            eAlign = Qt::AlignRight | Qt::AlignVCenter;
        } else if (u % 2 == 1) {
            iTop = iHeight - 110;
            iBottom = iHeight - 93;
        }
        const QRect cBox(QPoint(iLeft, iTop), QPoint(iLeft + w - 1, iBottom));
        cLabels.append({cBox, eAlign, sText, cMetrics.boundingRect(cBox, int(eAlign), sText)});
    }
    // Both ends first; a label between them that would meet one already
    // taken in its row (in a narrow chart) is left out. The two rows are
    // staggered, so only labels of one row can meet. Written in axis order.
    for (const int u : {0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        // The label's own bTaken is still false while the search runs, so it cannot collide with
        // itself.
        Label &cLabel = cLabels[u];
        cLabel.bTaken = std::none_of(cLabels.cbegin(), cLabels.cend(), [&cLabel](const Label &cOther) {
            // Equal box tops identify labels of the same row.
            return cOther.bTaken && cOther.cBox.top() == cLabel.cBox.top()
                   && CLogStripLayout::meet(cLabel.cText, cOther.cText);
        });
    }
    for (const Label &cLabel : cLabels) {
        if (cLabel.bTaken)
            p.drawText(cLabel.cBox, cLabel.eAlign, cLabel.sText);
    }
}

void CWidgetLog::paintOverview(PaintContext &c)
{
    QPainter &p = c.p;
    p.setFont(c.cLabelFont);
    const int B = m_iOverviewRow;
    const double W = m_iPlotRight - m_iPlotLeft;
    const double R = m_dRecordingTime;
    // Maps the whole recording onto the plot width, independent of the visible section: with 730
    // pixels for 3600 s, time 1800 lies 365 pixels from the left.
    const auto at = [this, W, R](double t) { return m_iPlotLeft + PlotPixel::truncated(t * W / R); };

    p.setPen(plainPen(color(CColorRepository::GridLines)));
    p.setBrush(color(CColorRepository::PanelBackground));
    p.drawRect(QRect(QPoint(m_iPlotLeft, B), QPoint(m_iPlotRight - 1, B + 8)));
    p.setBrush(color(CColorRepository::MarkedBackground));
    p.drawRect(QRect(QPoint(at(m_dTStart), B), QPoint(at(c.dViewEnd) - 1, B + 8)));
    if (m_dNewestTime >= 0.0 && m_dNewestTime <= R) {
        p.setPen(plainPen(color(CColorRepository::SecondaryMarker)));
        // Starting at B + 1 and ending at B + 8 keeps the marker inside the frame, whose outline
        // is drawn at B and B + 9.
        p.drawLine(at(m_dNewestTime), B + 1, at(m_dNewestTime), B + 8);
    }
    p.setPen(plainPen(color(CColorRepository::CursorLine)));
    for (double dLine : {m_dTLine1, m_dTLine2})
        p.drawLine(at(dLine), B + 1, at(dLine), B + 8);
}

void CWidgetLog::paintBoxes(PaintContext &c)
{
    QPainter &p = c.p;
    const int iTop = m_iBoxRow;
    const int iRight = m_iPlotRight;
    // Each drawChartBox call returns the x handed to the next one, so the order of the calls is
    // the order of the boxes from left to right.
    int x = m_iPlotLeft;

    const QString sTotal = std::fabs(m_dRecordingTime) <= 600.0
                               ? QString::asprintf("Total|  %d s", static_cast<int>(m_dRecordingTime))
                               : QStringLiteral("Total|  ") + hoursMinutesSeconds(m_dRecordingTime, "%02d:%02d:%02d");
    x = drawChartBox(*this, p, iTop, x, m_sHeadline,
                     QStringLiteral("Start|") + m_cStartTime.toString(QLatin1String(c_szDateFormat)), sTotal,
                     QStringLiteral("Res|") + TimeToString(m_dPointSpan), iRight);

    if (m_bTimeLines) {
        const auto absolute = [this](double t) {
            // addSecs takes whole seconds, so a line at 12.7 s is shown with the clock time of 12
            // s.
            return QStringLiteral("Abs|  ")
                   + m_cStartTime.addSecs(static_cast<qint64>(t)).toString(QLatin1String(c_szDateFormat));
        };
        x = drawChartBox(*this, p, iTop, x, QStringLiteral("Time Line|1"), absolute(m_dTLine1),
                         QStringLiteral("Rel|  ") + relativeTimeText(m_dTLine1, m_dTLine1), QString(), iRight);
        const double d = m_dTLine2 - m_dTLine1;
        // Up to 600 s the difference keeps its sign. Beyond that the magnitude is written, because
        // hoursMinutesSeconds works on non-negative times.
        const QString sDelta = std::fabs(d) <= 600.0 ? TimeToString(d)
                                                     : hoursMinutesSeconds(std::fabs(d), "  %2d:%2d:%02d");
        x = drawChartBox(*this, p, iTop, x, QStringLiteral("Time Line|2"), absolute(m_dTLine2),
                         QStringLiteral("Rel|  ") + relativeTimeText(m_dTLine2, std::fabs(m_dTLine2)),
                         QStringLiteral("  \u0394|") + sDelta, iRight);
    }

    if (m_bHorLines) {
        for (int i = 0; i < c_iTraces; ++i) {
            if (!m_bEnabled[i])
                continue;
            const double d1 = m_dHLine1[i];
            const double d2 = m_dHLine2[i];
            QString s1, s2, sDelta;
            if (m_sUnit[i].toUpper().contains(QLatin1String("DB"))) {
                s1 = LevelToString(d1, false, 3, true);
                s2 = LevelToString(d2, false, 3, true);
                sDelta = LevelToString(std::fabs(d1 - d2), true, 3, true);
            } else {
                // A unit of "1" stands for a plain number and is not written behind the value.
                const QString sUnit = m_sUnit[i] == QLatin1String("1") ? QString() : m_sUnit[i];
                s1 = ValueToString(d1, sUnit, 3, true);
                s2 = ValueToString(d2, sUnit, 3, true);
                sDelta = ValueToString(std::fabs(d1 - d2), sUnit, 3, true);
            }
            x = drawChartBox(*this, p, iTop, x, QStringLiteral("Hor Lines|") + m_sName[i],
                             QStringLiteral("  1|  ") + s1, QStringLiteral("  2|  ") + s2,
                             QStringLiteral("  \u0394|  ") + sDelta, iRight);
        }
    }
}
