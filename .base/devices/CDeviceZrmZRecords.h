#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// The configuration and result records that measurement windows, their worker
// threads and the device objects exchange, one pair per measurement mode.
//
// CDeviceZrmZ derives from CDeviceZrmZRecords, so every record is reached as
// CDeviceZrmZ::ContConfig, CDeviceZrmZ::TrcData and so on. All records are
// plain values, copied whole. Configurations without defaults of their own
// start zeroed; the windows fill every field. Units: s, Hz, dBm, dB (offsets
// and hysteresis), W (powers).
//
// Some code and notes use longer names for the fields; they map as follows.
//  ContConfig: frequency dFreq, offset dOffset, autoAveraging/bAutoAvg bAvgAuto,
//    averageCount lAvgCount, dutyCycleEnabled bDutyCycle, dutyCycle dDutyCycle,
//    apertureTime dAperture, gammaEnabled bGamma, gammaMagnitude dGammaMag,
//    gammaPhase dGammaPhase, sParamEnabled/bSPara bSParam, sParamSet/iSParaSet
//    iSParamDevice, smoothing bSmoothing, extraCommands/sCustomCmd sCommands,
//    channelMask/iAntMask iChannelMask, channelActive bEnabled, ledBlink bIdentify.
//  ContData: average/dAverage dAvg, peak dPeak, averageCount/iCount iAvgCount,
//    apertureTime dAperture, timestamp dTime, overload/bOverload bOverrange,
//    sensorError sError. ContData3Ch: average1..3/dAnt1..3 dAvg1..3, the rest as ContData.
//  TrcConfig: frequency dFreq, offset dOffset, traceTime dTraceTime,
//    triggerLevel dTrigLevel, triggerHysteresis dTrigHyst, offsetTime dTraceOffset,
//    triggerDelay dTrigDelay, triggerHoldoff dTrigHoldoff, dropoutTime dTrigDropout,
//    triggerSlope iTrigSlope, triggerSource iTrigSource, triggerOutput iTrigMaster,
//    triggerMode iTrigMode, averageCount iAvgCount, points iPoints, gamma and
//    S-parameter fields as in ContConfig, otaMode bOTA, channelMask ucChannelMask,
//    pulseAnalysis bPulseAnalysis, pulseAlgorithm iPulseAlgorithm,
//    equivSamplingAuto bEquivSampling, lowRefLevel dRefLow, highRefLevel dRefHigh,
//    durationRefLevel dRefDuration, refLevelsVoltage bRefVoltage, extraCommands sCommands.
//  TrcData: points iPoints, average/peak/random adAvg/adPeak/adRandom,
//    levelFloor dFloor, overload bOverrange, sensorError sError, pulseValid
//    bPulseValid, dutyCycle dDutyCycle, pulseDuration dPulseWidth, pulsePeriod
//    dPulsePeriod, riseDuration dRiseTime, riseOccurrence dRiseOccurrence,
//    riseOvershoot dRiseOvershoot, fallDuration dFallTime, fallOccurrence
//    dFallOccurrence, fallOvershoot dFallOvershoot, powerAverage dPulseAvg,
//    powerMin dPulseMin, powerMax dPulseMax, pulseTop dPulseTop, pulseBase
//    dPulseBase, lowRefPower dRefLowLevel, highRefPower dRefHighLevel,
//    durationRefPower dRefDurationLevel, equivSampling bEquivSampling,
//    samplePeriod dSamplePeriod, timestamp dTime, measDuration lDurationMs,
//    startTime cStartTime.
//  TslConfig: as TrcConfig for the shared fields, averageCount iAvgCount,
//    slotCount iSlots, slotWidth dSlotWidth, excludeStart dExclStart,
//    excludeStop dExclEnd. TslData: slotCount iSlots, slotAverage cAvg,
//    slotPeak cPeak, timestamp dTime, measDuration lDurationMs, overload
//    bOverrange, sensorError sError.
//  StatConfig: sampleCount lSamples, referenceLevel dRefLevel, range dRange,
//    function iFunction, the rest as ContConfig. StatData: probability cValues,
//    level cLevels, averagePower dAvgPower, timestamp dTime, overload
//    bOverrange, sensorError sError.
class CDeviceZrmZRecords
{
public:
    // Continuous average, also of a three-antenna sensor (over-the-air single
    // mode) and one per channel of the multi-sensor windows.
    struct ContConfig
    {
        double dFreq = 1e9;          // frequency of the sensor's correction, Hz
        double dOffset = 0.0;        // level offset, dB; -200 to 200
        bool bAvgAuto = true;        // the sensor chooses the averaging count
        quint64 lAvgCount = 1024;    // used unless bAvgAuto; up to 2^GetMaxAvCntCav()
        bool bDutyCycle = false;     // duty-cycle correction
        double dDutyCycle = 0.5;     // percent; 0.001 to 99.999
        double dAperture = 0.001;    // aperture time, s
        bool bGamma = false;         // source gamma (mismatch) correction
        double dGammaMag = 0.5;      // 0 to 1
        double dGammaPhase = 0.5;    // degrees; -360 to 360
        bool bSParam = false;        // S-parameter correction
        int iSParamDevice = 0;       // S-parameter data set in the sensor
        bool bSmoothing = false;
        QString sCommands;           // further commands: "command value" entries separated by ";"
        // Bits 0..2 antenna 1..3 on; bits 4..6 transmit path 1..3 offered,
        // bits 8..10 transmit path 1..3 on.
        int iChannelMask = 255;
        bool bEnabled = false;       // the multi-sensor worker measures this channel
        bool bIdentify = false;      // the channel's sensor shows its identify state on the LED
    };

