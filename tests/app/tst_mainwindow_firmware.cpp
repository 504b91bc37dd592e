// The firmware update window in the main window with "--WITH-FWUPDATE" and its
// real row: its file list from the settings file and back into it, an update of
// the simulated sensor under the main window's run flag, which neither Stop nor
// closing the sub-window ends, the main window closed while an update's start
// still prepares, and, each in a child process of this program, the program's
// end with such a start left behind and start-ups with a firmware file named
// first among the options.
#include "CHoldWatch.h"
#include "CLegacyBus.h"
#include "CLegacyFirmware.h"
#include "CMainWindowFixture.h"
#include "CSleepPump.h"
#include "CVisaSensorTest.h"
#include "FirmwareFlashDlg.h"
#include "QArguments.h"
#include "QMdiSubWindowX.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace MainWindowFixture;

namespace {

// startChild() sets this variable for a child process and main() reads it: "quit" leads to
// runQuittingChild(), any other value to runChild(), and without it the tests run.
const char* const s_pszChildVariable = "TST_MAINWINDOW_FIRMWARE_CHILD";

// Gives null when the window found is of another class, so a recording window in this row is not
// mistaken for the real one. Callers have to check the result.
FirmwareFlashDlg* firmwareWindow(MainDlg& cMain)
{
    return qobject_cast<FirmwareFlashDlg*>(windowNamed(cMain, QStringLiteral("Update Firmware")));
}

QStringList entries(const QComboBox* pBox)
{
    QStringList lstTexts;
    for (int i = 0; i < pBox->count(); ++i)
        lstTexts << pBox->itemText(i);
    return lstTexts;
}

// Builds the main window under the child's options and prints what the firmware window shows.
int runChild(int argc, char** argv)
{
    QApplication cApp(argc, argv);
    QArguments cArguments;
    // Only the firmware row keeps its real window here; the window has to be real for
    // firmwareWindow() to find it.
    installRecordingWindowsExcept({"FirmwareFlashDlg"});
    std::unique_ptr<MainDlg> pMain(newMainWindow());
    if (!pMain) {
        std::fprintf(stderr, "the first scan did not end\n");
        return 2;
    }
    QJsonObject cResult;
    // Without the firmware window the report stays an empty object. The missing "shown" key is how
    // firmwareFileNamedFirst() recognises a start-up without the window.
    if (FirmwareFlashDlg* pWindow = firmwareWindow(*pMain)) {
        auto* pFiles = pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile"));
        // windows() and subWindows() run in parallel, so a window's index in the first finds its
        // sub-window in the second.
        cResult["shown"] = pMain->subWindows().at(pMain->windows().indexOf(pWindow))->isVisible();
        cResult["files"] = QJsonArray::fromStringList(entries(pFiles));
        cResult["current"] = pFiles->currentText();
    }
    // The main window is destroyed before the report is printed, so a report also means that the
    // teardown came to its end.
    pMain.reset();
    std::fputs(QJsonDocument(cResult).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

// Lets go of a held point of the library when it is destroyed.
class CPointRelease : public QObject
{
public:
    CPointRelease(const char* pszPoint, QObject* pParent) : QObject(pParent), m_sPoint(pszPoint) {}
    // As a child of the application this runs inside the application's destruction. For the point
    // "close" it sends "point release close", which lets the held start go on while the
    // destruction is under way.
    ~CPointRelease() override { CSimSensors::control("point release " + m_sPoint); }

private:
    const std::string m_sPoint;
};

// Ends the application while the firmware window, already gone, has left a start
// behind that is held in its close of the update: the application's destruction
// waits for it. Prints whether the update was closed and its work folder removed.
int runQuittingChild(int argc, char** argv)
{
    // Both folders are declared outside the block below, so they outlive the application and the
    // work folder can still be examined after its destruction.
    QTemporaryDir cWork;
    QTemporaryDir cFiles;
    if (!cWork.isValid() || !cFiles.isValid())
        return 2;
    // The update's work folder is expected below TEMP. With TEMP pointing to a fresh folder,
    // anything left behind shows up as an entry in it. The process ends afterwards, so the old
    // value need not be restored.
    qputenv("TEMP", QFile::encodeName(cWork.path()));
    QFile cImage(cFiles.filePath("image.zrm"));
    if (!cImage.open(QIODevice::WriteOnly) || cImage.write(LegacyFirmware::file(3000)) <= 0)
        return 2;
    // Closing writes out what is still buffered, so the image is complete on disk before the
    // window is given its name.
    cImage.close();
    {
        // The block sets the moment of the application's end. Its locals are destroyed in reverse
        // order, cApp last, so the report after the block describes the state once that
        // destruction has finished.
        QApplication cApp(argc, argv);
        QArguments cArguments;
        CLegacyBus cBus;
        cBus.plug("ZRM-Z11", "110041", "bootloader=held-start");
        installRecordingWindowsExcept({"FirmwareFlashDlg"});
        std::unique_ptr<MainDlg> pMain(newMainWindow());
        FirmwareFlashDlg* pWindow = pMain ? firmwareWindow(*pMain) : nullptr;
        // A main window that was not built and a missing firmware window both end with exit code
        // 2, which startChild() reports as "failed".
        if (!pWindow) {
            std::fprintf(stderr, "no firmware window\n");
            return 2;
        }
        // Clearing the list first leaves the sensor added next as its only entry, whatever the
        // scan had found.
        pWindow->slot_clearSensorList();
        pWindow->slot_addSensor("ZRM-Z11", "110041", "", "", true);
        pWindow->setZrmFile(cImage.fileName());
        // Both points are held before the click, as the start could otherwise run past them.
        // "prepare" keeps it busy while the main window is destroyed, "close" keeps it unfinished
        // until the application ends.
        CSimSensors::control("point hold prepare");
        CSimSensors::control("point hold close");
        // Before the start among the application's children, so destroyed first.
        new CPointRelease("close", &cApp);
        pWindow->findChild<QPushButton*>(QStringLiteral("pb_start"))->click();
        // The order matters from here: the start has reached its preparation before the main
        // window goes, is let go only afterwards, and has reached the held close before the block
        // ends. Without these waits the application could end before or after the situation under
        // test.
        CSimSensors::control("point await prepare");
        pMain.reset();
        CSimSensors::control("point release prepare");
        CSimSensors::control("point await close");
    }
    // Evaluated only now, after the application's destruction: the update must be closed and the
    // folder that served as TEMP empty again.
    const QJsonObject cResult{{"closed", !LegacyFirmware::updateOpen()}, {"removed", QDir(cWork.path()).isEmpty()}};
    std::fputs(QJsonDocument(cResult).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

// Cases that fit into one process build their own main window in each test. Those that need
// another command line or the end of the application run this same program again through
// startChild() and check the JSON report it prints.
class TestMainWindowFirmware : public CVisaSensorTest
{
    Q_OBJECT

private:
    // A child in a HOME of its own, started with the arguments; its report.
    static QJsonObject startChild(const QStringList& lstArgs, const char* pszMode = "1")
    {
        QTemporaryDir cHome;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        // The home must be a fresh one: the options file written by initTestCase() lies in this
        // process's home and would switch the firmware window on in every child, also in the row
        // "without the window".
        cEnv.insert("HOME", cHome.path());
        cEnv.insert("XDG_CONFIG_HOME", cHome.path() + "/.config");
        cEnv.insert("LUMETRA_TIME_SCALE", "0.001");
        cEnv.insert(s_pszChildVariable, pszMode);
        QProcess cChild;
        cChild.setProcessEnvironment(cEnv);
        cChild.start(QCoreApplication::applicationFilePath(), lstArgs);
        if (!cChild.waitForFinished(-1) || cChild.exitCode() != 0) {
            qWarning("child failed: %s", cChild.readAllStandardError().constData());
            return {{"failed", true}};
        }
        // The whole standard output is parsed as one JSON document, so a child must print nothing
        // else there; its messages go to stderr.
        return QJsonDocument::fromJson(cChild.readAllStandardOutput()).object();
    }

    CLegacyBus m_cBus;

private slots:
    // Runs after each test function. It hides the base class's slot of the same name, which
    // therefore has to be called explicitly.
    void cleanup()
    {
        m_cBus.cleanup();
        CVisaSensorTest::cleanup();
    }

    // The option comes from the file in the home folder, so this program's own command line stays
    // free for QtTest. It is written in lower case and found in upper case.
    void initTestCase()
    {
        QFile cOptions(QDir::home().filePath(".lmaoptions.txt"));
        QVERIFY(cOptions.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cOptions.write("--with-fwupdate\n");
        cOptions.close();
        QArguments cArguments;
        QVERIFY(QArguments::contains("--WITH-FWUPDATE"));
    }

    // Twelve paths are stored but ten are kept, s0 to s9, with s6 current. Adding extra.zrm to the
    // full list drops the oldest, s0, so s1 is written back as val0 and extra.zrm as val9.
    void fileListFromTheSettingsFileAndBack()
    {
        installRecordingWindowsExcept({"FirmwareFlashDlg"});
        removeSettingsFiles();
        const QString sFile = settingsFile("settings");
        {
            // The inner block ends the QSettings object, whose destructor writes the file, before
            // the main window reads it.
            QSettings cSettings(sFile, QSettings::IniFormat);
            cSettings.beginGroup("FirmwareFlash");
            for (int i = 0; i < 12; ++i)
                cSettings.setValue(QStringLiteral("firmware.val%1.file").arg(i), QStringLiteral("/fw/s%1.zrm").arg(i));
            cSettings.setValue("firmware.current.file", "/fw/s6.zrm");
        }
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        FirmwareFlashDlg* pWindow = firmwareWindow(m);
        QVERIFY(pWindow);
        const int i = m.windows().indexOf(pWindow);
        QCOMPARE(i, 15);
        // The firmware row has an entry in the sensor menu but no tool bar action, and its
        // sub-window starts hidden.
        QVERIFY(m.menuSensor->actions().contains(m.menuActions().at(i)));
        QVERIFY(!m.toolActions().at(i));
        QVERIFY(!m.subWindows().at(i)->isVisible());

        auto* pFiles = pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile"));
        QCOMPARE(pFiles->count(), 10);
        QCOMPARE(pFiles->currentText(), QString("/fw/s6.zrm"));
        pWindow->setZrmFile("/fw/extra.zrm");
        {
            QSettings cSettings(sFile, QSettings::IniFormat);
            QVERIFY(m.writeSettings(&cSettings));
        }
        QSettings cDisk(sFile, QSettings::IniFormat);
        cDisk.beginGroup("FirmwareFlash");
        // Ten file entries and the current one.
        QCOMPARE(cDisk.allKeys().size(), 11);
        QCOMPARE(cDisk.value("firmware.val0.file").toString(), QString("/fw/s1.zrm"));
        QCOMPARE(cDisk.value("firmware.val9.file").toString(), QString("/fw/extra.zrm"));
        QCOMPARE(cDisk.value("firmware.current.file").toString(), QString("/fw/extra.zrm"));
    }

    void simulatedUpdateHoldsTheRunFlag()
    {
        std::unique_ptr<MainDlg> pMain = newMainWindowWith({"FirmwareFlashDlg"});
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        QVERIFY(waitForRunFlag(m));
        FirmwareFlashDlg* pWindow = firmwareWindow(m);
        QVERIFY(pWindow);
        auto* pSensors = pWindow->findChild<QComboBox*>(QStringLiteral("cb_sensor"));
        auto* pStart = pWindow->findChild<QPushButton*>(QStringLiteral("pb_start"));
        auto* pStatus = pWindow->findChild<QLabel*>(QStringLiteral("l_updatestatus"));
        // The first scan's list: the simulated sensor.
        QCOMPARE(entries(pSensors), QStringList("ZRM-Z00  000000"));
        pWindow->setZrmFile("/fw/simulated.zrm");

        // With the clock under manual control the simulated update cannot run out by itself, so it
        // is still going during all the checks up to advanceMs().
        CClock::setManual(true);
        CSleepPump cPump;
        QSignalSpy cStarted(pWindow, &BaseDlg::started);
        QSignalSpy cStopped(pWindow, &BaseDlg::stopped);
        pStart->click();
        // Checked without waiting: the click emits started() before it returns.
        QCOMPARE(cStarted.count(), 1);
        QVERIFY(m.isRunFlagSet());
        QVERIFY(!pSensors->isEnabled());
        QVERIFY(!pStart->isEnabled());

        // A further request while the flag is held is dropped.
        QVERIFY(QMetaObject::invokeMethod(pWindow, "gui_start"));
        // The slot is invoked directly because click() does nothing on a disabled button. In the
        // same thread it runs at once, so the count is already final here.
        QCOMPARE(cStarted.count(), 1);
        // Neither Stop nor closing the sub-window ends the update.
        m.actionMeasStop->trigger();
        QMdiSubWindowX* pSub = m.subWindows().at(m.windows().indexOf(pWindow));
        // The sub-window has to be shown first, otherwise closing it would prove nothing.
        m.gui_meas_select(m.windows().indexOf(pWindow));
        QTRY_VERIFY(pSub->isVisible());
        pSub->close();
        QTRY_VERIFY(!pSub->isVisible());
        QTRY_COMPARE(pStatus->text(), QString("Simulation..."));
        QVERIFY(pWindow->isRunning());
        QVERIFY(m.isRunFlagSet());
        QCOMPARE(cStopped.count(), 0);

        CClock::advanceMs(10001);
        QTRY_COMPARE(cStopped.count(), 1);
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(pStatus->text(), QString("Done."));
        QVERIFY(pSensors->isEnabled());
        QVERIFY(pStart->isEnabled());
        QVERIFY(logLines(m).contains("Firmware update finished."));
    }

    // Closed while the library still prepares the start of a legacy sensor's update,
    // the main window goes at once; the start, let go, closes the update it opened
    // before anything reaches the sensor.
    void closedWhileTheStartPrepares()
    {
        QTemporaryDir cWork;
        QTemporaryDir cFiles;
        QVERIFY(cWork.isValid() && cFiles.isValid());
        // Kept for later, since this process goes on to further tests after this one.
        const QByteArray cTemp = qgetenv("TEMP");
        qputenv("TEMP", QFile::encodeName(cWork.path()));
        const std::string sSensor = m_cBus.plug("ZRM-Z11", "110031", "bootloader=held-start");
        std::unique_ptr<MainDlg> pMain = newRealTimeMainWindowWith({"FirmwareFlashDlg"});
        QVERIFY(pMain);
        QVERIFY(waitForRunFlag(*pMain));
        FirmwareFlashDlg* pWindow = firmwareWindow(*pMain);
        QVERIFY(pWindow);
        pWindow->slot_clearSensorList();
        pWindow->slot_addSensor("ZRM-Z11", "110031", "", "", true);
        QFile cImage(cFiles.filePath("image.zrm"));
        QVERIFY(cImage.open(QIODevice::WriteOnly));
        cImage.write(LegacyFirmware::file(3000));
        cImage.close();
        pWindow->setZrmFile(cImage.fileName());

        // Held before the click, so that the start cannot get through its preparation before the
        // main window is closed.
        CSimSensors::control("point hold prepare");
        CHoldWatch cWatch("prepare");
        QSignalSpy cStarted(pWindow, &BaseDlg::started);
        pWindow->findChild<QPushButton*>(QStringLiteral("pb_start"))->click();
        QCOMPARE(cStarted.count(), 1);
        CSimSensors::control("point await prepare");
        pMain->close();
        pMain.reset();
        // A close that waited for the held preparation would return only after the watch had let
        // the point go, so hasLetGo() tells the two cases apart.
        QVERIFY2(!cWatch.hasLetGo(), "closing the main window waited for the start's preparation");
        QVERIFY(!cWatch.release());
        // The start's thread is found below the application, not the main window, and so can
        // outlive it. The checks on the update and the work folder hold only once it is gone, and
        // TEMP is put back only then.
        QTRY_VERIFY(!qApp->findChild<QThread*>(QStringLiteral("FirmwareStart")));
        qputenv("TEMP", cTemp);
        QVERIFY(!LegacyFirmware::updateOpen());
        QCOMPARE(QString::fromStdString(CSimSensors::control("flashed " + sSensor)), QString());
        QVERIFY(QDir(cWork.path()).isEmpty());
    }

    void quitWithAStartLeftBehind()
    {
        const QJsonObject cResult = startChild({"--WITH-FWUPDATE"}, "quit");
        QVERIFY(!cResult.contains("failed"));
        QVERIFY(cResult["closed"].toBool());
        QVERIFY(cResult["removed"].toBool());
    }

    // bWindow says whether the firmware window exists at all. Whether it is also shown depends on
    // the position of the file and is worked out in the test itself.
    void firmwareFileNamedFirst_data()
    {
        QTest::addColumn<QStringList>("lstArgs");
        QTest::addColumn<bool>("bWindow");
        QTest::newRow("with the window") << QStringList({"/fw/Start.ZRM", "--WITH-FWUPDATE"}) << true;
        QTest::newRow("without the window") << QStringList({"/fw/Start.ZRM"}) << false;
        QTest::newRow("not first") << QStringList({"--WITH-FWUPDATE", "/fw/Start.ZRM"}) << true;
    }

    void firmwareFileNamedFirst()
    {
        QFETCH(QStringList, lstArgs);
        QFETCH(bool, bWindow);
        const QJsonObject cResult = startChild(lstArgs);
        QVERIFY(!cResult.contains("failed"));
        QCOMPARE(cResult.contains("shown"), bWindow);
        if (!bWindow)
            return;
        // For "not first" the first argument is "--WITH-FWUPDATE", so this is false: the window
        // exists but stays hidden, with no file listed. For "with the window" it is true: shown,
        // with one entry that is also the current one.
        const bool bNamedFirst = lstArgs.first().endsWith(".ZRM");
        QCOMPARE(cResult["shown"].toBool(), bNamedFirst);
        QCOMPARE(cResult["files"].toArray().size(), bNamedFirst ? 1 : 0);
        QCOMPARE(cResult["current"].toString(), bNamedFirst ? QString("/fw/Start.ZRM") : QString());
    }
};

int main(int argc, char** argv)
{
    // The child modes are handled before a QApplication exists, as each creates its own, and
    // before qExec(), which would take the child's arguments for its own. "quit" must come first
    // because the next check accepts any value.
    if (qgetenv(s_pszChildVariable) == "quit")
        return runQuittingChild(argc, argv);
    if (qEnvironmentVariableIsSet(s_pszChildVariable))
        return runChild(argc, argv);
    QApplication cApp(argc, argv);
    TestMainWindowFirmware cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_mainwindow_firmware.moc"
