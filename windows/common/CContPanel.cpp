/*
 * Moves the panel's values between the fields, the device configuration and the settings.
 * toConfig() builds the configuration from what the fields show now and enables or disables the
 * dependent fields on the way. write() and read() share their keys, so a key changed in one has to
 * change in the other.
 */
#include "CContPanel.h"

#include "QtNumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSettings>

void CContPanel::toConfig(CDeviceZrmZ::ContConfig& cConfig, double dDefaultAperture) const
{
    cConfig.bDutyCycle = pDutyCycle->isChecked();
    cConfig.dDutyCycle = pDutyValue->getDoubleValue();

    pWin->setEnabled(pWinManual->isChecked());
    cConfig.dAperture = pWinManual->isChecked() ? pWin->getDoubleValue() : dDefaultAperture;

    cConfig.lAvgCount = pCount->currentText().toULongLong();
    // The first mode is automatic; with every other index, -1 included, the count field stays
    // usable.
    cConfig.bAvgAuto = pFilter->currentIndex() == 0;
    pCount->setEnabled(!cConfig.bAvgAuto);
    pDutyValue->setEnabled(cConfig.bDutyCycle);
    cConfig.bSmoothing = pSmoothing->isChecked();
}

void CContPanel::write(QSettings& cSettings, const QString& sPrefix) const
{
    const auto key = [&](const char* pszName) { return sPrefix + QLatin1String(pszName); };
    cSettings.setValue(key(".val.duty"), pDutyValue->getDoubleValue());
    cSettings.setValue(key(".step.duty"), pDutyValue->getStepping());
    cSettings.setValue(key(".state.duty"), int(pDutyCycle->isChecked()));
    cSettings.setValue(key(".state.win"), int(pWinManual->isChecked()));
    // The asked value is stored, not the one a sensor limits: with 0.5 asked and 0.1 allowed, 0.5
    // is written.
    cSettings.setValue(key(".val.win"), pWin->getAskedValue());
    cSettings.setValue(key(".step.win"), pWin->getStepping());
    cSettings.setValue(key(".state.smooth"), int(pSmoothing->isChecked()));
}

void CContPanel::read(QSettings& cSettings, const QString& sPrefix) const
{
    const auto key = [&](const char* pszName) { return sPrefix + QLatin1String(pszName); };
    pDutyValue->setVal(cSettings.value(key(".val.duty"), 10.0).toDouble());
    pDutyValue->setStepping(cSettings.value(key(".step.duty"), 1.0).toDouble());
    // Every number but 0 counts as checked; a stored text that is no number converts to 0, so
    // unchecked.
    pDutyCycle->setChecked(cSettings.value(key(".state.duty"), 0).toInt() != 0);
    pSmoothing->setChecked(cSettings.value(key(".state.smooth"), 0).toInt() != 0);
    pWinManual->setChecked(cSettings.value(key(".state.win"), 0).toInt() != 0);
    pWin->setVal(cSettings.value(key(".val.win"), 0.01).toDouble());
    pWin->setStepping(cSettings.value(key(".step.win"), 0.001).toDouble());
}
