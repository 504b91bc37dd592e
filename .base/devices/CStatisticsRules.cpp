/*
 * Holds the limits and conversions for statistics and timeslot measurements. The two checks test a
 * configuration field by field and return the result of Tracer::Error at the first violation, so
 * the order decides which message appears. Frequency, minimum slot width and end exclusion limits
 * come from the device, the others from the constants here. The remaining functions choose the
 * curve mode, split long acquisitions, build the level axis, scale curve values and reset slot
 * results.
 */
#include "CStatisticsRules.h"

#include "Tracer.h"

#include <cmath>

namespace {

constexpr double s_dMaxOffset = 200.0;            // dB, either way
constexpr double s_dMinRelativeRef = -50.0;       // dBm, reference level minus offset
constexpr double s_dMaxRelativeRef = 20.0;
constexpr double s_dMaxRefLevel = 100.0;          // dBm
constexpr double s_dMinRange = 0.01;              // dB
constexpr qint64 s_lMaxSamples = 768000000;
constexpr double s_dSamplePeriod = 1.25e-8;       // s
constexpr int s_iMaxSplitShift = 5;
constexpr double s_dMaxSlotWidth = 0.1;           // s
constexpr double s_dMaxExcludeStart = 0.1;        // s
constexpr int s_iMaxAverage = 65536;
constexpr double s_dMaxTriggerTime = 1.0;         // s; hold-off, dropout and delay

// Outside lo..hi (bounds included); a value that is not a number is outside.
bool outside(double dValue, double dLow, double dHigh)
{
    return !(dLow <= dValue && dValue <= dHigh);
}

} // namespace

bool CStatisticsRules::checkStatConfig(CDeviceZrmZ& cDevice, const CDeviceZrmZ::StatConfig& cConfig)
{
    if (outside(cConfig.dFreq, cDevice.getCacheMinFreq(), cDevice.getCacheMaxFreq()))
        return Tracer::Error(QStringLiteral("Frequency out of range."));
    if (outside(cConfig.dOffset, -s_dMaxOffset, s_dMaxOffset))
        return Tracer::Error(QStringLiteral("Offset out of range."));
    // The limit applies to the level without the offset: 30 dBm passes with a 20 dB offset, which
    // leaves 10 dBm, but fails with none.
    if (outside(cConfig.dRefLevel - cConfig.dOffset, s_dMinRelativeRef, s_dMaxRelativeRef))
        return Tracer::Error(QStringLiteral("Reference level out of range."));
    // The absolute cap is needed as well, since a 200 dB offset would otherwise allow 220 dBm.
    // Both comparisons are negated so that NaN fails.
    if (!(cConfig.dRefLevel <= s_dMaxRefLevel) || !(cConfig.dRange >= s_dMinRange))
        return Tracer::Error(QStringLiteral("Rf range out of range."));
    if (cConfig.lSamples > s_lMaxSamples)
        return Tracer::Error(QStringLiteral("Number of points out of range."));
    return true;
}

