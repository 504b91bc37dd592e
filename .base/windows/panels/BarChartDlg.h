#pragma once

#include "CDeviceZrmZ.h"
#include "SinkPanelDlg.h"
#include "ui_win_barchart.h"
#include "ui_win_barchart_settings.h"

// The window "Bar Chart": a sink panel that shows up to eight feeds of one
// measurement as the bars of one chart, in dBm of their values taken as
// watts, each with a marker of its peak since the last reset. The channels
// in use give the bars in channel order: the k-th channel that is not off is
// bar k. While data arrives the level axis follows the largest peak; else
// the Top and Range fields set it.
class BarChartDlg : public SinkPanelDlg, private Ui_win_barchart, private Ui_win_barchart_settings
{
    Q_OBJECT

public:
    static const int s_iChannels = 8;

    explicit BarChartDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

    CWidgetTimeslot* chart() const { return w_barchart; }
    // The bar values and peaks in W, one entry per bar.
    const CDeviceZrmZ::TslData& bars() const { return m_cBars; }

    // The top of the automatic level axis for a largest peak in W: the
    // peak's dBm raised to a multiple of 10, at least -30; 30 without a
    // positive peak. The axis spans the 100 dB below it.
    static double autoTop(double dMaxPeak);

public slots:
    QString getMyName() override;
    void gui_chglevel();
    void gui_pkhold();
    void gui_resetpk();

protected:
    void routeValue(const CFeedRoutes::CRoute& cRoute, double dData) override;
    void writeKeysBeforeChannels(QSettings& cSettings) override;
    void readKeysBeforeChannels(QSettings& cSettings) override;
    void readKeysAfterChannels(QSettings& cSettings) override;

private:
    void updateChart();

    CDeviceZrmZ::TslData m_cBars;
};
