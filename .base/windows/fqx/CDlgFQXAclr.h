#pragma once

#include "CFqxDlg.h"
#include "CResultDrain.h"
#include "ui_win_dlgfqxaclr.h"
#include "ui_win_fqxaclrsettings.h"

#include <QTimer>

class CFQXAclrMeas;
class CWidgetTimeslot;

// The window "FQX ACLR": five bars for the power in the wanted channel and
// in the lower and upper adjacent and alternate channels of the
// frequency-selective sensor, with the sensor's attenuation, filter and
// frequency tracking as info lines and a warning while it is overloaded.
// A 20 ms poll drains the worker's queue in bounded batches, sends every result as five feeds
// and refreshes the bars at most once per 200 ms of measurement time. The
// settings page holds zeroing, the vertical scale and the ACLR bandwidth.
// GUI thread only.
class CDlgFQXAclr : public CFqxDlg, private Ui_win_dlgfqxaclr, private Ui_win_fqxaclrsettings
{
    Q_OBJECT

public:
    static const char* const s_apszFeeds[5];

    explicit CDlgFQXAclr(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CDlgFQXAclr() override;

    CWidgetTimeslot* chart() const { return m_pChart; }
    CFQXAclrMeas* meas() const;

public slots:
    void req_datasink_channels() override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_hasdata();
    void gui_yscale_changed();
    void gui_ref_changed_up();
    void gui_ref_changed_down();
    void gui_show_vertical();
    void gui_show_filter();

protected:
    Texts texts() const override;
    void prepareStart() override;
    void showStarted() override;
    void showStopped() override;
    void clearDisplay() override;
    CWidgetBase* display() const override;
    void sensorSelected(bool bKnown) override;

private:
    double dbPerDivision() const;
    // One result to the display (false: an overrange, the poll ends here).
    bool refresh(const QVector<double>& cValues, bool bOverload, double dTime, const CFqxMeasData& cState);

    CWidgetTimeslot* m_pChart = nullptr;
    QTimer m_cTimer;
    CResultDrain m_cDrain{this, [this] { meas_hasdata(); }};
    double m_dLastTime = 0.0;
    double m_dLastRefresh = 0.0;
};
