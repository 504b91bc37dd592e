// The statistics plot's data: acceptance, CCDF results, peak, accumulators,
// the PDF history, cursor clamping, the relative axis, the AWGN reference,
// the scale functions, the cursor-grab rule, settings and the export file.
#include "CCcdfProbe.h"
#include "CursorGrab.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Computes each value from its index instead of adding up steps, so rounding errors do not build
// up along the list. n = 0 gives an empty list.
QList<double> ramp(int n, double dFrom, double dStep)
{
    QList<double> c;
    for (int i = 0; i < n; ++i)
        c << dFrom + i * dStep;
    return c;
}

// Probability in percent, paired by index with the levels below: 100 % at -10 dBm down to 0 % at
// -5 dBm. The closing 0 cannot be shown on a logarithmic axis, which exercises the clamping.
const QList<double> c_cExampleProbabilities{100, 50, 10, 1, 0.1, 0};
const QList<double> c_cExampleLevels{-10, -9, -8, -7, -6, -5};

// A file that cannot be opened reads as empty, so a comparison with expected text fails instead of
// stopping the test.
QByteArray readFile(const QString &sPath)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of its _data
// partner. Each test builds its own CCcdfProbe, so no plot state passes from one to the next.
class TestCcdf : public QObject
{
    Q_OBJECT

private slots:
    void acceptance_data();
    void acceptance();
    void ccdfResults();
    void accumulation();
    void pdfHistory();
    void otherModesLeaveResults();
    void cursorClamping();
    void relativeSwitch();
    void namesAndRows();
    void awgnEnds_data();
    void awgnEnds();
    void degenerateScales();
    void grabRule_data();
    void grabRule();
    void settingsOnDisk();
    void readSettingsClampsLevels();
    void exportFile_data();
    void exportFile();
    void exportUnwritable();
};

// 9096 points is the longest set taken and 9097 the first one refused. dBad = 0.0 means that the
// set is left unspoilt.
void TestCcdf::acceptance_data()
{
    QTest::addColumn<int>("iProbabilities");
    QTest::addColumn<int>("iLevels");
    QTest::addColumn<double>("dBad");
    QTest::addColumn<bool>("bTaken");
    QTest::newRow("9096") << 9096 << 9096 << 0.0 << true;
    QTest::newRow("9097") << 9097 << 9097 << 0.0 << false;
    QTest::newRow("unequal lengths") << 100 << 99 << 0.0 << false;
    QTest::newRow("empty") << 0 << 0 << 0.0 << false;
    QTest::newRow("a NaN probability") << 100 << 100 << double(NAN) << false;
    QTest::newRow("an infinite level") << 100 << 100 << double(INFINITY) << false;
}

// A good set of six points goes in first, so a refusal shows as the old data still in place: six
// points and one scan. An accepted set replaces the points and raises the count to two.
void TestCcdf::acceptance()
{
    QFETCH(int, iProbabilities);
    QFETCH(int, iLevels);
    QFETCH(double, dBad);
    QFETCH(bool, bTaken);
    CCcdfProbe cPlot;
    cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 1e-3);
    // std::max keeps the divisor at 1 for the empty row. With 9096 points the step is about
    // -0.011, so the values fall from 100 to just above 0 and stay plausible percentages.
    QList<double> cProbabilities = ramp(iProbabilities, 100.0, -100.0 / std::max(iProbabilities, 1));
    QList<double> cLevels = ramp(iLevels, -30.0, 0.001);
    // NaN compares unequal to everything, so it passes this test too. It spoils a probability
    // while infinity spoils a level, which checks both lists.
    if (dBad != 0.0) {
        if (std::isnan(dBad))
            cProbabilities[10] = dBad;
        else
            cLevels[10] = dBad;
    }
    cPlot.setData(cProbabilities, cLevels, 2e-3);
    QCOMPARE(cPlot.m_cProbabilities.size(), bTaken ? iProbabilities : 6);
    QCOMPARE(cPlot.m_lScans, bTaken ? 2 : 1);
}

