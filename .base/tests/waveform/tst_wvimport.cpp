// The I/Q import from text and binary files, the numbers of a text line,
// the level treatment, and imported data written and read back.
#include "TraceCapture.h"
#include "VkFileIO.h"
#include "WvWriteFixture.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using namespace wvtest;

namespace {

template<typename T> QByteArray binary(std::initializer_list<T> cValues, bool bBigEndian = false)
{
    QByteArray cBytes;
    for (const T value : cValues) {
        char aBytes[sizeof(T)];
        std::memcpy(aBytes, &value, sizeof value);
        if (bBigEndian)
            std::reverse(aBytes, aBytes + sizeof value);
        cBytes.append(aBytes, sizeof value);
    }
    return cBytes;
}

VkFileIO::cConvSettings binarySettings(int iPrecision, int iSigned, int iFormat = 0)
{
    VkFileIO::cConvSettings c;
    c.bBinary = true;
    c.iPrecision = iPrecision;
    c.iSigned = iSigned;
    c.iFormat = iFormat;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(complex)

class TestWvImport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_cTrace.clear();
        m_pStream = newStream();
        m_cOut = VkFileIO::cWvOutData();
    }

    void binaryRows_data();
    void binaryRows();
    void binaryFiles_data();
    void binaryFiles();
    void binaryTooLarge();
    void valueFromLine_data();
    void valueFromLine();
    void textFiles_data();
    void textFiles();
    void twoTextFiles();
    void levelModes_data();
    void levelModes();
    void roundTrip_data();
    void roundTrip();

private:
    QString file(const QByteArray& cBytes, const QString& sName = QStringLiteral("in.dat"))
    {
        const QString sPath = m_cDir.filePath(sName);
        writeFile(sPath, cBytes);
        return sPath;
    }
    bool import(VkFileIO::cConvSettings c, const QByteArray& cInput, qint64 lLast = 0, qint64 lStart = 0)
    {
        c.sInputFile = file(cInput);
        VkFileIO cIo;
        return cIo.ImportWvData(c, m_cOut, *m_pStream, lLast, lStart);
    }

    TraceCapture m_cTrace;
    QTemporaryDir m_cDir;
    FixedDate m_cDate;
    std::unique_ptr<BufferedIO> m_pStream;
    VkFileIO::cWvOutData m_cOut;
};

void TestWvImport::binaryRows_data()
{
    QTest::addColumn<int>("iPrecision");
    QTest::addColumn<int>("iSigned");
    QTest::addColumn<int>("iFormat");
    QTest::addColumn<QByteArray>("cInput");
    QTest::addColumn<double>("dI");
    QTest::addColumn<double>("dQ");
    QTest::newRow("u8 0, 255") << 0 << 0 << 0 << QByteArray("\x00\xFF", 2) << -1.0 << 1.0;
    QTest::newRow("u8 128") << 0 << 0 << 0 << QByteArray("\x80\x80", 2) << 128 / 127.5 - 1 << 128 / 127.5 - 1;
    QTest::newRow("s8 -128, 127") << 0 << 1 << 0 << QByteArray("\x80\x7F", 2) << -127.5 / 127.5 << 127.5 / 127.5;
    QTest::newRow("u14 upper bits ignored") << 1 << 0 << 0 << binary<quint16>({ 0xC000, 0x3FFF }) << -1.0
                                            << 16383 / 8191.5 - 1;
    QTest::newRow("u16 0, 65535") << 2 << 0 << 0 << binary<quint16>({ 0, 65535 }) << -1.0 << 65535 / 32768.5 - 1;
    QTest::newRow("s16 -32768, 32767") << 2 << 1 << 0 << binary<qint16>({ -32768, 32767 }) << -1.0 << 1.0;
    QTest::newRow("u32") << 3 << 0 << 0 << binary<quint32>({ 0, 0xFFFFFFFFu }) << -1.0
                         << 4294967295.0 / 2147483648.5 - 1;
    QTest::newRow("s32") << 3 << 1 << 0 << binary<qint32>({ -2147483647 - 1, 2147483647 }) << -1.0 << 1.0;
    QTest::newRow("float") << 3 << 0 << 1 << binary<float>({ 0.25f, -1000.0f }) << 0.25 << -1000.0;
}

