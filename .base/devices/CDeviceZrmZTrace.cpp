// Trace of legacy sensors through the driver: the set-up, the measurement with
// its pulse results and the abort. The simulated sensor's trace is in
// CDeviceZrmZTraceSim.cpp.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CLegacyCustomCommand.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qint32 s_iChannel = 1;
// Two numberings meet here: 6 is the value m_iMeasMode holds for a trace, 4 is what
// vkzrmz_chan_mode takes for its scope mode.
constexpr int s_iModeTrace = 6;
constexpr qint32 s_iDriverModeScope = 4;
constexpr qint32 s_iAuxRandomMaximum = 2;
constexpr qint32 s_iSourceExternal = 1;
constexpr qint32 s_iSourceImmediate = 3;
constexpr qint32 s_iSourceInternal = 4;
constexpr qint32 s_iSlopePositive = 0;
constexpr qint32 s_iSlopeNegative = 1;
constexpr qint32 s_iMovingAverage = 0;
// The two trigger modes are compared with iTrigMode of the configuration; they are not driver
// values.
constexpr int s_iTriggerModeAuto = 1;
constexpr int s_iTriggerModeFreeRun = 4;
// Averaging is split between sensor and scan history, so the largest count of 65536 means 32 scans
// in the sensor and a history of 2048.
constexpr int s_iMaxSensorAverage = 32;
constexpr int s_iMaxAverage = 65536;
constexpr int s_iMaxPoints = CDeviceZrmZ::TrcData::s_iMaxPoints;
constexpr double s_dMaxTraceTime = 1.0;      // s
constexpr double s_dMinTriggerDelay = -0.005; // s
constexpr double s_dMaxTriggerTime = 1.0;    // s; delay, hold-off and dropout
// A relative tolerance: a trace offset below the minimum is still accepted if it misses by less
// than 0.01 % of its own value.
constexpr double s_dOffsetTolerance = 0.0001;
// Offsets no larger than this count as zero and leave the sensor's offset correction switched off.
constexpr double s_dOffsetOffLimit = 1e-12;  // dB
constexpr int s_iSimSetupMs = 200;

QString number(double dValue)
{
    return CContavRules::number(dValue);
}

QString flag(bool bValue)
{
    // Gives 1 or 0 so that the call texts show the same number the driver gets.
    return QString::number(bValue ? 1 : 0);
}

// Outside lo..hi (bounds included); a value that is not a number is outside.
bool outside(double dValue, double dLow, double dHigh)
{
    // The test is negated on purpose: comparisons with NaN are false, so NaN comes out as outside.
    // Testing for below or above the bounds would let it pass.
    return !(dLow <= dValue && dValue <= dHigh);
}

// The driver's source index for the trigger mode and source of a configuration.
qint32 triggerSource(int iMode, int iSource)
{
    // Sources 1 to 3 count as inputs. In free run, source 0 or an input gives immediate (3) and
    // others give internal (4). In the other modes an input gives external (1), and the rest, 0
    // included, give internal (4).
    const bool bInput = iSource >= 1 && iSource <= 3;
    if (iMode == s_iTriggerModeFreeRun)
        return iSource == 0 || bInput ? s_iSourceImmediate : s_iSourceInternal;
    return bInput ? s_iSourceExternal : s_iSourceInternal;
}

// A reference level as the sensor takes it: a voltage percentage x is (x/100)^2 * 100.
double referenceLevel(double dLevel, bool bVoltage)
{
    // Power goes with the square of voltage, so 50 % becomes 25, 90 % becomes 81 and 10 % becomes
    // 1. Power percentages pass unchanged.
    return bVoltage ? (dLevel / 100.0) * (dLevel / 100.0) * 100.0 : dLevel;
}

} // namespace

// Refuses OTA configurations, then leaves the ranges to checkTraceValues. The offset message is
// handed over as a template, whose %1 and %2 are filled there with the minimum and the configured
// offset.
bool CDeviceZrmZ::checkTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double& dOffsetTime)
{
    m_sCurrentCall = QStringLiteral("(Parameter Check)");
    m_bUsbWarningArmed = true;
    if (cConfig.bOTA)
        return Tracer::Error(tr("This legacy driver does not support OTA sensors."));
    return checkTraceValues(cConfig, dOffsetTime, tr("Trace delay out of range (MIN=%1,SET=%2)."));
}

