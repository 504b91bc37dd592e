// Run control: the one run flag, Start and Stop, requests of windows, device
// changes and the deferred scan, the sensor selection, the sensor commands,
// window selection, the panels and the distribution of the preferences.
#include "MainDlg.h"

#include "BaseDlg.h"
#include "CDeviceVisa.h"
#include "CDlgConfiguration.h"
#include "CDlgCorrections.h"
#include "CDlgTraceLog.h"
#include "CPrgSettings.h"
#include "CStyleSheetRepository.h"
#include "DlgColors.h"
#include "GeneralDlg.h"
#include "QArguments.h"
#include "QMdiSubWindowX.h"
#include "SensorDlg.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// Milliseconds, so a status text stays for 5 seconds unless another one replaces it.
const int s_iStatusMSec = 5000;

} // namespace

// Returns a copy taken under the lock; the flag may change right after. Good enough for enabling
// controls, but claiming a run needs test and set under one lock, as in takeRunFlag.
bool MainDlg::isRunFlagSet()
{
    QMutexLocker cLock(&m_cRunMutex);
    return m_bRunning;
}

bool MainDlg::isScanPending()
{
    QMutexLocker cLock(&m_cRunMutex);
    return m_bScanPending;
}

// Translates the active sub-window into its window through the shared list index. Returns null
// when no sub-window is active or the active one is not in the list, so callers must check.
BaseDlg* MainDlg::activeWindow() const
{
    QMdiSubWindow* pActive = m_pMdiArea->activeSubWindow();
    if (!pActive)
        return nullptr;
    for (int i = 0; i < m_lstSubWindows.size(); ++i) {
        if (m_lstSubWindows.at(i) && m_lstSubWindows.at(i) == pActive)
            return m_lstWindows.at(i);
    }
    return nullptr;
}

// Starts the active window. The run flag is claimed first, then the windows are told, the controls
// switched and the measurement started. The flag is not released here: meas_stopped does that when
// the window reports stopped().
void MainDlg::gui_meas_start()
{
    BaseDlg* pWindow = nullptr;
    {
        // Test and set happen under one lock, so two requests cannot both see a free flag.
        QMutexLocker cLock(&m_cRunMutex);
        if (m_bRunning) {
            // Released before logging, so other threads do not wait for the flag while the message
            // is written.
            cLock.unlock();
            Tracer::Info(tr("Another measurement is already running!"));
            return;
        }
        // Looked up before the flag is set. With no active window the function leaves with the
        // flag still free; a flag set here would have no run that ends and clears it.
        pWindow = activeWindow();
        if (!pWindow)
            return;
        m_bRunning = true;
    }
    // Sent after the lock is gone, because the windows' slots run inside this call and may ask for
    // the run state themselves.
    emit start_req();
    // The index is valid, as activeWindow only returns members of m_lstWindows.
    QMdiSubWindowX* pSubWindow = m_lstSubWindows.at(m_lstWindows.indexOf(pWindow));
    const QString sName = pWindow->getMyName();
    pSubWindow->setWindowTitle(sName + QStringLiteral("  RUNNING"));
    // Draws the new title at once instead of waiting for the event loop, which the start below may
    // delay.
    pSubWindow->repaint();
    // This call handles pending events, so a second click on Start can arrive here. It is turned
    // away because the flag is already set.
    SetControlsState(false);
    pWindow->start();
    for (BaseDlg* pSink : qAsConst(m_lstWindows)) {
        if (pSink->isDataSink()) {
            pSink->slot_datasink_setHeadline(sName);
            pSink->repaint();
        }
    }
}

// Only asks the running windows to stop. Flag, titles and controls are reset later in
// meas_stopped, once the window signals its end.
void MainDlg::gui_meas_stop()
{
    for (BaseDlg* pWindow : qAsConst(m_lstWindows)) {
        if (pWindow->isRunning())
            pWindow->stop();
    }
}

