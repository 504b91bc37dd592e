// The waveform file object's own operations and the tag reader.
#include "BufferedIO.h"
#include "TraceCapture.h"
#include "VkFileIO.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <cstring>

// The tests share nothing but the trace, which is cleared before each test and data row. Files go
// into temporary folders local to a test, so their order does not matter.
class TestVkFileIO : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cTrace.clear(); }

    void userBreakOrder();
    void errorTextIsTakenOnce();
    void targetTypes();
    void byteSwap_data();
    void byteSwap();
    void exportFile();
    void exportRefusalsKeepOldFile_data();
    void exportRefusalsKeepOldFile();
    void exportToFullDisk();
    void fileListOrder();
    void largeTestFile_data();
    void largeTestFile();

    void readContent_data();
    void readContent();
    void contentLimit();
    void dumpAndCopy_data();
    void dumpAndCopy();

private:
    TraceCapture m_cTrace;
};

// Sets one source of a break at a time: the second flag, the first flag, then the object's own
// cancel(). The flags are read anew at each check, so clearing a flag withdraws its break.
void TestVkFileIO::userBreakOrder()
{
    VkFileIO cFile;
    QVERIFY(!cFile.checkUserBreak());
    std::atomic<bool> bFirst{ false };
    std::atomic<bool> bSecond{ false };
    // The object keeps the addresses, so both flags have to live until they are detached or the
    // object is no longer used.
    cFile.setAbortFlags(&bFirst, &bSecond);
    QVERIFY(!cFile.checkUserBreak());
    bSecond = true;
    QVERIFY(cFile.checkUserBreak());
    bSecond = false;
    bFirst = true;
    QVERIFY(cFile.checkUserBreak());
    bFirst = false;
    cFile.cancel();
    QVERIFY(cFile.checkUserBreak());
    // Detaching the flags does not undo cancel(); the request stays with the object.
    cFile.setAbortFlags(nullptr, nullptr);
    QVERIFY(cFile.checkUserBreak());
}

void TestVkFileIO::errorTextIsTakenOnce()
{
    // No operation stores a text here; the object starts with none.
    VkFileIO cFile;
    QCOMPARE(cFile.getErrorText(), QString());
    QCOMPARE(cFile.getErrorText(), QString());
}

// One type has a target of its own and the other six share the value 1. The numbers are pinned as
// integers, so reordering the enum would show up here.
void TestVkFileIO::targetTypes()
{
    QCOMPARE(VkFileIO::getTargetWvType(VkFileIO::WV_DYK), VkFileIO::WV_TARGET_DYK);
    QCOMPARE(int(VkFileIO::WV_TARGET_DYK), 3);
    for (const VkFileIO::E_WV_TYPE eType : { VkFileIO::WV_UNKNOWN, VkFileIO::WV_UBRO, VkFileIO::WV_KUX,
                                             VkFileIO::WV_UXE, VkFileIO::WV_YQ300, VkFileIO::WV_KUX_MSEG })
        QCOMPARE(int(VkFileIO::getTargetWvType(eType)), 1);
}

void TestVkFileIO::byteSwap_data()
{
    QTest::addColumn<QByteArray>("cIn");
    QTest::addColumn<int>("iLength");
    QTest::addColumn<QByteArray>("cOut");
    // The arrays are longer than the length passed in, here and in the next row, so that a swap
    // reaching past iLength would be noticed. With an odd length the middle byte stays where it
    // is.
    QTest::newRow("1 byte") << QByteArray("\x01\x02", 2) << 1 << QByteArray("\x01\x02", 2);
    QTest::newRow("3 bytes") << QByteArray("\x01\x02\x03\x09", 4) << 3 << QByteArray("\x03\x02\x01\x09", 4);
    QTest::newRow("4 bytes") << QByteArray("\x01\x02\x03\x04", 4) << 4 << QByteArray("\x04\x03\x02\x01", 4);
    QTest::newRow("0 bytes") << QByteArray("\x01\x02", 2) << 0 << QByteArray("\x01\x02", 2);
}

void TestVkFileIO::byteSwap()
{
    QFETCH(QByteArray, cIn);
    QFETCH(int, iLength);
    QFETCH(QByteArray, cOut);
    // data() detaches cIn from the row's stored bytes, so the swap works on a private copy.
    VkFileIO().ByteSwap(cIn.data(), iLength);
    QCOMPARE(cIn, cOut);
}

