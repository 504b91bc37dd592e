// The multi-segment writer: the waveform file, its side files, the debug
// file with its sequence simulation, and the trigger segment.
#include "TraceCapture.h"
#include "VkFileIO.h"
#include "WvWriteFixture.h"

#include <QDir>
#include <QtTest>

using namespace wvtest;

namespace {

// The duration follows from samples and clock: 2 samples at 1e8 give 2e-08. iNextId is a 0-based
// segment index or a negative code; -1 means the segment that follows.
VkFileIO::cMsegWvSegment segment(double dClock, qint64 lSamples, qint64 lStart, qint32 iNextId)
{
    VkFileIO::cMsegWvSegment c;
    c.dClock = dClock;
    c.lSamples = lSamples;
    c.lStart = lStart;
    c.dDuration = double(lSamples) / dClock;
    c.iNextId = iNextId;
    return c;
}

// The debug file's lines between the simulation's head and its last line.
QStringList simulation(const QString& sDebugFile)
{
    const QStringList pszLines = QString::fromLatin1(readFile(sDebugFile)).split('\n');
    // Whole lines are compared, so the rule of 34 dashes cannot be mistaken for the table's rule
    // of 121 or the closing one of 117. The + 1 steps past the rule to the first simulated
    // segment.
    const int iFrom = pszLines.indexOf("# " + QString(34, '-')) + 1;
    const int iTo = pszLines.indexOf("# " + QString(117, '-'));
    return pszLines.mid(iFrom, iTo - iFrom);
}

} // namespace

// The tests run on one object, so m_cDir and its files last from test to test, while the trace is
// cleared before each test and data row. The input structures hold raw stream pointers; m_pIq and
// m_pMarkers own those streams and have to keep them until the writer returns.
class TestMsWvWriter : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_cTrace.clear(); }

    void twoSegmentFiles();
    void triggerSegment();
    void triggerWidth4AcrossBoundary();
    void withoutMarkers();
    void readBack();
    void simulationEnds_data();
    void simulationEnds();
    void refusedInput_data();
    void refusedInput();
    void refusedSideFile();
    void debugFileInMissingFolder();
    void cancelAndFullDisk();

private:
    // Two caller segments, 3 samples, all side files.
    VkFileIO::cMsegWvData twoSegments();
    VkFileIO::cMsegWvData trigger(qint64 lSegmentSamples);

    TraceCapture m_cTrace;
    QTemporaryDir m_cDir;
    FixedDate m_cDate;
    std::unique_ptr<BufferedIO> m_pIq;
    std::unique_ptr<BufferedIO> m_pMarkers;
};

// Replaces m_pIq and m_pMarkers, which destroys the streams that an earlier structure may still
// point to. Use one structure at a time.
VkFileIO::cMsegWvData TestMsWvWriter::twoSegments()
{
    // The values cover full scale, zero, a fraction and both directions of clipping;
    // twoSegmentFiles() lists the resulting words.
    m_pIq = iqStream({ complex(1.0, -1.0), complex(0.0, 1.5), complex(-1.5, 0.25) });
    m_pMarkers = byteStream("\x01\x82\x03");
    VkFileIO::cMsegWvData d;
    d.dClock = 1e8;
    d.lSamples = 3;
    d.sCopyright = "me";
    d.sComment = "mix";
    d.sDate = "today";
    VkFileIO::cMsegWvSegment c0 = segment(1e8, 2, 0, -1);
    c0.sComment = "first";
    c0.sFileName = "/a/b/one.wv";
    c0.dRmsOffset = 3;
    c0.dPeakOffset = 1;
    c0.uRepeat = 2;
    // Half the clock and half the samples of the first segment give the same duration: 1 / 5e7 = 2
    // / 1e8 = 2e-08.
    VkFileIO::cMsegWvSegment c1 = segment(5e7, 1, 2, 0);
    c1.dRmsOffset = 0.5;
    c1.dPeakOffset = 0.25;
    c1.bState = false;
    d.cSegments = { c0, c1 };
    d.bDebugFile = true;
    d.sDebugFile = m_cDir.filePath("two.txt");
    d.sFileName = m_cDir.filePath("two.wv");
    d.sInfFile = m_cDir.filePath("two.inf_mswv");
    d.sSeqFile = m_cDir.filePath("two.wvs");
    d.eLevelMode = 1;
    d.eClockMode = 2;
    d.pIqStream = m_pIq.get();
    d.pMarkerStream = m_pMarkers.get();
    d.bMarkerWidth8 = true;
    return d;
}

