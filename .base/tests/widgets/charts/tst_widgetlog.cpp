/*
 * Checks the data log chart through its own calls and the few protected members that a probe
 * subclass opens. Values enter per trace with a time in milliseconds and are gathered into a fixed
 * number of time points. A point becomes valid once a value of a later point arrives, so the tests
 * add one value more than they check. Valid points are then combined into pixel columns, which
 * follow the plot width. Scripted message boxes answer for the user, and temporary folders take
 * the exported and settings files. The allocator hook is shared by all charts and has to be put
 * back after use.
 */
#include "CMessageBoxes.h"
#include "CScreenshot.h"
#include "CWidgetLog.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Opens the columns and the grid rule to checks.
class CLogProbe : public CWidgetLog
{
public:
    using CWidgetLog::_GridFromRange;
    using CWidgetLog::CreateVideoVector;
    // Stores the width directly and rebuilds the columns at once, so that columns() fits the new
    // width without any painting.
    void setPlotWidth(int iWidth)
    {
        m_iPlotWidth = iWidth;
        CreateVideoVector();
    }
    bool horChecked() const { return m_pActHorizontal->isChecked(); }
    bool timeChecked() const { return m_pActTime->isChecked(); }
    QMenu *menu() const { return m_pMenu; }
};

// Has the signature of the store allocator and reports exhausted memory for whatever size is
// asked.
void *failingAllocation(std::size_t)
{
    return nullptr;
}

// Scans upwards from point 0. The -1 for a trace without valid points equals no expected index, so
// such a trace fails the comparison.
int firstValidPoint(const CWidgetLog &cLog, int iTrace)
{
    for (int k = 0; k < CWidgetLog::c_iPoints; ++k) {
        if (cLog.pointValid(iTrace, k))
            return k;
    }
    return -1;
}

} // namespace

class TestWidgetLog : public QObject
{
    Q_OBJECT

private slots:
    void intake_data();
    void intake();
    void fullStoreReturnsFalse();
    void invalidTraceIsRefused();
    void perTraceSettersAddressAllForOutOfRangeIndex_data();
    void perTraceSettersAddressAllForOutOfRangeIndex();
    void yRangeAdjustsTheOtherEnd();
    void timeAxisSetters();
    void gridFromRange_data();
    void gridFromRange();
    void autolevelConstantTrace();
    void columnAverageDependsOnUnit_data();
    void columnAverageDependsOnUnit();
    void incrementalColumnsMatchFullRebuild();
    void clearAsks();
    void allocationFailureLeavesInertChart();
    void exportReadsAsCsv();
    void exportOfNewChartAndMissingFolder();
    void settingsRoundTrip();
};

void TestWidgetLog::intake_data()
{
    QTest::addColumn<QList<long>>("times");
    QTest::addColumn<int>("expectedFirst");
    QTest::addColumn<int>("expectedCount");
    // The last time only completes the point before it.
    QTest::newRow("first value at 0 ms") << QList<long>{0, 20} << 1 << 1;
    // With the default 300 s a point spans 0.015 s, and a time falls into point floor(t / 0.015) +
    // 1: 1 s gives 66.7 and so point 67.
    QTest::newRow("value at 1 s") << QList<long>{1000, 1020} << 67 << 1;
    QTest::newRow("0.5 s gap") << QList<long>{0, 500, 520} << 1 << 2;
}

void TestWidgetLog::intake()
{
    QFETCH(QList<long>, times);
    QFETCH(int, expectedFirst);
    QFETCH(int, expectedCount);
    CLogProbe cLog;
    for (long lTime : times)
        QVERIFY(cLog.AddDataPoint(-30.0, lTime, 0));
    QCOMPARE(firstValidPoint(cLog, 0), expectedFirst);
    int iValid = 0;
    for (int k = 0; k < CWidgetLog::c_iPoints; ++k)
        iValid += cLog.pointValid(0, k) ? 1 : 0;
    // The point of the last time is still open and must not count: 0 and 20 ms are two values but
    // one valid point.
    QCOMPARE(iValid, expectedCount);
    if (expectedCount == 2) {
        // 0 s is in point 1, 0.5 s in point 34 (0.5 / 0.015 = 33.3); between them a gap.
        QVERIFY(cLog.pointValid(0, 34));
        for (int k = 2; k < 34; ++k)
            QVERIFY2(!cLog.pointValid(0, k), qPrintable(QString::number(k)));
    }
}

