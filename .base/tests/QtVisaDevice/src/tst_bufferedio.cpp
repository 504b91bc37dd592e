// The file-backed stream: windows that move, block encryption on disk, the
// positioning rules, tags and samples, and damaged or unwritable files.
#include "BufferedIO.h"
#include "TempFolderTest.h"
#include "TraceCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes are drawn from the caller's generator, so each call moves its sequence on. With the
// fixed seeds used here a run gets the same data every time, and a failing step can be repeated.
QByteArray randomBytes(QRandomGenerator& cRandom, int iSize)
{
    QByteArray cBytes(iSize, Qt::Uninitialized);
    for (char& cByte : cBytes)
        cByte = char(cRandom.bounded(256));
    return cBytes;
}

// A file that cannot be opened yields "<unreadable>" rather than an empty array, so a missing file
// cannot pass for an empty one when sizes or contents are compared.
QByteArray readFile(const QString& sPath)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray("<unreadable>");
}

// Builds the expected file bytes of a 32-bit float independently of the host's byte order. The
// value 1.5f has the bits 0x3FC00000 and gives 00 00 C0 3F. Copying with memcpy avoids reading a
// float through an integer pointer, which the language leaves undefined.
QByteArray floatBytes(float fValue)
{
    quint32 iBits;
    std::memcpy(&iBits, &fValue, sizeof iBits);
    QByteArray cBytes(4, '\0');
    qToLittleEndian(iBits, cBytes.data());
    return cBytes;
}

// The array is taken by value because writeBytes() gets a writable pointer: data() detaches this
// copy, so the caller's reference data cannot change.
bool writeAll(BufferedIO& cBuffer, QByteArray cData)
{
    return cBuffer.writeBytes(unsigned(cData.size()), cData.data());
}

// The result has iSize bytes even after a failed read. Bytes that were not delivered stay zero, so
// callers check pOk or compare only the part they expect.
QByteArray readBack(BufferedIO& cBuffer, int iSize, bool* pOk = nullptr)
{
    QByteArray cData(iSize, '\0');
    const bool bOk = cBuffer.readBytes(unsigned(iSize), cData.data());
    if (pOk)
        *pOk = bOk;
    return cData;
}

} // namespace

// Qt Test runs the slots in the order of their declaration on a single object, calling init() and
// cleanup() of the base around each data row. The files are therefore fresh per row, whereas the
// captured log lives as long as the object.
class TestBufferedIO : public TempFolderTest
{
    Q_OBJECT

private slots:
    void matchesReferenceUnderRandomUse_data();
    void matchesReferenceUnderRandomUse();

    void cacheSizes_data();
    void cacheSizes();
    void armingRefusals();
    void smallStreamNeverTouchesDisk();
    void largeStreamCrossesWindows();
    void readsAtAndPastTheEnd();
    void positioningAndGaps();
    void encryptedFileLayout_data();
    void encryptedFileLayout();
    void sampleBytes();
    void sampleBlocks_data();
    void sampleBlocks();
    void tags_data();
    void tags();
    void releaseDiscardsOrKeeps();
    void releasedBufferIsRearmed();
    void selfTest();

    void foreignKeyGivesOtherBytes();
    void objectsEncipherDifferently();
    void damagedFiles_data();
    void damagedFiles();
    void fullDiskFailsFlush();

private:
    // A kept encrypted file of 1001 known bytes, written by its own object.
    QString writeKeptEncrypted(const QByteArray& cData);

    // Shared by all test functions, and the base's cleanup() does not empty it. A function that
    // compares whole message lists has to call clear() just before the step it looks at, or texts
    // from earlier steps count as well.
    TraceCapture m_cTrace;
};

// The seed is part of the row name, so a failure report tells which sequence to run again. Plain
// and encrypted rows with the same seed perform the same operations.
void TestBufferedIO::matchesReferenceUnderRandomUse_data()
{
    QTest::addColumn<bool>("bEncrypt");
    QTest::addColumn<quint32>("iSeed");
    for (const quint32 iSeed : { 1u, 2u, 3u }) {
        QTest::addRow("plain, seed %u", iSeed) << false << iSeed;
        QTest::addRow("encrypted, seed %u", iSeed) << true << iSeed;
    }
}