void TestWvImport::binaryRows()
{
    QFETCH(int, iPrecision);
    QFETCH(int, iSigned);
    QFETCH(int, iFormat);
    QFETCH(QByteArray, cInput);
    QFETCH(double, dI);
    QFETCH(double, dQ);
    for (const bool bBigEndian : { false, true }) {
        VkFileIO::cConvSettings c = binarySettings(iPrecision, iSigned, iFormat);
        QByteArray cBytes = cInput;
        const int n = iPrecision == 0 ? 1 : (iPrecision == 3 ? 4 : 2);
        if (bBigEndian) {
            c.iByteOrder = 1;
            for (int i = 0; i < cBytes.size(); i += n)
                std::reverse(cBytes.begin() + i, cBytes.begin() + i + n);
        }
        init();
        QVERIFY(import(c, cBytes));
        QCOMPARE(m_cOut.lSamples, qint64(1));
        QVERIFY(m_cOut.bLevelOffsKnown);
        const QVector<complex> cSamples = samplesOf(*m_pStream);
        QCOMPARE(cSamples.size(), 1);
        QVERIFY2(std::fabs(cSamples.at(0).real() - dI) < 1e-6, qPrintable(QString::number(cSamples.at(0).real())));
        QVERIFY2(std::fabs(cSamples.at(0).imag() - dQ) < 1e-6, qPrintable(QString::number(cSamples.at(0).imag())));
    }
}

void TestWvImport::binaryFiles_data()
{
    QTest::addColumn<int>("iBytes");       // of the first file
    QTest::addColumn<int>("iBytes2");      // of a second file; -1 for none
    QTest::addColumn<qint64>("lLast");
    QTest::addColumn<qint64>("lStart");
    QTest::addColumn<int>("iSamples");     // -1: refused
    QTest::addColumn<int>("iFirstValue");  // the first sample's I word
    QTest::addColumn<QString>("sError");

    // 16-bit signed values counting 0, 1, 2, ... from the start of each file.
    QTest::newRow("100 samples") << 400 << -1 << qint64(0) << qint64(0) << 100 << 0 << QString();
    QTest::newRow("last sample 9") << 400 << -1 << qint64(9) << qint64(0) << 10 << 0 << QString();
    QTest::newRow("start 3, one file") << 400 << -1 << qint64(0) << qint64(3) << 97 << 6 << QString();
    QTest::newRow("start 3, two files") << 200 << 200 << qint64(0) << qint64(3) << 97 << 3 << QString();
    QTest::newRow("4m + 1 bytes") << 401 << -1 << qint64(0) << qint64(0) << 100 << 0 << QString();
    QTest::newRow("4m + 2 bytes") << 402 << -1 << qint64(0) << qint64(0) << -1 << 0
                                  << "Number of I and Q values disagree.";
    QTest::newRow("4m + 3 bytes") << 403 << -1 << qint64(0) << qint64(0) << -1 << 0
                                  << "Number of I and Q values disagree.";
    QTest::newRow("longer second file") << 200 << 300 << qint64(0) << qint64(0) << 100 << 0 << QString();
    QTest::newRow("shorter second file") << 200 << 100 << qint64(0) << qint64(0) << -1 << 0
                                         << "Number of I and Q values disagree.";
    QTest::newRow("empty") << 0 << -1 << qint64(0) << qint64(0) << 0 << 0 << QString();
}

void TestWvImport::binaryFiles()
{
    QFETCH(int, iBytes);
    QFETCH(int, iBytes2);
    QFETCH(qint64, lLast);
    QFETCH(qint64, lStart);
    QFETCH(int, iSamples);
    QFETCH(int, iFirstValue);
    QFETCH(QString, sError);
    auto counting = [](int iCount) {
        QByteArray cBytes;
        for (int i = 0; i < iCount; ++i)
            cBytes += binary<qint16>({ qint16(i / 2) }).at(i % 2);
        return cBytes;
    };
    VkFileIO::cConvSettings c = binarySettings(2, 1);
    if (iBytes2 >= 0) {
        c.bTwoFiles = true;
        c.sInputFile2 = file(counting(iBytes2), "q.dat");
    }
    const bool bDone = import(c, counting(iBytes), lLast, lStart);
    QCOMPARE(bDone, iSamples >= 0);
    if (!bDone) {
        QCOMPARE(m_cTrace.errors(), QStringList{ sError });
        return;
    }
    QCOMPARE(m_cOut.lSamples, qint64(iSamples));
    const QVector<complex> cSamples = samplesOf(*m_pStream);
    QCOMPARE(cSamples.size(), iSamples);
    if (iSamples > 0)
        QCOMPARE(float(cSamples.at(0).real()), float((iFirstValue + 0.5) / 32767.5));
}