// AddDataPoint() returns true as long as there is room, and false from the call that completes the
// last point onwards.
void TestWidgetLog::fullStoreReturnsFalse()
{
    CLogProbe cLog;
    QVERIFY(cLog.SetRecordingTime(20000.0)); // 1 s per point: exact sums
    // The value of t seconds falls into point t + 1, so after the loop point 19998 is complete and
    // 19999 is still open.
    for (long t = 0; t < 19999; ++t)
        QVERIFY2(cLog.AddDataPoint(1.0, t * 1000, 1), qPrintable(QString::number(t)));
    QVERIFY(cLog.pointValid(1, 19998));
    // 19999 s completes point 19999 (the value of 19998 s): the store is full.
    QVERIFY(!cLog.AddDataPoint(1.0, 19999000, 1));
    QVERIFY(cLog.pointValid(1, 19999));
    // A full store keeps refusing; it does not wrap round to the first points.
    QVERIFY(!cLog.AddDataPoint(1.0, 20000000, 1));
}

// For incoming values a bad index is an error. The setters tested below take the same indexes as
// "all traces", so the two rules must not be merged.
void TestWidgetLog::invalidTraceIsRefused()
{
    CLogProbe cLog;
    for (int iTrace : {8, -1, 255})
        QVERIFY(!cLog.AddDataPoint(1.0, 0, iTrace));
}

void TestWidgetLog::perTraceSettersAddressAllForOutOfRangeIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("8") << 8;
    QTest::newRow("255") << 255;
    QTest::newRow("-1") << -1;
}

// Each setter gets one index outside 0 to 7, and then every trace is read back to show that all of
// them took the value.
void TestWidgetLog::perTraceSettersAddressAllForOutOfRangeIndex()
{
    QFETCH(int, index);
    CLogProbe cLog;
    cLog.SetYMin(-40.0, index);
    cLog.SetYMax(40.0, index);
    cLog.SetYDiv(4.0, index);
    cLog.SetYUnit(QStringLiteral("W"), index);
    QVERIFY(cLog.SetTraceName(QStringLiteral("x"), index));
    QVERIFY(cLog.SetTraceEnable(true, index));
    for (int i = 0; i < CWidgetLog::c_iTraces; ++i) {
        QCOMPARE(cLog.yMin(i), -40.0);
        QCOMPARE(cLog.yMax(i), 40.0);
        QCOMPARE(cLog.yDiv(i), 4.0);
        // The subdivision follows the division as a fifth of it: 4.0 / 5 = 0.8.
        QCOMPARE(cLog.ySubDiv(i), 0.8);
        QCOMPARE(cLog.yUnit(i), QStringLiteral("W"));
        QCOMPARE(cLog.traceName(i), QStringLiteral("x"));
        QVERIFY(cLog.traceEnabled(i));
    }
    cLog.zoom_autolevel(index); // does nothing
    QCOMPARE(cLog.yMin(0), -40.0);
}

// Setting one end of the Y range past the other moves the other end along, so that the range never
// turns upside down.
void TestWidgetLog::yRangeAdjustsTheOtherEnd()
{
    CLogProbe cLog;
    cLog.SetYMax(-20.0, 0);
    cLog.SetYMin(-10.0, 0);
    // The upper end lands a tenth of the new value above it: -10 + 1 = -9.
    QCOMPARE(cLog.yMax(0), -9.0);
    // The upper line moved down to the top of -20, both then up to the new bottom.
    QCOMPARE(cLog.hLine1(0), -10.0);
    QCOMPARE(cLog.hLine2(0), -10.0);

    cLog.SetYMin(60.0, 1);
    cLog.SetYMax(50.0, 1);
    // The same in the other direction: 50 - 5 = 45.
    QCOMPARE(cLog.yMin(1), 45.0);

    // A division of zero is not taken, as the grid could not be drawn with it; the trace then
    // reads 10.
    cLog.SetYDiv(0.0, 3);
    QCOMPARE(cLog.yDiv(3), 10.0);
    cLog.SetYDiv(5.0, 3);
    QCOMPARE(cLog.ySubDiv(3), 1.0);
}

