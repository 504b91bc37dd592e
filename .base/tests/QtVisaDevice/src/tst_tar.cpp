/*
 * Exercises the tar writing and reading of QtFileTool on real folders and hand-built archives.
 * Archives it writes are taken apart by a small parser in this file and by GNU tar; archives for
 * extraction come from GNU tar, from the tool itself or from header builders that can set single
 * fields wrongly. Folder trees are compared as snapshots, and expected failures by the exact
 * messages a TraceCapture collects, so it has to exist before the call under test. Tests share the
 * names src, out.tar and target and count what they find there, so each test and data row needs an
 * empty folder to start from.
 */
#include "QtFileTool.h"

#include "CClock.h"
#include "TestFiles.h"
#include "TempFolderTest.h"
#include "TraceCapture.h"

#include <QBuffer>
#include <QDateTime>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

using namespace TestFiles;

namespace {

// Tar is laid out in units of this size: a header takes one block, and file data is filled up to
// whole blocks.
constexpr int s_iBlock = 512;

// An independent reading of archive bytes, so that the writer is checked
// against the format rather than against its own reader.
struct Entry
{
    QByteArray cName;
    // The type flag as a character: '0' for a file, '5' for a folder.
    char cType = 0;
    qint64 lSize = 0;
    QByteArray cHeader;
    QByteArray cData;    // the data blocks as stored, filling included
};

// Reads a fixed-width field up to its first NUL. A field used to its full width has no NUL and is
// returned whole.
QByteArray cString(const QByteArray& cHeader, int iAt, int iWidth)
{
    const QByteArray cField = cHeader.mid(iAt, iWidth);
    const int iNul = cField.indexOf('\0');
    return iNul < 0 ? cField : cField.left(iNul);
}

// Sums the header bytes as the format asks, counting the eight checksum bytes (148 to 155) as
// blanks. The result is therefore the same before and after the checksum is filled in. Bytes are
// taken as unsigned, so 0xE4 adds 228 and not -28.
quint32 headerSum(const QByteArray& cHeader)
{
    quint32 iSum = 0;
    for (int i = 0; i < s_iBlock; ++i)
        iSum += (i >= 148 && i < 156) ? quint32(' ') : quint32(quint8(cHeader.at(i)));
    return iSum;
}

// Size of the data blocks for a file: 0 stays 0, 1 gives 512, 512 stays 512 and 513 gives (513 +
// 511) / 512 = 2 blocks, 1024.
qint64 roundUp(qint64 lSize)
{
    return (lSize + s_iBlock - 1) / s_iBlock * s_iBlock;
}

// Entries up to the end mark; cRest receives everything from the end mark on.
QList<Entry> parse(const QByteArray& cArchive, QByteArray& cRest)
{
    QList<Entry> cEntries;
    int iAt = 0;
    // Stops at the first block of zeros, or when less than a whole header is left. An archive that
    // breaks off after an entry thus ends the loop too, with an empty cRest.
    while (iAt + s_iBlock <= cArchive.size() && cArchive.mid(iAt, s_iBlock) != QByteArray(s_iBlock, '\0')) {
        Entry cEntry;
        cEntry.cHeader = cArchive.mid(iAt, s_iBlock);
        cEntry.cName = cString(cEntry.cHeader, 0, 100);
        cEntry.cType = cEntry.cHeader.at(156);
        // Numbers are octal text. Text that is no number reads as 0 here, so tests compare the raw
        // field as well where its form matters.
        cEntry.lSize = cString(cEntry.cHeader, 124, 12).toLongLong(nullptr, 8);
        cEntry.cData = cArchive.mid(iAt + s_iBlock, int(roundUp(cEntry.lSize)));
        // An entry of 3 bytes at offset 0 puts the next header at 1024: one header block and one
        // data block.
        iAt += s_iBlock + int(roundUp(cEntry.lSize));
        cEntries.append(cEntry);
    }
    cRest = cArchive.mid(iAt);
    return cEntries;
}

// Fills a text with NULs to the width of its field. The text has to fit: longer text is not cut,
// and would shift all later fields when put into a header.
QByteArray field(const QByteArray& cText, int iWidth)
{
    return cText + QByteArray(iWidth - cText.size(), '\0');
}

// Writes seven octal digits and a NUL. Call it after any other change to the header, as the sum
// covers every other field; it can be repeated on a finished header because headerSum ignores the
// old value.
void setChecksum(QByteArray& cHeader)
{
    cHeader.replace(148, 8, QByteArray::number(headerSum(cHeader), 8).rightJustified(7, '0') + '\0');
}

// A header as a foreign tool might write it.
QByteArray makeHeader(const QByteArray& cName, char cType, qint64 lSize)
{
    // Fields not set below, such as the owner ids and names and the path prefix, stay zero.
    QByteArray cHeader(s_iBlock, '\0');
    cHeader.replace(0, 100, field(cName, 100));
    cHeader.replace(100, 8, field("0000644", 8));
    // Eleven octal digits and a closing NUL: 513 becomes 00000001001.
    cHeader.replace(124, 12, field(QByteArray::number(lSize, 8).rightJustified(11, '0'), 12));
    cHeader.replace(136, 12, field("14000000000", 12));
    cHeader[156] = cType;
    cHeader.replace(257, 6, field("ustar", 6));
    cHeader.replace(263, 2, "00");
    // Has to come last, since the sum covers the fields set above.
    setChecksum(cHeader);
    return cHeader;
}

// A complete entry: header, data and zero filling. 600 bytes of data take 512 + 1024 bytes, 424 of
// them filling; empty data gives the header alone.
QByteArray fileEntry(const QByteArray& cName, const QByteArray& cData)
{
    return makeHeader(cName, '0', cData.size()) + cData + QByteArray(int(roundUp(cData.size()) - cData.size()), '\0');
}

// The end mark of an archive, two blocks of zeros.
const QByteArray s_cEnd(2 * s_iBlock, '\0');

} // namespace

