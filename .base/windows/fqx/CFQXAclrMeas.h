#pragma once

#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CMeasWorker.h"
#include "CResultQueue.h"

#include <QSemaphore>

#include <atomic>

// The worker of the ACLR window: measures the channel, adjacent and
// alternate channel powers of the frequency-selective sensor as fast as the
// sensor delivers and queues every result with the sensor state read back
// beside it. It raises no signal per result: the window's poll drains the
// queue. A new configuration drops the results queued before it. A
// measurement time-out is reported and the run goes on; a failed measurement
// ends it.
class CFQXAclrMeas : public CMeasWorker
{
    Q_OBJECT

public:
    // Bound of the result queue, and its slots shared by the class.
    static constexpr int s_iQueueSize = 10000;
    static QSemaphore freeSpace;
    static QSemaphore usedSpace;

    CFQXAclrMeas(QObject* pParent, CDeviceVisa* pDevice);
    ~CFQXAclrMeas() override;

    // Applied at the next pass, or at the next start. A null pFqxSettings
    // keeps the settings copied before; the resolution filter and bandwidth
    // always come from cNewConfig.
    void SetupACLR(FqxAclrConfig& cNewConfig, CFqxSettings const* pFqxSettings);
    // The configuration held for the next set-up.
    FqxAclrConfig configuration();
    CFqxSettings fqxSettings();
    // 1 ms instead of 100 ms between measurements.
    void SetFastMode(bool bFast) { m_bFastMode = bFast; }

    // Queues a result; waits while the queue is full. Always true.
    bool addData(FqxAclrData const& cResult, CFqxMeasData const& cState);
    // The oldest result and the number queued with it; false at once,
    // outputs untouched, when none is queued.
    bool getData(FqxAclrData& cResult, CFqxMeasData& cState, int& iCount);
    void clearBuffer();

protected:
    bool configure() override;
    void runStarting() override { clearBuffer(); }
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return m_bFastMode ? 1 : 100; }
    QString workerName() const override { return QStringLiteral("FQX ACLR"); }

private:
    struct Result
    {
        FqxAclrData cData;
        CFqxMeasData cState;
    };

    FqxAclrConfig m_cConfig;
    CFqxSettings m_cFqxSettings;
    std::atomic<bool> m_bFastMode{false};
    CResultQueue<Result> m_cQueue;
    Result m_cLast;
};
