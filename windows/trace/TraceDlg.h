#pragma once

#include "CMeasDlg.h"
#include "CTraceTriggerPanel.h"
#include "CWidgetTrace.h"
#include "ui_win_trace.h"
#include "ui_win_trace_settings.h"

#include <functional>
#include <memory>

class CDlgAutopulse;
class CDlgAutopulseDbg;
class CMeasTrace;
class QHideEvent;
namespace TraceTimeBase {
struct Position;
struct Step;
} // namespace TraceTimeBase

// The window "Trace": the power of one sensor over time in the trace chart,
// with markers, a gate, the sensor's pulse analysis and the automatic
// adjustment of scale and trigger. The two pulse-settings dialogs edit the
// window's pulse-analysis record in place. GUI thread only.
class TraceDlg : public CMeasDlg, private Ui_win_trace, private Ui_win_trace_settings
{
    Q_OBJECT

public:
    // The feeds, in the order in which the gate, marker and pulse results fill them.
    static const QString _FEED_TRACEGTPAVW_;
    static const QString _FEED_TRACEGTPPKW_;
    static const QString _FEED_TRACEREFMKRW_;
    static const QString _FEED_TRACED1MKR_;
    static const QString _FEED_TRACED1MKRT_;
    static const QString _FEED_TRACED2MKR_;
    static const QString _FEED_TRACED2MKRT_;
    static const QString _FEED_TRACED3MKR_;
    static const QString _FEED_TRACED3MKRT_;
    static const QString _FEED_TRACED4MKR_;
    static const QString _FEED_TRACED4MKRT_;
    static const QString _FEED_TRACEPMRT_;
    static const QString _FEED_TRACEPMFT_;
    static const QString _FEED_TRACEPMPW_;
    static const QString _FEED_TRACEPMPER_;
    static const QString _FEED_TRACEPMPTOP_;
    static const QString _FEED_TRACEPMPPK_;
    static const QString _FEED_TRACEPMRE_;
    static const QString _FEED_TRACEPMFE_;

    // The chart of a new window: CWidgetTrace unless a test sets another
    // before the window is built.
    using ChartFactory = std::function<CWidgetTrace*(QWidget* pParent)>;
    static ChartFactory& chartFactory();

    explicit TraceDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~TraceDlg() override;

    CWidgetTrace* chart() const { return m_pChart; }
    CMeasTrace* measurement() const { return m_pMeas; }
    CDlgAutopulse* pulseDialog() const { return m_pDlgAutopulse; }
    CDlgAutopulseDbg* pulseDebugDialog() const { return m_pDlgAutopulseDbg; }
    const CWidgetTrace::TPulseSettings& pulseSettings() const { return m_tPulseSettings; }
    // Debug option "trace.cmd": the commands sent with every configuration.
    const QString& extraCommands() const { return m_sExtraCommands; }
    bool measTimeShown() const { return m_bMeasTime; }
    double triggerFraction() const { return m_dTrigPosFraction; }

    // The trigger-level field and the chart's trigger line take the sensor's range.
    void config_trigger();

public slots:
    void req_datasink_channels() override;
    bool isEnabled() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void setOffset(double dOfs) override;
    void setFreqGHz(double dFreq) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void savedata(QString sListSep) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;

    void meas_hasdata();
    void meas_no_trigger(QDateTime cLastArmed);
    void meas_trigger_changed(double dLevel, double dLowest, double dHighest);
    void autoset_finished(double dLower, double dUpper, double dTrigger, double dSpan, bool bNoPeriod,
                          double dDropout);
    void autoset_failed();
    void gui_trigger();
    void gui_trg_rise();
    void gui_trg_fall();
    void gui_trgsrc_set();
    void gui_xdiv_changed_faster();
    void gui_xdiv_changed_slower();
    void gui_xtrig_changed_left();
    void gui_xtrig_changed_right();
    void gui_ref_changed_down();
    void gui_ref_changed_up();
    void gui_ref_changed_numeric(double);
    void gui_ydiv_changed_down();
    void gui_ydiv_changed_up();
    void gui_ydiv_changed_numeric(double dVal);
    void gui_xdiv_changed_numeric(double dVal);
    void slotScalingModeChanged(bool bLinear, double dYMax, double dYRange);
    void slotTriggerTimeChanged(double dTime);
    void slotYRangeChanged(double dRange);
    void slotYMaxChanged(double dYRef);
    void slotXRangeChanged(double dXDiv);
    void slotXChanged(double dTStart, double dTStop);
    void slotTrigLevChanged(double dTLevel);
    void gui_yreset();
    void gui_autoset();
    void gui_autopulsesettings();
    void gui_autopulsesettings_dbg();
    void gui_autopulsesettingschanged();
    void gui_mkrsettings();
    void gui_show_trigger();
    void gui_show_averaging();
    void gui_show_meas();
    void gui_show_vertical();
    void gui_show_horiz();

protected slots:
    void gui_settings_changed() override;

protected:
    Texts texts() const override;
    void showStarted() override;
    void showStopped() override;
    void clearDisplay() override;
    void showSimulation(bool bSimulation) override;
    // One trace taken from the worker: drawn, unless in overrange, and fed.
    void showTrace(const CDeviceZrmZ::TrcData& cTrace, const CWidgetTrace::TPulseMeasData& cPulse,
                   const CFqxMeasData& cFqx, double dTime);
    void hideEvent(QHideEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    CTraceTriggerPanel triggerPanel() const;
    // The range of "le_trigpos" for a trace of dLength seconds.
    void setTrigPosRange(double dLength);
    // The chart's draggable trigger line: its limits, and its level unless NaN.
    void setChartTrigger(double dMin, double dMax, double dLevel);
    void showSections();
    void reloadPulseDialogs();
    // 1 auto, 2 normal, 3 single, 4 free run.
    int triggerMode() const;
    // 0 internal, 1 external, 2 and 3 the SMB input, for the selected sensor.
    int triggerSource();
    int averagingCount(int iMode) const;
    void sendFeeds(const CWidgetTrace::TPulseMeasData& cPulse, double dTime);
    // The trigger position at the kept fraction of a trace of dLength, and
    // the fraction of the position the field accepted.
    void anchorTrigger(double dLength);
    void applyTimeStep(const TraceTimeBase::Step& cStep);
    void moveTrigger(const TraceTimeBase::Position& cPosition);
    QImage graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight);

    QWidget* m_pSettings;
    CWidgetTrace* m_pChart;
    CMeasTrace* m_pMeas;
    CDlgAutopulseDbg* m_pDlgAutopulseDbg;
    CDlgAutopulse* m_pDlgAutopulse;
    bool m_bReady = false;
    bool m_bMeasTime = false;
    double m_dTrigPosFraction = 0.5;
    bool m_bOverrange = false;
    QString m_sExtraCommands;
    // The reader's defaults until the first readSettings.
    CWidgetTrace::TPulseSettings m_tPulseSettings;
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pTrace; // the trace taken last
};
