/*
 * Gathers arriving values into spans of equal time, stores average, minimum and maximum of a
 * finished span as one point, and condenses the points into one entry per pixel column.
 * AddDataPoint collects the current span in the m_dSpan fields; a value past its end makes
 * completePoint store it, refit an automatic level scale and renew the affected column. Changes of
 * the time axis, the recording time or the enabled traces rebuild the columns through
 * CreateVideoVector. When a store allocation fails, m_bStoreMissing is set, and the methods that
 * touch the store or the menu actions return early.
 */
#include "CWidgetLog.h"

#include "CSafeFile.h"
#include "CMessageBoxes.h"
#include "LogStripLayout.h"
#include "PlotPixel.h"

#include <QAction>
#include <QFontMetrics>
#include <QSettings>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Share of the value range left free above and again below the extremes by zoom_autolevel.
const double CWidgetLog::_AUTOSCALE_MARGIN_ = 0.05;
// Least height of an automatic level scale, as a share of the largest magnitude: values near 1000
// get a range of at least 1.
const double CWidgetLog::_MIN_ZOOM_FRACTION_ = 0.001;

namespace {

const int c_iStoreSize = CWidgetLog::c_iTraces * CWidgetLog::c_iPoints;
const char c_szTitle[] = "V&K Lumetra";
// The least height of one enabled strip.
const int c_iStripPitch = 70;

void *zeroedAllocation(std::size_t uBytes)
{
    return std::calloc(uBytes, 1);
}

} // namespace

// The reference is to one static pointer shared by all charts, read once per chart in
// allocateStore, so a replacement must be set before the chart is constructed. The destructor
// releases the store with std::free, so a replacement has to return memory that std::free accepts,
// or null.
CWidgetLog::Allocator &CWidgetLog::storeAllocator()
{
    static Allocator s_pfnAllocator = &zeroedAllocation;
    return s_pfnAllocator;
}

