/*
 * Collects the values of four feeds in four trend widgets that are set to show histograms. The
 * constructor builds the widgets and hands them, together with the controls, to the base panel
 * through attach. From then on the channel index selects the widget: configureChannel empties it
 * and sets its unit, and takeValue adds to it without asking for a redraw, which repaintDisplays
 * does for all four at once.
 */
#include "AnalysisDlg.h"

#include "CWidgetTrend.h"
#include "PanelResources.h"


#include <cmath>

AnalysisDlg::AnalysisDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : SinkPanelDlg(pParent, eFlags, {QStringLiteral("Analysis"), QStringLiteral("analysis"), QStringLiteral("OFF"), false})
{
    // Has to come before setupUi, which can find the button images only once they are registered.
    initPanelResources();
    Ui_win_analysis::setupUi(this);
    QWidget* pSettingsWidget = newSettingsWidget();
    Ui_win_analysis_settings::setupUi(pSettingsWidget);

    const QList<QFrame*> lstDisplays = {w_anlys_1, w_anlys_2, w_anlys_3, w_anlys_4};
    const QList<QLabel*> lstNames = {l_anlys_1, l_anlys_2, l_anlys_3, l_anlys_4};
    // The lists are matched by position: entry i of the frames, the labels and m_lstTrends belongs
    // to the same channel, so their order must stay the same.
    for (int i = 0; i < s_iChannels; ++i) {
        auto* pTrend = new CWidgetTrend(lstDisplays[i]);
        placeDisplay(lstDisplays[i], pTrend);
        m_lstTrends << pTrend;
        lstNames[i]->clear();
    }
    for (CWidgetTrend* pTrend : qAsConst(m_lstTrends)) {
        pTrend->SetEnPeak(false);
        pTrend->setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        pTrend->setLength(1000);
        pTrend->disableTrend(true);
    }
    connect(pb_clearall, &QPushButton::clicked, this, &AnalysisDlg::slot_clearall);
    connect(pb_defaultall, &QPushButton::clicked, this, &AnalysisDlg::slot_defaultall);
    attach({pSettingsWidget, cb_measurement, {cb_ch_1, cb_ch_2, cb_ch_3, cb_ch_4}, pb_start, pb_stop, pb_autorun},
           {{w_ch1, w_ch2, w_ch3, w_ch4}, {l_ch_1, l_ch_2, l_ch_3, l_ch_4}, lstNames, lstDisplays});
}

QString AnalysisDlg::getMyName()
{
    return QStringLiteral("Analysis");
}

void AnalysisDlg::slot_clearall()
{
    for (CWidgetTrend* pTrend : qAsConst(m_lstTrends))
        pTrend->Clear();
}

void AnalysisDlg::slot_defaultall()
{
    for (CWidgetTrend* pTrend : qAsConst(m_lstTrends)) {
        pTrend->setMode(CWidgetTrend::DISPLAY_HISTOGRAM);
        pTrend->setLength(1000);
    }
}

QString AnalysisDlg::runLine(bool bStart) const
{
    return bStart ? tr("Starting analysis.") : tr("Stopping analysis.");
}

void AnalysisDlg::configureChannel(int i, const QString& sUnit)
{
    CWidgetTrend* pTrend = m_lstTrends[i];
    // The unit "1" marks a plain number and is shown as no unit at all.
    pTrend->setUnit(sUnit == QLatin1String("1") ? QString() : sUnit);
    // Values collected in the former unit would otherwise share one histogram with the new ones.
    pTrend->Clear();
}

void AnalysisDlg::takeValue(int i, double dData, const QString& sUnit)
{
    // The plot takes linear values and shows dBm and dB units logarithmically.
    double dValue = dData;
    // For example, 30 dBm becomes 1 W and 0 dBm becomes 0.001 W, while 10 dB becomes the ratio 10.
    // Other units pass unchanged.
    if (sUnit == QLatin1String("dBm"))
        dValue = std::pow(10.0, (dData - 30.0) / 10.0);
    else if (sUnit == QLatin1String("dB"))
        dValue = std::pow(10.0, dData / 10.0);
    m_lstTrends[i]->AddDataPoint(dValue, 0.0);
}

void AnalysisDlg::repaintDisplays()
{
    for (CWidgetTrend* pTrend : qAsConst(m_lstTrends))
        pTrend->update();
}
