/*
 * Holds the data, layout and settings of a trace display over time. New samples, statistics
 * records or a temporary file arrive through the data setters, which replace what they supersede
 * and go through markNewData() to flag a redraw. setTraceMode() splits the height into YSection
 * bands, whose methods convert between pixels, times and values. Brackets report changes by
 * signal, while many other setters merely store a value. validTimeEntries() then judges whether
 * the stored rate, sample count and times fit together.
 */
#include "CWidgetIQTrace.h"

#include "PlotPixel.h"
#include "Tracer.h"

#include <QMenu>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

// dHeight and dTop are fractions of the useful height, so a section follows the widget's size
// without being laid out again.
int YSection::height() const
{
    return PlotPixel::rounded(usefulHeight() * dHeight);
}

int YSection::scaleTop() const
{
    return iTopMargin + iYOffset + PlotPixel::rounded(usefulHeight() * dTop);
}

double YSection::scaleSpan() const
{
    // Leaves 10 pixels free above and below the scale; scaleY() adds the upper 10 back.
    return dHeight * usefulHeight() - 20.0;
}

int YSection::topBorder() const
{
    // A section below another one starts a pixel higher so that their border lines meet. With a
    // useful height of 300 in two halves, the lower section's scale starts at 150, its border at
    // 149, counted from the top margin and offset.
    return scaleTop() - (std::fabs(dTop) > 1e-12 ? 1 : 0);
}

int YSection::bottomBorder() const
{
    return topBorder() + height();
}

bool YSection::contains(int iX, int iY) const
{
    // All four borders count as inside. Stacked sections overlap at their common border, so a
    // point there can belong to two of them.
    return leftBorder() <= iX && iX <= rightBorder() && topBorder() <= iY && iY <= bottomBorder();
}

int YSection::getXFromTime(double dTime) const
{
    const double dSpan = dTStop - dTStart;
    if (dSpan <= 0.0)
        return 0;
    // The start time falls on the left border and the stop time usefulWidth() pixels further
    // right. Times outside the range are not clamped and give positions outside the section.
    return PlotPixel::truncated(usefulWidth() * (dTime - dTStart) / dSpan) + leftBorder();
}

double YSection::getTimeFromX(int iX) const
{
    const double dSpan = dTStop - dTStart;
    if (dSpan <= 0.0)
        return 0.0;
    // With no width to divide by, each position stands for the start time. Otherwise, for a range
    // of 1 to 3 s over 400 pixels, 100 pixels from the left border give 1.5 s.
    if (usefulWidth() <= 0)
        return dTStart;
    return dTStart + dSpan * (iX - leftBorder()) / usefulWidth();
}

int YSection::scaleY(double dValue) const
{
    if (!hasScale())
        return bottomBorder();
    // dYMax lies 10 pixels below the scale's top and 0 lies a full span further down. With a span
    // of 200 and dYMax = 2, the value 1 lands at scaleTop() + 110.
    return PlotPixel::rounded((dYMax - dValue) * scaleSpan() / dYMax) + scaleTop() + 10;
}

double YSection::getY(int iY) const
{
    if (!hasScale())
        return 0.0;
    return dYMax - ((iY - 10 - scaleTop()) - 0.5) / scaleSpan();
}

bool YSection::hasChanged()
{
    // Asking also records the size, so a second call at the same size returns false. A recorded 0
    // counts as not yet measured, so a section without width or height keeps reporting a change.
    if (iLastHeight != 0 && iLastWidth != 0 && iLastHeight == iHeight && iLastWidth == iWidth)
        return false;
    iLastHeight = iHeight;
    iLastWidth = iWidth;
    return true;
}