void TestWvImport::binaryTooLarge()
{
    QVERIFY(import(binarySettings(3, 0, 1), binary<float>({ 1000.0f, 0.0f })));
    QVERIFY(!import(binarySettings(3, 0, 1), binary<float>({ 0.0f, 0.0f, 1000.5f, 0.0f })));
    QCOMPARE(m_cTrace.errors(), (QStringList{ "Numbers appear to be too large. Check conversion settings!",
                                              "    (Sample #1: I=1000.500, Q=0.000)" }));
    m_cTrace.clear();
    QVERIFY(!import(binarySettings(1, 1), binary<quint16>({ 1, 2 })));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Invalid input format. Cannot combine 14 bit with signed intergers." });
    m_cTrace.clear();
    QVERIFY(!import(binarySettings(2, 0, 1), binary<quint16>({ 1, 2 })));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Unsupported file format." });
    m_cTrace.clear();
    QVERIFY(!import(binarySettings(4, 0), binary<quint16>({ 1, 2 })));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Binary precision not supported." });
    m_cTrace.clear();
    VkFileIO cIo;
    VkFileIO::cConvSettings c = binarySettings(2, 1);
    c.sInputFile = m_cDir.filePath("none.dat");
    QVERIFY(!cIo.ImportWvData(c, m_cOut, *m_pStream, 0, 0));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Input file does not exist." });
}

void TestWvImport::valueFromLine_data()
{
    QTest::addColumn<QString>("sLine");
    QTest::addColumn<int>("iColumn");
    QTest::addColumn<int>("iFormat");
    QTest::addColumn<int>("iPrecision");
    QTest::addColumn<int>("iSigned");
    QTest::addColumn<QString>("sSeparators"); // separator, decimal point
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<QString>("sError");

    QTest::newRow("float") << "0.5 -0.25" << 2 << 1 << 0 << 0 << " ." << true << -0.25 << QString();
    QTest::newRow("decimal comma") << "0,5;-0,25" << 2 << 1 << 0 << 0 << ";," << true << -0.25 << QString();
    QTest::newRow("comma as both") << "0,5" << 2 << 1 << 0 << 0 << ",," << true << 5.0 << QString();
    QTest::newRow("blanks and tabs") << " 1\t \t2 " << 2 << 1 << 0 << 0 << " ." << true << 2.0 << QString();
    QTest::newRow("tab separator") << "1\t2" << 2 << 1 << 0 << 0 << "\t." << false << 0.0
                                   << "Column cannot be found in file.";
    QTest::newRow("u8 0") << "0" << 1 << 0 << 0 << 0 << " ." << true << -127.5 / 127 << QString();
    QTest::newRow("u8 255") << "255" << 1 << 0 << 0 << 0 << " ." << true << 127.5 / 127 << QString();
    QTest::newRow("s8 -127") << "-127" << 1 << 0 << 0 << 1 << " ." << true << -1.0 << QString();
    QTest::newRow("u14") << "8191.5" << 1 << 0 << 1 << 0 << " ." << true << 0.0 << QString();
    QTest::newRow("s14 fails quietly") << "1" << 1 << 0 << 1 << 1 << " ." << false << 0.0 << QString();
    QTest::newRow("u16") << "65535" << 1 << 0 << 2 << 0 << " ." << true << 32767.5 / 32767 << QString();
    QTest::newRow("s32") << "2147483647" << 1 << 0 << 3 << 2 << " ." << true << 1.0 << QString();
    QTest::newRow("not a number") << "1 x" << 2 << 0 << 2 << 0 << " ." << false << 0.0
                                  << "String 'x' could not be converted to numeric data.";
    QTest::newRow("hex u16 0x0000") << "0x0000" << 1 << 2 << 2 << 0 << " ." << true << -0.5 / 32767 - 1
                                    << QString();
    QTest::newRow("hex u16 8000") << "8000" << 1 << 2 << 2 << 0 << " ." << true << 32767.5 / 32767 - 1 << QString();
    QTest::newRow("hex s16 -8000") << "-8000" << 1 << 2 << 2 << 1 << " ." << true << -32768.5 / 32767 << QString();
    QTest::newRow("hex s16 7fff") << "0x7fff" << 1 << 2 << 2 << 1 << " ." << true << 32766.5 / 32767 << QString();
    QTest::newRow("hex s16 FFFF") << "FFFF" << 1 << 2 << 2 << 1 << " ." << false << 0.0
                                  << "Invalid HEX data 'FFFF'.";
    QTest::newRow("hex u32") << "FFFFFFFF" << 1 << 2 << 3 << 0 << " ." << true << 4294967294.5 / 2147483647 - 1
                             << QString();
    QTest::newRow("hex 8 bit fails quietly") << "FF" << 1 << 2 << 0 << 0 << " ." << false << 0.0 << QString();
    QTest::newRow("unknown format") << "1" << 1 << 7 << 0 << 0 << " ." << false << 0.0 << QString();
    QTest::newRow("empty line") << "" << 1 << 1 << 0 << 0 << " ." << false << 0.0
                                << "getValueFromLine() : Invalid input argument.";
    QTest::newRow("column 0") << "1" << 0 << 1 << 0 << 0 << " ." << false << 0.0
                              << "getValueFromLine() : Invalid input argument.";
}