// Two equal caller segments at 1 MHz, with a trigger segment of 100 samples to be put in front.
// Marker bits 0x0F are set for 5 trigger samples from sample 10 on. Tests that need no trigger
// switch bTriggerSegment off afterwards.
VkFileIO::cMsegWvData TestMsWvWriter::trigger(qint64 lSegmentSamples)
{
    m_pIq = iqStream(QVector<complex>(int(2 * lSegmentSamples), complex(0.5, -0.5)));
    VkFileIO::cMsegWvData d;
    d.dClock = 1e6;
    d.lSamples = 2 * lSegmentSamples;
    d.cSegments = { segment(1e6, lSegmentSamples, 0, -1), segment(1e6, lSegmentSamples, lSegmentSamples, -1) };
    d.sFileName = m_cDir.filePath("trigger.wv");
    d.sSeqFile = m_cDir.filePath("trigger.wvs");
    d.pIqStream = m_pIq.get();
    d.bTriggerSegment = true;
    d.lTriggerSamples = 100;
    d.iTriggerRepeat = 3;
    d.ucTriggerMarker = 0x0F;
    d.lTriggerMarkerStart = 10;
    d.lTriggerMarkerLength = 5;
    return d;
}

// Compares the four output files byte for byte, so tag order, number format and column widths are
// all fixed here. A deliberate change to one of them has to be made in these strings too.
void TestMsWvWriter::twoSegmentFiles()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = twoSegments();
    QVERIFY(cIo.generateMsWvFile(d, false));
    QCOMPARE(m_cTrace.errors(), QStringList());

    // Of the path "/a/b/one.wv" just the file name is kept, and the segment without a file still
    // gets its empty quotes, so the list stays in step with the segments. Level mode 1 appears as
    // EQUALRMS and clock mode 2 as USER.
    const QByteArray cHeader =
        "{TYPE:KUX-MWV,0}{COPYRIGHT:me}" + FixedDate::tag()
        + "{COMMENT:mix}{SAMPLES:3}{CLOCK:1e+08}{CONTROL LENGTH:3}{MWV_SEGMENT_SETTINGS_FILE:two.inf_mswv}"
          "{MWV_SEGMENT_FILES:\"one.wv\",\"\"}{MWV_SEGMENT0_COMMENT:first}{MWV_SEGMENT_DURATION:2e-08,2e-08}"
          "{MWV_SEGMENT_LEVEL_MODE: EQUALRMS}{MWV_SEGMENT_CLOCK_MODE: USER}{MWV_SEGMENT_LEVEL_OFFS:3,1,0.5,0.25}"
          "{MWV_SEGMENT_CLOCK:1e+08,5e+07}{MWV_SEGMENT_START:0,2}{MWV_SEGMENT_LENGTH:2,1}{MWV_SEGMENT_COUNT:2}";
    const QByteArray cHead = "{WAVEFORM-13:#";
    // Blanks fill the gap before the waveform tag so that the first sample lands at offset 16384.
    // The tag's count includes the '#': 1 + 3 samples * 4 bytes = 13, and for the markers 1 + 3 =
    // 4. The words fit scaling by 32767, adding 0.5 and cutting toward zero: -1.0 gives -32766.5,
    // hence 0x8002, while -1.5 is clipped to -32767, or 0x8001. Rounding to nearest would turn
    // 0x8002 into 0x8001.
    const QByteArray cExpected = cHeader + QByteArray(16384 - cHead.size() - cHeader.size(), ' ') + cHead
                                 + words({ 32767, 0x8002, 0, 32767, 0x8001, 8192 }) + "}"
                                 + "{CONTROL LIST WIDTH8-4:#\x01\x82\x03}";
    QCOMPARE(readFile(d.sFileName), cExpected);

    QCOMPARE(readFile(d.sInfFile),
             "{TYPE:KUX-INF_MSWV}{COPYRIGHT:me}" + FixedDate::tag()
                 + "{COMMENT:mix}{USER CLOCKRATE:1e+08}{LEVEL MODE: EQUALRMS}{CLOCKRATE MODE: USER}"
                   "{SEGMENT MARKER:TAKE OVER}{FIRST SEGMENT RESTART MARKER:DISABLED}"
                   "{EVERY SEGMENT RESTART MARKER:DISABLED}{OUTPUT FILE:two.wv}{SEGMENT_0:\"one.wv\",1e+08,2,2e-08}"
                   "{SEGMENT_1:\"\",5e+07,1,2e-08}{NUMBER SEGMENTS:2}");
    QCOMPARE(readFile(d.sSeqFile),
             "{TYPE:KUX-WVS}{COPYRIGHT:me}" + FixedDate::tag()
                 + "{SEQUENCING NUMBER:2}{SEQUENCING STATE:ON,OFF}{SEQUENCING CYCLES:2,1}{SEQUENCING SEGMENT:0,1}"
                   "{SEQUENCING NEXT MODE:NEXT_ID,GOTO_ID0}");

    // The table and the simulation number segments from 1, but NEXT_ID counts from 0. In the
    // simulation, segment 1 lasts 2 samples / 1e8 * 2 repeats = 4e-08, which is where segment 2
    // starts. Segment 2 lasts 1 / 1e8 = 1e-08 there, counted at the common clock, while the table
    // shows 2e-08 from its own clock of 5e7. Its jump back to 0 ends the run with BREAK.
    const QString sDebug = "# Quenzor Debug File; MSW Generation\n\n.DATE        today\n.MSW_FILE    " + d.sFileName
                           + "\n.INF_FILE    " + d.sInfFile + "\n.SEQ_FILE    " + d.sSeqFile
                           + "\n.WV_CLK      1e+08\n.WV_SAMPLES  3\n.MSW_LEVMODE 1\n.MSW_CLKMODE 2\n.USE_MKR     1\n\n"
                             "# SEGMENT TABLE\n# =============\n\n"
                             "# SEGMENT ;        CLK ;    SAMPLES ;       DURATION ;      START ; STATE ;     REPCNT ; "
                             "NEXT_ID ;        RMS ;       PEAK \n# "
                           + QString(121, '-')
                           + "\n        1 ;      1e+08 ;          2 ;          2e-08 ;          0 ;     1 ;          2 ;"
                             "    NEXT ;          3 ;          1 ; \n"
                             "        2 ;      5e+07 ;          1 ;          2e-08 ;          2 ;     0 ;          1 ;"
                             "       0 ;        0.5 ;       0.25 ; \n"
                             "# End Of Table\n\n\n# SEQUENCE SIMULATION\n# ===================\n\n"
                             "# SEGMENT ;      START ;   DURATION \n# "
                           + QString(34, '-')
                           + "\n        1 ;          0 ;      4e-08 ; \n        2 ;      4e-08 ;      1e-08 ; \n"
                             "---BREAK---\n# "
                           + QString(117, '-') + "\n";
    QCOMPARE(QString::fromLatin1(readFile(d.sDebugFile)), sDebug);
}