CWidgetIQTrace::CWidgetIQTrace(QWidget *pParent, Qt::WindowFlags eFlags)
    : CWidgetBase(pParent, eFlags),
      m_pContextMenu(nullptr),
      m_bShowTimeDelta(true),
      m_bNewData(true),
      m_iSource(SRC_IQ),
      m_lSamples(0),
      m_cColumns(),
      m_bMkrArea(false),
      m_eDspMode(DSP_IQ),
      m_bSinglePoints(false),
      m_ucMkrBracketFlags(0xFF),
      m_bLegend(false),
      m_bMkrBrackets(false),
      m_bTrcBrackets(false),
      m_dBracket1(0.0),
      m_dBracket2(0.0),
      m_bZoomCsr(false),
      m_dZoomCsrTime(0.0),
      m_dSampleRate(1.0),
      m_dFreqRange(1.0),
      m_dYRefLog(0.0),
      m_dYDivLog(10.0),
      m_iYLines(10),
      m_bLinMagAutoY(false),
      m_dLinMagMax(1.0),
      m_dLinMagMin(0.0),
      m_iLinMagDivs(10),
      m_bFmtUseG(false),
      m_bMagYRel(false),
      m_dMagYRelRef(1.0),
      m_lAbsStartSample(0),
      m_dAbsStartTime(0.0),
      m_dAbsStopTime(1.0),
      m_bXUseTime(false),
      m_bGatesEnable(false),
      m_iSelGate(-1),
      m_bMarksEnable(false),
      m_bShowMouseInfo(false),
      m_bDotMode(false),
      m_bShowTiming(false),
      m_bShowMarker(false),
      m_bMarker8Bits(false),
      m_bSegments(false),
      m_bRedraw(true),
      m_bStaleImages(true),
      m_cPressPos(-1, -1),
      m_cMovePos(0, 0),
      m_dPressTime(0.0),
      m_dDeltaTime(0.0),
      m_bDragZoomCsr(false),
      m_bDragBr1(false),
      m_bDragBr2(false),
      m_bMeasuring(false)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_iTopMargin = 0;
    m_iBottomMargin = 1;
    m_iLeftMargin = 1;
    m_iRightMargin = 2;

    // Creates the first sections; until then the list is empty. The bracket calls after it emit
    // nothing, because the stored times are already 0.
    setTraceMode(DSP_IQ);
    setBracketTime(1, 0.0);
    setBracketTime(2, 0.0);
    setZoomCsrTime(0.0, false);
    clear(true);

    m_pContextMenu = new QMenu(this);
    connect(m_pContextMenu->addAction(tr("Center Cursor")), SIGNAL(triggered()), this, SLOT(slotCenterCursor()));
    m_pContextMenu->addSeparator();
    connect(m_pContextMenu->addAction(tr("Center Bracket 1")), SIGNAL(triggered()), this, SLOT(slotCenterBr1()));
    connect(m_pContextMenu->addAction(tr("Center Bracket 2")), SIGNAL(triggered()), this, SLOT(slotCenterBr2()));
}

CWidgetIQTrace::~CWidgetIQTrace() = default;

void CWidgetIQTrace::dropTempFile()
{
    // Gives up this widget's share only; the file object lives on while another shared pointer
    // holds it.
    m_cTempFile.reset();
}

void CWidgetIQTrace::markNewData(int iSource, bool bAutoScale)
{
    m_iSource = iSource;
    m_bNewData = true;
    m_bRedraw = true;
    // Overwrites the unit, so one chosen earlier through setTraceMode() or setSuffix() does not
    // survive new data and has to be set again afterwards.
    m_sSuffix = iSource == SRC_VOLTAGE ? QStringLiteral("V") : QString();
    if (bAutoScale)
        autoScale();
    update();
}

void CWidgetIQTrace::setData(QVector<CStatData> cRecords)
{
    dropTempFile();
    m_cStatData = std::move(cRecords);
    m_cData.clear();
    m_cMarkers.clear();
    // The count is taken from the member, as cRecords has been moved from by now.
    Tracer::Debug(QStringLiteral("CWidgetIQTrace::setData(statistics_packets=%1)").arg(m_cStatData.size()));
    markNewData(SRC_STAT, true);
}

void CWidgetIQTrace::setData(QList<complex> const &cSamples)
{
    dropTempFile();
    m_cData = QVector<complex>(cSamples.constBegin(), cSamples.constEnd());
    m_cMarkers.clear();
    m_cStatData.clear();
    markNewData(SRC_IQ, true);
}

void CWidgetIQTrace::setData(QList<complex> const &cSamples, QList<unsigned char> const &cMarkers)
{
    dropTempFile();
    m_cData = QVector<complex>(cSamples.constBegin(), cSamples.constEnd());
    m_cMarkers = QVector<unsigned char>(cMarkers.constBegin(), cMarkers.constEnd());
    m_cStatData.clear();
    // Unlike the form without markers, this one leaves the scaling as it is.
    markNewData(SRC_IQ, false);
}

void CWidgetIQTrace::setData(QVector<complex> const &cSamples, QVector<unsigned char> const &cMarkers)
{
    dropTempFile();
    m_cData = cSamples;
    m_cMarkers = cMarkers;
    m_cStatData.clear();
    markNewData(SRC_IQ, false);
}

