/*
 * Paints the chart, either on the widget or into a rectangle of another painter, through the one
 * sequence in paintEvent_Int. paintLayout runs first and fills the PaintContext and the margin
 * members that the later steps and the scale functions read. The traces follow, then the grid,
 * boxes, pulse and markers on top of them. The view mode picks lines, envelope or dots, and levels
 * are converted to log before mapping unless the chart is linear. The display copy, the converted
 * dot scans and the pixel columns are kept between paints and rebuilt when what they depend on
 * changes.
 */
#include "CWidgetTrace.h"

#include "CFontRepository.h"
#include "TracePath.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

void CWidgetTrace::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

void CWidgetTrace::PaintToObj(QPainter &cPainter, QRect &rRect)
{
    paintEvent_Int(nullptr, cPainter, &rRect);
}

int CWidgetTrace::px(const PaintContext &c, double dTime) const
{
    // scaleX counts from the left edge of the target, so the target's own origin is added here; py
    // does the same for rows.
    return c.x0 + scaleX(dTime, c.W, c.left);
}

int CWidgetTrace::py(const PaintContext &c, double dValue) const
{
    return c.y0 + scaleY(dValue, c.H, c.top);
}

void CWidgetTrace::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    PaintContext c(cPainter, pEvent, pRect);
    if (!paintLayout(c))
        return;
    paintTraces(c);
    paintGrid(c);
    paintBoxes(c);
    paintPulse(c);
    paintMarkers(c);
}

namespace {

void restoreClip(QPainter &p, const QPaintEvent *pEvent)
{
    // A widget paint goes back to the area Qt asked for; without an event there is no such area
    // and clipping is switched off.
    if (pEvent)
        p.setClipRect(pEvent->rect());
    else
        p.setClipping(false);
}

} // namespace

bool CWidgetTrace::paintLayout(PaintContext &c)
{
    QPainter &p = c.p;
    // The FQX box needs labels to stand in the bottom band; otherwise it
    // would fall below the paint rectangle.
    const bool bBand = bLabelsEn && !bReadingsRight &&
                       (!bReadingsHidden || bMarkerDisplay || bCsrHEn || bCsrVEn || tFqxData.valid);
    // The margins go into the members as well as the context, because xScale, yScale and the
    // inverse functions read the members. No time or level may be mapped for this paint before
    // these lines.
    c.top = m_iTopMargin = 18;
    c.left = m_iLeftMargin = 15;
    c.right = m_iRightMargin = (bViewPulseMeas || bReadingsRight) ? 245 : 15;
    c.bottom = m_iBottomMargin = bBand ? 90 : 20;

    // The flag moves into the context and is cleared, so one change causes one rebuild of
    // cDispScan in paintTraces.
    c.bDataChanged = bRecompute;
    bRecompute = false;

    if (c.pRect) {
        c.x0 = c.pRect->left();
        c.y0 = c.pRect->top();
        c.W = c.pRect->width();
        c.H = c.pRect->height();
    } else {
        c.x0 = c.y0 = 0;
        c.W = width();
        c.H = height();
    }
    c.plotLeft = c.x0 + c.left;
    c.plotRight = c.x0 + c.W - c.right;
    c.plotTop = c.y0 + c.top;
    c.plotBottom = c.y0 + c.H - c.bottom;
    c.plotWidth = c.W - c.left - c.right;
    c.plotHeight = c.H - c.top - c.bottom;
    c.Ymin = dYMin;
    c.Ymax = dYMax;
    c.Ydiv = (c.Ymax - c.Ymin) / 10;
    c.TEnd = dTStart + 10 * dTDiv;
    c.iBoxTop = c.plotBottom + 20;
    c.iBoxX = c.x0 + 15;
    c.iRightLimit = c.x0 + c.W;

    // With no time per division the axis has no span to map onto, so the false result ends the
    // paint before anything is drawn.
    if (dTDiv == 0.0)
        return false;

    restoreClip(p, c.pEvent);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    c.cFont = CFontRepository::GetExactFont(14);
    p.setFont(c.cFont);
    paintBackdrop(c);

    // Drawn before the traces, so the marked time range lies behind them.
    if (iMouseState == 3 || iMouseState == 4) {
        const QColor cBand = color(CColorRepository::MarkedBackground);
        p.setPen(QPen(cBand, 1));
        p.setBrush(cBand);
        const int x1 = px(c, dZoomTime1);
        p.drawRect(x1, c.plotTop, px(c, dZoomTime2) - x1, c.plotHeight);
        p.setBrush(Qt::NoBrush);
    }

    // The trigger level is kept in dBm without the offset. For 20 dBm and a 10 dB offset, linear
    // mode gives 0.1 W * 10 = 1 W and log mode gives 30 dBm, the same power.
    c.dTrigLevel = m_bLinear ? std::pow(10.0, dTrigLevdBm / 10.0) / 1000.0 * dOffsetFactor
                             : dTrigLevdBm + dOffsetdB;
    return true;
}

