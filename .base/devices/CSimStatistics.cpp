/*
 * Simulates statistics and timeslot measurements by drawing noise and reducing it to the result
 * records. The statistics path sorts sample powers into level bins, then turns the counts into a
 * density or a running percentage on the same axis. The timeslot path sums signed noise and
 * carriers per slot, then divides by the number of rounds. Both advance the generators they are
 * given, so repeated calls continue the noise rather than repeat it.
 */
#include "CSimStatistics.h"

#include "CStatisticsRules.h"
#include "QtNoiseGen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double s_dMinPower = 1e-12; // W
constexpr double s_dPinkScale = 1e-9; // W
constexpr int s_iSimSlots = 16;
constexpr int s_iRoundsPerCount = 64;
constexpr int s_iFirstCarrierSlot = 2;
constexpr double s_adCarrier[3] = {0.01, 0.001, 1e-5}; // W

double milliwatts(double dLevel)
{
    return std::pow(10.0, dLevel / 10.0);
}

} // namespace

void CSimStatistics::drawStatistics(QtNoiseGen& cNoiseI, QtNoiseGen& cNoiseQ, const Axis& cAxis, qint64 lSamples,
                                    double dGain, int iMode, CDeviceZrmZ::StatData& cData)
{
    const int iPoints = cAxis.iPoints;
    const double dLow = cAxis.dRefLevel;
    const double dTop = dLow + cAxis.dRange;
    std::vector<double> adCounts(size_t(iPoints), 0.0);
    double dBelow = 0.0;
    double dCounted = 0.0;
    double dPowerSum = 0.0;
    for (qint64 i = 0; i < lSamples; ++i) {
        const double dA = cNoiseI.pinkGaussNoise() / 3.0;
        const double dB = cNoiseQ.pinkGaussNoise() / 3.0;
        // The floor of 1e-12 W (-90 dBm) keeps a zero power away from the logarithm.
        const double dPower = std::max((dA * dA + dB * dB) * 0.5 * 0.001 * dGain, s_dMinPower);
        const double dLevel = 10.0 * std::log10(dPower) + 30.0;
        dPowerSum += dPower;
        if (dLevel < dLow) {
            // Samples below the axis still count in the total, while those above dTop enter only
            // the average power.
            dBelow += 1.0;
            dCounted += 1.0;
        } else if (dLevel <= dTop) {
            // Bins start at the axis levels: with 20 dB and 5 points, a sample 12 dB up gives 12 *
            // 4 / 20 = 2.4, bin 2. The last bin is reached only at the very top, and the clamp
            // guards against rounding.
            const int iBin = iPoints > 1 ? int((dLevel - dLow) * double(iPoints - 1) / cAxis.dRange) : 0;
            adCounts[size_t(std::clamp(iBin, 0, iPoints - 1))] += 1.0;
            dCounted += 1.0;
        }
    }

    cData.cLevels = CStatisticsRules::levelAxis(dLow, cAxis.dRange, iPoints);
    // Widths are in mW because the density is per mW; a single point keeps the whole range as its
    // width.
    std::vector<double> adWidths(size_t(iPoints), milliwatts(dTop) - milliwatts(dLow));
    for (int i = 0; i + 1 < iPoints; ++i)
        adWidths[size_t(i)] = milliwatts(cData.cLevels.at(i + 1)) - milliwatts(cData.cLevels.at(i));
    if (iPoints > 1)
        adWidths[size_t(iPoints - 1)] = adWidths[size_t(iPoints - 2)];
    // No sample on or below the axis leaves every density and the fraction below at 0.
    const double dShare = dCounted > 0.0 ? 1.0 / dCounted : 0.0;
    const double dFractionBelow = dBelow * dShare;

    cData.cValues.clear();
    cData.cValues.reserve(iPoints);
    double dCumulative = iMode == CStatisticsRules::s_iModeCdf ? dFractionBelow : 1.0 - dFractionBelow;
    for (int i = 0; i < iPoints; ++i) {
        const double dDensity = adWidths[size_t(i)] > 0.0 ? adCounts[size_t(i)] * dShare / adWidths[size_t(i)] : 0.0;
        const double dMass = adCounts[size_t(i)] * dShare;
        if (iMode == CStatisticsRules::s_iModePdf) {
            cData.cValues.append(dDensity);
            continue;
        }
        // The bin's own mass is applied before the value is stored. With 100 counted samples, 20
        // below and 10 in bin 0, the first value is 30 for the CDF and 70 for the CCDF.
        dCumulative += iMode == CStatisticsRules::s_iModeCdf ? dMass : -dMass;
        cData.cValues.append(std::clamp(dCumulative, 0.0, 1.0) * 100.0);
    }
    cData.dAvgPower = lSamples > 0 ? dPowerSum / double(lSamples) : 0.0;
}

void CSimStatistics::drawTimeslot(QtNoiseGen& cPink, QtNoiseGen* const apWhite[3], int iAverageCount, double dGain,
                                  CDeviceZrmZ::TslData& cData)
{
    CStatisticsRules::clearSlots(cData, s_iSimSlots);
    const qint64 lRounds = qint64(s_iRoundsPerCount) * std::max(iAverageCount, 1);
    for (qint64 k = 0; k < lRounds; ++k) {
        // The number of rounds is even, so both signs occur equally often and slow noise largely
        // cancels in the average.
        const double dSign = k % 2 == 0 ? 1.0 : -1.0;
        for (int i = 0; i < s_iSimSlots; ++i) {
            double dValue = cPink.pinkGaussNoise() * dSign * s_dPinkScale;
            const int iCarrier = i - s_iFirstCarrierSlot;
            if (iCarrier >= 0 && iCarrier < 3)
                dValue += (apWhite[iCarrier]->whiteGaussNoise() + 1.0) * s_adCarrier[iCarrier] * dGain;
            cData.cAvg[i] += dValue;
            // The first round seeds the peak, because a slot's values may all be negative and
            // would never exceed the cleared 0.
            if (k == 0 || dValue > cData.cPeak.at(i))
                cData.cPeak[i] = dValue;
        }
    }
    for (int i = 0; i < s_iSimSlots; ++i)
        cData.cAvg[i] /= double(lRounds);
}
