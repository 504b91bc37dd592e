#pragma once

#include "CDeviceVisa.h"
#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CMeasSingle.h"
#include "CResultQueue.h"

#include <QSemaphore>

// The worker of the continuous-average window: drives the window's device
// object from its own thread, measures the continuous average over and over
// and queues every result, which the window takes with getData. The window
// reconfigures it, asks for zeroing and stops it through flags; errors,
// range changes and zeroing come back as signals.
class CMeasContAv : public CMeasSingle
{
    Q_OBJECT

public:
    // Bound of the result queue, and its slots shared by the class.
    static constexpr int s_iQueueSize = 10000;
    static QSemaphore freeSpace;
    static QSemaphore usedSpace;

    CMeasContAv(QObject* pParent, CDeviceVisa* pDevice);
    // Stops the run and waits for the thread to end.
    ~CMeasContAv() override;

    // Stores the configuration and marks it to be applied at the next pass;
    // pFqx may be null, which keeps the frequency-selective settings held.
    void SetupContAv(const CDeviceZrmZ::ContConfig& cConfig, CFqxSettings* pFqx);

    // The oldest result; false at once, outputs untouched, when none is queued.
    bool getData(CDeviceZrmZ::ContData& cData, CFqxMeasData& cFqxData, double& dTime, int& iCount);
    bool addData(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqxData);
    void clearBuffer() override;

protected:
    bool setupDevice() override;
    int measure(CPrecisionTimer& cTimer) override;
    void queueResult() override;
    QString configuringText() const override;
    QString timeoutText() const override;

private:
    struct Result
    {
        CDeviceZrmZ::ContData cData;
        CFqxMeasData cFqx;
    };

    CDeviceZrmZ::ContConfig m_cConfig;
    CFqxSettings m_cFqx;
    CResultQueue<Result> m_cQueue;
    Result m_cLast;
};