void TestWidgetLog::timeAxisSetters()
{
    CLogProbe cLog;
    // Half a second is refused and leaves the 300 s in force, while 1 s is accepted below.
    QVERIFY(!cLog.SetRecordingTime(0.5));
    QCOMPARE(cLog.recordingTime(), 300.0);
    QCOMPARE(cLog.pointSpan(), 0.015);
    QVERIFY(cLog.SetRecordingTime(1.0));
    // The number of points is fixed, so the recording time sets their span: 1 s / 20000 = 0.00005
    // s.
    QCOMPARE(cLog.pointSpan(), 0.00005);

    cLog.SetTStart(-1.0, true);
    QCOMPARE(cLog.timeStart(), 0.0);
    // The start is not limited by the recording time, which is 1 s here. Both time lines lay
    // before 100 s and are pulled to the left edge of the view.
    cLog.SetTStart(100.0, true);
    QCOMPARE(cLog.timeStart(), 100.0);
    QCOMPARE(cLog.timeLine1(), 100.0);
    QCOMPARE(cLog.timeLine2(), 100.0);

    cLog.SetTDiv(0.0, true);
    QCOMPARE(cLog.timeDiv(), 30.0);
    cLog.SetTDiv(1.0, true);
    QCOMPARE(cLog.timeDiv(), 1.0);
    QCOMPARE(cLog.timeLine1(), 100.0);

    // With false the lines stay at 100 s, outside the view of 50 to 60 s, which gives the next
    // call something to do.
    cLog.SetTStart(50.0, false);
    cLog.cm_tline_to_view(); // both lines after 60 s
    // The lines land one division inside each end of the ten divisions: 50 + 1 and 60 - 1.
    QCOMPARE(cLog.timeLine1(), 51.0);
    QCOMPARE(cLog.timeLine2(), 59.0);

    QVERIFY(cLog.SetRecordingTime(600.0));
    // Shows the whole recording: start 0 and 600 s / 10 divisions = 60 s.
    cLog.cm_zoom_tall();
    QCOMPARE(cLog.timeStart(), 0.0);
    QCOMPARE(cLog.timeDiv(), 60.0);
}

void TestWidgetLog::gridFromRange_data()
{
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("step");
    // The step is not a fixed share of the range: 10 and 1 give a half, 20 a quarter, 50 and 0.1 a
    // fifth.
    QTest::newRow("10") << 10.0 << 5.0;
    QTest::newRow("20") << 20.0 << 5.0;
    QTest::newRow("50") << 50.0 << 10.0;
    QTest::newRow("95") << 95.0 << 20.0;
    QTest::newRow("1") << 1.0 << 0.5;
    QTest::newRow("0.1") << 0.1 << 0.02;
    // From here on the range gives no usable step; the rule must still return a positive, finite
    // one.
    QTest::newRow("0") << 0.0 << 1.0;
    QTest::newRow("negative") << -5.0 << 1.0;
    QTest::newRow("infinite") << qInf() << 1.0;
    QTest::newRow("NaN") << qQNaN() << 1.0;
}

void TestWidgetLog::gridFromRange()
{
    QFETCH(double, range);
    QFETCH(double, step);
    CLogProbe cLog;
    // The comparison is relative, which works because no expected step is zero.
    QVERIFY(qFuzzyCompare(cLog._GridFromRange(range), step));
}

void TestWidgetLog::autolevelConstantTrace()
{
    CLogProbe cLog;
    for (long t = 0; t < 100; t += 20)
        QVERIFY(cLog.AddDataPoint(-50.0, t, 2)); // each completed point levels trace 2
    // A constant trace has no height of its own, so the level is widened by a tenth of its size:
    // -50 - 5 and -50 + 5. The range of 10 then gives the step 5, as in the grid table above.
    QCOMPARE(cLog.yMin(2), -55.0);
    QCOMPARE(cLog.yMax(2), -45.0);
    QCOMPARE(cLog.yDiv(2), 5.0);

    // No data: a zero range, still a sound division.
    cLog.zoom_autolevel(5);
    QCOMPARE(cLog.yMin(5), 0.0);
    QCOMPARE(cLog.yMax(5), 0.0);
    QCOMPARE(cLog.yDiv(5), 1.0);
}

