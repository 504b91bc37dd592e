// The settings file "settings" and project files of the same layout: the
// main window's own groups, then the remembered sensors, the
// frequency-selective panel and every window; the shutdown that writes them.
#include "MainDlg.h"

#include "BaseDlg.h"
#include "CDlgConfiguration.h"
#include "CDlgCorrections.h"
#include "CDlgTraceLog.h"
#include "CFileDialogs.h"
#include "CMessageBoxes.h"
#include "CPrgSettings.h"
#include "CUserSettings.h"
#include "DlgColors.h"
#include "DlgFQXSettings.h"
#include "GeneralDlg.h"
#include "QArguments.h"
#include "QMdiSubWindowX.h"
#include "SettingsFileCheck.h"
#include "TerminalDlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>

namespace {

// Milliseconds: the 10 second limit that closeEvent sends with wait_n_kill.
const int s_iShutdownWaitMSec = 10000;

// Matches the word anywhere in the name and in any case. readSettings uses it to choose the window
// shown by default and the main window of classic mode.
bool isContinuous(const QString& sName)
{
    return sName.toUpper().contains(QLatin1String("CONTINUOUS"));
}

} // namespace

// Calls the visitor with the settings placed in the window's own group, so "pos" is stored as
// "MDI-<name>/pos". The name is part of the key: a renamed window no longer finds its old values.
// The visitor must close any group it opens, or later windows would land inside it.
void MainDlg::forEachWindowGroup(QSettings* pSettings,
                                 const std::function<void(int, QMdiSubWindowX*, const QString&)>& fVisit)
{
    for (int i = 0; i < m_lstWindows.size(); ++i) {
        QMdiSubWindowX* pSubWindow = m_lstSubWindows.value(i);
        const QString sName = m_lstWindows.at(i)->getMyName();
        // Skipped windows have no stored place; an empty name would make them all share the group
        // "MDI-".
        if (!pSubWindow || sName.isEmpty())
            continue;
        pSettings->beginGroup(QStringLiteral("MDI-") + sName);
        fVisit(i, pSubWindow, sName);
        pSettings->endGroup();
    }
}

