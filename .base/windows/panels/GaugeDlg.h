#pragma once

#include "SinkPanelDlg.h"
#include "ui_win_gauge.h"
#include "ui_win_gauge_settings.h"

#include <QList>

class CWidgetBasicNumeric;

// The window "Gauge": a sink panel of four gauges, each showing the latest
// value of its feed as a digital, historic or analog readout; powers in W
// are shown in dBm. Each gauge's display mode, unit, range and mean are kept
// in the settings.
class GaugeDlg : public SinkPanelDlg, private Ui_win_gauge, private Ui_win_gauge_settings
{
    Q_OBJECT

public:
    static const int s_iChannels = 4;
    // The level shown for a power of exactly 0 W.
    static constexpr double s_dZeroPowerDbm = -199.99;

    explicit GaugeDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

    CWidgetBasicNumeric* gauge(int i) const { return m_lstGauges.value(i); }

public slots:
    QString getMyName() override;
    // The autorun button keeps its state itself; its click needs nothing more.
    void gui_set_autorun();

protected:
    QString runLine(bool bStart) const override;
    void takeValue(int i, double dData, const QString& sUnit) override;
    void repaintDisplays() override;
    void writeKeysAfterChannels(QSettings& cSettings) override;
    void readKeysAfterChannels(QSettings& cSettings) override;

private:
    QList<CWidgetBasicNumeric*> m_lstGauges;
};
