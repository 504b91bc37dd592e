// The firmware update window in the main window with "--WITH-FWUPDATE" and its
// real row: its file list from the settings file and back into it, an update of
// the simulated sensor under the main window's run flag, which neither Stop nor
// closing the sub-window ends, and start-ups with a firmware file named first
// among the options, each in a child process of this program.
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

// Its presence in the environment, whatever its value, makes this program run as the child instead
// of running the tests.
const char* const s_pszChildVariable = "TST_MAINWINDOW_FIRMWARE_CHILD";

// Gives null when the window is absent or is not the real firmware class; the child's report
// relies on this.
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
    // Must come before the main window, which is built according to the options.
    QArguments cArguments;
    installRecordingWindowsExcept({"FirmwareFlashDlg"});
    std::unique_ptr<MainDlg> pMain(newMainWindow());
    if (!pMain) {
        std::fprintf(stderr, "the first scan did not end\n");
        // A non-zero exit code makes the parent log the text from stderr and report a failure.
        return 2;
    }
    QJsonObject cResult;
    // Without the window the three keys are left out, and the parent takes a missing "shown" as
    // the sign that there is none.
    if (FirmwareFlashDlg* pWindow = firmwareWindow(*pMain)) {
        auto* pFiles = pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile"));
        cResult["shown"] = pMain->subWindows().at(pMain->windows().indexOf(pWindow))->isVisible();
        cResult["files"] = QJsonArray::fromStringList(entries(pFiles));
        cResult["current"] = pFiles->currentText();
    }
    pMain.reset();
    // The parent parses all of stdout as one JSON document, so nothing else may be printed there;
    // messages belong on stderr.
    std::fputs(QJsonDocument(cResult).toJson(QJsonDocument::Compact).constData(), stdout);
    return 0;
}

} // namespace

class TestMainWindowFirmware : public CVisaSensorTest
{
    Q_OBJECT

private:
    // A child in a HOME of its own, started with the arguments; its report.
    static QJsonObject startChild(const QStringList& lstArgs)
    {
        // The separate home keeps the child from reading the options file that initTestCase writes
        // into this process's home. With that file, the row without the window would get one after
        // all. The directory is removed on return, after the child has ended.
        QTemporaryDir cHome;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        cEnv.insert("HOME", cHome.path());
        // Set as well because an inherited value would take precedence over HOME for the settings
        // path.
        cEnv.insert("XDG_CONFIG_HOME", cHome.path() + "/.config");
        cEnv.insert("LUMETRA_TIME_SCALE", "0.001");
        cEnv.insert(s_pszChildVariable, "1");
        QProcess cChild;
        cChild.setProcessEnvironment(cEnv);
        cChild.start(QCoreApplication::applicationFilePath(), lstArgs);
        // The wait has no time limit of its own; false therefore covers a child that could not be
        // started.
        if (!cChild.waitForFinished(-1) || cChild.exitCode() != 0) {
            qWarning("child failed: %s", cChild.readAllStandardError().constData());
            // A marker of its own is needed because an empty object is a valid report, that of a
            // main window without the firmware window.
            return {{"failed", true}};
        }
        return QJsonDocument::fromJson(cChild.readAllStandardOutput()).object();
    }

private slots:
    // Qt Test runs this before the other tests, so the main windows they build in this process
    // find the option set. The file holds it in lower case and the lookup uses upper case, which
    // also checks that case does not matter.
    void initTestCase()
    {
        QFile cOptions(QDir::home().filePath(".lmaoptions.txt"));
        QVERIFY(cOptions.open(QIODevice::WriteOnly | QIODevice::Truncate));
        cOptions.write("--with-fwupdate\n");
        // Closing flushes the line to disk before the options are read.
        cOptions.close();
        QArguments cArguments;
        QVERIFY(QArguments::contains("--WITH-FWUPDATE"));
    }