CWidgetLog::CWidgetLog(QWidget *pParent, Qt::WindowFlags eFlags) : CWidgetBase(pParent, eFlags)
{
    for (int i = 0; i < c_iTraces; ++i) {
        m_dYMax[i] = 20.0;
        m_dYMin[i] = -80.0;
        m_dYDiv[i] = 10.0;
        m_dYSubDiv[i] = 2.0;
        m_sUnit[i] = QStringLiteral("dBm");
        m_bEnabled[i] = i == 0;
        m_bStatistics[i] = true;
        m_sName[i] = QStringLiteral("Trace %1").arg(i + 1);
        m_dHLine1[i] = m_dYMax[i] - m_dYDiv[i];
        m_dHLine2[i] = m_dYMin[i] + m_dYDiv[i];
        m_bAnchor[i] = false;
        m_dAnchorLevel[i] = 0.0;
        m_dAnchorTime[i] = 0.0;
        m_iYZoomDepth[i] = 0;
        m_dSpanEnd[i] = 0.0;
        m_dSpanMax[i] = m_dSpanMin[i] = m_dSpanMean[i] = 0.0;
        m_iSpanCount[i] = 0;
        m_iPointCount[i] = 0;
        m_bFirstValue[i] = true;
        m_dOverallMin[i] = m_dOverallMax[i] = 0.0;
        m_bAutoLevel[i] = true;
    }
    // The level limits above must be set first, because Clear fills the store from them.
    allocateStore();
    if (m_bStoreMissing) {
        CMessageBoxes::critical(nullptr, QString::fromLatin1(c_szTitle),
                                QStringLiteral("The allocation of memory\nrequired for the data log failed.\n\n"
                                               "Please close other applications to free additional memory."),
                                QMessageBox::Ok);
        // The menu is not built on this path and its action pointers stay null, which is why
        // readSettings tests m_bStoreMissing before it uses them.
        return;
    }
    m_cStartTime = QDateTime::currentDateTime();
    Clear(false);

    buildMenu();

    CreateVideoVector();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// std::free accepts null, so this also releases a store of which only some arrays could be
// allocated.
CWidgetLog::~CWidgetLog()
{
    std::free(m_pdMaxStore);
    std::free(m_pdMinStore);
    std::free(m_pdAvgStore);
    std::free(m_pbValidStore);
}

void CWidgetLog::allocateStore()
{
    const Allocator pfnAllocate = storeAllocator();
    m_pdMaxStore = static_cast<double *>(pfnAllocate(c_iStoreSize * sizeof(double)));
    m_pdMinStore = static_cast<double *>(pfnAllocate(c_iStoreSize * sizeof(double)));
    m_pdAvgStore = static_cast<double *>(pfnAllocate(c_iStoreSize * sizeof(double)));
    m_pbValidStore = static_cast<unsigned char *>(pfnAllocate(c_iStoreSize));
    // One missing array disables the whole store, so the code behind this flag need not test the
    // arrays singly.
    m_bStoreMissing = !m_pdMaxStore || !m_pdMinStore || !m_pdAvgStore || !m_pbValidStore;
}

// The flag array alone tells whether a point holds data; the values of an empty point are mere
// fillers written by Clear.
bool CWidgetLog::pointValid(int iTrace, int iPoint) const
{
    if (m_bStoreMissing || iTrace < 0 || iTrace >= c_iTraces || iPoint < 0 || iPoint >= c_iPoints)
        return false;
    return m_pbValidStore[iTrace * c_iPoints + iPoint] != 0;
}

double CWidgetLog::pointAverage(int iTrace, int iPoint) const
{
    return pointValid(iTrace, iPoint) ? m_pdAvgStore[iTrace * c_iPoints + iPoint] : 0.0;
}

// Returns false for an unknown trace, a missing store or a full row. Times are expected to count
// from the start of the log. For times from 0 on, the first value moves the count from 0 to 1
// before it is collected, so point k holds the values from (k - 1) to k spans: with 0.015 s per
// point, point 1 covers 0 up to but excluding 0.015 s. A value older than the current span is not
// sorted back but joins that span.
bool CWidgetLog::AddDataPoint(double dValue, long lTimeMs, int iTrace)
{
    if (iTrace < 0 || iTrace >= c_iTraces || m_bStoreMissing)
        return false;
    // Not a level: it would stay the extreme and leave the scale without range.
    if (!std::isfinite(dValue))
        return true;
    const double dTime = static_cast<double>(lTimeMs) / 1000.0;
    // A second pass is needed after a span was closed or skipped, to test again for a full row and
    // then leave through the break. Repeating the extremes with the same value changes nothing.
    for (;;) {
        if (m_iPointCount[iTrace] > c_iPoints - 1)
            return false;
        // Shared by all traces, so the newest time of any trace decides in completePoint whether
        // the view is affected.
        if (dTime > m_dNewestTime)
            m_dNewestTime = dTime;
        if (m_bFirstValue[iTrace]) {
            m_dOverallMin[iTrace] = m_dOverallMax[iTrace] = dValue;
        } else {
            if (dValue < m_dOverallMin[iTrace])
                m_dOverallMin[iTrace] = dValue;
            if (dValue > m_dOverallMax[iTrace])
                m_dOverallMax[iTrace] = dValue;
        }
        m_bFirstValue[iTrace] = false;
        if (dTime < m_dSpanEnd[iTrace])
            break;
        // An empty span has nothing to store; the loop below steps over it and leaves its point
        // invalid.
        if (m_iSpanCount[iTrace] > 0)
            completePoint(iTrace);
        // Skips the spans in which no value arrived. Count and span end advance together, so that
        // the index of a point keeps matching its time across a gap.
        while (!(dTime < m_dSpanEnd[iTrace])) {
            m_dSpanEnd[iTrace] += m_dPointSpan;
            const bool bFull = m_iPointCount[iTrace] >= c_iPoints - 1;
            ++m_iPointCount[iTrace];
            if (bFull)
                return false;
        }
    }
    int64_t &iCount = m_iSpanCount[iTrace];
    // A count of 0 makes the first value replace whatever Clear or completePoint left in the
    // extremes.
    if (dValue > m_dSpanMax[iTrace] || iCount == 0)
        m_dSpanMax[iTrace] = dValue;
    if (dValue < m_dSpanMin[iTrace] || iCount == 0)
        m_dSpanMin[iTrace] = dValue;
    // Running mean without a stored sum: two values with mean 3 followed by a 6 give (2 * 3 + 6) /
    // 3 = 4.
    m_dSpanMean[iTrace] = (static_cast<double>(iCount) * m_dSpanMean[iTrace] + dValue) / static_cast<double>(iCount + 1);
    ++iCount;
    return true;
}

// The caller guarantees that the count is below c_iPoints, since it is the index written here
// without a further test. Closing the point also opens the next span.
void CWidgetLog::completePoint(int iTrace)
{
    const int iPoint = m_iPointCount[iTrace];
    const int iIndex = iTrace * c_iPoints + iPoint;
    m_pdMaxStore[iIndex] = m_dSpanMax[iTrace];
    m_pdMinStore[iIndex] = m_dSpanMin[iTrace];
    m_pdAvgStore[iIndex] = m_dSpanMean[iTrace];
    m_pbValidStore[iIndex] = 1;
    ++m_iPointCount[iTrace];
    m_dSpanEnd[iTrace] += m_dPointSpan;
    m_dSpanMax[iTrace] = m_dSpanMin[iTrace] = m_dSpanMean[iTrace] = 0.0;
    m_iSpanCount[iTrace] = 0;
    // The scale follows the data with each completed point until the trace's automatic flag is
    // cleared.
    if (m_bAutoLevel[iTrace])
        zoom_autolevel(iTrace);
    if (m_dTStart <= m_dNewestTime && m_dNewestTime <= m_dTStart + 10.0 * m_dTDiv)
        updateColumnOf(iTrace, iPoint);
}

void CWidgetLog::ClearAction()
{
    Clear(true);
}

// Erases the data and the time zoom history and turns automatic levels back on; the level limits,
// the time axis and the trace settings stay. Any answer other than Yes, such as closing the box,
// keeps the data.
void CWidgetLog::Clear(bool bAsk)
{
    if (m_bStoreMissing)
        return;
    if (bAsk
        && CMessageBoxes::question(this, QString::fromLatin1(c_szTitle),
                                   QStringLiteral("Do you want to terminate the data log\nand erase all captured data ?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    for (int i = 0; i < c_iTraces; ++i) {
        m_dSpanEnd[i] = 0.0;
        m_dSpanMax[i] = m_dYMin[i];
        m_dSpanMin[i] = m_dYMax[i];
        m_dSpanMean[i] = 0.0;
        m_iSpanCount[i] = 0;
        m_iPointCount[i] = 0;
        for (int k = 0; k < c_iPoints; ++k) {
            const int iIndex = i * c_iPoints + k;
            // Inverted limits, the maximum at the bottom and the minimum at the top, are only
            // fillers; the valid flag of 0 is what marks the point as empty.
            m_pdMaxStore[iIndex] = m_dYMin[i];
            m_pdMinStore[iIndex] = m_dYMax[i];
            m_pdAvgStore[iIndex] = 0.0;
            m_pbValidStore[iIndex] = 0;
        }
        m_dOverallMin[i] = m_dOverallMax[i] = 0.0;
        m_bFirstValue[i] = true;
        m_bAutoLevel[i] = true;
    }
    m_cTZoomStarts.clear();
    m_cTZoomEnds.clear();
    m_dNewestTime = 0.0;
    CreateVideoVector();
    emit cleared();
}

// Divides the time evenly over the points of a row: 300 s / 20000 = 0.015 s. Points are stored by
// index, so a new span also changes the times of points already held.
bool CWidgetLog::SetRecordingTime(double dSeconds)
{
    if (m_bStoreMissing)
        return true;
    // Written as a negated comparison so that NaN is refused too; the setters below use the same
    // form.
    if (!(dSeconds >= 1.0))
        return false;
    m_dRecordingTime = dSeconds;
    m_dPointSpan = m_dRecordingTime / c_iPoints;
    CreateVideoVector();
    return true;
}

void CWidgetLog::SetStartTime(const QDateTime &cStart)
{
    m_cStartTime = cStart;
}

void CWidgetLog::SetHeadLine(const QString &sHeadline)
{
    m_sHeadline = sHeadline;
}

// A unit containing "dB" makes the columns average in linear power, which applies from the next
// time they are built. The layout is told because the unit is part of the texts that
// minimumSizeHint measures.
void CWidgetLog::SetYUnit(const QString &sUnit, int iTrace)
{
    if (m_bStoreMissing)
        return;
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i)
        m_sUnit[i] = sUnit;
    updateGeometry();
}

bool CWidgetLog::SetTraceName(const QString &sName, int iTrace)
{
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i)
        m_sName[i] = sName;
    updateGeometry();
    return true;
}

bool CWidgetLog::SetTraceEnable(bool bEnable, int iTrace)
{
    if (m_bStoreMissing)
        return false;
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i) {
        m_bEnabled[i] = bEnable;
        CreateVideoVector();
    }
    updateGeometry();
    return true;
}