// Qt Test runs each private slot as a test; a slot with the suffix _data supplies the rows for the
// slot of the same name, which runs once for each row.
class TestTar : public TempFolderTest
{
    Q_OBJECT

private:
    // Runs GNU tar; its output and errors go to the log of the test.
    static bool runTar(const QStringList& pszArguments, QByteArray* pOutput = nullptr)
    {
        const QString sTar = QStandardPaths::findExecutable("tar");
        if (sTar.isEmpty()) {
            qWarning("GNU tar is not installed");
            return false;
        }
        QProcess cTar;
        cTar.start(sTar, pszArguments);
        // Waits without a time limit; false here also covers a program that could not be started.
        if (!cTar.waitForFinished(-1))
            return false;
        const QByteArray cErrors = cTar.readAllStandardError();
        if (!cErrors.isEmpty())
            qWarning("tar: %s", cErrors.constData());
        if (pOutput)
            *pOutput = cTar.readAllStandardOutput();
        // Any text on the error channel counts as failure, because tar can print a warning about
        // an archive and still exit with 0.
        return cTar.exitStatus() == QProcess::NormalExit && cTar.exitCode() == 0 && cErrors.isEmpty();
    }

    // A tree of every kind of entry the archive carries.
    void buildSampleTree(const QString& sRoot)
    {
        // A failing QVERIFY marks the test as failed but leaves just this helper; the calling slot
        // runs on.
        QVERIFY(write(sRoot + "/a.txt", "alpha"));
        QVERIFY(write(sRoot + "/empty.bin", QByteArray()));
        // The sizes 0, 512, 513 and 70000 cover no data, an exact block, one byte over and many
        // blocks.
        QVERIFY(write(sRoot + "/block.bin", pattern(512, 2)));
        QVERIFY(write(sRoot + "/Sub/b.txt", pattern(513, 3)));
        QVERIFY(write(sRoot + "/Sub/deeper/c d.bin", pattern(70000, 4)));
        // Comes back after extraction only if folders have entries of their own.
        QVERIFY(QDir().mkpath(sRoot + "/emptyfolder"));
    }

