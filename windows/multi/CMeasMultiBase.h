#pragma once

#include "CDeviceVisa.h"
#include "CPrecisionTimer.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

// The measurement loop that the multi-sensor workers share: it connects the
// sensor of every channel in use, configures each, then keeps each sensor
// measuring and queues every result as soon as its sensor has one, one record
// per channel result. The workers supply the device calls and the record.
//
// The window clears the stop flag with resetStop() before QThread::start, so a
// stop right after Start is not lost; run() leaves the flag alone.
//
// Every class of the chain stops and joins the run in its destructor
// (finish), so that the run never meets a part already destroyed.
class CMeasMultiBase : public QThread
{
    Q_OBJECT

public:
    ~CMeasMultiBase() override;

    void stop();
    void resetStop();
    // Hands out the error text and empties it.
    void getError(QString& sError);
    // The configuration last handed over.
    QVector<CDeviceZrmZ::ContConfig> getConfig();

signals:
    void data_available();
    void meas_error();
    void settings_applied();
    // An identify request has been served and marked the sensor of a channel
    // in use.
    void identify_marked();

protected:
    CMeasMultiBase(QObject* pParent, const QVector<CDeviceVisa*>& cDevices, bool bIdentifyPass);

    // Results of fetchChannel besides the device's own codes.
    static constexpr int s_iDropped = -1; // stopping with a full queue: the record was dropped

    // Called under the settings mutex when a pass takes a new copy of the configuration.
    virtual void takeExtraSettings() {}
    virtual bool configureChannel(CDeviceVisa& cDevice, const CDeviceZrmZ::ContConfig& cEntry) = 0;
    virtual bool initChannel(CDeviceVisa& cDevice) = 0;
    // 0 a record was queued, 4 or 5 no result yet, s_iDropped, else a failure.
    virtual int fetchChannel(CDeviceVisa& cDevice, int iChannel, const CDeviceZrmZ::ContConfig& cEntry,
                             const CPrecisionTimer& cTimer) = 0;
    virtual void clearQueue() = 0;

    void run() override;
    // Stops the run and waits for the thread to end; idempotent.
    void finish();

    // The sensor's lower power limit in W.
    static double minLevelWatt(CDeviceVisa& cDevice);

    const QVector<CDeviceVisa*> m_cDevices;
    const int m_iChannels;
    QMutex m_cSettingsMutex; // configuration, extra settings, mark shown, error text
    QVector<CDeviceZrmZ::ContConfig> m_cConfig;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bReconfigure{false};
    std::atomic<bool> m_bIdentify{false};
    // A sensor in use shows an identify mark, or gets one in the pass under way.
    bool m_bMarkShown = false;
    QString m_sError;

private:
    void setError(const QString& sError);
    void reportDeviceError(CDeviceVisa& cDevice);
    // Connects every channel in use; false when the run must end.
    bool connectAll(const QVector<CDeviceZrmZ::ContConfig>& cConfig, QVector<bool>& cConnected);
    void disconnectConnected(QVector<bool>& cConnected, bool bReport);

    const bool m_bIdentifyPass;
};