void TestMsWvWriter::triggerSegment()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = trigger(1000);
    // The call changes d: the trigger segment goes to the front of cSegments, and the starts and
    // jump targets move with it.
    QVERIFY(cIo.generateMsWvFile(d, false));
    const QByteArray cFile = readFile(d.sFileName);
    QVERIFY(cFile.contains("{SAMPLES:2100}"));
    QVERIFY(cFile.contains("{MWV_SEGMENT0_COMMENT:Trigger Segment}"));
    QVERIFY(cFile.contains("{MWV_SEGMENT_DURATION:0.0001,0.001,0.001}"));
    // The 100 trigger samples shift the caller's segments from 0 and 1000 to 100 and 1100, which
    // makes 2100 samples in total.
    QVERIFY(cFile.contains("{MWV_SEGMENT_START:0,100,1100}{MWV_SEGMENT_LENGTH:100,1000,1000}{MWV_SEGMENT_COUNT:3}"));
    QVERIFY(readFile(d.sSeqFile).endsWith("{SEQUENCING CYCLES:3,1,1}{SEQUENCING SEGMENT:0,1,2}"
                                          "{SEQUENCING NEXT MODE:NEXT_ID,NEXT_ID,GOTO_ID1}"));
    // The last segment's -1 has been resolved to index 1, so the sequence loops over the caller's
    // segments and does not pass through the trigger again.
    QCOMPARE(d.cSegments.last().iNextId, 1);

    const QByteArray cHead = "{WAVEFORM-8401:#";
    // The count is 1 + 2100 * 4 = 8401. Despite the longer header the data still begins at 16384.
    QCOMPARE(cFile.indexOf(cHead) + cHead.size(), 16384);
    QCOMPARE(cFile.mid(16384, 4), words({ 0, 0 }));
    // 100 trigger samples of 4 bytes take 400 bytes, so this is the caller's first sample.
    QCOMPARE(cFile.mid(16384 + 400, 4), words({ 16384, quint16(-16383) }));
    // The trigger's marker window, then zeros for the caller's samples.
    const QByteArray cListHead = "{CONTROL LIST WIDTH4-1051:#";
    // Two samples share a byte at width 4, so 2100 samples need 1050 bytes, and the '#' makes the
    // count 1051.
    const int iList = cFile.indexOf(cListHead) + cListHead.size();
    QByteArray cControl(1050, '\0');
    // Samples 10 to 14 carry the marker. The earlier sample of a pair sits in the high half: 10
    // and 11 fill byte 5, 12 and 13 fill byte 6, and 14 sets the upper half of byte 7.
    cControl[5] = '\xFF';
    cControl[6] = '\xFF';
    cControl[7] = '\xF0';
    QCOMPARE(cFile.mid(iList), cControl + "}");

    // A second call puts a second trigger segment in front.
    m_pIq = iqStream(QVector<complex>(2000, complex(0.5, -0.5)));
    d.pIqStream = m_pIq.get();
    QVERIFY(cIo.generateMsWvFile(d, false));
    // The trigger segment of the first call stays in d as an ordinary segment of 100 samples at
    // 100, which moves the caller's two to 200 and 1200.
    QVERIFY(readFile(d.sFileName).contains("{MWV_SEGMENT_START:0,100,200,1200}"));
}

