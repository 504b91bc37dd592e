// A whole waveform file into buffered streams: decoding, control bytes,
// statistics, unknown tags, and files that are damaged or lie about counts.
#include "TraceCapture.h"
#include "VkFileIO.h"
#include "WvFileBuilder.h"
#include "WvFormat.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The streams of one read, read back.
struct CResult
{
    // Its stream pointers refer to locals of read() and are dead once read() returns, so the
    // checks use only its plain fields and the copies below.
    VkFileIO::cWvInData cData;
    QVector<complex> cSamples;
    QByteArray cMarkers;
    QByteArray cTags;
    // One entry per statistics record of nine floats; statistics() shows the meaning of most
    // positions.
    QVector<QVector<float>> cStats;
};

// Each row of reads_data() carries its own check as a value. A QCOMPARE that fails inside such a
// lambda returns from the lambda alone, so reads() goes on, though the row is still recorded as
// failed.
typedef std::function<void(const CResult&)> ReadCheck;

// Expects a 3-byte "IQF" header and then 8 bytes for each sample. A stream that is too short for
// the header, or has another one, gives an empty list, which the caller can't tell from a header
// without samples.
QVector<complex> samplesOf(BufferedIO& cStream)
{
    QVector<complex> cSamples;
    if (cStream.streamLength() < 3 || !cStream.resetAndValidateHeader("IQF"))
        return cSamples;
    complex cValue;
    // The length is tested before read() is called, so the loop ends at the last whole sample and
    // never asks the stream for bytes past its end.
    while (cStream.currentReadPointer() + 8 <= cStream.streamLength() && cStream.read(cValue))
        cSamples.append(cValue);
    return cSamples;
}

// Gives the words as little-endian byte pairs on any host, for example 0x8000 as 00 80. Two words
// in a row make one sample of 4 bytes.
QByteArray words(std::initializer_list<quint16> cWords)
{
    QByteArray cData;
    for (const quint16 iWord : cWords) {
        char aWord[2];
        qToLittleEndian(iWord, aWord);
        // The explicit length is needed: without it append() would take the array as a C string
        // and stop at the first zero byte.
        cData.append(aWord, 2);
    }
    return cData;
}

// A sample as the stream keeps it: two floats.
complex stored(double dI, double dQ)
{
    // Expected values must lose the same precision as the stream before an exact comparison. 0.5
    // survives unchanged, but 0.999984375 has to be compared with its nearest float, widened
    // again.
    return complex(double(float(dI)), double(float(dQ)));
}

// The shortest header the rows build on. With iSamples at 0 the SAMPLES tag is left out, so that a
// row can add one of its own. The blank before the type is deliberate input: the "signed words"
// row expects WV_KUX in spite of it.
WvFileBuilder kux(int iSamples = 0)
{
    WvFileBuilder cFile;
    cFile.tag("TYPE", " KUX-WV,0").tag("CLOCK", "1e6");
    if (iSamples > 0)
        cFile.tag("SAMPLES", QByteArray::number(iSamples));
    return cFile;
}

// A KUX file of iSamples zero samples read into cIq by cReader, with bAbort as
// its abort flag and a progress interval of 0.
bool readZeros(int iSamples, VkFileIO& cReader, std::atomic<bool>& bAbort, BufferedIO& cIq)
{
    // The caller must have initialised cIq, and bAbort has to outlive the read because the reader
    // is given its address.
    WvFileBuilder cFile;
    VkFileIO::cWvInData cData;
    cData.sFileName = cFile.raw(kux(iSamples).waveformBytes(QByteArray(iSamples * 4, '\0')).bytes()).write();
    cData.pIqStream = &cIq;
    cReader.setAbortFlags(nullptr, &bAbort);
    // With no minimum time between updates, the number of signals depends on the sample count and
    // not on how fast the machine is.
    cReader.setUpdateInterval(0);
    return cReader.ReadWvFile(cData);
}

} // namespace

// QTest keeps column values by metatype, so addColumn and QFETCH need this for ReadCheck. The
// macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ReadCheck)

class TestWvFileReader : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so the messages a
    // row compares are its own.
    void init() { m_cTrace.clear(); }

    void preconditions();
    // QTest pairs a slot with its table by name: the rows come from the slot with "_data"
    // appended, and the test body then runs once for each.
    void reads_data();
    void reads();
    void malformed_data();
    void malformed();
    void sparseFileClaimingABillionSegments();
    void statistics();
    void statisticsNotWritable();
    void everyWordOfEveryCoding_data();
    void everyWordOfEveryCoding();
    void cancelThroughAbortFlag();
    void progressPointsAndLaterCancel();

private:
    // Reads the file with every stream attached (bMarkers, bTags choose two of them);
    // with bMemory the bytes are read from memory instead of a file.
    bool read(const QByteArray& cBytes, CResult& cResult, bool bMarkers = true, bool bTags = true,
              double dGain = 0.0, bool bMemory = false);

    // Tests compare its whole lists of messages, so an additional message fails them just as a
    // missing one does.
    TraceCapture m_cTrace;
};

