#pragma once

#include "CScpiCommandTable.h"
#include "CSimModel.h"
#include "CSimSettings.h"

#include <random>
#include <string>
#include <vector>

namespace simvisa {

// The results of the trace function ("SENS:FUNC \"XTIM:POW\"") of a
// simulated power sensor: the trace and trigger settings as sent, the trace
// drawn at the end of a measurement and its data block, and the 19 answers of
// the sensor's pulse analysis.
//
// "SENS:TRAC:DATA?" answers one definite-length block of "SENS:TRAC:POIN"
// values per sub-block: "AVG" alone, "AVG", "RND" and "MAX" after
// "SENS:AUX RNDMAX", or "C1A" to "C3A" for a three-antenna sensor (an antenna
// switched off is left out); the values are little-endian single precision.
// The signal is a CW level or a pulse train with Gaussian noise, sampled as a
// peak detector: over the interval of each point, "AVG" is the mean, "MAX"
// 1.41 times the highest level, "RND" the level at the point's start and each
// antenna its highest level.
//
// Keys: trace.meastime (seconds from "INIT:IMM" to the end, default 0),
// trace.trigger (auto, or never: the measurement waits for "TRIG:IMM"),
// trace.signal (pulse or cw), trace.level (W, above 0; antennas 2 and 3 at a
// half and a quarter of it), trace.antennas (1 or 3); the pulse train:
// trace.period (seconds, or periods separated by "," taken one per trace in
// turn; 0, the default, is a quarter of the trace time), trace.duty (the
// share of a period at the top, above 0 and at most 1, default 0.25),
// trace.base (W, default 30 dB below the level), trace.noise (relative, default
// 0.01). Faults: trace.count (values per sub-block instead of the points, or
// none), trace.setupfail (the n-th "SENS:TRAC:POIN" from now on is refused
// with -222, or none), trace.datafail (the data queries after n answered ones
// fail with -230, or none).
class CSimTraceResults
{
public:
    CSimTraceResults();

    void install(CScpiCommandTable& cTable);
    void reset();
    CSimModel::EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError);

    // Seconds from the start to the end; whether the end waits for "TRIG:IMM".
    double measurementTime() const { return m_dMeasTime; }
    bool waitsForTrigger() const { return m_bNeverTriggers; }
    // "SENS:AUX RNDMAX" is in effect.
    bool auxiliary() const;
    // Draws the trace of a finished measurement, times dGain; uAntennas has bit
    // i set for each antenna i + 1 switched on.
    void draw(double dGain, unsigned uAntennas = 7u);
    void discard() { m_bHaveTrace = false; }

private:
    double number(const std::string& sPattern) const;
    // The share of [dFrom, dTo) that the pulse train spends at its top.
    double topShare(double dFrom, double dTo, double dPeriod) const;
    // A fault count: a whole number of 1 or more (0 allowed when bZero), or none (-1).
    static bool parseCount(const std::string& sValue, bool bZero, int& iCount);

    CSimSettings m_cSettings;
    std::mt19937_64 m_cRandom;
    std::normal_distribution<double> m_cNormal;

    double m_dMeasTime = 0.0;
    bool m_bNeverTriggers = false;
    bool m_bPulse = true;
    double m_dLevel = 1e-3;
    int m_iAntennas = 1;
    std::vector<double> m_adPeriods; // empty: a quarter of the trace time
    size_t m_iNextPeriod = 0;
    double m_dDuty = 0.25;
    double m_dBase = -1.0; // below 0: 30 dB below the level
    double m_dNoise = 0.01;
    int m_iCount = -1;      // -1: the points as set
    int m_iSetupFail = -1;  // set-ups still to go before the refused one; -1 none
    int m_iDataLeft = -1;   // data queries still answered; -1 all

    bool m_bHaveTrace = false;
    std::string m_sBlock;
};

} // namespace simvisa
