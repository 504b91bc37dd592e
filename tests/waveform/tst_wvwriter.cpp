// The single and the older-format waveform writers.
#include "TraceCapture.h"
#include "VkFileIO.h"
#include "WvFormat.h"
#include "WvWriteFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace wvtest;

namespace {

// Baseline that the tests alter one field at a time. Because bLevelOffsKnown is true, the two
// offsets go into the header as given, so 3.0103 and 0 can be expected literally. The samples
// cover zero, half scale of both signs and positive full scale. A test that changes lSamples must
// also resize or clear the vectors, since shorter ones are refused.
VkFileIO::cWvOutData twoSamples(VkFileIO::E_WV_TARGET eTarget)
{
    VkFileIO::cWvOutData cData;
    cData.eTarget = eTarget;
    cData.dClock = 1e8;
    cData.dMarkerClock = 1e8;
    cData.lSamples = 2;
    cData.dRmsOffset = 3.0103;
    cData.dPeakOffset = 0.0;
    cData.bLevelOffsKnown = true;
    cData.vI = { 0.5f, -0.5f };
    cData.vQ = { 0.0f, 1.0f };
    return cData;
}

// The bytes between "{WAVEFORM-n: #" and the final "}".
QByteArray sampleBytes(const QByteArray& cFile)
{
    // The search for '#' has to start at the waveform tag, because a binary control list earlier
    // in the header has a '#' of its own. The first '#' after the tag comes before the samples, so
    // sample bytes that happen to equal '#' do no harm.
    const int iMark = cFile.indexOf("{WAVEFORM-");
    const int iData = cFile.indexOf('#', iMark) + 1;
    return cFile.mid(iData, cFile.size() - iData - 1);
}

// Takes the first argument of each recorded signal, in the order of emission, so repeated
// percentages stay visible.
QVector<int> percentages(const QSignalSpy& cSpy)
{
    QVector<int> cValues;
    for (const QList<QVariant>& cArgs : cSpy)
        cValues.append(cArgs.at(0).toInt());
    return cValues;
}

} // namespace

class TestWvWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so the messages a test
    // checks come from that row alone.
    void init() { m_cTrace.clear(); }

    void goldenFiles();
    void quantisation_data();
    void quantisation();
    void levelOffsets();
    void memoryLists();
    void streamMarkerForm_data();
    void streamMarkerForm();
    void tagStreamIsCopied();
    void olderWriterMarkersAndProgress();
    void tagTexts();
    void refusedInput_data();
    void refusedInput();
    void fullDisk();
    void cancel();
    void longStreamsReadBack_data();
    void longStreamsReadBack();

private:
    TraceCapture m_cTrace;
    // Shared by all the tests, so a file name used again is overwritten by the later call. Tests
    // that check for a missing file need a name of their own.
    QTemporaryDir m_cDir;
    // Lives as long as the test object, so that the date tag in the headers can be compared with
    // FixedDate::tag().
    FixedDate m_cDate;
};

// Compares whole files byte for byte, so the order of tags, their spacing and the number format
// are all fixed here. The sizes are checked against literals as well, which catches a mistake in
// how the expected text is put together.
void TestWvWriter::goldenFiles()
{
    VkFileIO cIo;
    const QString sKux = m_cDir.filePath("golden.wv");
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    QVERIFY(cIo.generateWvFile(&cData, sKux, nullptr, nullptr, nullptr, false));
    const QByteArray cExpected = "{TYPE: KUX-WV,0}" + FixedDate::tag()
                                 + "{CLOCK:1e+08}{CLOCK MARKER:1e+08}{LEVEL OFFS:3.0103,0}{SAMPLES:2}{WAVEFORM-9: #"
                                 + words({ 16384, 0, quint16(-16383), 32767 }) + "}";
    QCOMPARE(readFile(sKux), cExpected);
    QCOMPARE(cExpected.size(), 130);

    const QString sOld = m_cDir.filePath("old.wv");
    cData.dClock = 1e6;
    QVERIFY(cIo.DAWK_GenerateWvFile(&cData, sOld));
    // The older header has neither a marker clock nor level offsets, although cData holds them.
    // Its words are offset by 0x8000 with full scale at 32000: 0.5 gives 32768 + 16000 = 0xBE80
    // and -0.5 gives 32768 - 16000 = 0x4180.
    const QByteArray cOld = "{TYPE:WV,0}" + FixedDate::tag() + "{CLOCK:1e+06}{SAMPLES:2}{WAVEFORM-9: #"
                            + words({ 0xBE80, 0x8000, 0x4180, 0xFD00 }) + "}";
    QCOMPARE(readFile(sOld), cOld);
    QCOMPARE(cOld.size(), 84);
}