// The streams live only as long as this call, so their contents are copied into cResult before it
// returns. That happens after a failed read too, and malformed() relies on it to look at what was
// left behind.
bool TestWvFileReader::read(const QByteArray& cBytes, CResult& cResult, bool bMarkers, bool bTags, double dGain,
                            bool bMemory)
{
    WvFileBuilder cFile;
    // In the memory case no file of this name is written; the bytes come from the QBuffer below.
    const QString sPath = bMemory ? QStringLiteral("memory.wv") : cFile.raw(cBytes).write();
    BufferedIO cIq, cMarkers, cTags, cStats;
    // All four are initialised, attached or not, because all four are read back below.
    for (BufferedIO* pStream : { &cIq, &cMarkers, &cTags, &cStats })
        pStream->initBuffer(false, false);
    cResult.cData.sFileName = sPath;
    cResult.cData.dLevelGain = dGain;
    cResult.cData.pIqStream = &cIq;
    // A null pointer here, or for the tags, selects the reader's other path: lists are then
    // skipped or passed on as unknown tags.
    cResult.cData.pMarkerStream = bMarkers ? &cMarkers : nullptr;
    cResult.cData.pTagStream = bTags ? &cTags : nullptr;
    cResult.cData.pStatStream = &cStats;
    VkFileIO cReader;
    QBuffer cMemory;
    // The data has to be set before open(), as QBuffer refuses setData() while it is open.
    cMemory.setData(cBytes);
    // The && keeps the reader from being started on a buffer that did not open.
    const bool bOk = bMemory ? cMemory.open(QIODevice::ReadOnly) && cReader.ReadWvFile(cResult.cData, cMemory)
                             : cReader.ReadWvFile(cResult.cData);
    cResult.cSamples = samplesOf(cIq);
    cResult.cMarkers = streamContents(cMarkers);
    cResult.cTags = streamContents(cTags);
    const QByteArray cStatBytes = streamContents(cStats);
    // Nine floats take 36 bytes; an incomplete record at the end would be left out. The bytes are
    // copied with memcpy because they need not be aligned for float.
    for (int i = 0; i + 36 <= cStatBytes.size(); i += 36) {
        QVector<float> cRecord(9);
        std::memcpy(cRecord.data(), cStatBytes.constData() + i, 36);
        cResult.cStats.append(cRecord);
    }
    return bOk;
}

void TestWvFileReader::preconditions()
{
    VkFileIO cReader;
    // A null argument is refused silently, without a traced error.
    QVERIFY(!cReader.ReadWvFileEx(nullptr));
    QCOMPARE(m_cTrace.errors(), QStringList());
    VkFileIO::cWvInData cData;
    cData.sComment = "kept";
    // Without an I/Q stream the call fails before it touches the fields of cData, so the comment
    // from the caller survives.
    QVERIFY(!cReader.ReadWvFile(cData));
    QCOMPARE(m_cTrace.errors(), QStringList("No temporary I/Q data storage available."));
    QCOMPARE(cData.sComment, QString("kept"));
    BufferedIO cIq;
    QVERIFY(cIq.initBuffer(false, false));
    cData.pIqStream = &cIq;
    cData.sFileName = "/no/such.wv";
    // Drops the error of the previous call, so that value(0) below is the one about opening the
    // file.
    m_cTrace.clear();
    QVERIFY(!cReader.ReadWvFile(cData));
    // Only the start is compared, as the text after the path is not fixed here. value(0) gives an
    // empty string if nothing was traced, so the check fails instead of asserting.
    QVERIFY(m_cTrace.errors().value(0).startsWith("Cannot open waveform input file: /no/such.wv, "));
    // In contrast to the call without a stream, this one got far enough to reset the output fields
    // before it failed.
    QCOMPARE(cData.sComment, QString());
}

