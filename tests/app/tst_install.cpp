// The program installed with "cmake --install" into a temporary DESTDIR: the
// files of the installed tree, the desktop entries, metainfo and manual page
// checked by Debian's own tools, the private library resolved by run path,
// and the installed program started as its desktop entries start it.
#include "CProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A tool run to its end with its output merged; false when it could not start.
bool runTool(const QString& sProgram, const QStringList& lstArgs, QByteArray& cOutput, int& iExitCode,
             const QProcessEnvironment& cEnv = QProcessEnvironment::systemEnvironment())
{
    QProcess cTool;
    cTool.setProcessEnvironment(cEnv);
    cTool.setProcessChannelMode(QProcess::MergedChannels);
    cTool.start(sProgram, lstArgs);
    if (!cTool.waitForStarted(-1) || !cTool.waitForFinished(-1))
        return false;
    cOutput = cTool.readAll();
    iExitCode = cTool.exitStatus() == QProcess::NormalExit ? cTool.exitCode() : -1;
    return true;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cDestDir;
    // The installed prefix inside the DESTDIR.
    QString m_sRoot;

    QString program() const { return m_sRoot + "/bin/Lumetra"; }

    // The command line of a desktop entry's Exec key with %f replaced by
    // sFile (or dropped when sFile is empty), its program found in the
    // installed bin folder as a launcher finds it on PATH.
    QStringList execOf(const QString& sEntry, const QString& sFile) const
    {
        QSettings cEntry(m_sRoot + "/share/applications/" + sEntry, QSettings::IniFormat);
        QStringList lstExec = cEntry.value("Desktop Entry/Exec").toString().split(' ', Qt::SkipEmptyParts);
        if (lstExec.isEmpty())
            return lstExec;
        lstExec[0] = QStandardPaths::findExecutable(lstExec[0], {m_sRoot + "/bin"});
        const int iFile = lstExec.indexOf("%f");
        if (iFile > 0) {
            if (sFile.isEmpty())
                lstExec.removeAt(iFile);
            else
                lstExec[iFile] = sFile;
        }
        return lstExec;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cDestDir.isValid());
        QByteArray cOutput;
        QVERIFY2(installBuild(LUMETRA_CMAKE, LUMETRA_BUILD_DIR, m_cDestDir.path(), cOutput), cOutput.constData());
        m_sRoot = m_cDestDir.path() + "/usr";
    }

    // Everything that is installed, and nothing of the tests.
    void installedTree()
    {
        const QStringList cExpected = {
            "bin/Lumetra",
            "bin/lumetra",
            "lib/lumetra/libVkZrmLib.so.1",
            "lib/lumetra/libVkZrmLib.so.1.0",
            "lib/udev/rules.d/60-lumetra-sensors.rules",
            "share/applications/lumetra-firmware.desktop",
            "share/applications/lumetra.desktop",
            "share/doc/lumetra/changelog.gz",
            "share/doc/lumetra/copyright",
            "share/icons/hicolor/scalable/apps/lumetra.svg",
            "share/lumetra/sensordb.bin",
            "share/man/man1/Lumetra.1.gz",
            "share/man/man1/lumetra.1.gz",
            "share/metainfo/com.example.Lumetra.metainfo.xml",
            "share/mime/packages/lumetra-firmware.xml",
        };
        QStringList cFiles;
        QDirIterator cFound(m_sRoot, QDir::Files | QDir::System, QDirIterator::Subdirectories);
        while (cFound.hasNext())
            cFiles << QDir(m_sRoot).relativeFilePath(cFound.next());
        cFiles.sort();
        QStringList cOthers = cFiles;
        for (const QString& sFile : cExpected)
            QVERIFY2(cOthers.removeOne(sFile), qPrintable(sFile + " is not installed"));
        // What remains are the theme's bitmaps, one per size.
        for (const QString& sFile : qAsConst(cOthers))
            QVERIFY2(QRegularExpression("^share/icons/hicolor/(\\d+)x\\1/apps/lumetra\\.png$").match(sFile).hasMatch(),
                     qPrintable(sFile + " is installed"));
        QVERIFY(cOthers.size() >= 4);
        QVERIFY(QFileInfo(m_sRoot + "/lib/lumetra/libVkZrmLib.so.1").isSymLink());
        QVERIFY(QFileInfo(program()).isExecutable());
        QCOMPARE(QFileInfo(m_sRoot + "/bin/lumetra").symLinkTarget(), QFileInfo(program()).canonicalFilePath());
        QCOMPARE(QFileInfo(m_sRoot + "/share/man/man1/Lumetra.1.gz").symLinkTarget(),
                 QFileInfo(m_sRoot + "/share/man/man1/lumetra.1.gz").canonicalFilePath());
    }

    // The Debian package that CPack makes of this build declares the size of
    // its own files as dpkg counts them (regular files and symbolic links by
    // their size in KiB rounded up, folders 1 KiB each), not the program twice
    // through its lower-case link.
    void packageDeclaresTheSizeOfItsFiles()
    {
        QTemporaryDir cOutput;
        QByteArray cLog;
        int iExitCode = -1;
        QVERIFY(runTool(LUMETRA_CPACK, {"--config", LUMETRA_BUILD_DIR "/CPackConfig.cmake", "-G", "DEB", "-B",
                                        cOutput.path()},
                        cLog, iExitCode));
        QVERIFY2(iExitCode == 0, cLog.constData());
        const QStringList lstPackages = QDir(cOutput.path()).entryList({"lumetra_*.deb"}, QDir::Files);
        QCOMPARE(lstPackages.size(), 1);
        const QString sPackage = cOutput.filePath(lstPackages.first());

        QByteArray cDeclared, cContents;
        QVERIFY(runTool("dpkg-deb", {"--field", sPackage, "Installed-Size"}, cDeclared, iExitCode));
        QCOMPARE(iExitCode, 0);
        QVERIFY(runTool("dpkg-deb", {"--contents", sPackage}, cContents, iExitCode));
        QCOMPARE(iExitCode, 0);
        // "-rwxr-xr-x root/root 123456 2026-12-17 16:39 ./usr/bin/Lumetra"
        qint64 iKiB = 0;
        qint64 iProgram = 0;
        for (const QByteArray& cLine : cContents.split('\n')) {
            const QList<QByteArray> lstFields = cLine.simplified().split(' ');
            if (lstFields.size() < 6)
                continue;
            const qint64 iBytes = lstFields.at(2).toLongLong();
            iKiB += lstFields.at(0).startsWith('-') ? (iBytes + 1023) / 1024 : 1;
            if (lstFields.at(5) == "./usr/bin/Lumetra")
                iProgram = iBytes;
        }
        QVERIFY(iProgram > 0);
        QCOMPARE(cDeclared.trimmed().toLongLong(), iKiB);
    }

    // What software centres and menus read passes Debian's validators.
    void desktopEntriesAndMetainfoAreValid_data()
    {
        QTest::addColumn<QString>("sTool");
        QTest::addColumn<QStringList>("lstArgs");
        QTest::newRow("menu entry") << "desktop-file-validate" << QStringList{"share/applications/lumetra.desktop"};
        QTest::newRow("firmware entry")
            << "desktop-file-validate" << QStringList{"share/applications/lumetra-firmware.desktop"};
        QTest::newRow("metainfo") << "appstreamcli"
                                  << QStringList{"validate", "--no-net",
                                                 "share/metainfo/com.example.Lumetra.metainfo.xml"};
    }

    void desktopEntriesAndMetainfoAreValid()
    {
        QFETCH(QString, sTool);
        QFETCH(QStringList, lstArgs);
        lstArgs.last() = m_sRoot + '/' + lstArgs.last();
        QByteArray cOutput;
        int iExitCode = -1;
        QVERIFY2(runTool(sTool, lstArgs, cOutput, iExitCode), qPrintable(sTool + " did not run"));
        QVERIFY2(iExitCode == 0, cOutput.constData());
        // desktop-file-validate prints only what it finds wrong.
        if (sTool == "desktop-file-validate")
            QVERIFY2(cOutput.isEmpty(), cOutput.constData());
    }

    // "--help", "-h" and "--version" print and exit 0 with no display at all, and
    // the manual page, which man renders without a warning, names every
    // option that "--help" lists.
    void helpVersionAndManualPage()
    {
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        for (const char* pszVariable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            cEnv.remove(pszVariable);
        QByteArray cVersion, cHelp;
        int iExitCode = -1;
        QVERIFY(runTool(m_sRoot + "/bin/lumetra", {"--version"}, cVersion, iExitCode, cEnv));
        QCOMPARE(iExitCode, 0);
        QVERIFY2(QRegularExpression("^Lumetra \\d+\\.\\d+\\.\\d+ \\(build \\d+, revision \\S+\\)\n$")
                     .match(QString::fromLocal8Bit(cVersion)).hasMatch(),
                 cVersion.constData());
        // Option names ignore case, as the manual page says.
        for (const char* pszHelp : {"--help", "--HELP", "-h"}) {
            QVERIFY(runTool(program(), {"--NO-SPLASH", pszHelp}, cHelp, iExitCode, cEnv));
            QVERIFY2(iExitCode == 0, pszHelp);
            QVERIFY2(cHelp.startsWith("Usage: Lumetra [FIRMWARE.zrm] [OPTION]..."), cHelp.constData());
        }

        QByteArray cPage;
        QProcessEnvironment cManEnv = QProcessEnvironment::systemEnvironment();
        cManEnv.insert("MANWIDTH", "80");
        QVERIFY(runTool("man", {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                                 m_sRoot + "/share/man/man1/lumetra.1.gz"},
                        cPage, iExitCode));
        QVERIFY2(iExitCode == 0 && !cPage.contains("warning"), cPage.left(2000).constData());
        QVERIFY(runTool("man", {"-l", m_sRoot + "/share/man/man1/lumetra.1.gz"}, cPage, iExitCode, cManEnv));
        QCOMPARE(iExitCode, 0);
        // man marks hyphens at line ends; the options are joined again.
        const QString sPage = QString::fromUtf8(cPage).remove(QChar(0x2010)).remove(QChar(0x2011));
        const QRegularExpression cOption("(--[A-Za-z][A-Za-z-]*)");
        QStringList lstMissing;
        for (auto cMatch = cOption.globalMatch(QString::fromLocal8Bit(cHelp)); cMatch.hasNext();) {
            const QString sOption = cMatch.next().captured(1);
            if (!sPage.contains(sOption))
                lstMissing << sOption;
        }
        QVERIFY2(lstMissing.isEmpty(), qPrintable("not in the manual page: " + lstMissing.join(' ')));
        QVERIFY(sPage.contains(".lmaoptions.txt"));
    }

    // A ".zrm" file opened from the file manager: the firmware entry's
    // command line shows the firmware window with that file.
    void firmwareFileOpensTheFirmwareWindow()
    {
        CHome cHome;
        QTemporaryDir cRuntime;
        const QString sFile = cHome.cDir.filePath("sensor update.zrm");
        QFile cFirmware(sFile);
        QVERIFY(cFirmware.open(QIODevice::WriteOnly));
        cFirmware.write("firmware");
        cFirmware.close();
        const QStringList lstExec = execOf("lumetra-firmware.desktop", sFile);
        QVERIFY2(lstExec.size() > 1 && lstExec.first() == program(), qPrintable(lstExec.join(' ')));

        QProcessEnvironment cEnv = cHome.env(newRuntime(cRuntime));
        cEnv.insert("LD_PRELOAD", LUMETRA_START_PROBE);
        QProcess cProgram;
        cProgram.setProcessEnvironment(cEnv);
        cProgram.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cProgram.start(lstExec.first(), lstExec.mid(1));
        QVERIFY(cProgram.waitForStarted(-1));
        const QByteArray cShown = "firmware " + sFile.toLocal8Bit() + '\n';
        QByteArray cOutput;
        const bool bShown = waitForOutput(cProgram, cOutput, cShown);
        QVERIFY(endBySignal(cProgram, cProgram.processId(), SIGTERM));
        QVERIFY2(bShown, cOutput.constData());
        QCOMPARE(cProgram.exitCode(), 0);
    }

    // Each bitmap has the size of its folder and shows the logo.
    void iconsMatchTheirSizes()
    {
        QDirIterator cFound(m_sRoot + "/share/icons/hicolor", {"lumetra.png"}, QDir::Files,
                            QDirIterator::Subdirectories);
        int iCount = 0;
        while (cFound.hasNext()) {
            const QString sFile = cFound.next();
            const int iSize = QFileInfo(sFile).dir().absolutePath().section('/', -2, -2).section('x', 0, 0).toInt();
            QImage cImage(sFile);
            QCOMPARE(cImage.size(), QSize(iSize, iSize));
            QVERIFY2(cImage.hasAlphaChannel(), qPrintable(sFile));
            // Transparent corners around an opaque face.
            QCOMPARE(qAlpha(cImage.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(cImage.pixel(iSize / 2, iSize / 2)), 255);
            ++iCount;
        }
        QVERIFY(iCount > 0);
    }

    // The dynamic loader takes VkZrmLib from the private folder beside the
    // program, with no search path of the environment's.
    void privateLibraryResolvesByRunPath()
    {
        QProcess cLdd;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        cEnv.remove("LD_LIBRARY_PATH");
        cLdd.setProcessEnvironment(cEnv);
        cLdd.start("ldd", {program()});
        QVERIFY(cLdd.waitForFinished(-1));
        const QString sOutput = QString::fromLocal8Bit(cLdd.readAllStandardOutput());
        QCOMPARE(cLdd.exitCode(), 0);
        const QRegularExpressionMatch cMatch =
            QRegularExpression("^\\s*libVkZrmLib\\.so\\.1 => (\\S+)", QRegularExpression::MultilineOption)
                .match(sOutput);
        QVERIFY2(cMatch.hasMatch(), qPrintable(sOutput));
        QCOMPARE(QFileInfo(cMatch.captured(1)).canonicalFilePath(),
                 QFileInfo(m_sRoot + "/lib/lumetra/libVkZrmLib.so.1.0").canonicalFilePath());
        QVERIFY2(!sOutput.contains("not found"), qPrintable(sOutput));
    }

    // No program or library of the build has a run-path entry that names no
    // fixed folder: the loader reads an empty (or relative) entry as the current
    // folder, so a library planted where a user starts a program of the build
    // would be loaded.
    void buildRunPathsNameFixedFolders()
    {
        const QRegularExpression cRunPath("\\((?:RUNPATH|RPATH)\\)\\s+Library (?:runpath|rpath): \\[(.*)\\]");
        QStringList cChecked;
        for (const char* pszFolder : {"bin", "bench", "lib"}) {
            QDirIterator cFound(QStringLiteral(LUMETRA_BUILD_DIR) + '/' + pszFolder, QDir::Files,
                                QDirIterator::Subdirectories);
            while (cFound.hasNext()) {
                const QString sFile = cFound.next();
                QFile cFile(sFile);
                if (!cFile.open(QIODevice::ReadOnly) || cFile.read(4) != QByteArray("\x7f" "ELF"))
                    continue;
                QProcess cReadelf;
                cReadelf.start("readelf", {"-d", sFile});
                QVERIFY2(cReadelf.waitForFinished(-1) && cReadelf.exitCode() == 0, qPrintable(sFile));
                const QString sDynamic = QString::fromLocal8Bit(cReadelf.readAllStandardOutput());
                QRegularExpressionMatchIterator cPaths = cRunPath.globalMatch(sDynamic);
                while (cPaths.hasNext()) {
                    const QString sPath = cPaths.next().captured(1);
                    for (const QString& sEntry : sPath.split(':'))
                        QVERIFY2(sEntry.startsWith('/') || sEntry.startsWith("$ORIGIN"),
                                 qPrintable(sFile + " has the run path " + sPath));
                }
                cChecked << QDir(LUMETRA_BUILD_DIR).relativeFilePath(sFile);
            }
        }
        QVERIFY2(cChecked.contains("bin/Lumetra") && cChecked.contains("lib/lumetra/libVkZrmLib.so.1.0"),
                 qPrintable(cChecked.join(' ')));
    }

    // Started from the DESTDIR by its menu entry, the program finds its
    // library and its sensor database there: the legacy sensor on the
    // simulated bus is known to it.
    void installedProgramStartsAndEndsOnSigterm_data()
    {
        QTest::addColumn<QByteArray>("cSimBus");
        QTest::addColumn<QString>("sType");
        QTest::addColumn<QString>("sSerial");
        QTest::newRow("no sensor: the simulated one") << QByteArray() << "ZRM-Z00" << "000000";
        QTest::newRow("legacy sensor on the bus")
            << QByteArray("plug s1 serial=100001 type=ZRM-Z81 product=0x0023 dialogue=driver\n") << "ZRM-Z81"
            << "100001";
    }

    void installedProgramStartsAndEndsOnSigterm()
    {
        QFETCH(QByteArray, cSimBus);
        QFETCH(QString, sType);
        QFETCH(QString, sSerial);
        const QStringList lstExec = execOf("lumetra.desktop", QString());
        QCOMPARE(lstExec, QStringList{program()});
        checkOffersSensorAndEndsOnSigterm(lstExec.first(), LUMETRA_START_PROBE, lstExec.mid(1), cSimBus, sType,
                                          sSerial);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
