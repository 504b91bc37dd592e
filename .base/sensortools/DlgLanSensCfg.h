#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "ui_DlgLanSensCfg.h"

// The window "LAN Configuration": the network settings of the selected LAN
// sensor, filled from the sensor window's telegrams and written to the sensor
// in one command line. "Apply Settings" asks the main window for the run flag;
// the write runs in meas_ack_start on the window's own device object and
// always ends with stopped(), at least 1 s (program clock) after started().
// Keeps no settings. GUI thread only.
class DlgLanSensCfg : public BaseDlg, private Ui_DlgLanSensCfg
{
    Q_OBJECT

public:
    DlgLanSensCfg(QWidget* pParent, Qt::WindowFlags eFlags);
    ~DlgLanSensCfg() override;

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
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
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
    void slotApplySettings();
    void slotModeChanged();

private:
    // IP address, netmask and gateway are editable in static mode only.
    void enableAddressFields(bool bEnabled);

    CDeviceVisa m_cDevice;
    bool m_bRunning = false;
};
