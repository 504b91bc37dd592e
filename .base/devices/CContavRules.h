#pragma once

#include "CDeviceZrmZ.h"

#include <QString>
#include <QStringList>

class QtNoiseGen;

// What continuous average and the over-the-air single mode share in both
// sensor generations: the checks of a configuration, the decision to restart
// the sensor's averaging, the user's extra commands, the numbers and answers
// of the new generation's SCPI and the noise of the simulated sensors.
class CContavRules
{
public:
    // Checks the configuration against the sensor's limits (bounds included);
    // the first failing check is logged as an error and gives false.
    static bool checkConfig(CDeviceZrmZ& cDevice, const CDeviceZrmZ::ContConfig& cConfig);
    // The sensor's averaging restarts when the mode changes, the frequency
    // moves by more than 1 Hz or the aperture by more than 1 ns.
    static bool averagingRestarts(bool bModeChanges, const CDeviceZrmZ::ContConfig& cLast,
                                  const CDeviceZrmZ::ContConfig& cNew);
    // The extra commands: the parts between ";" that are not empty.
    static QStringList extraCommands(const QString& sCommands);
    // One extra command, white space simplified: its first word as the keyword
    // and words 2 to 100 as the arguments.
    static void splitCommand(const QString& sPart, QString& sKeyword, QString& sArguments);
    // The measurement time-out in ms: the whole seconds of dTimeout.
    static qint64 timeoutMs(double dTimeout) { return qint64(dTimeout) * 1000; }

    // SCPI numbers in the C locale, general format with six significant digits
    // (1e9 gives "1e+09"), and switches.
    static QString number(double dValue) { return QString::number(dValue, 'g', 6); }
    static QString onOff(bool bOn) { return bOn ? QStringLiteral("ON") : QStringLiteral("OFF"); }
    // The set-up commands of the new generation, in the order they are sent:
    // the function selection (when bSelectFunction), frequency, offset and
    // duty cycle; the source gamma and S-parameter corrections; the aperture,
    // smoothing (when bSmoothing), averaging and trigger source; and the
    // transition filters after which bit 1 of the measuring and triggering
    // event registers latches the end of a measurement.
    static QStringList scpiFrequencyAndOffsets(const CDeviceZrmZ::ContConfig& cConfig, bool bSelectFunction);
    static QStringList scpiGammaAndSParameters(const CDeviceZrmZ::ContConfig& cConfig);
    static QStringList scpiGammaAndSParameters(bool bGamma, double dGammaMag, double dGammaPhase, bool bSParam,
                                               int iSParamDevice);
    static QStringList scpiApertureAndAveraging(const CDeviceZrmZ::ContConfig& cConfig, bool bSmoothing);
    static QStringList scpiCompletionFilters();
    // Frequency and offset of the trace, statistics and frequency-selective
    // set-ups, whose offset correction is on beyond 1e-12 dB either way.
    static QStringList scpiFrequencyAndOffset(double dFreq, double dOffset);
    // The word of "TRIG:SOUR" for a trigger mode and source: "IMM" in free
    // run (4), the source's input in the triggered modes 1 to 3, else "INT".
    static QString scpiTriggerSource(int iMode, int iSource);

    // An answer of the measuring event register: the measurement has ended when
    // bit 1 is set or the answer is not a number.
    static bool measurementEnded(const QString& sEventRegister);
    // The answer of "SYST:SERR?": an overload or overrange, and the sensor's
    // error text (empty when it says "no error").
    static void staticError(const QString& sAnswer, bool& bOverload, QString& sError);
    // One value of "FETCH:ALL?": NaN when it is no number or beyond 1e15 either way.
    static double antennaValue(const QString& sPart);

    // Statistics of iCount simulated samples p * iSign * dScale + dBase, p the
    // next pink Gaussian noise value, iSign alternating +1, -1 from the first
    // sample when bAlternate, else +1.
    struct SimSamples
    {
        double dMean = 0.0;
        double dMax = 0.0;
    };
    static SimSamples drawSamples(QtNoiseGen& cNoise, qint64 iCount, double dScale, double dBase, bool bAlternate);
    // 10^(dOffset/10).
    static double offsetGain(double dOffset);

private:
    CContavRules() = delete;
};
