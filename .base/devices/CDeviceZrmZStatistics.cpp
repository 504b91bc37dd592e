// Statistics and timeslot set-ups of legacy sensors through the driver, and
// of the simulated sensor.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CStatisticsRules.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 s_iChannel = 1;
constexpr qint32 s_iDriverModeTimeslot = 2;
constexpr qint32 s_iDriverModeCcdf = 6;
constexpr qint32 s_iDriverModePdf = 7;
constexpr int s_iFunctionPdf = 3;
constexpr qint32 s_iAuxRandomMaximum = 2;
constexpr qint32 s_iMovingAverage = 0;
constexpr qint32 s_iSourceExternal = 1;
constexpr int s_iLastDriverSource = 4;
// Offsets up to this magnitude count as zero and switch the offset correction off.
constexpr double s_dOffsetOffLimit = 1e-12; // dB
constexpr qint64 s_lMaxSimSamples = 24000000;
constexpr int s_iSimSetupMs = 200;

QString number(double dValue)
{
    return CContavRules::number(dValue);
}

} // namespace

// Sends the corrections that both legacy set-ups share, in a fixed order. The first examined call
// that fails ends the sequence with its status in iStatus; settings sent before it are not taken
// back.
bool CDeviceZrmZ::configureLegacyCorrections(double dFreq, double dOffset, bool bGamma, double dGammaMag,
                                             double dGammaPhase, bool bSParam, int iSParamDevice, qint32& iStatus)
{
    const qint32 iSession = m_iSession;
    if (!driverCall(QStringLiteral("vkzrmz_chan_setCorrectionFrequency()"), iStatus,
                    [&] { return vkzrmz_chan_setCorrectionFrequency(iSession, s_iChannel, dFreq); })
        || !driverCall(QStringLiteral("vkzrmz_corr_setOffset()"), iStatus,
                       [&] { return vkzrmz_corr_setOffset(iSession, s_iChannel, dOffset); }))
        return false;
    // Its status is not examined.
    m_sCurrentCall = QStringLiteral("vkzrmz_corr_setOffsetEnabled()");
    // The value was sent above and is now switched on or off: 0.5 dB passes 1 and 0.0 dB passes 0.
    // The sign does not matter, since the magnitude is compared.
    vkzrmz_corr_setOffsetEnabled(iSession, s_iChannel, std::fabs(dOffset) > s_dOffsetOffLimit ? 1 : 0);
    if (!driverCall(QStringLiteral("vkzrmz_chan_configureSourceGammaCorr()"), iStatus,
                    [&] {
                        return vkzrmz_chan_configureSourceGammaCorr(iSession, s_iChannel, bGamma ? 1 : 0, dGammaMag,
                                                                    dGammaPhase);
                    })
        || !driverCall(QStringLiteral("vkzrmz_corr_setSParamDeviceEnabled()"), iStatus,
                       [&] { return vkzrmz_corr_setSParamDeviceEnabled(iSession, s_iChannel, bSParam ? 1 : 0); }))
        return false;
    // The data set number is sent only while the correction is on; otherwise iSParamDevice is
    // ignored.
    if (bSParam) {
        // The set may be one the sensor keeps fixed: its status is not examined.
        m_sCurrentCall = QStringLiteral("vkzrmz_corr_setSParamDevice()");
        vkzrmz_corr_setSParamDevice(iSession, s_iChannel, iSParamDevice);
    }
    return true;
}

// Takes the place of the driver configuration for a simulated sensor: it records the mode and
// blocks the calling thread for 200 ms.
void CDeviceZrmZ::settleSimulatedSetup(int iMode)
{
    m_sCurrentCall = QStringLiteral("simulation()");
    m_iMeasMode = iMode;
    CClock::sleepMs(s_iSimSetupMs);
}

