#pragma once

#include "CDeviceVisa.h"
#include "CFqxMeasRecords.h"
#include "CFqxSettings.h"
#include "CResultQueue.h"

#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>

// The worker of the continuous-average window: drives the window's device
// object from its own thread, measures the continuous average over and over
// and queues every result, which the window takes with getData. The window
// reconfigures it, asks for zeroing and stops it through flags; errors,
// range changes and zeroing come back as signals.
class CMeasContAv : public QThread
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
    void zero();
    void stop();
    void SetFastMode(bool bFast);
    // Drops a stop or zero request left from an earlier run; called before start().
    void clearRequests();

    // The oldest result; false at once, outputs untouched, when none is queued.
    bool getData(CDeviceZrmZ::ContData& cData, CFqxMeasData& cFqxData, double& dTime, int& iCount);
    bool addData(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqxData);
    void clearBuffer();
    // The worker's own error text, handed out once.
    void getError(QString& sError);

signals:
    void meas_error();
    void settings_applied();
    void range_changed(double dMin, double dMax);
    void zero_begin();
    void zero_end();
    void zero_error();

protected:
    void run() override;

private:
    struct Result
    {
        CDeviceZrmZ::ContData cData;
        CFqxMeasData cFqx;
    };

    // Applies a waiting configuration; false when the device refused it.
    bool applyConfiguration();
    void serveZeroRequest();
    // Queues a result, or marks the run to end after a failure.
    void handleResult(int iResult, const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqx);
    // The stop test at the end of a pass, with the pause before the next one.
    bool continueAfterPause();

    CDeviceZrmZ::ContConfig m_cConfig;
    CFqxSettings m_cFqx;
    CDeviceVisa* m_pDevice;
    QString m_sError;
    QMutex m_cSettingsMutex;
    std::atomic<bool> m_bStop{false};
    CResultQueue<Result> m_cQueue;
    std::atomic<bool> m_bReconfigure{false};
    std::atomic<bool> m_bFastMode{false};
    std::atomic<bool> m_bZero{false};
};