// Resets the active window by letting it read a settings file without content: each value it looks
// up falls back to the default given in its own readSettings.
void MainDlg::gui_meas_default()
{
    if (isRunFlagSet()) {
        Tracer::Info(tr("Cannot reset while measurement is running!"));
        return;
    }
    BaseDlg* pWindow = activeWindow();
    if (!pWindow)
        return;
    // A store of its own that holds no key: a default QSettings would read the real one.
    QTemporaryDir cFolder;
    // Declared after the folder and so destroyed before it: the settings object lets go of its
    // file before the temporary folder is removed.
    QSettings cEmpty(cFolder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    pWindow->readSettings(&cEmpty);
}

// Lets a window ask for the run by itself. Only a granted request is answered, with meas_ack_start
// and the same value; when another run holds the flag the window hears nothing. Called directly
// instead of by signal, sender() is null and nothing happens.
void MainDlg::meas_req_start(long lVal)
{
    auto* pWindow = qobject_cast<BaseDlg*>(sender());
    if (!pWindow)
        return;
    {
        QMutexLocker cLock(&m_cRunMutex);
        if (m_bRunning)
            return;
        m_bRunning = true;
    }
    emit start_req();
    pWindow->meas_ack_start(lVal);
}

void MainDlg::meas_started()
{
    SetControlsState(false);
    m_pGeneralDlg->SetRunLed(true);
}

// Common end of runs, scans and sensor commands that report stopped(). It does not ask which
// window ended: all titles are reset, then the controls, then the flag.
void MainDlg::meas_stopped()
{
    for (int i = 0; i < m_lstSubWindows.size(); ++i) {
        m_lstSubWindows.at(i)->setWindowTitle(m_lstWindows.at(i)->getMyName());
        m_lstSubWindows.at(i)->repaint();
    }
    SetControlsState(true);
    m_pGeneralDlg->SetRunLed(false);
    bool bScanPending = false;
    {
        // Clearing the flag and reading the pending mark form one step. A device change from
        // another thread either came earlier and left its mark, or comes later and finds the flag
        // free to scan at once.
        QMutexLocker cLock(&m_cRunMutex);
        m_bRunning = false;
        bScanPending = m_bScanPending;
    }
    // Must follow the release of the flag, so that a window reacting to it with meas_req_start can
    // get the run.
    emit all_stopped();
    // SetControlsState has enabled the controls for any window; this narrows them to what the
    // active window can do.
    updateMenus();
    // If a window took the run during all_stopped(), DeviceChanged finds the flag set and marks
    // the scan as pending again. The name is empty because only the fact of a change was
    // remembered.
    if (bScanPending && !m_bClosing)
        DeviceChanged(QString());
}

void MainDlg::log_started()
{
    m_pGeneralDlg->SetLogLed(true);
}

void MainDlg::log_stopped()
{
    m_pGeneralDlg->SetLogLed(false);
}

// A scan holds the run flag like a measurement, so the two exclude each other. While a run is on,
// only a mark is set; several changes during one run thus lead to a single scan afterwards.
void MainDlg::DeviceChanged(const QString& sSensor)
{
    Tracer::Info(tr("Device change detected."));
    {
        QMutexLocker cLock(&m_cRunMutex);
        // Closing counts as busy too. The mark set then has no effect, since meas_stopped starts
        // no scan while closing.
        if (m_bRunning || m_bClosing) {
            m_bScanPending = true;
            cLock.unlock();
            Tracer::Info(tr("... will scan when measurement has finished."));
            return;
        }
        m_bRunning = true;
        m_bScanPending = false;
    }
    QCoreApplication::processEvents();
    if (m_pSensorDlg)
        m_pSensorDlg->scan(sSensor, QString(), QString());
}

// Starts a measurement after a scan, but only with --CLASSIC-LM and a selected sensor. A type
// containing "Z00" is excluded, which covers "ZRM-Z00", the type readSettings uses when none is
// stored.
void MainDlg::run_post_scan_actions()
{
    QString sType, sSerial, sHost;
    m_pGeneralDlg->GetSensorSel(sType, sSerial, sHost);
    if (sType.isEmpty() || !QArguments::contains(QStringLiteral("--CLASSIC-LM"))
        || sType.contains(QLatin1String("Z00"), Qt::CaseInsensitive))
        return;
    QCoreApplication::processEvents();
    Tracer::Info(tr("Starting measurement..."));
    gui_meas_start();
}

// True means idle and false means running; Stop is the opposite of the rest. Pending events are
// handled at the end, so callers must have the run flag in its proper state before they call.
void MainDlg::SetControlsState(bool bState)
{
    for (QAction* pAction : {actionMeasStart, actionMeasDefault, actionProperties, actionRead_Info, actionSelfTest,
                             actionSaveSettings, actionLoadSettings})
        pAction->setEnabled(bState);
    actionMeasStop->setEnabled(!bState);
    m_pGeneralDlg->EnableSensorSel(bState);
    QCoreApplication::processEvents();
}

void MainDlg::showSettingsPage(int i)
{
    // value() returns null for an index outside the list, so -1 for an unknown window simply hides
    // the stack.
    QScrollArea* pArea = m_lstSettingsAreas.value(i);
    if (pArea && actionSettings->isChecked()) {
        w_stacked->setCurrentWidget(pArea);
        w_stacked->show();
    } else {
        w_stacked->hide();
    }
}

// Ignores its argument and asks the area for the active sub-window, so it can also be called
// directly after any change of state.
void MainDlg::updateMenus(QMdiSubWindow*)
{
    QMdiSubWindow* pActive = m_pMdiArea->activeSubWindow();
    if (!pActive) {
        actionMeasStart->setEnabled(false);
        actionMeasStop->setEnabled(false);
        actionSettings->setEnabled(false);
        for (QAction* pAction :
             {actionProperties, actionRead_Info, actionSelfTest, actionSaveSettings, actionLoadSettings})
            pAction->setEnabled(true);
        m_pGeneralDlg->EnableSensorSel(true);
        for (QAction* pAction : {actionDataSave, actionHardcopy, actionCopyToClipboard, actionSaveImage})
            pAction->setEnabled(false);
        return;
    }
    // The cast pointer is only compared, not used. An unlisted sub-window gives -1, which disables
    // the settings action and hides the page before the function leaves.
    const int i = m_lstSubWindows.indexOf(static_cast<QMdiSubWindowX*>(pActive));
    actionSettings->setEnabled(m_lstSettingsAreas.value(i) != nullptr);
    showSettingsPage(i);
    if (i < 0)
        return;
    BaseDlg* pWindow = m_lstWindows.at(i);
    actionDataSave->setEnabled(pWindow->canSaveData());
    actionHardcopy->setEnabled(pWindow->canPrint());
    actionCopyToClipboard->setEnabled(pWindow->canCopyToClipboard());
    actionSaveImage->setEnabled(pWindow->canSaveToFile());
    // Start looks at the shared flag, Stop at the window itself. While window A runs and B is
    // active, both are off.
    actionMeasStart->setEnabled(!isRunFlagSet() && pWindow->isEnabled());
    actionMeasStop->setEnabled(pWindow->isRunning());
    m_pGeneralDlg->SetDimSettings(pWindow->dimGeneralSettings());
}

// Passes the panel's selection on. The device object is set first, because the frequency-selective
// state and the limits read below belong to the sensor it holds.
void MainDlg::gui_sensor_changed()
{
    Tracer::Debug(QStringLiteral("MainDlg::gui_sensor_changed()"));
    QString sType, sSerial, sHost;
    m_pGeneralDlg->GetSensorSel(sType, sSerial, sHost);
    // Type and serial number are required; the host name may be empty, as for a sensor not reached
    // over the network.
    if (sSerial.isEmpty() || sType.isEmpty()) {
        showStatus(tr("No sensor selected !"));
        return;
    }
    m_pDevice->SetSensorType(sType);
    m_pDevice->SetSensorSerial(sSerial);
    m_pDevice->setHostName(sHost);
    emit setSensor(sType, sSerial, sHost);
    m_pGeneralDlg->setFQX(m_pDevice->IsFreqSelective());
    m_pGeneralDlg->SetRfMinMax(m_pDevice->getCacheMinFreq(), m_pDevice->getCacheMaxFreq());
    m_pCorrectionsDlg->runCorrectionsUpdate();
    updateMenus();
    Tracer::Info(tr("Selected Sensor: ") + (sHost.isEmpty() ? sType + QStringLiteral(", ") + sSerial : sHost));
}

bool MainDlg::raiseSensorWindow()
{
    if (!m_pSensorDlg || m_lstSubWindows.isEmpty())
        return false;
    QMdiSubWindowX* pSubWindow = m_lstSubWindows.first();
    // Takes away only the minimised state. showNormal() would also drop a maximised one.
    pSubWindow->setWindowState(pSubWindow->windowState() & ~Qt::WindowMinimized);
    pSubWindow->show();
    m_pMdiArea->setActiveSubWindow(pSubWindow);
    pSubWindow->raise();
    scrollIntoView(pSubWindow);
    return true;
}

// Whoever gets true owns the run and must bring about a stopped() signal, as only meas_stopped
// clears the flag.
bool MainDlg::takeRunFlag()
{
    QMutexLocker cLock(&m_cRunMutex);
    if (m_bRunning)
        return false;
    m_bRunning = true;
    return true;
}

void MainDlg::gui_sensorProperties()
{
    if (raiseSensorWindow())
        m_pSensorDlg->show_properties();
}

void MainDlg::gui_sensor_app_assigment()
{
    if (raiseSensorWindow())
        m_pSensorDlg->read_sensor_use();
}

void MainDlg::gui_sensorInformation()
{
    // The order matters: with no sensor window the flag is not taken, since nothing would give it
    // back.
    if (!m_pSensorDlg || !takeRunFlag())
        return;
    SetControlsState(false);
    raiseSensorWindow();
    m_pSensorDlg->read_info();
}

void MainDlg::gui_sensorSelfTest()
{
    if (!m_pSensorDlg || !takeRunFlag())
        return;
    SetControlsState(false);
    raiseSensorWindow();
    m_pSensorDlg->selftest();
}

void MainDlg::updateGeneralFrequency(double dFreq)
{
    m_pGeneralDlg->updateRf(dFreq);
    QCoreApplication::processEvents();
}

// Triggers the menu entry instead of showing the window directly, so opening runs through the
// signal mapper and gui_meas_select as if the user had chosen it.
void MainDlg::showVISAMgm()
{
    // The list of VISA connections is the only tool window of this name.
    for (int i = 0; i < m_lstWindows.size(); ++i) {
        const QString sName = m_lstWindows.at(i)->getMyName();
        if (sName != QLatin1String("VISA Connections"))
            continue;
        for (QAction* pAction : qAsConst(m_lstMenuActions)) {
            if (pAction && pAction->text() == sName)
                pAction->trigger();
        }
    }
}

// Decodes the ids given out in wireWindow. With n = 10, ids 3 and 13 both open window 3, while 23
// says that its sub-window was closed. Ids outside 0 to 3n - 1 are ignored.
void MainDlg::gui_meas_select(const int& iId)
{
    const int n = m_lstWindows.size();
    if (iId < 0 || iId >= 3 * n)
        return;
    if (iId < 2 * n) {
        const int i = iId < n ? iId : iId - n;
        QMdiSubWindowX* pSubWindow = m_lstSubWindows.value(i);
        if (!pSubWindow)
            return;
        // Read before show(), which clears it. Only a window being opened is moved into the area;
        // one already open stays where the user put it.
        const bool bOpening = pSubWindow->isHidden();
        pSubWindow->show();
        if (pSubWindow->isMinimized())
            pSubWindow->showNormal();
        showSettingsPage(i);
        if (bOpening)
            keepInsideArea(pSubWindow);
        m_pMdiArea->setActiveSubWindow(pSubWindow);
        scrollIntoView(pSubWindow);
        return;
    }
    // After a close, the first window in list order that is still visible becomes active,
    // whichever one was closed. If none is left, the activation is cleared and the stack stays
    // hidden.
    w_stacked->hide();
    for (int i = 0; i < m_lstSubWindows.size(); ++i) {
        if (m_lstSubWindows.at(i)->isVisible()) {
            m_pMdiArea->setActiveSubWindow(m_lstSubWindows.at(i));
            showSettingsPage(i);
            return;
        }
    }
    m_pMdiArea->setActiveSubWindow(nullptr);
}

void MainDlg::setActiveSubWindow(QWidget* pWindow)
{
    if (pWindow)
        m_pMdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pWindow));
}

