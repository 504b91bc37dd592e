#pragma once

#include "CPulseSettingsDialog.h"
#include "ui_DlgAutopulseDbg.h"

// "Auto Pulse Settings (Debug Dialog)": eight pulse results more; its Apply
// writes only those.
class CDlgAutopulseDbg : public CPulseSettingsDialog, private Ui_DlgAutopulseDbg
{
    Q_OBJECT

public:
    explicit CDlgAutopulseDbg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

protected:
    void showSettings(const CWidgetTrace::TPulseSettings& cSettings) override;
    void takeSettings(CWidgetTrace::TPulseSettings& cSettings) override;
    void changeEvent(QEvent* pEvent) override;
};
