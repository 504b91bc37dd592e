/*
 * Turns requests and configurations into set-ups, automatic adjustments and traces through hooks
 * that the worker frame calls. Requests arrive as atomic flags, while the configuration and the
 * pause are shared under m_cMutex. Two flags steer the loop: m_bAdjusted holds measuring back
 * after an adjustment until configured() has run, and m_bDelivered holds it back in single mode
 * after a trace. A trace is acquired into m_pWork and handed to store() only when its point count
 * matches the configuration.
 */
#include "CTraceWorker.h"

#include "CClock.h"
#include "Tracer.h"

#include <QMutexLocker>

namespace {

constexpr int s_iSingleMode = 3;

} // namespace

CTraceWorker::CTraceWorker(QObject* pParent, CDeviceVisa* pDevice, const TraceAdjustTexts& cTexts,
                           const char* pszConfiguring)
    : CMeasWorker(pParent, pDevice), m_cTexts(cTexts), m_pszConfiguring(pszConfiguring),
      m_pWork(std::make_unique<CDeviceZrmZ::TrcData>())
{
}

CTraceWorker::~CTraceWorker() = default;

double CTraceWorker::_round(double x)
{
    // Half is added away from zero before the cut: -2.5 becomes -3.0 and gives -3, 2.4 becomes 2.9
    // and gives 2. The shifted value must fit a qint32, as the conversion is undefined beyond it.
    return double(qint32(x >= 0.0 ? x + 0.5 : x - 0.5));
}

void CTraceWorker::trigger()
{
    m_bTrigger = true;
}

void CTraceWorker::RequestAutoSet()
{
    m_bAutoSet = true;
}

void CTraceWorker::storeConfig(const CDeviceZrmZ::TrcConfig& cConfig, int iPauseMs)
{
    m_cConfig = cConfig;
    m_iURate = iPauseMs;
    markReconfigure();
}

int CTraceWorker::AutoAdjust(AutoSetConfig& cResult)
{
    CDeviceZrmZ::TrcConfig cConfig;
    {
        QMutexLocker cLock(&m_cMutex);
        cConfig = m_cConfig;
    }
    CTraceAutoAdjust cAdjust(*m_pDevice, m_cTexts, [this](const QString& sText) { reportError(sText); });
    return cAdjust.run(cConfig, cResult);
}

void CTraceWorker::runStarting()
{
    m_cLastArmed = QDateTime::currentDateTime();
    {
        QMutexLocker cLock(&m_cMutex);
        clearMailbox();
    }
    m_bTrigger = false;
    m_bZero = false;
    m_bAutoSet = false;
    m_bAdjusted = false;
    m_bDelivered = false;
}

bool CTraceWorker::serveRequests()
{
    double dOffset = 0.0;
    {
        QMutexLocker cLock(&m_cMutex);
        // The exchange reads and clears the flag in one step, so no arm request can slip in
        // between the test and the clearing and be lost.
        if (m_bTrigger.exchange(false))
            m_bDelivered = false;
        if (!m_bAutoSet)
            return false;
        // A configuration handed over before the adjustment is dropped.
        m_bReconfigure = false;
        m_bTrigger = false;
        dOffset = m_cConfig.dOffset;
    }
    AutoSetConfig cResult;
    const int iCode = AutoAdjust(cResult);
    finishAdjustment(iCode, cResult, dOffset);
    // Cleared only now, so further requests made while the adjustment ran are covered by it.
    m_bAutoSet = false;
    m_bAdjusted = true;
    m_bDelivered = false;
    return true;
}

void CTraceWorker::finishAdjustment(int iCode, const AutoSetConfig& cResult, double dOffset)
{
    switch (iCode) {
    case 1:
    case 2:
        // The axis limits go out without the level offset, the trigger level with it: with an
        // offset of 20, limits of -40 and 10 become -60 and -10.
        emit autoset_finished(cResult.dLevelMin - dOffset, cResult.dLevelMax - dOffset, cResult.dTrigLevel,
                              cResult.dTraceTime, iCode == 2, cResult.dDropoutTime);
        break;
    case 3:
    case 4:
        // CW and noise leave the levels and times in the record unfilled, so a fixed range with
        // automatic triggering is sent instead.
        emit autoset_finished(-80.0, 20.0, -10.0, 0.001, true, cResult.dDropoutTime);
        break;
    default:
        {
            QMutexLocker cLock(&m_cMutex);
            m_pDevice->GetErrMsg();
        }
        emit autoset_failed();
        m_bStop = true;
        break;
    }
}

bool CTraceWorker::configure()
{
    Tracer::Debug(QLatin1String(m_pszConfiguring));
    Tracer::Debug(QStringLiteral("  Trigger Mode = %1, Trigger Source = %2, Level = %3 dBm ")
                      .arg(m_cConfig.iTrigMode)
                      .arg(m_cConfig.iTrigSource)
                      .arg(QString::number(m_cConfig.dTrigLevel, 'g')));
    m_cTriggerCheck.note(*m_pDevice, m_cConfig.dTrigLevel);
    if (!setupDevice(m_cConfig))
        return false;
    // The set-up uses up a pending arm request: configured() clears m_bDelivered, which already
    // permits one trace in single mode.
    m_bTrigger = false;
    return true;
}

void CTraceWorker::configured()
{
    m_bAdjusted = false;
    m_bDelivered = false;
    double adAfter[3] = {0.0, 0.0, 0.0};
    bool bChanged = false;
    if (m_cTriggerCheck.compare(*m_pDevice, adAfter, bChanged) && bChanged)
        emit trigger_changed(adAfter[0], adAfter[1], adAfter[2]);
}

bool CTraceWorker::measureDue()
{
    if (m_bAdjusted)
        return false;
    QMutexLocker cLock(&m_cMutex);
    return m_cConfig.iTrigMode != s_iSingleMode || !m_bDelivered;
}

void CTraceWorker::measure(CPrecisionTimer& cTimer)
{
    int iPause = 0;
    {
        QMutexLocker cLock(&m_cMutex);
        iPause = m_iURate;
    }
    if (iPause != 0)
        CClock::sleepMs(iPause);
    CDeviceZrmZ::TrcData& cWork = *m_pWork;
    // iPoints goes in as the buffer's capacity and comes back as the number received, which is
    // checked below.
    cWork.iPoints = CDeviceZrmZ::TrcData::s_iMaxPoints;
    const int iCode = acquire(cWork, cTimer);
    m_cLastArmed = cWork.cStartTime;
    switch (iCode) {
    case 0: {
        int iConfigured = 0;
        {
            QMutexLocker cLock(&m_cMutex);
            iConfigured = m_cConfig.iPoints;
        }
        if (iConfigured != cWork.iPoints) {
            reportError(QStringLiteral("Invalid number of data points received from sensor.\n")
                        + QStringLiteral("Requested %1, Received %2").arg(iConfigured).arg(cWork.iPoints));
            // m_bDelivered stays false for a dropped trace, so single mode measures again at a
            // later pass.
            break;
        }
        m_bDelivered = true;
        publish([&]() { store(cWork); });
        break;
    }
    case 3:
        Tracer::Debug(QStringLiteral("No trigger occured."));
        clearError();
        emit no_trigger(m_cLastArmed);
        break;
    case 2:
    case 5:
        measurementFailed();
        break;
    case 4:
    case 6:
        break;
    default:
        measurementFailed();
        m_bStop = true;
        break;
    }
}

void CTraceWorker::runEnding()
{
    m_pDevice->AbortTrace();
}