void TestVkFileIO::exportFile()
{
    QTemporaryDir cDir;
    const QString sPath = cDir.filePath("iq.ibn");
    QVERIFY(VkFileIO().SaveIQAsIbn(sPath, { 1.0f }, { -0.5f }, 250000, 7));
    QFile cFile(sPath);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    const QByteArray cBytes = cFile.readAll();
    QCOMPARE(cBytes.size(), 56);
    QCOMPARE(qFromLittleEndian<quint32>(cBytes.constData()), 40u);
    QCOMPARE(qFromLittleEndian<qint32>(cBytes.constData() + 4), 1);
    QCOMPARE(cBytes.mid(8, 4), QByteArray("V&K\0", 4));
    QCOMPARE(cBytes.mid(12, 8), QByteArray(8, '\0'));
    QCOMPARE(qFromLittleEndian<qint32>(cBytes.constData() + 20), 7);
    double dValueA = 0;
    // The eight bytes are first read as an integer, which settles the byte order, and the bits are
    // then copied into the double. A pointer cast would depend on the host's byte order and on
    // alignment.
    const quint64 iBits = qFromLittleEndian<quint64>(cBytes.constData() + 28);
    std::memcpy(&dValueA, &iBits, sizeof dValueA);
    QCOMPARE(dValueA, 250000.0);
    // The samples are stored with the high byte first, unlike the header's numbers: 1.0 is
    // 3FF0000000000000 and -0.5 is BFE0000000000000.
    QCOMPARE(cBytes.mid(40, 8), QByteArray::fromHex("3FF0000000000000"));
    QCOMPARE(cBytes.mid(48, 8), QByteArray::fromHex("BFE0000000000000"));
}

void TestVkFileIO::exportRefusalsKeepOldFile_data()
{
    QTest::addColumn<int>("iI");
    QTest::addColumn<int>("iQ");
    QTest::addColumn<QString>("sError");
    QTest::newRow("3 and 4") << 3 << 4 << "I and Q data array dimensions disagree.";
    QTest::newRow("empty") << 0 << 0 << "I and Q data array size is zero.";
}

// The arrays have to be checked before the destination is opened for writing, since opening it
// would already empty the old file.
void TestVkFileIO::exportRefusalsKeepOldFile()
{
    QFETCH(int, iI);
    QFETCH(int, iQ);
    QFETCH(QString, sError);
    QTemporaryDir cDir;
    const QString sPath = cDir.filePath("old.ibn");
    QFile cOld(sPath);
    QVERIFY(cOld.open(QIODevice::WriteOnly));
    cOld.write("old contents");
    cOld.close();
    QVERIFY(!VkFileIO().SaveIQAsIbn(sPath, QVector<float>(iI, 1.0f).toList(), QVector<float>(iQ, 1.0f).toList(), 1, 2));
    QCOMPARE(m_cTrace.texts(Tracer::LevelFile), QStringList(sError));
    QVERIFY(cOld.open(QIODevice::ReadOnly));
    QCOMPARE(cOld.readAll(), QByteArray("old contents"));

    QVERIFY(!VkFileIO().SaveIQAsIbn(cDir.filePath("no/such/folder.ibn"), { 1.0f }, { 1.0f }, 1, 2));
    // The message of the first refusal is still in the trace, so the new one is the last.
    QCOMPARE(m_cTrace.texts(Tracer::LevelFile).last(), QString("Cannot open destination file."));
}

void TestVkFileIO::exportToFullDisk()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full on this system");
    // The device opens normally and fails on writing, hence the message about writing and not the
    // one about opening. 5000 samples of 16 bytes make about 80 kB, so the data does not just sit
    // in a small buffer.
    QVERIFY(!VkFileIO().SaveIQAsIbn("/dev/full", QVector<float>(5000, 0.25f).toList(),
                                    QVector<float>(5000, 0.5f).toList(), 1, 2));
    QCOMPARE(m_cTrace.texts(Tracer::LevelFile), QStringList("Cannot write destination file."));
}

