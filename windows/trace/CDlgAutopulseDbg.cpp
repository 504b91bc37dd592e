/*
 * Edits the eight result switches that the ordinary pulse dialog does not offer, in the same
 * record. The base class gets the buttons, and showSettings and takeSettings mirror each other
 * field by field.
 */
#include "CDlgAutopulseDbg.h"

#include "WindowFit.h"

#include <QEvent>

CDlgAutopulseDbg::CDlgAutopulseDbg(QWidget* pParent, Qt::WindowFlags eFlags) : CPulseSettingsDialog(pParent, eFlags)
{
    setupUi(this);
    connectButtons(pb_ok, pb_apply, pb_cancel);
    widenToTexts(*this);
}

void CDlgAutopulseDbg::showSettings(const CWidgetTrace::TPulseSettings& c)
{
    cb_duty->setChecked(c.bShowDutyCycle);
    cb_rise_pos->setChecked(c.bShowRisingEdge);
    cb_fall_pos->setChecked(c.bShowFallingEdge);
    cb_min->setChecked(c.bShowMinPower);
    cb_base->setChecked(c.bShowBasePower);
    cb_proximalpow->setChecked(c.bShowLowRefPower);
    cb_medialpow->setChecked(c.bShowMidRefPower);
    cb_distalpow->setChecked(c.bShowHighRefPower);
}

// Writes only its own eight switches and leaves the algorithm, the levels and the other nine
// switches as they are. The ordinary dialog, in contrast, clears these eight when its settings are
// taken.
void CDlgAutopulseDbg::takeSettings(CWidgetTrace::TPulseSettings& c)
{
    c.bShowDutyCycle = cb_duty->isChecked();
    c.bShowRisingEdge = cb_rise_pos->isChecked();
    c.bShowFallingEdge = cb_fall_pos->isChecked();
    c.bShowMinPower = cb_min->isChecked();
    c.bShowBasePower = cb_base->isChecked();
    c.bShowLowRefPower = cb_proximalpow->isChecked();
    c.bShowMidRefPower = cb_medialpow->isChecked();
    c.bShowHighRefPower = cb_distalpow->isChecked();
}

void CDlgAutopulseDbg::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslateUi(this);
    CPulseSettingsDialog::changeEvent(pEvent);
}