    struct ContData
    {
        double dAvg = 0.0;           // average power, W
        double dPeak = 0.0;          // peak power, W; dAvg when the type has no auxiliary values
        int iAvgCount = 0;           // averaging count the sensor used
        double dAperture = 0.0;      // aperture time the sensor used, s
        double dTime = 0.0;          // on the worker's timer, s
        bool bOverrange = false;
        QString sError;              // the sensor's error report; empty when none
    };

    struct ContData3Ch
    {
        // W per antenna; NaN for a disabled antenna or an invalid value.
        double dAvg1 = 0.0;
        double dAvg2 = 0.0;
        double dAvg3 = 0.0;
        int iAvgCount = 0;
        double dAperture = 0.0;
        double dTime = 0.0;
        bool bOverrange = false;
        QString sError;
    };

    struct TrcConfig
    {
        double dFreq = 0.0;
        double dOffset = 0.0;        // dB; -200 to 200
        double dTraceTime = 0.0;     // trace length, s; GetTraceMinTime() to 1.0
        double dTrigLevel = 0.0;     // dBm; limited to the sensor's trigger range
        double dTrigHyst = 0.0;      // dB
        double dTraceOffset = 0.0;   // first point relative to the trigger, s
        double dTrigDelay = 0.0;     // s; -0.005 to 1.0
        double dTrigHoldoff = 0.0;   // s; 0 to 1
        double dTrigDropout = 0.0;   // s; 0 to 1 where the type takes one
        int iTrigSlope = 0;          // 0 falling, other rising
        // 0 internal, 1 external, 2 EXT2 at 50 ohm, 3 EXT2 at 10 kohm,
        // 4 internal 2, 5 internal 3.
        int iTrigSource = 0;
        int iTrigMaster = 0;         // trigger output: 0 off, 1 EXT1, 2 EXT2
        int iTrigMode = 0;           // 1 auto, 2 normal, 3 single, 4 free run
        int iAvgCount = 0;           // 0 counts as 1; up to 65536
        int iPoints = 0;             // 1 to TrcData::s_iMaxPoints
        bool bGamma = false;
        double dGammaMag = 0.0;
        double dGammaPhase = 0.0;
        bool bSParam = false;
        int iSParamDevice = 0;
        bool bOTA = false;           // three-antenna trace
        quint8 ucChannelMask = 0;    // bits 0..2 antenna 1..3
        bool bPulseAnalysis = false; // the sensor analyses the pulses
        int iPulseAlgorithm = 0;     // top and base levels: 0 histogram, 1 integration, 2 peak
        bool bEquivSampling = false; // automatic equivalent sampling allowed
        double dRefLow = 0.0;        // pulse reference levels, percent
        double dRefHigh = 0.0;
        double dRefDuration = 0.0;
        bool bRefVoltage = false;    // the reference levels are voltage percentages
        QString sCommands;
    };

    // One trace; the three arrays hold s_iMaxPoints points whatever iPoints
    // says, and are copied whole. A three-antenna trace carries antenna 1 in
    // adAvg, antenna 2 in adPeak and antenna 3 in adRandom.
    struct TrcData
    {
        static constexpr int s_iMaxPoints = 8192;