// Readings are levels relative to the average power. 0.5 mW is -3.01 dBm, so the point at -8 dBm
// reads -4.99 dB.
void TestCcdf::ccdfResults()
{
    CCcdfProbe cPlot;
    cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 0.5e-3);
    const double dRef = 10.0 * std::log10(0.5e-3) + 30.0;
    QCOMPARE(cPlot.m_dXRef, dRef);
    QCOMPARE(cPlot.m_cProbabilities.last(), 0.0001); // clamped to the axis

    bool bValid = false;
    double dProbability = 0.0, dLevel = 0.0;
    QVERIFY(cPlot.getNumericResult(0, &bValid, &dProbability, &dLevel));
    QVERIFY(bValid);
    QCOMPARE(dProbability, 10.0);
    QCOMPARE(dLevel, -8.0 - dRef); // t = 0 takes the point at 10 %
    QVERIFY(cPlot.getNumericResult(1, &bValid, &dProbability, &dLevel));
    QVERIFY(bValid);
    QCOMPARE(dLevel, -7.0 - dRef);
    // The return value says that the row exists, bValid that its level can be used. Row 5 asks for
    // 0.0001 %, and stays invalid although the last stored point was raised to just that value.
    QVERIFY(cPlot.getNumericResult(5, &bValid, &dProbability, &dLevel));
    QVERIFY(!bValid);
    QCOMPARE(dProbability, 0.0001);

    QCOMPARE(cPlot.m_dPkToAv, -5.0 - dRef); // the peak at index 5
    // The rows run from 0 to 5, so these are the first indices beyond either end.
    for (int iRow : {6, -1})
        QVERIFY(!cPlot.getNumericResult(iRow, &bValid, &dProbability, &dLevel));
    // A null validity pointer makes the call fail even for a row that exists.
    QVERIFY(!cPlot.getNumericResult(0, nullptr, &dProbability, &dLevel));

    // 10 % between 20 % at -9 dBm and 0.5 % at -8 dBm, interpolated in watts.
    cPlot.setData({100, 20, 0.5, 0}, {-10, -9, -8, -7}, 1e-3);
    // t is the weight of the -9 dBm point: 9.5 / 19.5 = 0.487. The mix of 0.126 mW and 0.158 mW is
    // 0.143 mW or -8.46 dBm, where interpolating in dB would give -8.49. The average is 1 mW, so
    // the reference is 0 dBm and shifts nothing.
    const double t = (10.0 - 0.5) / (20.0 - 0.5);
    const double w = t * std::pow(10.0, -0.9) / 1000.0 + (1.0 - t) * std::pow(10.0, -0.8) / 1000.0;
    QVERIFY(cPlot.getNumericResult(0, &bValid, &dProbability, &dLevel));
    QVERIFY(bValid);
    QCOMPARE(dLevel, 10.0 * std::log10(w) + 30.0);
}

// The mean is formed in watts: 1 mW and 3 mW give 2 mW, or 3.01 dBm, while averaging the dB values
// would give 2.39. The second scan peaks at -8 dBm, so the highest peak stays at -5.
void TestCcdf::accumulation()
{
    CCcdfProbe cPlot;
    cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 1e-3);
    QList<double> cLower = c_cExampleLevels;
    for (double &d : cLower)
        d -= 3.0;
    cPlot.setData(c_cExampleProbabilities, cLower, 3e-3);
    QCOMPARE(cPlot.m_lScans, 2);
    QCOMPARE(cPlot.m_dMeanAvg, 10.0 * std::log10(2.0));
    QCOMPARE(cPlot.m_dMaxPeak, -5.0);
    QVERIFY(cPlot.m_bAccumulated);
    cPlot.clear();
    QCOMPARE(cPlot.m_lScans, 0);
    QVERIFY(!cPlot.m_bAccumulated);
}

