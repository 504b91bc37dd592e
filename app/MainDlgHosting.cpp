// Hosting and wiring: every window in its MDI sub-window with its settings
// page, menu entry and tool-bar button, and every connection between the
// actions, the main window, the windows, the panels and the feeds. All
// connections are made by name, so the receivers of one signal are reached
// in window-list order.
#include "MainDlg.h"

#include "BaseDlg.h"
#include "CSettingsHost.h"
#include "CDlgCorrections.h"
#include "DataLogDlg.h"
#include "DlgVisaConnections.h"
#include "DlgFQXSettings.h"
#include "GeneralDlg.h"
#include "QMdiSubWindowX.h"
#include "SensorDlg.h"
#include "Tracer.h"
#include "WindowFit.h"

#include <QByteArray>
#include <QDebug>
#include <QMdiArea>
#include <QScrollArea>
#include <QSignalMapper>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// The method-type prefixes that the SIGNAL and SLOT macros add.
QByteArray signalName(const char* pszSignal)
{
    // Connecting by text needs this code digit in front: "triggered()" becomes "2triggered()" for
    // a signal, while slotName turns "map()" into "1map()". Without it Qt cannot tell a signal
    // from a slot and refuses the connection.
    return QByteArray("2") + pszSignal;
}

QByteArray slotName(const char* pszSlot)
{
    return QByteArray("1") + pszSlot;
}

} // namespace

// A null sender or receiver is skipped without a message, so callers may pass the nullptr entries
// of the action lists. The signatures are matched at run time: a misspelt one still compiles, and
// Qt prints a warning and makes no connection.
void MainDlg::wire(const QObject* pSender, const char* pszSignal, const QObject* pReceiver, const char* pszSlot)
{
    if (!pSender || !pReceiver)
        return;
    QObject::connect(pSender, signalName(pszSignal).constData(), pReceiver, slotName(pszSlot).constData());
}

// Gives the sender a number, which the one mapped() connection made in wireAfterPasses carries to
// gui_meas_select. A null sender must return here, before setMapping, which has no null check of
// its own in this code.
void MainDlg::mapToWindow(QObject* pSender, const char* pszSignal, int iId)
{
    if (!pSender)
        return;
    wire(pSender, pszSignal, m_pWindowMapper, "map()");
    m_pWindowMapper->setMapping(pSender, iId);
}

// Two passes are needed. wireWindow connects a source to sinks that may stand later in the list
// and reads the action lists by index, so all windows must be hosted before the first one is
// wired.
void MainDlg::hostWindows()
{
    for (int i = 0; i < m_lstWindows.size(); ++i)
        hostWindow(i, m_lstWindows.at(i));
    // The list only carries the areas from construction to hostWindow, which has copied each
    // pointer into m_lstSettingsAreas by now. Clearing it deletes no area.
    m_lstBuiltAreas.clear();
    wireActions();
    Tracer::Debug(tr("Setting up message map for MDI sub panels..."));
    for (int i = 0; i < m_lstWindows.size(); ++i)
        wireWindow(i, m_lstWindows.at(i));
    wireAfterPasses();
}

QMdiSubWindowX* MainDlg::newSubWindow()
{
    // The nothrow form returns null when memory runs out, which the check below relies on; plain
    // new would throw instead.
    auto* pSubWindow = new (std::nothrow) QMdiSubWindowX(this, Qt::WindowFlags());
    if (!pSubWindow) {
        qDebug() << "Cannot create MDI sub window.";
        // Ends the process at once: no destructors and no exit handlers run, so nothing is saved
        // on this path.
        std::_Exit(1);
    }
    // Empty when it joins the area: moving a sub-window that holds a window
    // would re-polish every widget of it against the application style sheet.
    m_pMdiArea->addSubWindow(pSubWindow, Qt::WindowFlags());
    return pSubWindow;
}

QScrollArea* MainDlg::newSettingsArea()
{
    auto* pArea = new QScrollArea();
    // The stack becomes the parent and owner of the area, so the area is destroyed with it unless
    // it is taken out and deleted earlier.
    w_stacked->addWidget(pArea);
    // Lets the panel follow the size of the area; otherwise it would keep its own size and leave a
    // gap or scroll bars.
    pArea->setWidgetResizable(true);
    return pArea;
}