// Tests one value after another and stops at the first that is refused. dOffsetTime is written
// only after frequency, offset and trace time have passed, so callers may use it only when the
// result is true.
bool CDeviceZrmZ::checkTraceValues(const CDeviceZrmZ::TrcConfig& cConfig, double& dOffsetTime,
                                   const QString& sOffsetText)
{
    const double dMinTime = GetTraceMinTime();
    const double dMinOffset = GetTraceMinOfs(cConfig.iPoints, cConfig.dTraceTime);
    const double dMinFreq = getCacheMinFreq();
    const double dMaxFreq = getCacheMaxFreq();
    const bool bDropout = GetTraceDropoutEnabled();
    if (outside(cConfig.dFreq, dMinFreq, dMaxFreq))
        return Tracer::Error(tr("Frequency out of range (MIN=%1 Hz, MAX=%2 Hz).").arg(number(dMinFreq), number(dMaxFreq)));
    if (outside(cConfig.dOffset, -200.0, 200.0))
        return Tracer::Error(tr("Offset out of range (RANGE=-200...+200, SET=%1).").arg(number(cConfig.dOffset)));
    if (outside(cConfig.dTraceTime, dMinTime, s_dMaxTraceTime))
        return Tracer::Error(tr("Trace time out of range (MIN=%1, MAX=%2, SET=%3).")
                                 .arg(number(dMinTime), number(s_dMaxTraceTime), number(cConfig.dTraceTime)));
    dOffsetTime = cConfig.dTraceOffset;
    // Written as a negated >= so that NaN is caught here too.
    if (!(cConfig.dTraceOffset >= dMinOffset)) {
        Tracer::Error(sOffsetText.arg(number(dMinOffset), number(dOffsetTime)));
        // With a minimum of -0.01, an offset of -0.0100005 misses by 0.00005 of its value and is
        // raised to -0.01, while -0.0101 misses by about 0.0099 and is refused. An offset of 0
        // below a positive minimum divides to infinity and is refused, as is NaN.
        if (!(std::fabs(dOffsetTime - dMinOffset) / std::fabs(dOffsetTime) < s_dOffsetTolerance))
            return false;
        Tracer::Error(tr("...Correcting to minimum value because this seems to be a rounding problem."));
        dOffsetTime = dMinOffset;
    }
    if (outside(cConfig.dTrigDelay, s_dMinTriggerDelay, s_dMaxTriggerTime))
        return Tracer::Error(
            tr("Trigger Offset (MIN=%1,SET=%2).").arg(number(s_dMinTriggerDelay), number(cConfig.dTrigDelay)));
    if (outside(cConfig.dTrigHoldoff, 0.0, s_dMaxTriggerTime))
        return Tracer::Error(tr("Holdoff time out of range (MAX=%1, SET=%2).")
                                 .arg(number(s_dMaxTriggerTime), number(cConfig.dTrigHoldoff)));
    // The dropout time is checked only when GetTraceDropoutEnabled() says so.
    if (bDropout && outside(cConfig.dTrigDropout, 0.0, s_dMaxTriggerTime))
        return Tracer::Error(tr("Dropout time out of range (MAX=%1, SET=%2).")
                                 .arg(number(s_dMaxTriggerTime), number(cConfig.dTrigDropout)));
    // A count of 0 passes; recordTraceConfig and acceptTraceConfig both turn it into 1.
    if (cConfig.iAvgCount > s_iMaxAverage)
        return Tracer::Error(
            tr("Average filter count out of range (MAX=%1, SET=%2).").arg(s_iMaxAverage).arg(cConfig.iAvgCount));
    if (cConfig.iPoints < 1 || cConfig.iPoints > s_iMaxPoints)
        return Tracer::Error(
            tr("Video trace length out of range (MAX=%1, SET=%2).").arg(s_iMaxPoints).arg(cConfig.iPoints));
    return true;
}

// Copies the configuration into the members without checking, so it must run after
// checkTraceValues. dOffsetTime is passed separately because it may have been raised to the
// minimum.
void CDeviceZrmZ::recordTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double dOffsetTime)
{
    m_dFrequency = cConfig.dFreq;
    m_dOffset = cConfig.dOffset;
    m_bTracePulseAnalysis = cConfig.bPulseAnalysis;
    m_dTraceTime = cConfig.dTraceTime;
    m_dTraceOffsetTime = dOffsetTime;
    m_dTraceTriggerLevel = cConfig.dTrigLevel;
    m_dTraceTriggerDelay = cConfig.dTrigDelay;
    m_iTraceAverageCount = cConfig.iAvgCount == 0 ? 1 : cConfig.iAvgCount;
    // Stored as already converted power percentages, which configurePulseAnalysis sends to the
    // sensor as they are.
    m_dTraceDurationRef = referenceLevel(cConfig.dRefDuration, cConfig.bRefVoltage);
    m_dTraceLowRef = referenceLevel(cConfig.dRefLow, cConfig.bRefVoltage);
    m_dTraceHighRef = referenceLevel(cConfig.dRefHigh, cConfig.bRefVoltage);
    m_iTracePoints = cConfig.iPoints;
    m_bTraceAutoTrigger = cConfig.iTrigMode == s_iTriggerModeAuto;
}

