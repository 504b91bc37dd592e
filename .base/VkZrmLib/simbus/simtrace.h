#pragma once

#include "zrmpacket.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace zrmlib {
namespace sim {

// What a legacy sensor in its trace function measures: one rectangular pulse
// that begins at the trigger and lasts a quarter of the trace time, on a base of
// a thousandth of its top, and the sensor's own analysis of that pulse.
struct SimTraceSettings
{
    double dTime = 0.0;       // trace time, s
    double dOffsetTime = 0.0; // first point relative to the trigger, s
    size_t iPoints = 0;       // values delivered
    double dTop = 0.0;        // pulse power, W
    bool bAuxiliary = false;  // random (0.9 times) and maximum (1.1 times) values per point
    // Reference levels of the analysis, per cent of the top.
    double dDurationRef = 0.0;
    double dLowRef = 0.0;
    double dHighRef = 0.0;
};

// The trace's values: float array packets, or one point packet per value with
// its auxiliary values.
std::vector<Packet> simTraceValues(const SimTraceSettings& cSettings);

// The results of the pulse analysis by parameter of the pulse-analysis group.
std::map<uint8_t, float> simPulseResults(const SimTraceSettings& cSettings);

} // namespace sim
} // namespace zrmlib
