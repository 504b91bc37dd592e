// The program entry: the style-sheet test of the command line, the entry
// function started in a child of this test with checks armed at start-up, the
// built program stopped by SIGTERM, started with a project, and the
// single-instance guard between processes of one user.
#include "CColorRepository.h"
#include "CLegacyBus.h"
#include "CMessageBoxes.h"
#include "CProgramRun.h"
#include "CScreenshot.h"
#include "CommandLineHelp.h"
#include "GeneralDlg.h"
#include "LumetraMain.h"
#include "MainDlg.h"
#include "QtSingleApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// What stands at sFile, told without opening it: its kind, the target of a
// link and what stands there, the size and time of a file, a folder's entries.
QString describe(const QString& sFile)
{
    struct stat cStat = {};
    if (::lstat(QFile::encodeName(sFile).constData(), &cStat) != 0)
        return "missing";
    if (S_ISLNK(cStat.st_mode))
        return "link to " + QFile::symLinkTarget(sFile) + ": " + describe(QFile::symLinkTarget(sFile));
    if (S_ISFIFO(cStat.st_mode))
        return "pipe";
    if (S_ISCHR(cStat.st_mode))
        return QString("device %1").arg(qulonglong(cStat.st_rdev));
    if (S_ISDIR(cStat.st_mode))
        return "folder of " + QDir(sFile).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).join(',');
    return QString("file of %1 bytes, changed %2.%3")
        .arg(qlonglong(cStat.st_size))
        .arg(qlonglong(cStat.st_mtim.tv_sec))
        .arg(qlonglong(cStat.st_mtim.tv_nsec));
}

const QFileDevice::Permissions s_eUserOnly = QFile::ReadOwner | QFile::WriteOwner;

// The permissions of a file without the bits for the user running the test.
QFileDevice::Permissions userBits(const QString& sFile)
{
    return QFile::permissions(sFile) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QString selectionOf(MainDlg& cMain)
{
    QString sType, sSerial, sHost;
    cMain.generalDlg()->GetSensorSel(sType, sSerial, sHost);
    return sType + ", " + sSerial;
}

// The simulated bus of the "start" child, selected before the program opens the driver.
CLegacyBus* s_pBus = nullptr;

// The checks of the "start" child, one step each time the timer fires: each
// step prints a line, the last one closes the main window (Exit).
void runStartChecks()
{
    static int s_iStep = 0;
    static QElapsedTimer s_cWaited;
    MainDlg* pMain = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<MainDlg*>(pWidget))
            pMain = p;
    }
    const auto again = [] { QTimer::singleShot(50, runStartChecks); };
    if (!s_cWaited.isValid())
        s_cWaited.start();
    if (s_cWaited.elapsed() > 30000) {
        std::printf("timed out in step %d\n", s_iStep);
        if (pMain)
            pMain->close();
        return;
    }
    if (!pMain || !pMain->isVisible() || pMain->isRunFlagSet())
        return again();
    switch (s_iStep) {
    case 0:
        std::printf("selection %s\n", qPrintable(selectionOf(*pMain)));
        std::printf("style sheet %s\n", qApp->styleSheet().isEmpty() ? "off" : "on");
        std::printf("entry colour %s\n",
                    qPrintable(CColorRepository::GetScreenColor(CColorRepository::ApplicationEntryEdit, false).name()));
        std::printf("screenshot %s\n", qPrintable(saveScreenshot(*pMain, "lumetra_started")));
        // What the start said about damaged files.
        for (const QListWidgetItem* pItem : pMain->findChild<QListWidget*>("lw_log")->findItems("", Qt::MatchContains)) {
            const QString sText = pItem->text().mid(pItem->text().indexOf(' ') + 1);
            if (sText.contains("damaged") || sText.contains("no colour name")
                || sText.contains("neither read nor written over"))
                std::printf("log %s\n", qPrintable(sText));
        }
        s_pBus->plug("ZRM-Z81", "100001");
        ++s_iStep;
        return again();
    case 1:
        if (selectionOf(*pMain) != "ZRM-Z81, 100001")
            return again();
        std::printf("after the device change %s\n", qPrintable(selectionOf(*pMain)));
        CColorRepository::SetUsrColor(CColorRepository::ApplicationEntryEdit, QColor(0x12, 0x34, 0x56));
        ++s_iStep;
        pMain->close();
        return;
    }
}

