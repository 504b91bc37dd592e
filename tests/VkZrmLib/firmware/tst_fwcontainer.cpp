/*
 * Checks how firmware ZIP containers are extracted into a folder, and how the temporary work
 * folder is chosen, created and removed. Archives come from two sources: writeArchive builds them
 * with minizip from Entry lists, and the InfoZip helpers run the external zip, zipnote and unzip
 * programs, which must be installed. The extraction tests put an archive into a fresh temporary
 * folder, call ExtractContainer, and compare its result, file list and error text with what then
 * lies on disk. The tests of the work folder change environment variables of the whole process, so
 * they must not run beside other code that reads them.
 */
#include "fwcontainer.h"
#include "fwworkfolder.h"
#include "infozip.h"

#include <zip.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// One entry for writeArchive. With bLink set, cData holds the path the link points to, as Unix ZIP
// archives store symbolic links. The name is handed to minizip as a C string and so ends at its
// first NUL byte.
struct Entry
{
    QByteArray cName;
    QByteArray cData;
    bool bLink = false;
};

// Writes a ZIP archive of the entries, deflated, each dated 2021-03-04 05:06:08 (ZIP times count in steps of 2 s).
bool writeArchive(const QString& sPath, const QList<Entry>& cEntries)
{
    zipFile pZip = zipOpen64(QFile::encodeName(sPath).constData(), APPEND_STATUS_CREATE);
    if (!pZip)
        return false;
    // After the first failure the && chain below skips the minizip calls for the remaining
    // entries, but the loop still runs out and the archive is closed.
    bool bOk = true;
    for (const Entry& cEntry : cEntries) {
        zip_fileinfo cInfo = {};
        // The fields run from seconds to year and the month counts from 0, so 2 is March. The 8
        // seconds are even, because an odd value would be rounded and the timestamp checks would
        // fail.
        cInfo.tmz_date = {8, 6, 5, 4, 2, 2021};
        // Made on Unix, so that the mode in the upper half of the attributes counts.
        const uLong iMadeBy = 3 << 8;
        // The upper 16 bits hold the Unix mode. An extractor that honours S_IFLNK would create a
        // link here, which is what staysInsideTheFolder tries to provoke.
        if (cEntry.bLink)
            cInfo.external_fa = uLong(S_IFLNK | 0777) << 16;
        // The negative window size asks zlib for a raw deflate stream without its own header, as
        // ZIP entries need.
        bOk = bOk
              && zipOpenNewFileInZip4(pZip, cEntry.cName.constData(), &cInfo, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, iMadeBy, 0)
                     == ZIP_OK
              && zipWriteInFileInZip(pZip, cEntry.cData.constData(), unsigned(cEntry.cData.size())) == ZIP_OK
              && zipCloseFileInZip(pZip) == ZIP_OK;
    }
    // zipClose stands first so that it runs even when an entry failed. It also writes the central
    // directory, without which the file is no complete archive.
    return zipClose(pZip, nullptr) == ZIP_OK && bOk;
}

QByteArray readFile(const QString& sPath)
{
    QFile cFile(sPath);
    // A file that cannot be opened reads as empty, so comparing with non-empty contents also
    // proves that the file exists.
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// Three firmware files apart in size and bytes.
const QList<QByteArray> s_cContents{QByteArray(3000, 'a'), QByteArray(1700, 'b') + "end", QByteArray(900, 'c')};

// Uses lstat because stat would follow the link and describe its target. A missing path gives
// false, so a caller must check separately that the file is there.
bool isLink(const QString& sPath)
{
    struct stat cStat;
    return lstat(QFile::encodeName(sPath).constData(), &cStat) == 0 && S_ISLNK(cStat.st_mode);
}

} // namespace

// Lets QFETCH and addColumn carry the entry lists in a QVariant. It must stand at global scope and
// before the first use of the type.
Q_DECLARE_METATYPE(QList<Entry>)

class TestFwContainer : public QObject
{
    Q_OBJECT

private slots:
    void reduceEntryName_data();
    void reduceEntryName();
    void extractsFilesInArchiveOrder();
    void staysInsideTheFolder();
    void folderEntryCreatesOnlyTheFolder();
    void entryLimit_data();
    void entryLimit();
    void rejectsWhatIsNoArchive();
    void namedContainers_data();
    void namedContainers();
    void namesWithoutAPlaceOfTheirOwn_data();
    void namesWithoutAPlaceOfTheirOwn();
    void refusesDamagedContainers_data();
    void refusesDamagedContainers();
    void extractsFromMemory();
    void baseFolder_data();
    void baseFolder();
    void workFolderIsPrivateAndRemoved();

private:
    // Shared by the data functions and the unzip checks, which use fixed file names in it. That
    // works because the slots run one after another and the helpers remove their files.
    QTemporaryDir m_cScratch;
};

