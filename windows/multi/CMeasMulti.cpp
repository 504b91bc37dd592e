#include "CMeasMulti.h"

#include <QMutexLocker>

QSemaphore CMeasMulti::freeSpace(CMultiResultQueue<CMeasMulti::MultiMeasData>::s_iSlots);
QSemaphore CMeasMulti::usedSpace(0);

CMeasMulti::CMeasMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices)
    : CMeasMultiBase(pParent, cDevices, true), m_cQueue(freeSpace, usedSpace)
{
}

void CMeasMulti::SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig, const CFqxSettings& cFqx,
                            bool bIdentOnly)
{
    if (cConfig.size() != m_iChannels)
        return;
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    m_cFqx = cFqx;
    m_bReconfigure = !bIdentOnly;
    m_bIdentify = bIdentOnly;
}

bool CMeasMulti::getData(MultiMeasData& cData, double& dTime, int& iCount)
{
    if (!m_cQueue.take(cData, iCount))
        return false;
    dTime = cData.dTime;
    return true;
}

bool CMeasMulti::addData(const MultiMeasData& cData)
{
    return m_cQueue.add(cData);
}

void CMeasMulti::clearBuffer()
{
    m_cQueue.clear();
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
    double dAverage = 0.0, dPeak = 0.0, dAperture = 0.0;
    long lCount = 0;
    const int iResult = cDevice.FetchContavIfReady(&dAverage, &dPeak, &lCount, &dAperture);
    if (iResult != 0)
        return iResult;
    MultiMeasData cData;
    cData.iChannel = iChannel;
    cData.dAvg = dAverage;
    cData.dPeak = dPeak;
    cData.dOffset = cEntry.dOffset;
    cData.lAvgCount = lCount;
    cData.dAperture = dAperture;
    cData.dMinLevel = minLevelWatt(cDevice);
    cData.dTime = cTimer.elapsed();
    return m_cQueue.add(cData, &m_bStop) ? 0 : s_iDropped;
}