// Keeps m_lstBuiltAreas in step with the window list, because hostWindow reads it by window index.
// A window with settings adds its area, one without adds nullptr, and a null window adds nothing:
// A with a page, a null, then B without one give [area of A, nullptr].
void MainDlg::keepOrDropSettingsArea(QScrollArea* pArea, BaseDlg* pWindow)
{
    if (pWindow && pWindow->hasSettings()) {
        m_lstBuiltAreas.append(pArea);
        return;
    }
    // This has to come before the delete below, since a scroll area destroys the widgets that are
    // still inside it, and the window may still use its panel.
    if (pWindow)
        CSettingsHost::giveBack(pArea, pWindow->getSettingsWidget(), pWindow);
    // Taking the page out of the stack does not destroy it, hence the separate delete.
    w_stacked->removeWidget(pArea);
    delete pArea;
    if (pWindow)
        m_lstBuiltAreas.append(nullptr);
}

// Appends exactly one entry to the settings, menu and tool-bar lists, nullptr where the window has
// none. That keeps index i valid for the same window in all lists, so calls must run in window
// order from 0.
void MainDlg::hostWindow(int i, BaseDlg* pWindow)
{
    // The window was built inside its sub-window (createWindows).
    QMdiSubWindowX* pSubWindow = m_lstSubWindows.at(i);
    pSubWindow->setWidget(pWindow);
    // Closing must only hide the sub-window. The lists hold plain pointers to it and its window,
    // which would dangle if Qt deleted it on close.
    pSubWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString sName = pWindow->getMyName();
    pSubWindow->setWindowTitle(sName);
    // Only the first window, the sensor window, starts visible. readSettings later sets the
    // visibility of windows with a name from the stored values.
    pSubWindow->setVisible(i == 0);

    // The settings page was made with the window, which built its panel
    // inside it (createWindows).
    m_lstSettingsAreas.append(m_lstBuiltAreas.at(i));
    // Null for a window without settings; such a window adds no page and does not affect the width
    // of the stack.
    if (QScrollArea* pArea = m_lstSettingsAreas.last()) {
        if (QWidget* pPanel = pWindow->getSettingsWidget())
            pArea->setWidget(pPanel);
        // The panel stack is as wide as its widest panel needs.
        w_stacked->setMinimumWidth(std::max(w_stacked->minimumWidth(), widthToShow(*pArea)));
    }

    m_lstMenuActions.append(nullptr);
    if (pWindow->hasMenuEntry()) {
        // The order of the tests decides the menu: a measurement window goes to the measurement
        // menu even if it is also a data sink, and what is neither ends up in the sensor menu.
        if (pWindow->isMeasurementWindow())
            m_lstMenuActions.last() = menuMeasurement->addAction(QIcon(pWindow->getIcon()), sName);
        else if (pWindow->isDataSink())
            m_lstMenuActions.last() = menuProcessing->addAction(sName);
        else
            m_lstMenuActions.last() = menuSensor->addAction(sName);
    }

    m_lstToolActions.append(nullptr);
    if (pWindow->hasToolbarButton()) {
        QAction* pAction = m_pMainToolBar->addAction(sName);
        pAction->setIcon(QIcon(pWindow->getIcon()));
        m_lstToolActions.last() = pAction;
    }
}

