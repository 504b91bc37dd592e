// A settings file that does not read cleanly, named with its kind; a write
// judged by itself, also over a file that was damaged when it was read; the
// user's settings file judged by its bytes, kept before it is written over,
// a damaged one kept under a name that no later write takes, and written
// readable by the user alone.
#include "CLogCapture.h"
#include "CSettingsFileKeeper.h"
#include "CUserSettings.h"
#include "SettingsFileCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestSettingsFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void readAndWrite_data();
    void readAndWrite();
    void readsWhole_data();
    void readsWhole();
    void isDamaged_data();
    void isDamaged();
    void checkWithoutItsCopyIsNamed_data();
    void checkWithoutItsCopyIsNamed();
    void damagedFileIsKeptAndNarrowed_data();
    void damagedFileIsKeptAndNarrowed();
    void damagedCopyIsNeverReplaced();
    void nameTakenByOtherThanAFile_data();
    void nameTakenByOtherThanAFile();
    void newFileIsTheUsersAlone();
    void folderInItsPlaceIsLeftAsItIs();
};

namespace {

QByteArray readFile(const QString& sName)
{
    QFile cFile(sName);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

bool writeFile(const QString& sName, const QByteArray& baBytes)
{
    QFile cFile(sName);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
}

// The permission bits as the shell shows them.
int mode(const QString& sName)
{
    const QFileDevice::Permissions e = QFile(sName).permissions();
    return ((e & QFileDevice::ReadOwner) ? 0400 : 0) | ((e & QFileDevice::WriteOwner) ? 0200 : 0)
           | ((e & QFileDevice::ExeOwner) ? 0100 : 0) | ((e & QFileDevice::ReadGroup) ? 040 : 0)
           | ((e & QFileDevice::WriteGroup) ? 020 : 0) | ((e & QFileDevice::ExeGroup) ? 010 : 0)
           | ((e & QFileDevice::ReadOther) ? 04 : 0) | ((e & QFileDevice::WriteOther) ? 02 : 0)
           | ((e & QFileDevice::ExeOther) ? 01 : 0);
}

// What the settings library itself writes for values of every kind.
QByteArray writtenByTheLibrary()
{
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("written.ini");
    {
        QSettings cSettings(sFile, QSettings::IniFormat);
        cSettings.setValue("SpecialFn/set.options", "trace.a=1\ntrace.b=\"2\"; x\r\n");
        cSettings.setValue("Global/misc.rf.freq", 24e9);
        cSettings.setValue("VISA/ftp.password", "p\"a;s=s,w\\ord ");
        cSettings.setValue("MainWindow/size", QSize(900, 700));
        cSettings.setValue("mainwindow/windowStates", QByteArray("\0\n\r\"\\;=", 7));
        cSettings.setValue("Logger/list", QStringList({"a, b", "\"c\"", ""}));
        cSettings.setValue("Script/script.file", QString::fromUtf8("/tmp/\xc3\xa4 ;\"x\".scp"));
    }
    return readFile(sFile);
}

} // namespace

void TestSettingsFileCheck::readAndWrite_data()
{
    QTest::addColumn<QByteArray>("cContent");
    QTest::addColumn<bool>("bInFolder");
    QTest::addColumn<QString>("sWarning");
    QTest::addColumn<bool>("bWritten");
    QTest::newRow("clean") << QByteArray("[g]\nk=1\n") << true << QString() << true;
    QTest::newRow("no file yet") << QByteArray() << true << QString() << true;
    const QString sDamaged("Project file '%1' is damaged; what could not be read is set to the defaults.");
    QTest::newRow("damaged") << QByteArray("[g]\nk=1\n[broken\nk3=3\n") << true << sDamaged << true;
    // The settings library finds these only once a value of the section is read.
    QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe[\n\x80\x81", 8) << true << sDamaged << true;
    QTest::newRow("a stray quote") << QByteArray("[g]\nk=\"x\nl=1\n") << true << sDamaged << true;
    // Below a plain file: neither read nor written.
    QTest::newRow("cannot be written") << QByteArray() << false << QString() << false;
}

void TestSettingsFileCheck::readAndWrite()
{
    QFETCH(QByteArray, cContent);
    QFETCH(bool, bInFolder);
    QFETCH(QString, sWarning);
    QFETCH(bool, bWritten);
    CLogCapture cLog;
    QTemporaryDir cDir;
    QFile cPlain(cDir.filePath("plain"));
    QVERIFY(cPlain.open(QIODevice::WriteOnly));
    cPlain.close();
    const QString sFile = bInFolder ? cDir.filePath("project.ini") : cDir.filePath("plain/project.ini");
    if (!cContent.isEmpty()) {
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(cContent);
    }
    QSettings cSettings(sFile, QSettings::IniFormat);
    QCOMPARE(SettingsFileCheck::warnIfUnread(cSettings, "Project file"), sWarning.isEmpty());
    QCOMPARE(cLog.take(), sWarning.isEmpty() ? QStringList() : QStringList(sWarning.arg(sFile)));
    cSettings.setValue("g/written", 1);
    cSettings.sync();
    QCOMPARE(SettingsFileCheck::written(cSettings), bWritten);
    if (bWritten) {
        QSettings cAgain(sFile, QSettings::IniFormat);
        QCOMPARE(cAgain.value("g/written").toInt(), 1);
    }
}

void TestSettingsFileCheck::readsWhole_data()
{
    QTest::addColumn<QByteArray>("cContent");
    QTest::addColumn<bool>("bWhole");
    QTest::newRow("written by the settings library") << writtenByTheLibrary() << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("comments and blank lines") << QByteArray("; one\n\n  ;two \"\n[g]\nk=1 ; three \"\n") << true;
    QTest::newRow("line ends CR LF, and a byte order mark")
        << QByteArray("\xef\xbb\xbf[g]\r\nk=\"a b\"\r\nl=2\r\n") << true;
    QTest::newRow("continued line") << QByteArray("[g]\nk=a\\\nb\nl=1\n") << true;
    QTest::newRow("a stray quote") << QByteArray("[Global]\nmisc.rf.offset=-1.5\nk=\"oops\n[MainWindow]\nsize=1\n")
                                   << false;
    // A file cut inside a quoted value of its last line.
    QTest::newRow("a stray quote in the last line") << QByteArray("[g]\nk=1\nl=\"x") << false;
    QTest::newRow("section without its bracket") << QByteArray("[g]\nk=1\n[broken\nk3=3\n") << false;
    QTest::newRow("line without a key") << QByteArray("[g]\nk=1\njunk\n") << false;
    QTest::newRow("equals sign only quoted") << QByteArray("[g]\n\"a=b\"\n") << false;
    QTest::newRow("a comment inside a section header") << QByteArray("[Glo;bal]\nk=1\n") << false;
    QTest::newRow("a comment after a section header") << QByteArray("[g] ; note\nk=1\n") << true;
}

// The bytes are judged as the settings library reads them.
void TestSettingsFileCheck::readsWhole()
{
    QFETCH(QByteArray, cContent);
    QFETCH(bool, bWhole);
    QCOMPARE(SettingsFileCheck::readsWhole(cContent), bWhole);
}

void TestSettingsFileCheck::isDamaged_data()
{
    QTest::addColumn<QByteArray>("cContent");
    QTest::addColumn<bool>("bDamaged");
    QTest::newRow("written by the settings library") << writtenByTheLibrary() << false;
    QTest::newRow("a stray quote") << QByteArray("[Global]\nk=\"oops\n[MainWindow]\nsize=1\n") << true;
    QTest::newRow("a comment inside a section header") << QByteArray("[Glo;bal]\nmisc.rf.freq=2.4e+10\n") << true;
    QTest::newRow("cut in a key") << QByteArray("[Global]\nmisc.rf.freq=2.4e+10\nmisc.rf.of") << true;
    QTest::newRow("cut in a quoted value") << QByteArray("[Global]\nmisc.rf.freq=2.4e+10\nnote=\"a, b") << true;
    QTest::newRow("cut in a section header") << QByteArray("[Global]\nmisc.rf.freq=2.4e+10\n[MainWi") << true;
    QTest::newRow("binary junk") << QByteArray("\x00\x01\xff\xfe[\n\x80\x81", 8) << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF[Global]\nmisc.rf.freq=2.4e+10\n") << false;
}

// The library's verdict and the text's, after every value was parsed; the
// settings library's cache of a file read before does not answer for it.
void TestSettingsFileCheck::isDamaged()
{
    QFETCH(QByteArray, cContent);
    QFETCH(bool, bDamaged);
    QCOMPARE(SettingsFileCheck::isDamaged(cContent), bDamaged);
    QCOMPARE(SettingsFileCheck::isDamaged(cContent), bDamaged);
    if (bDamaged)
        return;
    // What is called good, the settings library reads whole.
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("settings.ini"));
    QFile cFile(sFile);
    QVERIFY(cFile.open(QIODevice::WriteOnly) && cFile.write(cContent) == cContent.size());
    cFile.close();
    QSettings cSettings(sFile, QSettings::IniFormat);
    QVERIFY(!cSettings.allKeys().isEmpty());
    for (const QString& sKey : cSettings.allKeys())
        QVERIFY2(!sKey.contains(QChar(0xFEFF)) && !sKey.contains(QLatin1Char('[')), qPrintable(sKey));
}

void TestSettingsFileCheck::checkWithoutItsCopyIsNamed_data()
{
    QTest::addColumn<QString>("sFolder");
    QTest::newRow("a folder that does not exist") << "missing";
    QTest::newRow("a file in the place of the folder") << "file";
}

// When the library's read cannot be made, because its copy cannot be written
// in the temporary folder, the text alone judges and the log says so.
void TestSettingsFileCheck::checkWithoutItsCopyIsNamed()
{
    QFETCH(QString, sFolder);
    const QByteArray baGood = writtenByTheLibrary();
    QTemporaryDir cDir;
    QVERIFY(writeFile(cDir.filePath("file"), "x"));
    const QString sTemp = cDir.filePath(sFolder);
    const QByteArray baTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(sTemp));
    const auto cRestore = qScopeGuard([&baTmpDir]() {
        if (baTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", baTmpDir);
    });
    CLogCapture cLog;
    QVERIFY(!SettingsFileCheck::isDamaged(baGood));
    const QStringList lstLog = cLog.take();
    QCOMPARE(lstLog.size(), 1);
    QVERIFY2(lstLog.first().contains("'" + sTemp + "'"), qPrintable(lstLog.first()));
    QVERIFY(SettingsFileCheck::isDamaged("[Glo;bal]\nmisc.rf.freq=2.4e+10\n"));
    QVERIFY(SettingsFileCheck::isDamaged("[Global]\nk=\"oops\n[MainWindow]\nsize=1\n"));
    QVERIFY(cLog.take().isEmpty());
}

void TestSettingsFileCheck::damagedFileIsKeptAndNarrowed_data()
{
    QTest::addColumn<QByteArray>("cContent");
    QTest::addColumn<bool>("bDamaged");
    QTest::newRow("clean") << QByteArray("[Global]\nmisc.rf.offset=-1.5\n") << false;
    QTest::newRow("a stray quote") << QByteArray("[Global]\nmisc.rf.offset=-1.5\nk=\"x\n[VISA]\nftp.password=s\n")
                                   << true;
    QTest::newRow("format error") << QByteArray("[Global]\nmisc.rf.offset=-1.5\n[broken\nk=1\n") << true;
}

// The file as read is kept before every write over it; a damaged one is kept
// at once and named once with its copy. A file readable by others is
// narrowed to the user.
void TestSettingsFileCheck::damagedFileIsKeptAndNarrowed()
{
    QFETCH(QByteArray, cContent);
    QFETCH(bool, bDamaged);
    CLogCapture cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("settings.ini");
    const QString sCopy = sFile + ".bak";
    const QString sDamaged = sFile + ".damaged";
    QVERIFY(writeFile(sFile, cContent));
    QVERIFY(QFile::setPermissions(sFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(writeFile(sCopy, "older copy"));

    CSettingsFileKeeper cKeeper(sFile, "Settings file");
    QCOMPARE(cKeeper.isDamaged(), bDamaged);
    QCOMPARE(cKeeper.copyName(), sCopy);
    QCOMPARE(readFile(sCopy), QByteArray("older copy"));
    if (bDamaged) {
        QCOMPARE(cKeeper.damagedCopyName(), sDamaged);
        QCOMPARE(cLog.take(), QStringList(SettingsFileCheck::damagedText("Settings file", sFile)
                                          + " The file as it was is kept in '" + sDamaged + "'."));
        QCOMPARE(readFile(sDamaged), cContent);
        QCOMPARE(mode(sDamaged), 0600);
    } else {
        QVERIFY(cLog.take().isEmpty());
        QVERIFY(cKeeper.damagedCopyName().isEmpty());
        QVERIFY(!QFile::exists(sDamaged));
    }
    {
        CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
        QCOMPARE(cSettings->value("Global/misc.rf.offset").toDouble(), -1.5);
        cSettings->setValue("Global/misc.rf.freq", 24e9);
        QString sError;
        QVERIFY2(cKeeper.save(cSettings, sError), qPrintable(sError));
    }
    QVERIFY(cLog.take().isEmpty());
    // The damaged bytes are in their own copy: the copy keeps the last whole ones.
    QCOMPARE(readFile(sCopy), bDamaged ? QByteArray("older copy") : cContent);
    if (!bDamaged)
        QCOMPARE(mode(sCopy), 0600);
    QCOMPARE(mode(sFile), 0600);
    QSettings cWritten(sFile, QSettings::IniFormat);
    QCOMPARE(cWritten.value("Global/misc.rf.freq").toDouble(), 24e9);
    QCOMPARE(cWritten.value("Global/misc.rf.offset").toDouble(), -1.5);

    // The next session reads the file written and writes it over again:
    // the damaged bytes stay in their copy, named no more.
    CSettingsFileKeeper cNext(sFile, "Settings file");
    QVERIFY(!cNext.isDamaged());
    {
        CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
        QString sError;
        QVERIFY2(cNext.save(cSettings, sError), qPrintable(sError));
    }
    QVERIFY(cLog.take().isEmpty());
    QCOMPARE(readFile(sCopy), readFile(sFile));
    QCOMPARE(QFile::exists(sDamaged), bDamaged);
    if (bDamaged)
        QCOMPARE(readFile(sDamaged), cContent);
}

// A copy kept before, of other bytes, keeps them: the next damage takes the
// next free name. The same damage seen again is named with its copy.
void TestSettingsFileCheck::damagedCopyIsNeverReplaced()
{
    CLogCapture cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("colors.ini");
    QVERIFY(writeFile(sFile + ".damaged", "first damage"));
    QVERIFY(writeFile(sFile, "[g]\nk=\"x\n"));
    CSettingsFileKeeper cKeeper(sFile, "Colour file");
    QCOMPARE(cKeeper.damagedCopyName(), sFile + ".damaged-2");
    QCOMPARE(readFile(sFile + ".damaged"), QByteArray("first damage"));
    QCOMPARE(readFile(sFile + ".damaged-2"), QByteArray("[g]\nk=\"x\n"));
    cLog.take();

    CSettingsFileKeeper cAgain(sFile, "Colour file");
    QCOMPARE(cAgain.damagedCopyName(), sFile + ".damaged-2");
    QCOMPARE(cLog.take(), QStringList(SettingsFileCheck::damagedText("Colour file", sFile)
                                      + " The file as it was is kept in '" + sFile + ".damaged-2'."));
    QVERIFY(!QFile::exists(sFile + ".damaged-3"));
}

void TestSettingsFileCheck::nameTakenByOtherThanAFile_data()
{
    QTest::addColumn<QString>("sKind");
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("folder") << "folder";
    QTest::newRow("link to nothing") << "link";
}

// A pipe, a folder or a dangling link under the first name is no copy of the
// damage: it is not opened (a pipe would hold the start until a writer came)
// and the bytes go to the next free name.
void TestSettingsFileCheck::nameTakenByOtherThanAFile()
{
    QFETCH(QString, sKind);
    CLogCapture cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("settings.ini");
    const QString sTaken = sFile + ".damaged";
    const QByteArray baDamaged("[g]\nk=\"x\n");
    QVERIFY(writeFile(sFile, baDamaged));
    const QByteArray baTaken = QFile::encodeName(sTaken);
    std::thread cWriter;
    if (sKind == "pipe") {
        QCOMPARE(::mkfifo(baTaken.constData(), 0600), 0);
        // A peer that hands a reader the damaged bytes, so that a keeper
        // which opens the pipe takes it for the copy instead of waiting.
        cWriter = std::thread([baTaken, baDamaged] {
            const int iFd = ::open(baTaken.constData(), O_WRONLY | O_CLOEXEC);
            if (iFd >= 0) {
                if (::write(iFd, baDamaged.constData(), size_t(baDamaged.size())) != baDamaged.size())
                    qWarning("the pipe took no bytes");
                ::close(iFd);
            }
        });
    } else if (sKind == "folder") {
        QVERIFY(QDir().mkdir(sTaken));
    } else {
        QVERIFY(QFile::link(cDir.filePath("nowhere"), sTaken));
    }
    CSettingsFileKeeper cKeeper(sFile, "Settings file");
    if (cWriter.joinable()) {
        // Releases a writer that no reader met.
        const int iFd = ::open(baTaken.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        cWriter.join();
        if (iFd >= 0)
            ::close(iFd);
    }
    QVERIFY(cKeeper.isDamaged());
    QCOMPARE(cKeeper.damagedCopyName(), sFile + ".damaged-2");
    QCOMPARE(readFile(sFile + ".damaged-2"), baDamaged);
    QCOMPARE(cLog.take(), QStringList(SettingsFileCheck::damagedText("Settings file", sFile)
                                      + " The file as it was is kept in '" + sFile + ".damaged-2'."));
}

// No file yet: the folder and the file are made, the user's alone, and no copy.
// A file the user made read-only is left as it is, and the write refused.
void TestSettingsFileCheck::newFileIsTheUsersAlone()
{
    CLogCapture cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("Valdmark/Lumetra/colors.ini");
    CSettingsFileKeeper cKeeper(sFile, "Colour file");
    QVERIFY(!cKeeper.isDamaged());
    {
        CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
        cSettings->setValue("_colorset_", 5);
        QString sError;
        QVERIFY2(cKeeper.save(cSettings, sError), qPrintable(sError));
    }
    QCOMPARE(mode(sFile), 0600);
    QVERIFY(!QFile::exists(cKeeper.copyName()));
    QCOMPARE(QSettings(sFile, QSettings::IniFormat).value("_colorset_").toInt(), 5);
    QVERIFY(cLog.take().isEmpty());

    QVERIFY(QFile::setPermissions(sFile, QFile::ReadOwner | QFile::ReadGroup));
    CSettingsFileKeeper cReadOnly(sFile, "Colour file");
    CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
    QString sError;
    QVERIFY(!cReadOnly.save(cSettings, sError));
    QCOMPARE(sError, "'" + sFile + "' is read-only");
    QCOMPARE(mode(sFile), 0440);
}

// A folder where the file should be is named, and its permissions stay as
// the user set them.
void TestSettingsFileCheck::folderInItsPlaceIsLeftAsItIs()
{
    CLogCapture cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath("settings.ini");
    QVERIFY(QDir(cDir.path()).mkdir("settings.ini"));
    QVERIFY(QFile::setPermissions(sFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    CSettingsFileKeeper cKeeper(sFile, "Settings file");
    const QStringList lstLog = cLog.take();
    QCOMPARE(lstLog.size(), 1);
    QVERIFY2(lstLog.first().contains("'" + sFile + "' is a folder"), qPrintable(lstLog.first()));
    CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
    QString sError;
    QVERIFY(cKeeper.save(cSettings, sError));
    QCOMPARE(mode(sFile), 0755);
    QVERIFY(QFileInfo(sFile).isDir());
    QVERIFY(!QFile::exists(cKeeper.copyName()));
}

QTEST_GUILESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