// Applies one random series of writes, reads and seeks to the stream and to a plain byte array,
// and compares both after each step. The array defines the right answer, so the test needs no
// knowledge of where the windows or blocks lie.
void TestBufferedIO::matchesReferenceUnderRandomUse()
{
    QFETCH(bool, bEncrypt);
    QFETCH(quint32, iSeed);
    QRandomGenerator cRandom(iSeed);
    m_cTrace.clear();
    BufferedIO cBuffer;
    // A window far smaller than the transfers, which reach 7000 bytes for writes and 9000 for
    // reads, makes it move often. The size has to be set before the buffer is armed.
    QVERIFY(cBuffer.setCacheSize(4096));
    QVERIFY(cBuffer.initBuffer(bEncrypt, false));
    QByteArray cReference;
    qint64 lPos = 0; // the write position; reads reposition first

    for (int iStep = 0; iStep < 400; ++iStep) {
        const int iOperation = cRandom.bounded(3);
        if (iOperation == 0) {
            // Overwrites and appends up to almost two windows, crossing block borders.
            const QByteArray cData = randomBytes(cRandom, 1 + cRandom.bounded(7000));
            QVERIFY2(writeAll(cBuffer, cData), qPrintable(QString("step %1").arg(iStep)));
            // Only a write that passes the end lengthens the stream. With 5000 bytes present and
            // lPos at 3000, writing 1000 bytes keeps the length, while writing 7000 extends it to
            // 10000.
            if (lPos + cData.size() > cReference.size())
                cReference.resize(int(lPos) + cData.size());
            std::memcpy(cReference.data() + lPos, cData.constData(), size_t(cData.size()));
            lPos += cData.size();
        } else if (iOperation == 1 && !cReference.isEmpty()) {
            // The start lies below the length, so at least one byte is left and the request never
            // passes the end. With 100 bytes and a start of 99, bounded(1) gives 0 and the count
            // is 1.
            const int iFrom = cRandom.bounded(cReference.size());
            const int iCount = 1 + cRandom.bounded(qMin(9000, cReference.size() - iFrom));
            QVERIFY(cBuffer.restartAtPosition(iFrom));
            bool bOk = false;
            const QByteArray cData = readBack(cBuffer, iCount, &bOk);
            QVERIFY2(bOk, qPrintable(QString("step %1: %2 at %3").arg(iStep).arg(iCount).arg(iFrom)));
            QCOMPARE(cData, cReference.mid(iFrom, iCount));
            QCOMPARE(cBuffer.currentReadPointer(), qint64(iFrom + iCount));
            // restartAtPosition() set both pointers to iFrom and the read moved only the read
            // pointer, so the next write lands at iFrom, not behind the bytes just read.
            lPos = iFrom;
        } else {
            // The upper bound of bounded() is exclusive. Adding 1 lets the append point itself be
            // drawn and keeps the bound valid while the stream is still empty. Positions behind
            // the end are left to positioningAndGaps().
            lPos = cRandom.bounded(cReference.size() + 1);
            QVERIFY(cBuffer.restartAtPosition(lPos));
        }
        QCOMPARE(cBuffer.currentWritePointer(), lPos);
        QCOMPARE(cBuffer.streamLength(), qint64(cReference.size()));
    }
    QVERIFY(cBuffer.restartAtBeginning());
    // One read over the whole stream catches damage in places the random reads did not visit.
    QCOMPARE(readBack(cBuffer, cReference.size()), cReference);
    QCOMPARE(m_cTrace.errors(), QStringList());
}

// The last row repeats a size that is accepted elsewhere, so its refusal can only come from the
// buffer being armed already.
void TestBufferedIO::cacheSizes_data()
{
    QTest::addColumn<unsigned>("iSize");
    QTest::addColumn<bool>("bArmed");
    QTest::addColumn<bool>("bAccepted");
    QTest::newRow("1000") << 1000u << false << false;
    QTest::newRow("1536") << 1536u << false << false;
    QTest::newRow("0") << 0u << false << false;
    QTest::newRow("1024") << 1024u << false << true;
    QTest::newRow("4096") << 4096u << false << true;
    QTest::newRow("4096 on an armed buffer") << 4096u << true << false;
}

// Checks the answer of setCacheSize() and then, for accepted sizes, measures the window by finding
// the write that first brings the file into being.
void TestBufferedIO::cacheSizes()
{
    QFETCH(unsigned, iSize);
    QFETCH(bool, bArmed);
    QFETCH(bool, bAccepted);
    BufferedIO cBuffer;
    if (bArmed)
        QVERIFY(cBuffer.initBuffer(false, false));
    QCOMPARE(cBuffer.setCacheSize(iSize), bAccepted);
    // A refused size has no window to measure, and an armed buffer would refuse the second
    // initBuffer() below.
    if (!bAccepted || bArmed)
        return;
    // The window now holds iSize bytes: one more moves it, so the file appears.
    QVERIFY(cBuffer.initBuffer(false, false));
    QVERIFY(writeAll(cBuffer, QByteArray(int(iSize), 'a')));
    QVERIFY(!cBuffer.filePointer()->isOpen());
    QVERIFY(cBuffer.write('b'));
    QVERIFY(cBuffer.filePointer()->isOpen());
    // The file holds just the window that was pushed out. The byte 'b' is still in memory, so the
    // size is iSize and not iSize + 1.
    QCOMPARE(cBuffer.filePointer()->size(), qint64(iSize));
}

