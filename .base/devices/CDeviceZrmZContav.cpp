// Continuous average of legacy sensors through the driver, and of the simulated sensor.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CLegacyCustomCommand.h"
#include "CSimNoise.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr qint32 s_iChannel = 1;
// Value of m_iMeasMode for this measurement. It is separate from the driver's own mode number in
// the next line, and the two must not be exchanged.
constexpr int s_iModeContav = 1;
constexpr qint32 s_iDriverModeContav = 0;
constexpr qint32 s_iMovingAverage = 0;
constexpr qint32 s_iAutoTypeResolution = 0;
constexpr qint32 s_iAutoResolution = 3;
constexpr qint32 s_iAuxMinMax = 1;
constexpr int s_iSimSetupMs = 20;
constexpr qint64 s_iSimMeasureMaxCount = 65536;
constexpr qint64 s_iSimFetchMaxCount = 256;
constexpr quint64 s_iSimFetchDelayNs = 100ull * 1000000ull;
// Offsets up to this size count as zero, and the offset correction is then switched off.
constexpr double s_dOffsetOffLimit = 1e-12; // dB

} // namespace

// Checks the configuration and, only if it passes, copies the values that the simulated
// measurements read later. After a refusal the members keep their earlier values.
bool CDeviceZrmZ::acceptContConfig(const CDeviceZrmZ::ContConfig& cConfig)
{
    if (!CContavRules::checkConfig(*this, cConfig))
        return false;
    m_dFrequency = cConfig.dFreq;
    m_dOffset = cConfig.dOffset;
    m_dContDutyCycle = cConfig.dDutyCycle;
    m_dContDutyCycleState = cConfig.bDutyCycle ? 1.0 : 0.0;
    // Automatic averaging has no requested count, so 16 stands in for it: a simulated measurement
    // then reports an average count of 16.
    m_lContAverageCount = cConfig.bAvgAuto ? 16 : qint64(cConfig.lAvgCount);
    m_dContApertureTime = cConfig.dAperture;
    m_bContSParamEnabled = cConfig.bSParam;
    m_iContChannelMask = quint16(cConfig.iChannelMask);
    return true;
}