// Returns true when the set-up is already decided, with the outcome in bResult: false after a
// failed check, true in simulation. A return of false tells the caller to configure the driver
// with the mode now in iMode.
bool CDeviceZrmZ::statisticsSetupEnds(const CDeviceZrmZ::StatConfig& cConfig, int& iMode, bool& bResult)
{
    bResult = false;
    if (!CStatisticsRules::checkStatConfig(*this, cConfig))
        return true;
    iMode = CStatisticsRules::statMode(cConfig.iFunction);
    if (!IsSimulation())
        return false;
    m_dFrequency = cConfig.dFreq;
    m_dOffset = cConfig.dOffset;
    // The simulated sample count is capped, so a request for 100000000 is stored as 24000000.
    m_lStatSampleCount = std::min(cConfig.lSamples, s_lMaxSimSamples);
    m_dStatReferenceLevel = cConfig.dRefLevel;
    m_dStatRange = cConfig.dRange;
    m_iStatPoints = CStatisticsRules::s_iAxisPoints;
    settleSimulatedSetup(iMode);
    bResult = true;
    return true;
}

// Follows the same convention as statisticsSetupEnds(), but also includes the connection test.
// Frequency, offset and average count are stored for real and simulated sensors alike, once the
// check has passed and before the connection is known.
bool CDeviceZrmZ::timeslotSetupEnds(CDeviceZrmZ::TslConfig& cConfig, bool& bResult)
{
    bResult = false;
    if (!CStatisticsRules::checkTslConfig(*this, cConfig))
        return true;
    m_dFrequency = cConfig.dFreq;
    m_dOffset = cConfig.dOffset;
    m_iTslAverageCount = cConfig.iAvgCount;
    if (IsSimulation()) {
        settleSimulatedSetup(CStatisticsRules::s_iModeTimeslot);
        bResult = true;
        return true;
    }
    // Without a connection this returns true while bResult is still false, so the set-up ends as
    // failed. With one it returns false and the caller goes on.
    return !CheckConnected();
}

// Runs the parameter check, the simulation branch and the connection test before the first
// configuration call. The driver steps sit in one lambda, so that every early exit from them still
// passes through endLegacySetup().
bool CDeviceZrmZ::SetupStatistics(CDeviceZrmZ::StatConfig cConfig)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupStatistics()");
    m_sCurrentCall = QStringLiteral("(Parameter Check)");
    int iMode = 0;
    bool bResult = false;
    if (statisticsSetupEnds(cConfig, iMode, bResult))
        return bResult;
    if (!CheckConnected())
        return false;

    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    // The helper is bound to iStatus, which configureLegacyCorrections() also receives, so the
    // failing step leaves its status there whichever way it was called.
    const DriverCalls call = driverCalls(iStatus);
    const auto configure = [&]() {
        // The driver mode is sent only on a change of measurement mode. Functions 0 to 2 share
        // driver mode 6, and function 3 uses 7.
        if (m_iMeasMode != iMode && cConfig.iFunction >= 0 && cConfig.iFunction <= s_iFunctionPdf) {
            const qint32 iDriverMode = cConfig.iFunction == s_iFunctionPdf ? s_iDriverModePdf : s_iDriverModeCcdf;
            if (!call(QStringLiteral("vkzrmz_chan_mode()"),
                      [&] { return vkzrmz_chan_mode(iSession, s_iChannel, iDriverMode); }))
                return false;
        }
        if (!configureLegacyCorrections(cConfig.dFreq, cConfig.dOffset, cConfig.bGamma, cConfig.dGammaMag,
                                        cConfig.dGammaPhase, cConfig.bSParam, cConfig.iSParamDevice, iStatus)
            || !call(QStringLiteral("vkzrmz_bandwidth_setBw()"),
                     [&] { return vkzrmz_bandwidth_setBw(iSession, s_iChannel, 0); })
            || !call(QStringLiteral("vkzrmz_stat_confScale()"), [&] {
                   return vkzrmz_stat_confScale(iSession, s_iChannel, CStatisticsRules::s_iAxisPoints,
                                                cConfig.dRefLevel, cConfig.dRange);
               }))
            return false;
        // The requested number of samples is turned into a time and an average count, which are
        // sent separately.
        const CStatisticsRules::Split cSplit = CStatisticsRules::sampleSplit(cConfig.lSamples);
        if (!call(QStringLiteral("vkzrmz_stat_setTime()"),
                  [&] { return vkzrmz_stat_setTime(iSession, s_iChannel, cSplit.dTime); }))
            return false;
        // A count of 1 needs no averaging, so it is switched off and the count is not sent. A
        // larger count is set first and then enabled, with the moving average as terminal control.
        if (cSplit.iAverageCount == 1) {
            if (!call(QStringLiteral("vkzrmz_scope_setAverageEnabled()"),
                      [&] { return vkzrmz_scope_setAverageEnabled(iSession, s_iChannel, 0); }))
                return false;
        } else if (!call(QStringLiteral("vkzrmz_scope_setAverageCount()"),
                         [&] { return vkzrmz_scope_setAverageCount(iSession, s_iChannel, cSplit.iAverageCount); })
                   || !call(QStringLiteral("vkzrmz_scope_setAverageEnabled()"),
                            [&] { return vkzrmz_scope_setAverageEnabled(iSession, s_iChannel, 1); })
                   || !call(QStringLiteral("vkzrmz_scope_setAverageTerminalControl()"), [&] {
                          return vkzrmz_scope_setAverageTerminalControl(iSession, s_iChannel, s_iMovingAverage);
                      })) {
            return false;
        }
        // Reset comes last, after the settings that affect the averaging.
        return call(QStringLiteral("vkzrmz_avg_reset()"), [&] { return vkzrmz_avg_reset(iSession, s_iChannel); });
    };
    // Kept apart from the next call because C++ does not fix the order in which arguments are
    // evaluated; iStatus must be final before it is passed on.
    const bool bConfigured = configure();
    return endLegacySetup(bConfigured, QStringLiteral("CDeviceZrmZ::SetupStatistics()"), iStatus,
                          tr(" Error configuring statistics measurement."), iMode);
}