// The refusals cover a null file, flags with neither read nor write access, and a buffer that is
// armed already. The message list is compared from the last clear() on and this function does not
// clear first, so the functions ahead of it must leave no error texts behind.
void TestBufferedIO::armingRefusals()
{
    BufferedIO cBuffer;
    QVERIFY(!cBuffer.initBuffer(nullptr, BufferedIO::FlagRead));
    QVERIFY(!cBuffer.initBuffer(new QFile(path("x.bin")), BufferedIO::FlagEncrypt));
    QVERIFY(!cBuffer.isInitialized());
    QVERIFY(cBuffer.initBuffer(new QFile(path("y.bin")), BufferedIO::FlagRead | BufferedIO::FlagWrite));
    // This file object lives on the stack, which works only because the armed buffer refuses it. A
    // buffer that accepts a file owns it and deletes it later.
    QFile cSecond(path("z.bin"));
    QVERIFY(!cBuffer.initBuffer(&cSecond, BufferedIO::FlagRead));
    QVERIFY(!cBuffer.initBuffer(false, false));
    // The two refused calls must not have replaced or dropped the file of the first successful
    // one.
    QCOMPARE(cBuffer.filePointer()->fileName(), path("y.bin"));
    QCOMPARE(m_cTrace.errors(), (QStringList{ "BufferedIO: Invalid file object.",
                                              "BufferedIO: Buffer configured with invalid access flags.",
                                              "BufferedIO: Buffer is already initialized.",
                                              "BufferedIO: Buffer is already initialized." }));

    // Access flags are kept to.
    BufferedIO cReadOnly;
    QVERIFY(cReadOnly.initBuffer(new QFile(path("r.bin")), BufferedIO::FlagRead));
    QVERIFY(!cReadOnly.write('x'));
    BufferedIO cWriteOnly;
    QVERIFY(cWriteOnly.initBuffer(new QFile(path("w.bin")), BufferedIO::FlagWrite));
    char cByte;
    QVERIFY(!cWriteOnly.read(cByte));
    BufferedIO cUnarmed;
    QVERIFY(!cUnarmed.restartAtBeginning());
    m_cTrace.clear();
    QVERIFY(!cUnarmed.initBuffer(nullptr, 3));
    QCOMPARE(m_cTrace.errors(), QStringList("BufferedIO: Invalid file object."));
}

// Writing, repositioning and reading 1000 bytes all happen inside a window of the default size,
// for plain and encrypted streams alike.
void TestBufferedIO::smallStreamNeverTouchesDisk()
{
    QRandomGenerator cRandom(7);
    const QByteArray cData = randomBytes(cRandom, 1000);
    for (const bool bEncrypt : { false, true }) {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.initBuffer(bEncrypt, false));
        QVERIFY(writeAll(cBuffer, cData));
        QVERIFY(cBuffer.restartAtBeginning());
        QCOMPARE(readBack(cBuffer, 1000), cData);
        // A temporary file gets its name when it is first opened.
        QVERIFY(!cBuffer.filePointer()->isOpen());
        QVERIFY(cBuffer.filePointer()->fileName().isEmpty());
    }
}

void TestBufferedIO::largeStreamCrossesWindows()
{
    QRandomGenerator cRandom(3);
    // 3 << 20 is 3145728 bytes, more than a window of the default size holds, so the file must be
    // open after the write.
    const QByteArray cData = randomBytes(cRandom, 3 << 20);
    m_cTrace.clear();
    for (const bool bEncrypt : { false, true }) {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.initBuffer(bEncrypt, false));
        QVERIFY(writeAll(cBuffer, cData));
        QVERIFY(cBuffer.filePointer()->isOpen());
        QVERIFY(cBuffer.restartAtBeginning());
        QCOMPARE(readBack(cBuffer, cData.size()), cData);
        // Back across the boundary from behind it.
        QVERIFY(cBuffer.restartAtPosition((2 << 20) + 10));
        QCOMPARE(readBack(cBuffer, 100), cData.mid((2 << 20) + 10, 100));
        // This read starts 50 bytes before 2097152 and ends 50 bytes behind it, so it takes its
        // data from both sides of the boundary in one call.
        QVERIFY(cBuffer.restartAtPosition((2 << 20) - 50));
        QCOMPARE(readBack(cBuffer, 100), cData.mid((2 << 20) - 50, 100));
    }
    QCOMPARE(m_cTrace.errors(), QStringList());
}

void TestBufferedIO::sampleBlocks_data()
{
    QTest::addColumn<bool>("bEncrypt");
    QTest::addColumn<int>("iSamples");
    // A window of 4096 bytes holds 512 samples; one pass converts 4096.
    QTest::newRow("one sample") << false << 1;
    QTest::newRow("inside a window") << false << 300;
    QTest::newRow("across windows") << false << 1500;
    // 9000 samples take three passes of 4096, 4096 and 808, so the seams between passes are
    // covered too. They fill 72000 bytes and cross many windows.
    QTest::newRow("more than one pass") << false << 9000;
    QTest::newRow("encrypted, across windows") << true << 1500;
    QTest::newRow("encrypted, more than one pass") << true << 9000;
}

