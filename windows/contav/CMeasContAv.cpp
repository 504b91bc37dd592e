/*
 * Measures the continuous average in a worker thread and hands the results over through a bounded
 * queue. run() connects the device and checks its firmware, then repeats one pass: apply a pending
 * configuration, serve a zero request, measure, queue or report the result, pause. Requests reach
 * the loop as flags, while the configuration and the error text are guarded by m_cSettingsMutex.
 * run() does not reset old stop or zero requests, so clearRequests() belongs before the start of a
 * new run.
 */
#include "CMeasContAv.h"

#include "CClock.h"
#include "CPrecisionTimer.h"
#include "Tracer.h"

#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double s_dRangeStep = 0.001; // dB a range end must move to be announced

} // namespace

QSemaphore CMeasContAv::freeSpace(CMeasContAv::s_iQueueSize);
QSemaphore CMeasContAv::usedSpace(0);

CMeasContAv::CMeasContAv(QObject* pParent, CDeviceVisa* pDevice)
    : QThread(pParent), m_pDevice(pDevice), m_cQueue(freeSpace, usedSpace, s_iQueueSize)
{
}

CMeasContAv::~CMeasContAv()
{
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        m_bStop = true;
    }
    // The lock must be gone by now: the worker takes the same mutex in continueAfterPause() before
    // it can leave, so waiting with it held would deadlock.
    wait();
}

void CMeasContAv::SetupContAv(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqx)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    if (pFqx)
        m_cFqx = *pFqx;
    // Set under the same lock as the configuration, so the worker never picks up a half-written
    // one. Several calls before the next pass collapse into one setup with the last values.
    m_bReconfigure = true;
}

void CMeasContAv::zero()
{
    m_bZero = true;
}

void CMeasContAv::stop()
{
    m_bStop = true;
}

void CMeasContAv::SetFastMode(bool bFast)
{
    m_bFastMode = bFast;
}

void CMeasContAv::clearRequests()
{
    m_bStop = false;
    m_bZero = false;
}

bool CMeasContAv::getData(CDeviceZrmZ::ContData& cData, CFqxMeasData& cFqxData, double& dTime, int& iCount)
{
    Result cResult;
    if (!m_cQueue.take(cResult, iCount))
        return false;
    cData = cResult.cData;
    cFqxData = cResult.cFqx;
    dTime = cData.dTime;
    return true;
}

bool CMeasContAv::addData(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqxData)
{
    return m_cQueue.add({cData, cFqxData});
}

void CMeasContAv::clearBuffer()
{
    m_cQueue.clear();
}

void CMeasContAv::getError(QString& sError)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    sError = m_sError;
    // Reading and clearing under one lock hands each text out once.
    m_sError.clear();
}

void CMeasContAv::run()
{
    CPrecisionTimer cTimer;
    Tracer::Debug(QStringLiteral("Starting continuous measurement..."));

    bool bInUse = false;
    if (!m_pDevice->device_connect(bInUse)) {
        // A sensor in use elsewhere has been reported by the device.
        if (!bInUse) {
            m_pDevice->GetErrMsg();
            emit meas_error();
        }
        return;
    }
    if (!m_pDevice->device_firmwarecheck()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
        m_pDevice->device_disconnect();
        return;
    }

    // A stop or zero request made since start() stays pending.
    clearBuffer();
    m_pDevice->device_set_state(MS_MEASURING, false);
    // Announced unconditionally at the start; later passes announce only a range that moved.
    emit range_changed(m_pDevice->getCacheMinLevel(), m_pDevice->getCacheMaxLevel());
    cTimer.start();

    CDeviceZrmZ::ContData cData;
    CFqxMeasData cFqx;
    for (;;) {
        if (!applyConfiguration())
            break;
        serveZeroRequest();
        const int iResult = m_pDevice->MeasureContav(cData, &m_bStop, &m_bReconfigure, cTimer, &cFqx);
        handleResult(iResult, cData, cFqx);
        if (!continueAfterPause())
            break;
    }

    if (!m_pDevice->device_disconnect()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
    }
}

// Returns false only when the device refuses the configuration, which ends the run. The mutex is
// held during the setup, so a SetupContAv() call meanwhile waits and its request is not wiped by
// the reset of m_bReconfigure.
bool CMeasContAv::applyConfiguration()
{
    double dMin = 0.0;
    double dMax = 0.0;
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        if (!m_bReconfigure)
            return true;
        Tracer::Debug(QStringLiteral("Configuring continuous measurement..."));
        clearBuffer();
        dMin = m_pDevice->getCacheMinLevel();
        dMax = m_pDevice->getCacheMaxLevel();
        if (!m_pDevice->SetupContav(m_cConfig, &m_cFqx)) {
            m_pDevice->GetErrMsg();
            // Released before the signal, since a slot run directly from it may call getError(),
            // which locks the same mutex.
            cLock.unlock();
            emit meas_error();
            m_bStop = true;
            return false;
        }
        m_bReconfigure = false;
    }
    const double dNewMin = m_pDevice->getCacheMinLevel();
    const double dNewMax = m_pDevice->getCacheMaxLevel();
    if (std::fabs(dNewMin - dMin) > s_dRangeStep || std::fabs(dNewMax - dMax) > s_dRangeStep)
        emit range_changed(dNewMin, dNewMax);
    emit settings_applied();
    return true;
}

void CMeasContAv::serveZeroRequest()
{
    if (!m_bZero)
        return;
    emit zero_begin();
    if (m_pDevice->device_zero())
        emit zero_end();
    else
        emit zero_error();
    // Cleared only after zeroing, so a request repeated meanwhile is covered by the zeroing just
    // done.
    m_bZero = false;
    m_pDevice->device_set_state(MS_MEASURING, false);
}

void CMeasContAv::handleResult(int iResult, const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqx)
{
    // Results 2 and 5 end the run with a timeout text, 4 queues nothing and lets the loop go on,
    // and other non-zero values end the run with the device's error.
    switch (iResult) {
    case 0:
        // Waits while the queue is full; only a stop drops the result.
        m_cQueue.add({cData, cFqx}, &m_bStop);
        return;
    case 2:
    case 5:
        m_bStop = true;
        {
            QMutexLocker cLock(&m_cSettingsMutex);
            m_sError = tr("Timeout in continuous average measurement.");
        }
        emit meas_error();
        return;
    case 4:
        return;
    default:
        {
            QMutexLocker cLock(&m_cSettingsMutex);
            m_pDevice->GetErrMsg();
        }
        emit meas_error();
        m_bStop = true;
        return;
    }
}

bool CMeasContAv::continueAfterPause()
{
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        if (m_bStop) {
            // The stop is used up here, so that it does not end the next run as well.
            m_bStop = false;
            return false;
        }
    }
    // Outside fast mode the pause limits the loop to fewer than ten passes a second.
    CClock::sleepMs(m_bFastMode ? 1 : 100);
    return true;
}