void TestVkFileIO::fileListOrder()
{
    QTemporaryDir cDir;
    const QString sRoot = cDir.path();
    QVERIFY(QDir(sRoot).mkpath("sub"));
    // The sizes are chosen so that the expected sum 3 + 5 + 7 = 15 comes from the three visible
    // files alone; counting a hidden file or a link would change it.
    const struct { const char* pszName; int iSize; } aFiles[] = {
        { "b.wv", 3 }, { "A.wv", 5 }, { "sub/c.wv", 7 }, { ".hidden", 11 }, { "sub/.hidden.wv", 13 },
    };
    for (const auto& cFile : aFiles) {
        QFile cNew(sRoot + "/" + cFile.pszName);
        QVERIFY(cNew.open(QIODevice::WriteOnly));
        cNew.write(QByteArray(cFile.iSize, 'x'));
    }
    // One link to a file and one to a folder: neither may be listed, or A.wv and sub/c.wv would be
    // counted twice.
    QVERIFY(QFile::link(sRoot + "/A.wv", sRoot + "/link.wv"));
    QVERIFY(QFile::link(sRoot + "/sub", sRoot + "/linked-folder"));

    // An entry already in the list has to survive, as new paths are appended, while the size is
    // set afresh and not added to.
    QStringList pszFiles{ "kept" };
    qint64 lSize = -1;
    QVERIFY(VkFileIO::createFileList(pszFiles, lSize, sRoot));
    // Files of subfolders come before those of the folder itself, and within a folder the names
    // are sorted.
    QCOMPARE(pszFiles, (QStringList{ "kept", sRoot + "/sub/c.wv", sRoot + "/A.wv", sRoot + "/b.wv" }));
    QCOMPARE(lSize, qint64(15));

    // A missing folder is no error; it counts as empty.
    QVERIFY(VkFileIO::createFileList(pszFiles, lSize, sRoot + "/missing"));
    QCOMPARE(lSize, qint64(0));
}

void TestVkFileIO::largeTestFile_data()
{
    QTest::addColumn<QString>("sPlanted"); // what waits under the name "test.txt"
    QTest::newRow("nothing") << "";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link to another file") << "link";
}

