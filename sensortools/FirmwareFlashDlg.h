#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "ui_win_firmwareflash.h"

#include <memory>

class CFirmwareStart;
class QTimer;

// The window "Update Firmware": writes a firmware file into one sensor of the
// last sensor list. Start asks the main window for the run flag; the update
// begins in meas_ack_start on the window's own device object, is followed by
// a poll every 250 ms (program clock) and always ends with stopped(). The
// device prepares the file (read, unpack, check) on a thread of its own while
// the window's events go on. The sensor's identification is read again
// afterwards. Neither Stop nor closing the sub-window ends an update; destroying
// the window aborts it, and one still preparing is left to close itself. The window
// also opens the maker's download page for the sensor's generation. GUI
// thread only, but for the device's start.
class FirmwareFlashDlg : public BaseDlg, private Ui_win_firmwareflash
{
    Q_OBJECT

public:
    FirmwareFlashDlg(QWidget* pParent, Qt::WindowFlags eFlags);
    ~FirmwareFlashDlg() override;

    // The download page of a sensor generation on the maker's site.
    static QString downloadPage(bool bNewGeneration);

    // Adds the path to the file list unless it is listed (compared with case),
    // dropping the oldest entry of a full list, and selects it.
    void setZrmFile(const QString& sFile);

    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    bool hasToolbarButton() override;
    bool isMeasurementWindow() override;
    void meas_ack_start(long lVal) override;

signals:
    void send_message(QString sMessage);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    void start_req() override;
    void all_stopped() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void sensor_info_receive(QString sInfoType, QString sInfo) override;
    void slot_clearSensorList() override;
    void slot_scan_finished() override;
    void slot_addSensor(QString sType, QString sSerial, QString sHost, QString sAlias, bool bState = true) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void start() override;
    void stop() override;
    void req_datasink_channels() override;

private slots:
    void gui_set_zrmfile();
    void gui_set_sensor();
    void gui_start();
    void gui_web();
    void getFirmwareUpdState();
    void abort_on_close();
    // The device has prepared and started the update, or refused it.
    void startFinished();

private:
    // Frees the start's thread, waiting for its very end, and forgets it.
    void endStartThread();
    void connectSensorBox(bool bConnect);
    void enableControls(bool bEnabled);
    // "Type", "Serial", "SW Build" and "FPGA Build" of the connected sensor into the value labels.
    void readIdentity();
    // "???" for the firmware and FPGA builds that could not be read.
    void showUnknownBuilds();
    // The end of an update that ran: controls back, flag cleared, stopped().
    void finishUpdate();

    // This window's alone, shared only with a start that outlives the window.
    const std::shared_ptr<CDeviceVisa> m_pDevice;
    bool m_bRunning = false;
    QTimer* m_pPollTimer = nullptr;
    // Runs the device's start while it prepares the file; null otherwise.
    CFirmwareStart* m_pStart = nullptr;
    // The last status text logged, kept across updates and windows.
    static QString s_sLastStatus;
};
