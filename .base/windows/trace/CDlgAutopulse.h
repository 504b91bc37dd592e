#pragma once

#include "CPulseSettingsDialog.h"
#include "ui_DlgAutopulse.h"

// "Auto Pulse Settings": the algorithm, the three reference levels and the
// pulse results of the chart's table. Its Apply switches the results that
// only the debug dialog offers off.
class CDlgAutopulse : public CPulseSettingsDialog, private Ui_DlgAutopulse
{
    Q_OBJECT

public:
    explicit CDlgAutopulse(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

protected:
    void showSettings(const CWidgetTrace::TPulseSettings& cSettings) override;
    void takeSettings(CWidgetTrace::TPulseSettings& cSettings) override;
    void changeEvent(QEvent* pEvent) override;
};