// Takes the same route as SetupStatistics(), then adds slots, exclusion times and the trigger. The
// steps are chained, so a failure skips all later ones and goes to endLegacySetup() with its
// status.
bool CDeviceZrmZ::SetupTimeslot(CDeviceZrmZ::TslConfig cConfig)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupTimeslot()");
    m_sCurrentCall = QStringLiteral("(Parameter Check)");
    bool bResult = false;
    if (timeslotSetupEnds(cConfig, bResult))
        return bResult;

    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    const DriverCalls call = driverCalls(iStatus);
    const auto configure = [&]() {
        // Nothing is sent when the object is already in timeslot mode; the remaining settings are
        // sent each time.
        if (m_iMeasMode != CStatisticsRules::s_iModeTimeslot
            && !call(QStringLiteral("vkzrmz_chan_mode()"),
                     [&] { return vkzrmz_chan_mode(iSession, s_iChannel, s_iDriverModeTimeslot); }))
            return false;
        if (!configureLegacyCorrections(cConfig.dFreq, cConfig.dOffset, cConfig.bGamma, cConfig.dGammaMag,
                                        cConfig.dGammaPhase, cConfig.bSParam, cConfig.iSParamDevice, iStatus))
            return false;
        double dLevel = cConfig.dTrigLevel;
        double dCurrent = 0.0, dMin = 0.0, dMax = 0.0;
        // The level is limited only if the sensor's range can be read; otherwise the requested
        // value is used as it is. With a range of -40 to 10 dBm, -60 becomes -40 and 25 becomes
        // 10.
        if (getTriggerLimit(&dCurrent, &dMin, &dMax))
            dLevel = std::max(std::min(dLevel, dMax), dMin);
        // Set again in case getTriggerLimit() has stored its own name, so that later errors belong
        // to this set-up.
        m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupTimeslot()");
        // The driver gets the level in watts: 0 dBm is sent as 0.001. The conversion must follow
        // the limiting, which works in dBm.
        const double dLevelW = ConvertdBm2W(dLevel);
        // Codes 0 to 4 go to the driver unchanged, while 5 and 6, the two EXT2 inputs, are sent as
        // 1 (external).
        const qint32 iSource = cConfig.iTrigSource > s_iLastDriverSource ? s_iSourceExternal : cConfig.iTrigSource;
        // The driver's slope 0 is the positive one.
        const qint32 iSlope = cConfig.iTrigSlope == 0 ? 1 : 0;
        if (!call(QStringLiteral("vkzrmz_tslot_configureTimeSlot()"),
                  [&] { return vkzrmz_tslot_configureTimeSlot(iSession, s_iChannel, cConfig.iSlots, cConfig.dSlotWidth); })
            || !call(QStringLiteral("vkzrmz_timing_configureExclude()"), [&] {
                   return vkzrmz_timing_configureExclude(iSession, s_iChannel, cConfig.dExclStart, cConfig.dExclEnd);
               })
            || !call(QStringLiteral("vkzrmz_avg_configureAvgManual()"),
                     [&] { return vkzrmz_avg_configureAvgManual(iSession, s_iChannel, cConfig.iAvgCount); })
            || !call(QStringLiteral("vkzrmz_scope_setAverageTerminalControl()"),
                     [&] { return vkzrmz_scope_setAverageTerminalControl(iSession, s_iChannel, s_iMovingAverage); })
            || !call(QStringLiteral("vkzrmz_trigger_setSource(%1)").arg(iSource),
                     [&] { return vkzrmz_trigger_setSource(iSession, s_iChannel, iSource); })
            || !call(QStringLiteral("vkzrmz_trigger_setSlope()"),
                     [&] { return vkzrmz_trigger_setSlope(iSession, s_iChannel, iSlope); })
            || !call(QStringLiteral("vkzrmz_trigger_setCount(1)"),
                     [&] { return vkzrmz_trigger_setCount(iSession, s_iChannel, 1); })
            || !call(QStringLiteral("vkzrmz_trigger_setDelay(%1)").arg(number(cConfig.dTrigDelay)),
                     [&] { return vkzrmz_trigger_setDelay(iSession, s_iChannel, cConfig.dTrigDelay); }))
            return false;
        // A sensor without a dropout time is configured all the same.
        if (!call(QStringLiteral("vkzrmz_trigger_setDropoutTime(%1)").arg(number(cConfig.dTrigDropout)),
                  [&] { return vkzrmz_trigger_setDropoutTime(iSession, s_iChannel, cConfig.dTrigDropout); })) {
            // Only the "not supported" status is tolerated; any other error from the dropout call
            // ends the configuration.
            if (iStatus != VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED)
                return false;
            // Cleared so that the tolerated error is not taken for the outcome of the set-up.
            iStatus = 0;
        }
        // Sends the remaining trigger values, then passes 0 for automatic triggering and for
        // continuous initiation, and finally resets the averaging.
        if (!call(QStringLiteral("vkzrmz_trigger_setHoldoff(%1)").arg(number(cConfig.dTrigHoldoff)),
                  [&] { return vkzrmz_trigger_setHoldoff(iSession, s_iChannel, cConfig.dTrigHoldoff); })
            || !call(QStringLiteral("vkzrmz_trigger_setHysteresis(%1)").arg(number(cConfig.dTrigHyst)),
                     [&] { return vkzrmz_trigger_setHysteresis(iSession, s_iChannel, cConfig.dTrigHyst); })
            || !call(QStringLiteral("vkzrmz_trigger_setLevel(%1)").arg(number(dLevelW)),
                     [&] { return vkzrmz_trigger_setLevel(iSession, s_iChannel, dLevelW); })
            || !call(QStringLiteral("vkzrmz_trigger_setAutoTriggerEnabled(%1)").arg(0),
                     [&] { return vkzrmz_trigger_setAutoTriggerEnabled(iSession, s_iChannel, 0); })
            || !call(QStringLiteral("vkzrmz_chan_setInitContinuousEnabled()"),
                     [&] { return vkzrmz_chan_setInitContinuousEnabled(iSession, s_iChannel, 0); })
            || !call(QStringLiteral("vkzrmz_avg_reset()"), [&] { return vkzrmz_avg_reset(iSession, s_iChannel); }))
            return false;
        // Without auxiliary trace values the configuration is complete here and counts as
        // successful; otherwise the result depends on this last call.
        return !GetTraceAuxEnabled()
            || call(QStringLiteral("vkzrmz_chan_setAuxiliary(VKZRMZ_AUX_RNDMAX)"),
                    [&] { return vkzrmz_chan_setAuxiliary(iSession, s_iChannel, s_iAuxRandomMaximum); });
    };
    const bool bConfigured = configure();
    return endLegacySetup(bConfigured, QStringLiteral("CDeviceZrmZ::SetupTimeslot()"), iStatus,
                          tr(" Error configuring timeslot measurement."), CStatisticsRules::s_iModeTimeslot);
}
