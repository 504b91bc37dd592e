#include "MainDlg.h"

#include "BaseDlg.h"
#include "CColorRepository.h"
#include "CDeviceVisa.h"
#include "CDlgConfiguration.h"
#include "CDlgCorrections.h"
#include "CDlgTraceLog.h"
#include "CFqxSettings.h"
#include "CPrgSettings.h"
#include "CSettingsHost.h"
#include "CUserSettings.h"
#include "DlgColors.h"
#include "DlgFQXSettings.h"
#include "FirmwareFlashDlg.h"
#include "GeneralDlg.h"
#include "QMdiSubWindowX.h"
#include "QArguments.h"
#include "SensorDlg.h"
#include "SettingsFileCheck.h"

#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMdiArea>
#include <QScrollArea>
#include <QSettings>
#include <QSignalMapper>
#include <QSplashScreen>
#include <QTimer>
#include <QToolBar>

CPrgSettings& MainDlg::s_cPrgSettings = CPrgSettings::s_cPrgSettings;

// The resource macro declares its function in the enclosing namespace.
static void initSplashResources()
{
    Q_INIT_RESOURCE(Splash);
}

namespace {

// The frequency-selective record with the start values that its owner gives it.
CFqxSettings* newFqxSettings()
{
    auto* pSettings = new CFqxSettings;
    pSettings->refFrequency = 1e7;
    pSettings->resBandwidth = 1e7;
    return pSettings;
}

// A hidden dialog for one panel that only hides when closed. The panel is
// built inside it (hostInDialog), not moved there: under the application style
// sheet a move re-polishes every widget of the panel.
QDialog* newPanelDialog(QWidget* pParent, const QString& sTitle)
{
    auto* pDialog = new QDialog(pParent);
    pDialog->setWindowTitle(sTitle);
    pDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    pDialog->hide();
    return pDialog;
}

void hostInDialog(QDialog* pDialog, QWidget* pPanel)
{
    auto* pLayout = new QGridLayout(pDialog);
    pLayout->addWidget(pPanel);
}

} // namespace

