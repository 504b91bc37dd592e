/*
 * Brackets a worker's run with connecting and releasing the sensor, and serves requests that other
 * threads leave in atomic flags. Failures are fetched with GetErrMsg() before meas_error goes out.
 */
#include "CSensorThread.h"

CSensorThread::CSensorThread(QObject* pParent, CDeviceVisa* pDevice) : QThread(pParent), m_pDevice(pDevice)
{
}

void CSensorThread::stop()
{
    m_bStop = true;
}

void CSensorThread::zero()
{
    m_bZero = true;
}

bool CSensorThread::openSensor()
{
    bool bInUse = false;
    if (!m_pDevice->device_connect(bInUse)) {
        // A sensor in use elsewhere has been reported by the device.
        if (!bInUse) {
            m_pDevice->GetErrMsg();
            emit meas_error();
        }
        return false;
    }
    if (!m_pDevice->device_firmwarecheck()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
        m_pDevice->device_disconnect();
        return false;
    }
    return true;
}

void CSensorThread::closeSensor()
{
    if (!m_pDevice->device_disconnect()) {
        m_pDevice->GetErrMsg();
        emit meas_error();
    }
}

void CSensorThread::refuseConfiguration(QMutexLocker& cLock)
{
    m_pDevice->GetErrMsg();
    // Released before the signal, since a directly connected slot that takes the same mutex would
    // deadlock.
    cLock.unlock();
    emit meas_error();
    m_bStop = true;
}

bool CSensorThread::serveZeroRequest()
{
    if (!m_bZero)
        return false;
    emit zero_begin();
    if (m_pDevice->device_zero())
        emit zero_end();
    else
        emit zero_error();
    // Cleared only after the zeroing, so requests arriving meanwhile merge into it; the measuring
    // state is requested after a failure too.
    m_bZero = false;
    m_pDevice->device_set_state(MS_MEASURING, false);
    return true;
}
