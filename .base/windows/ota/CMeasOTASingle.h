#pragma once

#include "CDeviceVisa.h"
#include "CMeasSingleQueued.h"

// The worker of the over-the-air single-sensor window: measures the three
// antenna powers of one three-antenna sensor over and over through the
// window's device object and queues every result, which the window takes
// with getData. After each zeroing the sensor is set up again before it
// measures.
class CMeasOTASingle : public CMeasSingleQueued<CDeviceZrmZ::ContData3Ch>
{
    Q_OBJECT

public:
    CMeasOTASingle(QObject* pParent, CDeviceVisa* pDevice);
    // Stops the run and waits for the thread to end.
    ~CMeasOTASingle() override;

    // Stores the configuration and marks it to be applied at the next pass.
    void SetupContAv(const CDeviceZrmZ::ContConfig& cConfig);

    // The oldest result and the number queued with it; false at once,
    // outputs untouched, when none is queued.
    bool getData(CDeviceZrmZ::ContData3Ch& cData, double& dTime, int& iCount);
    bool addData(const CDeviceZrmZ::ContData3Ch& cData);

protected:
    bool setupDevice() override;
    int measure(CPrecisionTimer& cTimer) override;
    QString configuringText() const override;
    QString timeoutText() const override;
    bool reconfigureAfterZero() const override { return true; }
};