// Records the configuration and divides the average count. It touches no driver call, and
// SetupTrace runs it before the connection check, so the members hold the new values even if the
// set-up then fails.
void CDeviceZrmZ::acceptTraceConfig(const CDeviceZrmZ::TrcConfig& cConfig, double dOffsetTime)
{
    recordTraceConfig(cConfig, dOffsetTime);
    // Up to 32 scans are averaged in the sensor, the rest in the scan history.
    m_iTraceSensorAverageCount = std::min(cConfig.iAvgCount, s_iMaxSensorAverage);
    if (m_iTraceSensorAverageCount == 0)
        m_iTraceSensorAverageCount = 1;
    Tracer::Debug(tr("Configuring sensor filter length to %1.").arg(m_iTraceSensorAverageCount));
    // Integer division drops the remainder: 100 gives 32 in the sensor and a history of 3, so 96
    // scans in effect. 128 gives 32 and 4, 20 gives 20 and 1.
    const int iHistory = std::max(cConfig.iAvgCount / m_iTraceSensorAverageCount, 1);
    if (m_cScanBuffer.maxScans != iHistory) {
        m_cScanBuffer.trimToNewest();
        m_cScanBuffer.maxScans = iHistory;
    }
    // Emptied even when the length is unchanged, so that scans taken with the former settings are
    // not averaged with new ones.
    m_cScanBuffer.clear();
    Tracer::Debug(tr("Configuring software trace buffer length to %1.").arg(iHistory));
}

