#pragma once

#include "CMeasDlg.h"
#include "CTraceTriggerPanel.h"
#include "ui_win_dlgotatrace.h"
#include "ui_win_otatracesettings.h"

#include <QDateTime>

#include <functional>

class COTATraceMeas;
class CWidgetTrace;

// The window "OTA Trace": power versus time of a three-antenna sensor, one
// trace per antenna, with gate and marker feeds, the time base, the trigger
// and the automatic adjustment. The configuration goes to the worker on every
// change of the controls unless a change of several controls is under way
// (m_bInitialised false); a change nested in another (a field's signal, a
// chart's echo, a settings read) leaves the hand-over to the outermost.
// GUI thread only.
class CDlgOTATrace : public CMeasDlg, private Ui_win_dlgotatrace, private Ui_win_otatracesettings
{
    Q_OBJECT

public:
    static const char* const _FEED_TRACEGTPCH1W_;
    static const char* const _FEED_TRACEGTPCH2W_;
    static const char* const _FEED_TRACEGTPCH3W_;
    static const char* const _FEED_TRACEREFMKRW_;
    static const char* const _FEED_TRACED1MKR_;
    static const char* const _FEED_TRACED1MKRT_;
    static const char* const _FEED_TRACED2MKR_;
    static const char* const _FEED_TRACED2MKRT_;
    static const char* const _FEED_TRACED3MKR_;
    static const char* const _FEED_TRACED3MKRT_;
    static const char* const _FEED_TRACED4MKR_;
    static const char* const _FEED_TRACED4MKRT_;

    // The chart of a new window: CWidgetTrace unless a test sets another
    // before the window is built.
    using ChartFactory = std::function<CWidgetTrace*(QWidget* pParent)>;
    static ChartFactory& chartFactory();

    explicit CDlgOTATrace(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CDlgOTATrace() override;

    CWidgetTrace* chart() const { return m_pTrace; }
    // The sensor's trigger-level range, offset included, on the field and the chart.
    void config_trigger();

    // x rounded half away from zero.
    static double _round(double dValue);

public slots:
    bool isEnabled() override;
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void sensor_info_receive(QString sKey, QString sValue) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void savedata(QString sSeparator) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void setOffset(double dOfs) override;
    void setFreqGHz(double dFreq) override;

    // Vertical scale.
    void gui_yreset();
    void gui_ydiv_changed_up();
    void gui_ydiv_changed_down();
    void gui_ydiv_changed_numeric(double dDiv);
    void gui_ref_changed_numeric(double dRef);
    void gui_ref_changed_up();
    void gui_ref_changed_down();
    void slotYMaxChanged(double dTop);
    void slotYRangeChanged(double dRange);
    void slotScalingModeChanged(bool bLinear, double dRef, double dRange);
    // Time base and position.
    void gui_xdiv_changed_numeric(double dDiv);
    void gui_xdiv_changed_faster();
    void gui_xdiv_changed_slower();
    void slotXRangeChanged(double dDiv);
    void slotXChanged(double dStart, double dEnd);
    void gui_xtrig_changed_left();
    void gui_xtrig_changed_right();
    void slotTriggerTimeChanged(double dTime);
    // Trigger.
    void slotTrigLevChanged(double dLevel);
    void gui_trg_rise();
    void gui_trg_fall();
    void gui_trgsrc_set();
    void gui_trigger();
    // Automatic adjustment.
    void gui_autoset();
    void autoset_finished(double dMin, double dMax, double dTrigLevel, double dTraceTime, bool bAutoTrigger,
                          double dDropout);
    void autoset_failed();

protected slots:
    void gui_settings_changed() override;
    void meas_hasdata();
    void meas_no_trigger(QDateTime cTime);
    void meas_trigger_changed(double dLevel, double dMin, double dMax);
    void gui_mkrsettings();
    void gui_show_channels();
    void gui_show_vertical();
    void gui_show_horiz();
    void gui_show_trigger();
    void gui_show_averaging();
    void gui_show_meas();

protected:
    Texts texts() const override;
    void showStarted() override;
    void showStopped() override;
    void clearDisplay() override;
    void showSimulation(bool bSimulation) override;
    void hideEvent(QHideEvent* pEvent) override;
    // One result: drawn and fed, or the overrange shown.
    void showResult(const CDeviceZrmZ::TrcData& cData, double dTime);

private:
    CTraceTriggerPanel triggerPanel() const;
    // A change of several controls: the configuration goes to the worker
    // once at its end, unless it is part of an enclosing change (the state
    // before, which beginChange returns and endChange restores).
    bool beginChange();
    void endChange(bool bWas);
    // The trigger position keeps its fraction of a trace of dTraceTime,
    // within the range that the sensor allows for it.
    void reanchor(double dTraceTime);
    double traceTime() const;
    int sourceCode() const;
    int averagingCount() const;
    void sendFeeds(double dTime);
    QImage graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight);
    void connectTriggerLevel(bool bConnect);

    QWidget* m_pSettingsWidget;
    CWidgetTrace* m_pTrace;
    COTATraceMeas* m_pMeas;
    QWidget* m_pMainWindow;
    bool m_bInitialised = false;
    double m_dTrigPosFraction = 0.5;
    bool m_bShowMeasTime = false;
    bool m_bOverrangeShown = false;
    QString m_sCommands;
};
