/*
 * Measures average and peak power on several sensors through the drivers' Contav calls.
 * SetupMulti() stores settings under the mutex, takeExtraSettings() copies m_cFqx to the copy that
 * configureChannel() hands to the driver, and fetchChannel() passes a finished result to
 * queueRecord().
 */
#include "CMeasMulti.h"

#include <QMutexLocker>

CMeasMulti::CMeasMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices)
    : CMeasMultiWorker(pParent, cDevices, true)
{
}

CMeasMulti::~CMeasMulti()
{
    // Ends the run while this class's overrides still exist; the base destructor's own finish()
    // would come too late for them.
    finish();
}

void CMeasMulti::SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig, const CFqxSettings& cFqx,
                            bool bIdentOnly)
{
    if (cConfig.size() != m_iChannels)
        return;
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    m_cFqx = cFqx;
    // One flag is set and the other cleared, so a new call replaces a pending request of the other
    // kind.
    m_bReconfigure = !bIdentOnly;
    m_bIdentify = bIdentOnly;
}

void CMeasMulti::takeExtraSettings()
{
    m_cFqxInUse = m_cFqx;
}

bool CMeasMulti::configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry)
{
    return cDevice.SetupContav(cEntry, &m_cFqxInUse);
}

bool CMeasMulti::initChannel(CDeviceVisa& cDevice)
{
    return cDevice.InitContav();
}

int CMeasMulti::fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                             const CPrecisionTimer& cTimer)
{
    double dAperture = 0.0;
    long lCount = 0;
    MultiMeasData cData;
    const int iResult = cDevice.FetchContavIfReady(&cData.dAvg, &cData.dPeak, &lCount, &dAperture);
    if (iResult != 0)
        return iResult;
    return queueRecord(cData, iChannel, cEntry, lCount, dAperture, cDevice, cTimer);
}
