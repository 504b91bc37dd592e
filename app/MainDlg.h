#pragma once

#include "CSensorDb.h"
#include "CInstrConfig.h"
#include "CSettingsFileKeeper.h"
#include "CStartOptions.h"
#include "MainWindowForm.h"
#include "Tracer.h"

#include <QList>
#include <QMainWindow>
#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BaseDlg;
class CDeviceVisa;
class CDlgConfiguration;
class CDlgCorrections;
class CDlgTraceLog;
class ChannelAssignDlg;
class DataLogDlg;
class DlgColors;
class DlgFQXSettings;
class DlgLanSensCfg;
class DlgVisaConnections;
class FirmwareFlashDlg;
class GeneralDlg;
class QMdiArea;
class QMdiSubWindow;
class QMdiSubWindowX;
class QScrollArea;
class QSettings;
class QSignalMapper;
class QSplashScreen;
class QToolBar;
class SensorDlg;
class TerminalDlg;
struct CFqxSettings;
struct CPrgSettings;

// The program's main window. Its constructor carries out the whole start-up:
// it reads the module switches and the start options, builds the form, the
// dialogs and every window that the window table allows, hosts each window in
// an MDI sub-window with its menu entry, tool-bar button and settings page,
// wires the windows, the panels and the feeds, reads the settings and starts
// the first sensor scan.
//
// It holds the one run flag: a measurement, a sensor scan, a self test or a
// tool action runs only while it holds it, and a device change during a run
// becomes one scan after the run. GUI thread only; device changes arrive
// queued from the library's thread.
class MainDlg : public QMainWindow, public Ui_MainWindow
{
    Q_OBJECT

public:
    // One row of the window table: the class it builds, when it may be built
    // and how. A factory builds its window inside pHost, the window's MDI
    // sub-window, and returns null when the allocation fails; a row without
    // factory is left out as a failed allocation is.
    struct CWindowRow
    {
        const char* pszClass;
        CWindowGate cGate;
        std::function<BaseDlg*(MainDlg&, QWidget* pHost)> fFactory;
    };

    // The 22 rows in their fixed order, the sensor window first. Tests may
    // replace factories before they build a main window.
    static QList<CWindowRow>& windowTable();

    // The program preferences; the same record as CPrgSettings::s_cPrgSettings.
    static CPrgSettings& s_cPrgSettings;

    MainDlg();
    ~MainDlg() override;

    // The windows in creation order and what the hosting built for each.
    const QList<BaseDlg*>& windows() const { return m_lstWindows; }
    const QList<QMdiSubWindowX*>& subWindows() const { return m_lstSubWindows; }
    const QList<QAction*>& menuActions() const { return m_lstMenuActions; }
    const QList<QAction*>& toolActions() const { return m_lstToolActions; }
    const QList<QScrollArea*>& settingsAreas() const { return m_lstSettingsAreas; }
    QMdiArea* mdiArea() const { return m_pMdiArea; }
    QToolBar* mainToolBar() const { return m_pMainToolBar; }
    QToolBar* lowerToolBar() const { return m_pLowerToolBar; }
    GeneralDlg* generalDlg() const { return m_pGeneralDlg; }
    CDlgCorrections* correctionsDlg() const { return m_pCorrectionsDlg; }
    SensorDlg* sensorDlg() const { return m_pSensorDlg; }
    CDlgTraceLog* logDlg() const { return m_pLogDlg; }
    QSplashScreen* splash() const { return m_pSplash; }
    CDeviceVisa* device() const { return m_pDevice; }
    CSensorDb& sensorDb() { return m_cSensorDb; }
    QList<CInstrConfig>& visaSensors() { return m_lstVisaSensors; }
    CFqxSettings* fqxSettings() const { return m_pFqxSettings; }
    const CStartOptions& startOptions() const { return m_cStartOptions; }
    bool isRunFlagSet();
    bool isScanPending();

    // The rich text of the About box.
    QString aboutText();

