// The trace data block decoder on byte fixtures, and a scan written into
// result arrays.
#include "CDeviceVisa.h"
#include "CLogCapture.h"
#include "CSample.h"
#include "CSingleScan.h"
#include "TraceBlocks.h"

#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// One sub-block: tag, type, digit count and count as given, then iValues
// values k + 0.5 (k counting from iFirst).
QByteArray subBlock(const char* pszTag, int iValues, float fFirst = 0.5f, const char* pszType = "f",
                    const QByteArray& cDigits = QByteArray())
{
    // With four values and no cDigits the header reads "AVGf14", one digit of count and then the
    // count 4; 512 values give "AVGf3512".
    const QByteArray cCount = QByteArray::number(iValues);
    // A null cDigits means the correct length field; a given one replaces both digit count and
    // count, while iValues still sets how many floats follow. That lets a row announce one length
    // and carry another.
    QByteArray cBlock = QByteArray(pszTag) + pszType
        + (cDigits.isNull() ? QByteArray::number(cCount.size()) + cCount : cDigits);
    for (int i = 0; i < iValues; ++i) {
        const float fValue = fFirst + float(i);
        quint32 iBits = 0;
        std::memcpy(&iBits, &fValue, sizeof iBits);
        // Shifting the bits out lowest byte first gives little-endian floats whatever the byte
        // order of the host.
        for (int b = 0; b < 4; ++b)
            cBlock += char((iBits >> (8 * b)) & 0xff);
    }
    return cBlock;
}

QVector<unsigned char> bytes(const QByteArray& cData)
{
    return QVector<unsigned char>(reinterpret_cast<const unsigned char*>(cData.constData()),
                                  reinterpret_cast<const unsigned char*>(cData.constData()) + cData.size());
}

} // namespace

class TestTraceBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so messages from an earlier
    // row don't reach the comparison in decode().
    void init() { m_cLog.take(); }
    void decode_data();
    void decode();
    void valuesLandInTheirArrays();
    void longSubBlockStoresTheArrayAndConsumesAll();
    void trailingBytesAfterTheThirdSubBlockStay();
    void scanToArrays();

private:
    CLogCapture m_cLog;
};

