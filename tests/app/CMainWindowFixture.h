#pragma once

#include "CClock.h"
#include "CDlgTraceLog.h"
#include "CMeasSingle.h"
#include "CRecordingWindow.h"
#include "GeneralDlg.h"
#include "MainDlg.h"
#include "QMdiSubWindowX.h"
#include "SensorDlg.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>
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

// Picks the sensor as the sensor window's manual entry does: preferred and
// scanned; true when the lower panel selects it once the scan has ended.
inline bool pickSensor(MainDlg& cMain, const char* pszType, const char* pszSerial)
{
    cMain.generalDlg()->SetPrefSensor(pszType, pszSerial, QString());
    cMain.sensorDlg()->scan(pszType, pszSerial, QString());
    const QString sWanted = QLatin1String(pszType) + QStringLiteral(", ") + QLatin1String(pszSerial);
    if (waitForRunFlag(cMain) && selection(cMain) == sWanted)
        return true;
    qWarning("selection %s, not %s", qPrintable(selection(cMain)), qPrintable(sWanted));
    return false;
}

// Recording windows in the rows from the third on, but for the rows of the
// classes named, which keep their own factories.
inline void installRecordingWindowsExcept(std::initializer_list<const char*> lstKept)
{
    static const QList<MainDlg::CWindowRow> s_lstRows = MainDlg::windowTable();
    CRecordingWindow::installInTable();
    QList<MainDlg::CWindowRow>& lstRows = MainDlg::windowTable();
    for (int i = 0; i < lstRows.size(); ++i) {
        for (const char* pszClass : lstKept) {
            if (QLatin1String(lstRows[i].pszClass) == QLatin1String(pszClass))
                lstRows[i] = s_lstRows.at(i);
        }
    }
}

// newMainWindow(), made the active window.
inline MainDlg* newActiveMainWindow()
{
    MainDlg* pMain = newMainWindow();
    if (pMain) {
        pMain->activateWindow();
        if (!QTest::qWaitForWindowActive(pMain))
            qWarning("the main window did not become active");
    }
    return pMain;
}

inline BaseDlg* windowNamed(MainDlg& cMain, const QString& sName)
{
    for (BaseDlg* pWindow : cMain.windows()) {
        if (pWindow->getMyName() == sName)
            return pWindow;
    }
    return nullptr;
}

// A main window, active, after its first scan, with recording windows in every
// row but the sensor and channel-assignment rows and the rows of the named
// classes, which keep their real windows; the settings files are removed first.
inline std::unique_ptr<MainDlg> newMainWindowWith(std::initializer_list<const char*> lstRealRows)
{
    installRecordingWindowsExcept(lstRealRows);
    removeSettingsFiles();
    return std::unique_ptr<MainDlg>(newActiveMainWindow());
}

// newMainWindowWith() on the program clock's real time, for measurements
// whose time-outs must outlast a busy machine.
inline std::unique_ptr<MainDlg> newRealTimeMainWindowWith(std::initializer_list<const char*> lstRealRows)
{
    CClock::reset();
    return newMainWindowWith(lstRealRows);
}

// newRealTimeMainWindowWith() whose lower panel selects the sensor: the one
// its first scan chose, or else picked as the sensor window's manual entry
// does; null when it is not selected.
inline std::unique_ptr<MainDlg> newRealTimeMainWindowSelecting(std::initializer_list<const char*> lstRealRows,
                                                               const char* pszType, const char* pszSerial)
{
    std::unique_ptr<MainDlg> pMain = newRealTimeMainWindowWith(lstRealRows);
    const QString sWanted = QLatin1String(pszType) + QStringLiteral(", ") + QLatin1String(pszSerial);
    if (pMain && selection(*pMain) != sWanted && !pickSensor(*pMain, pszType, pszSerial))
        pMain.reset();
    return pMain;
}

// Selects the window and starts it with F10: its title says it runs.
inline bool startWith(MainDlg& cMain, const QString& sWindow)
{
    const int i = cMain.windows().indexOf(windowNamed(cMain, sWindow));
    cMain.gui_meas_select(i);
    if (cMain.actionMeasStart->shortcut() != QKeySequence(Qt::Key_F10)) {
        qWarning("Start is not on F10");
        return false;
    }
    cMain.actionMeasStart->trigger();
    const QString sTitle = cMain.subWindows().at(i)->windowTitle();
    if (sTitle != sWindow + QStringLiteral("  RUNNING")) {
        qWarning("title %s", qPrintable(sTitle));
        return false;
    }
    return true;
}

// Selects the window, starts it with F10 and waits until the data logger has
// had two feeds named sFeed.
inline bool measureWith(MainDlg& cMain, const QString& sWindow, const QString& sFeed)
{
    CRecordingWindow::calls().clear();
    if (!startWith(cMain, sWindow))
        return false;
    const QString sCall = QStringLiteral("Data Log: data ") + sFeed + QLatin1Char('=');
    const bool bFed = QTest::qWaitFor([&] { return CRecordingWindow::callsOf(sCall).size() >= 2; }, 20000);
    if (!bFed)
        qWarning("no feeds: %s\n%s", qPrintable(CRecordingWindow::callsOf("Data Log").mid(0, 8).join('|')),
                 qPrintable(logLines(cMain).mid(0, 20).join('\n')));
    return bFed;
}

// Stops with F11: the run flag is free and the title plain again.
inline bool stopWith(MainDlg& cMain, const QString& sWindow)
{
    if (cMain.actionMeasStop->shortcut() != QKeySequence(Qt::Key_F11)) {
        qWarning("Stop is not on F11");
        return false;
    }
    cMain.actionMeasStop->trigger();
    return waitForRunFlag(cMain)
        && cMain.subWindows().at(cMain.windows().indexOf(windowNamed(cMain, sWindow)))->windowTitle() == sWindow;
}

// The last value fed to the data logger under sFeed; NaN when none was.
inline double lastFeed(const QString& sFeed)
{
    const QStringList lstCalls = CRecordingWindow::callsOf(QStringLiteral("Data Log: data ") + sFeed + QLatin1Char('='));
    if (lstCalls.isEmpty())
        return qQNaN();
    return lstCalls.last().section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toDouble();
}

// Zeroes from the window's settings panel: the lamp is blue while the sensor
// zeroes, then green.
inline bool zeroShowsBlueThenGreen(BaseDlg* pWindow)
{
    QWidget* pSettings = pWindow->getSettingsWidget();
    QLabel* pLamp = pSettings->findChild<QLabel*>(QStringLiteral("l_zero"));
    const QImage cBlue = QPixmap(QStringLiteral(":/14points/blueled.png")).toImage();
    const QImage cGreen = QPixmap(QStringLiteral(":/14points/greenled.png")).toImage();
    // Connected after the window: runs once the window has handled the signal.
    QList<bool> lstBlue;
    const QMetaObject::Connection cBegin
        = QObject::connect(pWindow->findChild<CMeasSingle*>(), &CMeasSingle::zero_begin, pWindow,
                           [&] { lstBlue << (pLamp->pixmap(Qt::ReturnByValue).toImage() == cBlue); });
    pSettings->findChild<QToolButton*>(QStringLiteral("pb_zero"))->click();
    const bool bGreen = QTest::qWaitFor(
        [&] { return !lstBlue.isEmpty() && pLamp->pixmap(Qt::ReturnByValue).toImage() == cGreen; }, 20000);
    QObject::disconnect(cBegin);
    return bGreen && lstBlue == QList<bool>({true});
}

} // namespace MainWindowFixture
