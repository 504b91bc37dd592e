#pragma once

#include "ui_DlgConfiguration.h"

#include <QDialog>

struct CPrgSettings;

// The dialog "Program Settings": edits the program-wide preferences record
// and the module switches of the settings file "measurements". Nothing
// changes before Apply or OK; Cancel fills the form again from what is
// applied, while closing or Escape keep unapplied edits in the form.
// GUI thread only.
class CDlgConfiguration : public QDialog, private Ui_DlgConfiguration
{
    Q_OBJECT

public:
    CDlgConfiguration(QWidget* pParent, CPrgSettings* pSettings);
    ~CDlgConfiguration() override;

    // Fills the form from the module switches and the record.
    void updateConfig();
    void ReadLdMode();
    void SetLdMode(bool bOn);
    void ReadSelSuspendMode();
    void SetSelSuspendMode(bool bOn);

signals:
    void settingsChanged();

public slots:
    void apply();
    void ok();
    void cancel();
    void ld_enable();
    void ld_disable();
    void ss_enable();
    void ss_disable();
    void scanUsbTree();

private:
    CPrgSettings* m_pSettings;
};
