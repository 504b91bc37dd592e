#pragma once

#include "CFrequencyLimit.h"
#include "CSingleSensorDlg.h"
#include "ui_win_contav_3ch.h"
#include "ui_win_contav_settings_3ch.h"

class CWidgetNumeric3Ch;

// The window "OTA Single": the three antenna powers of one three-antenna
// over-the-air sensor side by side in one readout, in a chosen unit, with
// the antennas and transmit paths chosen on the settings panel and zeroing
// while it measures. Every result goes to the feeds and the readout
// refreshes at most every 200 ms. The antenna
// boxes follow the sensor information ("_INIT_", "ota"). GUI thread only.
class OTASingleDlg : public CSingleSensorDlg, private Ui_win_contav_3ch, private Ui_win_contav_settings_3ch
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

    void meas_update() override;
    void InitValues();
    void initAvCntComboBox();

public slots:
    bool isEnabled() override;
    QString getMyName() override;
    QPixmap getIcon() override;
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void sensor_info_receive(QString sKey, QString sValue) override;
    void setDisableLCD(bool bDisable) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void setFreqGHz(double dFreq) override;

protected slots:
    void gui_settings_changed() override;
    void meas_hasdata() override;
    void meas_range_changed(double dMin, double dMax) override;

private slots:
    void gui_set_unit(int iIndex);
    void gui_show_averaging();
    void gui_show_other();
    void gui_show_channels();

private:
    friend struct OTASingleDlgTestAccess;

    void holdReadout() override;
    void connectControls();
    // The panel's averaging and other settings.
    CContPanel panel() const;
    // The antenna mask of the configuration from the panel's boxes.
    int antennaMask() const;
    void takeResult(const CDeviceZrmZ::ContData3Ch& cData);
    void sendFeeds();

    CWidgetNumeric3Ch* m_pReadout;
    double m_dAnt1;
    double m_dAnt2;
    double m_dAnt3;
    QWidget* m_pMainDlg;
    CFrequencyLimit m_cFrequency;
};