// The test file gets a name of its own in the temporary folder: nothing there is
// written through, and the file goes with its owner.
void TestVkFileIO::largeTestFile()
{
    QFETCH(QString, sPlanted);
    QTemporaryDir cFolder;
    QVERIFY(cFolder.isValid());
    const QByteArray baTmpDir = qgetenv("TMPDIR");
    // QTemporaryFile takes its folder from TMPDIR on Unix, so the test can see everything that
    // lands there.
    qputenv("TMPDIR", QFile::encodeName(cFolder.path()));
    // A failed QVERIFY returns from the function at once; the guard puts the variable back on that
    // path too. A null array means that it was not set before, which differs from being set to
    // nothing.
    const auto cRestore = qScopeGuard([&baTmpDir]() {
        if (baTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", baTmpDir);
    });
    const QDir cTemp(cFolder.path());
    const QString sFixed = cTemp.filePath("test.txt");
    const QString sTarget = cTemp.filePath("target");
    const auto contents = [](const QString& sPath) {
        QFile cFile(sPath);
        return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
    };
    {
        // In the rows "nothing" and "link" the kept text goes into "target"; the first of them
        // leaves test.txt absent.
        QFile cFile(sPlanted == "file" ? sFixed : sTarget);
        QVERIFY(cFile.open(QIODevice::WriteOnly) && cFile.write("kept") == 4);
    }
    if (sPlanted == "link")
        QVERIFY(QFile::link(sTarget, sFixed));

    QString sWritten;
    {
        QTemporaryFile cFile;
        QVERIFY(createLargeTestFile(cFile));
        sWritten = cFile.fileName();
        QCOMPARE(QFileInfo(sWritten).absolutePath(), cTemp.absolutePath());
        QVERIFY(QFileInfo(sWritten).fileName() != "test.txt");
        // The file is read by name while cFile is still open, so createLargeTestFile() has to have
        // flushed its data by then.
        const QList<QByteArray> cLines = contents(sWritten).split('\n');
        // 100 lines, each ended by a line feed, split into 101 parts with an empty last one. The
        // numbers run from 0 to 99, which is 0x0063.
        QCOMPARE(cLines.size(), 101);
        QCOMPARE(cLines.first(), QByteArray("0x0000    0x0000"));
        QCOMPARE(cLines.at(99), QByteArray("0x0063    0x0063"));
        QCOMPARE(cLines.at(100), QByteArray());
    }
    // The QTemporaryFile went out of scope above and removed its file.
    QVERIFY(!QFileInfo::exists(sWritten));
    // In the "link" row this shows that nothing was written through the link into its target.
    QCOMPARE(contents(sPlanted == "file" ? sFixed : sTarget), QByteArray("kept"));
}

void TestVkFileIO::readContent_data()
{
    QTest::addColumn<QByteArray>("cBytes");   // from just behind the colon
    QTest::addColumn<char>("cDelimiter");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<QString>("sContent");
    QTest::addColumn<bool>("bTagEnd");
    QTest::addColumn<int>("iBytes");
    QTest::addColumn<QByteArray>("cRest");    // what the stream still holds

    // Leading blanks are skipped and not counted: 8 characters plus the brace make 9.
    QTest::newRow("TYPE with blanks") << QByteArray("   KUX-WV,0}x") << '}' << true << "KUX-WV,0" << true << 9
                                      << QByteArray("x");
    QTest::newRow("empty COMMENT") << QByteArray("}") << '}' << true << "" << true << 1 << QByteArray();
    QTest::newRow("waveform header") << QByteArray("#\x01\x02") << '#' << true << "" << false << 1
                                     << QByteArray("\x01\x02");
    // A line feed behind some content ends it and is counted, but the tag itself is still open, so
    // bTagEnd stays false. As the first character it becomes part of the content, as in the next
    // row.
    QTest::newRow("ended by a line feed") << QByteArray("AB\ncd}") << '}' << true << "AB" << false << 3
                                          << QByteArray("cd}");
    QTest::newRow("line feed first") << QByteArray("\nAB}") << '}' << true << "\nAB" << true << 4 << QByteArray();
    // With no content before the data end the call fails and still reports a count of 1. After
    // some content, as in "100", the data end closes it successfully, without a tag end.
    QTest::newRow("data end after the colon") << QByteArray() << '}' << false << "" << false << 1 << QByteArray();
    QTest::newRow("data end after blanks") << QByteArray("   ") << '}' << false << "" << false << 1 << QByteArray();
    QTest::newRow("data end after digits") << QByteArray("100") << '}' << true << "100" << false << 3 << QByteArray();
    QTest::newRow("byte 0x7E ends") << QByteArray("ab~c}") << '}' << true << "ab" << false << 3 << QByteArray("c}");
    // With ';' as the delimiter a list can be read piece by piece; the count of 4 covers "0:1" and
    // the ';'.
    QTest::newRow("stop character") << QByteArray(" 0:1;2:0}") << ';' << true << "0:1" << false << 4
                                    << QByteArray("2:0}");
}

void TestVkFileIO::readContent()
{
    QFETCH(QByteArray, cBytes);
    QFETCH(char, cDelimiter);
    QFETCH(bool, bOk);
    QFETCH(QString, sContent);
    QFETCH(bool, bTagEnd);
    QFETCH(int, iBytes);
    QFETCH(QByteArray, cRest);
    QDataStream cStream(cBytes);
    // The outputs start with values that differ from the expected ones, so a variable the reader
    // leaves untouched is noticed.
    QString sRead = "old";
    bool bEnd = !bTagEnd;
    int iCount = -1;
    QCOMPARE(VkFileIO::readTagContentUntilChar(cStream, sRead, cDelimiter, bEnd, iCount), bOk);
    QCOMPARE(iCount, iBytes);
    if (bOk) {
        QCOMPARE(sRead, sContent);
        QCOMPARE(bEnd, bTagEnd);
    }
    QByteArray cLeft(cBytes.size(), '\0');
    // readRawData() returns the number of bytes it got, or -1 on an error, which is taken as
    // nothing left.
    cLeft.truncate(qMax(0, cStream.readRawData(cLeft.data(), cLeft.size())));
    QCOMPARE(cLeft, cRest);
    // The failing rows are silent as well: running out of data is told by the return value alone.
    QCOMPARE(m_cTrace.errors(), QStringList());
}

void TestVkFileIO::contentLimit()
{
    // The limit itself, 32768 characters, is still accepted, and one more is refused. The closing
    // brace does not count towards it.
    for (const int iLength : { 32768, 32769 }) {
        const QByteArray cBytes = QByteArray(iLength, 'a') + "}";
        QDataStream cStream(cBytes);
        QString sContent;
        // init() runs once per test function and not per loop pass, so the trace is cleared here.
        m_cTrace.clear();
        QCOMPARE(VkFileIO::readTagContent(cStream, sContent), iLength == 32768);
        QCOMPARE(m_cTrace.errors(), iLength == 32768 ? QStringList() : QStringList("Tag content exceeds limit."));
        if (iLength == 32768)
            QCOMPARE(sContent.size(), 32768);
    }
}

void TestVkFileIO::dumpAndCopy_data()
{
    QTest::addColumn<QByteArray>("cBytes");
    QTest::addColumn<QString>("sName");      // for the counted skip of a data tag
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<QByteArray>("cCopied");
    QTest::addColumn<QByteArray>("cRest");
    // An empty name selects the plain functions, which run up to the first '}'.
    QTest::newRow("abc}def") << QByteArray("abc}def") << "" << true << QByteArray("abc") << QByteArray("def");
    QTest::newRow("no brace") << QByteArray("abc") << "" << false << QByteArray("abc") << QByteArray();
    QTest::newRow("a b}") << QByteArray("a b}") << "" << true << QByteArray("a b") << QByteArray();
    // A data tag goes by its count, whatever bytes it holds.
    QTest::newRow("data tag with braces") << QByteArray("#}{x}rest", 9) << "CONTROL LIST WIDTH8-4" << true
                                          << QByteArray("#}{x") << QByteArray("rest");
    // The blank before the '#' is copied but not counted: the 2 covers "#}", and the second brace
    // closes the tag.
    QTest::newRow("data tag, blank before #") << QByteArray(" #}}") << "FOO-2" << true << QByteArray(" #}")
                                              << QByteArray();
    QTest::newRow("data tag cut short") << QByteArray("#}{") << "FOO-9" << false << QByteArray() << QByteArray();
    QTest::newRow("data tag without its brace") << QByteArray("#ab!") << "FOO-3" << false << QByteArray("#ab")
                                                << QByteArray();
    // Without a '#' at the start of the content the number in the name is ignored and the text
    // ends at its brace.
    QTest::newRow("counted name, text content") << QByteArray("ab}cd") << "FOO-9" << true << QByteArray("ab")
                                                << QByteArray("cd");
}

void TestVkFileIO::dumpAndCopy()
{
    QFETCH(QByteArray, cBytes);
    QFETCH(QString, sName);
    QFETCH(bool, bOk);
    QFETCH(QByteArray, cCopied);
    QFETCH(QByteArray, cRest);
    const QStringList pszMissing = bOk ? QStringList() : QStringList("Invalid tag. '}' is missing.");
    // Skipping and copying have to agree on the result, the message and the place where the stream
    // is left, so each row runs both ways on a fresh stream.
    for (const bool bCopy : { false, true }) {
        QDataStream cStream(cBytes);
        BufferedIO cTarget;
        QVERIFY(cTarget.initBuffer(false, false));
        m_cTrace.clear();
        bool bResult = false;
        if (sName.isEmpty())
            bResult = bCopy ? VkFileIO::copyTagContent(cStream, cTarget) : VkFileIO::dumpTagContent(cStream);
        else
            bResult = VkFileIO::skipOrCopyTag(cStream, sName, bCopy ? &cTarget : nullptr);
        QCOMPARE(bResult, bOk);
        QCOMPARE(m_cTrace.errors(), pszMissing);
        // The plain copy is compared even when it fails, since it keeps what it read before the
        // data end. For a failed data tag the target's contents are left open.
        if (bCopy && (bOk || sName.isEmpty())) {
            QByteArray cBack(int(cTarget.streamLength()), '\0');
            // The copy leaves the stream at its end, so it is rewound before reading back.
            QVERIFY(cTarget.restartAtBeginning());
            QVERIFY(cBack.isEmpty() || cTarget.readBytes(unsigned(cBack.size()), cBack.data()));
            QCOMPARE(cBack, cCopied);
        }
        // The position in the source is fixed for successful calls; after a failure it is not
        // checked.
        if (bOk) {
            QByteArray cLeft(cBytes.size(), '\0');
            cLeft.truncate(qMax(0, cStream.readRawData(cLeft.data(), cLeft.size())));
            QCOMPARE(cLeft, cRest);
        }
    }
}

QTEST_GUILESS_MAIN(TestVkFileIO)
#include "tst_vkfileio.moc"