void TestWidgetLog::columnAverageDependsOnUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("average");
    // In power, -10 dBm is 0.1 mW and -20 dBm is 0.01 mW; their mean of 0.055 mW is -12.596 dBm.
    // The plain mean of the numbers is -15.
    QTest::newRow("dBm averages power") << QStringLiteral("dBm") << -12.596;
    QTest::newRow("W averages numbers") << QStringLiteral("W") << -15.0;
}

void TestWidgetLog::columnAverageDependsOnUnit()
{
    QFETCH(QString, unit);
    QFETCH(double, average);
    CLogProbe cLog;
    cLog.SetYUnit(unit, 0);
    // Has to come before the values, as it fixes the single column into which both points fall.
    cLog.setPlotWidth(1); // one column over the whole view
    QVERIFY(cLog.AddDataPoint(-10.0, 0, 0));
    QVERIFY(cLog.AddDataPoint(-20.0, 20, 0));
    QVERIFY(cLog.AddDataPoint(-20.0, 40, 0)); // completes the second point
    const QVector<CWidgetLog::Column> &cColumns = cLog.columns(0);
    QCOMPARE(cColumns.size(), 1);
    // The value at 40 ms opens a third point, which does not count yet.
    QCOMPARE(cColumns[0].iCount, 2);
    QVERIFY2(std::fabs(cColumns[0].dAverage - average) < 0.001, qPrintable(QString::number(cColumns[0].dAverage)));
    // Minimum and maximum are those of the points themselves, whichever way the average is formed.
    QCOMPARE(cColumns[0].dMin, -20.0);
    QCOMPARE(cColumns[0].dMax, -10.0);
}

// Columns are updated as each point completes, and are also rebuilt from the store on demand. Both
// ways must give the same numbers, or the curve would change on the next rebuild.
void TestWidgetLog::incrementalColumnsMatchFullRebuild()
{
    for (int iWidth : {37, 640, 9000}) { // 9000 columns are narrower than a point
        CLogProbe cLog;
        QVERIFY(cLog.SetTraceEnable(true, -1));
        cLog.SetYUnit(QStringLiteral("W"), 3);
        // Ten divisions of 12 s show 120 s, which is 8000 points of 0.015 s, fewer than the 9000
        // columns of the last width.
        cLog.SetTDiv(12.0, true); // all values in view
        cLog.setPlotWidth(iWidth);
        // The width is the seed, so a failing run can be repeated with the same values.
        QRandomGenerator cRandom{quint32(iWidth)};
        long lTime[CWidgetLog::c_iTraces] = {};
        for (int n = 0; n < 20000; ++n) {
            const int iTrace = int(cRandom.bounded(CWidgetLog::c_iTraces));
            // Steps of 0 to 39 ms put several values into one point, or skip a point, since a
            // point spans 15 ms.
            lTime[iTrace] += long(cRandom.bounded(40));
            cLog.AddDataPoint(cRandom.bounded(100.0) - 60.0, lTime[iTrace], iTrace);
        }
        QVector<CWidgetLog::Column> cIncremental[CWidgetLog::c_iTraces];
        // A copy is needed here, because the rebuild below replaces the columns of the chart.
        for (int i = 0; i < CWidgetLog::c_iTraces; ++i)
            cIncremental[i] = cLog.columns(i);
        cLog.CreateVideoVector();
        for (int i = 0; i < CWidgetLog::c_iTraces; ++i) {
            const QVector<CWidgetLog::Column> &cFull = cLog.columns(i);
            QCOMPARE(cIncremental[i].size(), cFull.size());
            for (int c = 0; c < cFull.size(); ++c) {
                const CWidgetLog::Column &a = cIncremental[i][c];
                const CWidgetLog::Column &b = cFull[c];
                // The comparison is exact on purpose: both ways must add the points in the same
                // order. For an empty column only the count has a meaning.
                QVERIFY2(a.iCount == b.iCount && (a.iCount == 0
                             || (a.dAverage == b.dAverage && a.dMin == b.dMin && a.dMax == b.dMax)),
                         qPrintable(QStringLiteral("width %1 trace %2 column %3").arg(iWidth).arg(i).arg(c)));
            }
        }
    }
}

