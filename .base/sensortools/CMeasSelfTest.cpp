/*
 * Runs a device's self test on a worker thread and reports the outcome by signals, so the caller
 * need not wait.
 */
#include "CMeasSelfTest.h"

#include "CDeviceVisa.h"

#include <QMutexLocker>

CMeasSelfTest::CMeasSelfTest(QObject* pParent, CDeviceVisa* pcDevice) : QThread(pParent), m_pcDevice(pcDevice) {}

void CMeasSelfTest::getError(QString& sErr)
{
    QMutexLocker cLock(&m_cErrMutex);
    sErr = m_sErrMsg;
    m_sErrMsg.clear();
}

void CMeasSelfTest::run()
{
    bool bInUse = false;
    // Without a connection there is nothing to test or disconnect, so the thread ends here.
    if (!m_pcDevice->device_connect(bInUse)) {
        if (!bInUse)
            m_pcDevice->GetErrMsg();
        emit meas_error();
        return;
    }
    QString sReport;
    if (m_pcDevice->device_selftest(sReport)) {
        emit meas_ok(sReport);
    } else {
        {
            QMutexLocker cLock(&m_cErrMutex);
            m_pcDevice->GetErrMsg();
        }
        emit meas_error();
    }
    // Reached after a passed and a failed test alike, so the connection is given up either way.
    if (!m_pcDevice->device_disconnect()) {
        m_pcDevice->GetErrMsg();
        emit meas_error();
    }
}