// The trace is the mean of the last 33 sets. A linear axis from 0 keeps the zeros from being
// raised to a logarithmic minimum, which would distort the mean.
void TestCcdf::pdfHistory()
{
    CCcdfProbe cPlot;
    cPlot.setMode(CWidgetCcdf::PDF);
    cPlot.setYLin(true);
    cPlot.setYMin(0.0);
    cPlot.setYMax(1.0);
    const QList<double> cLevels = ramp(3, -10.0, 1.0);
    for (int k = 0; k < 33; ++k)
        cPlot.setData({0.0, 0.0, 0.0}, cLevels, 1e-3);
    cPlot.setData({0.99, 0.33, 0.0}, cLevels, 1e-3);
    // 34 sets went in, so the oldest was dropped. 0.99 / 33 = 0.03 shows the divisor; with 34 sets
    // kept it would be 0.0291.
    QCOMPARE(cPlot.m_cPdfHistory.size(), 33);
    QCOMPARE(cPlot.m_cProbabilities[0], 0.99 / 33);
    QCOMPARE(cPlot.m_cProbabilities[1], 0.01);
    // A set of another length cannot be averaged with the old ones, so the history starts again
    // and the trace equals its input. 10 mW moves the reference to 10 dBm.
    cPlot.setData({0.5, 0.5, 0.5, 0.5}, ramp(4, -10.0, 1.0), 1e-2);
    QCOMPARE(cPlot.m_cPdfHistory.size(), 1);
    QCOMPARE(cPlot.m_cProbabilities, (QList<double>{0.5, 0.5, 0.5, 0.5}));
    QCOMPARE(cPlot.m_dXRef, 10.0);
}

// CDF and PDF data must not touch what CCDF scans gathered. At 2 mW a recomputed peak-to-average
// would be -8.01 dB instead of -5, and the scan count would be 2.
void TestCcdf::otherModesLeaveResults()
{
    for (CWidgetCcdf::Mode eMode : {CWidgetCcdf::CDF, CWidgetCcdf::PDF}) {
        CCcdfProbe cPlot;
        cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 1e-3);
        const double dPkToAv = cPlot.m_dPkToAv;
        cPlot.m_eMode = eMode; // no reset: the accumulators stay
        cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 2e-3);
        for (int k = 0; k < 6; ++k) {
            // Starts as true, so the check below proves that the call wrote false.
            bool bValid = true;
            double dP = 0.0, dL = 0.0;
            cPlot.getNumericResult(k, &bValid, &dP, &dL);
            QVERIFY(!bValid);
        }
        QCOMPARE(cPlot.m_dPkToAv, dPkToAv);
        QCOMPARE(cPlot.m_lScans, 1);
    }
}

// Narrowing an axis pulls in the cursor that would fall outside and leaves the other alone. With a
// maximum of 1 % the cursor at 10 moves to 1, while the one at 0.001 waits until the minimum rises
// to 0.01.
void TestCcdf::cursorClamping()
{
    CCcdfProbe cPlot;
    QCOMPARE(cPlot.m_dCsrProb1, 10.0);
    QCOMPARE(cPlot.m_dCsrProb2, 0.001);
    cPlot.setYMax(1.0);
    QCOMPARE(cPlot.m_dCsrProb1, 1.0);
    QCOMPARE(cPlot.m_dCsrProb2, 0.001);
    cPlot.setYMin(0.01);
    QCOMPARE(cPlot.m_dCsrProb2, 0.01);
    QCOMPARE(cPlot.m_dCsrLevel1, -20.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 20.0);
    cPlot.setXMin(-10.0);
    cPlot.setXMax(5.0);
    QCOMPARE(cPlot.m_dCsrLevel1, -10.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 5.0);
}

// Switching converts the cursors by the reference of -5 dBm: 20 dBm becomes 25 dB. -20 dBm would
// become -15 dB and is raised to 0, so switching back yields -5 dBm and not the old -20.
void TestCcdf::relativeSwitch()
{
    CCcdfProbe cPlot;
    cPlot.setXRef(-5.0);
    cPlot.setXRelative(true);
    QCOMPARE(cPlot.m_dCsrLevel1, 0.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 25.0);
    // A repeated call must not convert again, which would add another 5 dB.
    cPlot.setXRelative(true); // no change
    QCOMPARE(cPlot.m_dCsrLevel2, 25.0);
    cPlot.setXRelative(false);
    QCOMPARE(cPlot.m_dCsrLevel1, -5.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 20.0);
}

