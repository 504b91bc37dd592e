/*
 * Computes what a trace measurement of one ideal rectangular pulse would return, without any
 * stored signal. simTraceValues samples the pulse point by point and packs the values into
 * packets, while simPulseResults derives the analysis figures directly from the settings. Both use
 * the same shares for duration and base, so changing a constant keeps the two in step.
 */
#include "simtrace.h"

#include "simpackets.h"

namespace zrmlib {
namespace sim {

namespace {

// The pulse's share of the trace time and the base below it.
constexpr double kDurationShare = 0.25;
constexpr double kBaseShare = 1e-3;
constexpr float kRandomShare = 0.9f;
constexpr float kMaximumShare = 1.1f;

// Parameters of the pulse-analysis group.
enum PulseParameter : uint8_t {
    // These numbers are the keys of the map that simPulseResults returns, so they are fixed by the
    // protocol and not free to renumber.
    kDutyCycle = 8,
    kPulseDuration = 9,
    kPulsePeriod = 10,
    kSeparation = 11,
    kFallDuration = 12,
    kFallOccurrence = 13,
    kFallOvershoot = 14,
    kRiseDuration = 15,
    kRiseOccurrence = 16,
    kRiseOvershoot = 17,
    kPowerMinimum = 18,
    kPowerMaximum = 19,
    kPowerAverage = 20,
    kPulseTop = 21,
    kPulseBase = 22,
    kDurationReference = 23,
    kLowReference = 24,
    kHighReference = 25,
    kSamplePeriod = 26,
};

} // namespace

// With a time of 4 s, 8 points, an offset of -0.5 s and a top of 2 W, the step is 0.5 s and the
// pulse lasts 1 s. Points 1 and 2, at 0 and 0.5 s, give 2 W; the others, including the one at
// exactly 1 s, give 0.002 W.
std::vector<Packet> simTraceValues(const SimTraceSettings& cSettings)
{
    const double dDuration = cSettings.dTime * kDurationShare;
    const double dStep = cSettings.iPoints ? cSettings.dTime / double(cSettings.iPoints) : 0.0;
    std::vector<float> adValues(cSettings.iPoints);
    for (size_t i = 0; i < cSettings.iPoints; ++i) {
        const double dAt = cSettings.dOffsetTime + double(i) * dStep;
        const bool bInPulse = dAt >= 0.0 && dAt < dDuration;
        adValues[i] = float(cSettings.dTop * (bInPulse ? 1.0 : kBaseShare));
    }
    if (!cSettings.bAuxiliary)
        return floatArray(adValues);
    std::vector<AuxPoint> cPoints(adValues.size());
    for (size_t i = 0; i < adValues.size(); ++i)
        cPoints[i] = {adValues[i], adValues[i] * kRandomShare, adValues[i] * kMaximumShare};
    return auxArray(cPoints);
}

std::map<uint8_t, float> simPulseResults(const SimTraceSettings& cSettings)
{
    const double dTime = cSettings.dTime;
    const double dDuration = dTime * kDurationShare;
    // Zero points would divide by zero; the step and the edge durations built on it become 0
    // instead.
    const double dStep = cSettings.iPoints ? dTime / double(cSettings.iPoints) : 0.0;
    const double dTop = cSettings.dTop;
    const double dBase = dTop * kBaseShare;
    return {
        {kDutyCycle, float(kDurationShare * 100.0)},
        {kPulseDuration, float(dDuration)},
        {kPulsePeriod, float(dTime)},
        {kSeparation, float(dTime - dDuration)},
        {kFallDuration, float(2.0 * dStep)},
        {kFallOccurrence, float(dDuration)},
        {kFallOvershoot, 2.5f},
        {kRiseDuration, float(dStep)},
        {kRiseOccurrence, 0.0f},
        {kRiseOvershoot, 1.5f},
        {kPowerMinimum, float(dBase)},
        {kPowerMaximum, float(dTop)},
        {kPowerAverage, float(dTop * kDurationShare + dBase * (1.0 - kDurationShare))},
        {kPulseTop, float(dTop)},
        {kPulseBase, float(dBase)},
        {kDurationReference, float(dTop * cSettings.dDurationRef / 100.0)},
        {kLowReference, float(dTop * cSettings.dLowRef / 100.0)},
        {kHighReference, float(dTop * cSettings.dHighRef / 100.0)},
        {kSamplePeriod, float(dStep)},
    };
}

} // namespace sim
} // namespace zrmlib
