#pragma once

#include "CMeasMultiBase.h"
#include "CMultiResultQueue.h"

#include <QSemaphore>

// The worker of the over-the-air multi-sensor window: one three-antenna
// sensor per channel in its over-the-air single mode.
class CMeasOTAMulti : public CMeasMultiBase
{
    Q_OBJECT

public:
    // One result of one channel.
    struct MultiMeasData
    {
        int iChannel = 0;          // from 0
        double dAvg1 = 0.0;        // antenna 1, W
        double dAvg2 = 0.0;        // antenna 2, W
        double dAvg3 = 0.0;        // antenna 3, W
        double dOffset = 0.0;      // the channel's level offset, dB
        qint64 lAvgCount = 0;
        double dAperture = 0.0;    // s
        double dMinLevel = 0.0;    // W
        double dTime = 0.0;        // s since all sensors were connected
    };

    static QSemaphore freeSpace;
    static QSemaphore usedSpace;

    CMeasOTAMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices);

    // Ignored unless cConfig holds one entry per channel; every accepted call reconfigures.
    void SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig);

    bool getData(MultiMeasData& cData, double& dTime, int& iCount);
    bool addData(const MultiMeasData& cData);
    void clearBuffer();

protected:
    bool configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry) override;
    bool initChannel(CDeviceVisa& cDevice) override;
    int fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                     const CPrecisionTimer& cTimer) override;
    void clearQueue() override { clearBuffer(); }

private:
    CMultiResultQueue<MultiMeasData> m_cQueue;
};
