/*
 * Checks a CRC-32 that starts at all ones and omits the usual final inversion, taken over memory,
 * over an open file and byte by byte. Short texts are compared with fixed values, generated data
 * of several sizes with zlib's result brought to the same form. The remaining tests settle where
 * reading of a file begins, that whole-buffer calls drop earlier state, and what an unreadable
 * file yields.
 */
#include "checksum.h"

#include <QTemporaryFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Bytes that repeat only after a long stretch, so that a fault in any table entry
// or at a block boundary changes the value.
QByteArray patternBytes(int iSize)
{
    QByteArray cData(iSize, Qt::Uninitialized);
    uint32_t iState = 0x12345678u;
    for (char& cByte : cData) {
        iState = iState * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, the lowest one simply
        // alternating, so the byte comes from the top.
        cByte = char(iState >> 24);
    }
    return cData;
}

// The usual CRC-32 (with its final inversion) inverted back.
uint32_t referenceValue(const QByteArray& cData, int iOffset)
{
    // The offset must not exceed the size, or the unsigned length wraps. For "abc" zlib returns
    // 0x352441C2, which inverts to 0xCADBBE3D.
    const auto* pBytes = reinterpret_cast<const Bytef*>(cData.constData());
    return uint32_t(crc32(0, pBytes + iOffset, uInt(cData.size() - iOffset))) ^ 0xFFFFFFFFu;
}

} // namespace

class TestZrmChecksum : public QObject
{
    Q_OBJECT

private slots:
    void memChecksum_data();
    void memChecksum();
    void matchesStandardCrc_data();
    void matchesStandardCrc();
    void accumulatesByteByByte();
    void fileChecksumStartsAtCurrentPosition();
    void fileChecksumOfUnreadableFile();
};

void TestZrmChecksum::memChecksum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("offset");
    QTest::addColumn<uint>("expected");

    QTest::newRow("abc") << QByteArray("abc") << 0 << 0xCADBBE3Du;
    QTest::newRow("check string") << QByteArray("123456789") << 0 << 0x340BC6D9u;
    QTest::newRow("behind an offset") << QByteArray("xyabc") << 2 << 0xCADBBE3Du;
    QTest::newRow("nothing") << QByteArray() << 0 << 0xFFFFFFFFu;
    QTest::newRow("offset equal to length") << QByteArray("abc") << 3 << 0xFFFFFFFFu;
    // As an unsigned length 3 - 7 would wrap to a huge count, so the offset has to be tested
    // before subtracting.
    QTest::newRow("offset past length") << QByteArray("abc") << 7 << 0xFFFFFFFFu;
}

void TestZrmChecksum::memChecksum()
{
    QFETCH(QByteArray, data);
    QFETCH(int, offset);
    QFETCH(uint, expected);

    CChecksum cChecksum;
    QCOMPARE(cChecksum.MemChecksum(data.constData(), size_t(data.size()), size_t(offset)), expected);
    QCOMPARE(cChecksum.GetValue(), expected);
}

// Files longer than one read block, split at and around block boundaries, from
// memory and from a file alike.
void TestZrmChecksum::matchesStandardCrc_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("offset");

    for (int iSize : { 1, 255, 256, 257, 236 + 4096 + 13 }) {
        QTest::addRow("%d bytes", iSize) << iSize << 0;
        // The largest size leaves 4096 + 13 = 4109 bytes behind the offset.
        if (iSize > 236)
            QTest::addRow("%d bytes behind a header", iSize) << iSize << 236;
    }
}

void TestZrmChecksum::matchesStandardCrc()
{
    QFETCH(int, size);
    QFETCH(int, offset);
    const QByteArray cData = patternBytes(size);
    const uint32_t iExpected = referenceValue(cData, offset);

    CChecksum cChecksum;
    QCOMPARE(cChecksum.MemChecksum(cData.constData(), size_t(size), size_t(offset)), iExpected);

    QTemporaryFile cFile;
    QVERIFY(cFile.open());
    QCOMPARE(cFile.write(cData), qint64(size));
    // The bytes may still sit in Qt's buffer, and the second descriptor opened below sees just
    // what has been written out.
    QVERIFY(cFile.flush());
    const int iFd = open(QFile::encodeName(cFile.fileName()).constData(), O_RDONLY);
    QVERIFY(iFd >= 0);
    QCOMPARE(cChecksum.GetFileChecksum(iFd, offset), iExpected);
    close(iFd);
}

void TestZrmChecksum::accumulatesByteByByte()
{
    CChecksum cChecksum;
    QCOMPARE(cChecksum.GetValue(), 0xFFFFFFFFu);
    // Plain char may be signed, so the cast keeps bytes from 0x80 up from being sign-extended.
    for (char cByte : QByteArray("abc"))
        cChecksum.Accumulate(uint8_t(cByte));
    QCOMPARE(cChecksum.GetValue(), 0xCADBBE3Du);

    cChecksum.ResetAccumulation();
    QCOMPARE(cChecksum.GetValue(), 0xFFFFFFFFu);

    // Every whole-buffer call starts afresh, whatever was accumulated before.
    cChecksum.Accumulate('x');
    QCOMPARE(cChecksum.MemChecksum("abc", 3, 0), 0xCADBBE3Du);
    cChecksum.Accumulate('x');
    // Reading here hits the end at once, so the start value proves that the 'x' is gone.
    const int iFd = open("/dev/null", O_RDONLY);
    QVERIFY(iFd >= 0);
    QCOMPARE(cChecksum.GetFileChecksum(iFd, 0), 0xFFFFFFFFu);
    close(iFd);
}

void TestZrmChecksum::fileChecksumStartsAtCurrentPosition()
{
    QTemporaryFile cFile;
    QVERIFY(cFile.open());
    cFile.write("header:abc");
    QVERIFY(cFile.flush());
    const int iFd = open(QFile::encodeName(cFile.fileName()).constData(), O_RDONLY);
    QVERIFY(iFd >= 0);
    QCOMPARE(lseek(iFd, 7, SEEK_SET), off_t(7));

    CChecksum cChecksum;
    QCOMPARE(cChecksum.GetFileChecksum(iFd, 0), 0xCADBBE3Du);
    // The call before has moved the position, yet 7 finds "abc" again: a nonzero offset counts
    // from the start of the file, while 0 reads on from where the descriptor stands.
    QCOMPARE(cChecksum.GetFileChecksum(iFd, 7), 0xCADBBE3Du);
    close(iFd);
}

void TestZrmChecksum::fileChecksumOfUnreadableFile()
{
    CChecksum cChecksum;
    // The result equals that of empty input, so a caller can't tell a read error from the value.
    QCOMPARE(cChecksum.GetFileChecksum(-1, 0), 0xFFFFFFFFu);
    QCOMPARE(cChecksum.GetFileChecksum(-1, 236), 0xFFFFFFFFu);
}

QTEST_APPLESS_MAIN(TestZrmChecksum)
#include "tst_zrmchecksum.moc"