// Pairs the block calls with the single-sample calls in both directions, so an error made alike in
// writing and reading blocks would still show.
void TestBufferedIO::sampleBlocks()
{
    QFETCH(bool, bEncrypt);
    QFETCH(int, iSamples);
    std::vector<complex> vSamples;
    // Multiples of 0.25 and 0.5 of this size fit a 32-bit float exactly. The values survive the
    // narrowing on disk, and the comparisons below can ask for equality.
    for (int i = 0; i < iSamples; ++i)
        vSamples.emplace_back(0.25 * i, -0.5 * i + 1.0);
    // A block written at an odd offset reads back sample by sample, and the
    // other way round; a block read stops at the stream's end with the count.
    BufferedIO cBuffer;
    QVERIFY(cBuffer.setCacheSize(4096));
    QVERIFY(cBuffer.initBuffer(bEncrypt, false));
    // Three bytes in front shift the samples to offset 3, so some straddle a window border. Sample
    // 511 starts at 3 + 4088 = 4091 and ends at 4098, on both sides of 4096.
    QVERIFY(cBuffer.write("IQF"));
    QVERIFY(cBuffer.write(vSamples.data(), unsigned(iSamples)));
    QVERIFY(cBuffer.restartAtPosition(3));
    for (int i = 0; i < iSamples; ++i) {
        complex cValue;
        QVERIFY(cBuffer.read(cValue));
        QCOMPARE(cValue, vSamples[size_t(i)]);
    }
    QVERIFY(cBuffer.restartAtPosition(3));
    for (const complex& cValue : vSamples)
        QVERIFY(cBuffer.write(cValue));
    // The samples were overwritten in place, so the write position is at the old end and these
    // four bytes lengthen the stream by half a sample.
    QVERIFY(cBuffer.write("tail"));
    QVERIFY(cBuffer.restartAtPosition(3));
    // Asks for two samples more than exist. With 1500 samples that is 12016 bytes where 12004 are
    // left. The half sample made of "tail" must not be counted, so the answer is 1500.
    std::vector<complex> vRead(size_t(iSamples) + 2);
    m_cTrace.clear();
    QCOMPARE(cBuffer.read(vRead.data(), unsigned(vRead.size())), unsigned(iSamples));
    // value(0) yields an empty text if nothing was logged, so a missing message fails the
    // comparison instead of reading outside the list.
    QCOMPARE(m_cTrace.errors().value(0), QString("BufferedIO::readBytes() - Read request beyond end of stream."));
    // The two extra elements received no whole sample and are cut off before the comparison.
    vRead.resize(size_t(iSamples));
    QVERIFY(vRead == vSamples);
}

// Tells two failures apart by their messages: a read that starts at the end and finds an empty
// window, and a read that begins with valid bytes and runs out.
void TestBufferedIO::readsAtAndPastTheEnd()
{
    for (const bool bEncrypt : { false, true }) {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.setCacheSize(4096));
        QVERIFY(cBuffer.initBuffer(bEncrypt, false));
        // Exactly one window full, so position 4096 is both the end of the stream and the start of
        // the next window.
        QVERIFY(writeAll(cBuffer, QByteArray(4096, 'e')));
        // At the end, where the window there is empty.
        QVERIFY(cBuffer.restartAtPosition(4096));
        m_cTrace.clear();
        char cByte;
        QVERIFY(!cBuffer.read(cByte));
        QCOMPARE(m_cTrace.errors(), QStringList("BufferedIO::readBytes() - no more data in read cache."));

        // Across the end inside the last window: the bytes up to it, then the failure.
        QVERIFY(cBuffer.restartAtPosition(4096));
        QVERIFY(writeAll(cBuffer, "0123456789"));
        // From 4090 there are 6 bytes 'e' and 10 digits, 16 in all, while 20 are requested.
        QVERIFY(cBuffer.restartAtPosition(4090));
        m_cTrace.clear();
        bool bOk = true;
        const QByteArray cData = readBack(cBuffer, 20, &bOk);
        QVERIFY(!bOk);
        QCOMPARE(cData.left(16), QByteArray("eeeeee0123456789"));
        // The read pointer advances by what was delivered, not by what was asked for: 4090 + 16 =
        // 4106.
        QCOMPARE(cBuffer.currentReadPointer(), qint64(4106));
        QCOMPARE(m_cTrace.errors(),
                 (QStringList{ "BufferedIO::readBytes() - Read request beyond end of stream.",
                               "Read pointer position : 4106", "Cache start : 4096", "Cache length : 10",
                               "File length : 4106" }));
    }
}

