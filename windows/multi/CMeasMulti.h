#pragma once

#include "CFqxSettings.h"
#include "CMeasMultiWorker.h"

// One result of one channel of the multi-channel worker.
struct CMultiChannelRecord : CMultiRecordHead
{
    double dAvg = 0.0;         // average power, W
    double dPeak = 0.0;        // peak power, W
};

// The worker of the multi-channel window: one continuous-average measurement
// per channel in use, each result queued as its channel's record.
class CMeasMulti : public CMeasMultiWorker<CMultiChannelRecord>
{
    Q_OBJECT

public:
    CMeasMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices);
    // Stops the run and waits for the thread to end.
    ~CMeasMulti() override;

    // Ignored unless cConfig holds one entry per channel. bIdentOnly asks only
    // for the identify marks of the channels to be shown again. A call replaces
    // the request not served yet, but a settings request keeps one that ends
    // every mark.
    void SetupMulti(const QVector<CDeviceZrmZ::ContConfig>& cConfig, const CFqxSettings& cFqx, bool bIdentOnly);

protected:
    void takeExtraSettings() override;
    bool configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry) override;
    bool initChannel(CDeviceVisa& cDevice) override;
    int fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                     const CPrecisionTimer& cTimer) override;

private:
    CFqxSettings m_cFqx;       // shared, under the settings mutex
    CFqxSettings m_cFqxInUse;  // the worker's copy
};
