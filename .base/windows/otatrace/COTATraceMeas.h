#pragma once

#include "CTraceWorker.h"

// The worker of the three-antenna trace window: the trace loop, each trace
// handed over whole.
class COTATraceMeas : public CTraceWorker
{
    Q_OBJECT

public:
    COTATraceMeas(QObject* pParent, CDeviceVisa* pDevice);
    ~COTATraceMeas() override;

    // Applied at the next pass, or at the next start.
    void SetupTrace(CDeviceZrmZ::TrcConfig& cCfg, int iURate);
    // The waiting trace and its time on the measurement clock; false,
    // arguments untouched, when none waits.
    bool getData(CDeviceZrmZ::TrcData& cTrace, double* pdTime);

protected:
    bool setupDevice(const CDeviceZrmZ::TrcConfig& cConfig) override;
    int acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer) override;
    void store(const CDeviceZrmZ::TrcData& cData) override;
    QString workerName() const override { return QStringLiteral("OTA trace"); }

private:
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pData;
};
