#pragma once

#include "CScpiCommandTable.h"
#include "CSimModel.h"
#include "CSimSettings.h"
#include "CSimTraceResults.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>

namespace simvisa {

// The continuous-average measurement of a simulated power sensor of the new
// generation, and the three antennas of its over-the-air variant.
//
// "INIT:IMM" starts one measurement that runs for the measurement time: the
// configured "cav.meastime", or by default the aperture times the averaging count
// in effect (16 with automatic averaging). While it runs, bit 1 of the
// measuring condition is set; its end is a falling edge of that bit, which the
// event register "STAT:OPER:MEAS:EVEN?" latches when the negative-transition
// filter holds bit 1 (the rise when the positive filter does); the immediate
// trigger rises and falls at the start in the triggering registers. A read of
// an event register returns and clears it; "ABOR" ends a measurement without
// an edge. At its end the measurement draws its values: Gaussian noise of the
// relative deviation "cav.noise" (divided by the square root of the count) around
// "cav.level", times the offset gain while offset correction is on; the peak is
// 1.41 times the level with the same noise. "FETCH?" answers the feed that
// "CALC:FEED" selected ("POW:AVER" or "POW:PEAK"), or in the ACLR function
// ("SENS:FUNC \"POW:ACLR:AVG\"") the five channel powers "aclr.values", "FETCH:ALL?" the three
// antennas ("ota.levels", 9.91e37 for an antenna not enabled with
// "SENS:CHAN<n>:ENAB"). "SYST:SERR?" reports an overload while "cav.overload" is on.
// A fetch before the first result adds -230 to the error queue and answers
// nothing. Settings are stored as sent and answer their queries; numbers are
// checked (-224 when they are none).
//
// The function that "SENS:FUNC" selected decides what a measurement
// delivers: the trace function ("XTIM:POW") the trace of CSimTraceResults,
// after its own measurement time or, told never to trigger, once "TRIG:IMM"
// came; every other function the power values above. "SYST:SERR?" answers
// the scripted answers of "serr.queue" first, one per query.
//
// In the timeslot function ("POW:TSL:AVG") "FETCH?" answers one average per
// slot of "SENS:POW:TSL:AVG:COUN", a burst of "cav.level" every fourth slot
// and the slots between it 3, 6 and 9 dB lower, with the noise above; after
// "SENS:AUX RNDMAX" each average is followed by its peak (1.41 times the
// level) and a random value. Told never to trigger ("tsl.trigger"), its
// measurement ends only after "TRIG:IMM".
//
// In the statistics functions ("XPOW:CCDF", "XPOW:CDF", "XPOW:PDF") a
// measurement runs for "SENS:STAT:TIME" (or for "cav.meastime"), with
// "STAT:OPER:COND?" non-zero until it ends; "FETCH?" then answers one value
// per point of the level axis of "SENS:STAT:SCALE:X" (its points from the
// reference level over the range), separated by ";", for a noise-like signal
// whose power, "cav.level" with offset, is exponentially distributed: the
// fraction of the power above each level, which is also the CDF's answer
// (its complementary fraction), or for the PDF the density per mW.
//
// Time runs on the simulated clock (CSimClock), which tests step.
//
// The signal-check capture ("SENS:FUNC \"XTIM:VOLT:IQ\"") runs for
// "iq.meastime", or never ends ("never": no trigger); the ACLR measurement
// runs for "aclr.meastime"; both follow the continuous average's time
// unless set. "FETCH?" in the ACLR function answers "aclr.fields" values
// (the five, cut short or the last repeated). "overload.every" n makes
// "SYST:SERR?" report an overload with every n-th result.
//
// Keys: cav.level (W, above 0), cav.noise (0 or more), cav.meastime (seconds,
// or auto), cav.overload (yes or no), ota.levels (three levels in W, separated by
// ","), aclr.values (five powers in W, separated by ","), aclr.fields (a count
// of 0 or more), iq.meastime and aclr.meastime (seconds, auto, or for
// iq.meastime never), overload.every (0 for never), serr.queue (answers
// separated by "|"), tsl.trigger (auto or never), and those of
// CSimTraceResults.
class CSimContav
{
public:
    CSimContav();

    void install(CScpiCommandTable& cTable);
    void reset();
    CSimModel::EProperty setProperty(const std::string& sKey, const std::string& sValue, std::string& sError);
    // The level offset in dB while offset correction is on, else 0.
    double offsetDb() const;

private:
    void addSettings(CScpiCommandTable& cTable);
    void addMeasurement(CScpiCommandTable& cTable);
    double number(const char* pszPattern) const;
    bool isOn(const char* pszPattern) const;
    int averageCount() const;
    double measurementTime();
    void start();
    // Ends a measurement whose time has passed.
    void update();
    void drawValues();
    double noisy(double dLevel);
    int eventRegister(int& iEvent);
    bool traceFunction();
    bool timeslotFunction();
    void drawSlots();
    // "XPOW:CCDF", "XPOW:CDF" or "XPOW:PDF".
    bool statisticsFunction();
    void drawCurve();
    bool isFunction(const char* pszFunction);
    // The ACLR answer with the configured number of fields.
    std::string aclrAnswer() const;
    bool overloaded() const;
    double offsetGain();

    // Settings by pattern, as sent.
    CSimSettings m_cSettings;
    std::mt19937_64 m_cRandom;
    std::normal_distribution<double> m_cNormal;

    double m_dLevel = 1e-3;
    double m_dNoise = 0.01;
    double m_dMeasTime = -1.0; // below 0: follows the set-up
    bool m_bOverload = false;
    double m_adAntennaLevel[3] = { 2e-5, 1e-4, 5e-5 };
    std::string m_sAclrValues = "0.001,1e-06,1.2e-06,1e-08,1.1e-08";
    int m_iAclrFields = 5;
    static constexpr double s_dFollow = -1.0; // a measurement time that follows the set-up
    static constexpr double s_dNever = -2.0;  // a capture that never triggers
    double m_dIqMeasTime = s_dFollow;
    double m_dAclrMeasTime = s_dFollow;
    uint64_t m_iOverloadEvery = 0;
    uint64_t m_iResults = 0;

    CSimTraceResults m_cTrace;
    std::deque<std::string> m_cErrorAnswers;

    bool m_bMeasuring = false;
    bool m_bAwaitingTrigger = false;
    uint64_t m_iEndMs = 0; // on the simulated clock
    int m_iMeasEvent = 0;
    int m_iTrigEvent = 0;
    bool m_bHaveValues = false;
    double m_dAverage = 0.0;
    double m_dPeak = 0.0;
    double m_adAntenna[3] = {};
    bool m_bTslNeverTriggers = false;
    std::string m_sSlots; // the "FETCH?" answer of the timeslot function
    std::string m_sCurve; // the "FETCH?" answer of the statistics functions
};

} // namespace simvisa
