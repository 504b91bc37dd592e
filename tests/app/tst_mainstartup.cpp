// Whole start-ups of the main window under an option list, each in a child
// process of this program, since the option list is filled once per process.
// The child builds the main window with recording windows in rows 3 to 22,
// waits for its first scan and prints what it built as JSON.
#include "CMainWindowFixture.h"
#include "QArguments.h"
#include "QMdiSubWindowX.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace MainWindowFixture;

namespace {

// Only the presence of this variable matters, not its value. start() puts it into the child's copy
// of the environment, so main() finds it there and not in the parent.
const char* const s_pszChildVariable = "TST_MAINSTARTUP_CHILD";

QJsonArray toJson(const QStringList& lstTexts)
{
    return QJsonArray::fromStringList(lstTexts);
}

// Ends with 0 and the report on stdout, or with 2 and a text on stderr when the fixture gives no
// window. Stdout must carry nothing else, since start() parses all of it as one JSON document.
int runChild(int argc, char** argv)
{
    QApplication cApp(argc, argv);
    QArguments cArguments;
    // Must come before the main window is built, which makes its windows from the factories in
    // this table.
    CRecordingWindow::installInTable();
    MainDlg* pMain = newMainWindow();
    if (!pMain) {
        std::fprintf(stderr, "the first scan did not end\n");
        return 2;
    }
    QStringList lstWindows;
    // The list keeps the order of hosting. A window without the rowClass property gives an empty
    // text; the pattern ^$ matches only that, so the name of its C++ class is put in, while a text
    // such as TraceDlg stays as it is.
    for (BaseDlg* pWindow : pMain->windows())
        lstWindows << pWindow->property("rowClass").toString().replace(
            QRegularExpression("^$"), QLatin1String(pWindow->metaObject()->className()));
    QJsonObject cResult;
    cResult["windows"] = toJson(lstWindows);
    cResult["splash"] = pMain->splash() != nullptr;
    cResult["firmware"] = pMain->startOptions().sFirmwareFile;
    cResult["project"] = pMain->startOptions().sProject;
    cResult["selected"] = selection(*pMain);
    cResult["log"] = toJson(logLines(*pMain));
    cResult["calls"] = toJson(CRecordingWindow::calls());
    // This value stays when no window of that name is hosted.
    QString sContinuous = QStringLiteral("none");
    if (BaseDlg* pContinuous = windowNamed(*pMain, QStringLiteral("Continuous"))) {
        // windows() and subWindows() run in parallel, so an index from one serves for the other.
        // Hidden is asked first, because a sub-window can be hidden and still carry the maximized
        // state.
        QMdiSubWindowX* pSubWindow = pMain->subWindows().at(pMain->windows().indexOf(pContinuous));
        sContinuous = pSubWindow->isHidden() ? QStringLiteral("hidden")
                      : pSubWindow->isMaximized() ? QStringLiteral("maximized")
                                                  : QStringLiteral("shown");
    }
    cResult["continuous"] = sContinuous;
    // The window is destroyed before anything is printed, so a crash on the way down leaves stdout
    // empty and start() returns an empty object.
    delete pMain;
    std::fputs(QJsonDocument(cResult).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

// The classes of the 22 rows, in order.
const QStringList s_lstAllRows = {"SensorDlg", "ChannelAssignDlg", "DlgVisaConnections", "DlgLanSensCfg",
                                  "ContAvDlg", "TraceDlg", "StatisticsDlg", "TimeslotDlg", "MultiDlg",
                                  "OTASingleDlg", "CDlgOTATrace", "OTAMultiDlg", "CDlgFQXSpectrum",
                                  "CDlgFQXAclr", "CDlgFQXAnalyzer", "FirmwareFlashDlg", "TerminalDlg",
                                  "DataLogDlg", "AnalysisDlg", "GaugeDlg", "BarChartDlg", "MonitorDlg"};

// Walks the full list rather than removing from it, so the result keeps the row order that
// composition() compares. A name that matches no row is ignored, which leaves the list one entry
// longer than intended.
QStringList allBut(const QStringList& lstLeftOut)
{
    QStringList lstWindows;
    for (const QString& s : s_lstAllRows) {
        if (!lstLeftOut.contains(s))
            lstWindows << s;
    }
    return lstWindows;
}

// The first five rows, which are all that classic mode leaves.
const QStringList s_lstClassic = {"SensorDlg", "ChannelAssignDlg", "DlgVisaConnections", "DlgLanSensCfg", "ContAvDlg"};

// The order counts: debugLinesInOrder() compares the logged lines with this list as a whole, and
// also uses it to check that a quiet start logs none of them.
const QStringList s_lstDebugLines = {
    "Debug Mode enabled...", "Creating MDI sub windows...", "Setting up message map for MDI sub panels...",
    "Requesting measurands for data sink use...", "Reading application settings...",
    "Initializing button states...", "Setting up device change notifications...", "Startup complete.",
    "Running device scan...", "Application initialization is complete."};

// Logged when the scan ran and found nothing, so the rows below use it to tell a start with a scan
// from one where the sensor was given by option.
const QString s_sFullScan = QStringLiteral("No sensors found. Enabling sensor simulation as ZRM-Z00.");

} // namespace

// Each test gets its facts from the JSON that start() returns; no main window exists in this
// process. Since every child has a home folder of its own, runs share no settings and can come in
// any order.
class TestMainStartup : public QObject
{
    Q_OBJECT

private:
    // Starts a child in a new HOME with the arguments, the "Modules" lines of
    // "measurements" and the options file; its JSON report.
    static QJsonObject start(const QStringList& lstArgs, const QByteArray& cModules = {},
                             const QByteArray& cOptionsFile = {}, const QByteArray& cSimBus = {})
    {
        // Must outlive the child, which reads its settings from here. The folder goes when this
        // function returns, after the child has ended.
        QTemporaryDir cHome;
        const QString sConfig = cHome.path() + "/.config";
        // Made in advance because QFile::open() creates a file but not the folders above it.
        QDir().mkpath(sConfig + "/Valdmark/Lumetra");
        // With no text the file is not written at all, so the child starts with the module
        // switches at their defaults. The QFile closes at the end of the block and so is flushed
        // before the child starts.
        if (!cModules.isEmpty()) {
            QFile cFile(sConfig + "/Valdmark/Lumetra/measurements.ini");
            cFile.open(QIODevice::WriteOnly);
            cFile.write("[Modules]\n" + cModules);
        }
        if (!cOptionsFile.isEmpty()) {
            QFile cFile(cHome.path() + "/.lmaoptions.txt");
            cFile.open(QIODevice::WriteOnly);
            cFile.write(cOptionsFile);
        }
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        // Both variables are needed: Qt prefers XDG_CONFIG_HOME to the .config folder in HOME, so
        // an inherited value would lead the child to the user's real settings.
        cEnv.insert("HOME", cHome.path());
        cEnv.insert("XDG_CONFIG_HOME", sConfig);
        // Passed through the environment because a scale set in this process would have no effect
        // in the child.
        cEnv.insert("LUMETRA_TIME_SCALE", "0.001");
        cEnv.insert(s_pszChildVariable, "1");
        if (!cSimBus.isEmpty()) {
            QFile cFile(cHome.path() + "/simbus.txt");
            cFile.open(QIODevice::WriteOnly);
            cFile.write(cSimBus);
            cEnv.insert("LUMETRA_ZRM_SIMBUS", cFile.fileName());
        }
        QProcess cChild;
        cChild.setProcessEnvironment(cEnv);
        // Starts this same program again. The arguments go over as a list without a shell, so the
        // quotation marks of the "sensor in quotes" row reach the child as they are.
        cChild.start(QCoreApplication::applicationFilePath(), lstArgs);
        // Waits without a time limit. A child that could not be started gives false here, and one
        // whose window did not come up gives exit code 2; both end as an empty object.
        if (!cChild.waitForFinished(-1) || cChild.exitCode() != 0) {
            qWarning("child failed: %s", cChild.readAllStandardError().constData());
            return {};
        }
        // Text that is not JSON also becomes an empty object, so callers check isEmpty() before
        // they trust a key.
        return QJsonDocument::fromJson(cChild.readAllStandardOutput()).object();
    }

    // A missing key gives an empty list, not an error. A check that a line is absent therefore
    // needs proof that the log was read at all.
    static QStringList strings(const QJsonValue& cValue)
    {
        QStringList lstTexts;
        for (const QJsonValue& c : cValue.toArray())
            lstTexts << c.toString();
        return lstTexts;
    }

private slots:
    // lstWindows must be complete and in row order, while lstLogged and lstNotLogged are single
    // lines that must or must not occur somewhere in the log.
    void composition_data()
    {
        QTest::addColumn<QStringList>("lstArgs");
        QTest::addColumn<QByteArray>("cModules");
        QTest::addColumn<QByteArray>("cOptionsFile");
        QTest::addColumn<QStringList>("lstWindows");
        QTest::addColumn<bool>("bSplash");
        QTest::addColumn<QString>("sFirmware");
        QTest::addColumn<QStringList>("lstLogged");
        QTest::addColumn<QStringList>("lstNotLogged");

        const QStringList lstNone;
        // Without options 21 of the 22 rows are built; the firmware window needs its option.
        QTest::newRow("none") << lstNone << QByteArray() << QByteArray() << allBut({"FirmwareFlashDlg"}) << true
                              << QString() << QStringList{s_sFullScan}
                              << QStringList{"--no-splash: Splash screen omitted."};
        QTest::newRow("classic") << QStringList{"--CLASSIC-LM"} << QByteArray() << QByteArray() << s_lstClassic
                                 << false << QString() << QStringList{"--no-splash: Splash screen omitted."}
                                 << lstNone;
        // Options take effect in the order given: classic mode, coming second, drops the firmware
        // window again. In the next row the order is reversed and the window is added to the five.
        QTest::newRow("fw-update before classic")
            << QStringList{"--WITH-FWUPDATE", "--CLASSIC-LM"} << QByteArray() << QByteArray() << s_lstClassic << false
            << QString() << lstNone << lstNone;
        QTest::newRow("fw-update after classic")
            << QStringList{"--classic-lm", "--with-fwupdate"} << QByteArray() << QByteArray()
            << (s_lstClassic + QStringList{"FirmwareFlashDlg"}) << false << QString() << lstNone << lstNone;
        QTest::newRow("no trace, any case") << QStringList{"--No-Trace"} << QByteArray() << QByteArray()
                                            << allBut({"FirmwareFlashDlg", "TraceDlg"}) << true << QString()
                                            << lstNone << lstNone;
        // The argument after --PROJECT is taken as its value even when it looks like an option, so
        // debug mode must stay off.
        QTest::newRow("project named --DEBUG")
            << QStringList{"--PROJECT", "--DEBUG"} << QByteArray() << QByteArray() << allBut({"FirmwareFlashDlg"})
            << true << QString() << QStringList{"--project: Reading settings from '--DEBUG'"}
            << QStringList{"Debug Mode enabled...", "Startup complete."};
        // With no value after it, --SENSOR still suppresses the splash screen but the scan runs as
        // usual.
        QTest::newRow("sensor last") << QStringList{"--SENSOR"} << QByteArray() << QByteArray()
                                     << allBut({"FirmwareFlashDlg"}) << false << QString()
                                     << QStringList{"--no-splash: Splash screen omitted.", s_sFullScan}
                                     << QStringList{"--sensor: Scan omitted. User defined sensor."};
        QTest::newRow("sensor in quotes")
            << QStringList{"--sensor", "\"ZRM-Z00\""} << QByteArray() << QByteArray() << allBut({"FirmwareFlashDlg"})
            << false << QString()
            << QStringList{"--no-splash: Splash screen omitted.", "--sensor: Scan omitted. User defined sensor.",
                           " Sensor ZRM-Z00  000000 (added)"}
            << QStringList{s_sFullScan};
        QTest::newRow("STAT off") << lstNone << QByteArray("STAT=false\n") << QByteArray()
                                  << allBut({"FirmwareFlashDlg", "StatisticsDlg"}) << true << QString() << lstNone
                                  << lstNone;
        // The option wins over the module switch: STAT=true does not bring the window back.
        // TSL=false takes out the timeslot window on its own.
        QTest::newRow("STAT on, no statistics")
            << QStringList{"--NO-STATISTICS"} << QByteArray("STAT=true\nTSL=false\n") << QByteArray()
            << allBut({"FirmwareFlashDlg", "StatisticsDlg", "TimeslotDlg"}) << true << QString() << lstNone << lstNone;
        // One OTA switch removes three windows, so three switches take out five, besides the
        // firmware window.
        QTest::newRow("modules MULT SCR OTA off")
            << lstNone << QByteArray("MULT=false\nSCR=false\nOTA=false\n") << QByteArray()
            << allBut({"FirmwareFlashDlg", "MultiDlg", "TerminalDlg", "OTASingleDlg", "CDlgOTATrace", "OTAMultiDlg"})
            << true << QString() << lstNone << lstNone;
        QTest::newRow("no OTA") << QStringList{"--NO-OTA"} << QByteArray() << QByteArray()
                                << allBut({"FirmwareFlashDlg", "OTASingleDlg", "CDlgOTATrace", "OTAMultiDlg"}) << true
                                << QString() << lstNone << lstNone;
        QTest::newRow("no FQX") << QStringList{"--NO-FQX"} << QByteArray() << QByteArray()
                                << allBut({"FirmwareFlashDlg", "CDlgFQXSpectrum", "CDlgFQXAclr", "CDlgFQXAnalyzer"})
                                << true << QString() << lstNone << lstNone;
        QTest::newRow("no sinks, no splash")
            << QStringList{"--NO-DATALOG", "--NO-ANALYSIS", "--NO-GAUGES", "--NO-BARCHART", "--NO-MONITOR",
                           "--NO-MULTI", "--NO-TIMESLOT", "--NO-SCRIPTING", "--NO-SPLASH"}
            << QByteArray() << QByteArray()
            << allBut({"FirmwareFlashDlg", "DataLogDlg", "AnalysisDlg", "GaugeDlg", "BarChartDlg", "MonitorDlg",
                       "MultiDlg", "TimeslotDlg", "TerminalDlg"})
            << false << QString() << lstNone << lstNone;
        // A firmware file is recognised only as the first argument. It does not bring up the
        // firmware window by itself, as the next row shows, and a later one is ignored.
        QTest::newRow(".ZRM first, fw-update")
            << QStringList{"/opt/fw/Sensor.ZRM", "--WITH-FWUPDATE"} << QByteArray() << QByteArray() << s_lstAllRows
            << true << QString("/opt/fw/Sensor.ZRM") << lstNone << lstNone;
        QTest::newRow(".ZRM first, removed")
            << QStringList{"Sensor.ZRM", "--NO-TRACE"} << QByteArray() << QByteArray()
            << allBut({"FirmwareFlashDlg", "TraceDlg"}) << true << QString("Sensor.ZRM") << lstNone << lstNone;
        QTest::newRow(".zrm later is ignored")
            << QStringList{"--NO-TRACE", "Sensor.zrm"} << QByteArray() << QByteArray()
            << allBut({"FirmwareFlashDlg", "TraceDlg"}) << true << QString() << lstNone << lstNone;
        // The lines of the options file count like arguments, so a firmware file on its first line
        // is taken as if it came first on the command line. The lower-case ending is accepted too.
        QTest::newRow("options file first line")
            << lstNone << QByteArray() << QByteArray("update.zrm\n--WITH-FWUPDATE\n--NO-GAUGES\n") << allBut({"GaugeDlg"})
            << true << QString("update.zrm") << lstNone << lstNone;
    }

    // A project given with --project that reads its values and then junk,
    // which the settings library tells only once the junk is parsed, is named.
    void damagedProjectIsNamed()
    {
        QTemporaryDir cFolder;
        const QString sProject = cFolder.filePath("damaged.ini");
        QFile cFile(sProject);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(QByteArray("[Global]\nmisc.rf.offset=-1.5\n\x00\x01\xff\xfe\n\x80\x81\n", 20));
        // Closed here so that the bytes are on disk before the child opens the file.
        cFile.close();
        const QJsonObject cResult = start({"--project", sProject});
        QVERIFY(!cResult.isEmpty());
        const QStringList lstLog = strings(cResult["log"]);
        const QString sWarning =
            "Project file '" + sProject + "' is damaged; what could not be read is set to the defaults.";
        // Exactly once: neither silence nor a repeated warning passes.
        QVERIFY2(lstLog.count(sWarning) == 1, qPrintable(lstLog.join('\n')));
    }

    // Runs one child for each row of composition_data(). No bus text is passed, so every row must
    // end up with the simulated sensor selected, whatever its options.
    void composition()
    {
        QFETCH(QStringList, lstArgs);
        QFETCH(QByteArray, cModules);
        QFETCH(QByteArray, cOptionsFile);
        QFETCH(QStringList, lstWindows);
        QFETCH(bool, bSplash);
        QFETCH(QString, sFirmware);
        QFETCH(QStringList, lstLogged);
        QFETCH(QStringList, lstNotLogged);

        const QJsonObject cResult = start(lstArgs, cModules, cOptionsFile);
        // Tested first, because a failed run would otherwise read as no splash, no firmware and an
        // empty log.
        QVERIFY(!cResult.isEmpty());
        QCOMPARE(strings(cResult["windows"]), lstWindows);
        QCOMPARE(cResult["splash"].toBool(), bSplash);
        QCOMPARE(cResult["firmware"].toString(), sFirmware);
        QCOMPARE(cResult["selected"].toString(), QString("ZRM-Z00, 000000"));
        const QStringList lstLog = strings(cResult["log"]);
        for (const QString& s : lstLogged)
            QVERIFY2(lstLog.contains(s), qPrintable(s + " missing in:\n" + lstLog.join('\n')));
        for (const QString& s : lstNotLogged)
            QVERIFY2(!lstLog.contains(s), qPrintable(s));
    }

    // Other log lines may stand between the expected ones, so only the known lines are collected.
    // Comparing the whole list then catches a missing, repeated or misplaced line.
    void debugLinesInOrder()
    {
        const QStringList lstLog = strings(start({"--debug"})["log"]);
        QStringList lstDebug;
        for (const QString& s : lstLog) {
            if (s_lstDebugLines.contains(s))
                lstDebug << s;
        }
        QCOMPARE(lstDebug, s_lstDebugLines);

        const QStringList lstQuiet = strings(start({})["log"]);
        // An empty log would pass the checks below without proving anything.
        QVERIFY(!lstQuiet.isEmpty());
        for (const QString& s : s_lstDebugLines)
            QVERIFY2(!lstQuiet.contains(s), qPrintable(s));
    }

    // Uses two children that differ only in the bus text: with a sensor plugged the measurement
    // starts by itself, with the simulated one it does not, though the window is maximized in
    // both.
    void classicModeStartsAfterTheScanUnlessSimulated()
    {
        const QByteArray cBus = "plug s1 serial=123456 type=ZRM-Z81 product=0x0023 dialogue=driver\n";
        const QJsonObject cLegacy = start({"--CLASSIC-LM"}, {}, {}, cBus);
        QCOMPARE(cLegacy["selected"].toString(), QString("ZRM-Z81, 123456"));
        QVERIFY(strings(cLegacy["log"]).contains("Starting measurement..."));
        QCOMPARE(cLegacy["continuous"].toString(), QString("maximized"));

        const QJsonObject cSimulated = start({"--CLASSIC-LM"});
        QCOMPARE(cSimulated["selected"].toString(), QString("ZRM-Z00, 000000"));
        QVERIFY(!strings(cSimulated["log"]).contains("Starting measurement..."));
        QCOMPARE(cSimulated["continuous"].toString(), QString("maximized"));
        QVERIFY(CRecordingWindow::callsOf("Continuous: start").isEmpty());

        // Without classic mode the continuous-average window shows, not maximized.
        QCOMPARE(start({})["continuous"].toString(), QString("shown"));
    }
};

// Written out instead of QTEST_MAIN because the child branch has to come before any QApplication:
// runChild() creates its own, and a process can hold only one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(s_pszChildVariable))
        return runChild(argc, argv);
    // start() needs this object too, since applicationFilePath() relies on an application
    // instance.
    QApplication cApp(argc, argv);
    TestMainStartup cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_mainstartup.moc"