void TestWvWriter::quantisation_data()
{
    QTest::addColumn<int>("iWriter"); // 0 single KUX, 1 single generic, 2 older
    QTest::addColumn<double>("dValue");
    QTest::addColumn<int>("iWord");
    // Not a number is expected as positive full scale from all three writers.
    const double dNan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int iWriter;
        double dValue;
        int iWord;
    } s_aRows[] = {
        { 0, 1.0, 32767 }, { 0, 0.5, 16384 }, { 0, 0.0, 0 },         { 0, -0.5, 0x10000 - 16383 },
        { 0, -1.0, 0x8002 }, { 0, -1.5, 0x8001 }, { 0, 2.0, 32767 }, { 0, dNan, 32767 },
        { 1, 1.0, 0xFD00 }, { 1, 0.0, 0x8000 }, { 1, -1.0, 0x0300 }, { 1, 1.5, 0xFD00 },
        { 1, -3.0, 0x0300 }, { 1, 0.0001, 0x8003 }, { 1, dNan, 0xFD00 },
        { 2, 0.0, 0x8000 }, { 2, 0.5, 0xBE80 }, { 2, -0.5, 0x4180 }, { 2, 1.0, 0xFD00 },
        { 2, -1.0, 0x0300 }, { 2, 2.0, 0xFD00 }, { 2, -3.0, 0x0300 }, { 2, 0.0002, 0x8004 },
        { 2, 0.0001, 0x8000 }, { 2, dNan, 0xFD00 },
    };
    for (const auto& c : s_aRows)
        QTest::addRow("writer%d %g", c.iWriter, c.dValue) << c.iWriter << c.dValue << c.iWord;
}

void TestWvWriter::quantisation()
{
    QFETCH(int, iWriter);
    QFETCH(double, dValue);
    QFETCH(int, iWord);
    VkFileIO cIo;
    // The older writer also gets the KUX target, yet its rows expect offset words: its coding does
    // not follow eTarget here.
    VkFileIO::cWvOutData cData = twoSamples(iWriter == 1 ? VkFileIO::WV_TARGET_GENERIC : VkFileIO::WV_TARGET_KUX);
    cData.lSamples = 1;
    const QString sFile = m_cDir.filePath("q.wv");
    if (iWriter == 2) {
        cData.vI = { float(dValue) };
        cData.vQ = { 0.0f };
        QVERIFY(cIo.DAWK_GenerateWvFile(&cData, sFile));
    } else {
        // Stream values are doubles and go through the same coding.
        std::unique_ptr<BufferedIO> pIq = iqStream({ complex(dValue, 0.0) });
        // Both vectors must be emptied, because vectors and a stream together are refused as two
        // sources.
        cData.vI.clear();
        cData.vQ.clear();
        QVERIFY(cIo.generateWvFile(&cData, sFile, pIq.get(), nullptr, nullptr, false));
    }
    QCOMPARE(int(wordAt(sampleBytes(readFile(sFile)), 0)), iWord);
}

// With bLevelOffsKnown false the writer works out the offsets itself and hands them back in cData.
void TestWvWriter::levelOffsets()
{
    VkFileIO cIo;
    const QString sFile = m_cDir.filePath("level.wv");
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    cData.bLevelOffsKnown = false;
    cData.vI = { 0.0f, 0.0f };
    cData.vQ = { 0.0f, 0.0f };
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));
    // Silence has no finite level in dB, so a fixed value of just about 100 dB is expected, which
    // the header prints as 100.
    QCOMPARE(cData.dRmsOffset, 20.0 * std::log10(99999.99999999999));
    QVERIFY(readFile(sFile).contains("{LEVEL OFFS:100,100}"));

    // Both samples have magnitude 1, as 0.6 and 0.8 squared add up to 1. RMS and peak therefore
    // both sit at full scale and the offsets are 0 dB, apart from the rounding of the floats.
    cData.vI = { 1.0f, 0.6f };
    cData.vQ = { 0.0f, -0.8f };
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));
    QVERIFY(std::fabs(cData.dRmsOffset) < 1e-5 && std::fabs(cData.dPeakOffset) < 1e-5);
    // The flag must stay false after a call. If the writer set it, the second call above would
    // have reused the offsets of the silent signal.
    QVERIFY(!cData.bLevelOffsKnown);
}