QSize CWidgetLog::minimumSizeHint() const
{
    // Below the strips: the time labels, overview bar and line boxes. A strip
    // writes its title and extremes from 2 px below its top, its extremes in
    // two rows of 18 px, and the waiting box below them. Beside the plot: the
    // level labels at the left, a margin at the right; in the plot, MAX and
    // the whole legend side by side.
    const int iBelowStrips = 134;
    const int iBesidePlot = 70;
    const QFontMetrics cMetrics(unkernedFont(14));
    int iPlotWidth = 0;
    for (int i = 0; i < c_iTraces; ++i) {
        if (!m_bEnabled[i])
            continue;
        // The widest extremes a scale writes, in its notation.
        const QString sWidest = m_sUnit[i].contains(QLatin1String("dB")) ? QStringLiteral("MAX -888.88")
                                                                          : QStringLiteral("MAX -888.888 m");
        iPlotWidth = std::max(iPlotWidth, CLogStripLayout::neededPlotWidth(cMetrics, sWidest, legendText(i)));
    }
    // One enabled trace needs 134 + 70 = 204 px of height, eight need 134 + 560 = 694 px.
    return QSize(std::max(200, iBesidePlot + iPlotWidth), std::max(200, iBelowStrips + enabledCount() * c_iStripPitch));
}