void CWidgetTrace::paintTraces(PaintContext &c)
{
    QPainter &p = c.p;
    // ComputeNewData below raises this again if the gate still covers samples; without the reset
    // an old gate reading would stay valid.
    bGateValid = false;
    // The extra pixel takes in the right and bottom edges: a plot from column 15 that is 1000 wide
    // covers columns 15 to 1015. The reference is drawn first and so lies beneath the live traces.
    p.setClipRect(QRect(c.plotLeft, c.plotTop, c.plotWidth + 1, c.plotHeight + 1));
    paintReference(c);

    const int n = cScanBuffer.pointCount();
    if (!cScanBuffer.scans.isEmpty() && n > 0) {
        ComputeNewData();
        switch (eViewMode) {
        // A scan of one point has no time axis to spread over: nothing is drawn.
        case TRC_ENVELOPE:
            if (n >= 2)
                paintEnvelope(c, n);
            break;
        case TRC_DOTS:
            if (n >= 2)
                paintDots(c, n);
            break;
        case TRC_AVERAGE:
        case TRC_EXP_AVERAGE:
            // An average is drawn only once the buffer holds three scans; until then these views
            // show just the reference.
            if (cScanBuffer.scans.size() >= 3) {
                const CSingleScan<CSample> &cMean =
                    eViewMode == TRC_AVERAGE ? cScanBuffer.meanScan : cScanBuffer.expAverageScan;
                paintLines(c, m_bLinear ? cMean : CSingleScan<CSample>(cMean.toLog(dMinLogLevel, bOTAMode)));
            }
            break;
        default:
            break;
        }
        // The envelope view also gets the scan at index 0 as a line on top of its band.
        if (eViewMode == TRC_NORMAL || eViewMode == TRC_ENVELOPE) {
            // The converted copy is reused while nothing has changed. Code that alters the scan,
            // the scale mode or the log conversion must therefore set bRecompute, or the old curve
            // stays on screen.
            if (c.bDataChanged) {
                cDispScan = cScanBuffer.at(0);
                if (!m_bLinear)
                    cDispScan = CSingleScan<CSample>(cDispScan.toLog(dMinLogLevel, bOTAMode));
            }
            paintLines(c, cDispScan);
        }
    }
    restoreClip(p, c.pEvent);
}

void CWidgetTrace::paintReference(PaintContext &c)
{
    QPainter &p = c.p;
    const CSingleScan<CSample> cRef =
        m_bLinear ? cRefScan : CSingleScan<CSample>(cRefScan.toLog(dMinLogLevel, bOTAMode));
    const int m = cRef.count();
    for (int k = 0; k < 3; ++k) {
        // A reference trace shows only if it was enabled when the reference was taken and is
        // enabled now; a single sample makes no line.
        if (!bRefTraceEnable[k] || !bTraceEnable[k] || m < 2)
            continue;
        const bool bWasAntiAliased = p.testRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::Antialiasing, !m_bNoAntiAliasing);
        const QColor cTrace = color(CColorRepository::ColorId(CColorRepository::AverageTrace + k)).darker(150);
        p.setPen(QPen(cTrace, bThickTraces ? 3 : 1, Qt::SolidLine));
        const auto bInRange = [&c](double v) { return v >= c.Ymin && v <= c.Ymax; };
        for (int i = 0; i + 1 < m; ++i) {
            const double a = cRef.samples.at(i).valueFromIndex(k);
            const double b = cRef.samples.at(i + 1).valueFromIndex(k);
            // A segment with one end outside the level range is left out whole instead of being
            // cut at the edge. A NaN fails both comparisons and is left out as well.
            if (!bInRange(a) || !bInRange(b))
                continue;
            // The times use the axis stored with the reference, and px maps them through the
            // current one, so the curve moves with zoom and scroll.
            const double t1 = dRefTStart + i * dRefTSpan / m;
            const double t2 = dRefTStart + (i + 1) * dRefTSpan / m;
            p.drawLine(px(c, t1), py(c, a), px(c, t2), py(c, b));
        }
        p.setRenderHint(QPainter::Antialiasing, bWasAntiAliased);
    }
}

