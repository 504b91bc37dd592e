// The user's files over sessions of the built program: a full disk at the
// end of a session, at the first start and while a damaged file is seen
// leaves every file with its earlier or its new whole bytes, and says so in
// a box; the disk is bounded by the program's own bound of the bytes it may
// write, or is a small tmpfs filled up. SIGHUP and SIGQUIT end the program
// with its files saved, as SIGTERM does, and so does the loss of its display.
#include "CProgramRun.h"
#include "CXvfbScreen.h"
#include "SettingsFileCheck.h"

#include <QDirIterator>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

QString programPath()
{
    return QCoreApplication::applicationDirPath() + "/Lumetra";
}

// Starts the built program with cEnv, told by the start probe, and waits
// for its main window; what it says goes into baOutput. False when it did
// not come up.
bool startProgram(QProcess& cProgram, QProcessEnvironment cEnv, QByteArray& baOutput,
                  QProcess::ProcessChannelMode eChannels = QProcess::ForwardedErrorChannel)
{
    cEnv.insert("LD_PRELOAD", LUMETRA_START_PROBE);
    cProgram.setProcessEnvironment(cEnv);
    cProgram.setProcessChannelMode(eChannels);
    cProgram.start(programPath(), {"--NO-SPLASH"});
    if (!cProgram.waitForStarted(-1)) {
        baOutput = "not started: " + cProgram.errorString().toLocal8Bit();
        return false;
    }
    return waitForOutput(cProgram, baOutput, "offered ");
}

QByteArray readFile(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

bool writeFile(const QString& sFile, const QByteArray& baBytes)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size() && cFile.flush();
}

const char* const s_pszFiller = "filler";

// The file's inode, which a save that replaces the file changes; 0 for none.
ino_t inodeOf(const QString& sFile)
{
    struct stat cStat = {};
    return ::stat(QFile::encodeName(sFile).constData(), &cStat) == 0 ? cStat.st_ino : 0;
}

// The files of the folder by name, the filler of a full tmpfs left out.
QMap<QString, QByteArray> filesOf(const QString& sFolder)
{
    QMap<QString, QByteArray> mapFiles;
    QDirIterator cFiles(sFolder, QDir::Files | QDir::Hidden | QDir::System);
    while (cFiles.hasNext()) {
        const QString sFile = cFiles.next();
        if (cFiles.fileName() != s_pszFiller)
            mapFiles.insert(cFiles.fileName(), readFile(sFile));
    }
    return mapFiles;
}

// What a file may hold after a session: its earlier bytes, or new ones that
// read whole; a kept damaged file holds what was damaged. Empty when so.
QString judge(const QString& sName, const QByteArray& baNow, const QMap<QString, QByteArray>& mapBefore,
              const QByteArray& baDamaged)
{
    if (mapBefore.contains(sName) && mapBefore.value(sName) == baNow)
        return QString();
    if (sName.endsWith(".saving"))
        return sName + " is left beside its file";
    if (baNow.isEmpty())
        return sName + " is empty";
    if (sName.contains(".damaged"))
        return baNow == baDamaged ? QString() : sName + " does not hold the damaged bytes";
    if (sName.endsWith(".scp")) {
        QXmlStreamReader cXml(baNow);
        while (!cXml.atEnd())
            cXml.readNext();
        return cXml.hasError() ? sName + " is cut: " + cXml.errorString() : QString();
    }
    return SettingsFileCheck::isDamaged(baNow) ? sName + " is cut or damaged:\n" + QString::fromUtf8(baNow)
                                               : QString();
}

// The bytes the files of the config folder may still take: unbounded, none,
// or a page, which cuts a longer write.
enum ERoom : int { Room = -1, Full = 0, Page = 4096 };

struct CSessionPlan
{
    QList<int> lstRooms;       // one session for each
    int iDamageBefore = -1;    // the session before which "settings.ini" is damaged
};

const QByteArray s_baDamaged = "[Global]\nmisc.rf.offset=-1.5\n[broken\nmisc.rf.freq=1e9\n";

} // namespace

Q_DECLARE_METATYPE(CSessionPlan)

