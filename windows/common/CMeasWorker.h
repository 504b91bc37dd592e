#pragma once

#include "CDeviceVisa.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class CPrecisionTimer;

// The frame of the workers that hand their window one result at a time: the
// run from connecting to disconnecting the window's device object, the stop
// and zero requests, the reconfigure flag with the configuration copy under
// the mutex, the one-place mailbox (iNewData) and the error text.
//
// A pass applies a waiting configuration (configure(), under the mutex),
// serves a zero request, measures when no result waits (measure()) and
// pauses pauseMs(). A refused configuration ends the run; what a failed
// measurement does is the derived worker's. The derived destructor must call
// stopAndWait() so that run() never outlives the derived members.
class CMeasWorker : public QThread
{
    Q_OBJECT

public:
    CMeasWorker(QObject* pParent, CDeviceVisa* pDevice);
    ~CMeasWorker() override;

    // Sets the stop flag without waiting for a set-up in progress; the loop
    // ends after its pass and disconnects the sensor.
    void stop();
    // Serves a zeroing at the next pass of a running loop; a request made
    // before a start is dropped by startRun().
    void zero();
    // Clears the stop and zero requests and the mailbox, then starts the thread.
    void startRun(QThread::Priority ePriority = QThread::InheritPriority);
    // The worker's own error text, handed out once.
    void getError(QString& sText);
    bool hasResult();

signals:
    void data_available();
    void meas_error();
    void settings_applied();
    void zero_begin();
    void zero_end();
    void zero_error();

protected:
    void run() override;
    void stopAndWait();

    // Applies the configuration copy to the sensor; called with the mutex held.
    virtual bool configure() = 0;
    // After a configuration was applied, the mutex released.
    virtual void configured() {}
    // One measurement into the mailbox: publish() or measurementFailed().
    virtual void measure(CPrecisionTimer& cTimer) = 0;
    virtual int pauseMs() const = 0;
    virtual QString workerName() const = 0;
    // The sensor is connected and prepared, before the first pass.
    virtual void connected() {}
    // After the last pass, before the sensor is disconnected.
    virtual void loopEnded() {}

    // Stores a result under the mutex, counts it and raises data_available.
    void publish(const std::function<void()>& fnStore);
    // The device's texts to the log, then meas_error; the run goes on.
    void measurementFailed();
    // Stores an error text of the worker's own and raises meas_error.
    void reportError(const QString& sText);
    // Copies the waiting result out under the mutex and frees the mailbox;
    // false, fnCopy not called, when none waits.
    bool takeResult(const std::function<void()>& fnCopy);
    // Marks a configuration to be applied at the next pass; call with the mutex held.
    void markReconfigure() { m_bReconfigure = true; }

    CDeviceVisa* const m_pDevice;
    QMutex m_cMutex;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bReconfigure{false};
    std::atomic<bool> m_bZero{false};
    int m_iNewData = 0;

private:
    // False when a refused configuration ends the run.
    bool applyConfiguration();
    void serveZeroRequest();
    void loop();

    QString m_sError;
};
