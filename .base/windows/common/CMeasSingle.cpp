#include "CMeasSingle.h"

#include "CClock.h"
#include "CPrecisionTimer.h"
#include "Tracer.h"

#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double s_dRangeStep = 0.001; // dB a range end must move to be announced

} // namespace

CMeasSingle::CMeasSingle(QObject* pParent, CDeviceVisa* pDevice) : CSensorThread(pParent, pDevice)
{
}

CMeasSingle::~CMeasSingle()
{
    finish();
}

void CMeasSingle::finish()
{
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        m_bStop = true;
    }
    wait();
}

void CMeasSingle::SetFastMode(bool bFast)
{
    m_bFastMode = bFast;
}

void CMeasSingle::clearRequests()
{
    m_bStop = false;
    m_bZero = false;
}

void CMeasSingle::getError(QString& sError)
{
    QMutexLocker cLock(&m_cSettingsMutex);
    sError = m_sError;
    m_sError.clear();
}

void CMeasSingle::run()
{
    CPrecisionTimer cTimer;
    Tracer::Debug(QStringLiteral("Starting continuous measurement..."));

    if (!openSensor())
        return;

    // A stop or zero request made since start() stays pending.
    clearBuffer();
    m_pDevice->device_set_state(MS_MEASURING, false);
    emit range_changed(m_pDevice->getCacheMinLevel(), m_pDevice->getCacheMaxLevel());
    cTimer.start();

    for (;;) {
        if (!applyConfiguration())
            break;
        if (serveZeroRequest() && reconfigureAfterZero()) {
            m_bReconfigure = true;
            continue;
        }
        handleResult(measure(cTimer));
        if (!continueAfterPause())
            break;
    }

    closeSensor();
}

bool CMeasSingle::applyConfiguration()
{
    double dMin = 0.0;
    double dMax = 0.0;
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        if (!m_bReconfigure)
            return true;
        Tracer::Debug(configuringText());
        clearBuffer();
        dMin = m_pDevice->getCacheMinLevel();
        dMax = m_pDevice->getCacheMaxLevel();
        if (!setupDevice()) {
            refuseConfiguration(cLock);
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

void CMeasSingle::handleResult(int iResult)
{
    switch (iResult) {
    case 0:
        queueResult();
        return;
    case 2:
    case 5:
        m_bStop = true;
        {
            QMutexLocker cLock(&m_cSettingsMutex);
            m_sError = timeoutText();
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

bool CMeasSingle::continueAfterPause()
{
    {
        QMutexLocker cLock(&m_cSettingsMutex);
        if (m_bStop) {
            m_bStop = false;
            return false;
        }
    }
    CClock::sleepMs(m_bFastMode ? 1 : 100);
    return true;
}