void TestWvImport::valueFromLine()
{
    QFETCH(QString, sLine);
    QFETCH(int, iColumn);
    QFETCH(int, iFormat);
    QFETCH(int, iPrecision);
    QFETCH(int, iSigned);
    QFETCH(QString, sSeparators);
    QFETCH(bool, bOk);
    QFETCH(double, dValue);
    QFETCH(QString, sError);
    double dResult = 0.0;
    QCOMPARE(VkFileIO::getValueFromLine(sLine, iColumn, &dResult, iFormat, iPrecision, iSigned, sSeparators.at(0),
                                        sSeparators.at(1)),
             bOk);
    if (bOk)
        QVERIFY2(std::fabs(dResult - dValue) < 1e-12, qPrintable(QString::number(dResult, 'g', 17)));
    QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList{ sError });
}

void TestWvImport::textFiles_data()
{
    QTest::addColumn<QByteArray>("cText");
    QTest::addColumn<int>("iSamples");      // -1: refused
    QTest::addColumn<QString>("sLastError"); // or, on success, an expected Info line
    QTest::addColumn<QString>("sComment");
    QTest::addColumn<double>("dClock");

    QTest::newRow("tags and comments")
        << QByteArray("# head\n% x\n/ y\n!Comment = first signal\n!COPYRIGHT=me=more\n!CLOCKRATE=1e6\n0.5 0.5\n"
                      "-0.5 0.25\n")
        << 2 << "Processed lines      : 9" << "FIRST SIGNAL" << 1e6;
    QTest::newRow("CR LF counts two") << QByteArray("0.1 0.1\r\n0.2 0.2\r\n") << 2 << "Processed lines      : 5"
                                      << "" << 7.0;
    QTest::newRow("comment without =") << QByteArray("!COMMENT\n0 0") << 1 << "Processed lines      : 3" << ""
                                       << 7.0;
    QTest::newRow("CLOCKRATE 400") << QByteArray("!CLOCKRATE=400\n0 0\n") << 1 << "" << "" << 400.0;
    QTest::newRow("CLOCKRATE 600000000") << QByteArray("!CLOCKRATE=600000000\n0 0\n") << 1 << "" << "" << 6e8;
    QTest::newRow("CLOCKRATE 399.99") << QByteArray("0 0\n!CLOCKRATE=399.99\n") << -1
                                      << "Line 3: Number for CLOCKRATE is out of range. Aborting." << "" << 0.0;
    QTest::newRow("CLOCKRATE 600000000.5") << QByteArray("!CLOCKRATE=600000000.5\n") << -1
                                           << "Line 2: Number for CLOCKRATE is out of range. Aborting." << "" << 0.0;
    QTest::newRow("CLOCKRATE without number") << QByteArray("!CLOCKRATE\n") << -1
                                              << "Line 2: Number for CLOCKRATE is out of range. Aborting." << ""
                                              << 0.0;
    QTest::newRow("1024 characters") << "0 " + QByteArray(1022, '0') + "\n" << 1 << "" << "" << 7.0;
    QTest::newRow("1025 characters") << "0 " + QByteArray(1023, '0') + "\n" << -1
                                     << "Line 1 exceeds 1024 characters. Aborting." << "" << 0.0;
    QTest::newRow("blank line") << QByteArray("0 0\n \t \n") << -1 << "Error importing IQ ASCII floating point data."
                                << "" << 0.0;
    QTest::newRow("missing column") << QByteArray("0.5\n") << -1 << "Error importing IQ ASCII floating point data."
                                    << "" << 0.0;
    QTest::newRow("only tags") << QByteArray("!COMMENT=x\n") << 0 << "Imported data points : 0" << "X" << 7.0;
}

