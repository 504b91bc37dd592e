/*
 * Edits the main part of a pulse-analysis record: algorithm, resolution, voltage or power, three
 * levels and nine result switches. showSettings copies the record into the controls and
 * takeSettings copies them back, so a field added to one belongs in the other too. The OK, Apply
 * and Cancel buttons are handed to the base class, which both pulse dialogs share.
 */
#include "CDlgAutopulse.h"

#include "WindowFit.h"

#include <QEvent>

CDlgAutopulse::CDlgAutopulse(QWidget* pParent, Qt::WindowFlags eFlags) : CPulseSettingsDialog(pParent, eFlags)
{
    setupUi(this);
    connectButtons(pb_ok, pb_apply, pb_cancel);
    // The third arguments 10, 50 and 90 are the levels that TraceDlg also uses as its defaults.
    le_low->setModePercent(0.0, 100.0, 10.0, 2);
    le_mid->setModePercent(0.0, 100.0, 50.0, 2);
    le_high->setModePercent(0.0, 100.0, 90.0, 2);
    growToScrollContents(*this, *scrollArea);
}

void CDlgAutopulse::showSettings(const CWidgetTrace::TPulseSettings& c)
{
    cb_algo->setCurrentIndex(c.iAlgorithm);
    cb_highres->setChecked(c.bHighRes);
    rb_voltage->setChecked(c.bVoltage);
    // Both radio buttons are set, because Qt does not let setChecked(false) clear the checked
    // button of an exclusive group; checking the other one does.
    rb_power->setChecked(!c.bVoltage);
    le_low->setVal(c.dLowLevel);
    le_mid->setVal(c.dMidLevel);
    le_high->setVal(c.dHighLevel);
    cb_width->setChecked(c.bShowPulseDuration);
    cb_period->setChecked(c.bShowPulsePeriod);
    cb_rise->setChecked(c.bShowRiseTime);
    cb_rise_overshot->setChecked(c.bShowRiseOvershoot);
    cb_fall->setChecked(c.bShowFallTime);
    cb_fall_undershot->setChecked(c.bShowFallUndershoot);
    cb_averpow->setChecked(c.bShowAvgPower);
    cb_max->setChecked(c.bShowPeakPower);
    cb_toppow->setChecked(c.bShowTopPower);
}

// Overwrites the whole selection of results: the eight switches without a control here are set to
// false, so taking the settings from this dialog drops whatever the debug dialog had switched on.
void CDlgAutopulse::takeSettings(CWidgetTrace::TPulseSettings& c)
{
    c.iAlgorithm = cb_algo->currentIndex();
    c.bHighRes = cb_highres->isChecked();
    c.bVoltage = rb_voltage->isChecked();
    c.dLowLevel = le_low->getDoubleValue();
    c.dMidLevel = le_mid->getDoubleValue();
    c.dHighLevel = le_high->getDoubleValue();
    c.bShowPulseDuration = cb_width->isChecked();
    c.bShowPulsePeriod = cb_period->isChecked();
    c.bShowRiseTime = cb_rise->isChecked();
    c.bShowRiseOvershoot = cb_rise_overshot->isChecked();
    c.bShowFallTime = cb_fall->isChecked();
    c.bShowFallUndershoot = cb_fall_undershot->isChecked();
    c.bShowAvgPower = cb_averpow->isChecked();
    c.bShowPeakPower = cb_max->isChecked();
    c.bShowTopPower = cb_toppow->isChecked();
    // The results that only the debug dialog offers.
    c.bShowDutyCycle = false;
    c.bShowRisingEdge = false;
    c.bShowFallingEdge = false;
    c.bShowMinPower = false;
    c.bShowBasePower = false;
    c.bShowLowRefPower = false;
    c.bShowMidRefPower = false;
    c.bShowHighRefPower = false;
}

void CDlgAutopulse::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::LanguageChange)
        retranslateUi(this);
    CPulseSettingsDialog::changeEvent(pEvent);
}