void armStartChecks()
{
    if (qgetenv("TST_LUMETRA_MODE") == "start" && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QTimer::singleShot(0, runStartChecks);
}
Q_COREAPP_STARTUP_FUNCTION(armStartChecks)

// "second": the entry function with the message boxes recorded; "guard": only
// the guard; "start": the entry function with the start-up checks.
int runChild(int argc, char** argv, const QByteArray& cMode)
{
    if (cMode == "guard") {
        QtSingleApplication cApp(QStringLiteral("Lumetra"), argc, argv);
        std::printf("%s", cApp.isRunning() ? "running" : "free");
        return 0;
    }
    if (cMode == "start") {
        CLegacyBus cBus;
        s_pBus = &cBus;
        const int iResult = lumetraMain(argc, argv);
        cBus.cleanup();
        return iResult;
    }
    CScriptedMessageBoxes cBoxes;
    const int iResult = lumetraMain(argc, argv);
    for (const CMessageBoxes::Request& c : cBoxes.requests())
        std::printf("%d|%s|%s\n", int(c.eKind), qPrintable(c.sTitle), qPrintable(QString(c.sText).replace('\n', "\\n")));
    return iResult;
}

// The entry function with the start-up checks in a child in cHome: true when
// it ended with 0; sOutput is what it printed.
bool runStartChild(const CHome& cHome, QString& sOutput)
{
    QTemporaryDir cRuntime;
    QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
    cEnv.insert(s_pszModeVariable, "start");
    QProcess cChild;
    cChild.setProcessEnvironment(cEnv);
    cChild.start(QCoreApplication::applicationFilePath(), QStringList());
    // A start that hangs is ended, long after any machine has finished it.
    const bool bFinished = cChild.waitForFinished(300000);
    if (!bFinished) {
        cChild.kill();
        cChild.waitForFinished(-1);
    }
    sOutput = QString::fromLocal8Bit(cChild.readAllStandardOutput());
    if (!bFinished)
        sOutput += "did not end\n";
    return bFinished && cChild.exitStatus() == QProcess::NormalExit && cChild.exitCode() == 0;
}

QString programPath()
{
    return QCoreApplication::applicationDirPath() + "/Lumetra";
}

// The built program as the instance that holds the guard of a runtime
// folder, and the HOME of a second start under that folder.
struct CRunningInstance
{
    CHome cFirstHome;
    QTemporaryDir cRuntime;
    const QString sRuntime = newRuntime(cRuntime);
    QProcess cFirst;
    CHome cSecondHome;

    bool start()
    {
        cFirst.setProcessEnvironment(cFirstHome.env(sRuntime));
        cFirst.start(programPath(), {"--NO-SPLASH"});
        return waitForGuard(sRuntime);
    }
    ~CRunningInstance()
    {
        cFirst.kill();
        cFirst.waitForFinished(-1);
    }
};

} // namespace