// Answering No must leave the data and send no signal; answering Yes erases the data and sends
// cleared() once.
void TestWidgetLog::clearAsks()
{
    CLogProbe cLog;
    QVERIFY(cLog.AddDataPoint(-30.0, 0, 0));
    QVERIFY(cLog.AddDataPoint(-30.0, 20, 0));
    QSignalSpy cSpy(&cLog, &CWidgetLog::cleared);
    {
        CScriptedMessageBoxes cBoxes;
        cBoxes.push(QMessageBox::No);
        cLog.Clear(true);
        QCOMPARE(cBoxes.requests().size(), 1);
        QCOMPARE(cBoxes.requests()[0].eKind, CMessageBoxes::Question);
        QCOMPARE(cBoxes.requests()[0].sTitle, QStringLiteral("V&K Lumetra"));
        QCOMPARE(cBoxes.requests()[0].sText,
                 QStringLiteral("Do you want to terminate the data log\nand erase all captured data ?"));
        // No is the default button, so a hasty Enter does not erase the log.
        QCOMPARE(cBoxes.requests()[0].eDefault, QMessageBox::No);
    }
    QCOMPARE(cSpy.count(), 0);
    QVERIFY(cLog.pointValid(0, 1));
    {
        CScriptedMessageBoxes cBoxes;
        cBoxes.push(QMessageBox::Yes);
        // The menu's way to clear also asks first; without the scripted Yes it would have no
        // answer.
        cLog.ClearAction();
    }
    QCOMPARE(cSpy.count(), 1);
    QVERIFY(!cLog.pointValid(0, 1));
    QCOMPARE(cLog.pointCount(0), 0);
}

// A chart whose store could not be allocated reports this once and then refuses its calls without
// crashing or asking again.
void TestWidgetLog::allocationFailureLeavesInertChart()
{
    CScriptedMessageBoxes cBoxes;
    CWidgetLog::Allocator pfnSaved = CWidgetLog::storeAllocator();
    // The hook is swapped only around the constructor, which allocates the store, and is put back
    // before the first check can leave the test.
    CWidgetLog::storeAllocator() = &failingAllocation;
    CLogProbe cLog;
    CWidgetLog::storeAllocator() = pfnSaved;
    QVERIFY(cLog.storeMissing());
    QCOMPARE(cBoxes.requests().size(), 1);
    QCOMPARE(cBoxes.requests()[0].eKind, CMessageBoxes::Critical);
    QVERIFY(cBoxes.requests()[0].pParent.isNull());
    QCOMPARE(cBoxes.requests()[0].sText,
             QStringLiteral("The allocation of memory\nrequired for the data log failed.\n\n"
                            "Please close other applications to free additional memory."));
    QVERIFY(!cLog.menu());
    QVERIFY(!cLog.AddDataPoint(1.0, 0, 0));
    QVERIFY(!cLog.SetTraceEnable(true, 0));
    QSignalSpy cSpy(&cLog, &CWidgetLog::cleared);
    cLog.Clear(false);
    QCOMPARE(cSpy.count(), 0);
    QCOMPARE(cLog.scaleX(10.0, 100), 0);
    QTemporaryDir cDir;
    QVERIFY(!cLog.save_data(cDir.filePath(QStringLiteral("x.csv")), QStringLiteral(";")));
    // Still the one box from the constructor: none of the refused calls above may add another.
    QCOMPARE(cBoxes.requests().size(), 1);
}

