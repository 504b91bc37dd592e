#pragma once

#include "CMeasMultiWorker.h"

// One result of one channel of the over-the-air multi-sensor worker.
struct COTAChannelRecord : CMultiRecordHead
{
    double dAvg1 = 0.0;        // antenna 1, W
    double dAvg2 = 0.0;        // antenna 2, W
    double dAvg3 = 0.0;        // antenna 3, W
};

// The worker of the over-the-air multi-sensor window: one three-antenna
// sensor per channel in its over-the-air single mode.
class CMeasOTAMulti : public CMeasMultiWorker<COTAChannelRecord>
{
    Q_OBJECT

public:
    CMeasOTAMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices);
    // Stops the run and waits for the thread to end.
    ~CMeasOTAMulti() override;

    // Ignored unless cConfig holds one entry per channel; every accepted call reconfigures.
    void SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig);

protected:
    bool configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry) override;
    bool initChannel(CDeviceVisa& cDevice) override;
    int fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                     const CPrecisionTimer& cTimer) override;
};