void MainDlg::gui_settings()
{
    if (!actionSettings->isChecked()) {
        w_stacked->hide();
        return;
    }
    BaseDlg* pWindow = activeWindow();
    QScrollArea* pArea = pWindow ? m_lstSettingsAreas.value(m_lstWindows.indexOf(pWindow)) : nullptr;
    if (pArea) {
        w_stacked->setCurrentWidget(pArea);
        w_stacked->show();
    }
}

void MainDlg::gui_toolbar()
{
    m_pMainToolBar->setVisible(actionToolBar->isChecked());
}

// Both arguments are ignored; the complete list of sizes is kept for writeSettings.
void MainDlg::update_from_splitter(int, int)
{
    m_lstSplitterSizes = sp_main->sizes();
}

void MainDlg::showStatus(const QString& sText)
{
    // The qualified name is needed because QMainWindow has a function statusBar() that the plain
    // name would also match.
    Ui_MainWindow::statusBar->showMessage(sText, s_iStatusMSec);
}

void MainDlg::receive_message(QString sText)
{
    showStatus(sText);
}

void MainDlg::showLogWindow() {}

// show() does nothing for a dialog that is already open, so raise() brings it to the front. The
// two handlers below work the same way.
void MainDlg::gui_prgconfig()
{
    m_pConfigDlg->show();
    m_pConfigDlg->raise();
}