// Sends a complete configuration to the sensor: abort, mode, corrections, aperture, averaging,
// custom commands and, if needed, a restart of the averaging. m_iMeasMode and m_cContConfig are
// updated only at the end, so they describe the last set-up that went through. No measurement is
// started here.
bool CDeviceZrmZ::SetupContav(const CDeviceZrmZ::ContConfig& cConfig)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::SetupContav()");
    m_sCurrentCall = QStringLiteral("(Parameter Check)");
    if (!acceptContConfig(cConfig))
        return false;
    if (IsSimulation()) {
        m_iMeasMode = s_iModeContav;
        CClock::sleepMs(s_iSimSetupMs);
        return true;
    }
    if (!CheckConnected())
        return false;

    const bool bModeChanges = m_iMeasMode != s_iModeContav;
    // Has to be worked out before the steps below, because it compares the new configuration with
    // the stored one, which is overwritten at the end.
    const bool bResetAveraging = CContavRules::averagingRestarts(bModeChanges, m_cContConfig, cConfig);
    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    // All steps share iStatus by reference, so the single error branch after configure() can
    // report the status of the step that stopped the chain.
    const auto call = [this, &iStatus](const QString& sCall, const std::function<qint32()>& fCall) {
        return driverCall(sCall, iStatus, fCall);
    };
    // Each step runs only if the one before it succeeded, so the first failure ends the set-up and
    // nothing after it is sent.
    const auto configure = [&]() {
        // MeasureContav() leaves a measurement running when it returns a value or times out. It is
        // aborted before any setting changes, and the flag is cleared only once the abort has
        // worked.
        if (m_bContInitiated
            && !call(QStringLiteral("vkzrmz_chan_abort()"), [&] { return vkzrmz_chan_abort(iSession, s_iChannel); }))
            return false;
        m_bContInitiated = false;
        // Sent only when coming from another mode, for example after a reset or a new connection,
        // both of which set m_iMeasMode to 0.
        if (bModeChanges
            && !(call(QStringLiteral("vkzrmz_chan_mode()"),
                      [&] { return vkzrmz_chan_mode(iSession, s_iChannel, s_iDriverModeContav); })
                 && call(QStringLiteral("vkzrmz_avg_setTerminalControl()"),
                         [&] { return vkzrmz_avg_setTerminalControl(iSession, s_iChannel, s_iMovingAverage); })))
            return false;
        if (!call(QStringLiteral("vkzrmz_chan_setCorrectionFrequency()"),
                  [&] { return vkzrmz_chan_setCorrectionFrequency(iSession, s_iChannel, cConfig.dFreq); })
            || !call(QStringLiteral("vkzrmz_corr_setOffset()"),
                     [&] { return vkzrmz_corr_setOffset(iSession, s_iChannel, cConfig.dOffset); })
            || !call(QStringLiteral("vkzrmz_corr_setOffsetEnabled()"),
                     [&] {
                         // An offset of 0 dB disables the correction, while 0.5 or -0.5 dB enables
                         // it: the sign does not matter.
                         return vkzrmz_corr_setOffsetEnabled(iSession, s_iChannel,
                                                             std::abs(cConfig.dOffset) > s_dOffsetOffLimit);
                     })
            || !call(QStringLiteral("vkzrmz_corr_configureDutyCycle()"),
                     [&] {
                         return vkzrmz_corr_configureDutyCycle(iSession, s_iChannel, cConfig.bDutyCycle,
                                                               cConfig.dDutyCycle);
                     })
            || !call(QStringLiteral("vkzrmz_chan_configureSourceGammaCorr()"),
                     [&] {
                         return vkzrmz_chan_configureSourceGammaCorr(iSession, s_iChannel, cConfig.bGamma,
                                                                     cConfig.dGammaMag, cConfig.dGammaPhase);
                     })
            || !call(QStringLiteral("vkzrmz_corr_setSParamDeviceEnabled()"),
                     [&] { return vkzrmz_corr_setSParamDeviceEnabled(iSession, s_iChannel, cConfig.bSParam); }))
            return false;
        if (cConfig.bSParam) {
            // The set may be one the sensor keeps fixed: its status is not examined.
            m_sCurrentCall = QStringLiteral("vkzrmz_corr_setSParamDevice()");
            vkzrmz_corr_setSParamDevice(iSession, s_iChannel, cConfig.iSParamDevice);
        }
        if (!call(QStringLiteral("vkzrmz_chan_setContAvAperture()"),
                  [&] { return vkzrmz_chan_setContAvAperture(iSession, s_iChannel, cConfig.dAperture); })
            || !call(QStringLiteral("vkzrmz_chan_setContAvSmoothingEnabled()"),
                     [&] { return vkzrmz_chan_setContAvSmoothingEnabled(iSession, s_iChannel, cConfig.bSmoothing); })
            || !call(QStringLiteral("vkzrmz_avg_setAutoEnabled()"),
                     [&] { return vkzrmz_avg_setAutoEnabled(iSession, s_iChannel, cConfig.bAvgAuto); }))
            return false;
        // Automatic averaging needs a type and a resolution, a fixed one needs only the count, so
        // just one of the two groups is sent.
        if (cConfig.bAvgAuto) {
            if (!call(QStringLiteral("vkzrmz_avg_setAutoType()"),
                      [&] { return vkzrmz_avg_setAutoType(iSession, s_iChannel, s_iAutoTypeResolution); })
                || !call(QStringLiteral("vkzrmz_avg_setAutoResolution()"),
                         [&] { return vkzrmz_avg_setAutoResolution(iSession, s_iChannel, s_iAutoResolution); }))
                return false;
        } else if (!call(QStringLiteral("vkzrmz_avg_setCount()"),
                         [&] { return vkzrmz_avg_setCount(iSession, s_iChannel, qint32(cConfig.lAvgCount)); })) {
            return false;
        }
        // The fetching methods ask the same GetContAvAuxEnabled() to choose the auxiliary fetch,
        // so this condition and theirs must stay alike.
        if (GetContAvAuxEnabled()
            && !call(QStringLiteral("vkzrmz_chan_setAuxiliary()"),
                     [&] { return vkzrmz_chan_setAuxiliary(iSession, s_iChannel, s_iAuxMinMax); }))
            return false;
        // Custom commands follow the regular settings and are sent in the order in which split()
        // returns them, so a later command can replace a value set above.
        for (const CLegacyCustomCommand& cCommand : CLegacyCustomCommand::split(cConfig.sCommands)) {
            if (!call(cCommand.callText(), [&] {
                    return vkzrmz_WriteCustomCommand(iSession, s_iChannel, cCommand.aCommand.constData(),
                                                     cCommand.aValue.constData());
                }))
                return false;
        }
        // The averaging restarts last, when all settings are in place. If no restart is needed,
        // the set-up succeeds without this call.
        return !bResetAveraging
            || call(QStringLiteral("vkzrmz_avg_reset()"), [&] { return vkzrmz_avg_reset(iSession, s_iChannel); });
    };
    if (!configure()) {
        ReportErrors(iStatus);
        return Tracer::Error(tr(" Error configuring power measurement."));
    }
    updateLimits();
    m_iMeasMode = s_iModeContav;
    m_cContConfig = cConfig;
    return true;
}