void TestFwContainer::reduceEntryName_data()
{
    QTest::addColumn<QString>("sName");
    QTest::addColumn<QString>("sReduced");
    QTest::newRow("plain") << "fw/a.zrm" << "fw/a.zrm";
    QTest::newRow("parent") << "../x" << "x";
    QTest::newRow("absolute") << "/abs/x" << "abs/x";
    QTest::newRow("several slashes") << "//x" << "x";
    // Only what follows the last ".." part is left: "a/../../b/../c" becomes "c".
    QTest::newRow("last parent counts") << "a/../../b/../c" << "c";
    // The drive and the separator behind it go, but the inner backslash stays at this stage.
    // ExtractContainer treats it as a folder separator later, as the "backslash and slash" row
    // shows.
    QTest::newRow("drive letter") << "C:\\fw\\a.zrm" << "fw\\a.zrm";
    QTest::newRow("drive and parent") << "d:..\\..\\x" << "x";
    // Two dots count as a parent only when they make up a whole part of the path, so "..b" and
    // "c.." are ordinary names.
    QTest::newRow("dots in a name") << "a/..b/c.." << "a/..b/c..";
    QTest::newRow("only parent") << ".." << "";
    QTest::newRow("parent folder") << "../" << "";
    QTest::newRow("empty") << "" << "";
}

void TestFwContainer::reduceEntryName()
{
    QFETCH(QString, sName);
    QFETCH(QString, sReduced);
    QCOMPARE(QString::fromStdString(ReduceEntryName(sName.toStdString())), sReduced);
}