// Each row streams its values in the order of the columns, and reads() fetches them by these
// names. A new column therefore needs a value in every row and a QFETCH.
void TestWvFileReader::reads_data()
{
    QTest::addColumn<QByteArray>("cBytes");
    QTest::addColumn<bool>("bMarkers");
    QTest::addColumn<bool>("bTags");
    QTest::addColumn<double>("dGain");
    QTest::addColumn<QStringList>("pszWarnings");
    QTest::addColumn<ReadCheck>("fCheck");
    const QStringList none;
    // Expected when the sample count worked out from the waveform tag differs from SAMPLES. The
    // count from the waveform tag wins.
    const QStringList disagree{ "Number of samples from xWAVEFORM tag and SAMPLES tag disagree",
                                "Using data from xWAVEFORM tag." };

    // Text without a tag is no error: the read succeeds, with the type left unknown and nothing
    // written.
    QTest::newRow("no tag at all") << QByteArray("just text") << true << true << 0.0 << none
                                   << ReadCheck([](const CResult& c) {
                                          QCOMPARE(c.cData.eType, VkFileIO::WV_UNKNOWN);
                                          QVERIFY(c.cSamples.isEmpty());
                                          QVERIFY(c.cMarkers.isEmpty());
                                      });
    // Words are two's complement over 32768: 0x8000 gives -1 and 0x7FFF gives 32767/32768. Without
    // a control tag there is still one control byte per sample, and it is 0.
    QTest::newRow("signed words")
        << kux(1).waveform({ 0x8000, 0x7FFF }).bytes() << true << true << 0.0 << none << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cData.eType, VkFileIO::WV_KUX);
               QCOMPARE(c.cSamples, (QVector<complex>{ complex(-1.0, 32767.0 / 32768.0) }));
               QCOMPARE(c.cData.lControlLength, qint64(1));
               QCOMPARE(c.cMarkers, QByteArray(1, '\0'));
           });
    // The expected values fit (word - 32768) / 32767, so 0x0001 gives -1 and 0xFFFF gives 1.
    QTest::newRow("16-bit WV")
        << WvFileBuilder().tag("TYPE", "WV,0").tag("RESOLUTION", "16 bit").tag("SAMPLES", "1")
               .waveform({ 0x0001, 0xFFFF }).bytes()
        << false << false << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cSamples, (QVector<complex>{ complex(-1.0, 1.0) })); });
    // The expected values fit ((word & 0xFFFC) - 32768.5) / 32000. 0x0300 is 768 and gives
    // -32000.5 / 32000, just below -1, hence the one warning. The low two bits do not count, so
    // 0x8003 and 0x8000 decode alike.
    QTest::newRow("14-bit WV, out of range and markers")
        << WvFileBuilder().tag("TYPE", "WV,0").tag("SAMPLES", "2").waveform({ 0x0300, 0xFD00, 0x8003, 0x8000 }).bytes()
        << false << false << 0.0 << QStringList("I/Q value out of range: I=0x0300, Q=0xfd00 -> I=-1.00002, Q=0.999984")
        << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cSamples.size(), 2);
               QCOMPARE(c.cSamples[0], stored(-1.000015625, 0.999984375));
               QCOMPARE(c.cSamples[1], stored(-0.000015625, -0.000015625));
           });
    // Both words have bits set only among their top two and must come out as 0, so those bits add
    // nothing to the value.
    QTest::newRow("YQ300")
        << WvFileBuilder().tag("TYPE", "YQ300-WV,0").tag("SAMPLES", "1").waveform({ 0xC000, 0x4000 }).bytes()
        << false << false << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cSamples, (QVector<complex>{ complex(0.0, 0.0) })); });
    // A gain of 20 dB is a factor of 10: 0x0800 is 2048 / 32768 = 0.0625 and becomes 0.625.
    QTest::newRow("gain 20") << kux(1).waveform({ 0x0800, 0xF800 }).bytes() << false << false << 20.0 << none
                             << ReadCheck([](const CResult& c) {
                                    QCOMPARE(c.cSamples, (QVector<complex>{ complex(0.625, -0.625) }));
                                });
    // 0.5 becomes 5 with the gain, yet no warning is expected: the range is judged on the decoded
    // value before the gain.
    QTest::newRow("gain does not make a range warning")
        << kux(1).waveform({ 0x4000, 0x4000 }).bytes() << false << false << 20.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cSamples.first(), complex(5.0, 5.0)); });
    // The count of 10 covers '#', 8 sample bytes and the spare 'x', but not the blank. The 9 bytes
    // after '#' hold two whole samples; the ninth has to be skipped, or the COMMENT tag would not
    // be found.
    QTest::newRow("blank before # and a spare byte")
        << kux(2).raw("{WAVEFORM-10: #" + words({ 1, 2, 3, 4 }) + "x}").tag("COMMENT", "after").bytes() << false
        << false << 0.0 << none << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cSamples.size(), 2);
               QCOMPARE(c.cData.sComment, QString("after"));
           });
    // 20 bytes at 4 per sample make 5 samples, against the 3 that were stated.
    QTest::newRow("SAMPLES 3 against 5") << kux(3).waveformBytes(QByteArray(20, '\0')).bytes() << false << false
                                         << 0.0 << disagree
                                         << ReadCheck([](const CResult& c) { QCOMPARE(c.cData.lSamples, qint64(5)); });
    // Marker 1 is bit 0 of the control byte. A state holds from its position until the next entry,
    // so positions 2 and 3 are set and 4 is clear again.
    QTest::newRow("transition list")
        << kux(5).tag("MARKER LIST 1", " 0:0;2:1;4:0").samples(5).bytes() << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cMarkers, QByteArray::fromHex("0000010100")); });
    // Marker 2 is bit 1 and stays high from 0; marker 1 joins at 2 and makes the value 3. Both
    // lists end before position 5, and the last value is carried on up to the control length.
    QTest::newRow("completion to 2, 2, 3, 3, 3")
        << kux(5).tag("CONTROL LENGTH", "5").tag("MARKER LIST 1", " 0:0;2:1").tag("MARKER LIST 2", " 0:1").samples(5)
               .bytes()
        << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cMarkers, QByteArray::fromHex("0202030303")); });
    // The hop signal is bit 7, hence 0x80. Repeating 1:1 is accepted because the state is the
    // same. The entry at 3 still takes effect after the range 2-9, so the range does not hold its
    // state up to 9. Blanks and the last ';' do no harm.
    QTest::newRow("repeated entry, range and hop")
        << kux(4).tag("HOP LIST", " 0:0;1:1;1:1;2-9:1 ; 3 : 0;").samples(4).bytes() << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cMarkers, QByteArray::fromHex("00808000"));
               QVERIFY(c.cData.bExtendedLists);
           });
    // Each byte holds two values, high nibble first: 9C 5F gives 9, C, 5, and the last F is
    // padding because there are only 3 samples.
    QTest::newRow("WIDTH4 of 3 samples")
        << kux(3).raw("{CONTROL LIST WIDTH4-3:#\x9C\x5F}").samples(3).bytes() << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cMarkers, QByteArray::fromHex("090c05")); });
    // The content holds braces itself, so its end must come from the count in the tag name, '#'
    // plus 3 bytes, and not from a search for '}'.
    QTest::newRow("WIDTH8 holding 0x7D and 0x7B")
        << kux(3).raw("{CONTROL LIST WIDTH8-4:#}{\x01}").samples(3).bytes() << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cMarkers, QByteArray("}{\x01"));
               QVERIFY(c.cData.bExtendedLists);
           });
    // The list replaces the control bytes that belong to samples already read: the stream ends up
    // with 3 bytes, not 6.
    QTest::newRow("WIDTH8 after the samples")
        << kux(3).samples(3).raw("{CONTROL LIST WIDTH8-4:#\x7D\x7D\x7B}").bytes() << true << true << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cMarkers, QByteArray("}}{")); });
    // Copied like an unknown tag, again by its count. If the copy stopped at the first '}', the
    // COMMENT tag behind it would be lost.
    QTest::newRow("control list without a marker stream, as a tag")
        << kux(3).raw("{CONTROL LIST WIDTH8-4:#}{\x01}{COMMENT:after}").samples(3).bytes() << false << true << 0.0
        << none << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cTags, QByteArray("{CONTROL LIST WIDTH8-4: #}{\x01}"));
               QCOMPARE(c.cData.sComment, QString("after"));
           });
    // The copy puts a blank after the colon and keeps the content as it is, so a value that starts
    // with a blank ends up with two.
    QTest::newRow("unknown tags copied") << kux(1).tag("FOO", "a b").tag("BAR", " a b").samples(1).bytes() << false
                                         << true << 0.0 << none << ReadCheck([](const CResult& c) {
                                                QCOMPARE(c.cTags, QByteArray("{FOO: a b}{BAR:  a b}"));
                                            });
    // A skipped tag must leave the reader at the next one; the COMMENT behind it proves that.
    QTest::newRow("unknown tags skipped") << kux(1).tag("FOO", "a b").tag("COMMENT", "c").samples(1).bytes() << false
                                          << false << 0.0 << none
                                          << ReadCheck([](const CResult& c) { QCOMPARE(c.cData.sComment, QString("c")); });
    QTest::newRow("marker list skipped without a stream")
        << kux(2).tag("MARKER LIST 1", "0:1").tag("COMMENT", "c").samples(2).bytes() << false << false << 0.0 << none
        << ReadCheck([](const CResult& c) { QCOMPARE(c.cData.sComment, QString("c")); });
    // The first waveform matches SAMPLES 2 and is silent; the second holds one sample and causes
    // the pair of warnings.
    QTest::newRow("second WAVEFORM tag") << kux(2).samples(2).waveform({ 0x4000, 0 }).bytes() << false << false << 0.0
                                         << disagree << ReadCheck([](const CResult& c) {
                                                // Rewritten from the header on; the stream keeps its length.
                                                QCOMPARE(c.cSamples.first(), complex(0.5, 0));
                                                QCOMPARE(c.cData.lSamples, qint64(1));
                                                // Both waveforms are shorter than a statistics
                                                // block, and each leaves a record of its own.
                                                QCOMPARE(c.cStats.size(), 2);
                                            });
    // Starts count samples from 0, and entry n of each list belongs to segment n. The level
    // offsets come as two values per segment. One sample at 2e6 lasts 5e-7, so the lists agree
    // with each other.
    QTest::newRow("multi-segment tags")
        << WvFileBuilder().tag("TYPE", "KUX-MWV,0").tag("SAMPLES", "2").tag("MWV_SEGMENT_COUNT", "2")
               .tag("MWV_SEGMENT_START", "0,1").tag("MWV_SEGMENT_LENGTH", "1,1").tag("MWV_SEGMENT_CLOCK", "1e6,2e6")
               .tag("MWV_SEGMENT_DURATION", "1e-6,5e-7").tag("MWV_SEGMENT_LEVEL_OFFS", "1,2,3,4").samples(2).bytes()
        << false << false << 0.0 << none << ReadCheck([](const CResult& c) {
               QVERIFY(c.cData.bMultiSegment);
               QCOMPARE(c.cData.vSegments.size(), 2);
               QCOMPARE(c.cData.vSegments[1].lStart, qint64(1));
               QCOMPARE(c.cData.vSegments[1].dClock, 2e6);
               QCOMPARE(c.cData.vSegments[1].dDuration, 5e-7);
           });
    // The stated offsets are kept apart from the measured ones. The sample has magnitude 0.5,
    // which is 20 * log10(1 / 0.5) = 6.0206 dB below full scale.
    QTest::newRow("level offsets: stated, then measured")
        << kux(1).tag("LEVEL OFFS", "3,1").waveform({ 0x4000, 0 }).bytes() << false << false << 0.0 << none
        << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cData.dRmsOffset, 3.0);
               QCOMPARE(c.cData.dPeakOffset, 1.0);
               QVERIFY(qAbs(c.cData.dRmsOffsetMeasured - 6.0206) < 1e-3);
           });
    // 4e9 is the highest rate accepted; malformed_data() has the next integer refused. The type is
    // recognised without ",0", and a file without a waveform still counts as read.
    QTest::newRow("texts and CLOCK limits")
        << WvFileBuilder().tag("TYPE", "UXE-WV").tag("CLOCK", " 4000000000 ").tag("SYSTEM", "sys").tag("DATE", "d")
               .tag("COPYRIGHT", "c").bytes()
        << false << false << 0.0 << none << ReadCheck([](const CResult& c) {
               QCOMPARE(c.cData.dClock, 4e9);
               QCOMPARE(c.cData.sSystem, QString("sys"));
               QCOMPARE(c.cData.eType, VkFileIO::WV_UXE);
               QVERIFY(c.cSamples.isEmpty());
           });
}

