#pragma once

#include "CMultiWindowBase.h"
#include "CWidgetOTAMulti.h"
#include "MultiChannelRecords.h"
#include "ui_win_otamulticontav.h"
#include "ui_win_otamulticontav_settings.h"

#include <QVector>

class CMeasOTAMulti;

// The window "OTA Multi Sensor": up to four three-antenna sensors in a grid
// of tiles with four math channels over single antennas. The settings panel
// edits the settings common to all sensors, and the antennas and their names
// of the channel shown. GUI thread only.
class OTAMultiDlg : public CMultiWindowBase<COTASensorChannel, CWidgetOTAMulti, CWidgetOTAMulti::COTAMeasData>,
                    private Ui_win_otamulticontav,
                    private Ui_win_otamulticontav_settings
{
    Q_OBJECT

public:
    typedef COTASensorChannel tOTASensorChannel;

    // One math channel over two antennas.
    struct tOTAMath
    {
        qint32 iSensA = 0;        // from 1; 0 off
        qint32 iAntA = 0;         // 0 to 2
        qint32 iSensB = 0;        // from 0
        qint32 iAntB = 0;
        qint32 iOp = 0;           // 0 sum, 1 difference, 2 ratio
    };

    OTAMultiDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker before the devices go.
    ~OTAMultiDlg() override;

    void SetupMaxSensors(int iMax);
    void initAvCntComboBox();

    static const QString _FEED_MULTICHW1_; // "OTA Multi:Ch %1 Ant 1:W"
    static const QString _FEED_MULTICHW2_; // "OTA Multi:Ch %1 Ant 2:W"
    static const QString _FEED_MULTICHW3_; // "OTA Multi:Ch %1 Ant 3:W"
    static const QString _FEED_MULTICHM_;  // "OTA Multi:Math %1:1"

    QString getMyName() override;
    QPixmap getIcon() override;

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(const QString& sName);
    void datasink_send_data(const QString& sName, double dData, double dMeasTime);

public slots:
    void start() override;
    void req_datasink_channels() override;
    void setDebugOptions(QStringList& lstOptions) override;
    void wait_for_stop_and_terminate(int iMSec) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

private slots:
    void meas_started();
    void meas_finished();
    void meas_error();
    void meas_hasdata() override;
    void gui_setup_connections(bool bEnable);
    void gui_update_settings();
    void gui_validate_sensors();
    void gui_read_settings();
    // False, with its log line, when a device does not take its sensor.
    bool gui_transfer_settings();
    void gui_math_changed();
    void gui_sensor_changed();
    void gui_prev_sensor();
    void gui_next_sensor();
    void gui_prev_math();
    void gui_next_math();

protected:
    void updateSettings() override { gui_update_settings(); }
    void transferHeldSettings() override { gui_transfer_settings(); }
    void sendMessage(const QString& sText) override { emit send_message(sText); }
    // The panel's fixed list of counts.
    int countExponent(CDeviceVisa& cDevice) const override;

private:
    friend struct OTAMultiDlgTestAccess;

    // Math channel m from the newest values of its operand tiles.
    void computeMath(int m, double dTime);
    // The panel into the records, then to the worker; false when the transfer failed.
    bool takePanelSettings();

    CMeasOTAMulti* m_pMeas = nullptr;
    QVector<tOTAMath> m_vecMath;
    bool m_bConnected = false;
};