    // Archives a folder and returns the bytes, or nothing if createTar fails; parse then finds no
    // entries and the count checks of the callers fail. The file out.tar stays behind for tests
    // that extract it afterwards.
    QByteArray archiveOf(const QString& sFolder, const QString& sExclusions = QString())
    {
        QtFileTool cTool;
        const QString sArchive = path("out.tar");
        if (!cTool.createTar(sFolder, sArchive, sExclusions))
            return QByteArray();
        return read(sArchive);
    }

private slots:
    void writerLaysOutEntriesInOrder()
    {
        const QString sRoot = path("src");
        // Created before a.txt although it is expected after it, so the order in the archive
        // cannot come from the order of creation.
        QVERIFY(write(sRoot + "/sub/b.txt", "bravo"));
        QVERIFY(write(sRoot + "/a.txt", "abc"));
        const QDateTime cTime = QDateTime::fromSecsSinceEpoch(1700000000);
        QFile cA(sRoot + "/a.txt");
        // The time is fixed so that its header field can be compared below; setFileTime needs an
        // open file.
        QVERIFY(cA.open(QIODevice::ReadWrite) && cA.setFileTime(cTime, QFileDevice::FileModificationTime));
        cA.close();

        QByteArray cRest;
        const QList<Entry> cEntries = parse(archiveOf(sRoot), cRest);
        // Nothing follows the two end blocks; GNU tar, in contrast, fills its archives up to a
        // larger record size.
        QCOMPARE(cRest, s_cEnd);
        QCOMPARE(cEntries.size(), 3);
        // A folder comes before its contents. Extraction depends on this, as
        // fileEntryNeedsItsFolder shows.
        const QList<QByteArray> cNames { "a.txt", "sub", "sub/b.txt" };
        const QByteArray cTypes = "050";
        const QList<qint64> cSizes { 3, 0, 5 };
        for (int i = 0; i < cEntries.size(); ++i) {
            const Entry& cEntry = cEntries.at(i);
            QCOMPARE(cEntry.cName, cNames.at(i));
            QCOMPARE(cEntry.cType, cTypes.at(i));
            QCOMPARE(cEntry.lSize, cSizes.at(i));
            QCOMPARE(cEntry.cHeader.mid(100, 8), field("0000664", 8)); // folders too
            QCOMPARE(cEntry.cHeader.mid(124, 12), field(QByteArray::number(cSizes.at(i), 8).rightJustified(11, '0'), 12));
            QCOMPARE(cEntry.cHeader.mid(148, 8),
                     QByteArray::number(headerSum(cEntry.cHeader), 8).rightJustified(7, '0') + '\0');
            // Six bytes of magic and two of version. The NUL is added as a character because a
            // QByteArray made from a C string ends at its first NUL.
            QCOMPARE(cEntry.cHeader.mid(257, 8), QByteArray("ustar") + '\0' + "00");
            QCOMPARE(cString(cEntry.cHeader, 265, 32), QByteArray("root"));
            QCOMPARE(cString(cEntry.cHeader, 297, 32), QByteArray("root"));
        }
        // 1700000000 is 14524770400 in octal, which uses all eleven digits.
        QCOMPARE(cEntries.at(0).cHeader.mid(136, 12), field(QByteArray::number(1700000000, 8).rightJustified(11, '0'), 12));
        QCOMPARE(cEntries.at(0).cData, field("abc", s_iBlock));
    }

    // The sizes lie on both sides of a block boundary, where an error in the filling would show.
    void dataBlocksAndFilling_data()
    {
        QTest::addColumn<int>("iSize");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("one block") << 512;
        QTest::newRow("one byte over") << 513;
        QTest::newRow("many blocks") << 5000;
    }

    void dataBlocksAndFilling()
    {
        QFETCH(int, iSize);
        const QString sRoot = path("src");
        QVERIFY(write(sRoot + "/a.bin", pattern(iSize)));
        QVERIFY(write(sRoot + "/b.txt", "next")); // read right after the first entry

        QByteArray cRest;
        const QByteArray cArchive = archiveOf(sRoot);
        const QList<Entry> cEntries = parse(cArchive, cRest);
        // Two headers, the data of a.bin, one block for "next" and the end mark. For 513 bytes:
        // 1024 + 1024 + 512 + 1024 = 3584.
        QCOMPARE(cArchive.size(), int(2 * s_iBlock + roundUp(iSize) + s_iBlock + 2 * s_iBlock));
        QCOMPARE(cEntries.size(), 2);
        QCOMPARE(cEntries.at(0).cData.size(), int(roundUp(iSize)));
        QCOMPARE(cEntries.at(0).cData, pattern(iSize) + QByteArray(int(roundUp(iSize)) - iSize, '\0'));

        QtFileTool cTool;
        // Reads the out.tar that archiveOf left behind.
        QVERIFY(cTool.extractTar(path("out"), path("out.tar")));
        QCOMPARE(snapshot(path("out")), snapshot(sRoot));
        // The same archive read from memory.
        QBuffer cBuffer;
        // Has to precede open, since QBuffer ignores setData while it is open.
        cBuffer.setData(cArchive);
        QVERIFY(cBuffer.open(QIODevice::ReadOnly));
        QVERIFY(cTool.extractTar(path("memory"), cBuffer));
        QCOMPARE(snapshot(path("memory")), snapshot(sRoot));
    }