void TestCcdf::namesAndRows()
{
    CCcdfProbe cPlot;
    // The trailing " A" is dropped from the name.
    cPlot.setTraceName(QStringLiteral("Measured A"));
    QCOMPARE(cPlot.m_sTraceName, QStringLiteral("Measured"));
    // Reference traces are numbered from 1, so number 4 is element 3. Number 5 must not land on
    // the first trace, which still has its default name.
    cPlot.setRefName(4, QStringLiteral("Noise"));
    cPlot.setRefName(5, QStringLiteral("Lost"));
    QCOMPARE(cPlot.m_cRefTraces[3].sName, QStringLiteral("Noise"));
    QCOMPARE(cPlot.m_cRefTraces[0].sName, QStringLiteral("REF 1"));

    cPlot.captureRefTrace(1); // no data: nothing
    QVERIFY(!cPlot.m_cRefTraces[0].bShown);
    cPlot.setData(c_cExampleProbabilities, c_cExampleLevels, 1e-3);
    cPlot.captureRefTrace(2);
    QVERIFY(cPlot.m_cRefTraces[1].bShown);
    QCOMPARE(cPlot.m_cRefTraces[1].iPoints, 6);
    cPlot.captureRefTrace(3);
    cPlot.removeRefTrace(2);
    QVERIFY(!cPlot.m_cRefTraces[1].bShown && cPlot.m_cRefTraces[2].bShown);
    // -1 names no single trace, yet hides trace 3, the one still shown.
    cPlot.removeRefTrace(-1);
    QVERIFY(!cPlot.m_cRefTraces[2].bShown);
    QCOMPARE(cPlot.m_cRefTraces[2].iPoints, 6); // contents stay
}

// No data is set, so the curve uses the starting average of 0 dBm. A level L then has the power
// ratio 10^(L/10): 0.001 at -30 dBm and 1000 at 30 dBm.
void TestCcdf::awgnEnds_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<double>("dFirst");
    QTest::addColumn<double>("dLast");
    // Levels -30 .. 30 dBm around an average power of 0 dBm.
    const double e0 = std::exp(-1e-3), e1 = std::exp(-1e3);
    // e0 is 0.999 and e1 underflows to 0, so the CCDF runs from 99.9 % to 0.
    QTest::newRow("CCDF") << int(CWidgetCcdf::CCDF) << 100.0 * e0 << 100.0 * e1;
    QTest::newRow("CDF") << int(CWidgetCcdf::CDF) << 100.0 - 100.0 * e0 << 100.0 - 100.0 * e1;
    // The PDF is scaled to 1 at its first point, hence the division by e0.
    QTest::newRow("PDF") << int(CWidgetCcdf::PDF) << 1.0 << e1 / e0;
}

void TestCcdf::awgnEnds()
{
    QFETCH(int, iMode);
    QFETCH(double, dFirst);
    QFETCH(double, dLast);
    CCcdfProbe cPlot;
    cPlot.setMode(static_cast<CWidgetCcdf::Mode>(iMode));
    const QList<QPointF> c = cPlot.awgnReference();
    QCOMPARE(c.size(), 500);
    QCOMPARE(c.first().x(), -30.0);
    QCOMPARE(c.last().x(), 30.0);
    QCOMPARE(c.first().y(), dFirst);
    // An absolute bound, because the expected value is 0 in two of the modes and a relative
    // comparison has no tolerance there.
    QVERIFY(std::fabs(c.last().y() - dLast) < 1e-12);
}

// An axis of no width or height maps to the plot's edge and back to its minimum.
void TestCcdf::degenerateScales()
{
    CCcdfProbe cPlot;
    cPlot.setXMin(5.0);
    cPlot.setXMax(5.0);
    QCOMPARE(cPlot.scaleX(12.0, 800, 15), 15);
    QCOMPARE(cPlot.InvscaleX(300), 5.0);
    // The relative axis starts at 0, so a maximum of 0 leaves it without width as well.
    cPlot.setXRelative(true);
    cPlot.setXRelMax(0.0);
    QCOMPARE(cPlot.InvscaleX(300), 0.0);
    cPlot.setYLin(true);
    cPlot.setYMin(3.0);
    cPlot.setYMax(3.0);
    QCOMPARE(cPlot.scaleY(1.0, 500, 18), 18);
    QCOMPARE(cPlot.InvscaleY(200), 3.0);
    // The axis now spans 0 to 3, but a logarithmic scale cannot start at 0 and falls back in the
    // same way.
    cPlot.setYLin(false);
    cPlot.setYMin(0.0);
    QCOMPARE(cPlot.scaleY(1.0, 500, 18), 18);
    QCOMPARE(cPlot.InvscaleY(200), 0.0);
}

