/*
 * Shows one bar per switched-on channel of the selected measurement, each with its highest value
 * so far. The base class hands every value that passes its checks to routeValue(), which stores it
 * in m_cBars; at most once per repaint interval updateChart() derives the scale from the peaks and
 * passes the bars on to the chart. The level fields and the peak check box act on the chart
 * through their own slots, and the settings hooks save and restore them.
 */
#include "BarChartDlg.h"

#include "PanelResources.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const double s_dNoPeakTop = 30.0;
const double s_dAutoSpan = 100.0;
const double s_dLowestTop = -30.0;

// Grows and shrinks at the end only, so the bars that remain keep their values from one call to
// the next, and an added bar starts at 0.
void setLength(QList<double>& lstValues, int n)
{
    while (lstValues.size() < n)
        lstValues.append(0.0);
    while (lstValues.size() > n)
        lstValues.removeLast();
}

} // namespace

BarChartDlg::BarChartDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : SinkPanelDlg(pParent, eFlags,
                   {QStringLiteral("BarChart"), QStringLiteral("barchart"), QStringLiteral("Off"), true})
{
    initPanelResources();
    Ui_win_barchart::setupUi(this);
    QWidget* pSettingsWidget = newSettingsWidget();
    Ui_win_barchart_settings::setupUi(pSettingsWidget);
    l_headline->clear();

    w_barchart->SetYDiv(10.0);
    w_barchart->SetYMax(s_dNoPeakTop);
    w_barchart->SetYMin(s_dNoPeakTop - s_dAutoSpan);
    w_barchart->SetTimeslotWidth(0.0);
    w_barchart->SetAverCnt(0);
    w_barchart->SetOffset(0.0);
    w_barchart->SetTrigLev(0.0);
    w_barchart->SetTrigSymEn(false);
    w_barchart->SetPeakEnable(true);
    w_barchart->SetLabelsEn(false);
    // No channel is in use yet: no bars, not the chart's placeholders.
    w_barchart->SetTimeslotData(m_cBars);

    le_top->setModedB(-100.0, 100.0, 0.0, 2);
    le_top->setSuffix(QStringLiteral("dBm"));
    le_range->setModedB(10.0, 200.0, 70.0, 2);

    connect(le_top, &QtNumericEdit::valueUpdated, this, &BarChartDlg::gui_chglevel);
    connect(le_range, &QtNumericEdit::valueUpdated, this, &BarChartDlg::gui_chglevel);
    connect(cb_peakhold, &QCheckBox::clicked, this, &BarChartDlg::gui_pkhold);
    connect(pb_resetpk, &QToolButton::clicked, this, &BarChartDlg::gui_resetpk);
    // Comes after both setupUi() calls, which create the controls passed here. No channel frames
    // are given, so configure_panel() has nothing to do for this window.
    attach({pSettingsWidget, cb_measurement, {cb_ch_1, cb_ch_2, cb_ch_3, cb_ch_4, cb_ch_5, cb_ch_6, cb_ch_7, cb_ch_8},
            pb_start, pb_stop, pb_autorun});
}

QString BarChartDlg::getMyName()
{
    return QStringLiteral("Bar Chart");
}

// Turns the peak from watts to dBm and rounds up to the next 10 dB: 0.002 W is 3.01 dBm and gives
// 10, exactly 0.001 W is 0 dBm and gives 0. A peak of 1e-9 W is -60 dBm, which the lower limit
// lifts to -30.
double BarChartDlg::autoTop(double dMaxPeak)
{
    // Written as a negation so that NaN takes this branch as well as zero and negative peaks, none
    // of which has a usable logarithm.
    if (!(dMaxPeak > 0.0))
        return s_dNoPeakTop;
    const double dTop = 10.0 * std::ceil((10.0 * std::log10(dMaxPeak) + 30.0) / 10.0);
    return std::max(dTop, s_dLowestTop);
}

void BarChartDlg::gui_chglevel()
{
    const double dTop = le_top->getDoubleValue();
    w_barchart->SetYMax(dTop);
    w_barchart->SetYMin(dTop - le_range->getDoubleValue());
    w_barchart->update();
}

void BarChartDlg::gui_pkhold()
{
    w_barchart->SetPeakEnable(cb_peakhold->isChecked());
    w_barchart->update();
}

// Zeroes the stored peaks only; the chart gets them with the next updateChart().
void BarChartDlg::gui_resetpk()
{
    for (double& dPeak : m_cBars.cPeak)
        dPeak = 0.0;
}

void BarChartDlg::routeValue(const CFeedRoutes::CRoute& cRoute, double dData)
{
    l_headline->setText(cRoute.sMeas);
    const bool bDue = repaintDue();
    int n = 0;
    for (const QComboBox* pCombo : channelCombos())
        n += channelOn(pCombo) ? 1 : 0;
    m_cBars.iSlots = n;
    setLength(m_cBars.cAvg, n);
    setLength(m_cBars.cPeak, n);
    // Bars are packed without gaps for channels that are off. With channels 1, 3 and 4 on, a value
    // for channel 3 (i = 2) goes to bar 1. The loop runs on after a match because several channels
    // may select the same feed.
    int iBar = 0;
    for (int i = 0; i < channelCombos().size(); ++i) {
        if (!channelOn(channelCombos()[i]))
            continue;
        if (cRoute.vChannels.contains(i)) {
            m_cBars.cAvg[iBar] = dData;
            if (dData > m_cBars.cPeak[iBar])
                m_cBars.cPeak[iBar] = dData;
        }
        ++iBar;
    }
    // Drawn only now, so that the repaint includes the value that triggered it.
    if (bDue)
        updateChart();
}

void BarChartDlg::updateChart()
{
    // The scale follows the stored peaks and not the current values, so a falling signal does not
    // pull it down. Without a peak above 0 it stays at autoTop()'s default.
    double dMaxPeak = 0.0;
    for (double dPeak : qAsConst(m_cBars.cPeak))
        dMaxPeak = std::max(dMaxPeak, dPeak);
    const double dTop = autoTop(dMaxPeak);
    w_barchart->SetYMax(dTop);
    w_barchart->SetYMin(dTop - s_dAutoSpan);
    w_barchart->SetTimeslotData(m_cBars);
    w_barchart->update();
}

void BarChartDlg::writeKeysBeforeChannels(QSettings& cSettings)
{
    cSettings.setValue(QStringLiteral("barchart.top.val"), le_top->getDoubleValue());
    cSettings.setValue(QStringLiteral("barchart.range.val"), le_range->getDoubleValue());
    cSettings.setValue(QStringLiteral("barchart.state.pkhold"), cb_peakhold->isChecked() ? 1 : 0);
}

void BarChartDlg::readKeysBeforeChannels(QSettings& cSettings)
{
    le_top->setVal(cSettings.value(QStringLiteral("barchart.top.val"), 0.0).toDouble());
    le_range->setVal(cSettings.value(QStringLiteral("barchart.range.val"), 70.0).toDouble());
    cb_peakhold->setChecked(cSettings.value(QStringLiteral("barchart.state.pkhold"), 0).toInt() != 0);
}

void BarChartDlg::readKeysAfterChannels(QSettings&)
{
    // Applied by hand, because setChecked() does not emit the clicked() signal that gui_pkhold()
    // is connected to.
    gui_chglevel();
    gui_pkhold();
}