void TestWvImport::textFiles()
{
    QFETCH(QByteArray, cText);
    QFETCH(int, iSamples);
    QFETCH(QString, sLastError);
    QFETCH(QString, sComment);
    QFETCH(double, dClock);
    m_cOut.dClock = 7.0;
    VkFileIO::cConvSettings c;
    c.bBinary = false;
    c.iFormat = 1;
    // The start sample is for binary input only.
    const bool bDone = import(c, cText, 0, 5);
    QCOMPARE(bDone, iSamples >= 0);
    if (!bDone) {
        QCOMPARE(m_cTrace.errors().last(), sLastError);
        return;
    }
    QCOMPARE(m_cOut.lSamples, qint64(iSamples));
    QCOMPARE(m_cOut.sComment, sComment);
    QCOMPARE(m_cOut.dClock, dClock);
    if (!sLastError.isEmpty())
        QVERIFY2(m_cTrace.texts(Tracer::LevelInfo).contains(sLastError),
                 qPrintable(m_cTrace.texts(Tracer::LevelInfo).join('|')));
    QCOMPARE(samplesOf(*m_pStream).size(), iSamples);
    if (iSamples == 0)
        QVERIFY(!std::isfinite(m_cOut.dRmsOffset));
}

void TestWvImport::twoTextFiles()
{
    VkFileIO::cConvSettings c;
    c.iFormat = 1;
    c.bTwoFiles = true;
    c.sInputFile2 = file("0.25\n-0.5\n", "q.txt");
    QVERIFY(import(c, "0.5\n0.75\n1.0\n"));
    QCOMPARE(m_cOut.lSamples, qint64(2));
    const QVector<complex> cSamples = samplesOf(*m_pStream);
    QCOMPARE(cSamples.size(), 3);
    QCOMPARE(cSamples.at(0), complex(0.5, 0.25));
    QCOMPARE(cSamples.at(1), complex(0.75, -0.5));
    QCOMPARE(cSamples.at(2), complex(1.0, 0.0));
    QCOMPARE(m_cOut.dPeakOffset, 20 * std::log10(1 / std::sqrt(0.75 * 0.75 + 0.25)));

    init();
    c.sInputFile2 = file("0.25\n-0.5\n0\n", "q.txt");
    QVERIFY(!import(c, "0.5\n0.75\n"));
    QCOMPARE(m_cTrace.errors(), QStringList{ "2nd file contains more data than first file." });
}

void TestWvImport::levelModes_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<QByteArray>("cText");
    QTest::addColumn<QVector<complex>>("cExpected");
    QTest::addColumn<QString>("sInfo");
    const QByteArray cOver = "3 4\n0.3 0.4\n";
    QTest::newRow("clip") << 0 << cOver << QVector<complex>{ { 0.6, 0.8 }, { 0.3, 0.4 } }
                          << "1 samples exceed max. vector length of 1.0.";
    QTest::newRow("scale down") << 1 << cOver << QVector<complex>{ { 0.6, 0.8 }, { 0.06, 0.08 } }
                                << "New Peak value is 1";
    QTest::newRow("normalise") << 2 << cOver << QVector<complex>{ { 0.6, 0.8 }, { 0.06, 0.08 } }
                               << "New Peak value is 1";
    QTest::newRow("normalise peak 0.5") << 2 << QByteArray("0.3 0.4\n0 0.25\n")
                                        << QVector<complex>{ { 0.6, 0.8 }, { 0, 0.5 } } << "New Peak value is 1";
    QTest::newRow("normalise peak 0") << 2 << QByteArray("0 0\n")
                                      << QVector<complex>{ { 0, 0 } } << "Peak vector is 0. Nothing to normalise.";
    QTest::newRow("scale down, peak 1") << 1 << QByteArray("1 0\n0.5 0\n")
                                        << QVector<complex>{ { 1, 0 }, { 0.5, 0 } } << QString();
    QTest::newRow("none") << 3 << cOver << QVector<complex>{ { 3, 4 }, { 0.3, 0.4 } } << QString();
}

