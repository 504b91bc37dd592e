#pragma once

#include "CTraceWindow.h"
#include "CWidgetTrace.h"
#include "ui_win_trace.h"
#include "ui_win_trace_settings.h"

#include <functional>
#include <memory>

class CDlgAutopulse;
class CDlgAutopulseDbg;
class CMeasTrace;
class QHideEvent;

// The window "Trace": the power of one sensor over time in the trace chart,
// with markers, a gate, the sensor's pulse analysis and the automatic
// adjustment of scale and trigger. The two pulse-settings dialogs edit the
// window's pulse-analysis record in place. GUI thread only.
class TraceDlg : public CTraceWindow, private Ui_win_trace, private Ui_win_trace_settings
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

    CMeasTrace* measurement() const;
    CDlgAutopulse* pulseDialog() const { return m_pDlgAutopulse; }
    CDlgAutopulseDbg* pulseDebugDialog() const { return m_pDlgAutopulseDbg; }
    const CWidgetTrace::TPulseSettings& pulseSettings() const { return m_tPulseSettings; }
    // Debug option "trace.cmd": the commands sent with every configuration.
    const QString& extraCommands() const { return m_sCommands; }
    bool measTimeShown() const { return m_bShowMeasTime; }

public slots:
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void setFreqGHz(double dFreq) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;

    void meas_hasdata();
    void gui_autopulsesettings();
    void gui_autopulsesettings_dbg();
    void gui_autopulsesettingschanged();

protected slots:
    void gui_settings_changed() override;

protected:
    Texts texts() const override;
    // One trace taken from the worker: drawn, unless in overrange, and fed.
    void showTrace(const CDeviceZrmZ::TrcData& cTrace, const CWidgetTrace::TPulseMeasData& cPulse,
                   const CFqxMeasData& cFqx, double dTime);
    void takeSensorControls() override;
    void takeDebugOption(const QString& sKey, const QString& sValue) override;
    void hideEvent(QHideEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    void reloadPulseDialogs();
    // 1 auto, 2 normal, 3 single, 4 free run.
    int triggerMode() const;
    // 0 internal, 1 external, 2 and 3 the SMB input, for the selected sensor.
    int triggerSource();
    int averagingCount(int iMode) const;
    void sendFeeds(const CWidgetTrace::TPulseMeasData& cPulse, double dTime);

    QWidget* m_pSettings;
    CDlgAutopulseDbg* m_pDlgAutopulseDbg;
    CDlgAutopulse* m_pDlgAutopulse;
    // Debug option "trace.dbgautopulse": the pulse-analysis debug dialog's button shown.
    bool m_bPulseDebug = false;
    // The reader's defaults until the first readSettings.
    CWidgetTrace::TPulseSettings m_tPulseSettings;
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pTrace; // the trace taken last
};