// A position behind the end can be set, but writing there is refused, so the stream never contains
// bytes that nobody wrote.
void TestBufferedIO::positioningAndGaps()
{
    BufferedIO cBuffer;
    QVERIFY(cBuffer.setCacheSize(4096));
    QVERIFY(cBuffer.initBuffer(false, false));
    QVERIFY(writeAll(cBuffer, QByteArray(100, 'a')));

    // The append point and a position inside the window need no file.
    QVERIFY(cBuffer.restartAtPosition(100));
    QVERIFY(cBuffer.restartAtPosition(50));
    QVERIFY(!cBuffer.filePointer()->isOpen());
    QCOMPARE(cBuffer.currentReadPointer(), qint64(50));
    QCOMPARE(cBuffer.currentWritePointer(), qint64(50));
    QVERIFY(writeAll(cBuffer, "XY"));
    QVERIFY(cBuffer.restartAtBeginning());
    QCOMPARE(readBack(cBuffer, 100), QByteArray(50, 'a') + "XY" + QByteArray(48, 'a'));
    // "XY" replaced the bytes at 50 and 51. The length follows the furthest byte written, not the
    // last write position.
    QCOMPARE(cBuffer.streamLength(), qint64(100));

    // Behind the end, inside the window or at a block border far behind, is a gap.
    struct Gap { qint64 lPos; QStringList pszErrors; };
    const Gap aGaps[] = {
        { 200, { "BufferedIO: Invalid write position 200 causes gap in stream.",
                 "BufferedIO: Cache index (200) is greater than cache length (100)" } },
        // An empty window loads there; its bytes could never reach the file.
        { 1024, { "BufferedIO: Invalid write position 1024 causes gap in stream.",
                  "BufferedIO: Cache index (0) is greater than cache length (0)" } },
    };
    for (const Gap& cGap : aGaps) {
        // The seek itself succeeds. The gap is detected and reported only by the write that
        // follows, hence the clear() between them.
        QVERIFY(cBuffer.restartAtPosition(cGap.lPos));
        m_cTrace.clear();
        QVERIFY(!cBuffer.write('z'));
        QCOMPARE(m_cTrace.errors(), cGap.pszErrors);
    }
    m_cTrace.clear();
    // After the release the stream is taken from its file again, which shows that the refused
    // writes left neither a byte nor a greater length behind.
    QVERIFY(cBuffer.releaseBuf());
    QVERIFY(cBuffer.restartAtBeginning());
    QCOMPARE(readBack(cBuffer, 100), QByteArray(50, 'a') + "XY" + QByteArray(48, 'a'));
    QCOMPARE(cBuffer.streamLength(), qint64(100));
    QCOMPARE(m_cTrace.errors(), QStringList());
}

// The file consists of an 8-byte header and the data padded to a multiple of 8. 1001 bytes need
// 126 units, thus 1008, while 2048 is such a multiple already and gets no padding. An empty stream
// leaves the header alone.
void TestBufferedIO::encryptedFileLayout_data()
{
    QTest::addColumn<int>("iLength");
    QTest::addColumn<int>("iFileSize");
    QTest::newRow("1001 bytes, padded") << 1001 << 8 + 1008;
    QTest::newRow("2048 bytes, unpadded") << 2048 << 8 + 2048;
    QTest::newRow("one byte") << 1 << 8 + 8;
    QTest::newRow("empty") << 0 << 8;
}

void TestBufferedIO::encryptedFileLayout()
{
    QFETCH(int, iLength);
    QFETCH(int, iFileSize);
    QRandomGenerator cRandom(11);
    const QByteArray cData = randomBytes(cRandom, iLength);
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(new QFile(path("enc.bin")), 7));
    QVERIFY(writeAll(cBuffer, cData));
    // The release writes the remaining window and the header, so the file can be judged only after
    // it.
    QVERIFY(cBuffer.releaseBuf());

    const QByteArray cFile = readFile(path("enc.bin"));
    QCOMPARE(cFile.size(), iFileSize);
    // The header is the true stream length, unencrypted and in little-endian order. It is what
    // separates 1001 data bytes from the 1008 stored ones.
    QCOMPARE(qFromLittleEndian<qint64>(cFile.constData()), qint64(iLength));
    // Short pieces could turn up in the enciphered bytes by chance, and an empty array is
    // contained in every array, so the check needs at least 16 bytes.
    if (iLength >= 16)
        QVERIFY(!cFile.contains(cData.left(16)));

    // Read back through the same object: exactly the stream, nothing behind it.
    QVERIFY(cBuffer.restartAtBeginning());
    QCOMPARE(readBack(cBuffer, iLength), cData);
    char cByte;
    // The padding must not be delivered: of the 1008 stored bytes, 7 lie behind the end of the
    // 1001-byte stream.
    QVERIFY(!cBuffer.read(cByte));
    QCOMPARE(cBuffer.streamLength(), qint64(iLength));
}