void TestWvWriter::memoryLists()
{
    VkFileIO cIo;
    const QString sFile = m_cDir.filePath("lists.wv");
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_UXE);
    cData.lSamples = 5;
    cData.vI = QVector<float>(5, 0.0f);
    cData.vQ = QVector<float>(5, 0.0f);
    // Bits 0 to 3 are markers 1 to 4, bit 4 is the burst and bit 7 the hop. A list has an entry
    // for sample 0 and one for each change, so marker 1, set in samples 2 and 3, reads
    // 0:0;2:1;4:0, and the burst, set in sample 3, reads 0:0;3:1;4:0.
    cData.vMarkers = { 0x00, 0x80, 0x81, 0x91, 0x80 };
    cData.bBurstList = true;
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));
    const QByteArray cFile = readFile(sFile);
    QVERIFY(cFile.startsWith("{TYPE: UXE-WV,0}"));
    QVERIFY(cFile.contains("{SAMPLES:5}{CONTROL LENGTH:5}{MARKER LIST 1: 0:0;2:1;4:0}{MARKER LIST 2: 0:0}"
                           "{MARKER LIST 3: 0:0}{MARKER LIST 4: 0:0}{BURST LIST: 0:0;3:1;4:0}{WAVEFORM-21: #"));

    // The extended lists are added after the burst list. Bit 7 is set from sample 1 onwards, hence
    // 0:0;1:1 for the hop list; the other two stay at their single starting entry.
    cData.bExtendedLists = true;
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));
    QVERIFY(readFile(sFile).contains("{BURST LIST: 0:0;3:1;4:0}{LEVATT LIST 1: 0:0}{CWMODE LIST: 0:0}"
                                     "{HOP LIST: 0:0;1:1}{WAVEFORM"));

    // A marker stream beside the vector: no control information at all.
    std::unique_ptr<BufferedIO> pMarkers = byteStream(QByteArray(5, '\x01'));
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, pMarkers.get(), nullptr, false));
    QVERIFY(!readFile(sFile).contains("CONTROL"));
}

// Marker streams are written either as text lists or as a packed binary list, and the rows lie on
// both sides of that choice. A stream gives "{CONTROL LENGTH: 5}" with a space after the colon,
// where a marker vector gives none.
void TestWvWriter::streamMarkerForm_data()
{
    QTest::addColumn<QByteArray>("cMarkers");
    QTest::addColumn<bool>("bExtended");
    QTest::addColumn<bool>("bBurst");
    QTest::addColumn<QByteArray>("cControl");

    QTest::newRow("N 5, one change: ASCII") << QByteArray("\x00\x00\x03\x03\x03", 5) << false << false
                                           << QByteArray("{CONTROL LENGTH: 5}{MARKER LIST 1: 0:0;2:1}{MARKER LIST 2: "
                                                         "0:0;2:1}{MARKER LIST 3: 0:0}{MARKER LIST 4: 0:0}");
    // Width 4 packs two samples into a byte, the earlier one in the upper half: 0,0,1,1 becomes
    // 0x00 0x11. The tag length 3 is these two bytes plus the '#'. Explicit array lengths are
    // needed because the data contains zero bytes.
    QTest::newRow("N 4, one change: binary") << QByteArray("\x00\x00\x01\x01", 4) << false << false
                                            << QByteArray("{CONTROL LENGTH: 4}{CONTROL LIST WIDTH4-3:#") + QByteArray("\x00\x11}", 3);
    // Only the low four bits survive, so 1F, 02, 19 become F, 2, 9, and a zero fills the last half
    // byte: F2 90. Bit 4, the burst, is lost even though bBurst is set.
    QTest::newRow("N 3 width 4, burst dropped") << QByteArray("\x1F\x02\x19", 3) << false << true
                                               << QByteArray("{CONTROL LENGTH: 3}{CONTROL LIST WIDTH4-3:#\xF2\x90}");
    // Width 8 keeps the marker bytes unchanged, one per sample, so the tag length is 3 + 1 = 4.
    QTest::newRow("N 3 width 8") << QByteArray("\x1F\x02\x19", 3) << true << false
                                 << QByteArray("{CONTROL LENGTH: 3}{CONTROL LIST WIDTH8-4:#\x1F\x02\x19}");
    // Marker 1 is set for single samples at 0, 10, up to 640.
    QByteArray cToggles(1000, '\x00');
    for (int i = 0; i < 65; ++i)
        cToggles[i * 10] = '\x01';
    QByteArray cWidth4;
    // Byte i holds samples 2i and 2i + 1. A pulse at sample 10k is thus in the upper half of byte
    // 5k, the last one in byte 320, and the 500 bytes with the '#' make 501.
    for (int i = 0; i < 500; ++i)
        cWidth4 += char(i % 5 == 0 && i < 325 ? 0x10 : 0x00);
    QTest::newRow("65 changes: binary") << cToggles << false << false
                                        << "{CONTROL LENGTH: 1000}{CONTROL LIST WIDTH4-501:#" + cWidth4 + "}";
}