QSize CWidgetLog::sizeHint() const
{
    const QSize cLeast = minimumSizeHint();
    return QSize(std::max(cLeast.width(), 480), cLeast.height() + enabledCount() * c_iStripPitch);
}

// Keeps the maximum above the new minimum by moving it up by a tenth of the value, so a minimum of
// 20 against a maximum of 20 gives 22. Both horizontal lines are lifted to stay on the scale.
void CWidgetLog::SetYMin(double dValue, int iTrace)
{
    if (m_bStoreMissing)
        return;
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i) {
        m_dYMin[i] = dValue;
        if (!(dValue < m_dYMax[i]))
            m_dYMax[i] = dValue + 0.1 * std::fabs(dValue);
        if (m_dHLine1[i] < dValue)
            m_dHLine1[i] = dValue;
        if (m_dHLine2[i] < dValue)
            m_dHLine2[i] = dValue;
    }
}

// Mirror of SetYMin: a minimum that is no longer below the new maximum moves down, and the lines
// are lowered to it.
void CWidgetLog::SetYMax(double dValue, int iTrace)
{
    if (m_bStoreMissing)
        return;
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i) {
        m_dYMax[i] = dValue;
        if (!(m_dYMin[i] < dValue))
            m_dYMin[i] = dValue - 0.1 * std::fabs(dValue);
        if (m_dHLine1[i] > dValue)
            m_dHLine1[i] = dValue;
        if (m_dHLine2[i] > dValue)
            m_dHLine2[i] = dValue;
    }
}

void CWidgetLog::SetYDiv(double dValue, int iTrace)
{
    if (m_bStoreMissing || !(dValue > 0.0))
        return;
    for (int i = firstOf(iTrace); i < endOf(iTrace); ++i) {
        m_dYDiv[i] = dValue;
        // Five subdivisions per division: 10 dB gives steps of 2 dB.
        m_dYSubDiv[i] = dValue / 5.0;
    }
}