void CWidgetTrace::paintEnvelope(PaintContext &c, int n)
{
    QPainter &p = c.p;
    const CSingleScan<CSample> &cMin = m_bLinear ? cScanBuffer.minHold() : cScanBuffer.minHoldLog(dMinLogLevel, bOTAMode);
    const CSingleScan<CSample> &cMax = m_bLinear ? cScanBuffer.maxHold() : cScanBuffer.maxHoldLog(dMinLogLevel, bOTAMode);
    // The buffer grows but never shrinks and may hold more than this paint needs, so drawPolygon
    // is given 2 * n and not the buffer's size.
    if (m_cEnvelope.size() < 2 * n)
        m_cEnvelope.resize(2 * n);
    QPointF *pPoints = m_cEnvelope.data();
    // This points into the cached columns and holds until pointColumns is called with another
    // point count or axis.
    const int *pX = pointColumns(c, n).data();
    for (int k = 0; k < 3; ++k) {
        if (!bTraceEnable[k])
            continue;
        for (int i = 0; i < n; ++i) {
            const int x = pX[i];
            // The maxima run left to right and the minima fill the array from its end, so the
            // outline closes without crossing over. For n = 3 the maxima take places 0, 1, 2 and
            // the minima of the same columns 5, 4, 3.
            pPoints[i] = QPointF(x, py(c, cMax.at(i).valueFromIndex(k)));
            pPoints[2 * n - 1 - i] = QPointF(x, py(c, cMin.at(i).valueFromIndex(k)));
        }
        QColor cFill = color(CColorRepository::ColorId(CColorRepository::AverageTrace + k));
        QColor cEdge = cFill;
        if (!m_bNoTransparency) {
            cFill.setAlpha(60);
            cEdge.setAlpha(80);
        }
        p.setPen(QPen(cEdge, 1));
        p.setBrush(cFill);
        p.drawPolygon(pPoints, 2 * n, Qt::OddEvenFill);
        p.setBrush(Qt::NoBrush);
    }
}

void CWidgetTrace::paintDots(PaintContext &c, int n)
{
    QPainter &p = c.p;
    const bool bWasAntiAliased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, false);
    // At most 32 scans are drawn, which bounds the work for a full buffer.
    const int iScans = std::min(32, int(cScanBuffer.scans.size()));
    const QVector<CSingleScan<CSample>> cScans = dotScans(iScans);
    const QRect cClip(c.plotLeft, c.plotTop, c.plotWidth + 1, c.plotHeight + 1);
    const YScale cY = yScale(c.H, c.top);
    const int *pX = pointColumns(c, n).data();
    QVector<QPoint> cDots;
    for (int k = 0; k < 3; ++k) {
        if (!bTraceEnable[k])
            continue;
        const QColor cTrace = color(CColorRepository::ColorId(CColorRepository::AverageTrace + k));
        // An opaque dot drawn twice looks as drawn once. The dots of one
        // colour look the same in any order.
        const bool bOnce = cTrace.alpha() == 255;
        if (bOnce)
            m_cDotSet.reset(cClip);
        else {
            // Translucent dots grow stronger where they overlap, so this list keeps every one,
            // with room for n dots per scan.
            cDots.clear();
            cDots.reserve(n * iScans);
        }
        for (int j = 0; j < iScans; ++j) {
            const CSingleScan<CSample> &cScan = cScans.at(j);
            const CSample *pSamples = cScan.samples.constData();
            const int iCount = std::min(n, cScan.count());
            // A shift of 0 to 2 less one puts a scan's dots one column left, in place or one
            // column right, so that neighbouring scans do not hide each other.
            const int iShift = (j + iScanCounter) % 3;
            for (int i = 0; i < n; ++i) {
                // A scan shorter than the buffer's point count is filled up with default samples,
                // which keeps the read inside its data.
                const CSample cSample = i < iCount ? pSamples[i] : CSample();
                const QPoint cDot(pX[i] - 1 + iShift, c.y0 + cY(cSample.valueFromIndex(k)));
                if (bOnce)
                    m_cDotSet.add(cDot);
                else
                    cDots << cDot;
            }
        }
        p.setPen(QPen(cTrace, 1));
        if (bOnce)
            p.drawPoints(m_cDotSet.dots(), m_cDotSet.count());
        else
            p.drawPoints(cDots.constData(), cDots.size());
    }
    p.setRenderHint(QPainter::Antialiasing, bWasAntiAliased);
}