// Checks and records the configuration, then sends it to the sensor step by step. The configure
// lambda stops at the first refused step and leaves the status in iStatus, which endLegacySetup
// receives with the outcome. A simulated sensor needs just the recorded values and the mode.
bool CDeviceZrmZ::SetupTrace(const CDeviceZrmZ::TrcConfig& cConfig)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupTrace()");
    double dOffsetTime = 0.0;
    if (!checkTraceConfig(cConfig, dOffsetTime))
        return false;
    acceptTraceConfig(cConfig, dOffsetTime);
    if (IsSimulation()) {
        // The simulation returns before endLegacySetup, which is given the mode on the driver
        // path, so it is set here.
        m_iMeasMode = s_iModeTrace;
        m_sCurrentCall = QStringLiteral("simulation()");
        CClock::sleepMs(s_iSimSetupMs);
        return true;
    }
    if (!CheckConnected())
        return false;

    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    // Tied to iStatus, which callOptional reads right after a call to tell an unsupported command
    // from a real failure.
    const DriverCalls call = driverCalls(iStatus);
    // The same for a call whose refusal as not supported is accepted.
    const auto callOptional = [&](const QString& sCall, const std::function<qint32()>& fCall, bool& bSupported) {
        // Three outcomes: success gives true; a refusal as not supported sets bSupported to false,
        // clears iStatus and still gives true; other errors keep iStatus and give false.
        bSupported = call(sCall, fCall) || iStatus != VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
        if (!bSupported)
            iStatus = 0;
        return iStatus == 0;
    };
    const bool bAutoPulse = GetTraceAutoPulseEnabled();
    const auto configure = [&]() {
        // A trace still running is aborted before settings change. The flag is cleared only after
        // the abort succeeded, so a failed one is tried again at the next set-up.
        if (m_bTraceInitiated
            && !call(QStringLiteral("vkzrmz_chan_abort()"), [&] { return vkzrmz_chan_abort(iSession, s_iChannel); }))
            return false;
        m_bTraceInitiated = false;
        // The mode is switched only when the sensor is not already in trace mode.
        if (m_iMeasMode != s_iModeTrace
            && !call(QStringLiteral("vkzrmz_chan_mode(VKZRMZ_SENSOR_MODE_SCOPE)"),
                     [&] { return vkzrmz_chan_mode(iSession, s_iChannel, s_iDriverModeScope); }))
            return false;
        bool bSupported = false;
        // Pulse analysis is off while the trace settings change; configurePulseAnalysis switches
        // it on again near the end if the configuration asks for it.
        if (bAutoPulse) {
            if (!callOptional(QStringLiteral("vkzrmz_scope_meas_setMeasEnabled(false)"),
                              [&] { return vkzrmz_scope_meas_setMeasEnabled(iSession, s_iChannel, 0); }, bSupported))
                return false;
            m_bTracePulseActive = false;
        }
        // The offset value is sent in either case, but the correction is enabled only for a real
        // offset: 0 gives 0, while 0.5 or -0.5 dB gives 1.
        const quint16 bOffsetOn = std::fabs(cConfig.dOffset) > s_dOffsetOffLimit ? 1 : 0;
        if (!call(QStringLiteral("vkzrmz_chan_setCorrectionFrequency(%1)").arg(number(cConfig.dFreq)),
                  [&] { return vkzrmz_chan_setCorrectionFrequency(iSession, s_iChannel, cConfig.dFreq); })
            || !call(QStringLiteral("vkzrmz_corr_setOffset(%1)").arg(number(cConfig.dOffset)),
                     [&] { return vkzrmz_corr_setOffset(iSession, s_iChannel, cConfig.dOffset); }))
            return false;
        // Its status is not examined.
        m_sCurrentCall = QStringLiteral("vkzrmz_corr_setOffsetEnabled(%1)").arg(bOffsetOn);
        vkzrmz_corr_setOffsetEnabled(iSession, s_iChannel, bOffsetOn);
        if (!call(QStringLiteral("vkzrmz_chan_configureSourceGammaCorr(%1,%2,%3)")
                      .arg(flag(cConfig.bGamma), number(cConfig.dGammaMag), number(cConfig.dGammaPhase)),
                  [&] {
                      return vkzrmz_chan_configureSourceGammaCorr(iSession, s_iChannel, cConfig.bGamma ? 1 : 0,
                                                                  cConfig.dGammaMag, cConfig.dGammaPhase);
                  })
            || !call(QStringLiteral("vkzrmz_corr_setSParamDeviceEnabled(%1)").arg(flag(cConfig.bSParam)),
                     [&] { return vkzrmz_corr_setSParamDeviceEnabled(iSession, s_iChannel, cConfig.bSParam ? 1 : 0); }))
            return false;
        if (cConfig.bSParam) {
            // The set may be one the sensor keeps fixed: its status is not examined.
            m_sCurrentCall = QStringLiteral("vkzrmz_corr_setSParamDevice()");
            vkzrmz_corr_setSParamDevice(iSession, s_iChannel, cConfig.iSParamDevice);
        }
        // A bandwidth of -1 means there is none to set, and the call is skipped.
        const int iBandwidth = GetTraceVidBw();
        if (iBandwidth != -1
            && !call(QStringLiteral("vkzrmz_bandwidth_setBw(%1)").arg(iBandwidth),
                     [&] { return vkzrmz_bandwidth_setBw(iSession, s_iChannel, iBandwidth); }))
            return false;

        double dLevel = cConfig.dTrigLevel;
        double dCurrent = 0.0, dMin = 0.0, dMax = 0.0;
        // With limits of -30 and 20, a level of 25 becomes 20 and -40 becomes -30. If the limits
        // cannot be read, the configured level is used. Only the local value is limited;
        // m_dTraceTriggerLevel keeps the configured one.
        if (getTriggerLimit(&dCurrent, &dMin, &dMax)) {
            dLevel = std::min(dLevel, dMax);
            dLevel = std::max(dLevel, dMin);
        }
        // Named again after getTriggerLimit, so that the calls below are attributed to SetupTrace.
        m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupTrace()");
        // Converted after limiting, since the limits apply to the dBm value; 20 dBm is 0.1 W.
        const double dLevelW = ConvertdBm2W(dLevel);

        const qint32 iSource = triggerSource(cConfig.iTrigMode, cConfig.iTrigSource);
        // The numbers run opposite ways: 0 in the configuration means the negative slope, which is
        // 1 for the driver; other values give positive, which is 0.
        const qint32 iSlope = cConfig.iTrigSlope == 0 ? s_iSlopeNegative : s_iSlopePositive;
        const int iSensorCount = m_iTraceSensorAverageCount;
        // The offset time goes to 0 before the trace time is set, so the former offset is not in
        // force together with the new time. The wanted offset follows last.
        if (!call(QStringLiteral("vkzrmz_scope_setPoints(%1)").arg(cConfig.iPoints),
                  [&] { return vkzrmz_scope_setPoints(iSession, s_iChannel, cConfig.iPoints); })
            || !call(QStringLiteral("vkzrmz_scope_setOffsetTime(0)"),
                     [&] { return vkzrmz_scope_setOffsetTime(iSession, s_iChannel, 0.0); })
            || !call(QStringLiteral("vkzrmz_scope_setTime(%1)").arg(number(cConfig.dTraceTime)),
                     [&] { return vkzrmz_scope_setTime(iSession, s_iChannel, cConfig.dTraceTime); })
            // The text names the accepted offset time, the sensor gets the configured one.
            || !call(QStringLiteral("vkzrmz_scope_setOffsetTime(%1)").arg(number(m_dTraceOffsetTime)),
                     [&] { return vkzrmz_scope_setOffsetTime(iSession, s_iChannel, cConfig.dTraceOffset); }))
            return false;
        if (GetTraceAuxEnabled()
            && !call(QStringLiteral("vkzrmz_chan_setAuxiliary(VKZRMZ_AUX_RNDMAX)"),
                     [&] { return vkzrmz_chan_setAuxiliary(iSession, s_iChannel, s_iAuxRandomMaximum); }))
            return false;
        // The chain sends trigger and averaging settings in order and stops at the first refusal;
        // just the dropout time may be unsupported. Averaging is enabled for counts above 1, and
        // the average is reset last, once the new settings are in place.
        if (!call(QStringLiteral("vkzrmz_trigger_setSource(%1)").arg(iSource),
                  [&] { return vkzrmz_trigger_setSource(iSession, s_iChannel, iSource); })
            || !call(QStringLiteral("vkzrmz_trigger_setSlope()"),
                     [&] { return vkzrmz_trigger_setSlope(iSession, s_iChannel, iSlope); })
            || !call(QStringLiteral("vkzrmz_trigger_setCount(1)"),
                     [&] { return vkzrmz_trigger_setCount(iSession, s_iChannel, 1); })
            || !call(QStringLiteral("vkzrmz_trigger_setDelay(%1)").arg(number(cConfig.dTrigDelay)),
                     [&] { return vkzrmz_trigger_setDelay(iSession, s_iChannel, cConfig.dTrigDelay); })
            || !callOptional(QStringLiteral("vkzrmz_trigger_setDropoutTime(%1)").arg(number(cConfig.dTrigDropout)),
                             [&] { return vkzrmz_trigger_setDropoutTime(iSession, s_iChannel, cConfig.dTrigDropout); },
                             bSupported)
            || !call(QStringLiteral("vkzrmz_trigger_setHoldoff(%1)").arg(number(cConfig.dTrigHoldoff)),
                     [&] { return vkzrmz_trigger_setHoldoff(iSession, s_iChannel, cConfig.dTrigHoldoff); })
            || !call(QStringLiteral("vkzrmz_trigger_setHysteresis(%1)").arg(number(cConfig.dTrigHyst)),
                     [&] { return vkzrmz_trigger_setHysteresis(iSession, s_iChannel, cConfig.dTrigHyst); })
            || !call(QStringLiteral("vkzrmz_trigger_setLevel(%1)").arg(number(dLevelW)),
                     [&] { return vkzrmz_trigger_setLevel(iSession, s_iChannel, dLevelW); })
            || !call(QStringLiteral("vkzrmz_trigger_setAutoTriggerEnabled(0)"),
                     [&] { return vkzrmz_trigger_setAutoTriggerEnabled(iSession, s_iChannel, 0); })
            || !call(QStringLiteral("vkzrmz_scope_setAverageCount(%1)").arg(iSensorCount),
                     [&] { return vkzrmz_scope_setAverageCount(iSession, s_iChannel, iSensorCount); })
            || !call(QStringLiteral("vkzrmz_scope_setAverageEnabled()"),
                     [&] { return vkzrmz_scope_setAverageEnabled(iSession, s_iChannel, iSensorCount > 1 ? 1 : 0); })
            || !call(QStringLiteral("vkzrmz_scope_setAverageTerminalControl(VKZRMZ_TERMINAL_CONTROL_MOVING)"),
                     [&] { return vkzrmz_scope_setAverageTerminalControl(iSession, s_iChannel, s_iMovingAverage); })
            || !call(QStringLiteral("vkzrmz_avg_reset()"), [&] { return vkzrmz_avg_reset(iSession, s_iChannel); }))
            return false;
        // Neither names its call nor is examined.
        const bool bFreeRun = cConfig.iTrigMode == s_iTriggerModeFreeRun;
        // The two conditions are exact opposites, so one of the modes is requested and never both.
        // Free run or a sensor count of 1 asks for real time; a triggered trace with a count of 16
        // asks for equivalent sampling.
        vkzrmz_scope_setRealtimeEnabled(iSession, s_iChannel, bFreeRun || iSensorCount < 2 ? 1 : 0);
        vkzrmz_scope_setEquivalentSampling(iSession, s_iChannel, !bFreeRun && iSensorCount > 1 ? 1 : 0);
        if (bAutoPulse && !configurePulseAnalysis(cConfig, iStatus))
            return false;
        // Custom commands go last, so they act on top of the settings made above. The first one
        // refused ends the set-up as failed.
        for (const CLegacyCustomCommand& cCommand : CLegacyCustomCommand::split(cConfig.sCommands)) {
            if (!call(cCommand.callText(), [&] {
                    return vkzrmz_WriteCustomCommand(iSession, s_iChannel, cCommand.aCommand.constData(),
                                                     cCommand.aValue.constData());
                }))
                return false;
        }
        return true;
    };
    // Run in a statement of its own: as an argument below, it might be evaluated after iStatus had
    // been read.
    const bool bConfigured = configure();
    return endLegacySetup(bConfigured, QStringLiteral("CDeviceZrmZ::SetupTrace()"), iStatus,
                          tr(" Error configuring trace measurement."), s_iModeTrace);
}