// Samples are stored as two 32-bit floats although complex holds doubles, so values come back
// rounded to float precision.
void TestBufferedIO::sampleBytes()
{
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(new QFile(path("iq.bin")), 3));
    QVERIFY(cBuffer.write(complex(1.5, -2.0)));
    // 0.1 has no exact float form and must return as double(0.1f). 3.0e38 lies just under the
    // largest float, about 3.4e38, and must stay finite.
    QVERIFY(cBuffer.write(complex(0.1, 3.0e38)));
    QVERIFY(cBuffer.restartAtBeginning());
    complex cValue;
    QVERIFY(cBuffer.read(cValue));
    QCOMPARE(cValue, complex(1.5, -2.0));
    QVERIFY(cBuffer.read(cValue));
    QCOMPARE(cValue, complex(double(0.1f), double(3.0e38f)));
    QVERIFY(!cBuffer.read(cValue));
    QVERIFY(cBuffer.releaseBuf());
    // The second component comes first in the file: complex(1.5, -2.0) gives 00 00 00 C0 and then
    // 00 00 C0 3F.
    QCOMPARE(readFile(path("iq.bin")).left(8), floatBytes(-2.0f) + floatBytes(1.5f));
}

// The rows show that a tag is compared as the text of the first three bytes, with case. "IQ"
// therefore does not match a stream that begins with "IQF".
void TestBufferedIO::tags_data()
{
    QTest::addColumn<QByteArray>("cStream");
    QTest::addColumn<QString>("sTag");
    QTest::addColumn<bool>("bMatch");
    QTest::newRow("IQF") << QByteArray("IQF\x01\x02") << "IQF" << true;
    QTest::newRow("lower case") << QByteArray("IQF\x01\x02") << "iqf" << false;
    QTest::newRow("two characters") << QByteArray("IQF\x01\x02") << "IQ" << false;
    // The explicit size 4 is needed, as the constructor would otherwise stop at the zero byte. The
    // three bytes read are 'I', 'Q' and 0, whose text is "IQ".
    QTest::newRow("zero byte ends the text") << QByteArray("IQ\0x", 4) << "IQ" << true;
    // The text would match, but the stream is too short for the three bytes a tag takes.
    QTest::newRow("2-byte stream") << QByteArray("IQ") << "IQ" << false;
}

void TestBufferedIO::tags()
{
    QFETCH(QByteArray, cStream);
    QFETCH(QString, sTag);
    QFETCH(bool, bMatch);
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(true, false));
    QVERIFY(writeAll(cBuffer, cStream));
    QCOMPARE(cBuffer.resetAndValidateHeader(sTag), bMatch);

    // Writing a tag replaces the first bytes and leaves the write position behind it.
    QVERIFY(cBuffer.resetAndWriteHeader("IQF"));
    QCOMPARE(cBuffer.currentWritePointer(), qint64(3));
    QCOMPARE(cBuffer.currentReadPointer(), qint64(0));
    // Validating moves the read pointer behind the tag and puts the write pointer back to 0, the
    // mirror image of writing it.
    QVERIFY(cBuffer.resetAndValidateHeader("IQF"));
    QCOMPARE(cBuffer.currentReadPointer(), qint64(3));
    QCOMPARE(cBuffer.currentWritePointer(), qint64(0));
}

// The second argument of initBuffer() decides what a release does: with false the unwritten window
// is dropped and the file goes with the buffer object, with true the window is written and the
// file stays.
void TestBufferedIO::releaseDiscardsOrKeeps()
{
    QString sName;
    {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.setCacheSize(1024));
        QVERIFY(cBuffer.initBuffer(false, false));
        QVERIFY(writeAll(cBuffer, QByteArray(1500, 'q')));
        // The name is fetched while the buffer exists, because it is needed after the block has
        // destroyed the buffer.
        sName = cBuffer.filePointer()->fileName();
        QVERIFY(QFile::exists(sName));
        m_cTrace.clear();
        QVERIFY(cBuffer.releaseBuf());
        QCOMPARE(m_cTrace.debug(), QStringList("BufferedIO::releaseBuf() - Removing temporary file."));
        // The window behind the first 1024 bytes was discarded, not written.
        QCOMPARE(QFileInfo(sName).size(), qint64(1024));
    }
    QVERIFY(!QFile::exists(sName));

    for (const bool bEncrypt : { false, true }) {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.setCacheSize(1024));
        QVERIFY(cBuffer.initBuffer(bEncrypt, true));
        QVERIFY(writeAll(cBuffer, QByteArray(1500, 'k')));
        sName = cBuffer.filePointer()->fileName();
        QVERIFY(cBuffer.releaseBuf());
        QVERIFY(!cBuffer.filePointer()->isOpen());
        QVERIFY(!cBuffer.isInitialized());
        const QByteArray cFile = readFile(sName);
        if (bEncrypt) {
            // 1500 bytes are padded to 188 units of 8, which is 1504, behind the 8-byte header.
            QCOMPARE(cFile.size(), 8 + 1504);
            QCOMPARE(qFromLittleEndian<qint64>(cFile.constData()), qint64(1500));
        } else {
            QCOMPARE(cFile, QByteArray(1500, 'k'));
        }
        QVERIFY(cBuffer.releaseBuf()); // released: nothing to do
        // The buffer leaves a kept file on disk, so the test deletes it itself.
        QFile::remove(sName);
    }
}

