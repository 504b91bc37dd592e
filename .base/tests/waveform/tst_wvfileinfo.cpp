// A waveform file's header: the record, and the messages at their levels.
#include "TraceCapture.h"
#include "VkFileIO.h"
#include "WvFileBuilder.h"

#include <QtTest>

#include <cmath>
#include <functional>

typedef std::function<void(const VkFileIO::cWvInfo&)> InfoCheck;
Q_DECLARE_METATYPE(InfoCheck)

namespace {

// The header of a plain file of 100 samples.
WvFileBuilder kuxFile(const QByteArray& cType = " KUX-WV,0")
{
    WvFileBuilder cFile;
    cFile.tag("TYPE", cType).tag("CLOCK", " 1e6").tag("SAMPLES", " 100").tag("LEVEL OFFS", " 3.01,0");
    return cFile;
}

WvFileBuilder multiSegment(const QByteArray& cTags)
{
    WvFileBuilder cFile;
    cFile.tag("TYPE", "KUX-MWV,0").tag("CLOCK", "1e6").tag("SAMPLES", "100").tag("LEVEL OFFS", "3,0").raw(cTags)
        .samples(100);
    return cFile;
}

} // namespace

class TestWvFileInfo : public QObject
{
    Q_OBJECT

private slots:
    void missingFile();
    void header_data();
    void header();
    void createdAndName();

private:
    TraceCapture m_cTrace;
};

void TestWvFileInfo::missingFile()
{
    VkFileIO::cWvInfo cInfo;
    cInfo.sComment = "stale";
    cInfo.cSegments.append(VkFileIO::cWvSegInfo());
    m_cTrace.clear();
    QVERIFY(!VkFileIO::GetWvFileInfo("/no/such/file.wv", cInfo));
    QCOMPARE(m_cTrace.errors(), QStringList("File does not exist."));
    QCOMPARE(cInfo.sComment, QString());
    QVERIFY(cInfo.cSegments.isEmpty());
}