    void readSettings(QSettings* pSettings);
    // False when the file could not be written; the failure is logged and shown.
    bool writeSettings(QSettings* pSettings);
    // Writes "settings" as at Exit, without closing anything; what the
    // user must read of it (a file not saved, a copy not kept, the script
    // kept beside its project) goes into exitNotices(), since the message
    // log is closed at exit.
    void saveSession();
    // What the last saveSession said, for the box that the program shows
    // once every file of its exit is written.
    const QStringList& exitNotices() const { return m_lstExitNotices; }

signals:
    void setDisableTransparency(bool bDisable);
    void setDisableLCD(bool bDisable);
    void setDisableAntiAliasing(bool bDisable);
    void setTrcPoints(int iPoints);
    void setURate(int iMSec);
    void setMTimo(int iMSec);
    void setDebugOptions(QStringList& lstOptions);
    void writePrgSettings(QSettings* pSettings);
    void readPrgSettings(QSettings* pSettings);
    void wait_n_kill(int iMSec);
    void setSensor(const QString& sType, const QString& sSerial, const QString& sHost);
    void start_req();
    void all_stopped();
    void req_datasink_channels();
    void rffreq_changed(double dFreq);
    void rfofs_changed(double dOfs);

public slots:
    void DeviceChanged(const QString& sSensor = QString());
    void close_splash();
    void gui_about();
    void updateMenus(QMdiSubWindow* pSubWindow = nullptr);
    void slot_colors_updated();
    void gui_settingschanged();
    void update_from_splitter(int iPos, int iIndex);
    void showVISAMgm();
    void gui_exit();
    void gui_exit_no_save();
    void gui_sensor_changed();
    void gui_prgconfig();
    void gui_prgcolors();
    void gui_prglog();
    void gui_toolbar();
    void gui_settings();
    void gui_meas_start();
    void gui_meas_stop();
    void gui_meas_default();
    void gui_savesettings();
    void gui_loadsettings();
    void gui_sensorProperties();
    void gui_sensor_app_assigment();
    void gui_sensorInformation();
    void gui_sensorSelfTest();
    void gui_hardcopy();
    void gui_savedata();
    void gui_copytoclipboard();
    void gui_saveimage();
    void gui_meas_select(const int& iId);
    void receive_message(QString sText);
    void meas_started();
    void meas_stopped();
    void meas_req_start(long lVal);
    void showLogWindow();
    void log_started();
    void log_stopped();
    void run_post_scan_actions();
    void SetControlsState(bool bState);
    void updateGeneralFrequency(double dFreq);
    void setActiveSubWindow(QWidget* pWindow);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    friend class CMainWindowTable;

    void createWindows(const CModuleSwitches& cModules);
    void addColorTiles();
    void createFrame();
    void createPanelDialogs();
    // An MDI sub-window in the area, ready to take a window; ends the
    // program when it cannot be allocated.
    QMdiSubWindowX* newSubWindow();
    // A settings page in w_stacked, ready to take a window's settings panel.
    QScrollArea* newSettingsArea();
    // The page is kept for a window that has settings, else given up.
    void keepOrDropSettingsArea(QScrollArea* pArea, BaseDlg* pWindow);
    void hostWindows();
    void hostWindow(int i, BaseDlg* pWindow);
    void wireActions();
    void wireWindow(int i, BaseDlg* pWindow);
    void wireAfterPasses();
    // The firmware window shown and raised with the firmware file of the options.
    void showFirmwareFile();
    // Connects by name unless the sender or the receiver does not exist.
    static void wire(const QObject* pSender, const char* pszSignal, const QObject* pReceiver, const char* pszSlot);
    void mapToWindow(QObject* pSender, const char* pszSignal, int iId);