void TestWvFileReader::reads()
{
    QFETCH(QByteArray, cBytes);
    QFETCH(bool, bMarkers);
    QFETCH(bool, bTags);
    QFETCH(double, dGain);
    QFETCH(QStringList, pszWarnings);
    QFETCH(ReadCheck, fCheck);
    CResult cResult;
    // The traced errors are put into the failure text, since the bool alone would not tell why the
    // read failed.
    QVERIFY2(read(cBytes, cResult, bMarkers, bTags, dGain), qPrintable(m_cTrace.errors().join('\n')));
    // This has to come before the second read, whose messages go into the same trace.
    QCOMPARE(m_cTrace.warnings(), pszWarnings);
    fCheck(cResult);

    // The same bytes read from memory give the same streams.
    CResult cFromMemory;
    QVERIFY(read(cBytes, cFromMemory, bMarkers, bTags, dGain, true));
    QCOMPARE(cFromMemory.cSamples, cResult.cSamples);
    QCOMPARE(cFromMemory.cMarkers, cResult.cMarkers);
    QCOMPARE(cFromMemory.cTags, cResult.cTags);
    QCOMPARE(cFromMemory.cStats, cResult.cStats);
    QCOMPARE(cFromMemory.cData.lSamples, cResult.cData.lSamples);
}