// An odd trigger length makes the last trigger sample share a byte with the caller's first marker.
// The five markers 1, 1, 1, 2, 4 pack into 0x11, 0x12 and 0x40, the last low half being filled
// with zero. The count is 3 bytes plus the '#'.
void TestMsWvWriter::triggerWidth4AcrossBoundary()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = trigger(1);
    d.lTriggerSamples = 3;
    d.ucTriggerMarker = 0x01;
    d.lTriggerMarkerStart = 0;
    d.lTriggerMarkerLength = 3;
    m_pMarkers = byteStream("\x02\x04");
    d.pMarkerStream = m_pMarkers.get();
    QVERIFY(cIo.generateMsWvFile(d, false));
    QVERIFY(readFile(d.sFileName).endsWith("{CONTROL LIST WIDTH4-4:#\x11\x12\x40}"));
}

void TestMsWvWriter::withoutMarkers()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = twoSegments();
    // Without a marker stream no control list is written, so the file has to end with the waveform
    // tag's brace.
    d.pMarkerStream = nullptr;
    d.sInfFile.clear();
    // Empty texts drop their tags altogether, whereas the cleared settings file below leaves its
    // tag in place with nothing in it.
    d.sCopyright.clear();
    d.sComment.clear();
    // Level mode 2 and clock mode 3 have no tag text, so both mode tags have to be missing.
    d.eLevelMode = 2;
    d.eClockMode = 3;
    QVERIFY(cIo.generateMsWvFile(d, false));
    const QByteArray cFile = readFile(d.sFileName);
    QVERIFY(cFile.startsWith("{TYPE:KUX-MWV,0}" + FixedDate::tag() + "{SAMPLES:3}"));
    QVERIFY(cFile.contains("{MWV_SEGMENT_SETTINGS_FILE:}"));
    QVERIFY(!cFile.contains("_MODE"));
    QVERIFY(cFile.endsWith(words({ 0x8001, 8192 }) + "}"));
    QVERIFY(readFile(d.sSeqFile).startsWith("{TYPE:KUX-WVS}" + FixedDate::tag() + "{SEQUENCING NUMBER:2}"));
}

