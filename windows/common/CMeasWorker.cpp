/*
 * Drives the device in a thread: connect, check the firmware, loop over measurements, disconnect.
 * The loop looks at m_bReconfigure and m_bZero at the start of a pass and at m_bStop at its end,
 * so a request waits for the running step. A result goes out through publish() and is fetched with
 * takeResult(), counted in m_iNewData under m_cMutex; while one waits, no new measurement is made.
 * Runs have to begin with startRun(), which resets the stop and zero flags and the counter left by
 * the last run.
 */
#include "CMeasWorker.h"

#include "CClock.h"
#include "CPrecisionTimer.h"
#include "Tracer.h"

#include <QMutexLocker>

CMeasWorker::CMeasWorker(QObject* pParent, CDeviceVisa* pDevice) : QThread(pParent), m_pDevice(pDevice)
{
}

CMeasWorker::~CMeasWorker()
{
    stopAndWait();
}

void CMeasWorker::stopAndWait()
{
    m_bStop = true;
    wait();
}

void CMeasWorker::stop()
{
    m_bStop = true;
}

void CMeasWorker::zero()
{
    m_bZero = true;
}

void CMeasWorker::startRun(QThread::Priority ePriority)
{
    if (isRunning())
        return;
    m_bStop = false;
    m_bZero = false;
    {
        QMutexLocker cLock(&m_cMutex);
        m_iNewData = 0;
    }
    start(ePriority);
}

void CMeasWorker::getError(QString& sText)
{
    QMutexLocker cLock(&m_cMutex);
    sText = m_sError;
    m_sError.clear();
}

bool CMeasWorker::hasResult()
{
    QMutexLocker cLock(&m_cMutex);
    return m_iNewData > 0;
}

void CMeasWorker::run()
{
    Tracer::Debug(QStringLiteral("Starting %1 measurement...").arg(workerName()));
    bool bInUse = false;
    if (!m_pDevice->device_connect(bInUse)) {
        // A sensor in use elsewhere has been reported by the device.
        if (!bInUse) {
            m_pDevice->GetErrMsg();
            emit meas_error();
        }
        // Leaving run() ends the thread, so finished() is emitted after a failed connection too.
        return;
    }
    if (!m_pDevice->device_firmwarecheck()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
        m_pDevice->device_disconnect();
        return;
    }
    connected();
    m_pDevice->device_set_state(MS_MEASURING, false);
    loop();
    loopEnded();
    if (!m_pDevice->device_disconnect()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
    }
    Tracer::Debug(QStringLiteral("%1 measurement ended.").arg(workerName()));
}

void CMeasWorker::loop()
{
    CPrecisionTimer cTimer;
    cTimer.start();
    do {
        if (!applyConfiguration())
            return;
        serveZeroRequest();
        if (!hasResult())
            measure(cTimer);
        // The pause also applies while a result waits, which keeps the loop from spinning.
        CClock::sleepMs(pauseMs());
    } while (!m_bStop);
}

bool CMeasWorker::applyConfiguration()
{
    {
        QMutexLocker cLock(&m_cMutex);
        if (!m_bReconfigure)
            return true;
        if (!configure()) {
            m_pDevice->GetErrMsg();
            // Unlocked before the signal, so that a directly connected slot can call getError(),
            // which takes the same lock.
            cLock.unlock();
            emit meas_error();
            // m_bReconfigure stays set on this path, so the next run tries to configure again.
            m_bStop = true;
            return false;
        }
        m_bReconfigure = false;
    }
    configured();
    emit settings_applied();
    return true;
}

void CMeasWorker::serveZeroRequest()
{
    if (!m_bZero)
        return;
    emit zero_begin();
    if (m_pDevice->device_zero())
        emit zero_end();
    else
        emit zero_error();
    // Cleared after the zeroing, so further requests made meanwhile count as the one just served.
    m_bZero = false;
    m_pDevice->device_set_state(MS_MEASURING, false);
}

void CMeasWorker::publish(const std::function<void()>& fnStore)
{
    {
        QMutexLocker cLock(&m_cMutex);
        fnStore();
        ++m_iNewData;
    }
    emit data_available();
}

bool CMeasWorker::takeResult(const std::function<void()>& fnCopy)
{
    QMutexLocker cLock(&m_cMutex);
    // A second call for the same result finds the count at 0 and returns without running fnCopy.
    if (m_iNewData == 0)
        return false;
    fnCopy();
    --m_iNewData;
    return true;
}

void CMeasWorker::measurementFailed()
{
    {
        QMutexLocker cLock(&m_cMutex);
        m_pDevice->GetErrMsg();
    }
    emit meas_error();
}

void CMeasWorker::reportError(const QString& sText)
{
    {
        QMutexLocker cLock(&m_cMutex);
        m_sError = sText;
    }
    emit meas_error();
}
