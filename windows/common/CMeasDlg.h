#pragma once

#include "BaseDlg.h"
#include "CFrequencyLimit.h"
#include "CWindowDevice.h"
#include "CWindowIdentity.h"
#include "CWindowReport.h"

class CMeasWorker;
class CZeroLamp;
class QLabel;
class QToolButton;

// The run control of the windows whose worker is a CMeasWorker: start, stop,
// the wait for the worker's end at exit, the measurement time-out, the
// worker's start, end and error reports and the zeroing button with its
// lamp. What differs per window comes from texts() and the display hooks.
//
// The window owns its device object; the worker, built by the derived
// window and handed over with setWorker(), is destroyed before it. A worker
// left running keeps the device it drives, and the window goes on with a
// fresh one for the same sensor and without a worker: the derived window
// reaches its worker only through worker() or workerAs().
class CMeasDlg : public BaseDlg
{
    Q_OBJECT

public:
    // Status texts of one window.
    struct Texts
    {
        QString sStarted;
        QString sStopped;
        QString sTerminated;
    };

    CMeasDlg(CWindowIdentity::EWindow eWindow, QWidget* pParent, Qt::WindowFlags eFlags);
    ~CMeasDlg() override;

    CDeviceVisa& device() { return *m_cDevice; }
    // The sensor for the printouts: as set up, with the firmware that the
    // device layer knows from the newest connection to it (the sensor
    // window's scan, a flash, the worker's), else the one the worker read.
    CWindowReport::Sensor reportSensor() const;
    // Null once the window has left its worker running.
    CMeasWorker* worker() const { return m_pMeas; }
    // The worker as the class the derived window built it as.
    template <typename TWorker>
    TWorker* workerAs() const
    {
        return static_cast<TWorker*>(m_pMeas);
    }
    const CTracePreferences& preferences() const { return m_cPreferences; }

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    bool isRunning() override;
    QString getMyName() override;
    QPixmap getIcon() override;
    bool hasMenuEntry() override;
    QWidget* getSettingsWidget() override;
    bool hasSettings() override;
    bool hasToolbarButton() override;
    bool canSaveData() override;
    bool canPrint() override;
    bool canCopyToClipboard() override;
    bool canSaveToFile() override;
    bool isMeasurementWindow() override;
    void start() override;
    void stop() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void setMTimo(int iMSec) override;
    // Kept until the window next applies its settings.
    void setDisableTransparency(bool bDisable) override;
    void setDisableAntiAliasing(bool bDisable) override;
    void setTrcPoints(int iPoints) override;
    void setURate(int iMSec) override;

protected slots:
    void meas_started();
    void meas_finished();
    void meas_error();
    void meas_erase_data_widget();
    void gui_zero();

protected:
    // Takes the worker and connects its run reports; with the zero controls
    // also its zeroing and the button; bEraseOnSettings connects
    // settings_applied to meas_erase_data_widget.
    void setWorker(CMeasWorker* pMeas, bool bEraseOnSettings);
    void setZeroControls(QToolButton* pButton, QLabel* pLamp);
    void setSettingsWidget(QWidget* pWidget) { m_pSettingsWidget = pWidget; }
    CZeroLamp* zeroLamp() const { return m_pZeroLamp; }
    // Deletes the worker, which stops and joins its run; idempotent.
    void deleteWorker();
    // The graphics exports with their status messages.
    void sendToClipboard(const QImage& cImage);
    void saveImageFile(const QImage& cImage);
    // The lamp shows blue and is disabled again (a new sensor).
    void resetZeroLamp();
    // The checks and the device's part of setSensor: false, with the reason
    // logged, while running, for an empty type or serial number and for a
    // type the device refuses (which leaves the simulated sensor selected,
    // shown through showSimulation); otherwise the lamp is reset, the
    // serial number and host name go to the device and the frequency asked
    // for is limited to the new sensor's range.
    bool selectSensor(const QString& sType, const QString& sSerial, const QString& sHost);
    // The level offset limited to -200 to +200 dB, the limit reached told
    // through send_message.
    double limitedOffset(double dOfs);
    // Takes the correction frequency, limited to the sensor's range (with a
    // status message), and applies the settings.
    void takeFrequency(double dFreq);
    // The correction frequency asked for, limited to the sensor's range with
    // a status message; kept, so that a sensor selected later limits it anew.
    double limitedFrequency(double dFreq);

    virtual Texts texts() const = 0;
    // Before the thread starts, after the configuration went to the worker.
    virtual void prepareStart() {}
    virtual void showStarted() {}
    virtual void showStopped() {}
    virtual void clearDisplay() {}
    // The chart shows whether the device serves the simulated sensor.
    virtual void showSimulation(bool) {}

    CTracePreferences m_cPreferences;

private:
    // The device's sensor; its firmware is looked up as a printout is made.
    CWindowReport::Sensor reportSensorOfDevice();

    const CWindowIdentity& m_cIdentity;
    CWindowDevice m_cDevice;
    CWindowReport::Sensor m_cReportSensor;
    CMeasWorker* m_pMeas = nullptr;
    CFrequencyLimit m_cFrequency;
    QWidget* m_pSettingsWidget = nullptr;
    QToolButton* m_pZeroButton = nullptr;
    CZeroLamp* m_pZeroLamp = nullptr;
};
