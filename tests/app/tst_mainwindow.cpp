// The main window in this process, with the real sensor and channel
// assignment windows, recording windows in the other rows and legacy sensors
// on the simulated USB bus: hosting and wiring, run control, settings and
// project files.
#include "CClock.h"
#include "CDeviceZrmZ.h"
#include "CDeviceVisa.h"
#include "CFileDialogs.h"
#include "CMessageBoxes.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"
#include "CMainWindowFixture.h"
#include "CPrgSettings.h"
#include "CScreenshot.h"
#include "QMdiSubWindowX.h"
#include "SensorDlg.h"
#include "SettingsFileCheck.h"

#include <QAction>
#include <QMdiArea>
#include <QScreen>
#include <QScrollArea>
#include <QSignalMapper>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace MainWindowFixture;

namespace {

// Static because a Qt message handler is a plain function without a context of its own. Whoever
// installs the handler clears the list first.
QStringList s_lstWarnings;

// While this is installed nothing is printed: warnings are collected and messages of the other
// types are dropped.
void collectWarnings(QtMsgType eType, const QMessageLogContext&, const QString& sText)
{
    if (eType == QtWarningMsg)
        s_lstWarnings << sText;
}

// Separators appear as "|", so one list comparison covers both the entries and their grouping.
QStringList texts(const QList<QAction*>& lstActions)
{
    QStringList lstTexts;
    for (QAction* pAction : lstActions)
        lstTexts << (pAction->isSeparator() ? QStringLiteral("|") : pAction->text());
    return lstTexts;
}

// Gives null for the real sensor and channel assignment windows as well as for a name that is not
// hosted, so use it only for windows known to be recording ones.
CRecordingWindow* recording(MainDlg& cMain, const QString& sName)
{
    return qobject_cast<CRecordingWindow*>(windowNamed(cMain, sName));
}

// Returns -1 for a name that is not hosted. The index is valid for all the parallel lists of the
// main window: sub-windows, menu actions, tool actions and settings areas.
int indexOf(MainDlg& cMain, const QString& sName)
{
    return cMain.windows().indexOf(windowNamed(cMain, sName));
}

// A source in the last row, behind every sink.
const CRecordingWindow::Kind s_cLateSource = {"MonitorDlg", "Late Source", true, true, false, true, false,
                                              {"Late:Ch1:1"}};

} // namespace

// Each test builds its own main window with start() after init() has prepared the files and the
// window table. The list behind CRecordingWindow::calls() is static and shared by all windows, so
// a test clears it just before the step it wants to examine and then compares what was recorded.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    using MainPtr = std::unique_ptr<MainDlg>;

    // Returns null when the fixture gives no window, so every caller checks the pointer before
    // use. A window that does not become active causes only a warning here; a test that depends on
    // activation then fails at its own comparison.
    MainPtr start()
    {
        MainPtr pMain(newMainWindow());
        if (pMain) {
            pMain->activateWindow();
            if (!QTest::qWaitForWindowActive(pMain.get()))
                qWarning("the main window did not become active");
        }
        return pMain;
    }

    // Shows window i through its menu entry, which also makes it active.
    static void select(MainDlg& cMain, const QString& sName)
    {
        cMain.gui_meas_select(indexOf(cMain, sName));
    }

    static QString status(MainDlg& cMain) { return cMain.findChild<QStatusBar*>()->currentMessage(); }

    // One bus serves all tests of this object. What a test plugs in stays until cleanup() removes
    // it.
    CLegacyBus m_cBus;