void TestFwContainer::extractsFilesInArchiveOrder()
{
    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("temp.bin");
    QVERIFY(writeArchive(sArchive, {{"second.zrm", QByteArray(5000, 'b')}, {"sub/first.zrm", "first"}}));

    // Both start with old contents to pin down the contract: files are appended to the caller's
    // list, while the error text is cleared on success.
    std::vector<std::string> cFiles{"kept"};
    std::string sError = "old";
    QVERIFY(ExtractContainer(sArchive.toStdString(), cDir.path().toStdString(), cFiles, sError));
    QCOMPARE(sError, std::string());

    const std::vector<std::string> cExpected{"kept", cDir.filePath("second.zrm").toStdString(),
                                             cDir.filePath("sub/first.zrm").toStdString()};
    QCOMPARE(cFiles, cExpected);
    QCOMPARE(readFile(cDir.filePath("second.zrm")), QByteArray(5000, 'b'));
    QCOMPARE(readFile(cDir.filePath("sub/first.zrm")), QByteArray("first"));
    // ZIP times carry no time zone, so the expected value is built as local time as well.
    QCOMPARE(QFileInfo(cDir.filePath("sub/first.zrm")).lastModified(),
             QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    // The folder "sub" has no entry of its own, so the extraction makes it, and other users must
    // get no write permission on it.
    QCOMPARE(QFileInfo(cDir.filePath("sub")).permissions() & QFileDevice::WriteOther, QFileDevice::Permissions());
}

void TestFwContainer::staysInsideTheFolder()
{
    // The target is a subfolder of the temporary one, so that an entry climbing out through "../x"
    // would land in cOuter, where the listing at the end finds it.
    QTemporaryDir cOuter;
    QVERIFY(QDir(cOuter.path()).mkdir("work"));
    const QString sWork = cOuter.filePath("work");
    const QString sArchive = cOuter.filePath("temp.bin");
    QVERIFY(writeArchive(sArchive, {{"../x", "parent"},
                                    {"/abs/x", "absolute"},
                                    {"lnk", cOuter.filePath("target").toUtf8(), true}}));

    std::vector<std::string> cFiles;
    std::string sError;
    QVERIFY(ExtractContainer(sArchive.toStdString(), sWork.toStdString(), cFiles, sError));

    QCOMPARE(cFiles.size(), size_t(3));
    QCOMPARE(readFile(sWork + "/x"), QByteArray("parent"));
    QCOMPARE(readFile(sWork + "/abs/x"), QByteArray("absolute"));
    // The link entry must become a regular file whose contents are the path it would have pointed
    // to.
    QVERIFY(!isLink(sWork + "/lnk"));
    QCOMPARE(readFile(sWork + "/lnk"), cOuter.filePath("target").toUtf8());
    // QDir::System makes the listing include broken links too, so a stray link to the absent
    // "target" would also show up.
    QCOMPARE(QDir(cOuter.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
             QStringList({"temp.bin", "work"}));
}

void TestFwContainer::folderEntryCreatesOnlyTheFolder()
{
    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("temp.bin");
    // A trailing slash marks a folder entry. It creates the folder but must not appear in the file
    // list, which is meant for files alone.
    QVERIFY(writeArchive(sArchive, {{"a/b/", ""}, {"a/b/c.zrm", "c"}}));

    std::vector<std::string> cFiles;
    std::string sError;
    QVERIFY(ExtractContainer(sArchive.toStdString(), cDir.path().toStdString(), cFiles, sError));
    QCOMPARE(cFiles, std::vector<std::string>{cDir.filePath("a/b/c.zrm").toStdString()});
    QVERIFY(QFileInfo(cDir.filePath("a/b")).isDir());
}

void TestFwContainer::entryLimit_data()
{
    QTest::addColumn<int>("iEntries");
    QTest::addColumn<bool>("bExtracted");
    QTest::newRow("at the limit") << int(FW_MAX_INSTALL_FILES) << true;
    QTest::newRow("one more") << int(FW_MAX_INSTALL_FILES) + 1 << false;
}

void TestFwContainer::entryLimit()
{
    QFETCH(int, iEntries);
    QFETCH(bool, bExtracted);
    QTemporaryDir cDir;
    // The archive lies beside the target rather than in it, since otherwise the check for an empty
    // folder could never hold.
    QVERIFY(QDir(cDir.path()).mkdir("work"));
    QList<Entry> cEntries;
    for (int i = 0; i < iEntries; ++i)
        cEntries.append({QByteArray::number(i) + ".zrm", "x"});
    const QString sArchive = cDir.filePath("temp.bin");
    QVERIFY(writeArchive(sArchive, cEntries));

    std::vector<std::string> cFiles;
    std::string sError;
    QCOMPARE(ExtractContainer(sArchive.toStdString(), cDir.filePath("work").toStdString(), cFiles, sError), bExtracted);
    QCOMPARE(int(cFiles.size()), bExtracted ? iEntries : 0);
    QCOMPARE(QDir(cDir.filePath("work")).isEmpty(), !bExtracted);
    // The 50 is spelled out in the text, so this expectation has to change together with
    // FW_MAX_INSTALL_FILES. The refused row reads "it holds 51 entries, more than 50".
    QCOMPARE(QString::fromStdString(sError),
             bExtracted ? QString() : QStringLiteral("it holds %1 entries, more than 50").arg(iEntries));
}

void TestFwContainer::rejectsWhatIsNoArchive()
{
    QTemporaryDir cDir;
    QFile cFile(cDir.filePath("temp.bin"));
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(QByteArray(300, 'z'));
    cFile.close();

    std::vector<std::string> cFiles;
    std::string sError;
    QVERIFY(!ExtractContainer(cFile.fileName().toStdString(), cDir.path().toStdString(), cFiles, sError));
    QCOMPARE(sError, std::string("it is no ZIP archive, or one cut short"));
    // A path that does not exist must fail as well, but its error text is left open here.
    QVERIFY(!ExtractContainer(cDir.filePath("missing").toStdString(), cDir.path().toStdString(), cFiles, sError));
    QVERIFY(cFiles.empty());
}

void TestFwContainer::namedContainers_data()
{
    InfoZip::addNamedRows(m_cScratch.path(), s_cContents);
}

// Sound archives whose entries either go each to a place of their own, whole, or
// refuse the archive before anything is written; an archive named "temp.bin" beside
// the folder stays as it was.
void TestFwContainer::namedContainers()
{
    QFETCH(InfoZip::Named, cNamed);
    QByteArray cReport;
    // Confirms first that unzip finds the archive whole, so that a refusal below comes from the
    // entry names and not from damaged data.
    QVERIFY2(InfoZip::unzipTestPasses(m_cScratch.path(), cNamed.cArchive, cReport), cReport.constData());
    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("temp.bin");
    QVERIFY(InfoZip::writeFile(sArchive, cNamed.cArchive));
    QVERIFY(QDir(cDir.path()).mkdir("files"));
    const QString sFolder = cDir.filePath("files");
    std::vector<std::string> cFiles;
    std::string sError;
    const bool bExtracted = ExtractContainer(sArchive.toStdString(), sFolder.toStdString(), cFiles, sError);
    // Stands before the branch so that it covers extracted and refused archives alike.
    QCOMPARE(readFile(sArchive), cNamed.cArchive);
    // An empty index list marks the rows that must be refused. They must leave neither files nor
    // folders behind.
    if (cNamed.cExtracted.isEmpty()) {
        QVERIFY(!bExtracted);
        QCOMPARE(QString::fromStdString(sError), cNamed.sReason);
        QVERIFY(cFiles.empty());
        QVERIFY(QDir(sFolder).isEmpty());
        return;
    }
    QVERIFY2(bExtracted, sError.c_str());
    std::vector<std::string> cExpected;
    for (int i = 0; i < cNamed.cPaths.size(); ++i) {
        cExpected.push_back((sFolder + "/" + cNamed.cPaths[i]).toStdString());
        // cPaths and cExtracted run in parallel: path i must hold the contents with index
        // cExtracted[i].
        QCOMPARE(readFile(sFolder + "/" + cNamed.cPaths[i]), s_cContents[cNamed.cExtracted[i]]);
    }
    QCOMPARE(cFiles, cExpected);
}

void TestFwContainer::namesWithoutAPlaceOfTheirOwn_data()
{
    QTest::addColumn<QList<Entry>>("cEntries");
    QTest::addColumn<QString>("sReason");
    QTest::newRow("same name after a dot part") << QList<Entry>{{"a.zrm", "1"}, {"./a.zrm", "2"}}
                                                << "entry \"./a.zrm\" goes to \"a.zrm\" like entry \"a.zrm\"";
    QTest::newRow("backslash and slash") << QList<Entry>{{"d/a.zrm", "1"}, {"d\\a.zrm", "2"}}
                                         << "entry \"d\\a.zrm\" goes to \"d/a.zrm\" like entry \"d/a.zrm\"";
    QTest::newRow("doubled slash") << QList<Entry>{{"d/a.zrm", "1"}, {"d//a.zrm", "2"}}
                                   << "entry \"d//a.zrm\" goes to \"d/a.zrm\" like entry \"d/a.zrm\"";
    // The conflict also counts in this order: "d/a.zrm" has already claimed "d" as a folder when
    // the file "d" comes up.
    QTest::newRow("file named like a folder on the way") << QList<Entry>{{"d/a.zrm", "1"}, {"d", "2"}}
                                                         << "entry \"d\" goes to \"d\" like a folder of entry \"d/a.zrm\"";
    QTest::newRow("folder entry twice") << QList<Entry>{{"d/", ""}, {"./d/", ""}}
                                        << "entry \"./d/\" goes to \"d\" like entry \"d/\"";
    // "x/.." reduces to an empty name, which leaves a file nowhere to go.
    QTest::newRow("file named only by parents") << QList<Entry>{{"a.zrm", "1"}, {"x/..", "2"}}
                                                << "entry \"x/..\" has no name left inside the folder";
    QTest::newRow("NUL byte") << QList<Entry>{{"a.zrm", "1"}, {"a.zrm#b", "2"}} << "entry #2 has a NUL byte in its name";
    // The whole name has 258 bytes, well below the 1023 allowed for a name, so it is the limit for
    // a single part that refuses it.
    QTest::newRow("part longer than a file name")
        << QList<Entry>{{"a.zrm", "1"}, {"d/" + QByteArray(256, 'p'), "2"}}
        << "entry \"d/" + QString(256, 'p') + "\" has a part of 256 bytes in its name, more than 255";
}

// What goes to no place of its own refuses the archive before anything is written.
void TestFwContainer::namesWithoutAPlaceOfTheirOwn()
{
    QFETCH(QList<Entry>, cEntries);
    QFETCH(QString, sReason);
    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("archive.zip");
    QVERIFY(writeArchive(sArchive, cEntries));
    // "#" stands for a NUL byte, which minizip does not write into a name.
    QByteArray cArchive = readFile(sArchive);
    // Both names are 7 bytes long, so the lengths and offsets recorded in the archive stay valid,
    // and the replacement reaches the local header as well as the central directory. The explicit
    // length keeps QByteArray from stopping at the NUL. Rows without "#" pass through unchanged.
    cArchive.replace("a.zrm#b", QByteArray("a.zrm\0b", 7));
    QVERIFY(InfoZip::writeFile(sArchive, cArchive));
    QVERIFY(QDir(cDir.path()).mkdir("files"));
    std::vector<std::string> cFiles;
    std::string sError;
    QVERIFY(!ExtractContainer(sArchive.toStdString(), cDir.filePath("files").toStdString(), cFiles, sError));
    QCOMPARE(QString::fromStdString(sError), sReason);
    QVERIFY(cFiles.empty());
    QVERIFY(QDir(cDir.filePath("files")).isEmpty());
}

void TestFwContainer::refusesDamagedContainers_data()
{
    InfoZip::addDamagedRows(m_cScratch.path());
}

// Each is refused as a whole, from a file and from memory alike: the entries
// extracted before the faulty one go again, with the folders made for them.
void TestFwContainer::refusesDamagedContainers()
{
    QFETCH(InfoZip::Damaged, cDamaged);
    QByteArray cReport;
    // Also fails when the archive is empty, so a zip program that is absent or fails shows up here
    // and not as a false refusal.
    QVERIFY2(InfoZip::judgedAsDescribed(m_cScratch.path(), cDamaged, cReport), cReport.constData());
    const QByteArray& cArchive = cDamaged.cArchive;
    const QString& sReason = cDamaged.sReason;

    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("temp.bin");
    QVERIFY(InfoZip::writeFile(sArchive, cArchive));
    QVERIFY(QDir(cDir.path()).mkdir("file") && QDir(cDir.path()).mkdir("memory"));
    // A refused container must leave the caller's list exactly as it was, including the entry
    // already in it.
    std::vector<std::string> cFiles{"kept"}, cFromMemory{"kept"};
    std::string sError, sMemoryError;
    // Declared outside the block so that the checks run after the file size limit is lifted.
    // Starting from true, a result that was never assigned would fail them.
    bool bFromFile = true, bFromMemory = true;
    {
        // Zero sets no limit. With 65536, "fw/stored.zrm" with its 5000 bytes still fits, but
        // "small.zrm" with 200000 does not, so the extraction fails after one file is written and
        // has to remove it and its folder. The archive itself is written before the limit applies.
        InfoZip::FileSizeLimit cLimit(cDamaged.lFileLimit);
        bFromFile = ExtractContainer(sArchive.toStdString(), cDir.filePath("file").toStdString(), cFiles, sError);
        bFromMemory = ExtractContainer(reinterpret_cast<const unsigned char*>(cArchive.constData()),
                                       size_t(cArchive.size()), cDir.filePath("memory").toStdString(), cFromMemory,
                                       sMemoryError);
    }
    QVERIFY(!bFromFile);
    QCOMPARE(QString::fromStdString(sError), sReason);
    QCOMPARE(cFiles, std::vector<std::string>{"kept"});
    QVERIFY(QDir(cDir.filePath("file")).isEmpty());
    QVERIFY(!bFromMemory);
    QCOMPARE(QString::fromStdString(sMemoryError), sReason);
    QCOMPARE(cFromMemory, std::vector<std::string>{"kept"});
    QVERIFY(QDir(cDir.filePath("memory")).isEmpty());
}

// The archive in memory gives what the same archive as a file gives; bytes that
// are no archive, and an archive cut short, give nothing.
void TestFwContainer::extractsFromMemory()
{
    QTemporaryDir cDir;
    const QString sArchive = cDir.filePath("temp.bin");
    QVERIFY(writeArchive(sArchive, {{"second.zrm", QByteArray(5000, 'b')}, {"../sub/first.zrm", "first"}}));
    const QByteArray cArchive = readFile(sArchive);
    // Makes the target folder and extracts into it. For "bad" the folder exists from the second
    // call on, and the failing mkdir is ignored.
    const auto extract = [&](const QByteArray& cBytes, const QString& sFolder, std::vector<std::string>& cFiles) {
        QDir(cDir.path()).mkdir(sFolder);
        std::string sError;
        return ExtractContainer(reinterpret_cast<const unsigned char*>(cBytes.constData()), size_t(cBytes.size()),
                                cDir.filePath(sFolder).toStdString(), cFiles, sError);
    };

    std::vector<std::string> cFiles;
    QVERIFY(extract(cArchive, "mem", cFiles));
    const std::vector<std::string> cExpected{cDir.filePath("mem/second.zrm").toStdString(),
                                             cDir.filePath("mem/sub/first.zrm").toStdString()};
    QCOMPARE(cFiles, cExpected);
    QCOMPARE(readFile(cDir.filePath("mem/second.zrm")), QByteArray(5000, 'b'));
    QCOMPARE(readFile(cDir.filePath("mem/sub/first.zrm")), QByteArray("first"));
    QCOMPARE(QFileInfo(cDir.filePath("mem/sub/first.zrm")).lastModified(),
             QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));

    // The end record of an archive without a comment takes 22 bytes, so cutting 30 removes it
    // whole together with the tail of the central directory.
    for (const QByteArray& cBad : {QByteArray(), QByteArray(300, 'z'), cArchive.left(cArchive.size() - 30)}) {
        std::vector<std::string> cNone;
        QVERIFY2(!extract(cBad, "bad", cNone), qPrintable(QString::number(cBad.size())));
        QVERIFY(cNone.empty());
        QVERIFY(QDir(cDir.filePath("bad")).isEmpty());
    }
}

void TestFwContainer::baseFolder_data()
{
    QTest::addColumn<QByteArray>("cTemp");
    QTest::addColumn<QByteArray>("cTmp");
    QTest::addColumn<QString>("sBase");
    QTest::newRow("TEMP first") << QByteArray("/t1") << QByteArray("/t2") << "/t1";
    // A null QByteArray stands for a variable that is not set, which differs from one set to an
    // empty text.
    QTest::newRow("TMP") << QByteArray() << QByteArray("/t2") << "/t2";
    QTest::newRow("neither") << QByteArray() << QByteArray() << "/tmp";
    QTest::newRow("backslashes") << QByteArray("\\work\\tmp") << QByteArray() << "/work/tmp";
}

void TestFwContainer::baseFolder()
{
    QFETCH(QByteArray, cTemp);
    QFETCH(QByteArray, cTmp);
    QFETCH(QString, sBase);
    const QByteArray cOldTemp = qgetenv("TEMP");
    const QByteArray cOldTmp = qgetenv("TMP");
    // The test tells null from empty, so the variable is truly removed for the null rows and the
    // fallback to TMP or "/tmp" is reached.
    cTemp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", cTemp);
    cTmp.isNull() ? qunsetenv("TMP") : qputenv("TMP", cTmp);
    const QString sFound = QString::fromStdString(CFwWorkFolder::BaseFolder());
    qputenv("TEMP", cOldTemp);
    qputenv("TMP", cOldTmp);
    QCOMPARE(sFound, sBase);
}

void TestFwContainer::workFolderIsPrivateAndRemoved()
{
    QTemporaryDir cBase;
    // Makes the new work folder land below cBase, where the test can check its parent.
    qputenv("TEMP", cBase.path().toUtf8());
    QString sFirst;
    {
        CFwWorkFolder cFolder;
        QVERIFY(!cFolder.IsValid());
        QVERIFY(cFolder.Create());
        sFirst = QString::fromStdString(cFolder.Path());
        QCOMPARE(QFileInfo(sFirst).absolutePath(), QFileInfo(cBase.path()).absoluteFilePath());
        struct stat cStat;
        QCOMPARE(stat(cFolder.Path().c_str(), &cStat), 0);
        // The mask drops the file type bits. What remains must give access to the owner alone,
        // whatever the umask.
        QCOMPARE(cStat.st_mode & 0777, mode_t(0700));
        QCOMPARE(QString::fromStdString(cFolder.BinFilePath()), sFirst + "/temp.bin");

        // What is inside goes with the folder, what a link points to stays.
        QVERIFY(QDir(sFirst).mkpath("a/b"));
        QFile cFile(sFirst + "/a/b/c");
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.close();
        // cBase contains the work folder itself, so a removal that followed this link would wipe
        // the base folder too.
        QVERIFY(QFile::link(cBase.path(), sFirst + "/a/up"));

        // A second Create on the same object removes the first folder with its contents and makes
        // another under a new path.
        QVERIFY(cFolder.Create());
        QVERIFY(!QFileInfo::exists(sFirst));
        QVERIFY(QFileInfo::exists(cBase.path()));
        QVERIFY(QString::fromStdString(cFolder.Path()) != sFirst);
        // Now names the second folder, whose removal is left to the destructor at the end of this
        // block and checked after it.
        sFirst = QString::fromStdString(cFolder.Path());
    }
    QVERIFY(!QFileInfo::exists(sFirst));
    qunsetenv("TEMP");
}

QTEST_GUILESS_MAIN(TestFwContainer)
#include "tst_fwcontainer.moc"
