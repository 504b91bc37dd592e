#pragma once

#include "CDeviceVisa.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

// Zeroes the sensors of the selected channels while the window's measurement
// is stopped: connects them, starts zeroing on each, polls every 100 ms and
// disconnects each sensor in the pass in which its zeroing completes. Every
// pass reports one character per channel: "0" not selected or complete, "1"
// zeroing, "E" failed. Ends with meas_ok, or meas_error after a set-up
// failure or after 20000 ms on the program clock.
class CMeasZeroMulti : public QThread
{
    Q_OBJECT

public:
    CMeasZeroMulti(QObject* pParent, QVector<CDeviceVisa*>& cDevices, QVector<bool> cSelect);
    // Waits for run() to end, which it does by itself within the limit.
    ~CMeasZeroMulti() override;

    void getError(QString& sError);

signals:
    void meas_error();
    void meas_ok();
    void meas_update_state(QString sRunState);

protected:
    void run() override;

private:
    void reportDeviceError(CDeviceVisa& cDevice);
    void disconnectSelected(int iCount);

    const QVector<CDeviceVisa*> m_cDevices;
    const QVector<bool> m_cSelect;
    QMutex m_cErrorMutex;
    QString m_sError;
};

// The same thread for the over-the-air multi-sensor window.
class CMeasZeroOTAMulti : public CMeasZeroMulti
{
    Q_OBJECT

public:
    using CMeasZeroMulti::CMeasZeroMulti;
};
