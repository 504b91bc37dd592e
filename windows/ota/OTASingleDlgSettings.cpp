// The over-the-air single-sensor window's settings panel as a device
// configuration with its antenna mask, its averaging list, its group
// "OTASingle" and its debug options.
#include "OTASingleDlg.h"

#include "AveragingList.h"
#include "CContPanel.h"
#include "CMeasOTASingle.h"
#include "QtNumericEdit.h"
#include "CWidgetNumeric3Ch.h"

#include <QSettings>

#include <cmath>

namespace {

// Offsets up to this size, positive or negative, are treated as zero when the readout's offset
// mark is set.
constexpr double s_dOffsetMark = 0.0001; // dB

// A box counts as offered unless the sensor information hid it; whether the
// panel is on screen does not matter.
bool offered(const QCheckBox* pBox)
{
    // isHidden alone is also true for a widget that has not been shown yet; the attribute tells an
    // explicit hide() from that state.
    return !(pBox->isHidden() && pBox->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

} // namespace

// Builds three groups of bits, with i counting from 0: bit i for an antenna that is checked and
// offered, bit i + 4 when that antenna's transmit path is offered as well, and bit i + 8 when the
// transmit box is checked. With antennas 1 and 2 measured, both their transmit paths offered and
// only the first one checked, the mask is 1 + 2 + 16 + 32 + 256 = 307.
int OTASingleDlg::antennaMask() const
{
    const QCheckBox* const apAntennas[] = {cb_ant1, cb_ant2, cb_ant3};
    const QCheckBox* const apTransmit[] = {cb_tx1, cb_tx2, cb_tx3};
    int iMask = 0;
    for (int i = 0; i < 3; ++i) {
        const bool bAntenna = apAntennas[i]->isChecked();
        const bool bMeasured = bAntenna && offered(apAntennas[i]);
        if (bMeasured)
            iMask |= 1 << i;
        if (bMeasured && offered(apTransmit[i]))
            iMask |= 1 << (i + 4);
        if (bAntenna && offered(apTransmit[i]) && apTransmit[i]->isChecked())
            iMask |= 1 << (i + 8);
    }
    return iMask;
}

void OTASingleDlg::gui_settings_changed()
{
    configFromPanel(panel());

    // The controls in panel() do not include the antenna boxes, so the mask is added here, before
    // the configuration goes to the worker.
    m_cConfig.iChannelMask = antennaMask();
    cb_tx1->setEnabled(cb_ant1->isChecked());
    cb_tx2->setEnabled(cb_ant2->isChecked());
    cb_tx3->setEnabled(cb_ant3->isChecked());

    // While nothing is running no result arrives to release the hold, so a changed setting
    // releases it here.
    if (!isRunning())
        m_pReadout->SetHold(false);
    if (CMeasOTASingle* pMeas = workerAs<CMeasOTASingle>())
        pMeas->SetupContAv(m_cConfig);

    m_pReadout->SetDutyCycleState(m_cConfig.bDutyCycle);
    m_pReadout->SetOffsetState(std::fabs(m_cConfig.dOffset) > s_dOffsetMark);
    m_pReadout->SetSParamState(m_cConfig.bSParam);
    meas_update();
}

CContPanel OTASingleDlg::panel() const
{
    // The braces fill CContPanel by position, so the order of the controls matters.
    return {cb_filter, cb_avcnt, cb_dutycycle, le_dutycycle, cb_winmanual, le_win, cb_smoothing};
}

void OTASingleDlg::initAvCntComboBox()
{
    initAveragingList(cb_avcnt, device().GetMaxAvCntCav());
}

void OTASingleDlg::gui_show_averaging()
{
    w_averaging->setVisible(tb_averaging->isChecked());
}

void OTASingleDlg::gui_show_other()
{
    w_other->setVisible(tb_other->isChecked());
}

void OTASingleDlg::gui_show_channels()
{
    w_channels->setVisible(tb_channels->isChecked());
}

void OTASingleDlg::writeSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("OTASingle"));
    m_cChoices.write(*pSettings, QStringLiteral("otas"), panel());
    // Stored as the unit's own number and not as a list index; readSettings finds the entry again
    // through findData, whatever its place in the list.
    pSettings->setValue(QStringLiteral("otas.val.unit"), m_iUnit);
    pSettings->setValue(QStringLiteral("otas.state.ant1"), int(cb_ant1->isChecked()));
    pSettings->setValue(QStringLiteral("otas.state.ant2"), int(cb_ant2->isChecked()));
    pSettings->setValue(QStringLiteral("otas.state.ant3"), int(cb_ant3->isChecked()));
    pSettings->setValue(QStringLiteral("otas.aver.vis"), int(tb_averaging->isChecked()));
    pSettings->setValue(QStringLiteral("otas.other.vis"), int(tb_other->isChecked()));
    pSettings->setValue(QStringLiteral("otas.chan.vis"), int(tb_channels->isChecked()));
    pSettings->endGroup();
}

void OTASingleDlg::readSettings(QSettings* pSettings)
{
    pSettings->beginGroup(QStringLiteral("OTASingle"));
    const auto flag = [&](const char* pszKey, int iDefault) {
        return pSettings->value(QLatin1String(pszKey), iDefault).toInt() != 0;
    };
    m_cChoices.read(*pSettings, QStringLiteral("otas"), 1, panel());
    m_iUnit = pSettings->value(QStringLiteral("otas.val.unit"), int(CPowerValue::UNIT_DBM)).toInt();
    cb_unit->setCurrentIndex(cb_unit->findData(m_iUnit));

    cb_ant1->setChecked(flag("otas.state.ant1", 1));
    cb_ant2->setChecked(flag("otas.state.ant2", 1));
    cb_ant3->setChecked(flag("otas.state.ant3", 1));

    tb_averaging->setChecked(flag("otas.aver.vis", 1));
    tb_other->setChecked(flag("otas.other.vis", 1));
    tb_channels->setChecked(flag("otas.chan.vis", 1));
    pSettings->endGroup();

    // setChecked does not emit clicked, so the sections have to be brought in line with their
    // restored buttons by hand.
    gui_show_averaging();
    gui_show_other();
    gui_show_channels();
    // Must come last: the antenna boxes restored above reach the configuration and the worker
    // through this call.
    gui_settings_changed();
}

void OTASingleDlg::setDebugOptions(QStringList& lstOptions)
{
    applyDebugOptions(lstOptions, QStringLiteral("otasingle"));
}
