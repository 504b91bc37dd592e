#pragma once

#include <QString>

#include <atomic>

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