// 0 means no cursor, 1 and 2 are the rows, 3 and 4 the columns. A distance of 4 px still grabs and
// 5 px does not.
void TestCcdf::grabRule_data()
{
    QTest::addColumn<bool>("bRows");
    QTest::addColumn<bool>("bColumns");
    QTest::addColumn<QList<int>>("cDistances"); // rows 1, 2, columns 1, 2
    QTest::addColumn<int>("iGrabbed");
    // The columns are at distance 0 but switched off, so they must not compete.
    QTest::newRow("two rows at one distance: the first") << true << false << QList<int>{2, 2, 0, 0} << 1;
    QTest::newRow("the nearer row") << true << false << QList<int>{3, 1, 0, 0} << 2;
    QTest::newRow("5 px: none") << true << true << QList<int>{5, 9, 7, 8} << 0;
    QTest::newRow("a row and a column at one distance: none") << true << true << QList<int>{2, 9, 2, 9} << 0;
    QTest::newRow("two columns on one pixel: the first") << false << true << QList<int>{0, 0, 3, 3} << 3;
    QTest::newRow("the nearer column, rows on") << true << true << QList<int>{6, 6, 4, 1} << 4;
    QTest::newRow("nothing on") << false << false << QList<int>{0, 0, 0, 0} << 0;
}

void TestCcdf::grabRule()
{
    QFETCH(bool, bRows);
    QFETCH(bool, bColumns);
    QFETCH(QList<int>, cDistances);
    QFETCH(int, iGrabbed);
    QCOMPARE(grabCursor(bRows, cDistances[0], cDistances[1], bColumns, cDistances[2], cDistances[3]), iGrabbed);
}

// Checks the stored keys and the 0/1 flags by hand before reading them back, since a round trip
// alone would not notice a renamed key. cDir is declared first, so the directory outlives the
// settings objects that use it.
void TestCcdf::settingsOnDisk()
{
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("view.ini"));
    {
        CCcdfProbe cPlot;
        cPlot.m_dCsrProb1 = 50.0;
        cPlot.m_dCsrProb2 = 0.5;
        cPlot.m_dCsrLevel1 = -12.5;
        cPlot.m_dCsrLevel2 = 7.0;
        cPlot.enableCursor(true, false);
        cPlot.m_bTableView = true;
        // Destroyed at the end of this block, which writes pending values to the file before cRaw
        // opens it.
        QSettings cSettings(sFile, QSettings::IniFormat);
        cPlot.writeSettings(&cSettings);
    }
    QSettings cRaw(sFile, QSettings::IniFormat);
    QCOMPARE(cRaw.value(QStringLiteral("StatisticsView/statv.val.csrh1")).toDouble(), 50.0);
    QCOMPARE(cRaw.value(QStringLiteral("StatisticsView/statv.val.csrv1")).toDouble(), -12.5);
    QCOMPARE(cRaw.value(QStringLiteral("StatisticsView/statv.val.csrhen")).toInt(), 1);
    QCOMPARE(cRaw.value(QStringLiteral("StatisticsView/statv.val.csrven")).toInt(), 0);
    QCOMPARE(cRaw.value(QStringLiteral("StatisticsView/statv.val.tableen")).toInt(), 1);

    CCcdfProbe cRead;
    cRead.readSettings(&cRaw);
    QCOMPARE(cRead.m_dCsrProb2, 0.5);
    QCOMPARE(cRead.m_dCsrLevel2, 7.0);
    QVERIFY(cRead.m_bCsrProbability && !cRead.m_bCsrLevel && cRead.m_bTableView);
    // The menu actions must follow the loaded flags, or the first click would toggle from the
    // wrong state.
    QVERIFY(cRead.m_pActProbability->isChecked() && !cRead.m_pActLevel->isChecked());
    QVERIFY(cRead.m_pActTable->isChecked());
}

