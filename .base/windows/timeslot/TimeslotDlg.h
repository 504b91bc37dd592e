#pragma once

#include "CMeasDlg.h"
#include "CRefreshGate.h"
#include "ui_win_timeslot.h"
#include "ui_win_timeslot_settings.h"

#include <functional>

class CMeasTimeslot;
class CWidgetTimeslot;

// The window "Timeslot": the average (and, for sensors with auxiliary values,
// the peak) power of up to 16 consecutive slots after a trigger, as bars.
// The slot under each of the chart's four markers goes to the feeds with
// every result; the chart shows at most one result per 200 ms. GUI thread only.
class TimeslotDlg : public CMeasDlg, private Ui_win_timeslot, private Ui_win_timeslot_settings
{
    Q_OBJECT

public:
    static const char* const _FEED_TSLOTMKR1W_;
    static const char* const _FEED_TSLOTMKR2W_;
    static const char* const _FEED_TSLOTMKR3W_;
    static const char* const _FEED_TSLOTMKR4W_;
    static constexpr int _NORMAL_GUI_UPDATE_RATE_ = CRefreshGate::s_iIntervalMs;

    // The chart of a new window: CWidgetTimeslot unless a test sets another
    // before the window is built.
    using ChartFactory = std::function<CWidgetTimeslot*(QWidget* pParent)>;
    static ChartFactory& chartFactory();

    explicit TimeslotDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~TimeslotDlg() override;

    CWidgetTimeslot* chart() const { return m_pChart; }
    // Sets the range of the trigger-level field to the sensor's, offset included.
    void config_trigger();

public slots:
    bool isEnabled() override;
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void setDebugOptions(QStringList& lstOptions) override;
    void setOffset(double dOfs) override;
    void setFreqGHz(double dFreq) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_hasdata();
    void meas_no_trigger();
    void meas_trigger_changed(double dLevel, double dLowest, double dHighest);
    void gui_view_changed(double dValue);
    void gui_show_averaging();
    void gui_show_scaling();
    void gui_show_timing();
    void gui_show_trigger();

protected:
    Texts texts() const override;
    void prepareStart() override;
    void showStopped() override;
    void showSimulation(bool bSimulation) override;
    // One result taken from the worker: drawn when the refresh gate lets it
    // pass, its marker slots fed in any case.
    void showResult(const CDeviceZrmZ::TslData& cData);

private:
    CMeasTimeslot* meas() const;
    // The trigger source code of the list's index, for the selected sensor.
    int triggerSource();
    int averagingCount() const;
    void applyPeakEnable();
    void clearCenterText();
    QImage graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight);

    QWidget* m_pSettings;
    CWidgetTimeslot* m_pChart;
    bool m_bReady = false;
    CRefreshGate m_cRefresh;
    bool m_bPeak = true;
    bool m_bMeasTime = false;
};