// Every row must fail with exactly these errors in this order. The damage stands in the last tag,
// so that what comes before it is accepted.
void TestWvFileReader::malformed_data()
{
    QTest::addColumn<QByteArray>("cBytes");
    QTest::addColumn<QStringList>("pszErrors");
    // A valid start with SAMPLES 2, to which rows append one damaged tag.
    const QByteArray cHead = kux(2).bytes();

    // The type decides how words are decoded, so samples can't be read before it is known.
    QTest::newRow("waveform before TYPE") << WvFileBuilder().samples(1).bytes()
                                          << QStringList("Unsupported waveform file type!");
    QTest::newRow("CLOCK 0.001") << WvFileBuilder().tag("CLOCK", "0.001").bytes() << QStringList("Invalid clock rate!");
    QTest::newRow("CLOCK 4000000001") << WvFileBuilder().tag("CLOCK", "4000000001").bytes()
                                      << QStringList("Invalid clock rate!");
    QTest::newRow("SAMPLES 0") << WvFileBuilder().tag("SAMPLES", "0").bytes()
                               << QStringList("Invalid number of samples! Use value > 0.");
    QTest::newRow("SAMPLES -5") << WvFileBuilder().tag("SAMPLES", "-5").bytes()
                                << QStringList("Invalid number of samples! Use value > 0.");
    // The message shows 99 of the 100 characters: the reader gives up on a name at that length.
    QTest::newRow("name of 100 characters") << QByteArray("{" + QByteArray(100, 'N') + ":x}")
                                            << QStringList("Tag name '" + QString(99, 'N') + "' is invalid.");
    QTest::newRow("data end inside a name") << QByteArray("{TYP") << QStringList("Tag name 'TYP' is invalid.");
    QTest::newRow("data end inside a content") << QByteArray("{COMMENT:") << QStringList("Invalid tag data");
    // The message shows the type in upper case, whatever case the file uses.
    QTest::newRow("unknown type") << WvFileBuilder().tag("TYPE", "kux-dl").bytes()
                                  << QStringList("File is not a valid waveform file (KUX-DL) !");
    // The count of 4 less '#' leaves 3 bytes, not even one sample. Left-over bytes behind whole
    // samples are accepted, as the row with a spare byte in reads_data() shows.
    QTest::newRow("WAVEFORM-4") << QByteArray(cHead + "{WAVEFORM-4:#abc}")
                                << QStringList{ "Invalid number of samples in WAVEFORM tag.",
                                                "Expecting byte count that is multiple of 4." };
    // 9 less '#' is 8 bytes, or 2 samples, but only 4 bytes follow in the file.
    QTest::newRow("samples past the end") << QByteArray(cHead + "{WAVEFORM-9:#abcd")
                                          << QStringList{ "Cannot read enough data from xWAVEFORM tag!",
                                                          "Trying to read 2 samples. End of tag reached after 1 samples." };
    // 800000000000 bytes would be 200000000000 samples. The read has to end with the file and not
    // prepare for the claimed count.
    QTest::newRow("huge WAVEFORM count") << QByteArray(cHead + "{WAVEFORM-800000000001:#abcd}")
                                         << QStringList{ "Cannot read enough data from xWAVEFORM tag!",
                                                         "Trying to read 200000000000 samples. End of tag reached after 1 samples." };
    // The control stream is filled up to this length, so a huge value must be refused before the
    // filling starts.
    QTest::newRow("huge CONTROL LENGTH") << QByteArray(cHead + "{CONTROL LENGTH:1000000000000}")
                                         << QStringList("CONTROL LENGTH tag is invalid ('1000000000000').");
    QTest::newRow("huge segment count") << QByteArray(cHead + "{MWV_SEGMENT_COUNT:2000000000}")
                                        << QStringList("Invalid number of segments.");
    QTest::newRow("segment count 0") << QByteArray(cHead + "{MWV_SEGMENT_COUNT:0}")
                                     << QStringList("Invalid number of segments.");
    // One more than 16384. The padding of 4 bytes per segment makes the file large enough for the
    // count, so only the fixed limit can refuse it.
    QTest::newRow("segment count past the format's maximum")
        << QByteArray(cHead + "{MWV_SEGMENT_COUNT:16385}" + QByteArray(16385 * 4, '\0'))
        << QStringList("Invalid number of segments.");
    // Segments are numbered from 1 in the message, so the second value is segment 2.
    QTest::newRow("negative segment length") << QByteArray(cHead + "{MWV_SEGMENT_LENGTH:5,-1}")
                                             << QStringList("Invalid segment length set for segment 2.");
    // The two claims agree, as the list count less '#' equals SAMPLES, so comparing them reveals
    // nothing. Only the missing data does.
    QTest::newRow("huge SAMPLES with a small waveform")
        << QByteArray(kux().tag("SAMPLES", "999999999999").tag("CONTROL LIST WIDTH8-1000000000000", "#ab").bytes())
        << QStringList("Cannot read data from CONTROL LIST WIDTH8 tag.");
    QTest::newRow("control list cut short") << QByteArray(cHead + "{CONTROL LIST WIDTH8-3:#a")
                                            << QStringList("Cannot read data from CONTROL LIST WIDTH8 tag.");
    // After '#' and two bytes the reader expects '}' but finds 'c'.
    QTest::newRow("control list too long") << QByteArray(cHead + "{CONTROL LIST WIDTH8-3:#abc}")
                                           << QStringList("CONTROL LIST WIDTH8 has incorect length or closing bracket is missing.");
    // 5 samples at two per byte need 3 bytes and the list has 2. The message gives the length in
    // bytes, next to a number of samples.
    QTest::newRow("WIDTH4 against SAMPLES 5") << QByteArray(kux(5).bytes() + "{CONTROL LIST WIDTH4-3:#ab}")
                                              << QStringList("Data length in 'CONTROL LIST WIDTH4' (2) and 'SAMPLES' (5) disagree.");
    QTest::newRow("WIDTH2") << QByteArray(cHead + "{CONTROL LIST WIDTH2-3:#ab}")
                            << QStringList("Currently only 'CONTROL LIST WIDTH4' and 'CONTROL LIST WIDTH8' is supported.");
    // The same position twice is an error only if the states differ; the "repeated entry" row in
    // reads_data() has the harmless case.
    QTest::newRow("states at one position") << QByteArray(cHead + "{MARKER LIST 1:0:1;0:0}")
                                            << QStringList{ " Same Marker position used with two states.", " pos. = 0" };
    // The old position is reported as 4 because the entry at 3 has been dealt with and 4 is the
    // next one to fill.
    QTest::newRow("backwards") << QByteArray(cHead + "{MARKER LIST 1:3:1;1:0}")
                               << QStringList{ "Marker positions seem to go backwards.", " old pos. = 4, new pos. = 1" };
    QTest::newRow("negative position") << QByteArray(cHead + "{MARKER LIST 1:-1:1}")
                                       << QStringList("Invalid MARKER LIST tag data.")
                                              + QStringList("'MARKER LIST 1' -> '-1:1'");
    QTest::newRow("no transition format") << QByteArray(cHead + "{MARKER LIST 2:1}")
                                          << QStringList{ "Unsupported MARKER LIST format. Use transition format.",
                                                          "'MARKER LIST 2' -> '1'" };
    QTest::newRow("marker 5") << QByteArray(cHead + "{MARKER LIST 5:0:1}")
                              << QStringList("Invalid MARKER LIST tag. Valid index range is 1-4.");
    QTest::newRow("list cut short") << QByteArray(cHead + "{MARKER LIST 1:") << QStringList("Error in MARKER LIST tag.");
    QTest::newRow("skipped tag without its end") << QByteArray(cHead + "{CRESTFACTOR:3")
                                                 << QStringList("Invalid tag. '}' is missing.");
    QTest::newRow("bad LEVEL OFFS") << QByteArray(cHead + "{LEVEL OFFS:a,b}")
                                    << QStringList("LEVEL OFFS tag is invalid ('a,b').");
}

