#pragma once

#include "CClock.h"
#include "CDlgTraceLog.h"
#include "CRecordingWindow.h"
#include "GeneralDlg.h"
#include "MainDlg.h"

#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QtTest>

#include <initializer_list>
#include <memory>

// Main windows with recording windows in rows 3 to 22, built in a HOME whose
// settings files are removed first.
namespace MainWindowFixture {

inline QString settingsFile(const char* pszApplication)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"),
                     QLatin1String(pszApplication))
        .fileName();
}

inline void removeSettingsFiles()
{
    for (const char* psz : {"settings", "measurements"})
        QFile::remove(settingsFile(psz));
}

// Waits until the run flag is free: the first scan, or the run under test, has ended.
inline bool waitForRunFlag(MainDlg& cMain, bool bSet = false, int iMSec = 20000)
{
    return QTest::qWaitFor([&] { return cMain.isRunFlagSet() == bSet; }, iMSec);
}

// A main window (the table as the test set it up) whose first scan has ended, with the run flag free or held
// by a measurement that the scan's follow-up started; null when the scan did
// not end.
inline MainDlg* newMainWindow()
{
    CRecordingWindow::calls().clear();
    auto* pMain = new MainDlg();
    const bool bEnded = QTest::qWaitFor(
        [&] { return !pMain->isRunFlagSet() || !CRecordingWindow::callsOf(QString()).filter(": start").isEmpty(); },
        20000);
    if (!bEnded) {
        delete pMain;
        return nullptr;
    }
    return pMain;
}

// A main window, active, with recording windows in every row but the sensor
// and channel assignment rows and the rows of the named classes, which keep
// their real windows; the settings files are removed first.
inline std::unique_ptr<MainDlg> newMainWindowWith(std::initializer_list<const char*> lstRealRows)
{
    CClock::reset();
    static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
    CRecordingWindow::installInTable();
    for (int i = 0; i < s_lstRows.size(); ++i) {
        for (const char* pszClass : lstRealRows) {
            if (QLatin1String(s_lstRows.at(i).pszClass) == QLatin1String(pszClass))
                MainDlg::windowTable()[i] = s_lstRows.at(i);
        }
    }
    removeSettingsFiles();
    std::unique_ptr<MainDlg> pMain(newMainWindow());
    if (pMain) {
        pMain->activateWindow();
        if (!QTest::qWaitForWindowActive(pMain.get()))
            qWarning("the main window did not become active");
    }
    return pMain;
}

// The message log window's lines without their time prefix.
inline QStringList logLines(MainDlg& cMain)
{
    QCoreApplication::processEvents();
    QStringList lstLines;
    QListWidget* pList = cMain.logDlg()->findChild<QListWidget*>(QStringLiteral("lw_log"));
    for (int i = 0; pList && i < pList->count(); ++i) {
        const QString sText = pList->item(i)->text();
        lstLines << sText.mid(sText.indexOf(QLatin1Char(' ')) + 1);
    }
    return lstLines;
}

// "type, serial" of the lower panel's selection.
inline QString selection(MainDlg& cMain)
{
    QString sType, sSerial, sHost;
    cMain.generalDlg()->GetSensorSel(sType, sSerial, sHost);
    return sType + QStringLiteral(", ") + sSerial;
}

inline BaseDlg* windowNamed(MainDlg& cMain, const QString& sName)
{
    for (BaseDlg* pWindow : cMain.windows()) {
        if (pWindow->getMyName() == sName)
            return pWindow;
    }
    return nullptr;
}

} // namespace MainWindowFixture
