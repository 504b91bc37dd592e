#include "CMeasWorker.h"

#include "CClock.h"
#include "CPrecisionTimer.h"
#include "Tracer.h"

#include <QMutexLocker>

CMeasWorker::CMeasWorker(QObject* pParent, CDeviceVisa* pDevice) : CSensorThread(pParent, pDevice)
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
    if (!openSensor())
        return;
    QString sFirmware;
    m_pDevice->device_read_info(QStringLiteral("SW Build"), sFirmware);
    emit sensor_firmware(sFirmware);
    m_pDevice->device_set_state(MS_MEASURING, false);
    runStarting();
    loop();
    runEnding();
    closeSensor();
    Tracer::Debug(QStringLiteral("%1 measurement ended.").arg(workerName()));
}

void CMeasWorker::loop()
{
    CPrecisionTimer cTimer;
    cTimer.start();
    do {
        if (!serveRequests() && !applyConfiguration())
            return;
        serveZeroRequest();
        if (!hasResult() && measureDue())
            measure(cTimer);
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
            refuseConfiguration(cLock);
            return false;
        }
        m_bReconfigure = false;
    }
    configured();
    emit settings_applied();
    return true;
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

void CMeasWorker::clearError()
{
    QMutexLocker cLock(&m_cMutex);
    m_sError.clear();
}