// Only the left edge is checked against the lines here; SetTDiv checks the right one.
void CWidgetLog::SetTStart(double dStart, bool bKeepLines)
{
    if (m_bStoreMissing || !(dStart >= 0.0))
        return;
    m_dTStart = dStart;
    if (bKeepLines) {
        if (m_dTLine1 < dStart)
            m_dTLine1 = dStart;
        if (m_dTLine2 < dStart)
            m_dTLine2 = dStart;
    }
    CreateVideoVector();
}

void CWidgetLog::SetTDiv(double dDiv, bool bKeepLines)
{
    if (m_bStoreMissing || !(dDiv > 0.0))
        return;
    m_dTDiv = dDiv;
    if (bKeepLines) {
        // Uses the current start, so a caller changing both must set the start first, as
        // cm_zoom_tall does.
        const double dEnd = m_dTStart + 10.0 * dDiv;
        if (m_dTLine1 > dEnd)
            m_dTLine1 = dEnd;
        if (m_dTLine2 > dEnd)
            m_dTLine2 = dEnd;
    }
    CreateVideoVector();
}

// Pixels count from the left edge of the plot and are not limited to it. With start 0, 30 s per
// division and 600 px, 150 s maps to 150 * 600 / 300 = 300.
int CWidgetLog::scaleX(double dTime, int iWidth) const
{
    if (m_bStoreMissing || std::fabs(m_dTDiv) <= 1e-12)
        return 0;
    return PlotPixel::rounded((dTime - m_dTStart) * iWidth / (10.0 * m_dTDiv));
}

double CWidgetLog::InvscaleX(int iX, int iWidth) const
{
    if (m_bStoreMissing || std::fabs(m_dTDiv) <= 1e-12)
        return 0.0;
    return iX / (iWidth / (10.0 * m_dTDiv)) + m_dTStart;
}

// True when the range is so small against both limits that double precision cannot resolve it, and
// whenever both limits are equal, even at 0. It keeps scaleY and InvscaleY from dividing by such a
// range. A limit of 0 with a real range stays usable.
bool CWidgetLog::yRangeDegenerate(int iTrace) const
{
    const double dRange = m_dYMax[iTrace] - m_dYMin[iTrace];
    return std::fmin(std::fabs(m_dYMax[iTrace]), std::fabs(m_dYMin[iTrace])) >= std::fabs(dRange) * 1e12;
}

// The maximum is at pixel 0 and levels fall downwards: from 20 to -80 over 200 px, level 0 lies at
// 20 * 200 / 100 = 40. InvscaleY turns 40 back into 0.
int CWidgetLog::scaleY(double dValue, int iHeight, int iTrace) const
{
    if (m_bStoreMissing)
        return 0;
    const double dRange = m_dYMax[iTrace] - m_dYMin[iTrace];
    if (yRangeDegenerate(iTrace))
        return 0;
    return PlotPixel::rounded((m_dYMax[iTrace] - dValue) * iHeight / dRange);
}

double CWidgetLog::InvscaleY(double dY, int iHeight, int iTrace) const
{
    if (m_bStoreMissing)
        return 0.0;
    if (yRangeDegenerate(iTrace))
        return 0.0;
    const double dRange = m_dYMax[iTrace] - m_dYMin[iTrace];
    return m_dYMax[iTrace] - dY / (iHeight / dRange);
}

// Picks a step of 0.5, 1 or 2 times the power of ten at or below the range: 22 gives 5, 50 gives
// 10 and 95 gives 20. The factor 1.1 moves to the next step slightly early.
double CWidgetLog::_GridFromRange(double dRange) const
{
    if (m_bStoreMissing)
        return 0.0;
    // Without data the range is 0: log10 of it has no integer value.
    if (!(dRange > 0.0) || !std::isfinite(dRange))
        return 1.0;
    int iExp = static_cast<int>(std::log10(dRange));
    // The cast cuts towards zero, which for a range below 1 is one too high: log10(0.5) = -0.3
    // becomes 0 but -1 is needed.
    if (dRange < 1.0)
        --iExp;
    const double dPow = std::pow(10.0, iExp);
    if (1.1 * dRange >= 10.0 * dPow)
        return 2.0 * dPow;
    if (3.0 * dPow >= 1.1 * dRange)
        return dPow / 2.0;
    return dPow;
}

