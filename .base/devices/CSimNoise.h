#pragma once

#include "QtNoiseGen.h"

// The noise generators of the simulated measurements. Each source keeps its
// pink-noise filter state from call to call, once per thread: a script and a
// window that measure on simulated sensors at the same time each draw from
// their own generators and never share one.
enum class ESimNoise
{
    E_CONTAV_MEASURE,
    E_CONTAV_FETCH,
    E_OTA_MEASURE_1,
    E_OTA_MEASURE_2,
    E_OTA_MEASURE_3,
    E_OTA_FETCH_1,
    E_OTA_FETCH_2,
    E_OTA_FETCH_3,
    E_TRACE,
    E_STAT_I,
    E_STAT_Q,
    E_TSL_PINK,
    E_TSL_CARRIER_1,
    E_TSL_CARRIER_2,
    E_TSL_CARRIER_3,
    E_COUNT
};

// The calling thread's generator of that source, created on first use.
QtNoiseGen& simNoise(ESimNoise eSource);