class TestLumetra : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetSwitch_data()
    {
        QTest::addColumn<QStringList>("lstArgs");
        QTest::addColumn<bool>("bStyleSheet");
        QTest::newRow("none") << QStringList{"lumetra"} << true;
        QTest::newRow("--NaTiVe") << QStringList{"lumetra", "--NaTiVe"} << false;
        QTest::newRow("--NATIVEX") << QStringList{"lumetra", "--NATIVEX"} << true;
        QTest::newRow("-style") << QStringList{"lumetra", "-style", "fusion"} << false;
        QTest::newRow("-stylesheet") << QStringList{"lumetra", "-stylesheet=a.qss"} << false;
        QTest::newRow("program path Styles") << QStringList{"/opt/Styles/lumetra", "--DEBUG"} << true;
        QTest::newRow("empty") << QStringList() << true;
    }

    void styleSheetSwitch()
    {
        QFETCH(QStringList, lstArgs);
        QFETCH(bool, bStyleSheet);
        QCOMPARE(useAppStyleSheet(lstArgs), bStyleSheet);
    }

    // "--help", "-h" and "--version" count after the program path, whole and
    // in any case, but not as the file or type of "--PROJECT" or "--SENSOR";
    // the first one wins. The options file never holds them.
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("lstArgs");
        QTest::addColumn<QString>("sStart");
        QTest::newRow("none") << QStringList{"lumetra", "--DEBUG"} << QString();
        QTest::newRow("--help") << QStringList{"lumetra", "--DEBUG", "--help"} << "Usage: Lumetra ";
        QTest::newRow("--version") << QStringList{"lumetra", "--version"} << "Lumetra " LUMETRA_TEST_VERSION " (build ";
        QTest::newRow("first wins") << QStringList{"lumetra", "--version", "--help"} << "Lumetra ";
        QTest::newRow("upper case") << QStringList{"lumetra", "--HELP"} << "Usage: Lumetra ";
        QTest::newRow("mixed case") << QStringList{"lumetra", "--Version"} << "Lumetra " LUMETRA_TEST_VERSION " (build ";
        QTest::newRow("-h") << QStringList{"lumetra", "-h"} << "Usage: Lumetra ";
        QTest::newRow("-H") << QStringList{"lumetra", "-H"} << "Usage: Lumetra ";
        QTest::newRow("prefix") << QStringList{"lumetra", "--helpme"} << QString();
        QTest::newRow("single dash") << QStringList{"lumetra", "-help", "-hh"} << QString();
        QTest::newRow("program path") << QStringList{"--help"} << QString();
        QTest::newRow("project file -h") << QStringList{"lumetra", "--PROJECT", "-h"} << QString();
        QTest::newRow("sensor --HELP") << QStringList{"lumetra", "--sensor", "--HELP", "--DEBUG"} << QString();
        QTest::newRow("after a project file") << QStringList{"lumetra", "--Project", "-h", "--Help"}
                                              << "Usage: Lumetra ";
        QTest::newRow("project without file") << QStringList{"lumetra", "--version", "--PROJECT"}
                                              << "Lumetra " LUMETRA_TEST_VERSION " (build ";
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, lstArgs);
        QFETCH(QString, sStart);
        const QString sText = commandLineHelp(lstArgs);
        QVERIFY2(sStart.isEmpty() ? sText.isEmpty() : sText.startsWith(sStart), qPrintable(sText.left(80)));
    }

    // The entry function in a child with a temporary HOME whose options file
    // holds "--NATIVE" and which has no "colors" yet.
    void entryFunctionStartsTheProgram()
    {
        CHome cHome;
        QFile cOptions(cHome.cDir.filePath(".lmaoptions.txt"));
        QVERIFY(cOptions.open(QIODevice::WriteOnly));
        cOptions.write("--NATIVE\n");
        cOptions.close();
        QString sOutput;
        QVERIFY(runStartChild(cHome, sOutput));

        CColorRepository::setColorSet(CColorRepository::ColorSet(0));
        CColorRepository::initColorMap();
        const QString sPreset = CColorRepository::GetScreenColor(CColorRepository::ApplicationEntryEdit, false).name();
        QCOMPARE(sOutput.split('\n', Qt::SkipEmptyParts),
                 QStringList({"selection ZRM-Z00, 000000", "style sheet on", "entry colour " + sPreset,
                              "screenshot ", "after the device change ZRM-Z81, 100001"}));
        // The colour edited during the run was written at Exit, both files
        // readable by the user alone.
        QFile cColors(cHome.config() + "colors.ini");
        QVERIFY(cColors.open(QIODevice::ReadOnly));
        QVERIFY(cColors.readAll().contains("#123456"));
        for (const char* pszFile : {"colors.ini", "settings.ini"})
            QCOMPARE(userBits(cHome.config() + pszFile), s_eUserOnly);
    }

    // Damaged colour and settings files (readable by everyone) are named at
    // start with the copies kept of them, and the invalid colour; what they
    // held is taken, the exit writes them cleanly and narrows them to the
    // user, and the damaged copies hold the files as they were.
    void damagedFilesAreNamedAtStart()
    {
        CHome cHome;
        QVERIFY(QDir().mkpath(cHome.config()));
        const QString sColors = cHome.config() + "colors.ini";
        QFile cColors(sColors);
        QVERIFY(cColors.open(QIODevice::WriteOnly));
        cColors.write("[General]\nMarkedBackground=#654321\nPanelBackground=notacolour\n[broken\n");
        cColors.close();
        const QString sSettings = cHome.config() + "settings.ini";
        QFile cSettingsFile(sSettings);
        QVERIFY(cSettingsFile.open(QIODevice::WriteOnly));
        cSettingsFile.write("[MainWindow]\nsettings.toolbar.state=0\n[broken\n");
        cSettingsFile.close();
        const QFileDevice::Permissions eEveryone = s_eUserOnly | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(sColors, eEveryone));
        QVERIFY(QFile::setPermissions(sSettings, eEveryone));
        QString sOutput;
        QVERIFY(runStartChild(cHome, sOutput));
        const QStringList lstOutput = sOutput.split('\n');
        const QString sKept = "' is damaged; what could not be read is set to the defaults. The file as it was is kept in '";
        QCOMPARE(lstOutput.filter(QRegularExpression("^log ")),
                 QStringList({"log Colour file '" + sColors + sKept + sColors + ".damaged'.",
                              "log CColorRepository::readColorMap(): \"notacolour\" in \"PanelBackground\" of '"
                                  + sColors + "' is no colour name; using red.",
                              "log Settings file '" + sSettings + sKept + sSettings + ".damaged'."}));
        // The damaged bytes are kept in their copy alone: no ".bak" takes them
        // in place of the last whole bytes.
        for (const QString& sFile : {sColors, sSettings}) {
            QCOMPARE(userBits(sFile), s_eUserOnly);
            QVERIFY(!QFile::exists(sFile + ".bak"));
            QCOMPARE(userBits(sFile + ".damaged"), s_eUserOnly);
        }
        QFile cColorsCopy(sColors + ".damaged");
        QVERIFY(cColorsCopy.open(QIODevice::ReadOnly));
        QCOMPARE(cColorsCopy.readAll(), QByteArray("[General]\nMarkedBackground=#654321\nPanelBackground=notacolour\n[broken\n"));
        QFile cSettingsCopy(sSettings + ".damaged");
        QVERIFY(cSettingsCopy.open(QIODevice::ReadOnly));
        QCOMPARE(cSettingsCopy.readAll(), QByteArray("[MainWindow]\nsettings.toolbar.state=0\n[broken\n"));
        QSettings cWritten(sColors, QSettings::IniFormat);
        QCOMPARE(cWritten.status(), QSettings::NoError);
        QCOMPARE(cWritten.value("MarkedBackground").toString(), QString("#654321"));
        QSettings cSettingsWritten(sSettings, QSettings::IniFormat);
        QCOMPARE(cSettingsWritten.status(), QSettings::NoError);
        QCOMPARE(cSettingsWritten.value("MainWindow/settings.toolbar.state").toInt(), 1);
    }

    void hostileFilesAreLeftAsTheyAre_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sKind");
        for (const char* pszName : {"settings", "colors", "measurements"}) {
            for (const char* pszKind : {"pipe", "link to a pipe", "link to a zero device", "folder", "sparse 4 GiB"})
                QTest::addRow("%s: %s", pszName, pszKind) << QString(pszName) << QString(pszKind);
        }
    }

    // A settings, colour or module file that is no regular file the settings
    // library may read whole: two sessions start, take the device change and
    // end, the file is named at the start and stands as it did.
    void hostileFilesAreLeftAsTheyAre()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sKind);
        CHome cHome;
        QVERIFY(QDir().mkpath(cHome.config()));
        const QString sFile = cHome.config() + sName + ".ini";
        const QString sTarget = cHome.cDir.filePath("target");
        const QByteArray baAt = QFile::encodeName(sKind.startsWith("link") ? sTarget : sFile);
        if (sKind.endsWith("pipe")) {
            QCOMPARE(::mkfifo(baAt.constData(), 0600), 0);
        } else if (sKind.endsWith("device")) {
            // The zero device, as a node of this test's own folder.
            if (::mknod(baAt.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                QSKIP("no device node can be made here");
        } else if (sKind == "folder") {
            QVERIFY(QDir().mkpath(sFile));
        } else {
            QFile cFile(sFile);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            QVERIFY(cFile.resize(qint64(4) << 30));
        }
        if (sKind.startsWith("link"))
            QVERIFY(QFile::link(sTarget, sFile));
        const QString sBefore = describe(sFile);
        const QString sWhy = sKind.endsWith("pipe")     ? "a pipe"
                             : sKind.endsWith("device") ? "a device"
                             : sKind == "folder"        ? "a folder"
                                                        : "larger than 16777216 bytes";
        for (int iSession = 1; iSession <= 2; ++iSession) {
            QString sOutput;
            QVERIFY2(runStartChild(cHome, sOutput), qPrintable(sOutput));
            QVERIFY2(sOutput.contains("after the device change ZRM-Z81, 100001"), qPrintable(sOutput));
            QCOMPARE(describe(sFile), sBefore);
            QVERIFY2(sOutput.contains("log '" + sFile + "' is " + sWhy + ": it is neither read nor written over"),
                     qPrintable(sOutput));
        }
    }

    void builtProgramEndsOnSigterm_data()
    {
        QTest::addColumn<QStringList>("lstArgs");
        QTest::addColumn<QByteArray>("cSimBus");
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sSerial");
        QTest::newRow("no options") << QStringList() << QByteArray() << "ZRM-Z00" << "000000";
        QTest::newRow("legacy sensor on the bus")
            << QStringList() << QByteArray("plug s1 serial=100001 type=ZRM-Z81 product=0x0023 dialogue=driver\n")
            << "ZRM-Z81" << "100001";
        QTest::newRow("--SENSOR ZRM-Z00") << QStringList{"--SENSOR", "ZRM-Z00"} << QByteArray() << "ZRM-Z00"
                                          << "000000";
    }

    void builtProgramEndsOnSigterm()
    {
        QFETCH(QStringList, lstArgs);
        QFETCH(QByteArray, cSimBus);
        QFETCH(QString, sType);
        QFETCH(QString, sSerial);
        checkOffersSensorAndEndsOnSigterm(programPath(), LUMETRA_START_PROBE, lstArgs, cSimBus, sType, sSerial);
    }

    void projectStartKeepsTheUsersScriptProject_data()
    {
        QTest::addColumn<bool>("bEdited");
        QTest::newRow("left alone") << false;
        QTest::newRow("edited while the program runs") << true;
    }

    // Started with a project, the program never loads the script project
    // beside its own settings, which the exit writes: it is not written over,
    // left alone or changed by an editor meanwhile. A session that leaves the
    // project's script as it was loaded leaves nothing beside it; one in
    // which a script is typed keeps it in a new file beside it, and says so
    // in the box at its end.
    void projectStartKeepsTheUsersScriptProject()
    {
        QFETCH(bool, bEdited);
        CHome cHome;
        QVERIFY(QDir().mkpath(cHome.config()));
        const QByteArray baProject = "<!DOCTYPE LMA-Scripting>\n<SCP>\n <Version Script=\"2\"/>\n"
                                     " <Script protect=\"0\">\n  <Main>%1</Main>\n </Script>\n"
                                     " <Settings>\n  <Window/>\n </Settings>\n <Panel/>\n</SCP>\n";
        const auto write = [](const QString& sName, const QByteArray& baBytes) {
            QFile cFile(sName);
            return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
        };
        const QString sOwn = cHome.config() + "Lumetra.scp";
        QVERIFY(write(sOwn, QByteArray(baProject).replace("%1", "lma.print('usual');")));
        QVERIFY(write(cHome.cDir.filePath("proj.ini"), "[Global]\nmisc.rf.freq=2000000000\n"));
        QVERIFY(write(cHome.cDir.filePath("proj.Lumetra.scp"),
                      QByteArray(baProject).replace("%1", "lma.print('project');")));
        const QByteArray baOwn =
            QByteArray(baProject).replace("%1", bEdited ? "lma.print('edited meanwhile');" : "lma.print('usual');");
        // Typed in the second of three sessions.
        bool bTyped = false;
        for (const QString& sTyped : {QString(), QString("lma.print('typed');"), QString()}) {
            const QString sSession = sTyped.isEmpty() ? "a session without typing" : "the session with typing";
            QTemporaryDir cRuntime;
            QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
            cEnv.insert("LD_PRELOAD", QString(LUMETRA_START_PROBE) + ':' + LUMETRA_USER_PROBE);
            if (!sTyped.isEmpty())
                cEnv.insert("TST_USER_STEPS", "type te_commands " + sTyped);
            QProcess cProgram;
            cProgram.setProcessEnvironment(cEnv);
            cProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            cProgram.start(programPath(), {"--PROJECT", cHome.cDir.filePath("proj.ini")});
            QVERIFY(cProgram.waitForStarted(-1));
            QByteArray baOutput;
            if (!waitForOutput(cProgram, baOutput, sTyped.isEmpty() ? "offered " : "done type ")) {
                cProgram.kill();
                cProgram.waitForFinished(-1);
                QFAIL(("no main window; the program said: " + baOutput).constData());
            }
            if (bEdited)
                QVERIFY(write(sOwn, baOwn));
            QVERIFY(endAnsweringBoxes(cProgram, baOutput));
            QCOMPARE(cProgram.exitCode(), 0);
            QFile cOwn(sOwn);
            QVERIFY(cOwn.open(QIODevice::ReadOnly));
            QCOMPARE(cOwn.readAll(), baOwn);
            bTyped = bTyped || !sTyped.isEmpty();
            const QStringList lstKept = QDir(cHome.config()).entryList({"Lumetra-*.scp"}, QDir::Files);
            QVERIFY2(lstKept.size() == int(bTyped), qPrintable(sSession + " leaves " + lstKept.join(", ")));
            QStringList lstBoxes;
            for (const QByteArray& baLine : baOutput.split('\n')) {
                if (baLine.startsWith("box "))
                    lstBoxes << QString::fromLocal8Bit(baLine.mid(4));
            }
            if (sTyped.isEmpty()) {
                QVERIFY2(lstBoxes.isEmpty(), qPrintable(sSession + ": " + lstBoxes.join('\n')));
                continue;
            }
            QFile cKept(cHome.config() + lstKept.first());
            QVERIFY(cKept.open(QIODevice::ReadOnly));
            QVERIFY(cKept.readAll().contains(sTyped.toUtf8()));
            QCOMPARE(lstBoxes.size(), 1);
            QCOMPARE(lstBoxes.first(),
                     QString("The script project '%1' was not read in this session; the script is not saved over "
                             "it.\\n\\nThe script of this session is saved in '%2', beside the script project '%1'.")
                         .arg(sOwn, cHome.config() + lstKept.first()));
        }
    }

    void secondInstanceIsRefused()
    {
        CRunningInstance cRunning;
        QVERIFY(cRunning.start());

        QProcess cSecond;
        QProcessEnvironment cEnv = cRunning.cSecondHome.env(cRunning.sRuntime);
        cEnv.insert(s_pszModeVariable, "second");
        cSecond.setProcessEnvironment(cEnv);
        cSecond.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(cSecond.waitForFinished(-1));
        QCOMPARE(cSecond.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(cSecond.readAllStandardOutput()),
                 QString("1|V&K Lumetra|The application is already running on this PC.\\n\\nThe current driver design "
                         "does not support\\nrunning multiple applications simultaneously.\n"));
        QVERIFY(!QFile::exists(cRunning.cSecondHome.config() + "colors.ini"));
        QVERIFY(!QFile::exists(cRunning.cSecondHome.config() + "settings.ini"));

        // A guard under another runtime folder is not blocked.
        QTemporaryDir cOtherRuntime;
        QProcess cGuard;
        QProcessEnvironment cGuardEnv = cRunning.cSecondHome.env(newRuntime(cOtherRuntime));
        cGuardEnv.insert(s_pszModeVariable, "guard");
        cGuard.setProcessEnvironment(cGuardEnv);
        cGuard.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(cGuard.waitForFinished(-1));
        QCOMPARE(cGuard.readAllStandardOutput(), QByteArray("free"));

        // A lock left by a killed instance is taken over.
        cRunning.cFirst.kill();
        QVERIFY(cRunning.cFirst.waitForFinished(-1));
        cGuardEnv.insert("XDG_RUNTIME_DIR", cRunning.sRuntime);
        cGuard.setProcessEnvironment(cGuardEnv);
        cGuard.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(cGuard.waitForFinished(-1));
        QCOMPARE(cGuard.readAllStandardOutput(), QByteArray("free"));
    }

    // A second instance whose box is open ends on SIGTERM or SIGINT with
    // status 0, as a launcher or a logout waits for it to.
    void secondInstanceEndsOnSignalWithItsBoxOpen_data()
    {
        QTest::addColumn<int>("iSignal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void secondInstanceEndsOnSignalWithItsBoxOpen()
    {
        QFETCH(int, iSignal);
        CRunningInstance cRunning;
        QVERIFY(cRunning.start());

        QProcess cSecond;
        QProcessEnvironment cEnv = cRunning.cSecondHome.env(cRunning.sRuntime);
        cEnv.insert("LD_PRELOAD", LUMETRA_START_PROBE);
        cSecond.setProcessEnvironment(cEnv);
        cSecond.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cSecond.start(programPath(), QStringList());
        QByteArray cOutput;
        const bool bBox = waitForOutput(cSecond, cOutput, "box The application is already running on this PC.");
        const bool bEnded = bBox && endBySignal(cSecond, cSecond.processId(), iSignal);
        cSecond.kill();
        cSecond.waitForFinished(-1);
        QVERIFY2(bBox, cOutput.constData());
        QVERIFY2(bEnded, "the second instance did not end on the signal");
        QCOMPARE(cSecond.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cSecond.exitCode(), 0);
        QVERIFY(!QFile::exists(cRunning.cSecondHome.config() + "colors.ini"));
    }
};

int main(int argc, char** argv)
{
    const QByteArray cMode = qgetenv(s_pszModeVariable);
    if (!cMode.isEmpty())
        return runChild(argc, argv, cMode);
    QCoreApplication cApp(argc, argv);
    TestLumetra cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_lumetra.moc"
