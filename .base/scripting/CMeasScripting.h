#pragma once

#include "CTermData.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>

class CDeviceVisa;
class CScriptExtension;
class QScriptEngine;
class VisaDevice;

// The thread that runs one script at a time in a Qt Script engine, with the
// extension published as the global object "lma". The sensors and instruments
// that a script opens belong to the thread and are closed when the script
// ends, however it ends.
//
// Built in the GUI thread, which only hands over the script and the sensor
// selection (while no script runs), drains the queue and asks for a stop: the
// engine itself is touched in the script thread alone.
class CMeasScripting : public QThread
{
    Q_OBJECT

public:
    explicit CMeasScripting(QObject* pParent);
    // Stops a running script and waits for the thread.
    ~CMeasScripting() override;

    // The script of the next run; a new script also clears an earlier stop.
    void SetupScript(const QString& sScript);
    void setAllInstr(bool bAllInstr);
    void setSensor(const QString& sType, const QString& sSerial, const QString& sHost);

    // Asks the running script to end and returns at once; the script ends
    // within the engine's event interval, or when a device call returns.
    void stop();

    bool getData(CTermData& cData, int& iCount);
    // Hands out the error text and empties it; script errors go to the message log.
    void getError(QString& sError);

signals:
    void data_available();
    // Signals of the measurement workers, never emitted here.
    void meas_error();
    void settings_applied();
    void range_changed(double dMin, double dMax);

protected:
    void run() override;

private:
    void evaluate(const QString& sScript);
    void releaseDevices();

    QHash<int, CDeviceVisa*> m_cSensors;
    QHash<int, VisaDevice*> m_cInstruments;
    bool m_bAllInstr = false;
    QString m_sScript;
    QString m_sError;
    QMutex m_cMutex; // the two texts and the abort relay
    CScriptExtension* m_pExtension;
    QScriptEngine* m_pEngine;
    // Lives in the script thread while a script runs: a stop reaches the
    // engine through a queued call to it.
    QObject* m_pAbortRelay = nullptr;
};