// Centres the scale on the extremes since the last Clear, not just those in view. Extremes of -60
// and -40 give 20 * 1.1 = 22 around -50, so -61 to -39 with divisions of 5. Calling it also turns
// the automatic flag on, so later points keep refitting the scale.
void CWidgetLog::zoom_autolevel(int iTrcNo)
{
    if (m_bStoreMissing || iTrcNo < 0 || iTrcNo >= c_iTraces)
        return;
    const int i = iTrcNo;
    m_bAutoLevel[i] = true;
    const double dLo = m_dOverallMin[i];
    const double dHi = m_dOverallMax[i];
    const double dSpan = std::fabs(dHi - dLo) * (1.0 + 2.0 * _AUTOSCALE_MARGIN_);
    const double dCentre = dLo + (dHi - dLo) / 2.0;
    const double dMag = std::fabs(dHi) > std::fabs(dLo) ? std::fabs(dHi) : std::fabs(dLo);
    double dRange = dSpan;
    // A constant level has no range of its own: a steady -50 is shown from -55 to -45. Magnitudes
    // below 1 rely on the least fraction in the next step instead.
    if (dMag >= 1.0 && dSpan < 1e-12)
        dRange = 10.0;
    const double dX = std::fmax(dMag * _MIN_ZOOM_FRACTION_, dRange);
    SetYMin(dCentre - dX / 2.0, i);
    SetYMax(dCentre + dX / 2.0, i);
    SetYDiv(_GridFromRange(dX), i);
    update();
}

void CWidgetLog::cm_zoom_tr_lauto()
{
    zoom_autolevel(m_iCurrentTrace);
}

// Drops the zoom history as well, so there is no earlier view to step back to.
void CWidgetLog::cm_zoom_tall()
{
    if (m_bStoreMissing)
        return;
    m_cTZoomStarts.clear();
    m_cTZoomEnds.clear();
    SetTStart(0.0, true);
    SetTDiv(m_dRecordingTime / 10.0, true);
    CreateVideoVector();
    update();
}

void CWidgetLog::cm_zoom_all_auto()
{
    if (m_bStoreMissing)
        return;
    cm_zoom_tall();
    for (int i = 0; i < c_iTraces; ++i)
        zoom_autolevel(i);
}

// Moves only a line that is out of view, to the first or ninth division: 30 s or 270 s for a view
// from 0 to 300 s.
void CWidgetLog::cm_tline_to_view()
{
    if (m_bStoreMissing)
        return;
    const double dEnd = m_dTStart + 10.0 * m_dTDiv;
    if (m_dTLine1 < m_dTStart || m_dTLine1 > dEnd)
        m_dTLine1 = m_dTStart + m_dTDiv;
    if (m_dTLine2 < m_dTStart || m_dTLine2 > dEnd)
        m_dTLine2 = m_dTStart + 9.0 * m_dTDiv;
}

void CWidgetLog::pointsOfColumn(int iColumn, int iWidth, int &iK0, int &iK1) const
{
    const double dView = 10.0 * m_dTDiv;
    const double dT0 = m_dTStart + (static_cast<double>(iColumn) / iWidth) * dView;
    const double dT1 = m_dTStart + (static_cast<double>(iColumn + 1) / iWidth) * dView;
    iK0 = PlotPixel::rounded(dT0 / m_dPointSpan);
    iK1 = PlotPixel::rounded(dT1 / m_dPointSpan);
}

