#pragma once

#include "CMeasDlg.h"
#include "CTraceTriggerPanel.h"

#include <QDateTime>
#include <QImage>

class CTraceWorker;
class CWidgetTrace;
class QAbstractButton;
class QComboBox;
class QCheckBox;
class QSettings;
class QtNumericEdit;
namespace TraceTimeBase {
struct Position;
struct Step;
} // namespace TraceTimeBase

// The frame of the trace windows: the chart's vertical scale, time base and
// trigger controls with the chart's drags and zooms taken back into them, the
// trigger reports and the automatic adjustment of the worker, the run display,
// the trigger and time-base settings and the chart's data file and images.
//
// The configuration goes to the worker (gui_settings_changed) on every change
// of the controls unless a change of several controls is under way
// (m_bReady false); a change nested in another (a field's signal, a chart's
// echo, a settings read) leaves the hand-over to the outermost. GUI thread only.
class CTraceWindow : public CMeasDlg
{
    Q_OBJECT

public:
    // The controls that the settings panels of both trace windows have, by
    // their names in the forms.
    struct Controls
    {
        QtNumericEdit* le_refpos;
        QtNumericEdit* le_ydiv;
        QtNumericEdit* le_xdiv;
        QtNumericEdit* le_trigpos;
        QtNumericEdit* le_trigofs;
        QtNumericEdit* le_triglev;
        QtNumericEdit* le_hystheresis;
        QtNumericEdit* le_holdoff;
        QtNumericEdit* le_dropout;
        QAbstractButton* tb_trgslope_rise;
        QAbstractButton* tb_trgslope_fall;
        QComboBox* cb_trgsrc;
        QComboBox* cb_trgmode;
        QComboBox* cb_trgout;
        QComboBox* cb_averaging;
        QCheckBox* cb_enmmeas;
        QAbstractButton* pb_faster;
        QAbstractButton* pb_slower;
        QAbstractButton* pb_RefLevDown;
        QAbstractButton* pb_RefLevUp;
        QAbstractButton* pb_YDivDown;
        QAbstractButton* pb_YDivUp;
        QAbstractButton* pb_left;
        QAbstractButton* pb_right;
        QAbstractButton* pb_yreset;
        QAbstractButton* pb_autoset;
        QAbstractButton* pb_trig;
        QAbstractButton* pb_mkrmeas;
        QAbstractButton* tb_trigger;
        QAbstractButton* tb_averaging;
        QAbstractButton* tb_meas;
        QAbstractButton* tb_vertical;
        QAbstractButton* tb_horiz;
        QWidget* w_trigger;
        QWidget* w_averaging;
        QWidget* w_measurements;
        QWidget* w_vertical;
        QWidget* w_horiz;

        // The controls of a settings form.
        template <class TForm>
        static Controls of(TForm& cForm)
        {
            return {cForm.le_refpos,   cForm.le_ydiv,        cForm.le_xdiv,       cForm.le_trigpos,
                    cForm.le_trigofs,  cForm.le_triglev,     cForm.le_hystheresis, cForm.le_holdoff,
                    cForm.le_dropout,  cForm.tb_trgslope_rise, cForm.tb_trgslope_fall, cForm.cb_trgsrc,
                    cForm.cb_trgmode,  cForm.cb_trgout,      cForm.cb_averaging,  cForm.cb_enmmeas,
                    cForm.pb_faster,   cForm.pb_slower,      cForm.pb_RefLevDown, cForm.pb_RefLevUp,
                    cForm.pb_YDivDown, cForm.pb_YDivUp,      cForm.pb_left,       cForm.pb_right,
                    cForm.pb_yreset,   cForm.pb_autoset,     cForm.pb_trig,       cForm.pb_mkrmeas,
                    cForm.tb_trigger,  cForm.tb_averaging,   cForm.tb_meas,       cForm.tb_vertical,
                    cForm.tb_horiz,    cForm.w_trigger,      cForm.w_averaging,   cForm.w_measurements,
                    cForm.w_vertical,  cForm.w_horiz};
        }
    };

    CWidgetTrace* chart() const { return m_pChart; }
    double triggerFraction() const { return m_dTrigPosFraction; }

    // The sensor's trigger-level range, offset included, on the field and the chart.
    void config_trigger();

public slots:
    // Any sensor in simulation, else one with traces: with three antennas
    // for the OTA trace window, with one for the trace window.
    bool isEnabled() override;
    // The sensor's ranges taken in one change, with the window's own
    // controls (takeSensorControls); the trigger output for a sensor of the
    // new generation only.
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    // The debug options under the window's prefix ("otatrace." for the OTA
    // trace window, else "trace."): "meastime", "thick", "noinfo" and the
    // commands of "cmd"; every line goes on to takeDebugOption for the
    // window's own.
    void setDebugOptions(QStringList& lstOptions) override;
    void setOffset(double dOfs) override;
    void savedata(QString sSeparator) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;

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
    // Worker reports.
    void meas_no_trigger(QDateTime cTime);
    void meas_trigger_changed(double dLevel, double dMin, double dMax);
    // Markers and section toggles.
    void gui_mkrsettings();
    void gui_show_trigger();
    void gui_show_averaging();
    void gui_show_meas();
    void gui_show_vertical();
    void gui_show_horiz();

protected:
    // eWindow is Trace or OTATrace.
    CTraceWindow(CWindowIdentity::EWindow eWindow, QWidget* pParent, Qt::WindowFlags eFlags);