void TestBufferedIO::releasedBufferIsRearmed()
{
    // Re-armed on its file by positioning, and armed anew on another one.
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(new QFile(path("a.bin")), 7));
    QVERIFY(writeAll(cBuffer, "first"));
    QVERIFY(cBuffer.releaseBuf());
    // Positioning arms a released buffer again on the file it still holds. Reading "rst" from
    // offset 2 of "first" shows that the same object can still decipher its own file.
    QVERIFY(cBuffer.restartAtPosition(2));
    QVERIFY(cBuffer.isInitialized());
    QCOMPARE(readBack(cBuffer, 3), QByteArray("rst"));
    QVERIFY(cBuffer.releaseBuf());
    // Releasing an untouched re-armed file keeps its length header.
    QVERIFY(cBuffer.restartAtBeginning());
    QVERIFY(cBuffer.releaseBuf());
    QCOMPARE(qFromLittleEndian<qint64>(readFile(path("a.bin")).constData()), qint64(5));

    // QPointer turns null when its object is deleted, so it shows that arming on a new file
    // destroys the previous QFile.
    QPointer<QFile> pOld = cBuffer.filePointer();
    QVERIFY(cBuffer.initBuffer(new QFile(path("b.bin")), 3));
    QVERIFY(pOld.isNull());
    QVERIFY(writeAll(cBuffer, "second"));
    QVERIFY(cBuffer.releaseBuf());
    QCOMPARE(readFile(path("b.bin")), QByteArray("second"));

    // An existing plain file is taken up at the first write.
    BufferedIO cExisting;
    QVERIFY(cExisting.initBuffer(new QFile(path("b.bin")), 3));
    // Only the first byte is replaced. The other five must come from the existing file, so taking
    // it up must not truncate it: the length is 6 and "second" becomes "Second".
    QVERIFY(writeAll(cExisting, "S"));
    QCOMPARE(cExisting.streamLength(), qint64(6));
    QVERIFY(cExisting.releaseBuf());
    QCOMPARE(readFile(path("b.bin")), QByteArray("Second"));
}

// The whole list of information texts is compared, so the built-in test has to run its parts in
// this order and log no other text at that level. It must also leave the buffer released.
void TestBufferedIO::selfTest()
{
    BufferedIO cBuffer;
    m_cTrace.clear();
    QVERIFY(cBuffer.test());
    QCOMPARE(m_cTrace.texts(Tracer::LevelInfo),
             (QStringList{ "Test 1: Write/Read - PASS", "Test 2: encrypted Write/Read - PASS",
                           "Test 2B: encrypted Write/Read - PASS", "Test 3: encrypted Write/R+W/Read - PASS",
                           "Test 4: random read access - PASS", "Test 5: random substitutions - PASS" }));
    QCOMPARE(m_cTrace.errors(), QStringList());
    QVERIFY(!cBuffer.isInitialized());
}

// The writer is destroyed before the path is returned, so a test can read the file only through
// another object. Results are not checked here, but a failed write shows in the caller's length
// and read checks.
QString TestBufferedIO::writeKeptEncrypted(const QByteArray& cData)
{
    BufferedIO cWriter;
    cWriter.initBuffer(new QFile(path("kept.bin")), 7);
    writeAll(cWriter, cData);
    cWriter.releaseBuf();
    return path("kept.bin");
}

// A second object enciphers with other values than the writer did. Reading still succeeds, because
// the stream has no check that would notice the difference: only the bytes are wrong.
void TestBufferedIO::foreignKeyGivesOtherBytes()
{
    QRandomGenerator cRandom(5);
    const QByteArray cData = randomBytes(cRandom, 1001);
    const QString sPath = writeKeptEncrypted(cData);
    BufferedIO cReader;
    QVERIFY(cReader.initBuffer(new QFile(sPath), 5));
    bool bOk = false;
    const QByteArray cBack = readBack(cReader, 1001, &bOk);
    QVERIFY(bOk);
    QVERIFY(cBack != cData);
    // Length and end of stream come from the unencrypted header and are right even though the
    // contents are not.
    QCOMPARE(cReader.streamLength(), qint64(1001));
    char cByte;
    QVERIFY(!cReader.read(cByte));
}