CWidgetLog::Column CWidgetLog::buildColumn(int iTrace, int iColumn, int iWidth, bool bPower) const
{
    Column cColumn{0.0, 0.0, 0.0, 0};
    int iK0 = 0;
    int iK1 = 0;
    pointsOfColumn(iColumn, iWidth, iK0, iK1);
    if (!(iK0 < iK1) || iK0 > c_iPoints - 1)
        return cColumn;
    double dSum = 0.0;
    const int iLast = std::min(iK1 - 1, c_iPoints - 1);
    for (int k = std::max(iK0, 0); k <= iLast; ++k) {
        const int iIndex = iTrace * c_iPoints + k;
        if (!m_pbValidStore[iIndex])
            continue;
        double dA = m_pdAvgStore[iIndex];
        // From dBm to watts, since levels in dB must be averaged as power: 0 and 10 dBm are 0.001
        // and 0.01 W, whose mean of 0.0055 W is about 7.4 dBm, not 5. Minimum and maximum need no
        // conversion, as it keeps their order.
        if (bPower)
            dA = std::pow(10.0, (dA - 30.0) / 10.0);
        if (cColumn.iCount == 0) {
            dSum = dA;
            cColumn.dMin = m_pdMinStore[iIndex];
            cColumn.dMax = m_pdMaxStore[iIndex];
        } else {
            dSum += dA;
            cColumn.dMin = std::fmin(cColumn.dMin, m_pdMinStore[iIndex]);
            cColumn.dMax = std::fmax(cColumn.dMax, m_pdMaxStore[iIndex]);
        }
        ++cColumn.iCount;
    }
    if (cColumn.iCount > 0) {
        const double dN = cColumn.iCount;
        // The tiny addend keeps the logarithm finite when the sum is 0.
        cColumn.dAverage = bPower ? 10.0 * std::log10(std::fabs(dSum) / dN + 1e-32) + 30.0 : dSum / dN;
    }
    return cColumn;
}

// Afterwards a trace has either one entry per pixel or, when disabled or without points, none.
// m_bBuilt stays false when width or axis cannot be used, so that updateColumnOf does not trust
// the columns.
void CWidgetLog::CreateVideoVector()
{
    if (m_bStoreMissing)
        return;
    for (QVector<Column> &cColumns : m_cColumns)
        cColumns.resize(0);
    m_bBuilt = false;
    const int iWidth = m_iPlotWidth;
    if (iWidth > 10000 || std::fabs(m_dPointSpan) < 1e-12 || std::fabs(m_dTDiv) < 1e-12)
        return;
    // Records what the columns are made for; updateColumnOf compares this with the current state.
    m_cBuilt.dTStart = m_dTStart;
    m_cBuilt.dTDiv = m_dTDiv;
    m_cBuilt.dPointSpan = m_dPointSpan;
    m_cBuilt.iWidth = iWidth;
    for (int i = 0; i < c_iTraces; ++i)
        m_cBuilt.bEnabled[i] = m_bEnabled[i];
    m_bBuilt = true;
    if (iWidth <= 0)
        return;
    for (int i = 0; i < c_iTraces; ++i) {
        if (!m_bEnabled[i] || m_iPointCount[i] <= 0)
            continue;
        const bool bPower = m_sUnit[i].contains(QLatin1String("dB"));
        m_cColumns[i].reserve(iWidth);
        for (int c = 0; c < iWidth; ++c)
            m_cColumns[i].append(buildColumn(i, c, iWidth, bPower));
    }
}

void CWidgetLog::updateColumnOf(int iTrace, int iPoint)
{
    // The size test also catches the first completed point of a trace, whose columns are still
    // empty after the last build, and sends it through a full build.
    bool bSame = m_bBuilt && m_cBuilt.dTStart == m_dTStart && m_cBuilt.dTDiv == m_dTDiv
                 && m_cBuilt.dPointSpan == m_dPointSpan && m_cBuilt.iWidth == m_iPlotWidth
                 && m_cColumns[iTrace].size() == m_iPlotWidth && m_iPlotWidth > 0;
    for (int i = 0; bSame && i < c_iTraces; ++i)
        bSame = m_cBuilt.bEnabled[i] == m_bEnabled[i];
    if (!bSame) {
        CreateVideoVector();
        return;
    }
    // Each point lies in at most one column; start at the column its time
    // maps to and step to the neighbour that rounding may have moved it to.
    const int iWidth = m_iPlotWidth;
    const double dView = 10.0 * m_dTDiv;
    // Point 33 at 0.495 s on 600 px for 300 s gives 0.99 and thus column 0, although that column
    // ends at point 32; the search around the guess finds it in column 1.
    int iGuess = static_cast<int>(std::floor((iPoint * m_dPointSpan - m_dTStart) / dView * iWidth));
    iGuess = std::max(0, std::min(iWidth - 1, iGuess));
    const bool bPower = m_sUnit[iTrace].contains(QLatin1String("dB"));
    for (int c = std::max(0, iGuess - 2); c <= std::min(iWidth - 1, iGuess + 2); ++c) {
        int iK0 = 0;
        int iK1 = 0;
        pointsOfColumn(c, iWidth, iK0, iK1);
        if (iK0 <= iPoint && iPoint < iK1) {
            m_cColumns[iTrace][c] = buildColumn(iTrace, c, iWidth, bPower);
            return;
        }
    }
}