// Binds actions to handlers through a table, one row per pair. The signal is taken without its
// checked argument, so handlers of checkable actions, such as gui_settings and gui_toolbar, ask
// the action for its state.
void MainDlg::wireActions()
{
    struct ActionSlot
    {
        QObject* pSender;
        const char* pszSignal;
        const char* pszSlot;
    };
    const char* const pszTriggered = "triggered()";
    const ActionSlot aActions[] = {
        {actionExitNoSave, pszTriggered, "gui_exit_no_save()"},
        {actionExit, pszTriggered, "gui_exit()"},
        {m_pGeneralDlg, "sensor_changed()", "gui_sensor_changed()"},
        {actionConfiguration, pszTriggered, "gui_prgconfig()"},
        {actionColors, pszTriggered, "gui_prgcolors()"},
        {actionLog, pszTriggered, "gui_prglog()"},
        {actionToolBar, pszTriggered, "gui_toolbar()"},
        {actionSettings, pszTriggered, "gui_settings()"},
        {actionAbout, pszTriggered, "gui_about()"},
        {actionMeasStart, pszTriggered, "gui_meas_start()"},
        {actionMeasStop, pszTriggered, "gui_meas_stop()"},
        {actionMeasDefault, pszTriggered, "gui_meas_default()"},
        {actionSaveSettings, pszTriggered, "gui_savesettings()"},
        {actionLoadSettings, pszTriggered, "gui_loadsettings()"},
        {actionProperties, pszTriggered, "gui_sensorProperties()"},
        {action_ReadApp, pszTriggered, "gui_sensor_app_assigment()"},
        {actionRead_Info, pszTriggered, "gui_sensorInformation()"},
        {actionSelfTest, pszTriggered, "gui_sensorSelfTest()"},
        {actionHardcopy, pszTriggered, "gui_hardcopy()"},
        {actionDataSave, pszTriggered, "gui_savedata()"},
        {actionCopyToClipboard, pszTriggered, "gui_copytoclipboard()"},
        {actionSaveImage, pszTriggered, "gui_saveimage()"},
    };
    for (const ActionSlot& cEntry : aActions)
        wire(cEntry.pSender, cEntry.pszSignal, this, cEntry.pszSlot);
    // Unlike the table rows, these two use member pointers, so the compiler checks them.
    connect(actionTile, &QAction::triggered, this, &MainDlg::tileWindows);
    connect(actionCascade, &QAction::triggered, this, &MainDlg::cascadeWindows);
}

// Wires one window in three steps that narrow down: all windows, then all but the sensor window,
// then only those that are not data sinks. The early returns separate the groups, so a connection
// added below one no longer reaches the windows that left there.
void MainDlg::wireWindow(int i, BaseDlg* pWindow)
{
    // The ids come in three blocks of n: menu, tool-bar button, closed sub-window. With n = 10,
    // window 3 gets 3, 13 and 23. gui_meas_select decodes them with the list size it finds then,
    // so the list must not change after wiring.
    const int n = m_lstWindows.size();
    QObject* pSensor = m_lstWindows.first();

    // Group A: every window.
    mapToWindow(m_lstMenuActions.at(i), "triggered()", i);
    mapToWindow(m_lstToolActions.at(i), "triggered()", n + i);
    mapToWindow(m_lstSubWindows.at(i), "window_closed()", 2 * n + i);
    // Signal and slot share one signature, so one text serves both ends. The option list travels
    // as a non-const reference: a window that changed it would change it for the windows after it.
    static const char* const s_apszPreferences[] = {
        "setDisableTransparency(bool)", "setDisableLCD(bool)", "setDisableAntiAliasing(bool)",
        "setTrcPoints(int)", "setURate(int)", "setMTimo(int)", "setDebugOptions(QStringList &)"};
    for (const char* psz : s_apszPreferences)
        wire(this, psz, pWindow, psz);
    wire(this, "writePrgSettings(QSettings*)", pWindow, "writeSettings(QSettings*)");
    wire(this, "readPrgSettings(QSettings*)", pWindow, "readSettings(QSettings*)");
    wire(this, "setSensor(QString, QString, QString)", pWindow, "setSensor(QString, QString, QString)");
    wire(pWindow, "send_message(QString)", this, "receive_message(QString)");
    wire(pWindow, "started()", this, "meas_started()");
    wire(pWindow, "stopped()", this, "meas_stopped()");
    // The receiver finds the requesting window through sender(), so this request has to arrive as
    // a signal and not as a plain call.
    wire(pWindow, "meas_req_start(long)", this, "meas_req_start(long)");
    wire(pWindow, "refreshSensor()", pSensor, "slot_RefreshSensor()");
    wire(pWindow, "showLog()", this, "showLogWindow()");
    wire(this, "start_req()", pWindow, "start_req()");
    wire(this, "all_stopped()", pWindow, "all_stopped()");
    // The sensor window is the source of the sensor signals wired below and must not become their
    // receiver as well.
    if (i == 0)
        return;

    // Group B: every window after the sensor window.
    wire(m_lstSubWindows.at(i), "stop_from_close()", this, "gui_meas_stop()");
    wire(m_pFqxSettingsDlg, "fqxSettingsChanged()", pWindow, "updateFQXSettings()");
    // fqxSettingsChanged() carries no values, so the window is given the settings themselves here.
    pWindow->setFqxSettings(m_pFqxSettings);
    wire(m_pGeneralDlg, "rffreq_changed(double)", pWindow, "setFreqGHz(double)");
    wire(m_pGeneralDlg, "rfofs_changed(double)", pWindow, "setOffset(double)");
    wire(m_pCorrectionsDlg, "gamma_changed(bool, double, double)", pWindow, "slotGammaChanged(bool, double, double)");
    wire(m_pCorrectionsDlg, "spara_changed(int, bool)", pWindow, "slotSParaChanged(int, bool)");
    // Second source for the same two slots: the general panel reports changes made there, the main
    // window sends the values that readSettings has loaded.
    wire(this, "rffreq_changed(double)", pWindow, "setFreqGHz(double)");
    wire(this, "rfofs_changed(double)", pWindow, "setOffset(double)");
    wire(this, "wait_n_kill(int)", pWindow, "wait_for_stop_and_terminate(int)");
    wire(pSensor, "clearSensorList()", pWindow, "slot_clearSensorList()");
    wire(pSensor, "scan_finished()", pWindow, "slot_scan_finished()");
    wire(pSensor, "addSensor(const QString&, const QString&, const QString&, const QString&)", pWindow,
         "slot_addSensor(const QString&, const QString&, const QString&, const QString&)");
    wire(pSensor, "sensor_info_available(QString, QString)", pWindow, "sensor_info_receive(QString, QString)");
    wire(&m_cSensorDb, "updateAlias(const QString&, const QString&, const QString&, const QString&)", pWindow,
         "slot_updateAlias(const QString&, const QString&, const QString&, const QString&)");
    // Sinks leave here, so a sink never feeds itself or another sink.
    if (pWindow->isDataSink())
        return;

    // Group C: a feed source to every sink, wherever the sink is in the list.
    for (BaseDlg* pSink : qAsConst(m_lstWindows)) {
        // Every source is joined to every sink: 4 sources and 2 sinks make 8 pairs with three
        // connections each.
        if (!pSink->isDataSink())
            continue;
        wire(pWindow, "datasink_init()", pSink, "slot_datasink_init()");
        wire(pWindow, "datasink_send_data( const QString&, double, double )", pSink,
             "slot_datasink_receive_data( const QString&, double, double )");
        wire(pWindow, "datasink_configure( const QString & )", pSink, "slot_datasink_configure( const QString & )");
    }
    wire(this, "req_datasink_channels()", pWindow, "req_datasink_channels()");
}

