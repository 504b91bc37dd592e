/*
 * Routes the three buttons of a derived dialog to ok, apply and cancel, which leave the copying
 * between controls and record to the derived showSettings and takeSettings.
 */
#include "CPulseSettingsDialog.h"

#include <QAbstractButton>

CPulseSettingsDialog::CPulseSettingsDialog(QWidget* pParent, Qt::WindowFlags eFlags) : QDialog(pParent, eFlags)
{
    // The window icon of both forms.
    Q_INIT_RESOURCE(ProgramIcon);
}

void CPulseSettingsDialog::connectButtons(QAbstractButton* pOk, QAbstractButton* pApply, QAbstractButton* pCancel)
{
    connect(pOk, &QAbstractButton::clicked, this, &CPulseSettingsDialog::ok);
    connect(pApply, &QAbstractButton::clicked, this, &CPulseSettingsDialog::apply);
    connect(pCancel, &QAbstractButton::clicked, this, &CPulseSettingsDialog::cancel);
}

void CPulseSettingsDialog::updateConfig()
{
    if (m_pSettings)
        showSettings(*m_pSettings);
}

void CPulseSettingsDialog::apply()
{
    if (!m_pSettings)
        return;
    // Written before the signal, so that directly connected slots already find the new values in
    // the record.
    takeSettings(*m_pSettings);
    emit settingsChanged();
}

void CPulseSettingsDialog::ok()
{
    apply();
    accept();
}

void CPulseSettingsDialog::cancel()
{
    updateConfig();
    reject();
}
