#pragma once

#include "SinkPanelDlg.h"
#include "ui_win_analysis.h"
#include "ui_win_analysis_settings.h"

#include <QList>

class CWidgetTrend;

// The window "Analysis": a sink panel of four channels, each collecting the
// values of its feed in a histogram that its context menu turns into a
// normal quantile plot. Values in dBm and dB are collected as linear
// quantities, so that the plot shows them on its own logarithmic scale.
// Every configure step, and so every start, empties all four plots.
class AnalysisDlg : public SinkPanelDlg, private Ui_win_analysis, private Ui_win_analysis_settings
{
    Q_OBJECT

public:
    static const int s_iChannels = 4;

    explicit AnalysisDlg(QWidget* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

    CWidgetTrend* trend(int i) const { return m_lstTrends.value(i); }

public slots:
    QString getMyName() override;
    void slot_clearall();
    void slot_defaultall();

protected:
    QString runLine(bool bStart) const override;
    void configureChannel(int i, const QString& sUnit) override;
    void takeValue(int i, double dData, const QString& sUnit) override;
    void repaintDisplays() override;

private:
    QList<CWidgetTrend*> m_lstTrends;
};