void CWidgetIQTrace::setData(QSharedPointer<QTemporaryFile> cFile)
{
    // Taking the new pointer releases the previous file, so dropTempFile() is not needed here.
    m_cTempFile = std::move(cFile);
    m_cData.clear();
    m_cMarkers.clear();
    m_cStatData.clear();
    markNewData(SRC_IQ, false);
}

void CWidgetIQTrace::addData(complex const &cSample)
{
    // After a file was shown, the trace starts afresh with this sample, since setting the file had
    // emptied m_cData. The markers go because the new sample brings none.
    dropTempFile();
    m_cData.append(cSample);
    m_cMarkers.clear();
    markNewData(SRC_IQ, true);
}

namespace {

// Puts each value into the real part with a zero imaginary part, so that real-valued data can
// share the complex sample store.
QVector<complex> realSamples(QList<double> const &cValues)
{
    QVector<complex> cSamples;
    cSamples.reserve(cValues.size());
    for (double dValue : cValues)
        cSamples.append(complex(dValue, 0.0));
    return cSamples;
}

} // namespace

void CWidgetIQTrace::setAmData(QList<double> const &cValues)
{
    dropTempFile();
    m_cData = realSamples(cValues);
    m_cMarkers.clear();
    markNewData(SRC_IQ, true);
}

void CWidgetIQTrace::setAmData(QSharedPointer<QTemporaryFile> cFile)
{
    m_cTempFile = std::move(cFile);
    m_cData.clear();
    m_cMarkers.clear();
    // The file is held in the same member as one given to setData(); only the source value tells
    // the two apart.
    markNewData(SRC_AM, false);
}

void CWidgetIQTrace::setVoltageData(QList<double> const &cValues)
{
    dropTempFile();
    m_cData = realSamples(cValues);
    m_cMarkers.clear();
    markNewData(SRC_VOLTAGE, true);
}

// Empties data and derived points but leaves settings such as brackets, gates and the suffix
// alone. With bUpdate false, neither scaling nor painting is triggered, which suits a caller about
// to supply new data.
void CWidgetIQTrace::clear(bool bUpdate)
{
    m_cData.clear();
    m_cTracePoints.clear();
    dropTempFile();
    m_cMarkers.clear();
    m_cStatData.clear();
    m_iSource = SRC_IQ;
    // With a count of 0, validTimeEntries() returns false.
    m_lSamples = 0;
    zeroColumns();
    m_bNewData = true;
    m_bRedraw = true;
    if (bUpdate) {
        autoScale();
        update();
    }
}

void CWidgetIQTrace::clear()
{
    clear(true);
}

void CWidgetIQTrace::zeroColumns()
{
    m_cColumns.fill(CColumnData());
}

void CWidgetIQTrace::setTraceMode(eDspMode eMode)
{
    m_eDspMode = eMode;
    m_cSections.clear();
    // The marker area takes the lower third. In DSP_IQ the two traces then get a third each, at 0
    // and 1/3, with the markers at 2/3; without markers each trace gets one half.
    const double dTraces = m_bMkrArea ? 2.0 / 3.0 : 1.0;
    YSection cBand;
    if (eMode == DSP_IQ) {
        cBand.dHeight = dTraces / 2.0;
        m_cSections << cBand;
        // The list already holds a copy of the first band, so the same object can be moved down
        // and added again with its height kept.
        cBand.dTop = dTraces / 2.0;
        m_cSections << cBand;
    } else {
        cBand.dHeight = dTraces;
        m_cSections << cBand;
    }

    switch (eMode) {
    case DSP_PHASE:
        m_sSuffix = QString(QChar(0x00B0));
        break;
    case DSP_FREQ:
        m_sSuffix = QStringLiteral("Hz");
        break;
    case DSP_LEVEL:
    case DSP_LEVEL_AVG:
    case DSP_PDW:
        m_sSuffix = QStringLiteral("dB");
        break;
    case DSP_POWER:
    case DSP_POWER_AVG:
        m_sSuffix = QStringLiteral("W");
        break;
    case DSP_VOLTAGE:
    case DSP_VOLTAGE_AVG:
    case DSP_SERIES:
        m_sSuffix = QStringLiteral("V");
        break;
    default:
        m_sSuffix.clear();
        break;
    }

    if (m_bMkrArea) {
        YSection cMarkers;
        cMarkers.dHeight = 1.0 - dTraces;
        cMarkers.dTop = dTraces;
        m_cSections << cMarkers;
    }
    // Comes last because the sections have just been rebuilt from their defaults and carry no
    // scale from before.
    autoScale();
}

