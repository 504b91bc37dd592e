/*
 * Supplies the device calls and the result record for the shared loop, using the over-the-air
 * single mode. SetupMulti hands over a configuration, the run turns each fetched result into a
 * record and queues it, and getData takes the records out one at a time.
 */
#include "CMeasOTAMulti.h"

#include <QMutexLocker>

// Static, so every instance counts on the same two semaphores: all slots start free and none used.
QSemaphore CMeasOTAMulti::freeSpace(CMultiResultQueue<CMeasOTAMulti::MultiMeasData>::s_iSlots);
QSemaphore CMeasOTAMulti::usedSpace(0);

CMeasOTAMulti::CMeasOTAMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices)
    : CMeasMultiBase(pParent, cDevices, false), m_cQueue(freeSpace, usedSpace)
{
}

void CMeasOTAMulti::SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig)
{
    if (cConfig.size() != m_iChannels)
        return;
    // The configuration and its flag change under one lock, so a pass cannot take the request with
    // the old settings.
    QMutexLocker cLock(&m_cSettingsMutex);
    m_cConfig = cConfig;
    m_bReconfigure = true;
}

bool CMeasOTAMulti::getData(MultiMeasData& cData, double& dTime, int& iCount)
{
    if (!m_cQueue.take(cData, iCount))
        return false;
    dTime = cData.dTime;
    return true;
}

bool CMeasOTAMulti::addData(const MultiMeasData& cData)
{
    return m_cQueue.add(cData);
}

void CMeasOTAMulti::clearBuffer()
{
    m_cQueue.clear();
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
    double dAnt1 = 0.0, dAnt2 = 0.0, dAnt3 = 0.0, dAperture = 0.0;
    long lCount = 0;
    const int iResult = cDevice.FetchOTASingleIfReady(&dAnt1, &dAnt2, &dAnt3, &lCount, &dAperture);
    if (iResult != 0)
        return iResult;
    MultiMeasData cData;
    cData.iChannel = iChannel;
    cData.dAvg1 = dAnt1;
    cData.dAvg2 = dAnt2;
    cData.dAvg3 = dAnt3;
    cData.dOffset = cEntry.dOffset;
    cData.lAvgCount = lCount;
    cData.dAperture = dAperture;
    cData.dMinLevel = minLevelWatt(cDevice);
    cData.dTime = cTimer.elapsed();
    // Passing the stop flag lets a full queue give up on a stop instead of holding the thread.
    return m_cQueue.add(cData, &m_bStop) ? 0 : s_iDropped;
}
