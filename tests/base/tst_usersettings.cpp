// Settings objects on the user's files: the file named where the settings
// library places it, and every kind of file that the library must not open
// refused without opening it, left as it is and read as empty.
#include "CSafeFile.h"
#include "CUserSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Opening for writing only empties a file that is already there, and the file is closed when cFile
// goes out of scope, so the caller can open it again straight away.
bool writeFile(const QString& sFile, const QByteArray& baBytes)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
}

} // namespace

// The tests that touch files work in a QTemporaryDir of their own, so the order they run in does
// not matter. The exception is the space limit of CSafeFile, which is static and has to be put
// back by the test that sets it.
class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void userFileIsWhereTheLibraryPlacesIt()
    {
        // The expected path comes from QSettings itself, so the test holds wherever the platform
        // keeps the user's settings.
        for (const char* pszName : {"settings", "colors", "measurements"})
            QCOMPARE(CUserSettings::userFile(pszName),
                     QSettings(QSettings::IniFormat, QSettings::UserScope, "Valdmark/Lumetra", pszName).fileName());
    }

    // QtTest calls this before refusal(), which then runs once per row.
    void refusal_data()
    {
        // sKind is read from the left: every "link:" puts one more link in front, and the rest
        // says what the last link points to. An empty sWhy means that the file is accepted.
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<QString>("sWhy");
        QTest::newRow("absent") << "absent" << "";
        QTest::newRow("a file") << "file" << "";
        QTest::newRow("a link to a file") << "link:file" << "";
        QTest::newRow("a link to nothing") << "link:absent" << "";
        // The bound is inclusive: 16777216 bytes, 16 MiB, still pass.
        QTest::newRow("a file of the largest size") << "size:16777216" << "";
        // 4294967296 is 2 to the power of 32, whose low 32 bits are all zero, so a size cut to 32
        // bits would look like an empty file.
        QTest::newRow("a sparse file of 4 GiB") << "size:4294967296" << "larger than 16777216 bytes";
        QTest::newRow("a pipe") << "pipe" << "a pipe";
        QTest::newRow("a link to a pipe") << "link:pipe" << "a pipe";
        QTest::newRow("a link to a link to a pipe") << "link:link:pipe" << "a pipe";
        QTest::newRow("a folder") << "folder" << "a folder";
        QTest::newRow("a link to a zero device") << "link:device" << "a device";
    }

    // What the file holds stays; a refused one reads as empty and takes
    // nothing written.
    void refusal()
    {
        QFETCH(QString, sKind);
        QFETCH(QString, sWhy);
        QTemporaryDir cDir;
        QString sFile = cDir.filePath("settings.ini");
        QString sAt = sFile;
        // "link:link:pipe" makes settings.ini point to target0 and target0 to target1, and leaves
        // "pipe" to be made at target1. The links come first, which works because a symbolic link
        // may point to a name that does not exist yet. "absent" matches no branch below, so its
        // link stays dangling.
        for (int i = 0; sKind.startsWith("link:"); ++i) {
            const QString sTarget = cDir.filePath(QString("target%1").arg(i));
            QVERIFY(QFile::link(sTarget, sAt));
            sAt = sTarget;
            sKind = sKind.mid(5);
        }
        const QByteArray baAt = QFile::encodeName(sAt);
        if (sKind == "file") {
            QFile cFile(sAt);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            cFile.write("[Global]\nkey=kept\n");
        } else if (sKind.startsWith("size:")) {
            QFile cFile(sAt);
            QVERIFY(cFile.open(QIODevice::WriteOnly));
            // Growing the file by resize() writes no data, so the 4 GiB row needs neither the time
            // nor the memory for its content.
            QVERIFY(cFile.resize(sKind.mid(5).toLongLong()));
        } else if (sKind == "pipe") {
            // The pipe has no writer, so code that simply opened it for reading would wait here
            // without end.
            QCOMPARE(::mkfifo(baAt.constData(), 0600), 0);
        } else if (sKind == "folder") {
            QVERIFY(QDir().mkpath(sAt));
        } else if (sKind == "device") {
            // Making a device node takes a privilege that ordinary users lack, so the row is
            // skipped there and does not fail.
            if (::mknod(baAt.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                QSKIP("no device node can be made here");
        }
        QCOMPARE(CUserSettings::refusal(sFile), sWhy);
        if (sWhy.isEmpty())
            return;
        // The state is taken from the end of the link chain, because that is what a write through
        // settings.ini would change.
        struct stat cBefore = {};
        QCOMPARE(::stat(baAt.constData(), &cBefore), 0);
        {
            // The inner block destroys the object before the second stat(), so a write made on
            // destruction would be noticed too.
            CUserSettings cSettings(sFile);
            QVERIFY(cSettings.isRefused());
            // The text names the path that the caller gave, even where a link leads on to the pipe
            // or device.
            QVERIFY(cSettings.refusalText().contains("'" + sFile + "' is " + sWhy));
            QVERIFY(cSettings->allKeys().isEmpty());
            cSettings->setValue("Global/key", "written");
            cSettings->sync();
            QCOMPARE(CUserSettings::fileOf(cSettings.settings()), sFile);
        }
        struct stat cAfter = {};
        QCOMPARE(::stat(baAt.constData(), &cAfter), 0);
        // st_mode also holds the file type, so a pipe or folder replaced by a regular file would
        // show here.
        QCOMPARE(cAfter.st_mode, cBefore.st_mode);
        QCOMPARE(cAfter.st_size, cBefore.st_size);
        // A write within the same second would change the nanoseconds alone.
        QCOMPARE(cAfter.st_mtim.tv_nsec, cBefore.st_mtim.tv_nsec);
        QCOMPARE(cAfter.st_mtim.tv_sec, cBefore.st_mtim.tv_sec);
    }

    void fileIsReadAndWritten()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        {
            // Without EUse::Write no save() is needed: the value is in the file once the object is
            // gone.
            CUserSettings cSettings(sFile);
            QVERIFY(!cSettings.isRefused());
            cSettings->setValue("Global/key", "written");
        }
        CUserSettings cSettings(sFile);
        QCOMPARE(cSettings->value("Global/key").toString(), QString("written"));
        QCOMPARE(CUserSettings::fileOf(cSettings.settings()), sFile);
    }

    // Settings that would make a file larger than a start reads are not
    // written: the next start would refuse it and use the defaults.
    void fileBeyondTheReadBoundIsNotWritten_data()
    {
        QTest::addColumn<int>("iChars");
        QTest::addColumn<bool>("bSaved");
        // Each line separator is written as six bytes, "\x2028".
        const int iAtBound = int((CUserSettings::s_iMaxBytes - 64) / 6);
        // With a bound of 16777216 this gives 2796192 separators, or 16777152 bytes, and leaves 64
        // bytes for the group line, the keys and the old entry.
        QTest::newRow("within the bound") << iAtBound << true;
        // 16777216 / 6 is cut to 2796202, so one more makes 2796203 separators or 16777218 bytes:
        // the value alone is past the bound.
        QTest::newRow("beyond the bound") << int(CUserSettings::s_iMaxBytes / 6) + 1 << false;
    }

    void fileBeyondTheReadBoundIsNotWritten()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // 16 MiB of settings text written and read back takes minutes under
        // the sanitizers; the normal build runs this test.
        QSKIP("16 MiB of settings text is too slow under the sanitizers");
#endif
        QFETCH(int, iChars);
        QFETCH(bool, bSaved);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        const QByteArray baOld = "[Global]\nkept=old\n";
        QVERIFY(writeFile(sFile, baOld));
        CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
        cSettings->setValue("Global/label", QString(iChars, QChar(0x2028)));
        QString sError;
        QCOMPARE(cSettings.save(sError), bSaved);
        // Checked in both rows: whatever save() answers, the file it leaves behind must be one
        // that can be read again.
        CUserSettings cRead(sFile);
        QVERIFY2(!cRead.isRefused(), qPrintable(cRead.refusalText()));
        if (bSaved) {
            // The size counts characters, so each six-byte escape has to come back as one.
            QCOMPARE(cRead->value("Global/label").toString().size(), iChars);
            return;
        }
        QCOMPARE(cRead->value("Global/kept").toString(), QString("old"));
        QVERIFY(!cRead->contains("Global/label"));
        QVERIFY2(sError.contains(QString::number(CUserSettings::s_iMaxBytes)), qPrintable(sError));
    }

    void writeKeepsTheOldFileUntilTheNewIsWhole_data()
    {
        QTest::addColumn<qint64>("iSpace");
        QTest::addColumn<bool>("bSaved");
        // -1 stands for no limit. The new text keeps the group line and both old keys, at least 26
        // bytes, so 20 bytes run out part way.
        QTest::newRow("no room") << qint64(0) << false;
        QTest::newRow("room for a part") << qint64(20) << false;
        QTest::newRow("room enough") << qint64(-1) << true;
    }

    // Made for writing, the file is written only by save(): what the file
    // held and the session did not write stays, and a full disk leaves the
    // file as it was, with the reason said.
    void writeKeepsTheOldFileUntilTheNewIsWhole()
    {
        QFETCH(qint64, iSpace);
        QFETCH(bool, bSaved);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        const QByteArray baOld = "[Global]\nkept=old\nkey=old\n";
        QVERIFY(writeFile(sFile, baOld));
        CUserSettings cSettings(sFile, CUserSettings::EUse::Write);
        QCOMPARE(CUserSettings::fileOf(cSettings.settings()), sFile);
        QCOMPARE(cSettings->value("Global/kept").toString(), QString("old"));
        cSettings->setValue("Global/key", "new");
        cSettings->setValue("Other/list", QStringList{"a", "b"});
        // Even an explicit sync() must not reach the file, which is read back below to prove it.
        cSettings->sync();
        QFile cFile(sFile);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        QCOMPARE(cFile.readAll(), baOld);
        cFile.close();

        CSafeFile::setSpaceLeft(iSpace);
        QString sError;
        const bool bDone = cSettings.save(sError);
        // The limit is lifted before the first check, since a failing QCOMPARE leaves the function
        // and would pass the limit on to later tests.
        CSafeFile::setSpaceLeft(-1);
        QCOMPARE(bDone, bSaved);
        QVERIFY(cFile.open(QIODevice::ReadOnly));
        const QByteArray baNow = cFile.readAll();
        if (!bSaved) {
            QCOMPARE(baNow, baOld);
            // The message names the side file "settings.ini.saving": the new text goes there
            // first, which is why the old file survives a full disk.
            QVERIFY2(sError.startsWith("cannot write '" + sFile + ".saving': "), qPrintable(sError));
            return;
        }
        QSettings cRead(sFile, QSettings::IniFormat);
        QCOMPARE(cRead.value("Global/kept").toString(), QString("old"));
        QCOMPARE(cRead.value("Global/key").toString(), QString("new"));
        QCOMPARE(cRead.value("Other/list").toStringList(), QStringList({"a", "b"}));
        struct stat cStat = {};
        QCOMPARE(::stat(QFile::encodeName(sFile).constData(), &cStat), 0);
        // The mask drops the file type and keeps the permission bits: after a save only the owner
        // may read or write the file.
        QCOMPARE(int(cStat.st_mode & 07777), 0600);
    }
};

QTEST_GUILESS_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