QVector<CSingleScan<CSample>> CWidgetTrace::dotScans(int iScans)
{
    QVector<CSingleScan<CSample>> cScans;
    cScans.reserve(iScans);
    // Linear mode needs no conversion, so the cache is neither used nor changed.
    if (m_bLinear) {
        for (int j = 0; j < iScans; ++j)
            cScans << cScanBuffer.at(j);
        return cScans;
    }
    // Scans are shared and never written in the buffer, so a scan's samples
    // identify its conversion while the cache holds the scan.
    const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
    // A cached conversion is valid only for the settings it was made with; a change in one of the
    // three drops the whole cache.
    if (m_cDotLogs.dMinDbm != dMinLogLevel || m_cDotLogs.bNoPeakFix != bOTAMode || m_cDotLogs.bClip != bClip)
        m_cDotLogs = DotLogs{dMinLogLevel, bOTAMode, bClip, {}, {}};
    QVector<CSingleScan<CSample>> cSources;
    cSources.reserve(iScans);
    for (int j = 0; j < iScans; ++j) {
        const CSingleScan<CSample> &cScan = cScanBuffer.at(j);
        const CSample *pSamples = cScan.samples.constData();
        int iFound = -1;
        for (int e = 0; e < m_cDotLogs.cSources.size() && iFound < 0; ++e) {
            // With 32 scans shown and one new one, 31 are found here and only the new one is
            // converted.
            if (m_cDotLogs.cSources.at(e).samples.constData() == pSamples
                && m_cDotLogs.cSources.at(e).count() == cScan.count())
                iFound = e;
        }
        cSources << cScan;
        cScans << (iFound >= 0 ? m_cDotLogs.cLogs.at(iFound)
                               : CSingleScan<CSample>(cScan.toLog(dMinLogLevel, bOTAMode)));
    }
    // Replaced only after the search, which still needs the old lists. Both lists keep the same
    // order, as iFound from one indexes the other. Scans no longer asked for drop out, and holding
    // the sources keeps their sample addresses from being reused.
    m_cDotLogs.cSources = cSources;
    m_cDotLogs.cLogs = cScans;
    return cScans;
}

void CWidgetTrace::paintLines(PaintContext &c, const CSingleScan<CSample> &cScan)
{
    QPainter &p = c.p;
    const int n = cScan.count();
    const bool bWasAntiAliased = p.testRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::Antialiasing, !m_bNoAntiAliasing);
    const YScale cY = yScale(c.H, c.top);
    const CSample *pSamples = cScan.samples.constData();
    for (int k = 0; k < 3; ++k) {
        if (!bTraceEnable[k] || n < 2)
            continue;
        p.setPen(QPen(color(CColorRepository::ColorId(CColorRepository::AverageTrace + k)), bThickTraces ? 3 : 1,
                      Qt::SolidLine));
        // Fetched after the n < 2 test, so the columns are computed only when a trace is really
        // drawn.
        const int *pX = pointColumns(c, n).data();
        // The levels first, in a loop of their own that vectorises.
        const CSample::Field pValue = CSample::fieldFromIndex(k);
        m_aLineY.resize(size_t(n));
        int *pY = m_aLineY.data();
        for (int i = 0; i < n; ++i)
            pY[i] = c.y0 + cY(pSamples[i].*pValue);
        const auto point = [&](int i) { return QPoint(pX[i], pY[i]); };
        // Wide lines keep every segment, as their caps decide the corners.
        if (bThickTraces) {
            m_cLinePath.resize(n);
            for (int i = 0; i < n; ++i)
                m_cLinePath[i] = point(i);
            TracePath::segments(m_cLinePath, m_cLineSegments);
        } else {
            // Thin lines are gathered by pixel column first, since many points can share one:
            // 10000 samples on 1000 pixels put about ten in each. The points must be added in time
            // order.
            m_cLineColumns.clear();
            for (int i = 0; i < n; ++i)
                m_cLineColumns.add(point(i));
            TracePath::segments(m_cLineColumns.points(), m_cLineSegments);
        }
        p.drawLines(m_cLineSegments);
    }
    p.setRenderHint(QPainter::Antialiasing, bWasAntiAliased);
}

const std::vector<int> &CWidgetTrace::pointColumns(const PaintContext &c, int n)
{
    // The columns follow from the points' times alone, which the axis and
    // the point count decide: they stay while the time axis stays.
    PointColumns &k = m_cPointColumns;
    const XScale cX = xScale(c.W, c.left);
    // x0 is compared on its own because XScale does not contain it. Painting into another
    // rectangle changes the key and recomputes the columns.
    if (k.n == n && k.x0 == c.x0 && k.cX == cX)
        return k.aX;
    k.n = n;
    k.x0 = c.x0;
    k.cX = cX;
    k.aX.resize(size_t(n));
    // The points span the whole axis, first at the start and last at the end: 1001 points over 10
    // ms are 10 us apart. A single point gets a step of zero instead of a division by zero.
    const double dStep = n > 1 ? 10 * dTDiv / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i)
        k.aX[size_t(i)] = c.x0 + cX(i == 0 ? dTStart : dTStart + i * dStep);
    return k.aX;
}
