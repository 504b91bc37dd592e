#pragma once

#include "CFqxDlg.h"
#include "ui_win_dlgfqxanalyzer.h"
#include "ui_win_fqxanalyzersettings.h"

#include <QDateTime>

class CFQXAnalyzerMeas;

// The window "FQX IQ Analyzer": triggered I/Q captures of the
// frequency-selective sensor, each shown at once as a time-domain trace, as
// a spectrum or waterfall and as a constellation. The settings page has four
// collapsible sections (time-domain view, spectrum view, trigger, capturing);
// the trigger and capture settings persist in the group "FQXSigAnalyzer".
// A real sensor can be started only with the I/Q option, which the sensor
// window reports with the telegram "fqxiq". GUI thread only.
class CDlgFQXAnalyzer : public CFqxDlg, private Ui_win_dlgfqxanalyzer, private Ui_win_fqxanalyzersettings
{
    Q_OBJECT

public:
    explicit CDlgFQXAnalyzer(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CDlgFQXAnalyzer() override;

    CFQXAnalyzerMeas* meas() const;

public slots:
    bool isEnabled() override;
    void req_datasink_channels() override;
    void sensor_info_receive(QString sKey, QString sValue) override;
    void setURate(int iMSec) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void gui_sview_changed();
    void gui_tdview_changed();
    void gui_show_tdomain();
    void gui_show_spectrum();
    void gui_show_trigger();
    void gui_show_capture();
    void gui_trg_rise();
    void gui_trg_fall();
    void gui_trgsrc_set();
    void meas_hasdata();
    void meas_no_trigger(QDateTime cLastCapture);
    // A level the sensor corrected, or new limits: taken over without a new set-up.
    void meas_trigger_changed(double dLevel, double dMin, double dMax);

protected:
    Texts texts() const override;
    void clearDisplay() override;
    CWidgetBase* display() const override;

private:
    void connectPanel();
    // The trigger controls that the mode and source leave in effect.
    void enableTriggerControls(bool bFreeRun, bool bInternal);
    void showSamples(const FqxSigCheckData& cData, const CFqxMeasData& cState);

    int m_iURate = 0;
    bool m_bIqOption = false;
};
