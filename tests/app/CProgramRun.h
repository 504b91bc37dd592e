#pragma once

// Runs of a Lumetra program as a user starts it: a fresh HOME, the offscreen
// platform, the single-instance guard in its own runtime folder.
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Set in a child of a test to choose what the child does.
inline const char* const s_pszModeVariable = "TST_LUMETRA_MODE";

// A HOME with its configuration and runtime folders for one program run.
struct CHome
{
    QTemporaryDir cDir;
    QString config() const { return cDir.path() + "/.config/Valdmark/Lumetra/"; }
    QProcessEnvironment env(const QString& sRuntime) const
    {
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        cEnv.insert("HOME", cDir.path());
        cEnv.insert("XDG_CONFIG_HOME", cDir.path() + "/.config");
        cEnv.insert("XDG_DATA_HOME", cDir.path() + "/.local/share");
        cEnv.insert("XDG_RUNTIME_DIR", sRuntime);
        cEnv.insert("QT_QPA_PLATFORM", "offscreen");
        cEnv.remove(s_pszModeVariable);
        return cEnv;
    }
};

inline QString newRuntime(QTemporaryDir& cDir)
{
    QFile::setPermissions(cDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return cDir.path();
}

// Installs the build folder sBuild with "cmake --install" (sCmake) below
// sDestDir and the prefix /usr, as the package is installed; false with
// cmake's output in cOutput when it failed.
inline bool installBuild(const QString& sCmake, const QString& sBuild, const QString& sDestDir, QByteArray& cOutput)
{
    QProcess cInstall;
    QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
    cEnv.insert("DESTDIR", sDestDir);
    cInstall.setProcessEnvironment(cEnv);
    cInstall.setProcessChannelMode(QProcess::MergedChannels);
    cInstall.start(sCmake, {"--install", sBuild, "--prefix", "/usr"});
    const bool bFinished = cInstall.waitForFinished(-1);
    cOutput = cInstall.readAll();
    return bFinished && cInstall.exitStatus() == QProcess::NormalExit && cInstall.exitCode() == 0;
}

// Waits until the guard's server of the runtime folder accepts a connection.
inline bool waitForGuard(const QString& sRuntime)
{
    return QTest::qWaitFor(
        [&] {
            QLocalSocket cSocket;
            cSocket.connectToServer(sRuntime + "/Lumetra.socket");
            return cSocket.waitForConnected(100);
        },
        30000);
}

// Reads cProgram's standard output into cOutput until it holds cWanted or the
// program has ended; false when cWanted did not come.
inline bool waitForOutput(QProcess& cProgram, QByteArray& cOutput, const QByteArray& cWanted)
{
    const bool bDone = QTest::qWaitFor(
        [&] {
            cOutput += cProgram.readAllStandardOutput();
            return cOutput.contains(cWanted) || cProgram.state() == QProcess::NotRunning;
        },
        60000);
    return bDone && cOutput.contains(cWanted);
}

// Sends iSignal to cProgram and waits for its end, long enough for any
// machine; a program that does not end is killed. True when it ended by itself.
inline bool endBySignal(QProcess& cProgram, qint64 iPid, int iSignal)
{
    ::kill(pid_t(iPid), iSignal);
    if (cProgram.waitForFinished(60000))
        return true;
    cProgram.kill();
    cProgram.waitForFinished(-1);
    return false;
}

// Ends cProgram by SIGTERM, and closes each box it shows then by another
// one; its output goes on into baOutput. False, the program killed, when it
// did not end.
inline bool endAnsweringBoxes(QProcess& cProgram, QByteArray& baOutput)
{
    int iBoxes = 0;
    ::kill(pid_t(cProgram.processId()), SIGTERM);
    const bool bEnded = QTest::qWaitFor(
        [&] {
            baOutput += cProgram.readAllStandardOutput();
            if (baOutput.count("\nbox ") > iBoxes) {
                ++iBoxes;
                ::kill(pid_t(cProgram.processId()), SIGTERM);
            }
            return cProgram.state() == QProcess::NotRunning;
        },
        120000);
    if (!bEnded) {
        cProgram.kill();
        cProgram.waitForFinished(-1);
    }
    baOutput += cProgram.readAllStandardOutput();
    return bEnded;
}

// Starts sProgram with lstArgs, a fresh HOME and, unless cSimBus is empty, a
// simulated legacy bus described by cSimBus; waits until its main window
// offers "<sType>, <sSerial>" in the sensor selection (told by the start
// probe preloaded from sProbe) and ends it with SIGTERM. The program must
// exit with 0 and have written its colours and its settings, with that
// sensor as the selected one. A failed check fails the calling test.
inline void checkOffersSensorAndEndsOnSigterm(const QString& sProgram, const QString& sProbe,
                                              const QStringList& lstArgs, const QByteArray& cSimBus,
                                              const QString& sType, const QString& sSerial)
{
    CHome cHome;
    QTemporaryDir cRuntime;
    QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
    cEnv.insert("LD_PRELOAD", sProbe);
    if (!cSimBus.isEmpty()) {
        QFile cBus(cHome.cDir.filePath("bus.txt"));
        QVERIFY(cBus.open(QIODevice::WriteOnly));
        cBus.write(cSimBus);
        cEnv.insert("LUMETRA_ZRM_SIMBUS", cBus.fileName());
    }
    QProcess cProgram;
    cProgram.setProcessEnvironment(cEnv);
    cProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cProgram.start(sProgram, lstArgs);
    QVERIFY2(cProgram.waitForStarted(-1), qPrintable(sProgram + ": " + cProgram.errorString()));

    const QByteArray cOffered = "offered " + (sType + ", " + sSerial).toLocal8Bit() + '\n';
    QByteArray cOutput;
    if (!waitForOutput(cProgram, cOutput, cOffered)) {
        cProgram.kill();
        cProgram.waitForFinished(-1);
        QFAIL(("not offered; the program said: " + cOutput).constData());
    }
    QVERIFY(endBySignal(cProgram, cProgram.processId(), SIGTERM));
    QCOMPARE(cProgram.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cProgram.exitCode(), 0);

    QVERIFY(QFile::exists(cHome.config() + "colors.ini"));
    QSettings cSettings(cHome.config() + "settings.ini", QSettings::IniFormat);
    QCOMPARE(cSettings.value("MainWindow/settings.toolbar.state").toInt(), 1);
    QCOMPARE(cSettings.value("Global/misc.sens.type").toString(), sType);
    QCOMPARE(cSettings.value("Global/misc.sens.serial").toString(), sSerial);
}