void CWidgetLog::writeSettings(QSettings *settings)
{
    if (m_bStoreMissing || !settings)
        return;
    settings->beginGroup(QStringLiteral("LogView"));
    settings->setValue(QStringLiteral("logv.val.csrv1"), m_dTLine1);
    settings->setValue(QStringLiteral("logv.val.csrv2"), m_dTLine2);
    settings->setValue(QStringLiteral("logv.val.csrhen"), m_bHorLines ? 1 : 0);
    settings->setValue(QStringLiteral("logv.val.csrven"), m_bTimeLines ? 1 : 0);
    settings->endGroup();
}

// Missing keys set both time lines to 0 and hide the lines, rather than keeping the present
// values.
void CWidgetLog::readSettings(QSettings *settings)
{
    if (m_bStoreMissing || !settings)
        return;
    settings->beginGroup(QStringLiteral("LogView"));
    m_dTLine1 = settings->value(QStringLiteral("logv.val.csrv1"), 0.0).toDouble();
    m_dTLine2 = settings->value(QStringLiteral("logv.val.csrv2"), 0.0).toDouble();
    m_bHorLines = settings->value(QStringLiteral("logv.val.csrhen"), 0).toInt() != 0;
    m_bTimeLines = settings->value(QStringLiteral("logv.val.csrven"), 0).toInt() != 0;
    settings->endGroup();
    // setChecked would otherwise emit the actions' signals and run whatever is connected to them,
    // although the flags are already set.
    const QSignalBlocker cBlockH(m_pActHorizontal);
    const QSignalBlocker cBlockT(m_pActTime);
    m_pActHorizontal->setChecked(m_bHorLines);
    m_pActTime->setChecked(m_bTimeLines);
}

// Writes one row per point index that is valid in at least one enabled trace. Trace numbers in the
// header count from 0.
bool CWidgetLog::save_data(const QString &sFileName, const QString &sSeparator)
{
    if (m_bStoreMissing)
        return false;
    CSafeFile cFile(sFileName);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream cOut(&cFile);
    cOut << "Time" << sSeparator;
    for (int i = 0; i < c_iTraces; ++i) {
        if (m_bEnabled[i])
            cOut << QStringLiteral("Average%1%2Min%3%4Max%5%6")
                        .arg(i).arg(sSeparator).arg(i).arg(sSeparator).arg(i).arg(sSeparator);
    }
    cOut << "\n\n";
    // Three blank fields stand in for a trace without data at this point, so that the columns of
    // the following traces stay aligned.
    const QString sBlank = QStringLiteral(" %1 %2 %3").arg(sSeparator, sSeparator, sSeparator);
    for (int k = 0; k < c_iPoints; ++k) {
        bool bAny = false;
        for (int i = 0; i < c_iTraces && !bAny; ++i)
            bAny = m_bEnabled[i] && m_pbValidStore[i * c_iPoints + k];
        if (!bAny)
            continue;
        // By the numbering in AddDataPoint this is the end of the point's span: point 2 is written
        // as 0.03 s.
        cOut << k * m_dPointSpan << sSeparator;
        for (int i = 0; i < c_iTraces; ++i) {
            if (!m_bEnabled[i])
                continue;
            const int iIndex = i * c_iPoints + k;
            if (m_pbValidStore[iIndex])
                cOut << m_pdAvgStore[iIndex] << sSeparator << m_pdMinStore[iIndex] << sSeparator
                     << m_pdMaxStore[iIndex] << sSeparator;
            else
                cOut << sBlank;
        }
        cOut << "\n";
    }
    // The stream buffers its text, so it must be flushed before its status is tested and the file
    // committed; after a write error commit is not called.
    cOut.flush();
    return cOut.status() == QTextStream::Ok && cFile.commit();
}
