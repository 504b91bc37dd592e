#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class VisaDevice;

// The steps that the continuous-average and over-the-air measurements of the
// new generation share: starting a measurement, waiting for the end that the
// measuring event register latches, and the queries after the values. All of
// them read and write quietly, so that polling does not fill the debug log.
class CVisaMeasureSteps
{
public:
    // Empties the measuring event register (and the triggering one with
    // bTriggerToo), then "INIT:IMM"; false at the first failure.
    static bool initiate(VisaDevice& cVisa, bool bTriggerToo);
    // Whether the measurement has ended; false when the query fails.
    static bool hasEnded(VisaDevice& cVisa, bool& bEnded);
    // Polls every 20 ms until the measurement ends (0), the whole seconds of
    // dTimeout pass or a poll fails (2, logged), or a flag asks to stop and
    // "ABOR" succeeds (4; a failing "ABOR" gives 2).
    static int waitForEnd(VisaDevice& cVisa, double dTimeout, const std::atomic<bool>* pbStop,
                          const std::atomic<bool>* pbReconfigure);
    // The same wait with the stop test of the caller's flags and the text
    // that a time-out or a failure logs.
    static int waitForEnd(VisaDevice& cVisa, double dTimeout, const std::function<bool()>& fStopRequested,
                          const QString& sTimeoutText);
    // The wait of a trace or capture: every 20 ms both event registers are
    // read until the measuring one says the end (0); a failed poll or forced
    // trigger gives 1, the whole seconds of dTimeout passing 3 (the
    // measurement goes on). From 1 s on, with bAutoTrigger, every cycle sends
    // "TRIG:IMM" and settles 50 ms. bStop, tested before the first cycle and
    // after every cycle, and bReconfigure, at the start of every cycle, end
    // it with "ABOR": 4, or 1 when "ABOR" fails.
    static int waitForTrace(VisaDevice& cVisa, double dTimeout, bool bAutoTrigger, const std::atomic<bool>& bStop,
                            const std::atomic<bool>& bReconfigure);
    // The user's extra commands of the frequency-selective set-ups: the parts
    // between ";" that are not empty, each simplified to its first word, one
    // blank and its further words (at most 99) separated by one blank.
    static QStringList simplifiedCommands(const QString& sCommands);
    // "SYST:SERR?": the overload flag and the sensor's error text.
    static bool readStaticError(VisaDevice& cVisa, bool& bOverload, QString& sError);
    // Logs that the measurement failed, after reading the error queue when
    // bReadErrors; the failure code 1.
    static int failed(VisaDevice& cVisa, bool bReadErrors);
    // The averaging count and the aperture in effect.
    static bool readCountAndAperture(VisaDevice& cVisa, int& iCount, double& dAperture);

private:
    CVisaMeasureSteps() = delete;
};
