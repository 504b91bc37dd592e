#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CRefreshGate.h"
#include "CWarningSound.h"
#include "ui_win_contav_3ch.h"
#include "ui_win_contav_settings_3ch.h"

#include <QTimer>

class CMeasOTASingle;
class CWidgetNumeric3Ch;
class CZeroLamp;
struct CContPanel;

// The window "OTA Single": the three antenna powers of one three-antenna
// over-the-air sensor side by side in one readout, in a chosen unit, with
// the antennas and transmit paths chosen on the settings panel and zeroing
// while it measures. It owns the sensor's device object and the worker that
// measures it; a 20 ms timer drains the worker's queue, every result goes to
// the feeds and the readout refreshes at most every 200 ms. The antenna
// boxes follow the sensor information ("_INIT_", "ota"). GUI thread only.
class OTASingleDlg : public BaseDlg, private Ui_win_contav_3ch, private Ui_win_contav_settings_3ch
{
    Q_OBJECT

public:
    static constexpr int _NORMAL_GUI_UPDATE_RATE_ = CRefreshGate::s_iIntervalMs;
    static const char* const _FEED_CONTAVPCH1_;
    static const char* const _FEED_CONTAVPCH2_;
    static const char* const _FEED_CONTAVPCH3_;
    static const char* const _FEED_CONTAVAVERCNT_;

    // A parent with the signal rffreq_changed(double) is taken as the main
    // window: its frequency changes reach setFreqGHz, which shows a clamped
    // frequency through its updateGeneralFrequency(double) while measuring.
    explicit OTASingleDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker before the device object goes.
    ~OTASingleDlg() override;

    void meas_update();
    void InitValues();
    void initAvCntComboBox();

signals:
    void send_message(QString sTxt);
    void datasink_init();
    void datasink_configure(QString sName);
    void datasink_send_data(QString sName, double dData, double dMeasTime);

public slots:
    bool isRunning() override;
    bool isEnabled() override;
    QString getMyName() override;
    QWidget* getSettingsWidget() override;
    QPixmap getIcon() override;
    bool hasSettings() override;
    void req_datasink_channels() override;
    void start() override;
    void stop() override;
    void wait_for_stop_and_terminate(int iMSec) override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void sensor_info_receive(QString sKey, QString sValue) override;
    void setDisableLCD(bool bDisable) override;
    void setMTimo(int iTimo) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void setFreqGHz(double dFreq) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_started();
    void meas_finished();
    void meas_hasdata();
    void meas_error();
    void meas_range_changed(double dMin, double dMax);
    void gui_set_unit(int iIndex);
    void gui_zero();
    void gui_show_averaging();
    void gui_show_other();
    void gui_show_channels();

private:
    friend struct OTASingleDlgTestAccess;

    void connectControls();
    // The panel's averaging and other settings.
    CContPanel panel() const;
    // The antenna mask of the configuration from the panel's boxes.
    int antennaMask() const;
    void takeResult(const CDeviceZrmZ::ContData3Ch& cData);
    void sendFeeds();

    QTimer m_cTimer;
    QWidget* m_pSettingsWidget;
    CWidgetNumeric3Ch* m_pReadout;
    CMeasOTASingle* m_pMeas;
    CZeroLamp* m_pZeroLamp;
    CDeviceVisa m_cDevice;
    CRefreshGate m_cRefresh;
    double m_dAnt1;
    double m_dAnt2;
    double m_dAnt3;
    qint64 m_lCount;
    double m_dAperture;
    double m_dMeasTime;
    bool m_bLevelWarning;
    bool m_bFastMode;
    int m_iUnit;
    CWarningSound m_cSound;
    QString m_sCustomCmd;
    CDeviceZrmZ::ContConfig m_cConfig;
    QWidget* m_pMainDlg;
};