void CWidgetIQTrace::enMkrArea(bool bOn)
{
    m_bMkrArea = bOn;
    // Rebuilds the sections for the new split. This also resets the suffix to that of the mode,
    // discarding one given to setSuffix().
    setTraceMode(m_eDspMode);
}

void CWidgetIQTrace::enLegend(bool bOn)
{
    // Like the other plain flag setters, this requests no repaint; the caller has to see to one.
    m_bLegend = bOn;
}

void CWidgetIQTrace::enMkrBrackets(bool bOn)
{
    m_bMkrBrackets = bOn;
}

void CWidgetIQTrace::enTrcBrackets(bool bOn)
{
    m_bTrcBrackets = bOn;
}

void CWidgetIQTrace::enZoomCsr(bool bOn)
{
    m_bZoomCsr = bOn;
}

void CWidgetIQTrace::setMkrBracketFlags(unsigned char ucFlags)
{
    m_ucMkrBracketFlags = ucFlags;
}

bool CWidgetIQTrace::nearlyEqual(double dA, double dB)
{
    // Relative comparison with a tolerance of 1e-12 of the smaller magnitude: 1 and 1 + 1e-13
    // count as equal, 1 and 1 + 1e-8 do not. Zero equals only zero, and NaN equals nothing.
    return std::fabs(dA - dB) * 1e12 <= std::min(std::fabs(dA), std::fabs(dB));
}

void CWidgetIQTrace::storeBracket(double &dBracket, double dTime)
{
    // Compared before the assignment, while the old value still exists. The new time is stored
    // even if nearly equal, but only a real change is signalled, so a slot that writes the same
    // time back does not start an endless loop.
    const bool bChanged = !nearlyEqual(dBracket, dTime);
    dBracket = dTime;
    if (bChanged) {
        update();
        emit bracketChanged();
    }
}

void CWidgetIQTrace::setBracketTime(int iBracket, double dTime)
{
    // Numbers other than 1 and 2 are ignored. The order of the two times is not enforced, so
    // bracket 1 may lie after bracket 2.
    if (iBracket == 1)
        storeBracket(m_dBracket1, dTime);
    else if (iBracket == 2)
        storeBracket(m_dBracket2, dTime);
}

void CWidgetIQTrace::getBracketTime(double &dBr1, double &dBr2) const
{
    dBr1 = m_dBracket1;
    dBr2 = m_dBracket2;
}

void CWidgetIQTrace::slotCenterCursor()
{
    // Midpoint of the absolute time range: 2 s to 6 s gives 2 + 4 * 0.5 = 4 s.
    setZoomCsrTime(m_dAbsStartTime + (m_dAbsStopTime - m_dAbsStartTime) * 0.5, false);
}

void CWidgetIQTrace::slotCenterBr1()
{
    storeBracket(m_dBracket1, m_dAbsStartTime + (m_dAbsStopTime - m_dAbsStartTime) * 0.5);
}

void CWidgetIQTrace::slotCenterBr2()
{
    storeBracket(m_dBracket2, m_dAbsStartTime + (m_dAbsStopTime - m_dAbsStartTime) * 0.5);
}

void CWidgetIQTrace::setSegmentEnabled(bool bOn)
{
    m_bSegments = bOn;
}

void CWidgetIQTrace::setSegmentInfo(QVector<VkFileIO::CMSEGDef> const &cSegments)
{
    m_cSegments = cSegments;
}

void CWidgetIQTrace::setSuffix(QString sSuffix)
{
    m_sSuffix = std::move(sSuffix);
}

void CWidgetIQTrace::setDotMode(bool bOn)
{
    m_bDotMode = bOn;
}

void CWidgetIQTrace::showTiming(bool bOn)
{
    m_bShowTiming = bOn;
}

void CWidgetIQTrace::showMarker(bool bOn)
{
    m_bShowMarker = bOn;
}

void CWidgetIQTrace::showMouseInfo(bool bOn)
{
    m_bShowMouseInfo = bOn;
}

void CWidgetIQTrace::showTimeDelta(bool bOn)
{
    m_bShowTimeDelta = bOn;
}