// Levels are limited to the default X axis of -30 to 30 dBm. Nothing is stored for the second
// probability cursor, which then reads as 1.0 and not as the 0.001 of a new plot.
void TestCcdf::readSettingsClampsLevels()
{
    QTemporaryDir cDir;
    QSettings cSettings(cDir.filePath(QStringLiteral("view.ini")), QSettings::IniFormat);
    cSettings.setValue(QStringLiteral("StatisticsView/statv.val.csrv1"), -50.0);
    cSettings.setValue(QStringLiteral("StatisticsView/statv.val.csrv2"), 40.0);
    cSettings.setValue(QStringLiteral("StatisticsView/statv.val.csrh1"), 1000.0);
    CCcdfProbe cPlot;
    cPlot.readSettings(&cSettings);
    QCOMPARE(cPlot.m_dCsrLevel1, -30.0);
    QCOMPARE(cPlot.m_dCsrLevel2, 30.0);
    QCOMPARE(cPlot.m_dCsrProb1, 1000.0); // not clamped
    QCOMPARE(cPlot.m_dCsrProb2, 1.0);
}

// Exported levels are spread evenly over the X axis and not taken from the data: three points over
// -30 to 20 dBm lie 25 dB apart, though the levels passed in are -20, -19 and -18. The third
// probability, 1e-6, comes out as the axis minimum 0.0001.
void TestCcdf::exportFile_data()
{
    QTest::addColumn<bool>("bData");
    QTest::addColumn<bool>("bRelative");
    QTest::addColumn<int>("iPoints");
    QTest::addColumn<double>("dAvgW");
    QTest::addColumn<QByteArray>("cExpected");
    const QByteArray cHead = "Average Power /dBm \n-3.0103\nLevel /dBm; Probability/%\n\n";
    QTest::newRow("three points") << true << false << 3 << 0.5e-3 << cHead + "-30; 80\n-5; 0.125\n20; 0.0001\n";
    QTest::newRow("relative axis: absolute levels") << true << true << 3 << 0.5e-3
                                                    << cHead + "-30; 80\n-5; 0.125\n20; 0.0001\n";
    // One point leaves no interval to divide the axis by, so its level is the X minimum.
    QTest::newRow("one point at X minimum") << true << false << 1 << 0.5e-3 << cHead + "-30; 80\n";
    // setData is not called in this row, so the average is the starting 0 dBm and dAvgW has no
    // effect.
    QTest::newRow("no data") << false << false << 0 << 0.5e-3
                             << QByteArray("Average Power /dBm \n0\nLevel /dBm; Probability/%\n\nNo data");
    // The sensor gave no average (0 W): an empty field, not -290.
    QTest::newRow("no average") << true << false << 3 << 0.0
                                << QByteArray("Average Power /dBm \n\nLevel /dBm; Probability/%\n\n"
                                              "-30; 80\n-5; 0.125\n20; 0.0001\n");
}

void TestCcdf::exportFile()
{
    QFETCH(bool, bData);
    QFETCH(bool, bRelative);
    QFETCH(int, iPoints);
    QFETCH(double, dAvgW);
    QFETCH(QByteArray, cExpected);
    CCcdfProbe cPlot;
    cPlot.setXMin(-30.0);
    cPlot.setXMax(20.0);
    if (bData)
        cPlot.setData(QList<double>{80.0, 0.125, 1e-6}.mid(0, iPoints), ramp(iPoints, -20.0, 1.0), dAvgW);
    cPlot.setXRelative(bRelative);
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("stat.txt"));
    // The separator passed in has no blank; the one after it in the expected lines comes from
    // save_data.
    QVERIFY(cPlot.save_data(sFile, QStringLiteral(";")));
    QCOMPARE(readFile(sFile), cExpected);
}

// The subdirectory does not exist in a fresh temporary directory, so the file cannot be opened.
// save_data must report that and not create the path.
void TestCcdf::exportUnwritable()
{
    CCcdfProbe cPlot;
    QTemporaryDir cDir;
    QVERIFY(!cPlot.save_data(cDir.filePath(QStringLiteral("missing/stat.txt")), QStringLiteral(";")));
}

// The plot is a widget and needs the application object that this macro creates. The moc file is
// included below because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestCcdf)
#include "tst_ccdf.moc"