void TestWvWriter::streamMarkerForm()
{
    QFETCH(QByteArray, cMarkers);
    QFETCH(bool, bExtended);
    QFETCH(bool, bBurst);
    QFETCH(QByteArray, cControl);
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    cData.lSamples = cMarkers.size();
    cData.vI = QVector<float>(cMarkers.size(), 0.25f);
    cData.vQ = cData.vI;
    cData.bExtendedLists = bExtended;
    cData.bBurstList = bBurst;
    std::unique_ptr<BufferedIO> pMarkers = byteStream(cMarkers);
    const QString sFile = m_cDir.filePath("stream.wv");
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, pMarkers.get(), nullptr, false));
    const QByteArray cFile = readFile(sFile);
    // Cuts out everything from the control length up to the waveform tag, so an additional or
    // misplaced tag in between would also fail the comparison.
    const int iStart = cFile.indexOf("{CONTROL LENGTH");
    QCOMPARE(cFile.mid(iStart, cFile.indexOf("{WAVEFORM") - iStart), cControl);
}

// The stream's bytes are expected unchanged, directly between the sample count and the waveform
// tag.
void TestWvWriter::tagStreamIsCopied()
{
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_DYK);
    std::unique_ptr<BufferedIO> pTags = byteStream("{SYSTEM: bench}{EMPTYTAG1: x}");
    const QString sFile = m_cDir.filePath("tags.wv");
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, pTags.get(), false));
    QVERIFY(readFile(sFile).contains("{SAMPLES:2}{SYSTEM: bench}{EMPTYTAG1: x}{WAVEFORM-9: #"));
}

void TestWvWriter::olderWriterMarkersAndProgress()
{
    VkFileIO cIo;
    QSignalSpy cSpy(&cIo, &VkFileIO::ProgressUpdate);
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    cData.lSamples = 5;
    cData.vI = QVector<float>(5, 0.0f);
    cData.vQ = cData.vI;
    // Marker 1 starts set, so its list opens with 0:1 and then drops at sample 3. Marker 2 changes
    // at samples 2, 3 and 4.
    cData.vMarkers = { 0x01, 0x01, 0x03, 0x00, 0x02 };
    cData.sComment = "abc";
    cData.sCopyright = "us";
    const QString sFile = m_cDir.filePath("dawk.wv");
    QVERIFY(cIo.DAWK_GenerateWvFile(&cData, sFile));
    const QByteArray cFile = readFile(sFile);
    QVERIFY(cFile.startsWith("{TYPE:WV,0}{COMMENT:abc}{COPYRIGHT:us}{DATE:"));
    QVERIFY(cFile.contains("{SAMPLES:5}{CONTROL LENGTH:5}{MARKER LIST 1: 0:1;3:0}{MARKER LIST 2: 0:0;2:1;3:0;4:1}"
                           "{MARKER LIST 3: 0:0}{MARKER LIST 4: 0:0}{WAVEFORM-21: #"));

    for (const int iSamples : { 10, 12, 4 }) {
        // The spy has recorded since before the first call, so earlier signals must be dropped to
        // see one run by itself.
        cSpy.clear();
        cData.lSamples = iSamples;
        cData.vI = QVector<float>(iSamples, 0.0f);
        cData.vQ = cData.vI;
        // The five markers from above would be too few for 10 or 12 samples and the call would be
        // refused; an empty vector means no markers.
        cData.vMarkers.clear();
        QVERIFY(cIo.DAWK_GenerateWvFile(&cData, sFile));
        // From five samples on, the sample part reports five steps of 12 from 50 to 98, and 12
        // samples give no sixth step although 12 does not divide by five. With four samples these
        // steps are left out and 50 is followed directly by 100.
        const QVector<int> cSteps = iSamples >= 5 ? QVector<int>{ 0, 10, 50, 50, 62, 74, 86, 98, 100 }
                                                  : QVector<int>{ 0, 10, 50, 100 };
        QCOMPARE(percentages(cSpy), cSteps);
    }
}