void CWidgetIQTrace::configMarkerLimits(QList<double> cLimits)
{
    m_cMarkerLimits = std::move(cLimits);
}

void CWidgetIQTrace::setHorLine(int iId, QString const &sText, double dLevel, double dStart, double dDuration,
                                E_LINE_TYPE eType, int iColor)
{
    CHorLine cLine;
    cLine.iColor = iColor;
    cLine.dLevel = dLevel;
    cLine.dStart = dStart;
    cLine.dDuration = dDuration;
    cLine.sText = sText;
    cLine.eType = eType;
    // An existing line with the same id is replaced.
    m_cHorLines.insert(iId, cLine);
}

void CWidgetIQTrace::clrHorLine(int iId)
{
    // A negative id stands for all lines, so a line stored under a negative id cannot be removed
    // on its own.
    if (iId < 0)
        m_cHorLines.clear();
    else
        m_cHorLines.remove(iId);
}

void CWidgetIQTrace::setFreqRange(double dRange)
{
    m_dFreqRange = dRange;
}

void CWidgetIQTrace::setSampleRate(double dRate)
{
    m_dSampleRate = dRate;
}

void CWidgetIQTrace::setLinMagAutoY(bool bOn)
{
    m_bLinMagAutoY = bOn;
    // Rescales at once, so the new setting applies to the data already held.
    autoScale();
}

void CWidgetIQTrace::setLinMagMax(double dMax)
{
    // Zero, negative values and NaN fail the test and leave the previous maximum in force.
    if (dMax > 0.0)
        m_dLinMagMax = dMax;
}

void CWidgetIQTrace::setLinMagDivs(int iDivs)
{
    // Counts outside 2 to 20 are ignored, not clamped.
    if (iDivs >= 2 && iDivs <= 20)
        m_iLinMagDivs = iDivs;
}

void CWidgetIQTrace::setFmtUseG(bool bOn)
{
    m_bFmtUseG = bOn;
}

void CWidgetIQTrace::setMagYRel(bool bRel, double dRef)
{
    m_bMagYRel = bRel;
    // Here the value is clamped instead: 5 becomes 0 and -150 becomes -100, whether or not bRel is
    // set.
    m_dMagYRelRef = std::clamp(dRef, -100.0, 0.0);
}

void CWidgetIQTrace::setYLabel(QString sLabel)
{
    m_sYLabel = std::move(sLabel);
}

void CWidgetIQTrace::setYRefLog(double dRef)
{
    m_dYRefLog = dRef;
}

void CWidgetIQTrace::setYDivLog(double dDiv)
{
    m_dYDivLog = dDiv;
}

void CWidgetIQTrace::setYLines(int iLines)
{
    m_iYLines = iLines;
}

void CWidgetIQTrace::setAbsStartSample(long long lSample)
{
    m_lAbsStartSample = lSample;
}

void CWidgetIQTrace::setAbsStartTime(double dTime)
{
    // Not checked against the stop time, so the two can be set one after the other in either
    // order; validTimeEntries() judges them together.
    m_dAbsStartTime = dTime;
}

void CWidgetIQTrace::setAbsStopTime(double dTime)
{
    m_dAbsStopTime = dTime;
}

void CWidgetIQTrace::setXUseTime(bool bOn)
{
    m_bXUseTime = bOn;
}

void CWidgetIQTrace::setMarker8Bits(bool bOn)
{
    m_bMarker8Bits = bOn;
}

void CWidgetIQTrace::setGatesList(QList<CGate> const &cGates)
{
    // A selection made in the old list would not fit the new one, so it is dropped.
    m_iSelGate = -1;
    m_cGates = cGates;
}

void CWidgetIQTrace::setGatesEnable(bool bOn)
{
    m_bGatesEnable = bOn;
}

void CWidgetIQTrace::setMarksList(QList<CMark> const &cMarks)
{
    m_cMarks = cMarks;
}

void CWidgetIQTrace::setMarksEnable(bool bOn)
{
    m_bMarksEnable = bOn;
}

bool CWidgetIQTrace::validTimeEntries() const
{
    // A start of 0 is valid for both sample and time, but the start time must lie strictly before
    // the stop time. NaN in the rate or in either time makes a comparison fail and the result
    // false.
    return m_dSampleRate > 0.0 && m_lAbsStartSample >= 0 && m_lSamples >= 1 && m_dAbsStartTime >= 0.0
           && m_dAbsStartTime < m_dAbsStopTime;
}