// Runs after the window passes because Qt calls receivers in the order they were connected. For
// sensor data, gamma and S-parameter changes, the windows are therefore served before the general
// and corrections panels.
void MainDlg::wireAfterPasses()
{
    QObject* pSensor = m_lstWindows.first();
    wire(m_pDataLogDlg, "log_started()", this, "log_started()");
    wire(m_pDataLogDlg, "log_stopped()", this, "log_stopped()");
    // Qt normalises the spaces in these signatures, so this names the same signal as the form
    // without spaces in wireWindow.
    wire(pSensor, "sensor_info_available( QString, QString )", m_pGeneralDlg, "sensor_info_receive ( QString, QString )");
    wire(pSensor, "sensor_info_available( QString, QString )", m_pCorrectionsDlg,
         "sensor_info_receive ( QString, QString )");
    wire(m_pCorrectionsDlg, "gamma_changed(bool, double, double)", m_pGeneralDlg,
         "slotGammaChanged(bool, double, double)");
    wire(m_pCorrectionsDlg, "spara_changed(int, bool)", m_pGeneralDlg, "slotSParaChanged(int, bool)");
    wire(pSensor, "addSensor(const QString&, const QString&, const QString&, const QString&)", m_pGeneralDlg,
         "addSensor(const QString&, const QString&, const QString&, const QString&)");
    wire(pSensor, "clearSensorList()", m_pGeneralDlg, "clearSensorList()");
    wire(pSensor, "scan_finished()", m_pGeneralDlg, "scan_finished()");
    wire(pSensor, "run_post_scan_actions()", this, "run_post_scan_actions()");
    wire(m_pVisaConnDlg, "LANSensorsChanged()", pSensor, "slot_LANSensorsChanged()");
    wire(&m_cSensorDb, "updateAlias(const QString&, const QString&, const QString&, const QString&)", m_pGeneralDlg,
         "updateAlias(const QString&, const QString&, const QString&, const QString&)");
    // One connection serves all ids given out by mapToWindow. Qt reduces "const int &" to "int"
    // when it matches the names.
    wire(m_pWindowMapper, "mapped(const int &)", this, "gui_meas_select(const int &)");
}