void TestWvWriter::tagTexts()
{
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    cData.sComment = QString::fromUtf8("a}b\u20ac\tc{");
    cData.sCopyright = QString::fromUtf8("\u00e9t\u00e9");
    const QString sFile = m_cDir.filePath("text.wv");
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));
    QVERIFY(readFile(sFile).startsWith("{TYPE: KUX-WV,0}{COMMENT:a?b??c?}{COPYRIGHT:\xe9t\xe9}{DATE:"));
    QCOMPARE(m_cTrace.warnings().size(), 1);

    // The tags behind the comment still read as tags.
    VkFileIO::cWvInfo cInfo;
    QVERIFY(VkFileIO::GetWvFileInfo(sFile, cInfo));
    QCOMPARE(cInfo.lSamples, qint64(2));
    QCOMPARE(cInfo.sComment, QStringLiteral("a?b??c?"));

    QVERIFY(cIo.DAWK_GenerateWvFile(&cData, sFile));
    QVERIFY(readFile(sFile).startsWith("{TYPE:WV,0}{COMMENT:a?b??c?}"));
}

// The last digit of iCase selects the damage, and numbers from 10 up go to the older writer. Both
// writers share the texts for short vectors but word a zero sample count differently.
void TestWvWriter::refusedInput_data()
{
    QTest::addColumn<int>("iCase");
    QTest::addColumn<QString>("sError");
    QTest::newRow("no samples") << 0 << "Number of samples cannot be zero.";
    QTest::newRow("negative samples") << 1 << "Number of samples cannot be zero.";
    QTest::newRow("empty name") << 2 << "Waveform file name is empty.";
    QTest::newRow("short I") << 3 << "I/Q vectors hold 1 and 2 values, fewer than the 2 samples.";
    QTest::newRow("short markers") << 4 << "Marker vector holds 1 values, fewer than the 2 samples.";
    QTest::newRow("no source") << 5 << "Exactly one I/Q data source is needed: the I and Q vectors or an I/Q stream.";
    QTest::newRow("two sources") << 6 << "Exactly one I/Q data source is needed: the I and Q vectors or an I/Q stream.";
    QTest::newRow("stream without header") << 7 << "Cannot read data stream header.";
    QTest::newRow("older: no points") << 10 << "Number of points cannot be zero.";
    QTest::newRow("older: short Q") << 11 << "I/Q vectors hold 2 and 1 values, fewer than the 2 samples.";
    QTest::newRow("older: short markers") << 12 << "Marker vector holds 1 values, fewer than the 2 samples.";
}

void TestWvWriter::refusedInput()
{
    QFETCH(int, iCase);
    QFETCH(QString, sError);
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    // The name contains the case number, so a file left by another row or test cannot disturb the
    // check that none was created.
    QString sFile = m_cDir.filePath(QStringLiteral("refused%1.wv").arg(iCase));
    std::unique_ptr<BufferedIO> pIq;
    switch (iCase % 10) {
    case 0:
        cData.lSamples = 0;
        break;
    case 1:
        // Case 1 has a negative count with intact vectors; case 11 has a valid count with a Q
        // vector one value short.
        cData.lSamples = iCase < 10 ? -3 : 2;
        cData.vQ.resize(iCase < 10 ? 2 : 1);
        break;
    case 2:
        if (iCase < 10)
            sFile.clear();
        else
            cData.vMarkers = { 1 };
        break;
    case 3:
        cData.vI.resize(1);
        break;
    case 4:
        cData.vMarkers = { 1 };
        break;
    case 5:
        // Q still holds its two values: half a pair does not count as a source.
        cData.vI.clear();
        break;
    case 6:
        pIq = iqStream({ complex(0, 0), complex(0, 0) });
        break;
    case 7:
        // Three bytes that are no stream header. The vectors are emptied so that the stream is the
        // one source and its header is what gets refused.
        pIq = byteStream("XYZ");
        cData.vI.clear();
        cData.vQ.clear();
        break;
    }
    const bool bDone = iCase < 10 ? cIo.generateWvFile(&cData, sFile, pIq.get(), nullptr, nullptr, false)
                                  : cIo.DAWK_GenerateWvFile(&cData, sFile);
    QVERIFY(!bDone);
    // Exactly one message is expected, so a refusal must not set off further errors.
    QCOMPARE(m_cTrace.errors(), QStringList{ sError });
    // The input has to be checked before the output file is opened, otherwise an empty file would
    // be left behind.
    QVERIFY(sFile.isEmpty() || !QFile::exists(sFile));
}

