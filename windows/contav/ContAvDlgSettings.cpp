// The continuous-average window's settings panel as a device configuration,
// its averaging list, its group "ContAv" and its debug options.
#include "ContAvDlg.h"

#include "AveragingList.h"
#include "CContPanel.h"
#include "CMeasContAv.h"
#include "QtNumericEdit.h"
#include "CWidgetNumeric.h"
#include "QArguments.h"

#include <QSettings>

#include <cmath>

namespace {

// Offsets up to this size count as none, whatever their sign: 0.0002 dB sets the offset state of
// the readout, 0.00005 dB does not.
constexpr double s_dOffsetMark = 0.0001; // dB
constexpr int s_iMinRowHeight = 20;
constexpr int s_iRows = 3;

} // namespace

// Fills m_cConfig first, because the worker setup and the readout's marks below are all taken from
// it.
void ContAvDlg::gui_settings_changed()
{
    configFromPanel(panel());

    // While stopped, the value on show belongs to the earlier settings, so it is marked invalid
    // and released from hold.
    if (!isRunning()) {
        m_pReadout->setValid(false);
        m_pReadout->SetHold(false);
    }
    if (CMeasContAv* pMeas = workerAs<CMeasContAv>())
        pMeas->SetupContAv(m_cConfig, m_pFqxSettings);

    m_pReadout->SetDutyCycleState(m_cConfig.bDutyCycle);
    m_pReadout->SetOffsetState(std::fabs(m_cConfig.dOffset) > s_dOffsetMark);
    m_pReadout->SetSParamState(m_cConfig.bSParam);
    meas_update();
}

CContPanel ContAvDlg::panel() const
{
    // The controls are matched by position, so their order has to follow CContPanel.
    return {cb_filter, cb_avcnt, cb_dutycycle, le_dutycycle, cb_winmanual, le_win, cb_smoothing};
}

void ContAvDlg::initAvCntComboBox()
{
    initAveragingList(cb_avcnt, device().GetMaxAvCntCav());
}

void ContAvDlg::gui_show_averaging()
{
    w_averaging->setVisible(tb_averaging->isChecked());
}

void ContAvDlg::gui_show_other()
{
    w_other->setVisible(tb_other->isChecked());
}

void ContAvDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("ContAv"));
    m_cChoices.write(*pSettings, QStringLiteral("cav"), panel());
    pSettings->setValue(QStringLiteral("cav.state.trend"), int(pb_trendstat->isChecked()));
    pSettings->setValue(QStringLiteral("cav.state.analog"), int(pb_analog->isChecked()));
    pSettings->setValue(QStringLiteral("cav.val.unit"), m_iUnit);
    const QList<int> lstSizes = sp_main->sizes();
    // Stores one height per splitter row; readSettings takes back s_iRows of them, so that
    // constant has to follow the rows of sp_main.
    for (int i = 0; i < lstSizes.size(); ++i)
        pSettings->setValue(QStringLiteral("cav.val.height%1").arg(i), lstSizes[i]);
    pSettings->setValue(QStringLiteral("cav.aver.vis"), int(tb_averaging->isChecked()));
    pSettings->setValue(QStringLiteral("cav.other.vis"), int(tb_other->isChecked()));
    pSettings->endGroup();
}

void ContAvDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("ContAv"));
    const auto flag = [&](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt() != 0;
    };
    m_cChoices.read(*pSettings, QStringLiteral("cav"), 0, panel());

    // With this argument both buttons start unchecked and their stored states are not read.
    if (QArguments::contains(QStringLiteral("--CLASSIC-LM"))) {
        pb_trendstat->setChecked(false);
        pb_analog->setChecked(false);
    } else {
        pb_trendstat->setChecked(flag("cav.state.trend", 0));
        pb_analog->setChecked(flag("cav.state.analog", 0));
    }

    m_iUnit = pSettings->value(QStringLiteral("cav.val.unit"), int(CPowerValue::UNIT_DBM)).toInt();
    // A stored unit that the box does not offer makes findData return -1, which clears the
    // selection.
    cb_unit->setCurrentIndex(cb_unit->findData(m_iUnit));

    QList<int> lstSizes;
    // A missing height becomes 120; a stored 0, as a hidden row reports, is raised to 20 so that
    // the row does not come back without height.
    for (int i = 0; i < s_iRows; ++i)
        lstSizes << qMax(s_iMinRowHeight, pSettings->value(QStringLiteral("cav.val.height%1").arg(i), 120).toInt());
    sp_main->setSizes(lstSizes);

    tb_averaging->setChecked(flag("cav.aver.vis", 1));
    tb_other->setChecked(flag("cav.other.vis", 1));
    pSettings->endGroup();

    // These calls come last, so that the closing setup works on the fully restored panel.
    gui_show_averaging();
    gui_show_other();
    gui_settings_changed();
}

void ContAvDlg::setDebugOptions(QStringList& lstOptions)
{
    applyDebugOptions(lstOptions, QStringLiteral("contav"));
}
