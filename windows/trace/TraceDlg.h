#pragma once

#include "CMeasDlg.h"
#include "CWidgetTrace.h"
#include "ui_win_trace.h"
#include "ui_win_trace_settings.h"

#include <functional>

class CDlgAutopulse;
class CDlgAutopulseDbg;
class CMeasTrace;
class QHideEvent;

// The window "Trace": the power of one sensor over time in the trace chart,
// with markers, a gate, the sensor's pulse analysis and the automatic
// adjustment of scale and trigger. The two pulse-settings dialogs edit the
// window's pulse-analysis record in place. GUI thread only.
class TraceDlg : public CMeasDlg, private Ui_win_trace, private Ui_win_trace_settings
{
    Q_OBJECT

public:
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
    const CTracePreferences& preferences() const { return m_cPreferences; }
    // Debug option "trace.cmd": the commands sent with every configuration.
    const QString& extraCommands() const { return m_sExtraCommands; }
    bool measTimeShown() const { return m_bMeasTime; }
    double triggerFraction() const { return m_dTrigPosFraction; }

    // The trigger-level field and the chart's trigger line take the sensor's range.
    void config_trigger();

public slots:
    bool isEnabled() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDisableTransparency(bool bEn) override;
    void setDisableAntiAliasing(bool bEn) override;
    void setTrcPoints(int iPnt) override;
    void setURate(int iRate) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void setOffset(double dOfs) override;
    void setFreqGHz(double dFreq) override;

    void gui_autopulsesettings();
    void gui_autopulsesettings_dbg();
    void gui_autopulsesettingschanged();
    void gui_mkrsettings();
    void gui_show_trigger();
    void gui_show_averaging();
    void gui_show_meas();
    void gui_show_vertical();
    void gui_show_horiz();

protected:
    Texts texts() const override;
    void showSimulation(bool bSimulation) override;
    void hideEvent(QHideEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // The range of "le_trigpos" for a trace of dLength seconds.
    void setTrigPosRange(double dLength);
    // The chart's draggable trigger line: its limits, and its level unless NaN.
    void setChartTrigger(double dMin, double dMax, double dLevel);
    void showSections();
    void reloadPulseDialogs();

    QWidget* m_pSettings;
    CWidgetTrace* m_pChart;
    CMeasTrace* m_pMeas;
    CDlgAutopulseDbg* m_pDlgAutopulseDbg;
    CDlgAutopulse* m_pDlgAutopulse;
    bool m_bReady = false;
    CTracePreferences m_cPreferences;
    bool m_bMeasTime = false;
    double m_dTrigPosFraction = 0.5;
    bool m_bOverrange = false;
    QString m_sExtraCommands;
    // The reader's defaults until the first readSettings.
    CWidgetTrace::TPulseSettings m_tPulseSettings;
};