class TestUserFiles : public QObject
{
    Q_OBJECT

    // A tmpfs mounted on the config folder, or a reason why there is none.
    struct CMount
    {
        QByteArray baPath;
        QString sRefused;
        explicit CMount(const QString& sFolder) : baPath(QFile::encodeName(sFolder))
        {
            if (::mount("tmpfs", baPath.constData(), "tmpfs", 0, "size=512k,mode=0700") != 0)
                sRefused = QString::fromLocal8Bit(std::strerror(errno));
        }
        ~CMount()
        {
            if (sRefused.isEmpty())
                ::umount2(baPath.constData(), MNT_DETACH);
        }
    };

    // Runs the program once; iRoom bounds what it may write, through the
    // program's bound or, on a tmpfs, by a filler that leaves only that free.
    // SIGTERM ends it, and another one answers each box it shows then.
    static QStringList runSession(CHome& cHome, int iRoom, bool bTmpfs)
    {
        const QString sFiller = cHome.config() + s_pszFiller;
        QFile::remove(sFiller);
        if (bTmpfs && iRoom != Room) {
            QFile cFiller(sFiller);
            if (!cFiller.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return {"no filler"};
            const QByteArray baPage(4096, 'x');
            while (cFiller.write(baPage) == baPage.size()) {
            }
            cFiller.close();
            if (iRoom > 0)
                cFiller.resize(cFiller.size() - iRoom);
        }
        QTemporaryDir cRuntime;
        QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
        if (!bTmpfs && iRoom != Room)
            cEnv.insert("LUMETRA_DISK_SPACE", QString::number(iRoom));
        QProcess cProgram;
        QByteArray baOutput;
        if (!startProgram(cProgram, cEnv, baOutput)) {
            cProgram.kill();
            cProgram.waitForFinished(-1);
            return {"no main window: " + QString::fromLocal8Bit(baOutput)};
        }
        if (!endAnsweringBoxes(cProgram, baOutput))
            return {"did not end"};
        QStringList lstBoxes;
        for (const QByteArray& baLine : baOutput.split('\n')) {
            if (baLine.startsWith("box "))
                lstBoxes << QString::fromLocal8Bit(baLine.mid(4));
        }
        if (cProgram.exitStatus() != QProcess::NormalExit || cProgram.exitCode() != 0)
            lstBoxes << "ended badly";
        QFile::remove(sFiller);
        return lstBoxes;
    }

private slots:
    void fullDisk_data()
    {
        QTest::addColumn<CSessionPlan>("cPlan");
        QTest::addColumn<bool>("bTmpfs");
        for (const bool bTmpfs : {false, true}) {
            const char* pszHow = bTmpfs ? ", tmpfs" : ", bound";
            QTest::newRow(qPrintable(QString("full disk at exit") + pszHow))
                << CSessionPlan{{Room, Full, Room}, -1} << bTmpfs;
            QTest::newRow(qPrintable(QString("a page left at exit") + pszHow))
                << CSessionPlan{{Room, Page, Room}, -1} << bTmpfs;
            QTest::newRow(qPrintable(QString("full disk at the first start") + pszHow))
                << CSessionPlan{{Full, Room}, -1} << bTmpfs;
            QTest::newRow(qPrintable(QString("damaged file seen while full") + pszHow))
                << CSessionPlan{{Room, Full, Room}, 1} << bTmpfs;
        }
    }

    // After every session each file holds its earlier bytes or new whole
    // ones; a session that could not write said so for its settings and its
    // colours; the damaged bytes are kept once there is room, and the next
    // session with room writes everything.
    void fullDisk()
    {
        QFETCH(CSessionPlan, cPlan);
        QFETCH(bool, bTmpfs);
        CHome cHome;
        const QString sConfig = cHome.config();
        QVERIFY(QDir().mkpath(sConfig));
        std::unique_ptr<CMount> pMount;
        if (bTmpfs) {
            pMount = std::make_unique<CMount>(sConfig);
            if (!pMount->sRefused.isEmpty())
                QSKIP(qPrintable("a tmpfs cannot be mounted on the config folder: " + pMount->sRefused));
        }
        bool bDamagedKept = false;
        for (int iSession = 0; iSession < cPlan.lstRooms.size(); ++iSession) {
            const int iRoom = cPlan.lstRooms.at(iSession);
            if (iSession == cPlan.iDamageBefore)
                QVERIFY(writeFile(sConfig + "settings.ini", s_baDamaged));
            const QMap<QString, QByteArray> mapBefore = filesOf(sConfig);
            const ino_t iSettingsBefore = inodeOf(sConfig + "settings.ini");
            const ino_t iColorsBefore = inodeOf(sConfig + "colors.ini");
            const ino_t iScriptBefore = inodeOf(sConfig + "Lumetra.scp");
            const QStringList lstBoxes = runSession(cHome, iRoom, bTmpfs);
            const QMap<QString, QByteArray> mapAfter = filesOf(sConfig);
            const QString sSession = QString("session %1: ").arg(iSession + 1);

            for (auto it = mapAfter.cbegin(); it != mapAfter.cend(); ++it) {
                const QString sWrong = judge(it.key(), it.value(), mapBefore, s_baDamaged);
                QVERIFY2(sWrong.isEmpty(), qPrintable(sSession + sWrong));
            }
            for (const QString& sName : mapBefore.keys())
                QVERIFY2(mapAfter.contains(sName), qPrintable(sSession + sName + " is gone"));
            QVERIFY2(!lstBoxes.contains("ended badly"), qPrintable(sSession + lstBoxes.join('\n')));
            bDamagedKept = bDamagedKept || mapAfter.contains("settings.ini.damaged");
            // The damaged bytes are held by one file at every time.
            if (cPlan.iDamageBefore >= 0 && iSession >= cPlan.iDamageBefore) {
                QVERIFY2(mapAfter.value("settings.ini") == s_baDamaged
                             || mapAfter.value("settings.ini.damaged") == s_baDamaged,
                         qPrintable(sSession + "the damaged bytes are lost"));
            }
            if (iRoom == Room) {
                QVERIFY2(lstBoxes.isEmpty(), qPrintable(sSession + lstBoxes.join('\n')));
                for (const char* pszFile : {"settings.ini", "colors.ini"})
                    QVERIFY2(!mapAfter.value(pszFile).isEmpty() && mapAfter.value(pszFile) != s_baDamaged,
                             qPrintable(sSession + pszFile + " is not written"));
                continue;
            }
            const bool bSettingsSaved = inodeOf(sConfig + "settings.ini") != iSettingsBefore;
            const bool bColorsSaved = inodeOf(sConfig + "colors.ini") != iColorsBefore;
            QVERIFY2(bSettingsSaved
                         || !lstBoxes.filter("Cannot write the settings to '" + sConfig + "settings.ini': ").isEmpty(),
                     qPrintable(sSession + "the settings were not saved, and no box said so: " + lstBoxes.join('\n')));
            QVERIFY2(bColorsSaved
                         || !lstBoxes.filter("The colours were not saved to '" + sConfig + "colors.ini': ").isEmpty(),
                     qPrintable(sSession + "the colours were not saved, and no box said so: " + lstBoxes.join('\n')));
            QVERIFY2(!mapBefore.contains("Lumetra.scp") || inodeOf(sConfig + "Lumetra.scp") != iScriptBefore
                         || !lstBoxes.filter("Cannot save the script to '" + sConfig + "Lumetra.scp': ").isEmpty(),
                     qPrintable(sSession + "the script was not saved, and no box said so: " + lstBoxes.join('\n')));
        }
        QCOMPARE(bDamagedKept, cPlan.iDamageBefore >= 0);
    }

    // The copies kept at exit of the settings and the colours as they were
    // read cannot be made: the box at the end says so, the message log
    // being closed then.
    void copiesNotKeptAreSaid()
    {
        CHome cHome;
        QVERIFY(runSession(cHome, Room, false).isEmpty());
        QStringList lstWanted;
        for (const char* pszFile : {"settings.ini", "colors.ini"}) {
            const QString sFile = cHome.config() + pszFile;
            QVERIFY(QDir().mkdir(sFile + ".bak"));
            lstWanted << QString("Cannot keep a copy of '%1' in '%1.bak': '%1.bak' is not a regular file").arg(sFile);
        }
        const QStringList lstBoxes = runSession(cHome, Room, false);
        QCOMPARE(lstBoxes.size(), 1);
        QCOMPARE(lstBoxes.first().split("\\n\\n"), lstWanted);
    }

    // The box at the end waits for the user, and a logout kills a program
    // that does not end in time: every file of the exit is written before
    // it opens.
    void everyFileIsWrittenBeforeTheBoxAtTheEnd()
    {
        CHome cHome;
        QVERIFY(runSession(cHome, Room, false).isEmpty());
        const QString sSettings = cHome.config() + "settings.ini";
        const QString sColors = cHome.config() + "colors.ini";
        QVERIFY(QDir().mkdir(sSettings + ".bak"));
        const ino_t iSettingsBefore = inodeOf(sSettings);
        const ino_t iColorsBefore = inodeOf(sColors);
        QTemporaryDir cRuntime;
        QProcess cProgram;
        QByteArray baOutput;
        const bool bUp = startProgram(cProgram, cHome.env(newRuntime(cRuntime)), baOutput);
        if (bUp)
            ::kill(pid_t(cProgram.processId()), SIGTERM);
        const bool bBox = bUp && waitForOutput(cProgram, baOutput, "\nbox ");
        const ino_t iSettingsAtBox = inodeOf(sSettings);
        const ino_t iColorsAtBox = inodeOf(sColors);
        cProgram.kill();
        cProgram.waitForFinished(-1);
        QVERIFY2(bBox, baOutput.constData());
        QVERIFY2(iSettingsAtBox != iSettingsBefore, "the settings are not written when the box opens");
        QVERIFY2(iColorsAtBox != iColorsBefore, "the colours are not written when the box opens");
        QVERIFY(!readFile(sColors).isEmpty());
    }

    void signalSavesLikeTerm_data()
    {
        QTest::addColumn<int>("iSignal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
    }

    // The terminal closed or a remote session dropped: the program ends with
    // its settings and colours saved, as on SIGTERM.
    void signalSavesLikeTerm()
    {
        QFETCH(int, iSignal);
        CHome cHome;
        QTemporaryDir cRuntime;
        QProcess cProgram;
        QByteArray baOutput;
        const bool bUp = startProgram(cProgram, cHome.env(newRuntime(cRuntime)), baOutput);
        const bool bEnded = bUp && endBySignal(cProgram, cProgram.processId(), iSignal);
        cProgram.kill();
        cProgram.waitForFinished(-1);
        QVERIFY2(bUp, baOutput.constData());
        QVERIFY(bEnded);
        QCOMPARE(cProgram.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cProgram.exitCode(), 0);
        QSettings cSettings(cHome.config() + "settings.ini", QSettings::IniFormat);
        QCOMPARE(cSettings.value("MainWindow/settings.toolbar.state").toInt(), 1);
        QVERIFY(!readFile(cHome.config() + "colors.ini").isEmpty());
    }

    void damagedDuringSession_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::newRow("settings") << "settings.ini";
        QTest::newRow("colours") << "colors.ini";
    }

    // Another program leaves a file damaged while the session runs: the exit
    // does not write over those bytes before they are kept.
    void damagedDuringSession()
    {
        QFETCH(QString, sName);
        CHome cHome;
        const QString sFile = cHome.config() + sName;
        QVERIFY(runSession(cHome, Room, false).isEmpty());
        QVERIFY(!SettingsFileCheck::isDamaged(readFile(sFile)));
        QTemporaryDir cRuntime;
        QProcess cProgram;
        QByteArray baOutput;
        const bool bUp = startProgram(cProgram, cHome.env(newRuntime(cRuntime)), baOutput);
        const bool bWritten = writeFile(sFile, s_baDamaged);
        const bool bEnded = bUp && endAnsweringBoxes(cProgram, baOutput);
        QVERIFY2(bUp && bWritten && bEnded, baOutput.constData());
        QCOMPARE(cProgram.exitCode(), 0);
        QVERIFY2(readFile(sFile) == s_baDamaged || readFile(sFile + ".damaged") == s_baDamaged,
                 qPrintable("the damaged bytes are lost; " + sName + " holds:\n" + QString::fromUtf8(readFile(sFile))));
        QVERIFY2(!SettingsFileCheck::isDamaged(readFile(sFile)), qPrintable(sName + " is left damaged"));
    }

    // A settings folder that cannot be made is said at start, not only when
    // the exit fails to write.
    void unusableConfigFolderIsSaidAtStart()
    {
        CHome cHome;
        const QString sFile = cHome.cDir.filePath("config-file");
        QVERIFY(writeFile(sFile, "not a folder"));
        QTemporaryDir cRuntime;
        QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
        cEnv.insert("XDG_CONFIG_HOME", sFile);
        QProcess cProgram;
        QByteArray baOutput;
        const bool bUp = startProgram(cProgram, cEnv, baOutput, QProcess::SeparateChannels);
        const QString sSaid = QString::fromLocal8Bit(cProgram.readAllStandardError());
        const bool bEnded = bUp && endAnsweringBoxes(cProgram, baOutput);
        cProgram.kill();
        cProgram.waitForFinished(-1);
        QVERIFY2(bUp, baOutput.constData());
        QVERIFY(bEnded);
        QCOMPARE(cProgram.exitCode(), 0);
        const QString sText = "The settings of this session cannot be saved: '" + sFile
                              + "' is not a folder, so the settings cannot be kept in '" + sFile + "/Valdmark/Lumetra'.";
        QVERIFY2(sSaid.contains(sText), qPrintable(sSaid));
    }

    void displayLossSavesLikeTerm_data()
    {
        QTest::addColumn<bool>("bSettingsBlocked");
        QTest::newRow("everything saved") << false;
        QTest::newRow("settings cannot be saved") << true;
    }

    // The X display gone (its server ended): Qt ends the program, after the
    // same save; a file that cannot be saved then (no box can say so) does
    // not keep the others from being saved.
    void displayLossSavesLikeTerm()
    {
        QFETCH(bool, bSettingsBlocked);
        auto pScreen = std::make_unique<CXvfbScreen>();
        const QString sNoScreen = pScreen->start(QSize(1280, 1024));
        if (!sNoScreen.isEmpty())
            QSKIP(qPrintable(sNoScreen));
        CHome cHome;
        const QString sSettings = cHome.config() + "settings.ini";
        const QString sColors = cHome.config() + "colors.ini";
        // Another save of the settings holds their copy locked.
        QFile cOtherSave(sSettings + ".saving");
        if (bSettingsBlocked) {
            QVERIFY(runSession(cHome, Room, false).isEmpty());
            QVERIFY(cOtherSave.open(QIODevice::WriteOnly));
            QCOMPARE(::flock(cOtherSave.handle(), LOCK_EX | LOCK_NB), 0);
        }
        const QByteArray baSettingsBefore = readFile(sSettings);
        const ino_t iColorsBefore = inodeOf(sColors);
        QTemporaryDir cRuntime;
        QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
        cEnv.insert("QT_QPA_PLATFORM", "xcb");
        QProcess cProgram;
        QByteArray baOutput;
        const bool bUp = startProgram(cProgram, cEnv, baOutput);
        pScreen.reset();
        const bool bEnded = cProgram.waitForFinished(60000);
        cProgram.kill();
        cProgram.waitForFinished(-1);
        QVERIFY2(bUp, baOutput.constData());
        QVERIFY(bEnded);
        QCOMPARE(cProgram.exitStatus(), QProcess::NormalExit);
        QVERIFY(!readFile(sColors).isEmpty());
        QVERIFY2(inodeOf(sColors) != iColorsBefore, "the colours were not saved");
        if (bSettingsBlocked) {
            QCOMPARE(readFile(sSettings), baSettingsBefore);
            return;
        }
        QSettings cSettings(sSettings, QSettings::IniFormat);
        QCOMPARE(cSettings.value("MainWindow/settings.toolbar.state").toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "tst_userfiles.moc"
