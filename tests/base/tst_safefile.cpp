// Writes of the user's files: whole new bytes or the old ones, on a bounded
// disk (the process-wide bound) and on a real full one (a small tmpfs).
#include "CSafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unreadable file gives a marker text rather than empty bytes, so a check for expected content
// fails with a clear value when the file is missing.
QByteArray readFile(const QString& sFile)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray("<unreadable>");
}

// WriteOnly also truncates, so a longer old content leaves no tail. The file is closed when cFile
// goes out of scope, before the caller goes on to read or save it.
bool writeFile(const QString& sFile, const QByteArray& baBytes)
{
    QFile cFile(sFile);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size();
}

// Uses lstat, so a symbolic link would report its own bits and not those of its target. The result
// -1 cannot be a real mode, so a file that is not there fails the comparison.
int mode(const QString& sFile)
{
    struct stat cStat = {};
    return ::lstat(QFile::encodeName(sFile).constData(), &cStat) == 0 ? int(cStat.st_mode & 07777) : -1;
}

// Leaves the bound as it was when the test ends.
struct CSpace
{
    // The bound applies to the whole process, so a value left behind would reach later tests. A
    // destructor lifts it because a failing QCOMPARE or QVERIFY returns from the test at once and
    // would skip a reset written at its end.
    explicit CSpace(qint64 iBytes) { CSafeFile::setSpaceLeft(iBytes); }
    ~CSpace() { CSafeFile::setSpaceLeft(-1); }
};

} // namespace