MainDlg::MainDlg() : QMainWindow(nullptr, Qt::WindowFlags())
{
    // Members (step 1) and the option copy with its scan (steps 2, 4, 5).
    m_pFqxSettings = newFqxSettings();
    m_cStartOptions = CStartOptions::fromOptionList();

    // A damaged file is named and kept before the preferences write over it.
    const QString sModules = CUserSettings::userFile(QStringLiteral("measurements"));
    const CSettingsFileKeeper cModulesKeeper(sModules, tr("Settings file"));
    const CModuleSwitches cModules = CModuleSwitches::read(CUserSettings(sModules).settings());

    if (!m_cStartOptions.has(QStringLiteral("--NO-SPLASH"))) {
        initSplashResources();
        m_pSplash = new QSplashScreen(QPixmap(QStringLiteral(":/Logos/Splash-New.png")),
                                      Qt::SplashScreen | Qt::WindowStaysOnTopHint);
        m_pSplash->show();
    }

    initMainWindowResources();
    setupUi(this);
    setFocusPolicy(Qt::StrongFocus);

    m_pLogDlg = new CDlgTraceLog(this);
    m_cTracer.SetTrcFlags(m_cStartOptions.has(QStringLiteral("--DEBUG")) ? 31 : 15);
    // Queued also for lines of the GUI thread: a burst is taken by one call
    // once it is over, and the window comes up at most once for it.
    connect(&m_cTracer, SIGNAL(TraceDataAvailable()), m_pLogDlg, SLOT(TraceDataAvailable()), Qt::QueuedConnection);

    m_pDevice = new CDeviceVisa();
    m_bShiftDown = false;
    m_bCtrlDown = false;

    m_pConfigDlg = new CDlgConfiguration(this, &s_cPrgSettings);
    m_pColorsDlg = new DlgColors(this);
    addColorTiles();

    connect(m_pColorsDlg, SIGNAL(colorsChanged()), this, SLOT(slot_colors_updated()));
    connect(m_pConfigDlg, SIGNAL(settingsChanged()), this, SLOT(gui_settingschanged()));
    connect(sp_main, SIGNAL(splitterMoved(int, int)), this, SLOT(update_from_splitter(int, int)));

    m_pWindowMapper = new QSignalMapper(this);
    // The area and the tool bars come first: each window is built inside its
    // sub-window, so that it is polished against the application style sheet
    // where it stays, and not again when it is moved there.
    createFrame();
    createWindows(cModules);
    Tracer::Debug(tr("Creating MDI sub windows..."));
    createPanelDialogs();
    hostWindows();

    Tracer::Debug(tr("Requesting measurands for data sink use..."));
    emit req_datasink_channels();

    Tracer::Debug(tr("Reading application settings..."));
    {
        // The settings file is judged by its own bytes: another reader may
        // have read it first, and the settings library tells only the first.
        const QString sSettings = CUserSettings::userFile(QStringLiteral("settings"));
        // Said now, not only when the exit fails to write.
        const QString sFolderProblem = CUserSettings::folderProblem();
        if (!sFolderProblem.isEmpty())
            Tracer::Error(tr("The settings of this session cannot be saved: %1.").arg(sFolderProblem));
        m_pSettingsKeeper = std::make_unique<CSettingsFileKeeper>(sSettings, tr("Settings file"));
        if (!m_cStartOptions.sProject.isEmpty())
            Tracer::Info(tr("--project: Reading settings from '") + m_cStartOptions.sProject + QLatin1Char('\''));
        CUserSettings cSettings(m_cStartOptions.sProject.isEmpty() ? sSettings : m_cStartOptions.sProject);
        if (!m_cStartOptions.sProject.isEmpty() && !cSettings.isRefused())
            SettingsFileCheck::warnIfUnread(cSettings.settings(), tr("Project file"));
        readSettings(&cSettings.settings());
    }

    Tracer::Debug(tr("Initializing button states..."));
    actionMeasStart->setEnabled(false);
    actionMeasStop->setEnabled(false);
    actionDataSave->setEnabled(false);
    actionHardcopy->setEnabled(false);
    actionCopyToClipboard->setEnabled(false);
    actionSaveImage->setEnabled(false);
    m_bRunning = false;
    m_bScanPending = false;

    Tracer::Debug(tr("Setting up device change notifications..."));
    m_pDevice->NotifyDeviceChanges();
    connect(m_pDevice, SIGNAL(DeviceChanged(const QString&)), this, SLOT(DeviceChanged(const QString&)));

    Tracer::Debug(tr("Startup complete."));
    show();
    // The windows that the settings show open as a window that the user opens.
    for (QMdiSubWindowX* pSubWindow : qAsConst(m_lstSubWindows)) {
        if (pSubWindow->isVisible())
            keepInsideArea(pSubWindow);
    }

    if (m_pSplash) {
        QTimer::singleShot(2000, this, &MainDlg::close_splash);
    } else {
        Tracer::Info(tr("--no-splash: Splash screen omitted."));
        if (!m_cStartOptions.sSensor.isEmpty())
            Tracer::Info(tr("--sensor: Scan omitted. User defined sensor."));
    }

    Tracer::Debug(tr("Running device scan..."));
    DeviceChanged(m_cStartOptions.sSensor);
    Tracer::Debug(tr("Application initialization is complete."));
    showFirmwareFile();
}

void MainDlg::showFirmwareFile()
{
    const int i = m_lstWindows.indexOf(m_pFirmwareDlg);
    if (m_cStartOptions.sFirmwareFile.isEmpty() || i < 0)
        return;
    QMdiSubWindowX* pSubWindow = m_lstSubWindows.at(i);
    pSubWindow->show();
    pSubWindow->raise();
    m_pFirmwareDlg->setZrmFile(m_cStartOptions.sFirmwareFile);
}

