#pragma once

#include "CWidgetTrace.h"

#include <QDialog>

class QAbstractButton;

// What the two pulse-settings dialogs share: the record of the owning window
// that they edit in place (null until SetSettingsDataStruct, not owned),
// OK, Apply and Cancel. Apply writes the controls into the record and emits
// settingsChanged; Cancel shows the record again; both close the dialog,
// which only hides it. Without a record nothing is written or emitted.
//
// The settings record's fields by their names in the dialogs: dLowLevel,
// dMidLevel and dHighLevel are the low, mid and high reference levels,
// bVoltage the voltage reference, bShowDutyCycle the duty cycle,
// bShowPulseDuration the duration, bShowPulsePeriod the period,
// bShowRisingEdge and bShowFallingEdge the pulse start and stop times,
// bShowFallUndershoot the overshoot of the falling edge and bShowBasePower
// the base level; the other names are the same.
class CPulseSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    void SetSettingsDataStruct(CWidgetTrace::TPulseSettings* pSettings) { m_pSettings = pSettings; }
    // Sets the controls from the record.
    void updateConfig();

signals:
    void settingsChanged();

public slots:
    void ok();
    void apply();
    void cancel();

protected:
    CPulseSettingsDialog(QWidget* pParent, Qt::WindowFlags eFlags);
    void connectButtons(QAbstractButton* pOk, QAbstractButton* pApply, QAbstractButton* pCancel);

    virtual void showSettings(const CWidgetTrace::TPulseSettings& cSettings) = 0;
    virtual void takeSettings(CWidgetTrace::TPulseSettings& cSettings) = 0;

private:
    CWidgetTrace::TPulseSettings* m_pSettings = nullptr;
};
