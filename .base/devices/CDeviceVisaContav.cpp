// Continuous average of a sensor of the new generation; other sensors go to
// the base operations.
#include "CDeviceVisa.h"

#include "CContavRules.h"
#include "CVisaMeasureSteps.h"
#include "Tracer.h"

namespace {

// Stored in m_iMeasMode after a successful set-up. configureContav compares it with the mode last
// set to find out whether the function must be selected again.
constexpr int s_iModeContav = 1;
constexpr bool s_bQuiet = true;

} // namespace

bool CDeviceVisa::SetupContav(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqxSettings)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupContav(cConfig);
    setMethod("SetupContav");
    // The selective branch needs both a settings object and a frequency-selective sensor. In other
    // cases the gamma and S-parameter commands are sent in its place.
    const bool bFqx = pFqxSettings != nullptr && IsFreqSelective();
    if (!acceptContConfig(cConfig))
        return false;
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));

    // configureContav calls this between its ABORT and the closing error check. bSelectFunction is
    // true when the mode changes. The groups go out in this order, and the first failed write
    // skips the rest.
    return configureContav(cConfig, s_iModeContav, [&](bool bSelectFunction) {
        return writeAll(CContavRules::scpiFrequencyAndOffsets(cConfig, bSelectFunction))
            && (bFqx ? setupFqx(pFqxSettings, true) : writeAll(CContavRules::scpiGammaAndSParameters(cConfig)))
            && writeAll(CContavRules::scpiApertureAndAveraging(cConfig, !bFqx));
    });
}

// Returns 0 with a complete result, 1 when a flag pointer or the connection is missing, and
// otherwise the code of the wait or of the failed step. The next measurement is started before
// returning, so a following call usually finds one already running.
int CDeviceVisa::MeasureContav(CDeviceZrmZ::ContData& cData, const std::atomic<bool>* pbStop,
                               const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer,
                               CFqxMeasData* pFqxData)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::MeasureContav(cData, pbStop, pbReconfigure, cTimer);
    setMethod("MeasureContav");
    if (!pbStop || !pbReconfigure || !CheckConnected())
        return 1;
    cData.bOverrange = false;
    const auto failed = [this]() { return CVisaMeasureSteps::failed(m_cVisa, false); };
    const int iWait = awaitContav(pbStop, pbReconfigure);
    if (iWait != 0)
        return iWait;

    // The values must be fetched before readStateAndInitiate, because that call starts the next
    // measurement.
    if (!readContavValues(cData.dAvg, cData.dPeak))
        return failed();
    // Taken right after the values arrive, so the state queries that follow do not delay the time
    // stamp.
    cData.dTime = cTimer.elapsed();
    // The last argument reads the selective settings while the finished result still stands. It
    // counts as done when the caller wants no such data or the sensor is not selective.
    if (!readStateAndInitiate(cData.bOverrange, cData.sError, cData.iAvgCount, cData.dAperture,
                              [&] { return pFqxData == nullptr || !IsFreqSelective() || readFqxSettings(pFqxData); }))
        return failed();
    return 0;
}

bool CDeviceVisa::InitContav()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::InitContav();
    setMethod("InitContav");
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));
    // Leaves m_bContInitiated alone: that flag belongs to MeasureContav, while this start is meant
    // to be polled with FetchContavIfReady.
    return CVisaMeasureSteps::initiate(m_cVisa, true);
}

// Polls once and does not wait: 5 means that the measurement is still running, 0 that all four
// outputs are filled. The outputs are written only at the very end, so any other code leaves them
// as they were.
int CDeviceVisa::FetchContavIfReady(double* pAverage, double* pPeak, long* pAvgCount, double* pAperture)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::FetchContavIfReady(pAverage, pPeak, pAvgCount, pAperture);
    setMethod("FetchContavIfReady");
    if (!pAverage || !pPeak || !pAvgCount || !pAperture || !CheckConnected())
        return 1;
    const auto failed = [this]() { return CVisaMeasureSteps::failed(m_cVisa, true); };
    bool bEnded = false;
    if (!CVisaMeasureSteps::hasEnded(m_cVisa, bEnded))
        return failed();
    if (!bEnded)
        return 5;
    double dAverage = 0.0;
    double dPeak = 0.0;
    if (GetContAvAuxEnabled()) {
        if (!readContavValues(dAverage, dPeak))
            return failed();
    } else {
        QString sAnswer;
        if (!m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
            return failed();
        // A single value is expected here. An answer such as "1.5;2.0" splits into two parts and
        // is refused rather than cut short.
        const QStringList cParts = sAnswer.split(QLatin1Char(';'));
        if (cParts.size() != 1) {
            Tracer::Error(tr("Invalid sensor result from FETCH? query."));
            return failed();
        }
        // With the auxiliary values off there is no separate peak, so both outputs carry the same
        // reading.
        dAverage = dPeak = cParts.first().simplified().toDouble();
    }
    int iCount = 0;
    double dAperture = 0.0;
    if (!CVisaMeasureSteps::readCountAndAperture(m_cVisa, iCount, dAperture))
        return failed();
    *pAvgCount = iCount;
    *pAperture = dAperture;
    *pAverage = dAverage;
    *pPeak = dPeak;
    return 0;
}

