// The program installed with "cmake --install" into a temporary DESTDIR: the
// files of the installed tree, the private library resolved by run path, and
// the installed program started as a user starts it.
#include "CProgramRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cDestDir;
    // The installed prefix inside the DESTDIR.
    QString m_sRoot;

    QString program() const { return m_sRoot + "/bin/Lumetra"; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_cDestDir.isValid());
        QProcess cInstall;
        QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
        cEnv.insert("DESTDIR", m_cDestDir.path());
        cInstall.setProcessEnvironment(cEnv);
        cInstall.setProcessChannelMode(QProcess::MergedChannels);
        cInstall.start(LUMETRA_CMAKE, {"--install", LUMETRA_BUILD_DIR, "--prefix", "/usr"});
        QVERIFY2(cInstall.waitForFinished(-1), "cmake --install did not finish");
        QVERIFY2(cInstall.exitStatus() == QProcess::NormalExit && cInstall.exitCode() == 0,
                 cInstall.readAll().constData());
        m_sRoot = m_cDestDir.path() + "/usr";
    }

    // Everything that is installed, and nothing of the tests.
    void installedTree()
    {
        const QStringList cExpected = {
            "bin/Lumetra",
            "lib/lumetra/libVkZrmLib.so.1",
            "lib/lumetra/libVkZrmLib.so.1.0",
            "lib/udev/rules.d/60-lumetra-sensors.rules",
            "share/applications/lumetra.desktop",
            "share/doc/lumetra/changelog.gz",
            "share/doc/lumetra/copyright",
            "share/icons/hicolor/scalable/apps/lumetra.svg",
            "share/lumetra/sensordb.bin",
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

    // Started from the DESTDIR, the program finds its library and its sensor
    // database there: the legacy sensor on the simulated bus is known to it.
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
        checkOffersSensorAndEndsOnSigterm(program(), LUMETRA_START_PROBE, {}, cSimBus, sType, sSerial);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
