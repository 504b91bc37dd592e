#pragma once

#include "CWidgetLog.h"
#include "DataLogDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include "QtNumericEdit.h"

// Drives a data logger as the main window and the operator would: feeds of
// two sources, the source "Continuous" with its first three feeds on
// channels 1 to 3, and the capture, file and log-power settings.
namespace DataLogFixture {

inline const QStringList& feeds()
{
    static const QStringList s_lstFeeds = {"Continuous:Pav:W", "Continuous:Average:1", "Continuous:Lev:dBm",
                                           "Trace:Pav:W", "Continuous:Ppk:W"};
    return s_lstFeeds;
}

// A control of the window or of its settings panel, which a main window hosts elsewhere.
template <typename T>
T* control(DataLogDlg& cDlg, const char* pszName)
{
    T* pControl = cDlg.findChild<T*>(QLatin1String(pszName));
    if (!pControl && cDlg.getSettingsWidget())
        pControl = cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    return pControl;
}

inline QComboBox* channel(DataLogDlg& cDlg, int iChannel)
{
    return control<QComboBox>(cDlg, QStringLiteral("cb_ch_%1").arg(iChannel).toLatin1().constData());
}

// A log of channels 1 to 3 ("Pav [W]", "Average", "Lev [dBm]"), capture
// time 1 h; to sFile at dInterval unless sFile is empty.
inline void prepare(DataLogDlg& cDlg, const QString& sFile = QString(), double dInterval = 0.1,
                    bool bLogPower = false)
{
    for (const QString& sFeed : feeds())
        cDlg.slot_datasink_configure(sFeed);
    control<QComboBox>(cDlg, "cb_measurement")->setCurrentIndex(0);
    cDlg.selectMeasurement(QStringLiteral("Continuous"));
    for (int i = 1; i <= 3; ++i)
        channel(cDlg, i)->setCurrentIndex(i);
    control<QTimeEdit>(cDlg, "te_logtime")->setTime(QTime(1, 0));
    control<QCheckBox>(cDlg, "cb_logpower")->setChecked(bLogPower);
    control<QCheckBox>(cDlg, "cb_logfile")->setChecked(!sFile.isEmpty());
    control<QPlainTextEdit>(cDlg, "le_filename")->setPlainText(sFile);
    control<QtNumericEdit>(cDlg, "le_timestep")->setVal(dInterval);
}

} // namespace DataLogFixture
