#pragma once

#include <QMutex>
#include <QString>
#include <QThread>

class CDeviceVisa;

// The sensor self test, in its own thread, on the sensor window's device
// object: connect, run the test, disconnect. meas_ok(report) when the test
// ran, meas_error() for every step that failed (the disconnect too, also
// after a meas_ok). The device writes its own error report to the log.
class CMeasSelfTest : public QThread
{
    Q_OBJECT

public:
    CMeasSelfTest(QObject* pParent, CDeviceVisa* pcDevice);

    void getError(QString& sErr);

signals:
    void meas_error();
    void meas_ok(QString sReport);

protected:
    void run() override;

private:
    CDeviceVisa* m_pcDevice;
    QString m_sErrMsg;
    QMutex m_cErrMutex;
};