// Reads the file back with Python's csv module, an independent reader, so that separators and
// empty fields are judged by common CSV rules. The test needs python3 in the search path.
void TestWidgetLog::exportReadsAsCsv()
{
    CLogProbe cLog;
    QVERIFY(cLog.SetTraceEnable(true, 2));
    QVERIFY(cLog.AddDataPoint(-30.5, 1000, 0));
    // 1.000 s and 1.003 s both fall into point 67 and give its average of -30, minimum of -30.5
    // and maximum of -29.5.
    QVERIFY(cLog.AddDataPoint(-29.5, 1003, 0));
    QVERIFY(cLog.AddDataPoint(-40.0, 1020, 0)); // completes point 67 of trace 0
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("log.csv"));
    QVERIFY(cLog.save_data(sFile, QStringLiteral(";")));

    const QString sScript = QStringLiteral("import csv,sys,json\n"
                                           "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=''),"
                                           " delimiter=';'))))\n");
    QProcess cPython;
    cPython.start(QStringLiteral("python3"), {QStringLiteral("-c"), sScript, sFile});
    // Waits without a time limit, and returns false if the process could not be started.
    QVERIFY(cPython.waitForFinished(-1));
    QCOMPARE(cPython.exitCode(), 0);
    const QJsonArray cRows = QJsonDocument::fromJson(cPython.readAllStandardOutput()).array();
    QCOMPARE(cRows.size(), 3);
    const QStringList cHeader{"Time", "Average0", "Min0", "Max0", "Average2", "Min2", "Max2", ""};
    QCOMPARE(cRows[0].toVariant().toStringList(), cHeader);
    // The blank line after the header is read as a row without fields.
    QCOMPARE(cRows[1].toArray().size(), 0);
    const QStringList cRow = cRows[2].toVariant().toStringList();
    // The time is that of the point, 67 * 0.015 = 1.005 s, not of a value. Trace 2 is enabled but
    // empty and gives blanks, and the separator that ends each line gives the last empty field.
    QCOMPARE(cRow, (QStringList{"1.005", "-30", "-30.5", "-29.5", " ", " ", " ", ""}));
}

void TestWidgetLog::exportOfNewChartAndMissingFolder()
{
    CLogProbe cLog;
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("empty.csv"));
    QVERIFY(cLog.save_data(sFile, QStringLiteral(",")));
    QFile cFile(sFile);
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    // Only trace 0 is enabled in a new chart. The file is opened without text mode, so the line
    // ends are compared byte for byte.
    QCOMPARE(cFile.readAll(), QByteArray("Time,Average0,Min0,Max0,\n\n"));
    // The folder is not created on the way; the export fails.
    QVERIFY(!cLog.save_data(cDir.filePath(QStringLiteral("missing/log.csv")), QStringLiteral(",")));
}

// Reads a prepared file into one chart and writes the defaults of another, so that an error in a
// key name cannot cancel itself out.
void TestWidgetLog::settingsRoundTrip()
{
    QTemporaryDir cDir;
    const QString sIni = cDir.filePath(QStringLiteral("log.ini"));
    {
        // The settings object lives in a block of its own, because its destructor writes the
        // values to the file.
        QSettings cSettings(sIni, QSettings::IniFormat);
        cSettings.beginGroup(QStringLiteral("LogView"));
        cSettings.setValue(QStringLiteral("logv.val.csrv1"), 12.5);
        cSettings.setValue(QStringLiteral("logv.val.csrv2"), 40.0);
        cSettings.setValue(QStringLiteral("logv.val.csrhen"), 1);
        cSettings.setValue(QStringLiteral("logv.val.csrven"), 1);
        cSettings.endGroup();
    }
    CLogProbe cRead;
    {
        QSettings cSettings(sIni, QSettings::IniFormat);
        cRead.readSettings(&cSettings);
    }
    QCOMPARE(cRead.timeLine1(), 12.5);
    QCOMPARE(cRead.timeLine2(), 40.0);
    QVERIFY(cRead.horLinesShown() && cRead.timeLinesShown());
    // The menu entries must follow the loaded state, or the first click would switch the wrong
    // way.
    QVERIFY(cRead.horChecked() && cRead.timeChecked());

    CLogProbe cWrite;
    const QString sOut = cDir.filePath(QStringLiteral("out.ini"));
    {
        QSettings cSettings(sOut, QSettings::IniFormat);
        cWrite.writeSettings(&cSettings);
    }
    QSettings cBack(sOut, QSettings::IniFormat);
    QCOMPARE(cBack.value(QStringLiteral("LogView/logv.val.csrv1")).toDouble(), 30.0);
    QCOMPARE(cBack.value(QStringLiteral("LogView/logv.val.csrv2")).toDouble(), 27.0);
    QCOMPARE(cBack.value(QStringLiteral("LogView/logv.val.csrhen")).toInt(), 0);
    QCOMPARE(cBack.value(QStringLiteral("LogView/logv.val.csrven")).toInt(), 0);
}

// Creates the QApplication that widgets need before the tests run.
QTEST_MAIN(TestWidgetLog)
#include "tst_widgetlog.moc"