// Needs Linux, where /dev/full can be opened but refuses writes for lack of space. The long signal
// makes 400000 bytes, while the two-sample file is so small that buffered output may meet the
// error only on flushing or closing.
void TestWvWriter::fullDisk()
{
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    cData.lSamples = 100000;
    cData.vI = QVector<float>(100000, 0.1f);
    cData.vQ = cData.vI;
    QVERIFY(!cIo.generateWvFile(&cData, "/dev/full", nullptr, nullptr, nullptr, false));
    // value() returns an empty string if there is no such message, so a missing one fails the
    // comparison instead of stopping the program.
    QCOMPARE(m_cTrace.errors().value(0), QStringLiteral("Error writing output file."));
    QVERIFY(m_cTrace.errors().value(1).startsWith("/dev/full: "));
    // Without this the next check would read the first writer's message again.
    m_cTrace.clear();
    cData.lSamples = 2;
    QVERIFY(!cIo.DAWK_GenerateWvFile(&cData, "/dev/full"));
    QCOMPARE(m_cTrace.errors().value(0), QStringLiteral("Error writing output file."));
}

void TestWvWriter::cancel()
{
    VkFileIO cIo;
    cIo.setUpdateInterval(0);
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::WV_TARGET_KUX);
    const QString sFile = m_cDir.filePath("cancel.wv");
    // A request made before the call must not count: the writer has to start afresh, and this file
    // is written completely.
    cIo.cancel();
    QVERIFY(cIo.generateWvFile(&cData, sFile, nullptr, nullptr, nullptr, false));

    // One progress step falls on sample 1 000 000.
    const int iSamples = 1000002;
    std::unique_ptr<BufferedIO> pIq = iqStream(QVector<complex>(iSamples, complex(0.1, 0.2)));
    cData.vI.clear();
    cData.vQ.clear();
    cData.lSamples = iSamples;
    // Sender and receiver live in the same thread, so cancel() runs inside the emission, while the
    // writer is still in its loop. The abort therefore comes at a fixed sample and not at a random
    // time.
    connect(&cIo, &VkFileIO::ProgressUpdate, &cIo, &VkFileIO::cancel);
    QVERIFY(!cIo.generateWvFile(&cData, sFile, pIq.get(), nullptr, nullptr, false));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Action aborted by user." });
    // The samples up to the step stay; the last two are missing.
    const QByteArray cFile = readFile(sFile);
    // The exact size also shows that no closing brace is written after an abort; the 1 subtracted
    // is the '#'.
    QCOMPARE(cFile.size() - cFile.indexOf('#') - 1, 4 * 1000000);
}

void TestWvWriter::longStreamsReadBack_data()
{
    QTest::addColumn<int>("iTarget");
    QTest::addColumn<int>("iMissing");
    // Samples are moved in chunks of 16384: these counts end inside a chunk.
    QTest::newRow("KUX, whole stream") << int(VkFileIO::WV_TARGET_KUX) << 0;
    QTest::newRow("generic, whole stream") << int(VkFileIO::WV_TARGET_GENERIC) << 0;
    QTest::newRow("KUX, stream five samples short") << int(VkFileIO::WV_TARGET_KUX) << 5;
}