void TestWvFileReader::malformed()
{
    QFETCH(QByteArray, cBytes);
    QFETCH(QStringList, pszErrors);
    CResult cResult;
    QVERIFY(!read(cBytes, cResult));
    QCOMPARE(m_cTrace.errors(), pszErrors);
    // Nothing grows past what the file holds.
    QVERIFY(cResult.cMarkers.size() <= cBytes.size());
    // A sample takes 4 bytes in the file, so there can't be more of them than a quarter of its
    // size.
    QVERIFY(cResult.cSamples.size() <= cBytes.size() / 4);
}

// A sparse file of 4.2 GB whose header claims 10^9 segments, which its size would
// allow: the format's maximum refuses the count before a segment table is made.
void TestWvFileReader::sparseFileClaimingABillionSegments()
{
    QTemporaryDir cDir;
    QFile cFile(cDir.filePath("sparse.wv"));
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    const QByteArray cHead = WvFileBuilder().tag("TYPE", "KUX-MWV,0").tag("CLOCK", "1e6")
                                 .tag("MWV_SEGMENT_COUNT", "1000000000").bytes();
    QCOMPARE(cFile.write(cHead), qint64(cHead.size()));
    // resize() extends the file without writing data, so a file system with sparse files needs
    // hardly any space for it.
    QVERIFY(cFile.resize(4200000000LL));
    cFile.close();

    VkFileIO cReader;
    BufferedIO cIq;
    VkFileIO::cWvInData cData;
    cData.sFileName = cFile.fileName();
    cData.pIqStream = &cIq;
    QVERIFY(!cReader.ReadWvFile(cData));
    QCOMPARE(m_cTrace.errors(), QStringList("Invalid number of segments."));
    // An empty list shows that the count was refused before any entry was made.
    QVERIFY(cData.vSegments.isEmpty());
}

