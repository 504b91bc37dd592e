#pragma once

#include "CFqxDlg.h"
#include "ui_win_dlgfqxspectrum.h"
#include "ui_win_fqxspectrumsettings.h"

#include <QVector>

class CFQXSpectrumMeas;
class QtWidgetSpectrumEx;

// The window "FQX Signal Check": the live spectrum of the frequency-selective
// sensor with a maximum-hold curve since the start, the sensor's attenuation,
// resolution filter and frequency tracking as info lines, and a warning
// while the sensor is overloaded. Its frequency, offset, corrections and
// frequency-selective settings come from the main window; it has no controls,
// settings or feeds of its own. GUI thread only.
class CDlgFQXSpectrum : public CFqxDlg, private Ui_win_dlgfqxspectrum, private Ui_win_fqxspectrumsettings
{
    Q_OBJECT

public:
    explicit CDlgFQXSpectrum(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CDlgFQXSpectrum() override;

    QtWidgetSpectrumEx* view() const { return m_pView; }

public slots:
    void req_datasink_channels() override;
    void setURate(int iMSec) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_hasdata();

protected:
    Texts texts() const override;
    void showStarted() override;
    void showStopped() override;
    void clearDisplay() override;
    CWidgetBase* display() const override;

private:
    CFQXSpectrumMeas* meas() const;
    void holdMaximum(const QVector<double>& cSpectrum);

    QtWidgetSpectrumEx* m_pView = nullptr;
    QVector<double> m_cMaxHold; // linear amplitudes
    int m_iURate = 0;
};