// Sends the commands in list order and stops at the first failed write, so earlier ones may
// already be in force after false. An empty list succeeds.
bool CDeviceVisa::writeAll(const QStringList& cCommands)
{
    for (const QString& sCommand : cCommands) {
        if (!m_cVisa.Write(sCommand, false))
            return false;
    }
    return true;
}

// Frame shared by the continuous set-ups: abort, mode commands from fWriteMode, extra commands,
// averaging reset, completion filters, error check. The mode and the configuration are remembered
// only after all of this succeeded, so after a failure the next set-up still compares with the
// last accepted state.
bool CDeviceVisa::configureContav(const CDeviceZrmZ::ContConfig& cConfig, int iMode,
                                  const std::function<bool(bool bSelectFunction)>& fWriteMode)
{
    // Both decisions compare with the members that are overwritten at the end of the method, so
    // they must be made before that.
    const bool bModeChanges = m_iMeasMode != iMode;
    const bool bResetAveraging = CContavRules::averagingRestarts(bModeChanges, m_cContConfig, cConfig);
    const auto configure = [&]() {
        if (!m_cVisa.Write(QStringLiteral("ABORT"), false))
            return false;
        // The abort ended any running measurement. With the flag cleared, the next awaitContav
        // starts a new one and does not wait for a result that will not come.
        m_bContInitiated = false;
        if (!fWriteMode(bModeChanges))
            return false;
        for (const QString& sCommand : CContavRules::extraCommands(cConfig.sCommands)) {
            // A failed extra command ends only this list. The set-up goes on to the steps below,
            // and checkErr still decides on the result.
            if (!m_cVisa.Write(sCommand, false))
                break;
        }
        return (!bResetAveraging || m_cVisa.Write(QStringLiteral("SENS:AVER:RES"), false))
            && writeAll(CContavRules::scpiCompletionFilters()) && m_cVisa.checkErr();
    };
    if (!configure())
        return Tracer::Error(QStringLiteral("Cannot configure continuous power measurement."));
    updateLimits();
    m_iMeasMode = iMode;
    m_cContConfig = cConfig;
    return true;
}

// Starts a measurement only if none is pending, since readStateAndInitiate normally started one
// already. Result 0 means that it ended. The flag then goes down until the next start, so a failed
// read afterwards leads to a fresh measurement.
int CDeviceVisa::awaitContav(const std::atomic<bool>* pbStop, const std::atomic<bool>* pbReconfigure)
{
    if (!m_bContInitiated) {
        if (!CVisaMeasureSteps::initiate(m_cVisa, false))
            return CVisaMeasureSteps::failed(m_cVisa, false);
        m_bContInitiated = true;
    }
    const int iWait = CVisaMeasureSteps::waitForEnd(m_cVisa, m_dMeasTimeout, pbStop, pbReconfigure);
    // After a time-out the measurement still runs; the next call waits for it.
    if (iWait != 2)
        m_bContInitiated = false;
    return iWait;
}

bool CDeviceVisa::readContavValues(double& dAverage, double& dPeak)
{
    QString sAnswer;
    if (!GetContAvAuxEnabled()) {
        if (!m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
            return false;
        dAverage = dPeak = sAnswer.simplified().toDouble();
        return true;
    }
    // Peak comes first and average last, so that after a success the feed is left on the average.
    // Each FETCH? returns the quantity selected by the CALC:FEED before it, so the pairs must stay
    // together.
    if (!m_cVisa.Write(QStringLiteral("CALC:FEED \"POW:PEAK\""), s_bQuiet)
        || !m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
        return false;
    dPeak = sAnswer.simplified().toDouble();
    if (!m_cVisa.Write(QStringLiteral("CALC:FEED \"POW:AVER\""), s_bQuiet)
        || !m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
        return false;
    dAverage = sAnswer.simplified().toDouble();
    return true;
}

// Collects everything that belongs to the finished result and only then starts the next
// measurement. The chain stops at the first failure, so INIT:IMM is not sent and the flag stays
// down. fMore may be an empty function.
bool CDeviceVisa::readStateAndInitiate(bool& bOverrange, QString& sError, int& iAvgCount, double& dAperture,
                                       const std::function<bool()>& fMore)
{
    if (!CVisaMeasureSteps::readStaticError(m_cVisa, bOverrange, sError)
        || !CVisaMeasureSteps::readCountAndAperture(m_cVisa, iAvgCount, dAperture) || (fMore && !fMore())
        || !m_cVisa.Write(QStringLiteral("INIT:IMM"), s_bQuiet))
        return false;
    m_bContInitiated = true;
    return true;
}