// Reads a written file through both readers, the info query and the full import, so that writer
// and readers agree on segment starts, lengths and samples.
void TestMsWvWriter::readBack()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = trigger(1000);
    QVERIFY(cIo.generateMsWvFile(d, false));

    VkFileIO::cWvInfo cInfo;
    QVERIFY(VkFileIO::GetWvFileInfo(d.sFileName, cInfo));
    QCOMPARE(cInfo.lSamples, qint64(2100));
    QCOMPARE(cInfo.iSegments, 3);
    QCOMPARE(cInfo.cSegments.size(), 3);
    QCOMPARE(cInfo.cSegments.at(2).lStart, qint64(1100));
    QCOMPARE(cInfo.cSegments.at(1).lLength, qint64(1000));

    std::unique_ptr<BufferedIO> pIq = newStream();
    std::unique_ptr<BufferedIO> pMarkers = newStream();
    VkFileIO::cWvInData cIn;
    cIn.sFileName = d.sFileName;
    cIn.pIqStream = pIq.get();
    cIn.pMarkerStream = pMarkers.get();
    QVERIFY(cIo.ReadWvFile(cIn));
    QCOMPARE(cIn.eType, VkFileIO::WV_KUX_MSEG);
    QVERIFY(cIn.bMultiSegment);
    QCOMPARE(cIn.vSegments.size(), 3);
    QCOMPARE(cIn.vSegments.at(1).lStart, qint64(100));
    QCOMPARE(cIn.vSegments.at(2).lLength, qint64(1000));
    QCOMPARE(cIn.vSegments.at(0).dClock, 1e6);
    const QVector<complex> cSamples = samplesOf(*pIq);
    QCOMPARE(cSamples.size(), 2100);
    QCOMPARE(cSamples.at(0), complex(0, 0));
    // Sample 100 is the caller's first. 0.5 and -0.5 are stored as 16384 and -16383, so they
    // cannot both come back exactly; the bound allows two 16-bit steps.
    QVERIFY(std::abs(cSamples.at(100) - complex(0.5, -0.5)) < 2.0 / 32768);
}

// Each row gives the next ids of two segments of one sample at 1 MHz, thus 1e-06 s each, and the
// lines the simulation has to print. A jump to the same or an earlier segment ends with BREAK,
// running past the last one with END OF DATA, and -2 with BLANK.
void TestMsWvWriter::simulationEnds_data()
{
    QTest::addColumn<QVector<int>>("cNext");
    QTest::addColumn<QStringList>("pszEnd");
    const QString s1 = "        1 ;          0 ;      1e-06 ; ";
    const QString s2 = "        2 ;      1e-06 ;      1e-06 ; ";
    QTest::newRow("next ids") << QVector<int>{ -1, -1 } << QStringList{ s1, s2, "---END OF DATA---" };
    QTest::newRow("blank") << QVector<int>{ -1, -2 } << QStringList{ s1, s2, "---BLANK---" };
    QTest::newRow("jump back") << QVector<int>{ 1, 0 } << QStringList{ s1, s2, "---BREAK---" };
    QTest::newRow("jump to itself") << QVector<int>{ 0, -1 } << QStringList{ s1, "---BREAK---" };
    QTest::newRow("jump past the end") << QVector<int>{ 5, -1 } << QStringList{ s1, "---END OF DATA---" };
    QTest::newRow("next id -3") << QVector<int>{ -3, -1 } << QStringList{ s1, "---BREAK---" };
}

void TestMsWvWriter::simulationEnds()
{
    QFETCH(QVector<int>, cNext);
    QFETCH(QStringList, pszEnd);
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = trigger(1);
    // With a trigger in front the ids would be shifted and the last -1 resolved to a jump, so the
    // rows could not be compared as written.
    d.bTriggerSegment = false;
    d.cSegments[0].iNextId = cNext.at(0);
    d.cSegments[1].iNextId = cNext.at(1);
    d.bDebugFile = true;
    d.sDebugFile = m_cDir.filePath("sim.txt");
    // Odd next ids such as 5 or -3 do not make the writer fail; they show up in the simulation's
    // last line.
    QVERIFY(cIo.generateMsWvFile(d, false));
    QCOMPARE(simulation(d.sDebugFile), pszEnd);
}

void TestMsWvWriter::refusedInput_data()
{
    QTest::addColumn<int>("iCase");
    QTest::addColumn<QString>("sError");
    const QString sInvalid = "Invalid input parameters set.";
    QTest::newRow("no clock") << 0 << sInvalid;
    QTest::newRow("no samples") << 1 << sInvalid;
    QTest::newRow("negative samples") << 2 << sInvalid;
    QTest::newRow("no segments") << 3 << sInvalid;
    QTest::newRow("no file name") << 4 << sInvalid;
    QTest::newRow("no stream") << 5 << sInvalid;
    QTest::newRow("negative trigger length") << 6 << sInvalid;
    QTest::newRow("stream without header") << 7 << "Cannot read data stream header.";
}