MainDlg::~MainDlg()
{
    disconnect(m_pDevice, SIGNAL(DeviceChanged(const QString&)), this, SLOT(DeviceChanged(const QString&)));
    m_pDevice->DisableNotifyDeviceChanges();
    delete m_pSplash;
    delete m_pDevice;
    // The windows use the shared record and the remembered sensors until they
    // go, so they go first, with nothing of theirs reaching this half-destroyed
    // window any more.
    m_pMdiArea->disconnect(this);
    for (BaseDlg* pWindow : qAsConst(m_lstWindows))
        pWindow->disconnect(this);
    // The MDI area takes its sub-windows and their windows along.
    delete m_pMdiArea;
    m_pMdiArea = nullptr;
    m_lstSubWindows.clear();
    m_lstWindows.clear();
    m_lstSettingsAreas.clear();
    delete m_pFqxSettings;
}

void MainDlg::createWindows(const CModuleSwitches& cModules)
{
    for (const CWindowRow& cRow : windowTable()) {
        if (!cRow.fFactory || !m_cStartOptions.allows(cRow.cGate, cModules))
            continue;
        QMdiSubWindowX* pSubWindow = newSubWindow();
        QScrollArea* pArea = newSettingsArea();
        BaseDlg* pWindow = nullptr;
        {
            const CSettingsHost cHost(pArea);
            pWindow = cRow.fFactory(*this, pSubWindow);
        }
        keepOrDropSettingsArea(pArea, pWindow);
        if (pWindow) {
            m_lstWindows.append(pWindow);
            m_lstSubWindows.append(pSubWindow);
        } else {
            m_pMdiArea->removeSubWindow(pSubWindow);
            delete pSubWindow;
        }
    }
}

void MainDlg::addColorTiles()
{
    using C = CColorRepository;
    struct Tile
    {
        const char* pszTab;
        int iColumn;
        C::ColorId eId;
        const char* pszLabel;
    };
    static const Tile s_aTiles[] = {
        {"Background", 1, C::AppBackgroundWindow, "General"},
        {"Background", 1, C::AppButtonBase, "Buttons"},
        {"Background", 1, C::AppBackgroundText, "Text"},
        {"Background", 1, C::ApplicationEntryEdit, "Highlighted Text"},
        {"Background", 1, C::AppSelection, "Selections"},
        {"Background", 2, C::AppLcdBackground1, "LCD Primary"},
        {"Background", 2, C::AppLcdBackground2, "LCD Gradient 2nd"},
        {"Background", 2, C::PanelBackground, "Panels"},
        {"Background", 2, C::TextboxBackground, "Panel Readings"},
        {"Foreground", 1, C::AppText, "Text"},
        {"Foreground", 1, C::AppTextDisabled, "Disabled Text"},
        {"Foreground", 1, C::AppBorders, "Borders"},
        {"Foreground", 1, C::AppLcdGrid, "LCD Text"},
        {"Foreground", 2, C::GridLines, "Panel Grid"},
        {"Foreground", 2, C::TextboxBackgroundFr, "Panel Readings"},
        {"Foreground", 2, C::Text, "Panel Text"},
        {"Traces", 1, C::AverageTrace, "Average Trace"},
        {"Traces", 1, C::RandomTrace, "Random Trace"},
        {"Traces", 1, C::PeakTrace, "Peak Trace"},
        {"Traces", 2, C::Ref1, "Ref 1"},
        {"Traces", 2, C::Ref2, "Ref 2"},
        {"Traces", 2, C::Ref3, "Ref 3"},
        {"Traces", 2, C::Ref4, "Ref 4"},
        {"Graphs", 1, C::CursorLine, "Cursor Lines"},
        {"Graphs", 1, C::PrimaryMarker, "Absolute Marker"},
        {"Graphs", 1, C::SecondaryMarker, "Relative Markers"},
        {"Graphs", 1, C::TriggerSymbol, "Trigger Indicator"},
    };
    for (const Tile& cTile : s_aTiles)
        m_pColorsDlg->addColor(tr(cTile.pszTab), cTile.iColumn, cTile.eId, tr(cTile.pszLabel));
}