// Sets up pulse analysis on the sensor. On false, iStatus holds the error; a sensor without the
// feature counts as success with m_bTracePulseActive false. It relies on the reference levels
// stored by recordTraceConfig, so acceptTraceConfig must have run before.
bool CDeviceZrmZ::configurePulseAnalysis(const CDeviceZrmZ::TrcConfig& cConfig, qint32& iStatus)
{
    const qint32 iSession = m_iSession;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_setMeasEnabled(%1)").arg(flag(cConfig.bPulseAnalysis));
    iStatus = vkzrmz_scope_meas_setMeasEnabled(iSession, s_iChannel, cConfig.bPulseAnalysis ? 1 : 0);
    if (iStatus == VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED) {
        // The sensor has no pulse analysis.
        m_bTracePulseActive = false;
        iStatus = 0;
        return true;
    }
    if (iStatus != 0)
        return false;
    m_bTracePulseActive = cConfig.bPulseAnalysis;
    // With the analysis switched off, the sensor needs none of the settings below.
    if (!m_bTracePulseActive)
        return true;
    // Maps the configuration's index to the driver's number, which skips 2: index 2 is sent as 3.
    // An index outside 0 to 2 leaves the sensor's algorithm as it is.
    static const qint32 s_aiAlgorithms[] = {0, 1, 3}; // histogram, integration, peak
    if (cConfig.iPulseAlgorithm >= 0 && cConfig.iPulseAlgorithm <= 2) {
        m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_setMeasAlgorithm()");
        iStatus = vkzrmz_scope_meas_setMeasAlgorithm(iSession, s_iChannel, s_aiAlgorithms[cConfig.iPulseAlgorithm]);
        if (iStatus != 0)
            return false;
    }
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_setLevelThresholds()");
    iStatus = vkzrmz_scope_meas_setLevelThresholds(iSession, s_iChannel, m_dTraceDurationRef, m_dTraceLowRef,
                                                   m_dTraceHighRef);
    if (iStatus != 0)
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_setOffsetTime(0)");
    // With this flag set, the pulse window's offset is 0 and its time is not sent. Otherwise the
    // window gets the same offset and length as the trace.
    if (m_bZ81PulseTimeBug) {
        iStatus = vkzrmz_scope_meas_setOffsetTime(iSession, s_iChannel, 0.0);
    } else {
        iStatus = vkzrmz_scope_meas_setOffsetTime(iSession, s_iChannel, cConfig.dTraceOffset);
        // The length is sent only if the offset was accepted; otherwise its status would overwrite
        // the error.
        if (iStatus == 0)
            iStatus = vkzrmz_scope_meas_setTime(iSession, s_iChannel, cConfig.dTraceTime);
    }
    if (iStatus != 0)
        return false;
    // Its status is not examined.
    vkzrmz_scope_meas_setEquivalentSampling(iSession, s_iChannel, cConfig.bEquivSampling ? 1 : 0);
    return true;
}