// The configuration is changed in place when the average count is 0, even if a later check fails,
// so callers should go on with the updated object.
bool CStatisticsRules::checkTslConfig(CDeviceZrmZ& cDevice, CDeviceZrmZ::TslConfig& cConfig)
{
    if (outside(cConfig.dFreq, cDevice.getCacheMinFreq(), cDevice.getCacheMaxFreq()))
        return Tracer::Error(QStringLiteral("Frequency out of range."));
    if (outside(cConfig.dOffset, -s_dMaxOffset, s_dMaxOffset))
        return Tracer::Error(QStringLiteral("Offset out of range."));
    if (cConfig.iSlots < 1 || cConfig.iSlots > s_iMaxSlots)
        return Tracer::Error(QStringLiteral("Number of slots out of range."));
    if (outside(cConfig.dSlotWidth, cDevice.GetTSlotMinWidth(), s_dMaxSlotWidth))
        return Tracer::Error(QStringLiteral("Slot width out of range."));
    if (outside(cConfig.dExclStart, 0.0, s_dMaxExcludeStart)
        || !(cConfig.dExclStart + cConfig.dExclEnd < cConfig.dSlotWidth))
        return Tracer::Error(QStringLiteral("Exclude time (start) out of range."));
    if (outside(cConfig.dExclEnd, 0.0, cDevice.GetTSlotMaxExclStop()))
        return Tracer::Error(QStringLiteral("Exclude time (end) out of range."));
    if (cConfig.iAvgCount == 0)
        cConfig.iAvgCount = 1;
    // The count is unsigned to the sensor: a negative one is out of range too.
    if (cConfig.iAvgCount < 0 || cConfig.iAvgCount > s_iMaxAverage)
        return Tracer::Error(QStringLiteral("Average filter count out of range."));
    if (outside(cConfig.dTrigHoldoff, 0.0, s_dMaxTriggerTime))
        return Tracer::Error(QStringLiteral("Holdoff time out of range."));
    if (outside(cConfig.dTrigDropout, 0.0, s_dMaxTriggerTime))
        return Tracer::Error(QStringLiteral("Dropout time out of range."));
    if (outside(cConfig.dTrigDelay, 0.0, s_dMaxTriggerTime))
        return Tracer::Error(QStringLiteral("Trigger delay out of range."));
    return true;
}

int CStatisticsRules::statMode(int iFunction)
{
    switch (iFunction) {
    case 2:
        return s_iModeCdf;
    case 3:
        return s_iModePdf;
    // Unlisted function numbers fall back to the CCDF instead of failing.
    default:
        return s_iModeCcdf;
    }
}

// Halves an acquisition until one part fits the single-run limit, and makes up for it with
// averaging. If one halving is enough, 1000001 samples become 2 averages of 500000, each lasting
// 6.25 ms; the shift drops the odd sample.
CStatisticsRules::Split CStatisticsRules::sampleSplit(qint64 lSamples)
{
    Split cSplit;
    qint64 lSingle = lSamples;
    // Each pass shifts the original count, not the previous result. It stops after five halvings,
    // or 32 averages, even if the part is still above the limit.
    for (int iShift = 1; lSingle > s_lMaxSingleSamples && iShift <= s_iMaxSplitShift; ++iShift) {
        lSingle = lSamples >> iShift;
        cSplit.iAverageCount = 1 << iShift;
    }
    cSplit.dTime = double(lSingle) * s_dSamplePeriod;
    return cSplit;
}

// Both ends are on the axis: -30 dBm with 20 dB and 5 points gives -30, -25, -20, -15 and -10.
// CSimStatistics bins its samples with this same spacing.
QList<double> CStatisticsRules::levelAxis(double dRefLevel, double dRange, int iPoints)
{
    QList<double> cLevels;
    cLevels.reserve(iPoints);
    // A single point is handled apart because the step would divide by zero; a count of 0 gives an
    // empty axis.
    if (iPoints == 1)
        cLevels.append(dRefLevel);
    for (int i = 0; iPoints > 1 && i < iPoints; ++i)
        cLevels.append(dRefLevel + double(i) * dRange / double(iPoints - 1));
    return cLevels;
}

// Takes a CCDF fraction for both percentage modes: 0.25 becomes 25 as CCDF and 75 as CDF. Negative
// or NaN input therefore reads 0 as CCDF but 100 as CDF, while PDF values pass unchanged.
double CStatisticsRules::scaled(int iMode, double dValue)
{
    if (iMode == s_iModePdf)
        return dValue;
    const double dPercent = dValue >= 0.0 ? dValue * 100.0 : 0.0; // NaN gives 0 too
    return iMode == s_iModeCdf ? 100.0 - dPercent : dPercent;
}

// Leaves both lists with exactly iSlots zeros, which lets drawTimeslot add to the averages by
// index straight away.
void CStatisticsRules::clearSlots(CDeviceZrmZ::TslData& cData, int iSlots)
{
    cData.iSlots = iSlots;
    cData.cAvg.clear();
    cData.cPeak.clear();
    for (int i = 0; i < iSlots; ++i) {
        cData.cAvg.append(0.0);
        cData.cPeak.append(0.0);
    }
}
