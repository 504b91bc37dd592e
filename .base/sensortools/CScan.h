#pragma once

#include "CInstrConfig.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class CDeviceVisa;
class CSensorDb;

// The sensor scan: lists the legacy USB sensors that the driver reports and
// the enabled entries of the list of VISA connections, records each in the
// remembered-sensor table and announces it with its alias:
// clearSensorList(), one addSensor() per sensor, meas_ok(). When nothing is
// found the simulated sensor is announced.
//
// run() is the full scan, in the thread; AddManual() and
// restartSensorBroacast() run in the caller's thread and announce directly.
// The thread works on a copy of the VISA list taken by startScan() in the
// GUI thread, so that the list may change while it runs.
class CScan : public QThread
{
    Q_OBJECT

public:
    // The simulated sensor, offered when nothing else is found.
    static const QString s_sSimType;
    static const QString s_sSimSerial;

    CScan(QObject* pParent, CDeviceVisa* pcDevice, CSensorDb* pcSensorDb, QList<CInstrConfig>* pcInstrList);

    // Copies the VISA list, then starts the thread with the inherited priority.
    void startScan();
    // Announces one sensor without clearing the list; an empty serial number
    // stands for the simulated sensor's "000000".
    void AddManual(const QString& sType, const QString& sSerial, const QString& sHost);
    // Announces the last full scan's legacy sensors and the current VISA list
    // again, without asking the driver. Not while the thread runs: it reads
    // the lists that the thread writes (copied before anything is emitted).
    void restartSensorBroacast();
    void getError(QString& sErr);

signals:
    void meas_error();
    void meas_ok();
    void clearSensorList();
    void addSensor(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAlias);
    void send_message(QString sMessage);

protected:
    void run() override;

private:
    // Records and announces one sensor.
    void announce(const QString& sType, const QString& sSerial, const QString& sHost, const QString& sAliasHost);
    // The legacy sensors of the lists that the database knows; their count.
    int announceLegacy(CDeviceVisa& cDevice, const QStringList& cTypes, const QStringList& cSerials, bool bLog);
    // The enabled entries; their count.
    int announceVisa(const QList<CInstrConfig>& cList);
    void announceSimulation();

    CSensorDb* m_pcSensorDb;
    QList<CInstrConfig>* m_pcInstrList;
    CDeviceVisa* m_pcDevice;
    QString m_sErrMsg;
    QMutex m_cErrMutex;
    QStringList m_cTypeList;
    QStringList m_cSerialList;
    QList<CInstrConfig> m_cInstrCopy; // the thread's view of the VISA list
};