void TestWvFileReader::statistics()
{
    // 1000 samples of I rising from 0, then a partial block of 3.
    QByteArray cData;
    for (int i = 0; i < 1003; ++i)
        cData += words({ quint16(i * 16), quint16(0x4000) });
    CResult cResult;
    QVERIFY(read(kux(1003).waveformBytes(cData).bytes(), cResult, false, false));
    // A record covers 1000 samples, and the 3 left over get one of their own.
    QCOMPARE(cResult.cStats.size(), 2);
    const QVector<float>& cFirst = cResult.cStats[0];
    // Positions 0 to 2 are the smallest, largest and mean I. The mean of 0 to 999 times 16 is 999
    // * 8.
    QCOMPARE(cFirst[0], 0.0f);
    QCOMPARE(cFirst[1], float(999 * 16 / 32768.0));
    QCOMPARE(cFirst[2], float(999 * 8 / 32768.0));
    QCOMPARE(cFirst[3], 0.5f);
    QCOMPARE(cFirst[5], 0.5f);
    QCOMPARE(cFirst[6], 0.5f);
    QVERIFY(qAbs(cFirst[7] - float(std::hypot(999 * 16 / 32768.0, 0.5))) < 1e-6f);
    // Position 8 is the root of the mean power; 0.25 is the constant share of Q, 0.5 squared.
    double dSumP = 0;
    for (int i = 0; i < 1000; ++i)
        dSumP += std::pow(i * 16 / 32768.0, 2) + 0.25;
    QVERIFY(qAbs(cFirst[8] - float(std::sqrt(dSumP / 1000))) < 1e-6f);
    QCOMPARE(cResult.cStats[1][0], float(1000 * 16 / 32768.0));
    // The second record starts afresh: samples 1000 to 1002 have the mean 1001, untouched by the
    // first block.
    QCOMPARE(cResult.cStats[1][2], float(1001 * 16 / 32768.0));
}

void TestWvFileReader::statisticsNotWritable()
{
    // The first record is due at the 1000th sample: the streams end with it.
    // Control bytes before position 10 come from the completion, the rest from
    // the samples, each with the last control value (bit 0 high from 4 on).
    QByteArray cWords;
    for (int i = 0; i < 1500; ++i)
        cWords += words({ quint16(i * 16), quint16(0x4000) });
    WvFileBuilder cFile;
    WvFileBuilder cStatFile;
    VkFileIO::cWvInData cData;
    cData.sFileName =
        cFile.raw(kux(1500).tag("CONTROL LENGTH", "10").tag("MARKER LIST 1", " 0:0;4:1").waveformBytes(cWords).bytes())
            .write();
    BufferedIO cIq, cMarkers, cStats;
    QVERIFY(cIq.initBuffer(false, false));
    QVERIFY(cMarkers.initBuffer(false, false));
    // Opened for reading only, so the write of the first record fails while the other streams
    // work.
    QVERIFY(cStats.initBuffer(new QFile(cStatFile.write()), BufferedIO::FlagRead));
    cData.pIqStream = &cIq;
    cData.pMarkerStream = &cMarkers;
    cData.pStatStream = &cStats;
    VkFileIO cReader;
    QVERIFY(!cReader.ReadWvFile(cData));
    QCOMPARE(m_cTrace.errors(), QStringList({ "BufferedIO: Write operation not allowed on this buffer.",
                                              "Cannot write to statistics file!" }));
    const QVector<complex> cSamples = samplesOf(cIq);
    // The sample that completes the block is written before its record fails, so the last one kept
    // is number 999.
    QCOMPARE(cSamples.size(), 1000);
    QCOMPARE(cSamples.last(), stored(999 * 16 / 32768.0, 0.5));
    // Marker 1 is low for positions 0 to 3 and high from 4 to 999, which makes 4 + 996 bytes: as
    // many control bytes as samples, with no gap where the completion hands over at 10.
    QCOMPARE(streamContents(cMarkers), QByteArray(4, '\0') + QByteArray(996, '\1'));
}

// The type travels as int, which needs no metatype declaration, and is cast back in the test. Both
// WV rows share one type, so the resolution has to tell their codings apart. An empty resolution
// means no RESOLUTION tag.
void TestWvFileReader::everyWordOfEveryCoding_data()
{
    QTest::addColumn<QByteArray>("cType");
    QTest::addColumn<QByteArray>("cResolution");
    QTest::addColumn<int>("eType");
    QTest::newRow("KUX-WV") << QByteArray("KUX-WV") << QByteArray() << int(VkFileIO::WV_KUX);
    QTest::newRow("WV 16 bit") << QByteArray("WV") << QByteArray("16") << int(VkFileIO::WV_UBRO);
    QTest::newRow("WV 14 bit") << QByteArray("WV") << QByteArray("14") << int(VkFileIO::WV_UBRO);
    QTest::newRow("YQ300-WV") << QByteArray("YQ300-WV") << QByteArray() << int(VkFileIO::WV_YQ300);
}

