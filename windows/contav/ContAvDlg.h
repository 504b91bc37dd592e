#pragma once

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CFqxMeasRecords.h"
#include "CRefreshGate.h"
#include "CWarningSound.h"
#include "ui_win_contav.h"
#include "ui_win_contav_settings.h"

#include <QTimer>

class CMeasContAv;
class CWidgetBar;
class CWidgetNumeric;
class CWidgetTrend;
class CZeroLamp;
struct CContPanel;

// The window "Continuous": the continuous average of one sensor as a
// numeric readout, a level bar and a trend, with a relative mode, a choice
// of unit and zeroing while it measures. It owns the sensor's device object
// and the worker that measures it; a 20 ms timer drains the worker's queue,
// every result goes to the feeds and the displays refresh at most every
// 200 ms. GUI thread only.
class ContAvDlg : public BaseDlg, private Ui_win_contav, private Ui_win_contav_settings
{
    Q_OBJECT

public:
    static constexpr double _MIN_LEV_PK_W_ = 0.0005;
    static const char* const _FEED_CONTAVPAVW_;
    static const char* const _FEED_CONTAVPPKW_;
    static const char* const _FEED_CONTAVREL_;
    static const char* const _FEED_CONTAVRELPERCENT_;
    static const char* const _FEED_CONTAVAVERCNT_;

    explicit ContAvDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    // Stops and joins the worker before the device object goes.
    ~ContAvDlg() override;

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
    void setDisableLCD(bool bDisable) override;
    void setMTimo(int iTimo) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_started();
    void meas_finished();
    void meas_hasdata();
    void meas_error();
    void meas_range_changed(double dMin, double dMax);
    void gui_save_refpos();
    void gui_set_rel_abs();
    void gui_set_unit(int iIndex);
    void gui_trendSetVisible(bool bVisible);
    void gui_barSetVisible(bool bVisible);
    void gui_zero();
    void zero_begin();
    void zero_complete();
    void zero_error();
    void gui_show_averaging();
    void gui_show_other();

private:
    void connectControls();
    // The panel's averaging and other settings.
    CContPanel panel() const;
    // Shows or hides row iRow of the splitter, growing it to its widget's
    // minimum height (and the sub-window with it) when shown.
    void setRowVisible(QWidget* pRow, int iRow, bool bVisible);
    void showValues(bool bAux, bool bPeakGate);
    void takeResult(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqx);
    void sendFeeds();

    QTimer m_cTimer;
    QWidget* m_pSettingsWidget;
    CWidgetTrend* m_pTrend;
    CWidgetBar* m_pBar;
    CWidgetNumeric* m_pReadout;
    CMeasContAv* m_pMeas;
    CZeroLamp* m_pZeroLamp;
    CDeviceVisa m_cDevice;
    CRefreshGate m_cRefresh;
    double m_dAverage;
    double m_dPeak;
    qint64 m_lCount;
    double m_dAperture;
    double m_dMeasTime;
    bool m_bLevelWarning;
    CFqxMeasData m_cFqxData;
    double m_dRelAverage;
    double m_dRelPeak;
    bool m_bRefValid;
    double m_dRefAverage;
    double m_dRefPeak;
    bool m_bFastMode;
    bool m_bRelative;
    int m_iUnit;
    CWarningSound m_cSound;
    QString m_sCustomCmd;
    CDeviceZrmZ::ContConfig m_cConfig;
};
