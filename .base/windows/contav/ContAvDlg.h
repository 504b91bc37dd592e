#pragma once

#include "CFqxMeasRecords.h"
#include "CSingleSensorDlg.h"
#include "ui_win_contav.h"
#include "ui_win_contav_settings.h"

class CWidgetBar;
class CWidgetNumeric;
class CWidgetTrend;

// The window "Continuous": the continuous average of one sensor as a
// numeric readout, a level bar and a trend, with a relative mode, a choice
// of unit and zeroing while it measures. Every result goes to the feeds and
// the displays refresh at most every 200 ms. GUI thread only.
class ContAvDlg : public CSingleSensorDlg, private Ui_win_contav, private Ui_win_contav_settings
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

    void meas_update() override;
    void InitValues();
    void initAvCntComboBox();

public slots:
    bool isEnabled() override;
    QString getMyName() override;
    QPixmap getIcon() override;
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDisableLCD(bool bDisable) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

protected slots:
    void gui_settings_changed() override;
    void meas_hasdata() override;
    void meas_error() override;
    void meas_range_changed(double dMin, double dMax) override;

private slots:
    void gui_save_refpos();
    void gui_set_rel_abs();
    void gui_set_unit(int iIndex);
    void gui_trendSetVisible(bool bVisible);
    void gui_barSetVisible(bool bVisible);
    void gui_show_averaging();
    void gui_show_other();

private:
    void prepareRun() override;
    void showRunState(bool bRunning) override;
    void holdReadout() override;
    void connectControls();
    // The panel's averaging and other settings.
    CContPanel panel() const;
    // Shows or hides row iRow of the splitter, growing it to its widget's
    // minimum height (and the sub-window with it) when shown.
    void setRowVisible(QWidget* pRow, int iRow, bool bVisible);
    void showValues(bool bAux, bool bPeakGate);
    void takeResult(const CDeviceZrmZ::ContData& cData, const CFqxMeasData& cFqx);
    void sendFeeds();

    CWidgetTrend* m_pTrend;
    CWidgetBar* m_pBar;
    CWidgetNumeric* m_pReadout;
    double m_dAverage;
    double m_dPeak;
    CFqxMeasData m_cFqxData;
    double m_dRelAverage;
    double m_dRelPeak;
    bool m_bRefValid;
    double m_dRefAverage;
    double m_dRefPeak;
    bool m_bRelative;
};