// 3000 is a multiple of 8, so the stored data has no padding and both files are 3008 bytes long.
void TestBufferedIO::objectsEncipherDifferently()
{
    const QByteArray cData(3000, 's');
    QByteArray cFiles[2];
    for (int i = 0; i < 2; ++i) {
        BufferedIO cBuffer;
        QVERIFY(cBuffer.initBuffer(new QFile(path(QString("o%1.bin").arg(i))), 7));
        QVERIFY(writeAll(cBuffer, cData));
        QVERIFY(cBuffer.releaseBuf());
        cFiles[i] = readFile(path(QString("o%1.bin").arg(i)));
        QCOMPARE(cFiles[i].size(), 8 + 3000);
        // Equal blocks encipher differently: every block has its own IV.
        QVERIFY(cFiles[i].mid(8, 1024) != cFiles[i].mid(8 + 1024, 1024));
    }
    // The headers are left out of the comparison, since both hold 3000 and are equal.
    QVERIFY(cFiles[0].mid(8) != cFiles[1].mid(8));
}

void TestBufferedIO::damagedFiles_data()
{
    QTest::addColumn<int>("iCutTo");
    QTest::addColumn<qint64>("lHeader");
    QTest::addColumn<QString>("sError");
    // 1001 bytes are stored as 1008. The cut leaves 1003, enough for the length in the header, so
    // that is accepted, but 1003 is no multiple of 8 and the block cannot be deciphered.
    QTest::newRow("cut inside a block") << 8 + 1003 << qint64(1001) << "BufferedIO: Processing data block failed.";
    // An iCutTo of -1 keeps the file's size. The header now claims 5000 bytes where 1008 are
    // stored.
    QTest::newRow("header past the file") << -1 << qint64(5000) << "BufferedIO: Cannot read header from file.";
    QTest::newRow("negative header") << -1 << qint64(-1) << "BufferedIO: Cannot read header from file.";
    QTest::newRow("header cut short") << 5 << qint64(1001) << "BufferedIO: Cannot read header from file.";
}

// Writes a sound file, damages its header or its length behind the buffer's back, and expects
// reads to fail with the matching message.
void TestBufferedIO::damagedFiles()
{
    QFETCH(int, iCutTo);
    QFETCH(qint64, lHeader);
    QFETCH(QString, sError);
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(new QFile(path("d.bin")), 7));
    QVERIFY(writeAll(cBuffer, QByteArray(1001, 'd')));
    QVERIFY(cBuffer.releaseBuf());
    QFile cFile(path("d.bin"));
    // ReadWrite keeps the contents, while WriteOnly alone would empty the file before the header
    // is replaced.
    QVERIFY(cFile.open(QIODevice::ReadWrite));
    uchar aHeader[8];
    qToLittleEndian(lHeader, aHeader);
    QCOMPARE(cFile.write(reinterpret_cast<const char*>(aHeader), 8), qint64(8));
    if (iCutTo >= 0)
        QVERIFY(cFile.resize(iCutTo));
    // Closing brings the changes to disk before the buffer opens the file for itself.
    cFile.close();

    // Re-armed without touching the file; the first read finds the damage.
    QVERIFY(cBuffer.restartAtBeginning());
    m_cTrace.clear();
    char cByte;
    QVERIFY(!cBuffer.read(cByte));
    QVERIFY2(m_cTrace.errors().contains(sError), qPrintable(m_cTrace.errors().join('\n')));
    // A second attempt has to fail too, so the damage is not mistaken for a loaded window after
    // the first report.
    QVERIFY(!cBuffer.read(cByte));
}

// On Linux a write to /dev/full fails with "no space left", which gives a full disk without
// filling one.
void TestBufferedIO::fullDiskFailsFlush()
{
    if (!QFile::exists("/dev/full"))
        QSKIP("no /dev/full on this system");
    BufferedIO cBuffer;
    QVERIFY(cBuffer.setCacheSize(4096));
    QVERIFY(cBuffer.initBuffer(new QFile("/dev/full"), 3));
    // Succeeds, as four bytes fit the window and are not yet sent to the device. The error appears
    // at the release.
    QVERIFY(writeAll(cBuffer, "data"));
    m_cTrace.clear();
    QVERIFY(!cBuffer.releaseBuf());
    const QStringList pszErrors = m_cTrace.errors();
    // Guards the two index accesses below, because a failed QCOMPARE leaves the function.
    QCOMPARE(pszErrors.size(), 2);
    // Only the start is compared, since the text behind it comes from the system and can differ
    // between systems.
    QVERIFY2(pszErrors[0].startsWith("BufferedIO::writeCache: Cannot write buffer content to output file /dev/full.0 "
                                     "from 4096 bytes are written. Error: '"),
             qPrintable(pszErrors[0]));
    QCOMPARE(pszErrors[1], QString("Cannot write modified data to file."));
    QVERIFY(cBuffer.isInitialized()); // a failed release leaves the buffer armed
}

QTEST_GUILESS_MAIN(TestBufferedIO)
#include "tst_bufferedio.moc"