// In rows that expect result 1, an iCount of 0 means the count is not checked; a positive one is
// the count of the first sub-block, which stays reported when a later one fails.
void TestTraceBlocks::decode_data()
{
    QTest::addColumn<QByteArray>("cBlock");
    QTest::addColumn<bool>("bAllArrays");
    QTest::addColumn<int>("iResult");
    QTest::addColumn<int>("iCount");
    QTest::addColumn<QString>("sMessage");
    QTest::newRow("average") << subBlock("AVG", 4) << false << 0 << 4 << QString();
    QTest::newRow("three in any order") << subBlock("MAX", 3) + subBlock("AVG", 3) + subBlock("RND", 3) << true << 0
                                        << 3 << QString();
    QTest::newRow("antennas") << subBlock("C3A", 2) + subBlock("C1A", 2) + subBlock("C2A", 2) << true << 0 << 2
                              << QString();
    QTest::newRow("count 0") << subBlock("AVG", 0) << false << 0 << 0 << QString();
    QTest::newRow("empty") << QByteArray() << false << 1 << 0 << "Header of data block 1 is incomplete.";
    // RND is a known tag, but without bAllArrays its array pointer is null, and the decoder is
    // expected to treat the tag as unknown.
    QTest::newRow("random without a target") << subBlock("RND", 4) << false << 1 << 0
                                             << "Unknown result type 'RND' in data block 1";
    QTest::newRow("unknown tag") << subBlock("AVG", 2) + subBlock("XYZ", 2) << true << 1 << 2
                                 << "Unknown result type 'XYZ' in data block 2";
    QTest::newRow("type") << subBlock("AVG", 2, 0.5f, "d") << false << 1 << 0
                          << "Invalid data type in data block 1. Expected 'f'.";
    QTest::newRow("digits 0") << subBlock("AVG", 2, 0.5f, "f", "0") + "xxxx" << false << 1 << 0
                              << "Invalid number of length digits in data block 1. Expected 1 to 6 digits.";
    QTest::newRow("digits 7") << subBlock("AVG", 2, 0.5f, "f", "70000002") << false << 1 << 0
                              << "Invalid number of length digits in data block 1. Expected 1 to 6 digits.";
    // The header announces four length digits and only two follow.
    QTest::newRow("length missing") << QByteArray("AVGf4") + "12" << false << 1 << 0
                                    << "Header of data block 1 is incomplete. Missing data block length.";
    // Six digits spell 100001, one above the limit.
    QTest::newRow("count above 100000") << subBlock("AVG", 0, 0.5f, "f", "6100001") << false << 1 << 0
                                        << "Data length in block 1 is invalid. Expected 1 to 100000.";
    // Two length characters, "-1": a sign must not pass as a digit.
    QTest::newRow("count with a sign") << subBlock("AVG", 0, 0.5f, "f", "2-1") << false << 1 << 0
                                       << "Data length in block 1 is invalid. Expected 1 to 100000.";
    // The full block is 6 header bytes plus 16 data bytes; cut to 15, it holds two values and one
    // byte of the third.
    QTest::newRow("data missing") << subBlock("AVG", 4).left(15) << false << 1 << 0
                                  << "Header of data block 1 is incomplete. Missing data.";
    QTest::newRow("counts 512 512 256") << subBlock("AVG", 512) + subBlock("RND", 512) + subBlock("MAX", 256) << true
                                        << 1 << 512 << "Data length in block 3 disagrees with block 1.";
    // Five bytes are one short of the smallest header, such as "AVGf10". The expected message is
    // about length, not about the tag ABC, so the size check has to come first.
    QTest::newRow("five stray bytes") << subBlock("AVG", 4) + "ABCDE" << false << 1 << 4
                                      << "Header of data block 2 is incomplete.";
}

void TestTraceBlocks::decode()
{
    QFETCH(QByteArray, cBlock);
    QFETCH(bool, bAllArrays);
    QFETCH(int, iResult);
    QFETCH(int, iCount);
    QFETCH(QString, sMessage);
    // The offsets below are written as 8192, so this storage covers them only while s_iArrayPoints
    // is at least that large.
    std::vector<double> cArrays(3 * TraceBlocks::s_iArrayPoints, 0.0);
    double* pdFirst = cArrays.data();
    QVector<unsigned char> cBuffer = bytes(cBlock);
    int iDecoded = -1;
    QCOMPARE(CDeviceVisa::evaluateBlockBuffer(cBuffer, pdFirst, bAllArrays ? pdFirst + 8192 : nullptr,
                                              bAllArrays ? pdFirst + 2 * 8192 : nullptr, iDecoded),
             iResult);
    if (iResult == 0 || iCount > 0)
        QCOMPARE(iDecoded, iCount);
    if (iResult == 0)
        QVERIFY(cBuffer.isEmpty());
    // A successful decode must log nothing, a failing one exactly one message.
    QCOMPARE(m_cLog.take(), sMessage.isEmpty() ? QStringList() : QStringList(sMessage));
}