void MainDlg::createFrame()
{
    auto* pLayout = new QGridLayout(w_main);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pMdiArea = new QMdiArea(w_main);
    m_pMdiArea->setAccessibleName(QStringLiteral("mdi_main"));
    pLayout->addWidget(m_pMdiArea);
    m_pMdiArea->setBackground(QBrush(QColor(Qt::transparent)));
    // Windows that the area cannot show at the size their content needs are
    // reached by scrolling: with its scroll bars off, the area would make the
    // main window larger to tile them, past the screen's edges.
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area takes what the main window gains or loses; the settings page keeps its width.
    sp_main->setStretchFactor(0, 1);
    connect(m_pMdiArea, SIGNAL(subWindowActivated(QMdiSubWindow*)), this, SLOT(updateMenus(QMdiSubWindow*)));

    setContextMenuPolicy(Qt::NoContextMenu);

    m_pMainToolBar = new QToolBar(tr("Main Toolbar"), this);
    m_pMainToolBar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea | Qt::TopToolBarArea);
    m_pMainToolBar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_pMainToolBar);
    m_pMainToolBar->setObjectName(QStringLiteral("toolbar_1"));
    m_pMainToolBar->addAction(actionLoadSettings);
    m_pMainToolBar->addAction(actionSaveSettings);
    m_pMainToolBar->addSeparator();
    m_pMainToolBar->addAction(actionHardcopy);
    m_pMainToolBar->addAction(actionCopyToClipboard);
    m_pMainToolBar->addAction(actionSaveImage);
    m_pMainToolBar->addAction(actionDataSave);
    m_pMainToolBar->addSeparator();
    m_pMainToolBar->addAction(actionSettings);
    m_pMainToolBar->addSeparator();
    m_pMainToolBar->addAction(actionMeasStart);
    m_pMainToolBar->addAction(actionMeasStop);
    m_pMainToolBar->addSeparator();

    m_pLowerToolBar = new QToolBar(tr("toolbar_lower"), this);
    m_pGeneralDlg = new GeneralDlg(this);
    m_pLowerToolBar->addWidget(m_pGeneralDlg);
    m_pLowerToolBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_pLowerToolBar->setMovable(true);
    m_pLowerToolBar->setObjectName(QStringLiteral("toolbar_2"));
    addToolBar(Qt::BottomToolBarArea, m_pLowerToolBar);
}

void MainDlg::createPanelDialogs()
{
    QDialog* pFqxDialog = newPanelDialog(this, tr("FQX Settings"));
    m_pFqxSettingsDlg = new DlgFQXSettings(pFqxDialog, Qt::WindowFlags(), m_pFqxSettings);
    hostInDialog(pFqxDialog, m_pFqxSettingsDlg);
    connect(m_pGeneralDlg, SIGNAL(showFQXDlg()), pFqxDialog, SLOT(show()));
    connect(m_pGeneralDlg, SIGNAL(showVISAConn()), this, SLOT(showVISAMgm()));

    QDialog* pCorrDialog = newPanelDialog(this, tr("Corrections"));
    m_pCorrectionsDlg = new CDlgCorrections(pCorrDialog);
    hostInDialog(pCorrDialog, m_pCorrectionsDlg);
    connect(m_pGeneralDlg, SIGNAL(showCorrDlg()), pCorrDialog, SLOT(show()));
}

void MainDlg::close_splash()
{
    if (m_pSplash)
        m_pSplash->close();
}

void MainDlg::keyPressEvent(QKeyEvent* pEvent)
{
    m_bShiftDown = pEvent->key() == Qt::Key_Shift;
    m_bCtrlDown = pEvent->key() == Qt::Key_Control;
    QMainWindow::keyPressEvent(pEvent);
}

void MainDlg::keyReleaseEvent(QKeyEvent* pEvent)
{
    m_bShiftDown = false;
    m_bCtrlDown = false;
    QMainWindow::keyReleaseEvent(pEvent);
}
