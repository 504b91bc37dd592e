#pragma once

#include "CMeasDlg.h"
#include "ui_win_statistics.h"
#include "ui_win_statistics_settings.h"

class CMeasCcdf;
class CStatisticsPlot;
class QSignalMapper;

// The window "Statistics": the amplitude distribution of the selected
// sensor's signal as CCDF (absolute or relative level), PDF or CDF, with an
// AWGN reference and four captured reference curves. Every result's average
// power and the plot's six readings go to the feeds. GUI thread only.
class StatisticsDlg : public CMeasDlg, private Ui_win_statistics, private Ui_win_statistics_settings
{
    Q_OBJECT

public:
    static const char* const _FEED_STATPAVW_;

    // The plot comes from CStatisticsPlot::factory().
    explicit StatisticsDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~StatisticsDlg() override;

    CStatisticsPlot* plot() const { return m_pPlot; }
    // The feed name of reading i, e.g. "Statistics:Reading@0.01%:dB".
    static QString readingFeed(double dProbability);

public slots:
    bool isEnabled() override;
    void req_datasink_channels() override;
    bool setSensor(QString sType, QString sSerial, QString sHost) override;
    void writeSettings(QSettings* pSettings) override;
    void readSettings(QSettings* pSettings) override;
    void hardcopy(bool bCustomSize, int iWidth, int iHeight) override;
    void savedata(QString sSeparator) override;
    void copytoclipboard(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;
    void savetofile(bool bNoInvert, bool bCustomSize, int iWidth, int iHeight) override;

protected slots:
    void gui_settings_changed() override;

private slots:
    void meas_hasdata();
    void meas_reference_changed(double dRef, double dMin, double dMax);
    void gui_show_function();
    void gui_show_reference();
    void gui_capture_ref(int iRef);
    void gui_remove_ref(int iRef);

protected:
    Texts texts() const override;
    void prepareStart() override;
    void showSimulation(bool bSimulation) override;

private:
    CMeasCcdf* meas() const;
    void applyMode(int iMode);
    QImage graphics(bool bPrintColours, bool bCustomSize, int iWidth, int iHeight);

    CStatisticsPlot* m_pPlot;
    QSignalMapper* m_pMapCapture;
    QSignalMapper* m_pMapRemove;
    bool m_bOverrange = false;
};