void TestWvFileInfo::header_data()
{
    QTest::addColumn<QByteArray>("cBytes");
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<QStringList>("pszErrors");
    QTest::addColumn<QStringList>("pszWarnings");
    QTest::addColumn<InfoCheck>("fCheck");
    const QStringList none;

    QTest::newRow("the 400-byte record")
        << kuxFile().waveformBytes(QByteArray(400, '\x11')).bytes() << true << none << none
        << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.sType, QString("KUX Waveform File"));
               QVERIFY(!c.bTypeNumberSet);
               QCOMPARE(c.lSamples, qint64(100));
               QCOMPARE(c.dClock, 1e6);
               QCOMPARE(c.dDuration, 0.0001);
               QCOMPARE(c.dRmsOffset, 3.01);
               QCOMPARE(c.dPeakOffset, 0.0);
               QVERIFY(c.bLevelOffsKnown);
               QCOMPARE(c.lFileSize, qint64(478));
           });
    QTest::newRow("type number") << kuxFile(" KUX-WV, 4711").samples(100).bytes() << true << none << none
                                 << InfoCheck([](const VkFileIO::cWvInfo& c) { QVERIFY(c.bTypeNumberSet); });
    QTest::newRow("lower-case names with blanks")
        << WvFileBuilder().tag(" type ", "KUX-WV,0").tag(" clock ", "1e6").tag("samples", "100")
               .tag("level   offs", "3.01,0").tag("Waveform-401", "#" + QByteArray(400, 'a')).bytes()
        << true << none << none
        << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.dClock, 1e6);
               QCOMPARE(c.dRmsOffset, 3.01);
               QCOMPARE(c.dDuration, 0.0001);
           });
    QTest::newRow("kux-wv") << kuxFile(" kux-wv,0").bytes() << false << QStringList("Invalid file format in TYPE tag.")
                            << none << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.sType, QString()); });
    QTest::newRow("suspicious count")
        << WvFileBuilder().tag("TYPE", "KUX-WV,0").tag("CLOCK", "1e6").tag("SAMPLES", "50")
               .tag("LEVEL OFFS", "1,0").samples(100).bytes()
        << true << none << QStringList("Suspicious number of samples (WAVEFORM tag:100, SAMPLES tag:50)")
        << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.lSamples, qint64(100)); });
    QTest::newRow("WAVEFORM-402")
        << kuxFile().raw("{WAVEFORM-402:#" + QByteArray(401, 'a') + "}").bytes() << true << none
        << QStringList{ "Resulting data length in WAVEFORM tag is not multiple of 4: 401",
                        "Tag begins with 'WAVEFORM-402:#'", "Number of stripped bytes at beginning (including #): 1" }
        << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.lSamples, qint64(100)); });
    QTest::newRow("WAVEFORM-1") << kuxFile().raw("{WAVEFORM-1:#}").bytes() << true
                                << QStringList("Invalid number of samples in WAVEFORM tag: 0") << none
                                << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.lSamples, qint64(100)); });
    QTest::newRow("late COMMENT") << kuxFile().samples(100).tag("COMMENT", "late").bytes() << true << none << none
                                  << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.sComment, QString()); });
    QTest::newRow("texts") << kuxFile().tag("COMMENT", "a comment").tag("COPYRIGHT", " (c) us").tag("DATE", "2026-01-02;03:04:05")
                                  .samples(100).bytes()
                           << true << none << none << InfoCheck([](const VkFileIO::cWvInfo& c) {
                                  QCOMPARE(c.sComment, QString("a comment"));
                                  QCOMPARE(c.sCopyright, QString("(c) us"));
                                  QCOMPARE(c.sDate, QString("2026-01-02;03:04:05"));
                              });
    QTest::newRow("no CLOCK, no LEVEL OFFS, no samples")
        << WvFileBuilder().tag("TYPE", "WV,0").bytes() << true << none
        << QStringList{ "No LEVEL OFFS tag found in waveform file.", "Invalid data in CLOCK tag." }
        << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QVERIFY(std::isnan(c.dDuration));
               QCOMPARE(c.sType, QString("UBRO, DAWK waveform file"));
           });
    QTest::newRow("no CLOCK with samples")
        << WvFileBuilder().tag("TYPE", "WV,0").tag("SAMPLES", "3").tag("LEVEL OFFS", "1,1").bytes() << true << none
        << QStringList("Invalid data in CLOCK tag.")
        << InfoCheck([](const VkFileIO::cWvInfo& c) { QVERIFY(std::isinf(c.dDuration)); });
    QTest::newRow("segment count -1")
        << multiSegment("{MWV_SEGMENT_COUNT:-1}").bytes() << false
        << QStringList("Invalid count in MSW_SEGMENT_COUNT tag.") << none << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("segment count 0") << multiSegment("{MWV_SEGMENT_COUNT:0}").bytes() << true << none << none
                                     << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.iSegments, 0); });
    QTest::newRow("start list longer than the count")
        << multiSegment("{MWV_SEGMENT_COUNT:2}{MWV_SEGMENT_START:0,0,500}{MWV_SEGMENT_LENGTH:10,10,10}"
                        "{MWV_SEGMENT_CLOCK:1e6,1e6,1e6}{MWV_SEGMENT_DURATION:1,1,1}").bytes()
        << true << none
        << QStringList{ "Incomplete multi-segment waveform information.",
                        "Invalid multi-segment start sample information provided for segment 2",
                        "Probably missing tag MWV_SEGMENT_START?" }
        << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.cSegments.size(), 3); });
    QTest::newRow("no durations")
        << multiSegment("{MWV_SEGMENT_COUNT:2}{MWV_SEGMENT_START:0,10}{MWV_SEGMENT_LENGTH:10,30}"
                        "{MWV_SEGMENT_CLOCK:1e3,2e3}").bytes()
        << true << none
        << QStringList{ "Invalid multi-segment duration information provided for segment 1",
                        "Probably missing tag MWV_SEGMENT_DURATION?" }
        << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.cSegments.at(0).dDuration, 0.01);
               QCOMPARE(c.cSegments.at(1).dDuration, 0.015);
           });
    QTest::newRow("no clocks and lengths")
        << multiSegment("{MWV_SEGMENT_COUNT:1}{MWV_SEGMENT_DURATION:1}").bytes() << true << none
        << QStringList{ "Invalid multi-segment clock rate information provided for segment 1",
                        "Probably missing tag MWV_SEGMENT_CLOCK?",
                        "Invalid multi-segment length information provided for segment 1",
                        "Probably missing tag MWV_SEGMENT_LENGTH?" }
        << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("level offsets 1,2,3")
        << multiSegment("{MWV_SEGMENT_COUNT:1}{MWV_SEGMENT_LEVEL_OFFS:1,2,3}{MWV_SEGMENT_START:0}"
                        "{MWV_SEGMENT_LENGTH:100}{MWV_SEGMENT_CLOCK:1e6}{MWV_SEGMENT_DURATION:1e-4}").bytes()
        << true << none << none << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.cSegments.size(), 1);
               QCOMPARE(c.cSegments.at(0).dRmsOffset, 1.0);
               QCOMPARE(c.cSegments.at(0).dPeakOffset, 2.0);
           });
    QTest::newRow("quoted names")
        << multiSegment("{MWV_SEGMENT_COUNT:2}{MWV_SEGMENT_FILES:\"a.wv\", \"b.wv\"}{MWV_SEGMENT_START:0,1}"
                        "{MWV_SEGMENT_LENGTH:1,1}{MWV_SEGMENT_CLOCK:1,1}{MWV_SEGMENT_DURATION:1,1}"
                        "{MWV_SEGMENT_SETTINGS_FILE:\"set.inf_mswv\"}{MWV_SEGMENT_CLOCK_MODE:\"UNCHANGED\"}"
                        "{MWV_SEGMENT_LEVEL_MODE:\"UNCHANGED\"}").bytes()
        << true << none << none << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.cSegments.at(0).sSegmentFile, QString("a.wv"));
               QCOMPARE(c.cSegments.at(1).sSegmentFile, QString(" b.wv"));
               QCOMPARE(c.sSettingsFile, QString("set.inf_mswv"));
               QCOMPARE(c.sClockMode, QString("UNCHANGED"));
               QCOMPARE(c.sLevelMode, QString("\"UNCHANGED\""));
               QCOMPARE(c.sType, QString("KUX Multi-Segment Waveform"));
           });
    QTest::newRow("line break in a name, marker list, unknown tag")
        << kuxFile().raw("{COM\nMENT:hidden}{MARKER LIST 1: 0:1}{SYSTEM:x}{COMMENT:seen}").samples(100).bytes()
        << true << none << none << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QCOMPARE(c.sComment, QString("seen"));
               QVERIFY(c.bMarkerLists);
           });
    QTest::newRow("control list with braces in its data")
        << kuxFile().raw("{CONTROL LIST WIDTH8-5:#}}{{}{COMMENT:after}").samples(100).bytes() << true << none << none
        << InfoCheck([](const VkFileIO::cWvInfo& c) {
               QVERIFY(c.bMarkerLists);
               QCOMPARE(c.sComment, QString("after"));
           });
    QTest::newRow("bad CLOCK") << kuxFile().tag("CLOCK", "fast").bytes() << false
                               << QStringList("Invalid clock rate in CLOCK tag.") << none
                               << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("bad SAMPLES") << kuxFile().tag("SAMPLES", "1.5").bytes() << false
                                 << QStringList("Invalid samples count in SAMPLES tag.") << none
                                 << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("bad LEVEL OFFS") << kuxFile().tag("LEVEL OFFS", "3").bytes() << false
                                    << QStringList("Invalid parameters in LEVEL OFFS tag.") << none
                                    << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("data end inside a content") << kuxFile().raw("{COMMENT:").bytes() << false
                                               << QStringList("Invalid COMMENT tag.") << none
                                               << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("unknown tag without its end") << kuxFile().raw("{SYSTEM:abc").bytes() << false
                                                 << QStringList{ "Invalid tag. '}' is missing.", "Error reading from file." }
                                                 << none << InfoCheck([](const VkFileIO::cWvInfo&) {});
    QTest::newRow("bytes from 0x80 in a name")
        << kuxFile().raw("{COMM\xC9NT:x}{COMMENT:ok}").samples(100).bytes() << true << none << none
        << InfoCheck([](const VkFileIO::cWvInfo& c) { QCOMPARE(c.sComment, QString("ok")); });
    QTest::newRow("huge counts") << kuxFile().raw("{MWV_SEGMENT_COUNT:2000000000}{WAVEFORM-100000000001:#abcd}").bytes()
                                 << true << QStringList("Invalid number of samples in WAVEFORM tag: 25000000000") << none
                                 << InfoCheck([](const VkFileIO::cWvInfo& c) {
                                        QCOMPARE(c.iSegments, 2000000000);
                                        QVERIFY(c.cSegments.isEmpty());
                                    });
}