        int iPoints = 0;
        double adAvg[s_iMaxPoints] = {};
        double adPeak[s_iMaxPoints] = {};
        double adRandom[s_iMaxPoints] = {};
        double dFloor = 0.0;         // lowest level worth showing, dBm
        bool bOverrange = false;
        QString sError;
        bool bPulseValid = false;    // the pulse results below are valid
        double dDutyCycle = 0.0;
        double dPulseWidth = 0.0;
        double dPulsePeriod = 0.0;
        double dRiseTime = 0.0;
        double dRiseOccurrence = 0.0;
        double dRiseOvershoot = 0.0;
        double dFallTime = 0.0;
        double dFallOccurrence = 0.0;
        double dFallOvershoot = 0.0;
        double dPulseAvg = 0.0;      // W
        double dPulseMin = 0.0;      // W
        double dPulseMax = 0.0;      // W
        double dPulseTop = 0.0;      // W
        double dPulseBase = 0.0;     // W
        double dRefLowLevel = 0.0;   // W
        double dRefHighLevel = 0.0;  // W
        double dRefDurationLevel = 0.0; // W
        bool bEquivSampling = false; // the sensor used equivalent sampling
        double dSamplePeriod = 0.0;  // s; 0 when not reported
        double dTime = 0.0;          // on the worker's timer, s
        qint64 lDurationMs = 0;
        QDateTime cStartTime;        // wall-clock start of the measurement
    };

    struct TslConfig
    {
        double dFreq = 0.0;
        double dOffset = 0.0;        // dB; -200 to 200
        double dTrigLevel = 0.0;     // dBm
        double dTrigHyst = 0.0;      // dB
        double dTrigHoldoff = 0.0;   // s; 0 to 1
        double dTrigDropout = 0.0;   // s; 0 to 1
        int iTrigSlope = 0;          // 0 falling, other rising
        // Driver codes: 1 external, 4 internal, 5 EXT2 at 50 ohm, 6 EXT2 at 10 kohm.
        int iTrigSource = 0;
        int iAvgCount = 0;           // 0 counts as 1; up to 65536
        int iSlots = 0;              // 1 to 16
        double dSlotWidth = 0.0;     // s; GetTSlotMinWidth() to 0.1
        double dExclStart = 0.0;     // s; 0 to 0.1
        double dExclEnd = 0.0;       // s; 0 to GetTSlotMaxExclStop()
        double dTrigDelay = 0.0;     // s; 0 to 1
        bool bGamma = false;
        double dGammaMag = 0.0;
        double dGammaPhase = 0.0;
        bool bSParam = false;
        int iSParamDevice = 0;
    };

    struct TslData
    {
        int iSlots = 0;
        QList<double> cAvg;          // per slot, W
        QList<double> cPeak;         // per slot, W
        double dTime = 0.0;
        qint64 lDurationMs = 0;
        bool bOverrange = false;
        QString sError;
    };

    struct StatConfig
    {
        double dFreq = 0.0;
        double dOffset = 0.0;        // dB; -200 to 200
        qint64 lSamples = 0;         // up to 768000000
        double dRefLevel = 0.0;      // lowest level of the power axis, dBm
        double dRange = 0.0;         // width of the power axis, dB; at least 0.01
        int iFunction = 0;           // 0 CCDF absolute, 1 CCDF relative to the average, 2 CDF, 3 PDF
        bool bGamma = false;
        double dGammaMag = 0.0;
        double dGammaPhase = 0.0;
        bool bSParam = false;
        int iSParamDevice = 0;
    };

    struct StatData
    {
        QList<double> cValues;       // the function per point (percent for CCDF and CDF)
        QList<double> cLevels;       // dBm per point
        double dAvgPower = 0.0;      // W
        double dTime = 0.0;
        bool bOverrange = false;     // both lists empty and dAvgPower 0
        QString sError;
    };

    // Type of a value read from a sensor.
    enum EZrmDataType {
        DT_INTEGER = 0,              // integer or enumeration of a legacy sensor
        DT_FLOAT = 1,                // floating-point value of a legacy sensor
        DT_STRING = 2                // text; every answer of a new-generation sensor
    };

protected:
    ~CDeviceZrmZRecords() = default;
};

// The state shown on the LED of a new-generation sensor.
enum MEAS_STATE {
    MS_GREY = 0,
    MS_CONNECTED = 1,                // white: connected, and after zeroing
    MS_ZEROING = 2,                  // blue
    MS_MEASURING = 3,                // green
    MS_RED = 4,
    MS_YELLOW = 5,
    MS_OFF = 6                       // LED dark
};
