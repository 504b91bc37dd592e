#pragma once

#include "CDeviceVisa.h"

#include <QMutexLocker>
#include <QThread>

#include <atomic>

// What the workers of all single-sensor windows share around their passes:
// the window's device object, the stop, zero and reconfigure requests, the
// sensor's connection with its firmware check at the start of a run, the
// zeroing served by a pass and the release of the sensor at the end, with
// the signals that report them.
class CSensorThread : public QThread
{
    Q_OBJECT

public:
    // The loop ends after its pass and disconnects the sensor.
    void stop();
    // Served at the next pass of a running loop.
    void zero();

signals:
    void meas_error();
    void settings_applied();
    void zero_begin();
    void zero_end();
    void zero_error();

protected:
    CSensorThread(QObject* pParent, CDeviceVisa* pDevice);

    // Connects the sensor and checks its firmware; false, the sensor
    // released again, when either fails. A failure is reported through
    // meas_error, except a sensor in use elsewhere, which the device has
    // reported itself.
    bool openSensor();
    // Disconnects the sensor; a failure is reported through meas_error.
    void closeSensor();
    // A configuration the device refused: its texts to the log, the lock
    // cLock released, meas_error and the run marked to end.
    void refuseConfiguration(QMutexLocker& cLock);
    // Zeroes the sensor when asked and returns it to the measuring state;
    // true when a zeroing was served.
    bool serveZeroRequest();

    CDeviceVisa* const m_pDevice;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bZero{false};
    std::atomic<bool> m_bReconfigure{false};
};