void TestMsWvWriter::refusedInput()
{
    QFETCH(int, iCase);
    QFETCH(QString, sError);
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = trigger(2);
    // The folder is shared by the rows, so each has its own file name; a file left by one row
    // cannot upset the existence check of another.
    d.sFileName = m_cDir.filePath(QStringLiteral("refused%1.wv").arg(iCase));
    switch (iCase) {
    // Not exactly zero: a clock this close to it has to be refused as well.
    case 0: d.dClock = 1e-13; break;
    case 1: d.lSamples = 0; break;
    case 2: d.lSamples = -4; break;
    case 3: d.cSegments.clear(); break;
    case 4: d.sFileName.clear(); break;
    case 5: d.pIqStream = nullptr; break;
    case 6: d.lTriggerSamples = -1; break;
    case 7:
        // Three bytes long like the real header, so it is the content that is refused and not the
        // length.
        m_pIq = byteStream("IQX");
        d.pIqStream = m_pIq.get();
        break;
    }
    QVERIFY(!cIo.generateMsWvFile(d, false));
    QCOMPARE(m_cTrace.errors(), QStringList{ sError });
    // The trigger is switched on in these rows, so a count of 2 shows that a refused call has not
    // yet put its segment in front.
    QCOMPARE(d.cSegments.size(), iCase == 3 ? 0 : 2);
    QVERIFY(d.sFileName.isEmpty() || !QFile::exists(d.sFileName));
}

void TestMsWvWriter::refusedSideFile()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = twoSegments();
    // The folder "missing" does not exist, so the settings file cannot be created.
    d.sInfFile = m_cDir.filePath("missing/two.inf_mswv");
    QVERIFY(!cIo.generateMsWvFile(d, false));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Error creating .inf_mswv output file." });
    QVERIFY(QFile::exists(d.sFileName));
    // The waveform file is opened before the side files but gets its first byte after them, so it
    // is left behind empty.
    QCOMPARE(QFileInfo(d.sFileName).size(), qint64(0));
    // The debug file comes first and is complete.
    QVERIFY(readFile(d.sDebugFile).endsWith(QByteArray(117, '-') + "\n"));
}

// The debug file is optional output: if it cannot be created, the writer reports no error and
// still completes the waveform.
void TestMsWvWriter::debugFileInMissingFolder()
{
    VkFileIO cIo;
    VkFileIO::cMsegWvData d = twoSegments();
    d.sDebugFile = m_cDir.filePath("missing/debug.txt");
    QVERIFY(cIo.generateMsWvFile(d, false));
    QCOMPARE(m_cTrace.errors(), QStringList());
    QVERIFY(!QFile::exists(d.sDebugFile));
    QVERIFY(readFile(d.sFileName).endsWith("{CONTROL LIST WIDTH8-4:#\x01\x82\x03}"));
}

void TestMsWvWriter::cancelAndFullDisk()
{
    VkFileIO cIo;
    // No pause between progress signals, so the cut does not depend on the speed of the machine.
    cIo.setUpdateInterval(0);
    VkFileIO::cMsegWvData d = trigger(6000);
    d.bTriggerSegment = false;
    // The lambda runs inside the emitting call, so cancel() arrives while samples are being
    // written; no event loop is needed.
    connect(&cIo, &VkFileIO::ProgressUpdate, &cIo, [&](int iPercent) {
        if (iPercent > 50)
            cIo.cancel();
    });
    QVERIFY(!cIo.generateMsWvFile(d, false));
    QCOMPARE(m_cTrace.errors(), QStringList{ "Action aborted by user." });
    // Cut after the step on sample 5000; the sequencing file is complete.
    QCOMPARE(QFileInfo(d.sFileName).size(), qint64(16384 + 4 * 5000));
    QVERIFY(readFile(d.sSeqFile).endsWith("}"));

    m_cTrace.clear();
    // A new object starts without the cancel request that cIo has received.
    VkFileIO cFull;
    d = trigger(1000);
    // This Linux device can be opened, but writes to it fail as on a full disk. The sequencing
    // file is switched off so that the waveform file is the one to fail.
    d.sFileName = "/dev/full";
    d.sSeqFile.clear();
    QVERIFY(!cFull.generateMsWvFile(d, false));
    // value(0) gives an empty string if nothing was traced, so the comparison fails cleanly, and
    // later messages are allowed.
    QCOMPARE(m_cTrace.errors().value(0), QStringLiteral("Error writing output file."));
}

// Runs the tests on a QCoreApplication, without a display. The .moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMsWvWriter)
#include "tst_mswvwriter.moc"