// Starts a measurement that FetchContavIfReady() then polls. In simulation only the timer starts,
// and the fetch measures its delay from it.
bool CDeviceZrmZ::InitContav()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::InitContav()");
    m_sCurrentCall = QStringLiteral("---");
    if (IsSimulation()) {
        m_cContFetchTimer.start();
        CClock::sleepMs(1);
        return true;
    }
    if (!CheckConnected())
        return false;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_initiate()");
    const qint32 iStatus = vkzrmz_chan_initiate(m_iSession, s_iChannel);
    if (iStatus != 0) {
        ReportErrors(iStatus);
        return Tracer::Error(tr(" Error during power measurement."));
    }
    return true;
}

// Asks once and does not wait. It returns 0 with a value, 5 while the measurement is still
// running, and 1 for a null pointer, a missing connection or a driver error. The outputs are
// written only when it returns 0.
int CDeviceZrmZ::FetchContavIfReady(double* pAverage, double* pPeak, long* pAvgCount, double* pAperture)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::FetchContAvIfReady()");
    m_sCurrentCall = QStringLiteral("---");
    if (!pAverage || !pPeak || !pAvgCount || !pAperture)
        return 1;
    if (IsSimulation()) {
        // The simulated result becomes ready 100 ms after InitContav() started the timer.
        if (m_cContFetchTimer.nsecsElapsed() < s_iSimFetchDelayNs)
            return 5;
        // A stored count of 16 reports 16 and asks drawSamples() for 160 samples. A count of 1000
        // is cut to 256 and asks for 2560, which bounds the work of one fetch.
        const qint64 iCount = std::clamp<qint64>(m_lContAverageCount, 1, s_iSimFetchMaxCount);
        const double dGain = CContavRules::offsetGain(m_dOffset);
        const CContavRules::SimSamples cSamples = CContavRules::drawSamples(
            simNoise(ESimNoise::E_CONTAV_FETCH), 10 * iCount, 0.3 * 2e-05, 0.0005 + 1e-05, false);
        *pAverage = cSamples.dMean * dGain;
        *pPeak = cSamples.dMax * dGain;
        *pAvgCount = long(iCount);
        *pAperture = m_dContApertureTime;
        return 0;
    }
    if (!CheckConnected())
        return 1;

    const qint32 iSession = m_iSession;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
    quint16 bComplete = 0;
    qint32 iStatus = vkzrmz_chan_isMeasurementComplete(iSession, s_iChannel, &bComplete);
    // Zero means "not ready" only if the query itself succeeded. A failed query skips the fetches
    // and reaches the error branch below.
    if (iStatus == 0 && bComplete == 0)
        return 5;
    // Results are gathered in locals, so an error in a later call does not leave the caller with
    // half of them.
    double dAverage = 0.0;
    double dPeak = 0.0;
    qint32 iCount = 0;
    if (iStatus == 0) {
        if (GetContAvAuxEnabled()) {
            m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchMeasurementAux()");
            double dAux1 = 0.0;
            iStatus = vkzrmz_meass_fetchMeasurementAux(iSession, s_iChannel, 0, &dAverage, &dAux1, &dPeak);
        } else {
            m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchMeasurement()");
            iStatus = vkzrmz_meass_fetchMeasurement(iSession, s_iChannel, &dAverage);
            // Without auxiliary values there is no separate peak, so the average serves as both.
            dPeak = dAverage;
        }
    }
    if (iStatus == 0) {
        m_sCurrentCall = QStringLiteral("vkzrmz_avg_getCount()");
        iStatus = vkzrmz_avg_getCount(iSession, s_iChannel, &iCount);
    }
    if (iStatus != 0) {
        ReportErrors(iStatus);
        Tracer::Error(tr(" Error during measurement."));
        return 1;
    }
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_getContAvAperture()");
    double dAperture = 0.0;
    // Its status is not examined: a failure here does not discard the value already fetched.
    vkzrmz_chan_getContAvAperture(iSession, s_iChannel, &dAperture);
    *pAverage = dAverage;
    *pPeak = dPeak;
    *pAvgCount = iCount;
    *pAperture = dAperture;
    return 0;
}