    void fileListFromTheSettingsFileAndBack()
    {
        installRecordingWindowsExcept({"FirmwareFlashDlg"});
        // Old settings go first, then the new file is written, and only then is the window built,
        // since it loads its list at start-up.
        removeSettingsFiles();
        const QString sFile = settingsFile("settings");
        {
            QSettings cSettings(sFile, QSettings::IniFormat);
            cSettings.beginGroup("FirmwareFlash");
            // Twelve entries are two more than the list holds: s0 to s9 are loaded, s10 and s11
            // are not.
            for (int i = 0; i < 12; ++i)
                cSettings.setValue(QStringLiteral("firmware.val%1.file").arg(i), QStringLiteral("/fw/s%1.zrm").arg(i));
            cSettings.setValue("firmware.current.file", "/fw/s6.zrm");
        }
        std::unique_ptr<MainDlg> pMain(newActiveMainWindow());
        QVERIFY(pMain);
        MainDlg& m = *pMain;
        FirmwareFlashDlg* pWindow = firmwareWindow(m);
        QVERIFY(pWindow);
        // The window, menu action, tool-bar action and sub-window lists run in parallel, so one
        // index serves them all.
        const int i = m.windows().indexOf(pWindow);
        QCOMPARE(i, 15);
        QVERIFY(m.menuSensor->actions().contains(m.menuActions().at(i)));
        QVERIFY(!m.toolActions().at(i));
        QVERIFY(!m.subWindows().at(i)->isVisible());

        auto* pFiles = pWindow->findChild<QComboBox*>(QStringLiteral("cb_zrmfile"));
        QCOMPARE(pFiles->count(), 10);
        QCOMPARE(pFiles->currentText(), QString("/fw/s6.zrm"));
        // The list is full, so adding an eleventh file drops the oldest, s0. On saving, s1 moves
        // to val0 and the new file, now also the current one, takes val9.
        pWindow->setZrmFile("/fw/extra.zrm");
        {
            QSettings cSettings(sFile, QSettings::IniFormat);
            QVERIFY(m.writeSettings(&cSettings));
        }
        QSettings cDisk(sFile, QSettings::IniFormat);
        cDisk.beginGroup("FirmwareFlash");
        // Ten files and the current one make 11 keys, so the old val10 and val11 must be gone from
        // the group.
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
        // The update takes the run flag itself, so the start-up scan has to be finished with it
        // first.
        QVERIFY(waitForRunFlag(m));
        FirmwareFlashDlg* pWindow = firmwareWindow(m);
        QVERIFY(pWindow);
        auto* pSensors = pWindow->findChild<QComboBox*>(QStringLiteral("cb_sensor"));
        auto* pStart = pWindow->findChild<QPushButton*>(QStringLiteral("pb_start"));
        auto* pStatus = pWindow->findChild<QLabel*>(QStringLiteral("l_updatestatus"));
        // The first scan's list: the simulated sensor.
        QCOMPARE(entries(pSensors), QStringList("ZRM-Z00  000000"));
        pWindow->setZrmFile("/fw/simulated.zrm");

        // With the clock under manual control before the click, the simulated update cannot run to
        // its end until the test moves time on.
        CClock::setManual(true);
        CSleepPump cPump;
        QSignalSpy cStarted(pWindow, &BaseDlg::started);
        QSignalSpy cStopped(pWindow, &BaseDlg::stopped);
        pStart->click();
        QCOMPARE(cStarted.count(), 1);
        QVERIFY(m.isRunFlagSet());
        QVERIFY(!pSensors->isEnabled());
        QVERIFY(!pStart->isEnabled());

        // A further request while the flag is held is dropped.
        QVERIFY(QMetaObject::invokeMethod(pWindow, "gui_start"));
        // The invocation succeeds whenever the slot exists, so only the unchanged count shows that
        // the request was dropped.
        QCOMPARE(cStarted.count(), 1);
        // Neither Stop nor closing the sub-window ends the update.
        m.actionMeasStop->trigger();
        QMdiSubWindowX* pSub = m.subWindows().at(m.windows().indexOf(pWindow));
        // The sub-window starts hidden, so it is brought up first; otherwise closing it would
        // prove nothing.
        m.gui_meas_select(m.windows().indexOf(pWindow));
        QTRY_VERIFY(pSub->isVisible());
        pSub->close();
        QTRY_VERIFY(!pSub->isVisible());
        // Reaching this text after Stop and the close shows that the worker carried on.
        QTRY_COMPARE(pStatus->text(), QString("Simulation..."));
        QVERIFY(pWindow->isRunning());
        QVERIFY(m.isRunFlagSet());
        QCOMPARE(cStopped.count(), 0);

        // Time has stood still so far, so the end of the update can only follow from this step.
        CClock::advanceMs(10001);
        QTRY_COMPARE(cStopped.count(), 1);
        QVERIFY(waitForRunFlag(m));
        QCOMPARE(pStatus->text(), QString("Done."));
        QVERIFY(pSensors->isEnabled());
        QVERIFY(pStart->isEnabled());
        QVERIFY(logLines(m).contains("Firmware update finished."));
    }

    void firmwareFileNamedFirst_data()
    {
        // Qt Test runs firmwareFileNamedFirst once for each row. The last row has the same
        // arguments as the first in reverse order, which separates the effect of the position from
        // that of the option.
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
        // The remaining keys exist only in a report with the window.
        if (!bWindow)
            return;
        // For the row "not first" this is false, so the window exists but must be hidden, with no
        // files and an empty current text. With the file in front it must be visible and list just
        // that file.
        const bool bNamedFirst = lstArgs.first().endsWith(".ZRM");
        QCOMPARE(cResult["shown"].toBool(), bNamedFirst);
        QCOMPARE(cResult["files"].toArray().size(), bNamedFirst ? 1 : 0);
        QCOMPARE(cResult["current"].toString(), bNamedFirst ? QString("/fw/Start.ZRM") : QString());
    }
};

int main(int argc, char** argv)
{
    // Decided before anything else, because runChild creates its own QApplication and a process
    // can have only one. The child must also bypass qExec, which would take "/fw/Start.ZRM" for
    // the name of a test function.
    if (qEnvironmentVariableIsSet(s_pszChildVariable))
        return runChild(argc, argv);
    QApplication cApp(argc, argv);
    TestMainWindowFirmware cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_mainwindow_firmware.moc"