void TestWvFileReader::everyWordOfEveryCoding()
{
    // Every word as I and, in another order, as Q, and an odd count: each
    // sample, the mean of the power and its largest value as one sample at a
    // time gives them, to the last bit.
    QFETCH(QByteArray, cType);
    QFETCH(QByteArray, cResolution);
    QFETCH(int, eType);
    // 65536 covers every 16-bit word; the one more repeats word 0 and makes the count odd.
    constexpr int s_iCount = 65537;
    auto wordI = [](int i) { return quint16(i); };
    // 7919 is odd, so the product modulo 65536 takes every value once and Q covers all words as
    // well. The largest product, 65536 * 7919, still fits an int.
    auto wordQ = [](int i) { return quint16(i * 7919 + 3); };
    QByteArray cWords;
    for (int i = 0; i < s_iCount; ++i)
        cWords += words({ wordI(i), wordQ(i) });
    WvFileBuilder cFile;
    cFile.tag("TYPE", cType).tag("SAMPLES", QByteArray::number(s_iCount));
    if (!cResolution.isEmpty())
        cFile.tag("RESOLUTION", cResolution);
    CResult cResult;
    const double dGainDb = 3.0;
    QVERIFY(read(cFile.waveformBytes(cWords).bytes(), cResult, false, false, dGainDb));
    QCOMPARE(cResult.cSamples.size(), s_iCount);

    const auto eWvType = VkFileIO::E_WV_TYPE(eType);
    const bool b16Bit = cResolution == "16";
    // 3 dB is a factor of about 1.41, so rounding after the gain is tested too, which a factor of
    // 1 would hide.
    const double dGain = std::pow(10.0, dGainDb / 20.0);
    double dMean = 0.0;
    double dMax = 0.0;
    for (int i = 0; i < s_iCount; ++i) {
        const double dI = wvformat::decodeWord(eWvType, b16Bit, wordI(i)) * dGain;
        const double dQ = wvformat::decodeWord(eWvType, b16Bit, wordQ(i)) * dGain;
        // Compared by hand so that the failure names the sample. The gain is applied in double,
        // and only the finished value is rounded to float.
        if (cResult.cSamples[i] != stored(dI, dQ))
            QFAIL(qPrintable(QStringLiteral("sample %1 differs").arg(i)));
        const double dP = dI * dI + dQ * dQ;
        // The mean is updated sample by sample: powers 1 and 3 give 1, then 1 * 1/2 + 3/2 = 2. The
        // form and order of these operations matter, as a sum divided at the end could differ in
        // the last bits and fail the exact comparison.
        dMean = dMean * (double(i) / (double(i) + 1.0)) + dP / (double(i) + 1.0);
        dMax = qMax(dMax, dP);
    }
    // QCOMPARE on doubles allows a small difference, so == is used for an exact match. The 1e-7
    // keeps the logarithm finite for a file of zeros.
    QVERIFY(cResult.cData.dRmsOffsetMeasured == 20.0 * std::log10(1.0 / (std::sqrt(dMean) + 1e-7)));
    QVERIFY(cResult.cData.dPeakOffsetMeasured == 20.0 * std::log10(1.0 / (std::sqrt(dMax) + 1e-7)));
}

void TestWvFileReader::cancelThroughAbortFlag()
{
    BufferedIO cIq;
    QVERIFY(cIq.initBuffer(false, false));
    VkFileIO cReader;
    // Set before the read starts, yet samples are still written, because the flag takes effect
    // only where progress is looked at.
    std::atomic<bool> bAbort{ true };
    QSignalSpy cProgress(&cReader, &VkFileIO::ProgressUpdate);
    QVERIFY(!readZeros(500001, cReader, bAbort, cIq));
    QCOMPARE(m_cTrace.errors(), QStringList("Action aborted by user."));
    QCOMPARE(cProgress.size(), 1);
    // The look comes with 500000 of 500001 samples done, which is cut to 99 percent and not
    // rounded up.
    QCOMPARE(cProgress.first().at(0).toInt(), 99);
    QCOMPARE(cProgress.first().at(1).toInt(), -1);
    // A 3-byte header and 8 bytes for each of the 500000 samples before the break; they stay in
    // the stream.
    QCOMPARE(cIq.streamLength(), qint64(3 + 500000 * 8));
}

void TestWvFileReader::progressPointsAndLaterCancel()
{
    // Progress is looked at before sample 500000 and then every 500001
    // samples; a break asked for at the second look keeps the samples before it.
    BufferedIO cIq;
    QVERIFY(cIq.initBuffer(false, false));
    VkFileIO cReader;
    std::atomic<bool> bAbort{ false };
    QList<int> lstPercents;
    connect(&cReader, &VkFileIO::ProgressUpdate, this, [&](int iPercent, int) {
        lstPercents << iPercent;
        // The signal is delivered directly, in the same thread, so the flag is already set when
        // the emit returns and the reader stops at this very look.
        bAbort = lstPercents.size() == 2;
    });
    QVERIFY(!readZeros(1000002, cReader, bAbort, cIq));
    QCOMPARE(m_cTrace.errors(), QStringList("Action aborted by user."));
    // The looks come at 500000 and 500000 + 500001 = 1000001 of 1000002 samples, cut to 49 and 99
    // percent.
    QCOMPARE(lstPercents, (QList<int>{ 49, 99 }));
    QCOMPARE(cIq.streamLength(), qint64(3 + 1000001 * 8));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWvFileReader)
#include "tst_wvfilereader.moc"