    // After the forms are set up: the chart (pChart, laid out under a menu bar
    // on the window), the worker's reports and the shared controls, with
    // their ranges and connections.
    void setTraceControls(CWidgetTrace* pChart, CTraceWorker* pMeas, const Controls& cControls);
    // The end of the window's set-up: the controls are ready, their
    // configuration goes to the worker and the chart shows no run.
    void finishSetup();
    // Within setSensor's change, after the sensor's ranges.
    virtual void takeSensorControls() {}
    // One debug option line, split into sKey and sValue; before the shared
    // options are applied to the chart.
    virtual void takeDebugOption(const QString& /*sKey*/, const QString& /*sValue*/) {}

    void showStarted() override;
    void showStopped() override;
    void clearDisplay() override;
    void showSimulation(bool bSimulation) override;

    // A change of several controls: the configuration goes to the worker
    // once at its end, unless it is part of an enclosing change (the state
    // before, which beginChange returns and endChange restores).
    bool beginChange();
    void endChange(bool bWas);

    // The ten divisions of the time field.
    double traceTime() const;
    // The trigger position keeps its asked fraction of a trace of
    // dTraceTime, shown within the range that the sensor allows for it.
    void reanchor(double dTraceTime);
    // The trigger position the field shows, taken as the one asked.
    void takeTrigPos();
    // The sensor's ranges of the trigger times, the level, the time base
    // (when the sensor has one) and the trigger position, which keeps its
    // fraction of the trace.
    void takeSensorRanges();

    // The trace drawn, unless it is in overrange, which the chart shows
    // instead (false); the caller repaints it and sends the feeds.
    bool drawTrace(const CDeviceZrmZ::TrcData& cData);
    // The reference marker and the four delta markers, each a ratio and a
    // time, to their feeds.
    void sendMarkerFeeds(const QString& sRefFeed, const QString (&asDeltaFeeds)[4][2], double dTime);

    // The trigger fields in the configuration.
    CTraceTriggerPanel triggerPanel() const;
    // 1 auto, 2 normal, 3 single, 4 free run.
    static constexpr int iModeSingle = 3;
    static constexpr int iModeFreeRun = 4;
    // The controls that a free run leaves without use off, the level fields
    // on for a source with a level (bLevelSource) outside a free run.
    void enableTriggerControls(int iMode, bool bLevelSource);
    // The configuration of the shared controls, the frame's settings and
    // the window's trigger source, mode and averaging count.
    CDeviceZrmZ::TrcConfig traceConfig(int iSource, int iMode, int iAvgCount) const;
    // What cConfig shows on the chart, its trigger line dimmed for a source
    // without a level; the chart is repainted.
    void showConfig(const CDeviceZrmZ::TrcConfig& cConfig, bool bLevelSource);

    // The trigger and time-base controls and the section toggles in the
    // settings group that is open (default visibility of the measurement
    // section off, of the others on).
    void writeTraceSettings(QSettings* pSettings) const;
    void readTraceSettings(QSettings* pSettings);

    // The chart's image, in print colours when bPrintColours is set.
    QImage graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight);
    // Prints the page sTitle: the sensor and averaging, the trigger's mode,
    // source (as sSource names it), slope, level, hysteresis, holdoff and
    // dropout, and the chart in print colours.
    void printTrace(const QString& sTitle, const QString& sSource, bool bCustomSize, int iWidth, int iHeight);

    CWidgetTrace* m_pChart = nullptr;
    bool m_bReady = false;
    // The trigger position's fraction of the trace as shown, and as the
    // user set it, which a sensor's earliest trace start may limit.
    double m_dTrigPosFraction = 0.5;
    double m_dTrigPosAsked = 0.5;
    bool m_bShowMeasTime = false;
    // Debug option: the commands sent with every configuration.
    QString m_sCommands;

private:
    // The chart's trigger line: its limits, and its level unless NaN, set
    // without the echo into the level field.
    void setChartTrigger(double dMin, double dMax, double dLevel);
    void connectTriggerLevel(bool bConnect);
    void applyTimeStep(const TraceTimeBase::Step& cStep);
    void moveTrigger(const TraceTimeBase::Position& cPosition);

    const bool m_bOTA;
    const QString m_sOptionPrefix;
    Controls m_c {};
    bool m_bOverrangeShown = false;
};
