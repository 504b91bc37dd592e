#pragma once

#include "CScpiCommandTable.h"
#include "CSimModel.h"

#include <map>
#include <random>
#include <string>

namespace simvisa {

// The results of the trace function ("SENS:FUNC \"XTIM:POW\"") of a
// simulated power sensor: the trace and trigger settings as sent, the trace
// drawn at the end of a measurement and its data block, and the 19 answers of
// the sensor's pulse analysis.
//
// "SENS:TRAC:DATA?" answers one definite-length block of "SENS:TRAC:POIN"
// values per sub-block: "AVG" alone, "AVG", "RND" and "MAX" after
// "SENS:AUX RNDMAX", or "C1A" to "C3A" for a three-antenna sensor; the values
// are little-endian single precision, a noisy pulse (a quarter of the trace
// time long, every quarter of it, 30 dB above its base) or a CW level.
//
// Keys: trace.meastime (seconds from "INIT:IMM" to the end, default 0),
// trace.trigger (auto, or never: the measurement waits for "TRIG:IMM"),
// trace.signal (pulse or cw), trace.level (W, above 0; antennas 2 and 3 at a
// half and a quarter of it), trace.antennas (1 or 3).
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
    // Draws the trace of a finished measurement, times dGain.
    void draw(double dGain);
    void discard() { m_bHaveTrace = false; }

private:
    double number(const std::string& sPattern) const;
    std::string block() const;

    std::map<std::string, std::string> m_cSettings;
    std::mt19937_64 m_cRandom;
    std::normal_distribution<double> m_cNormal;

    double m_dMeasTime = 0.0;
    bool m_bNeverTriggers = false;
    bool m_bPulse = true;
    double m_dLevel = 1e-3;
    int m_iAntennas = 1;

    bool m_bHaveTrace = false;
    std::string m_sBlock;
};

} // namespace simvisa