private slots:
    // QtTest calls this before every test function and every data row. A test that needs stored
    // settings must therefore write them itself, before it calls start().
    void init()
    {
        CClock::setScale(0.001);
        removeSettingsFiles();
        CRecordingWindow::installInTable();
    }

    // Runs even when a test stops at a failed check, which is why the shared state is put back
    // here and not at the end of the tests. The factory of the last row is restored because two
    // tests replace it.
    void cleanup()
    {
        CClock::reset();
        m_cBus.cleanup();
        MainDlg::windowTable().last().fFactory = [](MainDlg&, QWidget* pHost) -> BaseDlg* {
            return new CRecordingWindow(pHost, CRecordingWindow::kinds().last());
        };
    }

    void hostingMenusToolBarAndPages()
    {
        // A connection made with SIGNAL and SLOT texts is checked only at run time, and Qt reports
        // a wrong one just as a warning. The warnings of the whole start are collected to find
        // such connections.
        s_lstWarnings.clear();
        const QtMessageHandler pPrevious = qInstallMessageHandler(collectWarnings);
        MainPtr pMain = start();
        // Restored before the first check, since a failed check returns at once and would leave
        // the handler installed for the tests after it.
        qInstallMessageHandler(pPrevious);
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        for (const QString& s : qAsConst(s_lstWarnings))
            QVERIFY2(!s.contains("No such signal") && !s.contains("No such slot") && !s.contains("Cannot connect"),
                     qPrintable(s));

        // The 22 rows less the firmware window, which is not built without its option. The mapper
        // ids further down are offsets by this n.
        const int n = m.windows().size();
        QCOMPARE(n, 21);
        QCOMPARE(m.windows().first(), static_cast<BaseDlg*>(m.sensorDlg()));
        // Hosting shows only the sensor window; the settings read then apply
        // their defaults: "show" is true only for the continuous-average window.
        QStringList lstVisible;
        for (QMdiSubWindowX* pSub : m.subWindows()) {
            if (!pSub->isHidden())
                lstVisible << pSub->windowTitle();
        }
                QCOMPARE(lstVisible, QStringList({"Continuous"}));

        // The sensor window is hosted but has no entry in this menu, nor in any other: its place
        // in menuActions() is null, as checked below.
        QCOMPARE(texts(m.menuSensor->actions()),
                 QStringList({m.action_ReadApp->text(), "|", "Channel Assignment", "VISA Connections",
                              "LAN Configuration"}));
        QCOMPARE(texts(m.menuProcessing->actions()),
                 QStringList({"Data Log", "Analysis", "Gauge", "Bar Chart", "Limit Monitor"}));
        // The menu starts with entries that belong to no window; the comparison begins at the
        // first window entry. The same tail is expected again at the end of the tool bar.
        const QStringList lstMeasurement = texts(m.menuMeasurement->actions());
        QCOMPARE(lstMeasurement.mid(lstMeasurement.indexOf("Continuous")),
                 QStringList({"Continuous", "Trace", "Statistics", "Timeslot", "Multi Channel", "OTA Single",
                              "OTA Trace", "OTA Multi Sensor", "FQX Signal Check", "FQX ACLR", "FQX IQ Analyzer",
                              "Script Based"}));
        QVERIFY(!m.menuActions().at(indexOf(m, "Trace"))->icon().isNull());
        QVERIFY(m.menuActions().at(indexOf(m, "Gauge"))->icon().isNull());
        // The list has a place for every window, null where there is no entry, so that its indexes
        // match those of windows().
        QCOMPARE(m.menuActions().first(), nullptr);

        const QList<QAction*> lstTools = m.mainToolBar()->actions();
        // Null stands for a separator. There are 13 places in all, which is why the window buttons
        // are taken from index 13 on.
        const QList<QAction*> lstFixed = {m.actionLoadSettings, m.actionSaveSettings, nullptr, m.actionHardcopy,
                                          m.actionCopyToClipboard, m.actionSaveImage, m.actionDataSave, nullptr,
                                          m.actionSettings, nullptr, m.actionMeasStart, m.actionMeasStop, nullptr};
        for (int i = 0; i < lstFixed.size(); ++i) {
            if (lstFixed.at(i))
                QCOMPARE(lstTools.at(i), lstFixed.at(i));
            else
                QVERIFY(lstTools.at(i)->isSeparator());
        }
        QCOMPARE(texts(lstTools.mid(13)), lstMeasurement.mid(lstMeasurement.indexOf("Continuous")));
        // saveState() and restoreState() identify a tool bar by its object name, so a different
        // name would make stored layouts lose its position.
        QCOMPARE(m.mainToolBar()->objectName(), QString("toolbar_1"));
        QCOMPARE(m.toolBarArea(m.mainToolBar()), Qt::TopToolBarArea);
        QCOMPARE(m.toolBarArea(m.lowerToolBar()), Qt::BottomToolBarArea);

        // Panels from the third page of the stack, in list order.
        QScrollArea* pContinuous = m.settingsAreas().at(indexOf(m, "Continuous"));
        QVERIFY(pContinuous);
        // Pages 0 and 1 come from the form, so the first window with a settings page gets index 2
        // and the next one 3.
        QCOMPARE(m.w_stacked->indexOf(pContinuous), 2);
        QCOMPARE(m.w_stacked->indexOf(m.settingsAreas().at(indexOf(m, "Trace"))), 3);
        QCOMPARE(m.settingsAreas().at(indexOf(m, "Script Based")), nullptr);
        QCOMPARE(m.settingsAreas().at(indexOf(m, "FQX Signal Check")), nullptr);
        // Each panel was built inside the area that shows it, not moved there;
        // a panel without a page stays with its window.
        auto* pWindow = static_cast<CRecordingWindow*>(m.windows().at(indexOf(m, "Continuous")));
        QCOMPARE(pContinuous->widget(), pWindow->getSettingsWidget());
        // QScrollArea puts its widget under its viewport. The parent recorded at construction is
        // compared, because the present parent would look the same had the panel been moved there
        // later.
        QCOMPARE(pWindow->panelBuiltIn(), pContinuous->viewport());
        auto* pSignalCheck = static_cast<CRecordingWindow*>(m.windows().at(indexOf(m, "FQX Signal Check")));
        QCOMPARE(pSignalCheck->getSettingsWidget()->parentWidget(), pSignalCheck);
        QVERIFY(pSignalCheck->getSettingsWidget()->isHidden());
        // The form's two pages, then one per window with settings, no other.
        QCOMPARE(m.w_stacked->count(), 2 + int(m.settingsAreas().size() - m.settingsAreas().count(nullptr)));

        // Mapper ids: menu entry i, tool-bar button n + i, closed sub-window 2n + i.
        QSignalMapper* pMapper = m.findChild<QSignalMapper*>();
        // The spy counts ids from all three kinds of source. With n = 21, Trace at index 5 and
        // Script Based at 15, the expected ids are 5 from the menu, 21 + 15 = 36 from the tool bar
        // and 42 + 5 = 47 from closing.
        QSignalSpy cMapped(pMapper, &QSignalMapper::mappedInt);
        const int iTrace = indexOf(m, "Trace");
        m.menuActions().at(iTrace)->trigger();
        QCOMPARE(m.mdiArea()->activeSubWindow(), m.subWindows().at(iTrace));
        QVERIFY(!m.subWindows().at(iTrace)->isHidden());
        // isVisibleTo() asks whether the stack would show with its main window, so the answer does
        // not depend on whether the main window itself is on screen.
        QVERIFY(m.w_stacked->isVisibleTo(&m));
        QCOMPARE(m.w_stacked->currentWidget(), m.settingsAreas().at(iTrace));
        const int iScript = indexOf(m, "Script Based");
        m.toolActions().at(iScript)->trigger();
        QCOMPARE(m.mdiArea()->activeSubWindow(), m.subWindows().at(iScript));
        QVERIFY(!m.w_stacked->isVisibleTo(&m)); // no settings page
        // Closing hides the sub-window and does not delete it: it stays in the list and can be
        // asked for its state.
        m.subWindows().at(iTrace)->close();
        QVERIFY(m.subWindows().at(iTrace)->isHidden());
        QCOMPARE(cMapped.size(), 3);
        QCOMPARE(cMapped.at(0).at(0).toInt(), iTrace);
        QCOMPARE(cMapped.at(1).at(0).toInt(), n + iScript);
        QCOMPARE(cMapped.at(2).at(0).toInt(), 2 * n + iTrace);
        // The closed id never shows the window again, and activates the first visible one.
        m.gui_meas_select(2 * n + iTrace);
        QVERIFY(m.subWindows().at(iTrace)->isHidden());
        QCOMPARE(m.mdiArea()->activeSubWindow(), m.subWindows().at(indexOf(m, "Continuous")));
        // 3n is the first id past the three ranges and -1 lies before them. Both must be ignored
        // without showing or activating a wrong window.
        m.gui_meas_select(3 * n);
        m.gui_meas_select(-1);
        QVERIFY(m.subWindows().at(iTrace)->isHidden());

        // The main window with the sensor window and the lower panel.
        m.gui_meas_select(0);
        m.subWindows().first()->resize(520, 380);
        // saveScreenshot() returns a text that must be empty here; otherwise the comparison prints
        // it.
        QCOMPARE(saveScreenshot(m, "mainwindow"), QString());
    }

    // A window whose allocation fails gives back the sub-window made for it:
    // the area holds exactly the hosted windows, each in its own sub-window.
    void failedWindowsLeaveNoSubWindow()
    {
        // Stands in for a failed allocation by returning null. windowTable() gives the table
        // itself and not a copy, so the change takes effect in the next start().
        const auto fFailed = [](MainDlg&, QWidget*) -> BaseDlg* { return nullptr; };
        for (MainDlg::CWindowRow& cRow : MainDlg::windowTable()) {
            if (QLatin1String(cRow.pszClass) == QLatin1String("TraceDlg") ||
                QLatin1String(cRow.pszClass) == QLatin1String("MonitorDlg"))
                cRow.fFactory = fFailed;
        }
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        // The usual 21 windows less the two that failed. The windows behind them move up, and no
        // gap or null entry remains.
        QCOMPARE(m.windows().size(), 19);
        QCOMPARE(indexOf(m, "Trace"), -1);
        QCOMPARE(indexOf(m, "Limit Monitor"), -1);
        // Asks the MDI area itself, because a sub-window left over from a failed row would not
        // have to appear in the main window's own list.
        QCOMPARE(m.mdiArea()->subWindowList(QMdiArea::CreationOrder).size(), m.windows().size());
        QCOMPARE(m.subWindows().size(), m.windows().size());
        for (int i = 0; i < m.windows().size(); ++i) {
            QMdiSubWindowX* pSub = m.subWindows().at(i);
            // Creation order is needed for the comparison by index; the stacking order changes
            // with every activation.
            QCOMPARE(m.mdiArea()->subWindowList(QMdiArea::CreationOrder).at(i), pSub);
            QCOMPARE(pSub->widget(), m.windows().at(i));
            QCOMPARE(pSub->windowTitle(), m.windows().at(i)->getMyName());
        }
    }

    void feedsReachEverySinkOnce()
    {
        // The last row builds a source, after every sink.
        MainDlg::windowTable().last().fFactory = [](MainDlg&, QWidget* pHost) -> BaseDlg* {
            // Takes the place of the Limit Monitor, so only four sinks remain in this test.
            return new CRecordingWindow(pHost, s_cLateSource);
        };
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        const QStringList lstSinks = {"Data Log", "Analysis", "Gauge", "Bar Chart"};

        // Names grouped by source, in list order; the late source's name too.
        QStringList lstExpected;
        // The first 15 recording rows are those ahead of the sinks: 22 rows less the two real
        // windows and the five sink rows at the end.
        for (const CRecordingWindow::Kind& cKind : CRecordingWindow::kinds().mid(0, 15)) {
            for (const QString& sFeed : cKind.lstFeeds) {
                // Every sink is told of one name before the next name follows, so the sinks form
                // the inner loop.
                for (const QString& sSink : lstSinks)
                    lstExpected << sSink + ": configure " + sFeed;
            }
        }
        for (const QString& sSink : lstSinks)
            lstExpected << sSink + ": configure Late:Ch1:1";
                QCOMPARE(CRecordingWindow::callsOf(QString()).filter(": configure "), lstExpected);

        // Start: headline to every sink, then the source's init; no init before the names.
        CRecordingWindow::calls().clear();
        select(m, "Continuous");
        m.gui_meas_start();
        for (const QString& sSink : lstSinks) {
            // callsOf() looks at one sink at a time, so this fixes the order of the three calls
            // within a sink but not the order between sinks.
            QCOMPARE(CRecordingWindow::callsOf(sSink + ": "),
                     QStringList({sSink + ": start_req", sSink + ": init from ContAvDlg",
                                  sSink + ": headline Continuous"}));
        }
        CRecordingWindow::calls().clear();
        recording(m, "Continuous")->sendFeed("Continuous:Pav:W", 1.5, 0.1);
        recording(m, "Late Source")->sendFeed("Late:Ch1:1", 7, 0.2);
        recording(m, "Gauge")->sendFeed("Gauge:x:1", 3, 0.3); // sinks exchange nothing
        QStringList lstData;
        for (const QString& sSink : lstSinks)
            lstData << sSink + ": data Continuous:Pav:W=1.5";
        for (const QString& sSink : lstSinks)
            lstData << sSink + ": data Late:Ch1:1=7";
        // The complete record is compared, so a single call caused by the Gauge's own value would
        // make this fail. Each value reaches all four sinks before the next one.
        QCOMPARE(CRecordingWindow::calls(), lstData);
        m.gui_meas_stop();
    }

    void startStopAndRequests()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        const int iContinuous = indexOf(m, "Continuous");
        select(m, "Continuous");
        CRecordingWindow::calls().clear();

        m.gui_meas_start();
        QVERIFY(m.isRunFlagSet());
        // The title carries the run state, with two spaces before the word. After the stop it must
        // be the plain name again.
        QCOMPARE(m.subWindows().at(iContinuous)->windowTitle(), QString("Continuous  RUNNING"));
        const QStringList lstCalls = CRecordingWindow::calls();
        const int iStart = lstCalls.indexOf("Continuous: start");
        // Greater than 0, not only found: at least one call must come before the start, and the
        // next check says which.
        QVERIFY(iStart > 0);
        // The 21 hosted windows less the sensor and channel assignment windows, which are real and
        // record nothing. The same 19 is expected for each call that goes to all windows.
        QCOMPARE(lstCalls.mid(0, iStart).filter(": start_req").size(), 19); // every recording window first
        QVERIFY(!m.actionMeasStart->isEnabled());
        QVERIFY(m.actionMeasStop->isEnabled());

        // During the run: Start only logs, requests get no answer, sensor actions are ignored.
        CRecordingWindow::calls().clear();
        m.gui_meas_start();
        QVERIFY(logLines(m).contains("Another measurement is already running!"));
        // Asks for the run flag while another window holds it. A grant would be recorded as
        // meas_ack_start, so the empty record below proves the refusal.
        recording(m, "Multi Channel")->requestRun(1);
        m.gui_sensorSelfTest();
        m.gui_sensorInformation();
        m.gui_meas_default();
        QVERIFY(logLines(m).contains("Cannot reset while measurement is running!"));
        QCOMPARE(CRecordingWindow::calls(), QStringList());
        QCOMPARE(m.mdiArea()->activeSubWindow(), m.subWindows().at(iContinuous));

        m.gui_meas_stop();
        QVERIFY(!m.isRunFlagSet());
        QCOMPARE(m.subWindows().at(iContinuous)->windowTitle(), QString("Continuous"));
        QCOMPARE(CRecordingWindow::calls().filter(": all_stopped").size(), 19);
        // The measuring window is stopped first; the others hear of it afterwards through
        // all_stopped.
        QCOMPARE(CRecordingWindow::calls().first(), QString("Continuous: stop"));

        // A granted request: start_req to all, the answer only to the requester.
        CRecordingWindow::calls().clear();
        // The number belongs to the requester and comes back unchanged in its answer, here as
        // "meas_ack_start 5".
        recording(m, "Multi Channel")->requestRun(5);
        QVERIFY(m.isRunFlagSet());
        QCOMPARE(CRecordingWindow::calls().filter(": start_req").size(), 19);
        QCOMPARE(CRecordingWindow::calls().filter("meas_ack_start"), QStringList({"Multi Channel: meas_ack_start 5"}));
        // Any stopped frees the flag, whichever window took it; Stop with nothing running leaves it.
        recording(m, "Trace")->requestRun(2);
        // Still the one answer to Multi Channel: the request from Trace was refused because the
        // flag was taken.
        QCOMPARE(CRecordingWindow::calls().filter("meas_ack_start").size(), 1);
        // The flag was taken by request and not through Start, so Stop finds no measurement to end
        // and must not release it.
        m.gui_meas_stop();
        QVERIFY(m.isRunFlagSet());
        // The Gauge never asked for the flag, yet its report of having finished frees it.
        recording(m, "Gauge")->finish();
        QVERIFY(!m.isRunFlagSet());

        // Reset to Defaults reads a store without keys, though the real one has this window's key.
        {
            // The block ends the life of the QSettings object, which writes the key to disk before
            // the reset is tried.
            QSettings cReal(settingsFile("settings"), QSettings::IniFormat);
            cReal.setValue("Rec-ContAvDlg/value", "stored");
        }
        CRecordingWindow::calls().clear();
        m.gui_meas_default();
        // Only the active window is reset, and the "-" shows that it found no value, not "stored".
        QCOMPARE(CRecordingWindow::calls(), QStringList({"Continuous: readSettings -"}));
    }

    void deviceChangesDuringARunGiveOneScan()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        select(m, "Continuous");
        m.gui_meas_start();
        CRecordingWindow::calls().clear();
        // Reached after the main window's own handler of each change.
        int iChanges = 0;
        // Receiver for the lambda below. It is destroyed before the counter and the main window,
        // which ends the connection while the captured variable still exists.
        QObject cCounter;
        connect(m.device(), &CDeviceZrmZ::DeviceChanged, &cCounter, [&] { ++iChanges; });

        // Plugged on the simulated bus: the library reports changes from its own thread and
        // may fold changes that come before it called back into one, so each waits for its own.
        const std::vector<std::pair<std::string, std::string>> lstPlugged
            = { { "ZRM-Z81", "100001" }, { "ZRM-Z21", "100002" }, { "ZRM-Z51", "100003" } };
        for (const auto& cSensor : lstPlugged) {
            // Remembered for each sensor so that exactly one more change is awaited. If two were
            // folded into one, the count of three log lines below would not hold.
            const int iBefore = iChanges;
            m_cBus.plug(cSensor.first, cSensor.second);
            QVERIFY2(QTest::qWaitFor([&] { return iChanges == iBefore + 1; }, 20000), cSensor.second.c_str());
        }
        // Three changes leave a single pending mark, and no window is called for any of them until
        // the run ends.
        QVERIFY(m.isScanPending());
        QCOMPARE(logLines(m).count("... will scan when measurement has finished."), 3);
        QCOMPARE(CRecordingWindow::calls(), QStringList());

        // Stopping triggers the postponed scan. It runs on its own time, hence the wait for its
        // last sign in the Trace window.
        m.gui_meas_stop();
        QVERIFY(QTest::qWaitFor([&] { return !CRecordingWindow::callsOf("Trace: scan_finished").isEmpty(); }, 20000));
        QVERIFY(waitForRunFlag(m));
        // Gives a second, unwanted scan time to appear in the record before the list is compared.
        QTest::qWait(50);
        const QStringList lstTrace = CRecordingWindow::callsOf("Trace: ");
        // all_stopped before the one scan; the lower panel reports its selection twice.
        QCOMPARE(lstTrace, QStringList({"Trace: all_stopped", "Trace: clearSensorList", "Trace: scan_finished",
                                        "Trace: setSensor ZRM-Z81,100001,", "Trace: setSensor ZRM-Z81,100001,",
                                        "Trace: all_stopped"}));
        QVERIFY(!m.isScanPending());
        // Of the three sensors, the one plugged first ends up selected.
        QCOMPARE(selection(m), QString("ZRM-Z81, 100001"));
        QCOMPARE(logLines(m).last(), QString("Selected Sensor: ZRM-Z81, 100001"));
    }

    void sensorSelectionAndMessages()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QCOMPARE(selection(m), QString("ZRM-Z00, 000000"));
        QVERIFY(CRecordingWindow::calls().contains("Trace: setSensor ZRM-Z00,000000,"));
        CRecordingWindow::calls().clear();
        // Leaves the panel without a selection. The change handler must then report it on the
        // status bar and send no setSensor to the windows.
        m.generalDlg()->clearSensorList();
        m.gui_sensor_changed();
        QCOMPARE(status(m), QString("No sensor selected !"));
        QCOMPARE(CRecordingWindow::calls(), QStringList());
        // Emitted directly on the window, which shows that the main window connected the signal of
        // a hosted window to its status bar.
        emit recording(m, "Trace")->send_message("from Trace");
        QCOMPARE(status(m), QString("from Trace"));
    }

    void settingsAreCheckedAndCentred()
    {
        {
            // Written in a block of its own so that the file is on disk before the main window
            // reads it. Most values lie outside their range on purpose, to show what each is
            // limited to.
            QSettings cFile(settingsFile("settings"), QSettings::IniFormat);
            cFile.setValue("MainWindow/w_dock", 10);
            cFile.setValue("MainWindow/size", QSize(5000, 500));
            cFile.setValue("SpecialFn/set.trace.points", 2500);
            cFile.setValue("SpecialFn/set.trace.urate", -5);
            cFile.setValue("SpecialFn/set.ctc.width", 0);
            cFile.setValue("SpecialFn/set.ctc.height", 90000);
            cFile.setValue("Global/misc.rf.offset", 2.5);
            cFile.setValue("Rec-TraceDlg/value", "hand-written");
        }
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        // 2500 is cut to the maximum of 2000, and the rate of -5 below is raised to 0.
        QCOMPARE(CPrgSettings::s_cPrgSettings.iTracePoints, 2000);
        QCOMPARE(CPrgSettings::s_cPrgSettings.iTraceURate, 0);
        // The image size within the preference dialog's limits.
        QCOMPARE(CPrgSettings::s_cPrgSettings.iCtcWidth, 320);
        QCOMPARE(CPrgSettings::s_cPrgSettings.iCtcHeight, 2000);
        // Compares addresses, not contents: both names must mean the same object, or a change
        // through one would not be seen through the other.
        QCOMPARE(&MainDlg::s_cPrgSettings, &CPrgSettings::s_cPrgSettings);
        QCOMPARE(recording(m, "Trace")->m_sReadValue, QString("hand-written"));
        QCOMPARE(m.generalDlg()->getOfs(), 2.5);
        const QRect cScreen = QGuiApplication::primaryScreen()->geometry();
        // The stored width of 5000 is cut to that of the screen, while the height of 500 fits and
        // is kept.
        QCOMPARE(m.size(), QSize(cScreen.width(), 500));
        // With the full width no room is left at the sides, so x is 0. A quarter of the free
        // height goes above the window: on a screen 1080 high that is (1080 - 500) / 4 = 145.
        QCOMPARE(m.pos(), QPoint(0, (cScreen.height() - 500) / 4));

        // Closing is what writes the settings, so the checks below show the corrected values
        // replacing those stored by hand.
        m.close();
        QSettings cWritten(settingsFile("settings"), QSettings::IniFormat);
        // The stored 10 was below the minimum and comes back as 50.
        QCOMPARE(cWritten.value("MainWindow/w_dock").toInt(), 50);
        QCOMPARE(cWritten.value("MainWindow/settings.toolbar.state").toInt(), 1);
        QCOMPARE(cWritten.value("SpecialFn/set.trace.points").toInt(), 2000);
        QCOMPARE(cWritten.value("SpecialFn/set.trace.urate").toInt(), 0);
        // Compared as text because the form in the file matters here: the switch is stored as 0
        // and not as false.
        QCOMPARE(cWritten.value("SpecialFn/enable.trace.points").toString(), QString("0"));
        QCOMPARE(cWritten.value("Global/misc.sens.type").toString(), QString("ZRM-Z00"));
        QCOMPARE(cWritten.value("MDI-Continuous/show").toBool(), true);
        QCOMPARE(cWritten.value("MDI-Trace/show").toBool(), false);
        QCOMPARE(cWritten.value("Rec-TraceDlg/value").toString(), QString("written"));
        QCOMPARE(CRecordingWindow::calls().filter(": wait ").size(), 19);
        // Each window is given the same limit when the main window waits for it to end.
        QVERIFY(CRecordingWindow::calls().contains("Trace: wait 10000"));
    }

    // A stored size that is not one, or that is smaller than the window can be,
    // still leaves the window centred on the screen by the size it takes.
    void brokenSizesStayCentred_data()
    {
        // bDefault tells whether the stored text is rejected in favour of 900 x 700. The last row
        // is a valid size and so is not replaced; the window's own minimum limits it instead.
        QTest::addColumn<QString>("sSize");
        QTest::addColumn<bool>("bDefault");
        QTest::newRow("not a size") << "@Size(900" << true;
        QTest::newRow("negative") << "@Size(-900 -700)" << true;
        QTest::newRow("no height") << "@Size(640 0)" << true;
        QTest::newRow("below the minimum") << "@Size(1 1)" << false;
    }

    void brokenSizesStayCentred()
    {
        QFETCH(QString, sSize);
        QFETCH(bool, bDefault);
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QTemporaryDir cFolder;
        const QString sFile = cFolder.filePath("project.ini");
        {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            // Written as raw text because QSettings would only ever write a well-formed size.
            cFile.write("[MainWindow]\nsize=" + sSize.toLatin1() + "\n");
        }
        QSettings cProject(sFile, QSettings::IniFormat);
        // Reads the project straight into the running window, without a file dialog or a new
        // start.
        m.readSettings(&cProject);
        const QRect cScreen = QGuiApplication::primaryScreen()->geometry();
        // Bounded, as a small test screen may not have room for the default size.
        if (bDefault)
            QCOMPARE(m.size(), QSize(900, 700).boundedTo(cScreen.size()));
        QVERIFY(m.width() > 1 && m.height() > 1);
        // Calculated from the size the window really has, not from the stored one. A window of 900
        // x 700 on a screen of 1920 x 1080 goes to x = 1020 / 2 = 510 and y = 380 / 4 = 95.
        QCOMPARE(m.pos(), QPoint((cScreen.width() - m.width()) / 2, (cScreen.height() - m.height()) / 4));
    }

    void toolBarStateOnlyWithItsKey()
    {
        QByteArray cState;
        {
            MainPtr pMain = start();
            QVERIFY(pMain);
            // Moves the bar away from its usual place at the top, so that a restored state can be
            // told from the default.
            pMain->addToolBar(Qt::LeftToolBarArea, pMain->mainToolBar());
            // The version number is part of the state, and restoreState() refuses a state saved
            // with a different one.
            cState = pMain->saveState(0);
        }
        // The same state is stored in both passes. Only the extra key differs, so it alone decides
        // whether the layout is applied.
        for (const bool bWithKey : {true, false}) {
            removeSettingsFiles();
            {
                QSettings cFile(settingsFile("settings"), QSettings::IniFormat);
                // The lower-case group is intended: on Unix the keys of an INI file are
                // case-sensitive, so this is a different group from MainWindow.
                cFile.setValue("mainwindow/windowStates", cState);
                if (bWithKey)
                    cFile.setValue("MainWindow/settings.toolbar.state", 1);
            }
            MainPtr pMain = start();
            QVERIFY(pMain);
            QCOMPARE(pMain->toolBarArea(pMain->mainToolBar()), bWithKey ? Qt::LeftToolBarArea : Qt::TopToolBarArea);
        }
    }

    void projectFiles()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QTemporaryDir cFolder;
        // Answers file dialogs in the order pushed and keeps each request for later checks. With
        // no answer left, a dialog counts as cancelled, which is used further down.
        CScriptedFileDialogs cDialogs;
        // The first name has no ending and must get .ini; the second has it in capitals and must
        // be left alone.
        cDialogs.push(cFolder.filePath("bench"));
        cDialogs.push(cFolder.filePath("Upper.INI"));
        m.gui_savesettings();
        m.gui_savesettings();
        QVERIFY(QFile::exists(cFolder.filePath("bench.ini")));
        QVERIFY(QFile::exists(cFolder.filePath("Upper.INI")));
        QVERIFY(!QFile::exists(cFolder.filePath("Upper.INI.ini")));
        QCOMPARE(cDialogs.requests().first().sTitle, QString("Save settings"));
        QCOMPARE(cDialogs.requests().first().sFolder, QDir::homePath() + "/Valdmark/LMA");
        QCOMPARE(cDialogs.requests().first().sFilter, QString("*.ini"));
        // The proposed folder must exist once the dialog has been asked for, although the files
        // were saved elsewhere.
        QVERIFY(QFileInfo(QDir::homePath() + "/Valdmark/LMA").isDir());

        {
            // Changes the saved project from outside, so the values checked after loading can only
            // come from this file.
            QSettings cProject(cFolder.filePath("bench.ini"), QSettings::IniFormat);
            cProject.setValue("Rec-TraceDlg/value", "project");
            cProject.setValue("Global/misc.rf.offset", -1.25);
        }
        CRecordingWindow::calls().clear();
        cDialogs.push(cFolder.filePath("bench.ini"));
        m.gui_loadsettings();
        QCOMPARE(cDialogs.requests().last().sTitle, QString("Load settings"));
        QCOMPARE(recording(m, "Trace")->m_sReadValue, QString("project"));
        // Loading a project goes to every recording window, unlike the reset to defaults, which
        // concerns the active one.
        QCOMPARE(CRecordingWindow::calls().filter(": readSettings ").size(), 19);
        QCOMPARE(m.generalDlg()->getOfs(), -1.25);
        // A cancelled dialog changes nothing.
        CRecordingWindow::calls().clear();
        m.gui_loadsettings();
        QCOMPARE(CRecordingWindow::calls(), QStringList());

        // A project that cannot be written is reported with its name.
        QFile cBlocker(cFolder.filePath("not-a-folder"));
        // A plain file where the path needs a folder makes creation fail with ENOTDIR, whatever
        // rights the user has.
        QVERIFY(cBlocker.open(QIODevice::WriteOnly));
        cBlocker.close();
        const QString sUnwritable = cFolder.filePath("not-a-folder/lost.ini");
        cDialogs.push(sUnwritable);
        m.gui_savesettings();
        // The text names the ".saving" file because the settings are written to that one first.
        // The system's own wording is built with strerror(), so the check does not depend on the
        // language.
        const QString sError = "Cannot write the settings to '" + sUnwritable + "': cannot create '" + sUnwritable
                               + ".saving': " + QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QVERIFY(logLines(m).contains(sError));
        QCOMPARE(status(m), sError);
    }

    void damagedProjectIsNamed_data()
    {
        // The row with binary junk states its length of 37, because a QByteArray made from a plain
        // literal ends at the first zero byte, here after 29.
        QTest::addColumn<QByteArray>("baDamaged");
        QTest::newRow("a section without its bracket") << QByteArray("[Global]\nmisc.rf.offset=-1.5\n[broken\nx=1\n");
        // The settings library tells these only once their values are read.
        QTest::newRow("binary junk after the values")
            << QByteArray("[Global]\nmisc.rf.offset=-1.5\n\x00\x01\xff\xfe\n\x80\x81\n", 37);
        QTest::newRow("a stray quote") << QByteArray("[Global]\nmisc.rf.offset=-1.5\n[Trace]\nnote=\"half\n");
    }

    // A project that does not read cleanly is named when Open Project loads
    // it; what the settings library could read of it is still read.
    void damagedProjectIsNamed()
    {
        QFETCH(QByteArray, baDamaged);
        QTemporaryDir cFolder;
        const QString sProject = cFolder.filePath("damaged.ini");
        {
            QFile cFile(sProject);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            // The closing of the block flushes these bytes before the project is loaded.
            cFile.write(baDamaged);
        }
        const QString sWarning =
            "Project file '" + sProject + "' is damaged; what could not be read is set to the defaults.";
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        CScriptedFileDialogs cDialogs;
        cDialogs.push(sProject);
        m.gui_loadsettings();
        // One warning for one load, even when the damage shows itself both on opening and on
        // reading.
        QCOMPARE(logLines(m).count(sWarning), 1);
        // Junk inside a section loses the section.
        if (!baDamaged.contains('\0'))
            QCOMPARE(m.generalDlg()->getOfs(), -1.5);
    }

    void damagedSettingsAreKeptAndNamed_data()
    {
        // The rows damage the file in different places, and an empty file counts as damaged too.
        // The junk row gives its length of 8 because it starts with a zero byte.
        QTest::addColumn<QByteArray>("baDamaged");
        QTest::newRow("a stray quote")
            << QByteArray("[Global]\nmisc.rf.offset=-1.5\n[Trace]\nnote=\"half\n[VISA]\nftp.password=secret\n");
        QTest::newRow("a comment inside a section header") << QByteArray("[Glo;bal]\nmisc.rf.freq=2.4e+10\n");
        QTest::newRow("cut in a key") << QByteArray("[Global]\nmisc.rf.offset=-1.5\nmisc.sens.ty");
        QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe[\n\x80\x81", 8);
        QTest::newRow("empty") << QByteArray();
    }

    // A damaged settings file is named at start with the copy kept of it, and
    // the copy still holds the file as it was after two exits wrote over the
    // file; a write that went through is not reported as failed. The file is
    // narrowed to the user alone when it is written.
    void damagedSettingsAreKeptAndNamed()
    {
        QFETCH(QByteArray, baDamaged);
        const QString sFile = settingsFile("settings");
        const QString sCopy = sFile + ".damaged";
        // Removes the whole folder, so a copy kept by an earlier row cannot pass for the copy of
        // this one.
        QVERIFY(QDir(QFileInfo(sFile).absolutePath()).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(sFile).absolutePath()));
        {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write(baDamaged);
        }
        // Opened to group and others on purpose; otherwise the narrowing checked below might only
        // be how the file was created.
        QVERIFY(QFile::setPermissions(sFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // Created before the first session so that it also catches what is logged while the window
        // closes, when the window's own log can no longer be asked.
        CLogCapture cLog;
        const QString sWarning = "Settings file '" + sFile
                                 + "' is damaged; what could not be read is set to the defaults. The file as it was "
                                   "is kept in '"
                                 + sCopy + "'.";
        // The first session finds the damage, names it and writes a sound file on closing. The
        // second must therefore be silent, and must not replace the copy with the new file.
        for (int iSession = 1; iSession <= 2; ++iSession) {
            MainPtr pMain = start();
            QVERIFY(pMain);
            MainDlg& m = *pMain;
            const QStringList lstLines = logLines(m);
            QCOMPARE(lstLines.count(sWarning), iSession == 1 ? 1 : 0);
            QCOMPARE(lstLines.filter("damaged").size(), iSession == 1 ? 1 : 0);
            // Holds for the rows in which the offset stands complete ahead of the damage.
            if (baDamaged.startsWith("[Global]\nmisc.rf.offset"))
                QCOMPARE(m.generalDlg()->getOfs(), -1.5);
            m.close();
            const QStringList lstAll = cLog.take();
            QVERIFY2(lstAll.filter("Cannot write").isEmpty(), qPrintable(lstAll.join('\n')));
            QFile cCopy(sCopy);
            QVERIFY(cCopy.open(QIODevice::ReadOnly));
            // Checked after each session, byte for byte, against the text the file had at the
            // beginning.
            QCOMPARE(cCopy.readAll(), baDamaged);
            const QFileDevice::Permissions eUser = QFile::ReadOwner | QFile::WriteOwner;
            // On Unix Qt also reports the rights of the current user through the User flags. They
            // are masked out so that only owner, group and others are compared.
            QCOMPARE(cCopy.permissions() & ~(QFile::ReadUser | QFile::WriteUser), eUser);
            QCOMPARE(QFile::permissions(sFile) & ~(QFile::ReadUser | QFile::WriteUser), eUser);
            QSettings cWritten(sFile, QSettings::IniFormat);
            QCOMPARE(cWritten.value("MainWindow/settings.toolbar.state").toInt(), 1);
            QFile cWrittenFile(sFile);
            QVERIFY(cWrittenFile.open(QIODevice::ReadOnly));
            // Judges the written file with the program's own check, which explains why the next
            // start has nothing to report.
            QVERIFY(!SettingsFileCheck::isDamaged(cWrittenFile.readAll()));
        }
        // A second copy would mean that the sound file of the first session had been taken for
        // damaged.
        QVERIFY(!QFile::exists(sCopy + "-2"));
    }

    // The module switches' file, which the preferences write over, is judged
    // at start like the settings file: its damage named and kept.
    void damagedModuleSwitchesAreKeptAndNamed()
    {
        const QString sFile = settingsFile("measurements");
        // The quotation mark opened after TSL= is never closed, which is the damage in this file.
        const QByteArray baDamaged("[Modules]\nOTA=false\nTSL=\"false\nSTAT=false\n");
        QVERIFY(QDir().mkpath(QFileInfo(sFile).absolutePath()));
        {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write(baDamaged);
        }
        MainPtr pMain = start();
        QVERIFY(pMain);
        const QString sWarning = "Settings file '" + sFile
                                 + "' is damaged; what could not be read is set to the defaults. The file as it was "
                                   "is kept in '"
                                 + sFile + ".damaged'.";
        QVERIFY2(logLines(*pMain).contains(sWarning), qPrintable(logLines(*pMain).filter("damaged").join('\n')));
        pMain->close();
        QFile cCopy(sFile + ".damaged");
        QVERIFY(cCopy.open(QIODevice::ReadOnly));
        QCOMPARE(cCopy.readAll(), baDamaged);
        // The file and its copy are removed before the test ends, so that OTA=false cannot take
        // windows out of a later main window.
        QVERIFY(QFile::remove(sFile));
        QVERIFY(cCopy.remove());
    }

    // The first start of a user: the exit makes the settings file the user's alone.
    void firstSettingsFileIsTheUsersAlone()
    {
        // Removes the folder as well, so the exit has to create both the folder and the file.
        QVERIFY(QDir(QFileInfo(settingsFile("settings")).absolutePath()).removeRecursively());
        MainPtr pMain = start();
        QVERIFY(pMain);
        pMain->close();
        const QString sFile = settingsFile("settings");
        QVERIFY(QFile::exists(sFile));
        // The User flags are masked out because Qt sets them in addition to those of the owner.
        QCOMPARE(QFile::permissions(sFile) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // There was no earlier file, so no backup of one may be left behind.
        QVERIFY(!QFile::exists(sFile + ".bak"));
    }

    // Lines logged on the GUI thread do not touch the message log while they
    // are logged: the burst is taken once it is over, and the window comes up
    // for its errors.
    void logBurstIsTakenOnceItIsOver()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        // Lets the lines of the start reach the list first, so they cannot arrive during the burst
        // and spoil the comparison.
        QCoreApplication::processEvents();
        m.logDlg()->hide();
        QListWidget* pList = m.logDlg()->findChild<QListWidget*>(QStringLiteral("lw_log"));
        // The last text is remembered and not the number of rows, because a list that is already
        // full keeps its count when new lines push out old ones.
        const QString sLast = pList->count() > 0 ? pList->item(pList->count() - 1)->text() : QString();
        for (int i = 0; i < 300; ++i)
            Tracer::Error(QStringLiteral("burst %1").arg(i));
        // No events have been processed since the loop, so neither the list nor the window may
        // have changed yet.
        QCOMPARE(pList->count() > 0 ? pList->item(pList->count() - 1)->text() : QString(), sLast);
        QVERIFY(!m.logDlg()->isVisible());
        const QStringList lstLines = logLines(m);
        QCOMPARE(lstLines.size(), CDlgTraceLog::s_iMaxEntries);
        QCOMPARE(lstLines.first(), QStringLiteral("burst 44"));
        QCOMPARE(lstLines.last(), QStringLiteral("burst 299"));
        QVERIFY(m.logDlg()->isVisible());
    }

    void closingWithAPendingScanStartsNone()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        select(m, "Continuous");
        m.gui_meas_start();
        // Called directly, with nothing plugged in: the running measurement alone is enough to
        // make the scan wait.
        m.DeviceChanged();
        QVERIFY(m.isScanPending());
        CRecordingWindow::calls().clear();
        m.close();
        // Gives a scan that was wrongly started on closing time to show up in the calls.
        QTest::qWait(100);
        QVERIFY(!m.isRunFlagSet());
        // Every window's stop; those that end at once free the flag each time, and no scan follows.
        QCOMPARE(CRecordingWindow::callsOf("Trace: "), QStringList({"Trace: all_stopped", "Trace: all_stopped",
                                                                    "Trace: all_stopped", "Trace: stop",
                                                                    "Trace: wait 10000"}));
        QVERIFY(QFile::exists(settingsFile("settings")));
    }

    void aboutBox()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        CScriptedMessageBoxes cBoxes;
        // The answer must be ready before the action is triggered, since the box is answered from
        // this list.
        cBoxes.push(QMessageBox::Ok);
        pMain->actionAbout->trigger();
        QCOMPARE(cBoxes.requests().size(), 1);
        const CMessageBoxes::Request cBox = cBoxes.requests().first();
        QCOMPARE(cBox.eKind, CMessageBoxes::About);
        QCOMPARE(cBox.eButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(cBox.pParent.data(), pMain.get());
        QVERIFY(!cBox.cIcon.isNull());
        QString sLibrary, sDriver;
        // The versions are asked for at run time, so the expected rows follow the libraries
        // installed and need no change with them.
        CDeviceZrmZ::GetDriverVersionNumbers(sLibrary, sDriver);
        const QString& s = cBox.sText;
        QVERIFY(s.startsWith(" <h2>V&K<sup>&reg;</sup>Lumetra</h2><h3>V "));
        // Each row is looked for by itself, so a failure names the missing row instead of printing
        // the whole text.
        for (const QString& sRow :
             {"<tr><td> </td><td>libzrm </td> <td>V " + sLibrary + "</td></tr>",
              "<tr><td> </td><td>VXI PnP </td> <td>" + sDriver + "</td></tr>",
              "<tr><td> </td><td>Qt </td> <td>" + QString(qVersion()) + "</td></tr>",
              // The VISA library's version cannot be read on this platform.
              QString("<tr><td> </td><td>VISA </td> <td>, </td></tr>"),
              "<tr><td> </td><td>Settings </td> <td>" + settingsFile("settings") + "</td></tr>",
              QString("<tr><td> </td><td>64 Bit </td> <td>Yes</td></tr></table>")})
            QVERIFY2(s.contains(sRow), qPrintable(sRow));
        QVERIFY(s.contains("<p>For customer support please contact:<br><a style=\"color:#50A0F0\" href=\"mailto:"));

        // The scripted box never appears on screen, so a real one is built from the recorded text
        // and icon for the picture.
        QMessageBox cShown(pMain.get());
        cShown.setTextFormat(Qt::RichText);
        cShown.setText(cBox.sText);
        cShown.setIconPixmap(cBox.cIcon);
        cShown.setStandardButtons(QMessageBox::Ok);
        // The box is not shown, so it has to be given its size here before the picture is taken.
        cShown.adjustSize();
        QCOMPARE(saveScreenshot(cShown, "aboutbox"), QString());
    }

    void exitWithoutSavingWritesNothing()
    {
        MainPtr pMain = start();
        QVERIFY(pMain);
        pMain->actionExitNoSave->trigger();
        // init() removed the settings files, so a file found here would have been written by the
        // start or by this exit.
        QVERIFY(!QFile::exists(settingsFile("settings")));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
