#pragma once

#include "CSensorThread.h"

#include <QMutex>
#include <QString>

#include <functional>

class CPrecisionTimer;

// The frame of the workers that hand their window one result at a time: the
// run from connecting to disconnecting the window's device object, the stop
// and zero requests, the reconfigure flag with the configuration copy under
// the mutex, the one-place mailbox (iNewData) and the error text.
//
// A pass serves the derived worker's own requests (serveRequests()), applies
// a waiting configuration (configure(), under the mutex), serves a zero
// request, measures when no result waits and measureDue() agrees (measure())
// and pauses pauseMs(). A refused configuration ends the run; what a failed
// measurement does is the derived worker's. runStarting() and runEnding()
// frame the passes of a connected run. The derived destructor must call
// stopAndWait() so that run() never outlives the derived members.
class CMeasWorker : public CSensorThread
{
    Q_OBJECT

public:
    CMeasWorker(QObject* pParent, CDeviceVisa* pDevice);
    ~CMeasWorker() override;

    // Clears the stop and zero requests (a zeroing asked for before the
    // start is dropped) and the mailbox, then starts the thread.
    void startRun(QThread::Priority ePriority = QThread::InheritPriority);
    // The worker's own error text, handed out once.
    void getError(QString& sText);
    bool hasResult();

signals:
    void data_available();
    // After each connection: the firmware that the sensor reports ("SW Build").
    void sensor_firmware(QString sFirmware);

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
    // Once connected and set to the measuring state, before the first pass.
    virtual void runStarting() {}
    // At the start of a pass; true when what it served takes the place of
    // the pass's configuration step.
    virtual bool serveRequests() { return false; }
    // Whether the pass measures, asked only when no result waits.
    virtual bool measureDue() { return true; }
    // After the last pass, before the disconnect.
    virtual void runEnding() {}

    // Stores a result under the mutex, counts it and raises data_available.
    void publish(const std::function<void()>& fnStore);
    // The device's texts to the log, then meas_error; the run goes on.
    void measurementFailed();
    // Stores an error text of the worker's own and raises meas_error.
    void reportError(const QString& sText);
    // Empties the error text.
    void clearError();
    // Copies the waiting result out under the mutex and frees the mailbox;
    // false, fnCopy not called, when none waits.
    bool takeResult(const std::function<void()>& fnCopy);
    // Marks a configuration to be applied at the next pass; call with the mutex held.
    void markReconfigure() { m_bReconfigure = true; }

    QMutex m_cMutex;
    int m_iNewData = 0;

private:
    // False when a refused configuration ends the run.
    bool applyConfiguration();
    void loop();

    QString m_sError;
};