// Restores the main window first, then the sub-windows, the general and correction values, the
// preferences, and at last lets the windows read their own parts. Later steps use what earlier
// ones have loaded.
void MainDlg::readSettings(QSettings* pSettings)
{
    QSettings* s = pSettings;
    const bool bClassic = QArguments::contains(QStringLiteral("--CLASSIC-LM"));
    const QRect cScreen = QGuiApplication::primaryScreen()->availableGeometry();

    s->beginGroup(QStringLiteral("MainWindow"));
    const bool bMaximized = s->value(QStringLiteral("maximized"), false).toBool();
    // Classic mode ignores the stored size and asks for 900 by 400.
    QSize cSize = bClassic ? QSize(900, 400) : s->value(QStringLiteral("size")).toSize();
    // The dock width is at least 50, so a stored 0 becomes 50 and the panel does not come back
    // collapsed.
    m_lstSplitterSizes = {s->value(QStringLiteral("w_main"), 500).toInt(),
                          qMax(50, s->value(QStringLiteral("w_dock"), 250).toInt())};
    sp_main->setSizes(m_lstSplitterSizes);
    actionSettings->setChecked(s->value(QStringLiteral("settings.dock.show"), true).toBool());
    actionToolBar->setChecked(s->value(QStringLiteral("settings.toolbar.show"), true).toBool());
    const int iToolBarState = s->value(QStringLiteral("settings.toolbar.state"), 0).toInt();
    s->endGroup();
    // Only a file marked with 1, as writeSettings does, holds a usable window state. The group is
    // closed first because the key is stored from the top level.
    if (iToolBarState == 1)
        restoreState(s->value(QStringLiteral("mainwindow/windowStates")).toByteArray(), 0);

    // No stored size, or one without area (not a size, zero or negative): the default.
    if (cSize.isEmpty())
        cSize = defaultSize();
    // Cuts width and height separately: 2560 by 900 on a work area of 1920 by 1040 becomes 1920 by
    // 900.
    cSize = cSize.boundedTo(cScreen.size());
    // A maximised window gets the same normal size and place, inside the
    // work area: where nothing maximises it, and once it is restored.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    // The move below centres the window across and leaves a quarter of the free height above it.
    // At 1200 by 800 in a work area of 1920 by 1040, that is 360 from the left and 60 from the
    // top.
    resize(cSize);
    // Placed by the size taken, which is not below the window's minimum size.
    move(cScreen.x() + (cScreen.width() - width()) / 2, cScreen.y() + (cScreen.height() - height()) / 4);
    if (bMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    forEachWindowGroup(s, [&](int i, QMdiSubWindowX* pSubWindow, const QString& sName) {
        if (s->value(QStringLiteral("maximized"), false).toBool()) {
            pSubWindow->showMaximized();
        } else {
            // Without a stored position the window goes to its default place, which depends on its
            // index.
            pSubWindow->move(s->value(QStringLiteral("pos"), firstPlace(i).topLeft()).toPoint());
            // A size stored too small for the window's content is enlarged.
            pSubWindow->resize(
                s->value(QStringLiteral("size"), firstPlace(i).size()).toSize().expandedTo(useSize(*pSubWindow)));
        }
        // Classic mode always shows the continuous-average window, maximized.
        const bool bClassicMain = bClassic && isContinuous(sName);
        // Comes after the placing because showMaximized() also shows the window. A window stored
        // as maximised but closed is hidden again here. With nothing stored, only the continuous
        // windows appear.
        pSubWindow->setVisible(bClassicMain || s->value(QStringLiteral("show"), isContinuous(sName)).toBool());
        if (bClassicMain)
            pSubWindow->showMaximized();
    });

    s->beginGroup(QStringLiteral("Global"));
    const double dFreq = s->value(QStringLiteral("misc.rf.freq"), 1e9).toDouble();
    const double dOffset = s->value(QStringLiteral("misc.rf.offset"), 0.0).toDouble();
    m_pGeneralDlg->setRf(dFreq);
    m_pGeneralDlg->setOfs(dOffset);
    const bool bGamma = s->value(QStringLiteral("misc.gamma.state"), false).toBool();
    const double dGammaMag = s->value(QStringLiteral("misc.gamma.mag"), 0.0).toDouble();
    const double dGammaPhase = s->value(QStringLiteral("misc.gamma.phase"), 0.0).toDouble();
    m_pCorrectionsDlg->setGammaState(bGamma, dGammaMag, dGammaPhase);
    const QString sType = s->value(QStringLiteral("misc.sens.type"), QStringLiteral("ZRM-Z00")).toString();
    const QString sSerial = s->value(QStringLiteral("misc.sens.serial"), QStringLiteral("000000")).toString();
    const QString sHost = s->value(QStringLiteral("misc.sens.host"), QString()).toString();
    m_pGeneralDlg->SetPrefSensor(sType, sSerial, sHost);
    // The group has to be closed before the settings are passed on: the readers below use keys of
    // their own, which would otherwise be looked up inside "Global".
    s->endGroup();

    // Must come before gui_settingschanged, which sends out the values read here.
    s_cPrgSettings.read(*s);

    // Sent to the windows explicitly, in addition to the panel set above, and only once the
    // preferences are loaded.
    emit rfofs_changed(dOffset);
    emit rffreq_changed(dFreq);
    m_pConfigDlg->updateConfig();
    m_cSensorDb.readSettings(s);
    if (m_pFqxSettingsDlg)
        m_pFqxSettingsDlg->readSettings(s);
    gui_settingschanged();
    // Last, so that the windows read their own values after the general preferences have reached
    // them.
    emit readPrgSettings(s);
}

// Counterpart of readSettings: groups and keys must match there. Returns false when the data could
// not be written, and callers then do not save the file.
bool MainDlg::writeSettings(QSettings* pSettings)
{
    QSettings* s = pSettings;
    s->beginGroup(QStringLiteral("MainWindow"));
    s->setValue(QStringLiteral("pos"), pos());
    s->setValue(QStringLiteral("size"), size());
    s->setValue(QStringLiteral("maximized"), isMaximized());
    // The list may be shorter than two entries; then no widths are written and reading uses its
    // defaults.
    if (m_lstSplitterSizes.size() >= 2) {
        s->setValue(QStringLiteral("w_main"), m_lstSplitterSizes.at(0));
        s->setValue(QStringLiteral("w_dock"), m_lstSplitterSizes.at(1));
    }
    s->setValue(QStringLiteral("settings.dock.show"), actionSettings->isChecked());
    s->setValue(QStringLiteral("settings.toolbar.show"), actionToolBar->isChecked());
    // Marks the window state written below as present; readSettings restores it only when it finds
    // 1.
    s->setValue(QStringLiteral("settings.toolbar.state"), 1);
    s->endGroup();
    // The version 0 must equal the one given to restoreState, which otherwise rejects the data.
    s->setValue(QStringLiteral("mainwindow/windowStates"), saveState(0));

    forEachWindowGroup(s, [&](int, QMdiSubWindowX* pSubWindow, const QString&) {
        s->setValue(QStringLiteral("pos"), pSubWindow->pos());
        // A window dragged smaller than its content is stored at the size it is restored at.
        s->setValue(QStringLiteral("size"), pSubWindow->size().expandedTo(useSize(*pSubWindow)));
        // isHidden() tells whether the sub-window itself was closed. isVisible() would also be
        // false when only the main window is not shown, and open windows would be stored as
        // closed.
        s->setValue(QStringLiteral("show"), !pSubWindow->isHidden());
        s->setValue(QStringLiteral("maximized"), pSubWindow->isMaximized());
    });

    QString sType, sSerial, sHost;
    m_pGeneralDlg->GetSensorSel(sType, sSerial, sHost);
    s->beginGroup(QStringLiteral("Global"));
    s->setValue(QStringLiteral("misc.rf.freq"), m_pGeneralDlg->getRfAsked());
    s->setValue(QStringLiteral("misc.rf.offset"), m_pGeneralDlg->getOfs());
    s->setValue(QStringLiteral("misc.sens.type"), sType);
    s->setValue(QStringLiteral("misc.sens.serial"), sSerial);
    s->setValue(QStringLiteral("misc.sens.host"), sHost);
    s->setValue(QStringLiteral("misc.gamma.state"), m_pCorrectionsDlg->getGammaState());
    s->setValue(QStringLiteral("misc.gamma.mag"), m_pCorrectionsDlg->getGammaMag());
    s->setValue(QStringLiteral("misc.gamma.phase"), m_pCorrectionsDlg->getGammaPhase());
    s->endGroup();

    s_cPrgSettings.write(*s);

    m_cSensorDb.writeSettings(s);
    if (m_pFqxSettingsDlg)
        m_pFqxSettingsDlg->writeSettings(s);
    // Windows keep files of their own beside the settings file.
    QDir().mkpath(QFileInfo(CUserSettings::fileOf(*s)).absolutePath());
    // The windows add their values during this call, so it has to come before finishSettingsFile
    // writes the data out.
    emit writePrgSettings(s);
    return finishSettingsFile(s);
}

// sync() returns no result, so success is checked afterwards. A failure is logged and shown in the
// status bar, and the caller learns it from the return value.
bool MainDlg::finishSettingsFile(QSettings* pSettings)
{
    pSettings->sync();
    if (SettingsFileCheck::written(*pSettings))
        return true;
    const QString sText = tr("Cannot write the settings to '%1'.").arg(CUserSettings::fileOf(*pSettings));
    Tracer::Error(sText);
    showStatus(sText);
    return false;
}

// With a keeper, as for the session file, the keeper does the saving; project files pass null and
// are saved directly. Returns an empty text on success, otherwise the message already logged and
// shown.
QString MainDlg::saveSettingsFile(CUserSettings& cSettings, CSettingsFileKeeper* pKeeper)
{
    QString sError;
    if (pKeeper ? pKeeper->save(cSettings, sError) : cSettings.save(sError, false))
        return QString();
    const QString sText = tr("Cannot write the settings to '%1': %2").arg(cSettings.fileName(), sError);
    Tracer::Error(sText);
    showStatus(sText);
    return sText;
}

void MainDlg::saveSession()
{
    // A file refused now is left as it is; the windows still keep their own
    // files beside it.
    CUserSettings cSettings(m_pSettingsKeeper->fileName(), CUserSettings::EUse::Write);
    if (cSettings.isRefused())
        Tracer::Warning(tr("The settings of this session are not saved: %1").arg(cSettings.refusalText()));
    QStringList lstSaid;
    // writeSettings must stand first: it makes the windows write their own files, which has to
    // happen for a refused file as well. Swapped, the && would skip it.
    if (writeSettings(&cSettings.settings()) && !cSettings.isRefused()) {
        const QString sFailure = saveSettingsFile(cSettings, m_pSettingsKeeper.get());
        lstSaid << m_pSettingsKeeper->copyError() << sFailure;
    }
    // The notices of the script window go in front of those about the settings file.
    if (const TerminalDlg* pScript = scriptWindow())
        lstSaid = pScript->saveNotices() + lstSaid;
    // Successful steps leave empty texts in the list, so an exit without problems ends with an
    // empty list.
    lstSaid.removeAll(QString());
    m_lstExitNotices = lstSaid;
}

void MainDlg::closeEvent(QCloseEvent* pEvent)
{
    // Shutdown's stopped() signals must not start the scan thread now.
    m_bClosing = true;
    showStatus(tr("Terminating all measurements..."));
    // Calls stop() on every window, not only on those that report running, as gui_meas_stop does.
    for (BaseDlg* pWindow : qAsConst(m_lstWindows))
        pWindow->stop();
    // Sent before anything is saved or closed. It reaches every window except the first, which
    // wireWindow does not connect to it.
    emit wait_n_kill(s_iShutdownWaitMSec);
    Ui_MainWindow::statusBar->clearMessage();
    m_pLogDlg->close();
    m_pConfigDlg->close();
    m_pColorsDlg->close();
    // Saving has to happen before the sub-windows are closed below. Closing hides them, and each
    // would then be stored as not shown.
    if (m_bSaveOnExit)
        saveSession();
    m_pMdiArea->closeAllSubWindows();
    pEvent->accept();
}

void MainDlg::gui_exit()
{
    close();
}

void MainDlg::gui_exit_no_save()
{
    // Must be set before close(), because closeEvent runs inside that call and reads it.
    m_bSaveOnExit = false;
    close();
}

QString MainDlg::projectFolder()
{
    const QString sFolder = QDir::homePath() + QStringLiteral("/Valdmark/LMA");
    // Creates the missing folders so that the file dialog can open there; nothing happens if they
    // exist.
    QDir().mkpath(sFolder);
    return sFolder;
}

// Completes the file name, asks once about all files that would be replaced, and only then opens
// and writes the project file. Leaving at any earlier point changes no file.
void MainDlg::gui_savesettings()
{
    // The dialog would ask about the name typed, before ".ini" is added.
    QString sFile = CFileDialogs::getSaveFileName(this, tr("Save settings"), projectFolder(), QStringLiteral("*.ini"),
                                                  CFileDialogs::CallerAsks);
    if (sFile.isEmpty())
        return;
    // The ending is compared without regard to case: "bench" becomes "bench.ini", while
    // "bench.INI" stays as it is.
    if (!sFile.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
        sFile += QStringLiteral(".ini");
    if (!mayReplace(projectFiles(sFile)))
        return;
    // The question above also covered the script window's file, so the window is told of the
    // consent before writeSettings makes it write.
    if (TerminalDlg* pScript = scriptWindow())
        pScript->replaceAgreed(TerminalDlg::automaticProject(sFile));
    CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
    // Unlike saveSession, a refused project file ends the action before the windows are asked to
    // write anything.
    if (cSettings.isRefused()) {
        showStatus(cSettings.refusalText());
        return;
    }
    showStatus(tr("Saving settings->.."));
    // The returned text is not needed here, since saveSettingsFile has already shown it in the
    // status bar.
    if (writeSettings(&cSettings.settings()))
        saveSettingsFile(cSettings, nullptr);
}

// Finds the script window by its type, not by its name. Returns null when the list has none, so
// callers must check.
TerminalDlg* MainDlg::scriptWindow() const
{
    for (BaseDlg* pWindow : m_lstWindows) {
        if (auto* pScript = qobject_cast<TerminalDlg*>(pWindow))
            return pScript;
    }
    return nullptr;
}

// Names the files a save may replace: the project file and, only if there is a script window, the
// project that belongs to it.
QStringList MainDlg::projectFiles(const QString& sFile) const
{
    QStringList lstFiles{sFile};
    if (scriptWindow())
        lstFiles << TerminalDlg::automaticProject(sFile);
    return lstFiles;
}

// Returns true without asking when none of the files exists; otherwise one question covers all of
// them.
bool MainDlg::mayReplace(const QStringList& lstFiles)
{
    QStringList lstExisting;
    for (const QString& sName : lstFiles) {
        const QFileInfo cInfo(sName);
        // exists() follows links and is false for a link whose target is missing. The second test
        // makes such a link count as existing too.
        if (cInfo.exists() || cInfo.isSymLink())
            lstExisting << QDir::toNativeSeparators(sName);
    }
    if (lstExisting.isEmpty())
        return true;
    const QString sText = lstExisting.size() == 1
                              ? tr("%1 already exists.\nDo you want to replace it?").arg(lstExisting.first())
                              : tr("These files already exist:\n%1\nDo you want to replace them?")
                                    .arg(lstExisting.join(QLatin1Char('\n')));
    // No is the default button, and any answer other than Yes, including closing the box, keeps
    // the files.
    return CMessageBoxes::question(this, tr("Save settings"), sText, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
           == QMessageBox::Yes;
}

void MainDlg::gui_loadsettings()
{
    const QString sFile =
        CFileDialogs::getOpenFileName(this, tr("Load settings"), projectFolder(), QStringLiteral("*.ini"));
    if (sFile.isEmpty())
        return;
    CUserSettings cSettings(sFile);
    if (cSettings.isRefused()) {
        showStatus(cSettings.refusalText());
        return;
    }
    // A file that was not read properly leads to a warning, but loading goes on; values that are
    // missing take their defaults.
    SettingsFileCheck::warnIfUnread(cSettings.settings(), tr("Project file"));
    showStatus(tr("Loading settings->.."));
    // Project files have the layout of the session file, so loading one also changes the main
    // window's size, the sub-windows and the preferred sensor.
    readSettings(&cSettings.settings());
}
