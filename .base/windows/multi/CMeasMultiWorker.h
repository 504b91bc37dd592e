#pragma once

#include "CMeasMultiBase.h"
#include "CMultiResultQueue.h"

#include <QSemaphore>

// The fields that every multi-sensor record carries besides its powers.
struct CMultiRecordHead
{
    int iChannel = 0;          // from 0, the position in the device list
    double dOffset = 0.0;      // the channel's level offset, dB
    qint64 lAvgCount = 0;      // averaging count the sensor reported
    double dAperture = 0.0;    // aperture time the sensor reported, s
    double dMinLevel = 0.0;    // the sensor's lower power limit, W
    double dTime = 0.0;        // s since all sensors were connected
};

// A multi-sensor worker with its result queue of TRecord. Each instantiation
// owns one class-wide pair of semaphores that bounds its queue.
template <typename TRecord>
class CMeasMultiWorker : public CMeasMultiBase
{
public:
    using MultiMeasData = TRecord;

    static inline QSemaphore freeSpace{CMultiResultQueue<TRecord>::s_iSlots};
    static inline QSemaphore usedSpace{0};

    // The run ends before the queue goes; the records left go, so the
    // class-wide slots they hold are free for the next worker.
    ~CMeasMultiWorker() override
    {
        finish();
        clearBuffer();
    }

    // The oldest record, its time and the number queued with it; false at
    // once, touching no output, when the queue is empty.
    bool getData(TRecord& cData, double& dTime, int& iCount)
    {
        if (!m_cQueue.take(cData, iCount))
            return false;
        dTime = cData.dTime;
        return true;
    }
    bool addData(const TRecord& cData) { return m_cQueue.add(cData); }
    void clearBuffer() { m_cQueue.clear(); }

protected:
    CMeasMultiWorker(QObject* pParent, const QVector<CDeviceVisa*>& cDevices, bool bIdentifyPass)
        : CMeasMultiBase(pParent, cDevices, bIdentifyPass), m_cQueue(freeSpace, usedSpace)
    {
    }

    void clearQueue() override { clearBuffer(); }

    // Completes cData with the channel's common fields and queues it: the
    // result of fetchChannel.
    int queueRecord(TRecord& cData, int iChannel, const CDeviceZrmZ::ContConfig& cEntry, long lCount,
                    double dAperture, CDeviceVisa& cDevice, const CPrecisionTimer& cTimer)
    {
        cData.iChannel = iChannel;
        cData.dOffset = cEntry.dOffset;
        cData.lAvgCount = lCount;
        cData.dAperture = dAperture;
        cData.dMinLevel = minLevelWatt(cDevice);
        cData.dTime = cTimer.elapsed();
        return m_cQueue.add(cData, &m_bStop) ? 0 : s_iDropped;
    }

private:
    CMultiResultQueue<TRecord> m_cQueue;
};
