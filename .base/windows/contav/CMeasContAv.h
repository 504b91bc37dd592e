#pragma once

#include "CDeviceVisa.h"
#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CMeasSingleQueued.h"

// One queued result of the continuous-average worker.
struct CContAvResult
{
    CDeviceZrmZ::ContData cData;
    CFqxMeasData cFqx;
};

// The worker of the continuous-average window: drives the window's device
// object from its own thread, measures the continuous average over and over
// and queues every result, which the window takes with getData. The window
// reconfigures it, asks for zeroing and stops it through flags; errors,
// range changes and zeroing come back as signals.
class CMeasContAv : public CMeasSingleQueued<CContAvResult>
{
    Q_OBJECT

public:
    CMeasContAv(QObject* pParent, CDeviceVisa* pDevice);
    // Stops the run and waits for the thread to end.
    ~CMeasContAv() override;

    // Stores the configuration and marks it to be applied at the next pass;
    // pFqx may be null, which keeps the frequency-selective settings held.
    void SetupContAv(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqx);

    // The oldest result; false at once, outputs untouched, when none is queued.
    bool getData(CDeviceZrmZ::ContData& cData, CFqxMeasData& cFqxData, double& dTime, int& iCount);
    bool addData(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqxData);

protected:
    bool setupDevice() override;
    int measure(CPrecisionTimer& cTimer) override;
    QString configuringText() const override;
    QString timeoutText() const override;

private:
    CFqxSettings m_cFqx;
};
