#pragma once

#include "CFqxSettings.h"
#include "CMeasMultiBase.h"
#include "CMultiResultQueue.h"

#include <QSemaphore>

// The worker of the multi-channel window: one continuous-average measurement
// per channel in use, each result queued as its channel's record.
class CMeasMulti : public CMeasMultiBase
{
    Q_OBJECT

public:
    // One result of one channel.
    struct MultiMeasData
    {
        int iChannel = 0;          // from 0, the position in the device list
        double dAvg = 0.0;         // average power, W
        double dPeak = 0.0;        // peak power, W
        double dOffset = 0.0;      // the channel's level offset, dB
        qint64 lAvgCount = 0;      // averaging count the sensor reported
        double dAperture = 0.0;    // aperture time the sensor reported, s
        double dMinLevel = 0.0;    // the sensor's lower power limit, W
        double dTime = 0.0;        // s since all sensors were connected
    };

    static QSemaphore freeSpace;
    static QSemaphore usedSpace;

    CMeasMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices);

    // Ignored unless cConfig holds one entry per channel. bIdentOnly asks only
    // for the identify marks of the channels to be shown again.
    void SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig, const CFqxSettings& cFqx, bool bIdentOnly);

    bool getData(MultiMeasData& cData, double& dTime, int& iCount);
    bool addData(const MultiMeasData& cData);
    void clearBuffer();

protected:
    void takeExtraSettings() override;
    bool configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry) override;
    bool initChannel(CDeviceVisa& cDevice) override;
    int fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                     const CPrecisionTimer& cTimer) override;
    void clearQueue() override { clearBuffer(); }

private:
    CFqxSettings m_cFqx;       // shared, under the settings mutex
    CFqxSettings m_cFqxInUse;  // the worker's copy
    CMultiResultQueue<MultiMeasData> m_cQueue;
};