// Waits for one measurement, fetches it and starts the next before returning, so the sensor
// measures while the caller works on the value. m_bContInitiated carries the running measurement
// from call to call. Returns 0 with a value, 1 on an error, 2 on a time-out and 4 when a flag
// ended the wait. The caller must look at its flags to tell a stop from a reconfiguration.
int CDeviceZrmZ::MeasureContav(CDeviceZrmZ::ContData& cData, const std::atomic<bool>* pbStop,
                               const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::MeasureContav()");
    // Milliseconds to nanoseconds in 64 bits: 5000 ms are 5,000,000,000 ns, more than 32 bits can
    // hold.
    const quint64 iTimeoutNs = quint64(CContavRules::timeoutMs(m_dMeasTimeout)) * 1000000ull;
    const bool bAuxiliary = GetContAvAuxEnabled();
    m_sCurrentCall = QStringLiteral("---");
    if (!pbStop || !pbReconfigure)
        return 1;
    if (IsSimulation()) {
        const qint64 iCount = std::clamp<qint64>(m_lContAverageCount, 1, s_iSimMeasureMaxCount);
        const double dGain = CContavRules::offsetGain(m_dOffset);
        // Makes the S-parameter switch visible in simulation: the same samples come out ten times
        // as large.
        const double dFactor = m_bContSParamEnabled ? 10.0 : 1.0;
        const CContavRules::SimSamples cSamples
            = CContavRules::drawSamples(simNoise(ESimNoise::E_CONTAV_MEASURE), iCount, 2e-05, 0.001, true);
        cData.dAvg = cSamples.dMean * dFactor * dGain;
        cData.dPeak = cSamples.dMax * dFactor * dGain;
        cData.iAvgCount = int(iCount);
        cData.dAperture = m_dContApertureTime;
        cData.bOverrange = false;
        // The aperture is in seconds and is cut to whole milliseconds before 5 ms are added: 0.02
        // s gives 20 * 1000 + 5000 = 25000 us, while 0.0005 s leaves just the 5000 us.
        CClock::sleepUs(qint64(m_dContApertureTime * 1000.0) * 1000 + 5000);
        cData.dTime = cTimer.elapsed();
        return 0;
    }
    if (!CheckConnected())
        return 1;

    const qint32 iSession = m_iSession;
    cData.bOverrange = false;
    qint32 iStatus = 0;
    // Reads iStatus by reference when it is called, so the failing status must be stored there
    // first.
    const auto failed = [this, &iStatus](const QString& sTaken = QString()) {
        ReportErrors(iStatus, sTaken);
        Tracer::Error(tr(" Error during continuous power measurement."));
        return 1;
    };
    QueuedError cTaken;
    // An earlier call may have left a measurement running; starting another is needed only if none
    // is.
    if (!m_bContInitiated) {
        iStatus = initiateMeasurement(cTaken);
        if (iStatus != 0)
            return failed(cTaken.sText);
        m_bContInitiated = true;
    }

    const quint64 iStartNs = CClock::nowNs();
    bool bComplete = false;
    // Completion is queried before the flags are read, so a finished measurement is still
    // delivered when a stop was requested meanwhile.
    while (CClock::nowNs() - iStartNs < iTimeoutNs) {
        // A failing query is the driver's error (a sensor that went, for one), not a time-out.
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
        quint16 bDone = 0;
        iStatus = vkzrmz_chan_isMeasurementComplete(iSession, s_iChannel, &bDone);
        if (iStatus != 0)
            return failed();
        if (bDone != 0) {
            bComplete = true;
            break;
        }
        if (*pbStop || *pbReconfigure) {
            m_sCurrentCall = QStringLiteral("vkzrmz_chan_abort()");
            iStatus = vkzrmz_chan_abort(iSession, s_iChannel);
            if (iStatus != 0)
                return failed();
            // Reached only after a successful abort; the next call then starts a fresh
            // measurement.
            m_bContInitiated = false;
            return 4;
        }
        CClock::sleepMs(1);
    }
    if (!bComplete) {
        // The measurement still runs: the next call waits for it, the next set-up aborts it.
        Tracer::Error(tr(" Power measurement did not complete in time and was aborted."));
        return 2;
    }

    // Cleared before fetching, so that any error return from here on makes the next call start a
    // new measurement.
    m_bContInitiated = false;
    if (bAuxiliary) {
        m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchMeasurementAux()");
        double dAux1 = 0.0;
        iStatus = vkzrmz_meass_fetchMeasurementAux(iSession, s_iChannel, 0, &cData.dAvg, &dAux1, &cData.dPeak);
    } else {
        m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchMeasurement()");
        iStatus = vkzrmz_meass_fetchMeasurement(iSession, s_iChannel, &cData.dAvg);
        cData.dPeak = cData.dAvg;
    }
    cData.dTime = cTimer.elapsed();
    // Assigned before the status test, so the fetch can add an overrange but cannot take one away.
    cData.bOverrange = m_bStartOverload;
    if (iStatus != 0) {
        // The sensor's report that the input power was exceeded still delivers the value.
        const QueuedError cQueued = takeQueuedError();
        // The error has already been taken from the queue, so its text is handed on to the report.
        if (cQueued.iCode != s_iCodeInputPowerExceeded)
            return failed(cQueued.sText);
        cData.bOverrange = true;
    }
    m_sCurrentCall = QStringLiteral("vkzrmz_avg_getCount()");
    qint32 iCount = 0;
    // Also replaces the status of a tolerated overrange, which would otherwise look like a failure
    // further on.
    iStatus = vkzrmz_avg_getCount(iSession, s_iChannel, &iCount);
    if (iStatus != 0)
        return failed();
    cData.iAvgCount = iCount;
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_getContAvAperture()");
    vkzrmz_chan_getContAvAperture(iSession, s_iChannel, &cData.dAperture);
    // If the next measurement cannot be started, this call returns 1 although cData has already
    // been filled.
    iStatus = initiateMeasurement(cTaken);
    if (iStatus != 0)
        return failed(cTaken.sText);
    m_bContInitiated = true;
    return 0;
}
