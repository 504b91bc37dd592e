#pragma once

#include "CTraceWorker.h"
#include "CWidgetTrace.h"

// The worker of the trace window: the trace loop with the window's
// frequency-selective settings handed to every set-up, and with each trace
// the read-back of a frequency-selective sensor and, where the sensor
// analyses pulses, its pulse results in the mailbox (emptied at each start).
class CMeasTrace : public CTraceWorker
{
    Q_OBJECT

public:
    CMeasTrace(QObject* pParent, CDeviceVisa* pDevice);
    ~CMeasTrace() override;

    // Applied at the next pass, or at the next start; a null pFqx keeps the
    // settings handed over before.
    void SetupTrace(CDeviceZrmZ::TrcConfig& cConfig, int iPauseMs, const CFqxSettings* pFqx);
    // The pulse analysis: algorithm, high resolution, the three reference
    // levels and whether they relate to the voltage.
    void setAutoPulsePara(const CWidgetTrace::TPulseSettings& cSettings);
    // The waiting trace with its pulse and frequency-selective results and
    // its time on the measurement clock; false, arguments untouched, when none waits.
    bool getData(CDeviceZrmZ::TrcData& cTrace, CWidgetTrace::TPulseMeasData& cPulse, CFqxMeasData& cFqx,
                 double* pdTime);

    // The pulse results of a trace record as the chart takes them.
    static CWidgetTrace::TPulseMeasData pulseResults(const CDeviceZrmZ::TrcData& cData);

protected:
    bool setupDevice(const CDeviceZrmZ::TrcConfig& cConfig) override;
    int acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer) override;
    void store(const CDeviceZrmZ::TrcData& cData) override;
    void clearMailbox() override;
    QString workerName() const override { return QStringLiteral("trace"); }

private:
    CFqxSettings m_cFqxSettings;
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pMailbox;
    CWidgetTrace::TPulseMeasData m_cPulse {};
    CFqxMeasData m_cFqx {};
    CFqxMeasData m_cFqxWork {};
};