void TestWvFileInfo::header()
{
    QFETCH(QByteArray, cBytes);
    QFETCH(bool, bOk);
    QFETCH(QStringList, pszErrors);
    QFETCH(QStringList, pszWarnings);
    QFETCH(InfoCheck, fCheck);
    WvFileBuilder cFile;
    const QString sPath = cFile.raw(cBytes).write();
    VkFileIO::cWvInfo cInfo;
    m_cTrace.clear();
    QCOMPARE(VkFileIO::GetWvFileInfo(sPath, cInfo), bOk);
    QCOMPARE(m_cTrace.errors(), pszErrors);
    QCOMPARE(m_cTrace.warnings(), pszWarnings);
    fCheck(cInfo);
    if (bOk)
        QCOMPARE(m_cTrace.texts(Tracer::LevelInfo).first(), "Reading information from file: " + sPath);
}

void TestWvFileInfo::createdAndName()
{
    WvFileBuilder cFile;
    const QString sPath = cFile.raw(kuxFile().samples(100).bytes()).write("named.wv");
    VkFileIO::cWvInfo cInfo;
    QVERIFY(VkFileIO::GetWvFileInfo(sPath, cInfo));
    QCOMPARE(cInfo.sName, QString("named.wv"));
    QCOMPARE(cInfo.sCreated, QDate::currentDate().toString("yyyy-MM-dd"));
    QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("Waveform type: KUX Waveform File"));
}

QTEST_GUILESS_MAIN(TestWvFileInfo)
#include "tst_wvfileinfo.moc"
