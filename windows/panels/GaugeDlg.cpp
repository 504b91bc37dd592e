/*
 * Shows each channel's feed on a gauge of its own, with powers converted from watts to dBm. The
 * base class checks and routes the incoming values and calls takeValue() for each channel that
 * selects the feed; repaintDisplays() then refreshes all gauges at the slower repaint interval.
 * Mode, unit, range and mean of each gauge are saved and restored by the two settings hooks, which
 * the base class calls inside the panel's settings group.
 */
#include "GaugeDlg.h"

#include "CWidgetBasicNumeric.h"
#include "PanelResources.h"

#include <QSettings>

#include <cmath>

namespace {

// The gauge keys carry the gauge's index from 0, the feed keys its number from 1.
QString gaugeKey(const char* pszName, int i)
{
    // For the first gauge, "mode" gives "gauge.mode.ch0", while the feed chosen for the same gauge
    // is stored under "gauge.val.ch1".
    return QStringLiteral("gauge.%1.ch%2").arg(QLatin1String(pszName)).arg(i);
}

// Accepts only the modes listed here, so an unknown number in the settings gives the digital
// display and not an invalid enum value.
CWidgetBasicNumeric::DISP_MODE modeOf(int iMode)
{
    switch (iMode) {
    case CWidgetBasicNumeric::MODE_HISTORIC:
        return CWidgetBasicNumeric::MODE_HISTORIC;
    case CWidgetBasicNumeric::MODE_ANALOG:
        return CWidgetBasicNumeric::MODE_ANALOG;
    default:
        return CWidgetBasicNumeric::MODE_DIGITAL;
    }
}

} // namespace

GaugeDlg::GaugeDlg(QWidget* pParent, Qt::WindowFlags eFlags)
    : SinkPanelDlg(pParent, eFlags, {QStringLiteral("Gauge"), QStringLiteral("gauge"), QStringLiteral("OFF"), false})
{
    initPanelResources();
    Ui_win_gauge::setupUi(this);
    QWidget* pSettingsWidget = newSettingsWidget();
    Ui_win_gauge_settings::setupUi(pSettingsWidget);

    // Index i must mean the same channel in these lists, in m_lstGauges and in the boxes given to
    // attach(), and each list needs at least s_iChannels entries.
    const QList<QFrame*> lstDisplays = {w_gauge_1, w_gauge_2, w_gauge_3, w_gauge_4};
    const QList<QLabel*> lstNames = {l_anlys_1, l_anlys_2, l_anlys_3, l_anlys_4};
    const QList<QLabel*> lstNumbers = {l_ch_1, l_ch_2, l_ch_3, l_ch_4};
    for (int i = 0; i < s_iChannels; ++i) {
        auto* pGauge = new CWidgetBasicNumeric(lstDisplays[i]);
        placeDisplay(lstDisplays[i], pGauge);
        m_lstGauges << pGauge;
        lstNames[i]->clear();
        lstNumbers[i]->clear();
    }
    // A gauge shows no value until the first of its feed arrives.
    for (CWidgetBasicNumeric* pGauge : qAsConst(m_lstGauges)) {
        pGauge->SetValue(0.0, QString());
        pGauge->setValid(false);
    }
    connect(pb_autorun, &QToolButton::clicked, this, &GaugeDlg::gui_set_autorun);
    // The number labels come before the name labels. Both lists have the same type, so swapping
    // them would still compile and show only on the screen.
    attach({pSettingsWidget, cb_measurement, {cb_ch_1, cb_ch_2, cb_ch_3, cb_ch_4}, pb_start, pb_stop, pb_autorun},
           {{w_ch1, w_ch2, w_ch3, w_ch4}, lstNumbers, lstNames, lstDisplays});
}

QString GaugeDlg::getMyName()
{
    return QStringLiteral("Gauge");
}

// A click needs no action: the base class reads the button's state whenever a value arrives.
void GaugeDlg::gui_set_autorun()
{
}

QString GaugeDlg::runLine(bool bStart) const
{
    return bStart ? tr("Enabling gauges.") : tr("Disabling gauges.");
}

// Only the unit "W" is converted: 0.001 W is shown as 0 dBm and 1 W as 30 dBm. Values in other
// units go to the gauge unchanged.
void GaugeDlg::takeValue(int i, double dData, const QString& sUnit)
{
    double dValue = dData;
    QString sShown = sUnit;
    if (sUnit == QLatin1String("W")) {
        // Zero has no logarithm and gets a fixed level instead. The sign of a negative power is
        // dropped, so -0.001 W also shows 0 dBm.
        dValue = dData == 0.0 ? s_dZeroPowerDbm : 10.0 * std::log10(std::fabs(dData)) + 30.0;
        sShown = QStringLiteral("dBm");
    }
    CWidgetBasicNumeric* pGauge = m_lstGauges[i];
    pGauge->SetValue(dValue, sShown);
    pGauge->setValid(true);
    // Paints the gauge at once, whereas the update() in repaintDisplays() only queues a paint
    // event.
    pGauge->repaint();
}

void GaugeDlg::repaintDisplays()
{
    for (CWidgetBasicNumeric* pGauge : qAsConst(m_lstGauges))
        pGauge->update();
}

void GaugeDlg::writeKeysAfterChannels(QSettings& cSettings)
{
    for (int i = 0; i < s_iChannels; ++i) {
        const CWidgetBasicNumeric* pGauge = m_lstGauges[i];
        cSettings.setValue(gaugeKey("mode", i), int(pGauge->m_eMode));
        cSettings.setValue(gaugeKey("unit", i), pGauge->m_sUnit);
        cSettings.setValue(gaugeKey("afix", i), pGauge->m_bFixedRange ? 1 : 0);
        cSettings.setValue(gaugeKey("amin", i), pGauge->m_dScaleBottom);
        cSettings.setValue(gaugeKey("amax", i), pGauge->m_dScaleTop);
        cSettings.setValue(gaugeKey("aver", i), pGauge->m_dMean);
    }
}

void GaugeDlg::readKeysAfterChannels(QSettings& cSettings)
{
    for (int i = 0; i < s_iChannels; ++i) {
        CWidgetBasicNumeric* pGauge = m_lstGauges[i];
        // A gauge without saved keys gets the unit dBm, a mean of 0 and a scale from -70 to 30
        // that is not fixed.
        pGauge->setMode(modeOf(cSettings.value(gaugeKey("mode", i), 0).toInt()));
        const QString sUnit = cSettings.value(gaugeKey("unit", i), QStringLiteral("dBm")).toString();
        const double dMean = cSettings.value(gaugeKey("aver", i), 0.0).toDouble();
        // A new unit restarts the gauge with the mean alone; the range is set
        // after it. The saved mean is no value of this run: none is shown
        // until the feed sends one.
        pGauge->SetValue(dMean, sUnit);
        pGauge->setValid(false);
        pGauge->m_bFixedRange = cSettings.value(gaugeKey("afix", i), 0).toInt() != 0;
        pGauge->m_dScaleBottom = cSettings.value(gaugeKey("amin", i), -70.0).toDouble();
        pGauge->m_dScaleTop = cSettings.value(gaugeKey("amax", i), 30.0).toDouble();
    }
}