    // The name field holds 100 bytes and the writer keeps one for the closing NUL. Folder and
    // slash count as well: 50 + 1 + 48 = 99 is taken, 50 + 1 + 49 = 100 is refused.
    void namesOfUpTo99Characters_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<bool>("bTaken");
        QTest::newRow("99") << QString(99, 'n') << true;
        QTest::newRow("100") << QString(100, 'n') << false;
        QTest::newRow("99 with folder") << QString(50, 'd') + "/" + QString(48, 'f') << true;
        QTest::newRow("100 with folder") << QString(50, 'd') + "/" + QString(49, 'f') << false;
    }

    void namesOfUpTo99Characters()
    {
        QFETCH(QString, sName);
        QFETCH(bool, bTaken);
        QVERIFY(write(path("src/" + sName), "x"));
        TraceCapture cLog;
        QtFileTool cTool;
        QCOMPARE(cTool.createTar(path("src"), path("out.tar"), QString()), bTaken);
        if (!bTaken) {
            QCOMPARE(cLog.errors(), QStringList { "Cannot create archive file." });
            return;
        }
        QByteArray cRest;
        const QList<Entry> cEntries = parse(read(path("out.tar")), cRest);
        QVERIFY(!cEntries.isEmpty());
        // In the rows with a folder, the entry of the folder comes first and the file is last.
        QCOMPARE(cEntries.last().cName, sName.toLatin1());
    }

    void numbersThatOverflowTheirFieldFailTheEntry_data()
    {
        QTest::addColumn<qint64>("lSize");
        QTest::addColumn<qint64>("lTime");
        // 8 GiB is 8 to the power of 11, the first size that needs twelve octal digits; the field
        // has room for eleven and a NUL.
        QTest::newRow("file of 8 GiB") << (qint64(8) << 30) << qint64(1700000000);
        // One day before 1970, a negative number, which the octal digits of the field cannot
        // express.
        QTest::newRow("time before 1970") << qint64(10) << qint64(-86400);
    }

    void numbersThatOverflowTheirFieldFailTheEntry()
    {
        QFETCH(qint64, lSize);
        QFETCH(qint64, lTime);
        // Sorts before big.bin, so it is already in the archive when the second entry fails.
        QVERIFY(write(path("src/a.txt"), "first"));
        QFile cBig(path("src/big.bin"));
        QVERIFY(cBig.open(QIODevice::WriteOnly));
        QVERIFY(cBig.resize(lSize)); // sparse: no disk space taken
        // Set after the resize, because changing the size would renew the modification time.
        QVERIFY(cBig.setFileTime(QDateTime::fromSecsSinceEpoch(lTime), QFileDevice::FileModificationTime));
        cBig.close();

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.createTar(path("src"), path("out.tar"), QString()));
        QCOMPARE(cLog.errors(), (QStringList { "Invalid header length written for item 'big.bin'",
                                               "Cannot create archive file." }));
        // What was written stays; no partial header follows it.
        QByteArray cRest;
        const QList<Entry> cEntries = parse(read(path("out.tar")), cRest);
        QCOMPARE(cEntries.size(), 1);
        QCOMPARE(cEntries.at(0).cName, QByteArray("a.txt"));
        // Empty means that the end mark is absent too, so a failed archive does not look complete.
        QVERIFY(cRest.isEmpty());
    }

    void exclusions_data()
    {
        QTest::addColumn<QString>("sExclusions");
        QTest::addColumn<QStringList>("pszExpected");
        // In the expected order the files of a folder come before its subfolders, hence "log"
        // after "z.tar.log". As "log" is a plain name without a suffix, excluding the suffix log
        // leaves it and its contents in.
        const QStringList pszAll { "README", "x.log", "y.bak", "z.tar.log", "log", "log/inner.txt" };
        QTest::newRow("none") << "" << pszAll;
        QTest::newRow("log and bak with blanks")
            << " log ; bak " << QStringList { "README", "z.tar.log", "log", "log/inner.txt" };
        // The suffix is everything after the first dot: z.tar.log has the suffix tar.log, so it
        // goes here and stays where just log is excluded.
        QTest::newRow("complete suffix") << "tar.log" << QStringList { "README", "x.log", "y.bak", "log", "log/inner.txt" };
        QTest::newRow("suffixes are case-sensitive") << "LOG" << pszAll;
        // README has no suffix, so an empty item taken literally would match it; it has to stay.
        QTest::newRow("empty items exclude nothing") << "log;;" << QStringList { "README", "y.bak", "z.tar.log", "log", "log/inner.txt" };
    }

    void exclusions()
    {
        QFETCH(QString, sExclusions);
        QFETCH(QStringList, pszExpected);
        for (const char* pszName : { "README", "x.log", "y.bak", "z.tar.log", "log/inner.txt" })
            QVERIFY(write(path("src/") + pszName, pszName));

        QByteArray cRest;
        QStringList pszNames;
        for (const Entry& cEntry : parse(archiveOf(path("src"), sExclusions), cRest))
            pszNames.append(QString::fromLatin1(cEntry.cName));
        QCOMPARE(pszNames, pszExpected);
    }

    void onlyVisiblePlainEntriesAreArchived()
    {
        const QString sRoot = path("src");
        QVERIFY(write(sRoot + "/plain.txt", "p"));
        QVERIFY(write(sRoot + "/.hidden", "h"));
        // Has no leading dot itself, so it is left out only if the hidden folder is not entered.
        QVERIFY(write(sRoot + "/.hdir/inner", "i"));
        QVERIFY(write(path("outside/o.txt"), "o"));
        // Links are skipped even when they point to a file that is archived itself.
        QVERIFY(QFile::link(sRoot + "/plain.txt", sRoot + "/link.txt"));
        QVERIFY(QFile::link(path("outside"), sRoot + "/linkdir"));
        // Opening a pipe for reading blocks until there is a writer, so createTar has to skip it
        // by its type.
        QVERIFY(makeFifo(sRoot + "/fifo"));

        QByteArray cRest;
        const QList<Entry> cEntries = parse(archiveOf(sRoot), cRest);
        QCOMPARE(cEntries.size(), 1);
        QCOMPARE(cEntries.at(0).cName, QByteArray("plain.txt"));
    }

    void roundTripRestoresTheTree()
    {
        buildSampleTree(path("src"));
        // Outside ASCII, so writing and extracting have to agree on the encoding of names.
        QVERIFY(write(path("src/Sub/\u00e4 \u00f6.txt"), "Latin-1 name"));
        QtFileTool cTool;
        QVERIFY(cTool.createTar(path("src"), path("out.tar"), QString()));
        // Neither out nor out/inner exists yet; extractTar has to create the whole path.
        QVERIFY(cTool.extractTar(path("out/inner"), path("out.tar")));
        QCOMPARE(snapshot(path("out/inner")), snapshot(path("src")));
    }

    void gnuTarReadsOurArchives()
    {
        buildSampleTree(path("src"));
        QtFileTool cTool;
        QVERIFY(cTool.createTar(path("src"), path("out.tar"), QString()));

        // GNU tar sees the same entries, folders as folders (mode rw-rw-r--).
        QByteArray cListing;
        QVERIFY(runTar({ "-tvf", path("out.tar") }, &cListing));
        // Upper and lower case sort together, which puts emptyfolder before Sub.
        const QStringList pszExpected { "-rw-rw-r-- a.txt", "-rw-rw-r-- block.bin", "-rw-rw-r-- empty.bin",
                                        "drw-rw-r-- emptyfolder", "drw-rw-r-- Sub", "-rw-rw-r-- Sub/b.txt",
                                        "drw-rw-r-- Sub/deeper", "-rw-rw-r-- Sub/deeper/c d.bin" };
        const QStringList pszLines = QString::fromLatin1(cListing).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(pszLines.size(), pszExpected.size());
        for (int i = 0; i < pszLines.size(); ++i) {
            const QString& sExpected = pszExpected.at(i);
            // The first ten characters are type and mode, and the name starts at 11. Size and date
            // between them are not compared. Matching the end of the line also works for names
            // with blanks.
            QVERIFY2(pszLines.at(i).startsWith(sExpected.left(10) + " root/root ")
                         && pszLines.at(i).endsWith(" " + sExpected.mid(11)),
                     qPrintable(pszLines.at(i)));
        }

        QVERIFY(QDir().mkpath(path("gnu")));
        QVERIFY(runTar({ "-xf", path("out.tar"), "-C", path("gnu") }));
        // Folders carry mode 0664: let the owner enter them before comparing.
        QCOMPARE(QProcess::execute("chmod", { "-R", "u+rwX", path("gnu") }), 0);
        QCOMPARE(snapshot(path("gnu")), snapshot(path("src")));
    }

    void weReadGnuTarArchives()
    {
        const QString sRoot = path("src");
        buildSampleTree(sRoot);
        // A path past 100 characters is split into the prefix and name fields.
        const QString sLong = "Sub/" + QString(60, 'p') + "/" + QString(60, 'q') + "/long.txt";
        // The path has 134 characters, so extraction has to join prefix and name again. Our own
        // writer would refuse it.
        QVERIFY(write(sRoot + "/" + sLong, "long path"));
        // The format is named because GNU tar's own format has another magic, which extraction
        // rejects; see the row "old GNU magic".
        QStringList pszArguments { "--format=ustar", "-cf", path("gnu.tar"), "-C", sRoot };
        // Passing the entries instead of "." gives names such as a.txt without a leading "./".
        pszArguments += QDir(sRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY(runTar(pszArguments));

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(cTool.extractTar(path("out"), path("gnu.tar")));
        QCOMPARE(snapshot(path("out")), snapshot(sRoot));
        // A checksum mismatch would only warn, so this also checks that the checksums of GNU tar
        // are understood.
        QVERIFY(cLog.warnings().isEmpty());
    }

    void extractionRefusesEscapingNames_data()
    {
        QTest::addColumn<QByteArray>("cName");
        QTest::addColumn<char>("cType");
        QTest::newRow("parent") << QByteArray("../escaped") << '0';
        // Goes down one level and up two, so it leaves the target although it begins with a plain
        // folder name.
        QTest::newRow("parent below a folder") << QByteArray("sub/../../escaped") << '0';
        QTest::newRow("parent folder entry") << QByteArray("../escaped") << '5';
        QTest::newRow("absolute") << QByteArray("ABSOLUTE/escaped") << '0';
        QTest::newRow("empty") << QByteArray() << '0';
    }

    void extractionRefusesEscapingNames()
    {
        QFETCH(QByteArray, cName);
        QFETCH(char, cType);
        // The absolute name points into the folder of this test, where the snapshots would show a
        // file written there. The result has to fit the 100 bytes of the name field.
        cName.replace("ABSOLUTE", QFile::encodeName(path("")));
        QVERIFY(write(path("archive.tar"),
                      fileEntry("first.txt", "1") + (cType == '0' ? fileEntry(cName, "evil") : makeHeader(cName, '5', 0))
                          + s_cEnd));
        // Taken after the archive is written, so that the archive is in both snapshots.
        const auto cBefore = snapshot(root());

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.extractTar(path("target"), path("archive.tar")));
        QCOMPARE(cLog.errors(), (QStringList { "Invalid name.", "Cannot read from archive file." }));
        auto cAfter = snapshot(root());
        // Removes the two expected additions, the first file and the target folder. What remains
        // has to equal the earlier state, so a stray file anywhere below the root fails the test.
        QCOMPARE(cAfter.take("target/first.txt"), QByteArray("1"));
        QCOMPARE(cAfter.take("target"), QByteArray("<dir>"));
        QCOMPARE(cAfter, cBefore);
    }

    void extractionNeverWritesThroughLinks_data()
    {
        QTest::addColumn<QByteArray>("cName");
        QTest::addColumn<char>("cType");
        QTest::newRow("file below a linked folder") << QByteArray("linkdir/new.txt") << '0';
        QTest::newRow("folder below a linked folder") << QByteArray("linkdir/newdir") << '5';
        QTest::newRow("file that is a link") << QByteArray("linkfile") << '0';
        // The first part of the path, real, is a true folder and the link comes second, so
        // checking the first part alone is not enough.
        QTest::newRow("deeper link") << QByteArray("real/inner/new.txt") << '0';
    }

    void extractionNeverWritesThroughLinks()
    {
        QFETCH(QByteArray, cName);
        QFETCH(char, cType);
        QVERIFY(write(path("outside/kept.txt"), "kept"));
        QVERIFY(QDir().mkpath(path("target/real")));
        // The links are in the target before extraction starts; the archive itself holds none.
        QVERIFY(QFile::link(path("outside"), path("target/linkdir")));
        QVERIFY(QFile::link(path("outside"), path("target/real/inner")));
        QVERIFY(QFile::link(path("outside/kept.txt"), path("target/linkfile")));
        const QByteArray cEntry = cType == '0' ? fileEntry(cName, "overwritten") : makeHeader(cName, '5', 0);
        QVERIFY(write(path("archive.tar"), cEntry + s_cEnd));
        const auto cOutside = snapshot(path("outside"));

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.extractTar(path("target"), path("archive.tar")));
        // Checked first, as at(0) below needs a non-empty list.
        QCOMPARE(cLog.errors().size(), 2);
        QVERIFY2(cLog.errors().at(0).contains("symbolic link"), qPrintable(cLog.errors().at(0)));
        // Covers all rows: no new file or folder, and kept.txt still has its old content.
        QCOMPARE(snapshot(path("outside")), cOutside);
    }

    void malformedArchives_data()
    {
        QTest::addColumn<QByteArray>("cArchive");
        QTest::addColumn<QString>("sError");

        const QByteArray cFirst = fileEntry("first.txt", "1");
        const QByteArray cSecond = fileEntry("second.txt", pattern(600));
        // Works on a copy of a good header and renews the checksum, so that the changed field is
        // the one thing wrong in the row.
        auto withField = [](QByteArray cHeader, int iAt, const QByteArray& cValue) {
            cHeader.replace(iAt, cValue.size(), cValue);
            setChecksum(cHeader);
            return cHeader;
        };
        const QByteArray cHeader = makeHeader("second.txt", '0', 3);
        const QByteArray cData = field("abc", s_iBlock);

        // Both entries are complete; the missing end mark shows up as a header that cannot be
        // read.
        QTest::newRow("no end blocks") << cFirst + cSecond << "Incomplete header data structure.";
        QTest::newRow("header cut short") << cFirst + cSecond.left(300) << "Incomplete header data structure.";
        // The header announces 600 bytes, but just 100 follow it.
        QTest::newRow("data cut short") << cFirst + cSecond.left(s_iBlock + 100) << "Incomplete file data.";
        QTest::newRow("link entry") << cFirst + withField(cHeader, 156, "2") + s_cEnd << "Unknown type flag in header.";
        // One explicit NUL byte: an empty value would have length 0 and leave the old type in
        // place.
        QTest::newRow("no type") << cFirst + withField(cHeader, 156, QByteArray(1, '\0')) + s_cEnd
                                 << "Unknown type flag in header.";
        // Six characters with a blank in place of the NUL, so the magic field is filled
        // completely.
        QTest::newRow("old GNU magic") << cFirst + withField(cHeader, 257, "ustar ") + cData + s_cEnd
                                       << "This is not an 'ustar' header.";
        QTest::newRow("other version") << cFirst + withField(cHeader, 263, "01") + cData + s_cEnd
                                       << "'ustar' version is not 00.";
        // A well-formed number, so the sign has to be checked apart from the conversion.
        QTest::newRow("negative size") << cFirst + withField(cHeader, 124, field("-0000000003", 12)) + s_cEnd
                                       << "Invalid file size.";
        QTest::newRow("size not a number") << cFirst + withField(cHeader, 124, field("0000000x003", 12)) + cData + s_cEnd
                                           << "Invalid file size.";
    }

    void malformedArchives()
    {
        QFETCH(QByteArray, cArchive);
        QFETCH(QString, sError);
        QVERIFY(write(path("archive.tar"), cArchive));

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.extractTar(path("target"), path("archive.tar")));
        // The cause is reported first, then the general failure of the archive.
        QCOMPARE(cLog.errors(), (QStringList { sError, "Cannot read from archive file." }));
        // Entries before the fault are extracted.
        QCOMPARE(read(path("target/first.txt")), QByteArray("1"));
    }

    void wrongChecksumWarnsAndExtracts()
    {
        QByteArray cHeader = makeHeader("a.txt", '0', 3);
        const quint32 iSum = headerSum(cHeader);
        // Written after the true sum is taken. 17 is octal, and the warning shows it in decimal as
        // 15.
        cHeader.replace(148, 8, QByteArray("0000017") + '\0');
        QVERIFY(write(path("archive.tar"), cHeader + field("abc", s_iBlock) + s_cEnd));

        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(cTool.extractTar(path("target"), path("archive.tar")));
        QCOMPARE(cLog.warnings(), (QStringList { "Invalid check sum in header.", QString("  Expected: %1").arg(iSum),
                                                 "  Found: 15" }));
        QCOMPARE(read(path("target/a.txt")), QByteArray("abc"));
    }

    // A file entry does not create the folder it lies in; with the folder in place, the same
    // archive extracts into the same target.
    void fileEntryNeedsItsFolder()
    {
        QVERIFY(write(path("archive.tar"), fileEntry("nofolder/x.txt", "x") + s_cEnd));
        TraceCapture cLog;
        QtFileTool cTool;
        QVERIFY(!cTool.extractTar(path("target"), path("archive.tar")));
        // With an empty list, value(0) gives an empty string, so the comparison fails instead of
        // reading out of range.
        QCOMPARE(cLog.errors().value(0), QString("Cannot open target file for write."));

        QVERIFY(QDir().mkpath(path("target/nofolder")));
        QVERIFY(cTool.extractTar(path("target"), path("archive.tar")));
        QCOMPARE(read(path("target/nofolder/x.txt")), QByteArray("x"));
    }

    void argumentErrors()
    {
        QVERIFY(write(path("plain"), "not a folder"));
        QVERIFY(QDir().mkpath(path("src")));
        TraceCapture cLog;
        QtFileTool cTool;

        QVERIFY(!cTool.createTar(path("plain"), path("out.tar"), QString()));
        QCOMPARE(cLog.errors(), (QStringList { "Source path must denominate a directory.",
                                               "Current selection is :" + path("plain") }));
        // Messages add up in the capture, so it is emptied before each next case.
        cLog.clear();
        // The archive path names an existing folder, which cannot be opened as a file.
        QVERIFY(!cTool.createTar(path("src"), path("src"), QString()));
        QCOMPARE(cLog.errors(), QStringList { "Cannot open archive file for write." });
        cLog.clear();
        QVERIFY(!cTool.extractTar(path("target"), path("missing.tar")));
        QCOMPARE(cLog.errors(), QStringList { "Archive file does not exist." });
        cLog.clear();
        // An archive with nothing but the end mark, so the target path is the one thing that can
        // fail.
        QVERIFY(write(path("archive.tar"), s_cEnd));
        // plain is a file, so no folder can be created below it.
        QVERIFY(!cTool.extractTar(path("plain/target"), path("archive.tar")));
        QCOMPARE(cLog.errors(), QStringList { "The target path cannot be created." });
        cLog.clear();
        // A folder passes the check for existence and fails only at the opening.
        QVERIFY(!cTool.extractTar(path("target"), path("src")));
        QCOMPARE(cLog.errors(), QStringList { "Cannot open archive file for read." });
    }

    void progressRisesToTheEnd()
    {
        for (int i = 0; i < 20; ++i)
            QVERIFY(write(path("src/f%1.bin").arg(i), pattern(20000, i)));
        CClock::setScale(1e-6); // every 100 ms check finds the time passed
        QtFileTool cTool;
        QList<int> cReports;
        // No event loop runs in this test, so the reports have to arrive as direct calls while
        // createTar or extractTar is working.
        connect(&cTool, &QtFileTool::ProgressUpdate, this, [&](int iPercent, int iRemaining) {
            QCOMPARE(iRemaining, -1);
            cReports.append(iPercent);
        });

        QVERIFY(cTool.createTar(path("src"), path("out.tar"), QString()));
        // Also ensures that first and last below have a value to return.
        QVERIFY(cReports.size() > 10);
        QVERIFY(std::is_sorted(cReports.begin(), cReports.end()));
        // The last report lies from 90 to 99; 100 itself is not reported. Equal neighbours pass
        // the check for order.
        QVERIFY(cReports.first() >= 0 && cReports.last() < 100 && cReports.last() >= 90);

        // Extraction starts again from low values, which would break the order if the old reports
        // were kept.
        cReports.clear();
        QVERIFY(cTool.extractTar(path("out"), path("out.tar")));
        QVERIFY(cReports.size() > 10);
        QVERIFY(std::is_sorted(cReports.begin(), cReports.end()));
        QVERIFY(cReports.last() < 100 && cReports.last() >= 90);
    }
};

// Needs no display, as the tests use no windows.
QTEST_GUILESS_MAIN(TestTar)
#include "tst_tar.moc"