// Each slot works in a QTemporaryDir of its own, so files do not pass from one test to the next. A
// function ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row.
class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    void boundedDiskKeepsTheOldBytes_data()
    {
        QTest::addColumn<qint64>("iSpace");
        QTest::addColumn<bool>("bStream");
        QTest::addColumn<bool>("bSaved");
        // The new content has 29 bytes, so 28 and 29 stand on the two sides of the limit: a bound
        // equal to the size has to be enough, one byte less has to fail the whole save. A bound of
        // -1 means no bound.
        QTest::newRow("no room, bytes") << qint64(0) << false << false;
        QTest::newRow("room for a part, bytes") << qint64(7) << false << false;
        QTest::newRow("room for all but one byte, bytes") << qint64(28) << false << false;
        QTest::newRow("room for all, bytes") << qint64(29) << false << true;
        QTest::newRow("no room, text stream") << qint64(0) << true << false;
        QTest::newRow("room for a part, text stream") << qint64(12) << true << false;
        QTest::newRow("no bound, text stream") << qint64(-1) << true << true;
    }

    // The old file stays whole when the disk fills, the failure names the
    // copy and the reason, and no copy is left beside the file.
    void boundedDiskKeepsTheOldBytes()
    {
        QFETCH(qint64, iSpace);
        QFETCH(bool, bStream);
        QFETCH(bool, bSaved);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        const QByteArray baOld = "[Global]\nold=1\n";
        const QByteArray baNew = "[Global]\nnew=2\nmore=3\nlast=4\n";
        // Ties the content to the rows that use 28 and 29. Whoever changes baNew has to move those
        // rows with it.
        QCOMPARE(baNew.size(), 29);
        QVERIFY(writeFile(sFile, baOld));

        CSpace cSpace(iSpace);
        QString sError;
        bool bDone = false;
        if (bStream) {
            CSafeFile cFile(sFile);
            // Text leaves "\n" as a single byte on Linux, so the streamed bytes equal baNew and
            // both branches can share the checks below.
            QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Text));
            QTextStream cOut(&cFile);
            cOut << "[Global]\nnew=2\n" << "more=3\nlast=4\n";
            // QTextStream keeps text in a buffer of its own. Without the flush, commit() would run
            // before the text had reached cFile, and the status would not yet tell of a failed
            // write.
            cOut.flush();
            // A stream that has already failed skips commit(), so this case also covers a
            // CSafeFile that is opened, partly written and then destroyed without a commit.
            bDone = cOut.status() == QTextStream::Ok && cFile.commit();
            sError = cFile.errorString();
        } else {
            bDone = CSafeFile::saveBytes(sFile, baNew, sError);
        }
        QCOMPARE(bDone, bSaved);
        QCOMPARE(readFile(sFile), bSaved ? baNew : baOld);
        // Lists the whole folder instead of testing for one name, so a copy left under a different
        // or hidden name is found too. In the stream case cFile is already destroyed here, so its
        // cleanup is part of what is checked.
        QCOMPARE(QDir(cDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList("settings.ini"));
        // The reason is built with strerror at run time, as its wording depends on the locale. The
        // exact text is compared for saveBytes alone; the stream rows check just the result and
        // the files.
        if (!bSaved && !bStream)
            QCOMPARE(sError, "cannot write '" + sFile + ".saving': " + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }

    void permissions_data()
    {
        QTest::addColumn<int>("iBefore");
        QTest::addColumn<bool>("bPrivate");
        QTest::addColumn<int>("iAfter");
        // -1 means that no file exists before the save. 0644 is 0666 without the bits of the mask
        // 022 that permissions() sets, while a private file gets 0600 whatever stood there.
        QTest::newRow("new, shared") << -1 << false << 0644;
        QTest::newRow("new, private") << -1 << true << 0600;
        // 0640 differs from the 0644 that a newly made file would get under the same mask, so this
        // row can tell kept permissions from fresh ones.
        QTest::newRow("kept, shared") << 0640 << false << 0640;
        QTest::newRow("narrowed, private") << 0664 << true << 0600;
    }

    void permissions()
    {
        QFETCH(int, iBefore);
        QFETCH(bool, bPrivate);
        QFETCH(int, iAfter);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("colors.ini");
        if (iBefore >= 0) {
            QVERIFY(writeFile(sFile, "old"));
            // Sets the bits explicitly because the mode that writeFile() gives a new file depends
            // on the mask the test was started with.
            QCOMPARE(::chmod(QFile::encodeName(sFile).constData(), mode_t(iBefore)), 0);
        }
        // The mask belongs to the whole process, so it is fixed just around the save and put back
        // before the first check, which may return early.
        const mode_t iMask = ::umask(022);
        QString sError;
        const bool bSaved = CSafeFile::saveBytes(
            sFile, "new", sError, bPrivate ? CSafeFile::EAccess::Private : CSafeFile::EAccess::Shared);
        ::umask(iMask);
        QVERIFY2(bSaved, qPrintable(sError));
        QCOMPARE(mode(sFile), iAfter);
    }

    // The copy of a killed save is replaced, and a link to the file is
    // written through.
    void leftoversAndLinks()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("Lumetra.scp");
        QVERIFY(writeFile(sFile, "old"));
        QVERIFY(writeFile(sFile + ".saving", "a killed save"));
        const QString sLink = cDir.filePath("link.scp");
        QVERIFY(QFile::link(sFile, sLink));
        QString sError;
        // Saves through the link while a leftover stands beside the link's target, so the target
        // has to be found before the copy's name is chosen.
        QVERIFY2(CSafeFile::saveBytes(sLink, "newer", sError), qPrintable(sError));
        // Renaming a copy over the link itself would turn it into a regular file and leave the
        // target with its old bytes; this check and the next one catch both halves of that.
        QVERIFY(QFileInfo(sLink).isSymLink());
        QCOMPARE(readFile(sFile), QByteArray("newer"));
        QVERIFY(!QFile::exists(sFile + ".saving"));
    }

    void blockedCopyNameIsLeftAlone_data()
    {
        QTest::addColumn<QString>("sKind");
        // Each kind would go wrong under a plain open for writing: a pipe blocks until someone
        // reads it, a folder cannot be opened, a link or second name passes the bytes on to
        // another file, and a dangling link creates its target.
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nothing") << "dangling";
        QTest::newRow("file with a second name") << "hard link";
    }

    // Another program left something at the copy's usual name: every save
    // still goes through, beside it, and what stands there is not touched.
    void blockedCopyNameIsLeftAlone()
    {
        QFETCH(QString, sKind);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        const QString sCopy = sFile + ".saving";
        const QString sOther = cDir.filePath("other");
        QVERIFY(writeFile(sFile, "old"));
        if (sKind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(sCopy).constData(), 0600), 0);
        else if (sKind == "folder")
            QVERIFY(QDir().mkdir(sCopy) && writeFile(sCopy + "/inside", "inside"));
        else if (sKind == "link")
            QVERIFY(writeFile(sOther, "other") && QFile::link(sOther, sCopy));
        else if (sKind == "dangling")
            QVERIFY(QFile::link(sOther, sCopy));
        else
            QVERIFY(writeFile(sOther, "other")
                    && ::link(QFile::encodeName(sOther).constData(), QFile::encodeName(sCopy).constData()) == 0);
        // Describes what stands at the copy's name as one string: type and mode in octal, inode,
        // link target, the bytes of the other file and the folder's entries. The inode shows an
        // object that was removed and made again under the same name. The copy's name itself is
        // not opened for reading, as that would block on the pipe. Where "other" does not exist,
        // readFile() gives its marker both times, so the strings still match.
        const auto standing = [&] {
            struct stat cStat = {};
            if (::lstat(QFile::encodeName(sCopy).constData(), &cStat) != 0)
                return QString("nothing");
            return QString("%1 %2 %3 %4 %5")
                .arg(cStat.st_mode, 0, 8)
                .arg(cStat.st_ino)
                .arg(QFile::symLinkTarget(sCopy), QString::fromUtf8(readFile(sOther)),
                     QDir(sCopy).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).join(','));
        };
        const QString sBefore = standing();
        // System is needed for the pipe and the dangling link, which QDir otherwise leaves out of
        // the list.
        QStringList lstExpected = QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        // The second round shows that the first save left nothing behind that stops or changes the
        // next one.
        for (const QByteArray& baNew : {QByteArray("first"), QByteArray("second")}) {
            QString sError;
            QVERIFY2(CSafeFile::saveBytes(sFile, baNew, sError), qPrintable(sError));
            QCOMPARE(readFile(sFile), baNew);
            QCOMPARE(standing(), sBefore);
            QCOMPARE(QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                     lstExpected);
        }
        // A failing save has to clean up as well: its own copy goes, while the blocking object and
        // the bytes of the last good save stay.
        CSpace cFull(0);
        QString sError;
        QVERIFY(!CSafeFile::saveBytes(sFile, "third", sError));
        QCOMPARE(readFile(sFile), QByteArray("second"));
        QCOMPARE(standing(), sBefore);
        QCOMPARE(QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), lstExpected);
    }

    // Saves killed while the copy's usual name was taken leave copies of
    // names of their own: the next save removes them, but not one that a
    // save holds, nor a name no copy takes.
    void killedSavesOfOwnNamesAreRemoved()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        QVERIFY(writeFile(sFile, "old"));
        // The folder takes the usual name, so this save too has to use a name of its own.
        QVERIFY(QDir().mkdir(sFile + ".saving"));
        // These names have six letters or digits after ".saving-", and the final list expects them
        // to be gone.
        for (const char* pszLeft : {"AbC123", "zz9Q0x"})
            QVERIFY(writeFile(sFile + ".saving-" + pszLeft, "a killed save"));
        // Fits the same pattern of six, so the lock alone is what spares it. The lock lasts as
        // long as cHeld is open, which is why cHeld has to outlive the save; flock also conflicts
        // between two separate opens within one process.
        QFile cHeld(sFile + ".saving-Held00");
        QVERIFY(cHeld.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(cHeld.handle(), LOCK_EX | LOCK_NB), 0);
        // Near misses of the pattern: an underscore among six characters, seven letters, and five
        // letters.
        for (const char* pszOther : {"ab_c12", "notours", "short"})
            QVERIFY(writeFile(sFile + ".saving-" + pszOther, "not a copy"));
        QString sError;
        QVERIFY2(CSafeFile::saveBytes(sFile, "new", sError), qPrintable(sError));
        QCOMPARE(readFile(sFile), QByteArray("new"));
        // QDir sorts without regard to case by default, which puts Held00 between ab_c12 and
        // notours.
        QCOMPARE(QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 QStringList({"settings.ini", "settings.ini.saving", "settings.ini.saving-ab_c12",
                              "settings.ini.saving-Held00", "settings.ini.saving-notours",
                              "settings.ini.saving-short"}));
    }

    void namesAtTheLengthLimit_data()
    {
        QTest::addColumn<int>("iLength");
        QTest::addColumn<bool>("bBlocked");
        QTest::addColumn<QString>("sLetter");
        // Linux allows 255 bytes in a name. ".saving" takes 7, so 248 is the longest name that it
        // still fits and 249 is one too many. ".saving-" with six characters takes 14, which puts
        // the same edge between 241 and 242.
        for (const int iLength : {241, 242, 248, 249, 250, 255}) {
            for (const bool bBlocked : {false, true})
                QTest::newRow(qPrintable(QString("%1 bytes%2").arg(iLength).arg(bBlocked ? ", copy name blocked" : "")))
                    << iLength << bBlocked << "a";
        }
        // Two bytes a character: a cut copy name ends between characters.
        QTest::newRow("255 bytes of \u00e4") << 255 << false << QString::fromUtf8("\xc3\xa4");
        QTest::newRow("255 bytes of \u00e4, copy name blocked") << 255 << true << QString::fromUtf8("\xc3\xa4");
    }

    // A file whose name leaves no room for the copy's suffix is saved as
    // any other, and nothing is left beside it.
    void namesAtTheLengthLimit()
    {
        QFETCH(int, iLength);
        QFETCH(bool, bBlocked);
        QFETCH(QString, sLetter);
        QTemporaryDir cDir;
        const QString sExtension = ".scp";
        QString sName = sExtension;
        // Grows the name in front of the extension while another letter fits. With the two-byte
        // letter and 255, it stops at 254 bytes: 4 for ".scp" and 125 letters. The next step then
        // adds a single "a" for the odd byte; with a one-byte letter it adds none.
        while (QFile::encodeName(sName + sLetter).size() <= iLength)
            sName.prepend(sLetter);
        sName.prepend(QString(iLength - QFile::encodeName(sName).size(), QLatin1Char('a')));
        QCOMPARE(QFile::encodeName(sName).size(), iLength);
        const QString sFile = cDir.filePath(sName);
        QVERIFY(writeFile(sFile, "old"));
        QStringList lstBefore;
        if (bBlocked) {
            // Whatever name the usual copy takes, a folder stands there.
            for (int iCut = 0; iCut <= 8; ++iCut) {
                // iCut counts characters, not bytes. For the 255-byte name of two-byte letters, a
                // cut of 6 removes ".scp" and two letters, leaving 247 bytes, or 254 with the
                // suffix. A cut of 5 would give 256, which the next line skips as no folder can
                // have that name.
                QString sCopy = sName.left(sName.size() - iCut) + ".saving";
                if (QFile::encodeName(sCopy).size() <= 255)
                    QVERIFY(QDir().mkpath(cDir.filePath(sCopy)));
            }
        }
        // Taken after the blocking folders are made, so they count as expected entries.
        lstBefore = QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
        for (const QByteArray& baNew : {QByteArray("first"), QByteArray("second")}) {
            QString sError;
            QVERIFY2(CSafeFile::saveBytes(sFile, baNew, sError), qPrintable(sError));
            QCOMPARE(readFile(sFile), baNew);
            QCOMPARE(QDir(cDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), lstBefore);
        }
    }

    // Two saves of one file at once (two programs on one settings folder):
    // a commit puts its own whole bytes in place or fails, never the part
    // that the other one has written so far.
    void twoSavesAtOnce()
    {
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("settings.ini");
        QVERIFY(writeFile(sFile, "old"));
        const QByteArray baFirst(3000, 'a');
        const QByteArray baSecond(3000, 'b');
        CSafeFile cFirst(sFile);
        QVERIFY2(cFirst.open(QIODevice::WriteOnly), qPrintable(cFirst.errorString()));
        QCOMPARE(cFirst.write(baFirst), qint64(baFirst.size()));
        CSafeFile cSecond(sFile);
        // The second open may be refused or allowed; the test accepts both and goes on according
        // to the answer.
        const bool bSecondOpen = cSecond.open(QIODevice::WriteOnly);
        // Stops after 100 of 3000 bytes, so that a first commit which picked up the other save's
        // copy would show as a short or mixed file.
        if (bSecondOpen)
            QCOMPARE(cSecond.write(baSecond.left(100)), qint64(100));
        const bool bFirstSaved = cFirst.commit(baFirst);
        if (bFirstSaved)
            QCOMPARE(readFile(sFile), baFirst);
        else
            QCOMPARE(readFile(sFile), QByteArray("old"));
        if (bSecondOpen) {
            QCOMPARE(cSecond.write(baSecond.mid(100)), qint64(baSecond.size() - 100));
            if (cSecond.commit(baSecond))
                QCOMPARE(readFile(sFile), baSecond);
        }
        QVERIFY(readFile(sFile) == baFirst || readFile(sFile) == baSecond || readFile(sFile) == "old");
        // Both saves may not lose: either the first one commits or the second one could at least
        // be opened.
        QVERIFY(bFirstSaved || bSecondOpen);
    }

    void refusedTargets_data()
    {
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<QString>("sError");
        QTest::newRow("folder") << "folder" << "'%1' is not a regular file";
        QTest::newRow("read-only") << "read-only" << "'%1' is read-only";
        QTest::newRow("link to nothing") << "link" << "'%1' is a link to a file that does not exist";
    }

    void refusedTargets()
    {
        QFETCH(QString, sKind);
        QFETCH(QString, sError);
        QTemporaryDir cDir;
        const QString sFile = cDir.filePath("target");
        // The kernel lets root write to a read-only file, so in a run as root the refusal has to
        // come from the permission bits and not from a failed open.
        if (sKind == "folder")
            QVERIFY(QDir().mkdir(sFile));
        else if (sKind == "read-only")
            QVERIFY(writeFile(sFile, "old") && QFile::setPermissions(sFile, QFile::ReadOwner));
        else
            QVERIFY(QFile::link(cDir.filePath("nothing"), sFile));
        QString sSaid;
        QVERIFY(!CSafeFile::saveBytes(sFile, "new", sSaid));
        QCOMPARE(sSaid, sError.arg(sFile));
        if (sKind == "read-only")
            QCOMPARE(readFile(sFile), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(sFile + ".saving"));
    }

    // A real full disk: the bytes that the kernel takes and cannot keep.
    void fullTmpfsKeepsTheOldBytes()
    {
        QTemporaryDir cDir;
        const QString sMount = cDir.filePath("disk");
        QVERIFY(QDir().mkdir(sMount));
        // Mounting needs privileges that an ordinary run lacks, so the test is skipped there
        // instead of failing.
        if (::mount("tmpfs", QFile::encodeName(sMount).constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            QSKIP(qPrintable("a tmpfs cannot be mounted here: " + QString::fromLocal8Bit(std::strerror(errno))));
        // Declared after cDir and so destroyed before it: the disk is detached first, and the
        // temporary folder can then be removed. This also holds when a check returns early.
        // MNT_DETACH works even if a file on the disk is still open.
        struct CUnmount
        {
            QByteArray baPath;
            ~CUnmount() { ::umount2(baPath.constData(), MNT_DETACH); }
        } cUnmount{QFile::encodeName(sMount)};
        const QString sFile = sMount + "/colors.ini";
        const QByteArray baOld = "[Colors]\nkept=1\n";
        QVERIFY(writeFile(sFile, baOld));
        {
            QFile cFiller(sMount + "/filler");
            // Unbuffered passes each block straight to the kernel, so the loop ends at the first
            // block that does not fit. With a buffer, write() could report success for bytes the
            // disk has no room for.
            QVERIFY(cFiller.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray baBlock(4096, 'x');
            while (cFiller.write(baBlock) == baBlock.size()) {
            }
        }
        QString sError;
        // Even 1500 bytes need a page of their own on tmpfs, and the filler, closed but still on
        // the disk, has taken what was left.
        QVERIFY(!CSafeFile::saveBytes(sFile, QByteArray(1500, 'n'), sError));
        QVERIFY2(sError.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(sError));
        QCOMPARE(readFile(sFile), baOld);
        QVERIFY(!QFile::exists(sFile + ".saving"));
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