    // The window of the active sub-window, null when none is active.
    BaseDlg* activeWindow() const;
    // Sub-window 0 out of the minimized state, active and raised; false without it.
    bool raiseSensorWindow();
    // Takes the run flag for a sensor action; false when it is held.
    bool takeRunFlag();
    void showSettingsPage(int i);
    // Window i's place and size when no settings give them.
    static QRect firstPlace(int i);
    // The size at which a sub-window shows its window whole and usable: what
    // its content asks for, never below the least it needs.
    static QSize useSize(const QMdiSubWindow& cSubWindow);
    void keepInsideArea(QMdiSubWindow* pSubWindow);
    void scrollAreaHome();
    void scrollIntoView(QMdiSubWindow* pSubWindow);
    // Window > Tile and Cascade: Qt's arrangements, each window at least its use size.
    void tileWindows();
    void cascadeWindows();
    // The main window's size when no settings give it: it shows the settings
    // page beside the Continuous and the Trace window, within the screen's
    // work area.
    QSize defaultSize();
    // The status bar shows the text for 5000 ms.
    void showStatus(const QString& sText);
    // Visits every window with a sub-window and a name inside its group "MDI-<name>".
    void forEachWindowGroup(QSettings* pSettings,
                            const std::function<void(int, QMdiSubWindowX*, const QString&)>& fVisit);
    // Ends a settings or project file: sync and the write's status; false on failure.
    bool finishSettingsFile(QSettings* pSettings);
    // Writes cSettings (made for writing) over its file, through pKeeper at
    // exit; when the file keeps its old bytes, the failure is said in the
    // log and the status bar and returned, else the text is empty.
    QString saveSettingsFile(CUserSettings& cSettings, CSettingsFileKeeper* pKeeper);
    static QString projectFolder();
    // The files that Save Project As writes for the project sFile: the file
    // itself and the script project kept beside it.
    QStringList projectFiles(const QString& sFile) const;
    // The script window, when the program has one.
    TerminalDlg* scriptWindow() const;
    // True when none of lstFiles exists, or the user agrees to replace them.
    bool mayReplace(const QStringList& lstFiles);

    bool m_bSaveOnExit = true;
    QStringList m_lstExitNotices;
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_pMainToolBar = nullptr;
    QToolBar* m_pLowerToolBar = nullptr;
    QList<QScrollArea*> m_lstSettingsAreas;
    // The settings pages made with the windows, until they are hosted.
    QList<QScrollArea*> m_lstBuiltAreas;
    QList<QMdiSubWindowX*> m_lstSubWindows;
    QList<BaseDlg*> m_lstWindows;
    QList<QAction*> m_lstMenuActions;
    QList<QAction*> m_lstToolActions;
    QSignalMapper* m_pWindowMapper = nullptr;
    CDlgTraceLog* m_pLogDlg = nullptr;
    CDlgConfiguration* m_pConfigDlg = nullptr;
    DlgColors* m_pColorsDlg = nullptr;
    GeneralDlg* m_pGeneralDlg = nullptr;
    DlgFQXSettings* m_pFqxSettingsDlg = nullptr;
    CDlgCorrections* m_pCorrectionsDlg = nullptr;
    SensorDlg* m_pSensorDlg = nullptr;
    ChannelAssignDlg* m_pChannelAssignDlg = nullptr;
    DlgVisaConnections* m_pVisaConnDlg = nullptr;
    DlgLanSensCfg* m_pLanSensCfgDlg = nullptr;
    FirmwareFlashDlg* m_pFirmwareDlg = nullptr;
    DataLogDlg* m_pDataLogDlg = nullptr;
    QSplashScreen* m_pSplash = nullptr;
    CDeviceVisa* m_pDevice = nullptr;
    CFqxSettings* m_pFqxSettings = nullptr;
    QList<CInstrConfig> m_lstVisaSensors;
    CSensorDb m_cSensorDb;
    QMutex m_cRunMutex;
    bool m_bRunning = false;
    bool m_bScanPending = false;
    // Set at the start of closeEvent: no deferred scan starts from then on.
    bool m_bClosing = false;
    Tracer m_cTracer;
    QList<int> m_lstSplitterSizes;
    bool m_bShiftDown = false;
    bool m_bCtrlDown = false;
    CStartOptions m_cStartOptions;
    // The settings file as read at start, kept before the exit writes over it.
    std::unique_ptr<CSettingsFileKeeper> m_pSettingsKeeper;
};