void TestTraceBlocks::valuesLandInTheirArrays()
{
    std::vector<double> cArrays(3 * 8192, -1.0);
    // Each tag starts at its own value and the order differs from that of the arrays, so a mix-up
    // by position would show in the numbers.
    QVector<unsigned char> cBuffer = bytes(subBlock("RND", 3, 100.5f) + subBlock("AVG", 3, 0.5f) + subBlock("MAX", 3, 10.5f));
    int iCount = 0;
    int iFilled = 0;
    QCOMPARE(TraceBlocks::decode(cBuffer, &cArrays[0], &cArrays[8192], &cArrays[16384], iCount, &iFilled), 0);
    // 7 has the three lowest bits set, after data arrived for all three arrays.
    QCOMPARE(iFilled, 7);
    QCOMPARE(cArrays[0], 0.5);
    QCOMPARE(cArrays[2], 2.5);
    // Three values fill indices 0 to 2; the element behind them keeps its initial value.
    QCOMPARE(cArrays[3], -1.0);
    // MAX goes to the second array, 10.5 + 1, and RND to the third, 100.5 + 2.
    QCOMPARE(cArrays[8192 + 1], 11.5);
    QCOMPARE(cArrays[16384 + 2], 102.5);
}

void TestTraceBlocks::longSubBlockStoresTheArrayAndConsumesAll()
{
    // 8192 values fill the array exactly, 8193 are one too many.
    for (int iValues : { 8192, 8193 }) {
        std::vector<double> cArray(8192 + 1, -1.0);
        QVector<unsigned char> cBuffer = bytes(subBlock("AVG", iValues));
        int iCount = 0;
        QCOMPARE(TraceBlocks::decode(cBuffer, cArray.data(), nullptr, nullptr, iCount), 0);
        // The count is the one announced in the block, not the number stored, so a caller must
        // limit it to 8192 before using it as an array bound.
        QCOMPARE(iCount, iValues);
        QVERIFY(cBuffer.isEmpty());
        QCOMPARE(cArray[8191], 8191.5);
        QCOMPARE(cArray[8192], -1.0); // the guard behind the array stays untouched
    }
}

void TestTraceBlocks::trailingBytesAfterTheThirdSubBlockStay()
{
    std::vector<double> cArrays(3 * 8192, 0.0);
    // Decoding ends after three sub-blocks, so the newline is left in the buffer without an error,
    // whereas stray bytes after the first sub-block are read as a further header.
    QVector<unsigned char> cBuffer = bytes(subBlock("AVG", 1) + subBlock("MAX", 1) + subBlock("RND", 1) + "\n");
    int iCount = 0;
    QCOMPARE(TraceBlocks::decode(cBuffer, &cArrays[0], &cArrays[8192], &cArrays[16384], iCount), 0);
    QCOMPARE(cBuffer, QVector<unsigned char>({ '\n' }));
}

void TestTraceBlocks::scanToArrays()
{
    const double adAverage[] = { 1, 2, 3 };
    const double adPeak[] = { 4, 5, 6 };
    const double adRandom[] = { 7, 8, 9 };
    const CSingleScan<CSample> cScan(3, adAverage, adPeak, adRandom);
    double adA[5] = { -1, -1, -1, -1, -1 };
    double adP[5] = { -1, -1, -1, -1, -1 };
    // Fewer points than the scan holds: only two are written, and the null pointer skips the
    // random values.
    cScan.toArrays(2, adA, adP, nullptr);
    QCOMPARE(QVector<double>(adA, adA + 5), QVector<double>({ 1, 2, -1, -1, -1 }));
    QCOMPARE(QVector<double>(adP, adP + 5), QVector<double>({ 4, 5, -1, -1, -1 }));
    // Beyond the scan the arrays read 0; counts outside 1..10000 write nothing.
    double adR[5] = { -1, -1, -1, -1, -1 };
    cScan.toArrays(5, nullptr, nullptr, adR);
    QCOMPARE(QVector<double>(adR, adR + 5), QVector<double>({ 7, 8, 9, 0, 0 }));
    for (int iCount : { 0, -1, 10001 }) {
        double adNone[2] = { -1, -1 };
        // The same array serves as all three targets, so a write through any of the pointers would
        // change its first element.
        cScan.toArrays(iCount, adNone, adNone, adNone);
        QCOMPARE(adNone[0], -1.0);
    }
}

QTEST_GUILESS_MAIN(TestTraceBlocks)
#include "tst_traceblocks.moc"
