/*
 * Measures three average powers per sensor through the drivers' OTASingle calls. SetupMulti()
 * leaves the settings and a reconfigure flag under the mutex, and fetchChannel() turns one
 * finished driver result into one queued record.
 */
#include "CMeasOTAMulti.h"

#include <QMutexLocker>

CMeasOTAMulti::CMeasOTAMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices)
    : CMeasMultiWorker(pParent, cDevices, false)
{
}

CMeasOTAMulti::~CMeasOTAMulti()
{
    // The thread calls this class's overrides, so it has to end before they are gone.
    finish();
}

void CMeasOTAMulti::SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig)
{
    if (cConfig.size() != m_iChannels)
        return;
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    m_bReconfigure = true;
}

bool CMeasOTAMulti::configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry)
{
    return cDevice.SetupOTASingle(cEntry);
}

bool CMeasOTAMulti::initChannel(CDeviceVisa& cDevice)
{
    return cDevice.InitOTASingle();
}

int CMeasOTAMulti::fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                                const CPrecisionTimer& cTimer)
{
    double dAperture = 0.0;
    long lCount = 0;
    MultiMeasData cData;
    const int iResult = cDevice.FetchOTASingleIfReady(&cData.dAvg1, &cData.dAvg2, &cData.dAvg3, &lCount, &dAperture);
    // A non-zero result goes back unchanged and nothing is queued, so cData never leaves here half
    // filled.
    if (iResult != 0)
        return iResult;
    return queueRecord(cData, iChannel, cEntry, lCount, dAperture, cDevice, cTimer);
}