void MainDlg::gui_prgcolors()
{
    m_pColorsDlg->show();
    m_pColorsDlg->raise();
}

void MainDlg::gui_prglog()
{
    m_pLogDlg->show();
    m_pLogDlg->raise();
}

void MainDlg::slot_colors_updated()
{
    Tracer::Debug(tr("Updating application style sheet."));
    qApp->setStyleSheet(CStyleSheetRepository::createAppStylesheet());
    emit setDisableLCD(s_cPrgSettings.bDisableLcd);
}

// Hands the stored preferences to the windows. Values with an enable switch are sent only when it
// is on; otherwise the windows keep what they had.
void MainDlg::gui_settingschanged()
{
    const CPrgSettings& c = s_cPrgSettings;
    if (c.bEnableSensorTimo)
        CDeviceZrmZ::SetDefaultUSBTimeout(c.iSensorTimo);
    emit setDisableTransparency(c.bDisableTraceTransparency);
    if (c.bEnableTracePoints)
        emit setTrcPoints(c.iTracePoints);
    if (c.bEnableTraceURate)
        emit setURate(c.iTraceURate);
    // Splits at semicolons and line ends and drops empty parts: "a;;b\r\nc" gives a, b, c. Blanks
    // are not trimmed. The list is a named variable because the signal takes a non-const
    // reference.
    QStringList lstOptions = c.sOptions.split(QRegularExpression(QStringLiteral("[;\\r\\n]")), Qt::SkipEmptyParts);
    emit setDebugOptions(lstOptions);
    if (c.bEnableMeasTimo)
        emit setMTimo(c.iMeasTimo);
    emit setDisableLCD(c.bDisableLcd);
    emit setDisableAntiAliasing(c.bDisableAntiAliasing);
}

// Like the three handlers below, acts on the active window only and does nothing when there is
// none.
void MainDlg::gui_hardcopy()
{
    if (BaseDlg* pWindow = activeWindow())
        pWindow->hardcopy(s_cPrgSettings.bCtcCustomSize, s_cPrgSettings.iCtcWidth, s_cPrgSettings.iCtcHeight);
}

void MainDlg::gui_savedata()
{
    if (BaseDlg* pWindow = activeWindow())
        pWindow->savedata(s_cPrgSettings.sListSep);
}

void MainDlg::gui_copytoclipboard()
{
    if (BaseDlg* pWindow = activeWindow())
        pWindow->copytoclipboard(s_cPrgSettings.bCtcNoInvert, s_cPrgSettings.bCtcCustomSize, s_cPrgSettings.iCtcWidth,
                                 s_cPrgSettings.iCtcHeight);
}

void MainDlg::gui_saveimage()
{
    if (BaseDlg* pWindow = activeWindow())
        pWindow->savetofile(s_cPrgSettings.bCtcNoInvert, s_cPrgSettings.bCtcCustomSize, s_cPrgSettings.iCtcWidth,
                            s_cPrgSettings.iCtcHeight);
}
