#pragma once

#include "CSensorThread.h"

#include <QMutex>
#include <QString>

#include <atomic>

class CPrecisionTimer;

// The run of a single-sensor worker: connects the window's device object,
// checks the firmware, then loops (set-up when the window handed in a new
// configuration, zeroing when asked, one measurement, the stop test and a
// pause of 100 ms, 1 ms in fast mode) until stopped, and disconnects. The
// derived worker supplies the mode's set-up and measurement, queues each
// result in its own bounded queue and names its texts. A run ends itself
// after a refused set-up, a failed measurement or a time-out.
class CMeasSingle : public CSensorThread
{
    Q_OBJECT

public:
    ~CMeasSingle() override;

    void SetFastMode(bool bFast);
    // Drops a stop or zero request left from an earlier run; called before start().
    void clearRequests();
    // The worker's own error text, handed out once.
    void getError(QString& sError);
    virtual void clearBuffer() = 0;

signals:
    void range_changed(double dMin, double dMax);

protected:
    CMeasSingle(QObject* pParent, CDeviceVisa* pDevice);

    // Stops the run and waits for the thread to end; a derived worker calls
    // it in its destructor, before its queue goes.
    void finish();
    void run() override;

    // Sends the held configuration; called under m_cSettingsMutex.
    virtual bool setupDevice() = 0;
    // One measurement with the device's result code; a result (code 0) is
    // then queued by queueResult.
    virtual int measure(CPrecisionTimer& cTimer) = 0;
    // Waits while the queue is full; a stop drops the result.
    virtual void queueResult() = 0;
    virtual QString configuringText() const = 0;
    virtual QString timeoutText() const = 0;
    // The sensor is set up again after every zeroing before it measures.
    virtual bool reconfigureAfterZero() const { return false; }

    QMutex m_cSettingsMutex;

private:
    // Applies a waiting configuration; false when the device refused it.
    bool applyConfiguration();
    // Queues a result, or marks the run to end after a failure.
    void handleResult(int iResult);
    // The stop test at the end of a pass, with the pause before the next one.
    bool continueAfterPause();

    QString m_sError;
    std::atomic<bool> m_bFastMode{false};
};