void TestWvWriter::longStreamsReadBack()
{
    QFETCH(int, iTarget);
    QFETCH(int, iMissing);
    // 40007 = 2 * 16384 + 7239, so two full chunks are followed by a partial one.
    const int iSamples = 40007;
    // Every 7th value, in I and in Q, is one that codes specially: not a
    // number, infinite, at or just beyond full scale, or without sign.
    const double dInf = std::numeric_limits<double>::infinity();
    const double adSpecial[] = { std::numeric_limits<double>::quiet_NaN(), dInf, -dInf, 1.0, -1.0,
                                 1.0000001, -1.0000001, -0.0, 1e-300, 0.5 / 32767.0, -0.5 / 32000.0 };
    const int iSpecials = int(sizeof adSpecial / sizeof adSpecial[0]);
    QVector<complex> cSamples;
    for (int i = 0; i < iSamples - iMissing; ++i) {
        const double dI = i % 7 == 0 ? adSpecial[(i / 7) % iSpecials] : std::sin(i * 0.01) * 1.2;
        const double dQ = i % 7 == 3 ? adSpecial[(i / 7 + 5) % iSpecials] : std::cos(i * 0.003) * 0.9;
        cSamples.append(complex(dI, dQ));
    }
    std::unique_ptr<BufferedIO> pIq = iqStream(cSamples);
    VkFileIO cIo;
    VkFileIO::cWvOutData cData = twoSamples(VkFileIO::E_WV_TARGET(iTarget));
    cData.vI.clear();
    cData.vQ.clear();
    cData.lSamples = iSamples;
    const QString sFile = m_cDir.filePath("long.wv");
    QCOMPARE(cIo.generateWvFile(&cData, sFile, pIq.get(), nullptr, nullptr, false), iMissing == 0);
    const QByteArray cFile = readFile(sFile);
    const int iFirst = cFile.indexOf('#') + 1;
    // With five samples missing, 40002 are written and the message names sample 40003, counting
    // from one. The size leaves no room for a closing brace.
    if (iMissing > 0) {
        // The samples that could be read are in the file, and the message names the first missing one.
        QCOMPARE(m_cTrace.errors().last(),
                 QStringLiteral("Error reading I/Q data from temporary file for sample %1.").arg(iSamples - iMissing + 1));
        QCOMPARE(cFile.size() - iFirst, 4 * (iSamples - iMissing));
        return;
    }
    // The extra byte is the closing brace of the waveform tag.
    QCOMPARE(cFile.size() - iFirst, 4 * iSamples + 1);
    const bool bGeneric = iTarget == VkFileIO::WV_TARGET_GENERIC;
    for (int i = 0; i < iSamples; ++i) {
        // The stream holds the values as floats.
        const complex cValue(float(cSamples[i].real()), float(cSamples[i].imag()));
        const int iOffset = iFirst + 4 * i;
        // The expected words come from the one-value functions of wvformat, so this checks that
        // writing in chunks agrees with them; the absolute numbers are fixed by quantisation().
        const quint16 iWordI = bGeneric ? wvformat::encodeOffset(cValue.real()) : wvformat::encodeSigned(cValue.real());
        const quint16 iWordQ = bGeneric ? wvformat::encodeOffset(cValue.imag()) : wvformat::encodeSigned(cValue.imag());
        if (wordAt(cFile, iOffset) != iWordI || wordAt(cFile, iOffset + 2) != iWordQ)
            QFAIL(qPrintable(QStringLiteral("sample %1 is written wrongly").arg(i)));
    }
    // Read back: every sample decodes to its word's value.
    std::unique_ptr<BufferedIO> pBack = newStream();
    VkFileIO::cWvInData cIn;
    cIn.sFileName = sFile;
    cIn.pIqStream = pBack.get();
    QVERIFY(cIo.ReadWvFile(cIn));
    const QVector<complex> cRead = samplesOf(*pBack);
    QCOMPARE(cRead.size(), iSamples);
    // A file written for the generic target is decoded here as WV_UBRO, the offset form.
    const VkFileIO::E_WV_TYPE eType = bGeneric ? VkFileIO::WV_UBRO : VkFileIO::WV_KUX;
    for (int i = 0; i < iSamples; ++i) {
        const int iOffset = iFirst + 4 * i;
        const complex cExpected(float(wvformat::decodeWord(eType, false, wordAt(cFile, iOffset))),
                                float(wvformat::decodeWord(eType, false, wordAt(cFile, iOffset + 2))));
        // An exact comparison is possible because both sides are the same decoded word turned into
        // a float. The special inputs do no harm: not a number was already replaced by a
        // full-scale word when it was written.
        if (cRead[i] != cExpected)
            QFAIL(qPrintable(QStringLiteral("sample %1 reads back wrongly").arg(i)));
    }
}

// Runs without a GUI application, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWvWriter)
#include "tst_wvwriter.moc"