void TestWvImport::levelModes()
{
    QFETCH(int, iMode);
    QFETCH(QByteArray, cText);
    QFETCH(QVector<complex>, cExpected);
    QFETCH(QString, sInfo);
    VkFileIO::cConvSettings c;
    c.iFormat = 1;
    c.iLevelMode = iMode;
    QVERIFY(import(c, cText));
    const QVector<complex> cSamples = samplesOf(*m_pStream);
    QCOMPARE(cSamples.size(), cExpected.size());
    for (int i = 0; i < cSamples.size(); ++i)
        QVERIFY2(std::abs(cSamples.at(i) - cExpected.at(i)) < 1e-6, qPrintable(QString::number(i)));
    const QStringList pszInfo = m_cTrace.texts(Tracer::LevelInfo);
    if (!sInfo.isEmpty())
        QVERIFY2(pszInfo.contains(sInfo), qPrintable(pszInfo.join('|')));
    else
        QVERIFY(!pszInfo.join('|').contains("Peak vector"));
    if (iMode < 3 && !sInfo.startsWith("Peak vector is 0"))
        QVERIFY(std::fabs(m_cOut.dPeakOffset) < 1e-6);
}

void TestWvImport::roundTrip_data()
{
    QTest::addColumn<int>("iTarget");
    QTest::addColumn<bool>("bBinaryMarkers");
    for (const int iTarget : { 1, 2, 3, 4 }) {
        QTest::addRow("target %d, ASCII markers", iTarget) << iTarget << false;
        QTest::addRow("target %d, binary markers", iTarget) << iTarget << true;
    }
}

void TestWvImport::roundTrip()
{
    QFETCH(int, iTarget);
    QFETCH(bool, bBinaryMarkers);
    QByteArray cText = "!CLOCKRATE=2.5e6\n";
    QVector<complex> cValues;
    for (int i = 0; i < 200; ++i) {
        const complex cValue(std::cos(i * 0.1) * 0.9, std::sin(i * 0.1) * -0.7);
        cValues.append(cValue);
        cText += QByteArray::number(cValue.real(), 'g', 9) + " " + QByteArray::number(cValue.imag(), 'g', 9) + "\n";
    }
    QByteArray cMarkers(200, '\0');
    for (int i = 0; i < 200; ++i)
        cMarkers[i] = char(bBinaryMarkers ? (i % 3 == 0 ? 0x05 : 0x0A) : (i >= 50 && i < 120 ? 0x03 : 0x00));
    VkFileIO::cConvSettings c;
    c.iFormat = 1;
    QVERIFY(import(c, cText));
    QCOMPARE(m_cOut.dClock, 2.5e6);

    VkFileIO cIo;
    m_cOut.eTarget = VkFileIO::E_WV_TARGET(iTarget);
    m_cOut.dMarkerClock = m_cOut.dClock;
    std::unique_ptr<BufferedIO> pMarkers = byteStream(cMarkers);
    const QString sFile = m_cDir.filePath("round.wv");
    QVERIFY(cIo.generateWvFile(&m_cOut, sFile, m_pStream.get(), pMarkers.get(), nullptr, false));
    QCOMPARE(readFile(sFile).contains("CONTROL LIST WIDTH4"), bBinaryMarkers);

    std::unique_ptr<BufferedIO> pIq = newStream();
    std::unique_ptr<BufferedIO> pReadMarkers = newStream();
    VkFileIO::cWvInData cIn;
    cIn.sFileName = sFile;
    cIn.pIqStream = pIq.get();
    cIn.pMarkerStream = pReadMarkers.get();
    QVERIFY(cIo.ReadWvFile(cIn));
    QCOMPARE(cIn.dClock, 2.5e6);
    QCOMPARE(cIn.lSamples, qint64(200));
    const QVector<complex> cRead = samplesOf(*pIq);
    QCOMPARE(cRead.size(), 200);
    // Signed words: the scale 32767 against 32768 costs up to one step, the
    // truncation of negative values after adding 0.5 up to one and a half.
    const double dResolution = iTarget == 4 ? 5.0 / 32000 : 2.5 / 32768;
    for (int i = 0; i < 200; ++i) {
        QVERIFY2(std::fabs(cRead.at(i).real() - cValues.at(i).real()) < dResolution, qPrintable(QString::number(i)));
        QVERIFY2(std::fabs(cRead.at(i).imag() - cValues.at(i).imag()) < dResolution, qPrintable(QString("%1 %2 %3").arg(i).arg(cRead.at(i).imag(), 0, 'g', 9).arg(cValues.at(i).imag(), 0, 'g', 9)));
    }
    QByteArray cReadMarkers(200, '\0');
    QVERIFY(pReadMarkers->restartAtBeginning());
    QVERIFY(pReadMarkers->readBytes(200, cReadMarkers.data()));
    QCOMPARE(cReadMarkers, cMarkers);
}

QTEST_GUILESS_MAIN(TestWvImport)
#include "tst_wvimport.moc"
