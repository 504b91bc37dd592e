#pragma once

#include "CMeasWorker.h"
#include "CTraceAutoAdjust.h"
#include "CTriggerLevelCheck.h"

#include <QDateTime>

#include <memory>

// The trace loop that the trace workers share, on the worker frame: a pass
// serves an arm request (trigger()), then an automatic adjustment
// (RequestAutoSet(), which drops a configuration waiting before it) or else
// a waiting configuration, with the test of the sensor's trigger values;
// zeroing; and measures one trace when the window has taken the last one,
// no adjustment ran since the last configuration and, in the single trigger
// mode (3), no trace was delivered since the last configuration or arm
// request. Each pass sleeps 25 ms, each measurement waits the acquisition
// pause first. The trace is aborted before the disconnect.
//
// The adjustment holds the mutex only to copy the configuration: a
// configuration handed over meanwhile is applied at the next pass, a stop
// ends the run after it.
//
// Measurement codes: 0 a trace (with another point count than configured:
// the error text and meas_error, the trace dropped), 3 no trigger (the error
// text emptied, no_trigger with the arm time), 2 and 5 meas_error, 4 and 6
// nothing, 1 and every other code meas_error and the end of the run.
class CTraceWorker : public CMeasWorker
{
    Q_OBJECT

public:
    typedef TraceAutoSetConfig AutoSetConfig;

    ~CTraceWorker() override;

    // A single-mode trace more; served at the next pass of a running loop.
    void trigger();
    // An automatic adjustment at the next pass of a running loop.
    void RequestAutoSet();

    // The automatic adjustment on the connected sensor with the stored
    // configuration; a result code (CTraceAutoAdjust).
    int AutoAdjust(AutoSetConfig& cResult);

    // x rounded half away from zero, through a signed 32-bit integer.
    static double _round(double x);

signals:
    void autoset_finished(double dLevelMin, double dLevelMax, double dTrigLevel, double dTraceTime,
                          bool bAutoTrigger, double dDropoutTime);
    void autoset_failed();
    void no_trigger(QDateTime cLastArmed);
    void trigger_changed(double dLevel, double dMin, double dMax);

protected:
    // pszConfiguring: the first log line of a set-up.
    CTraceWorker(QObject* pParent, CDeviceVisa* pDevice, const TraceAdjustTexts& cTexts,
                 const char* pszConfiguring);

    // The device's set-up of the stored configuration, with the mutex held.
    virtual bool setupDevice(const CDeviceZrmZ::TrcConfig& cConfig) = 0;
    // One trace of the device into cData, abandoned when the stop or the
    // reconfigure flag is set.
    virtual int acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer) = 0;
    // Fills the mailbox with a delivered trace; the mutex is held.
    virtual void store(const CDeviceZrmZ::TrcData& cData) = 0;
    // At each start, before the requests made before it are dropped.
    virtual void clearMailbox() {}

    bool configure() override;
    void configured() override;
    void measure(CPrecisionTimer& cTimer) override;
    int pauseMs() const override { return 25; }
    void runStarting() override;
    bool serveRequests() override;
    bool measureDue() override;
    void runEnding() override;

    // Stores a configuration and the acquisition pause; call with the mutex held.
    void storeConfig(const CDeviceZrmZ::TrcConfig& cConfig, int iPauseMs);

    CDeviceZrmZ::TrcConfig m_cConfig; // under the mutex

private:
    void finishAdjustment(int iCode, const AutoSetConfig& cResult, double dOffset);

    const TraceAdjustTexts m_cTexts;
    const char* const m_pszConfiguring;
    int m_iURate = 0; // ms, under the mutex
    std::atomic<bool> m_bTrigger{false};
    std::atomic<bool> m_bAutoSet{false};

    // The state of one run, in the worker thread.
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pWork;
    QDateTime m_cLastArmed;
    bool m_bAdjusted = false;
    bool m_bDelivered = false;
    CTriggerLevelCheck m_cTriggerCheck;
};
