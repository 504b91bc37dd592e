// The I/Q plot's reduction of samples, statistics records and temporary
// files into its 1024 columns.
#include "CIQTraceProbe.h"
#include "Tracer.h"

#include <QtTest>

#include <cmath>

namespace {

using Column = CWidgetIQTrace::CColumnData;

// Samples whose real part is their index, so that a column's extremes name
// its first and last sample.
QVector<complex> indexed(int iCount)
{
    // The imaginary part is a slow sine of amplitude 0.5 with a period of about 628 samples.
    // Unlike the real part it rises and falls, so with long columns its extremes can lie anywhere
    // inside a column, not just at the ends.
    QVector<complex> c(iCount);
    for (int k = 0; k < iCount; ++k)
        c[k] = complex(k, 0.5 * std::sin(0.01 * k));
    return c;
}

// Samples on the unit circle at the given angles in radians, so that only the phase differs from
// one sample to the next.
QVector<complex> atAngles(const QList<double> &cAngles)
{
    QVector<complex> c;
    for (double d : cAngles)
        c << complex(std::cos(d), std::sin(d));
    return c;
}

// The pending log lines, debug lines included.
QStringList logLines()
{
    // Reading also empties the queue: the loop stops at the first empty string. Each call
    // therefore returns just what was logged since the previous one, which the tests that count
    // messages depend on.
    QStringList c;
    for (QString s = Tracer::GetTraceLine(); !s.isEmpty(); s = Tracer::GetTraceLine())
        c << s;
    return c;
}

// Compares the eleven numeric fields within an absolute 1e-9 and the sample counts exactly. The
// marker bytes are not compared. sWhere is written only when the result is false, and it names the
// first difference found.
bool sameColumns(const CIQTraceProbe &a, const CIQTraceProbe &b, QString &sWhere)
{
    for (int i = 0; i < CWidgetIQTrace::s_iColumns; ++i) {
        const Column &x = a.column(i);
        const Column &y = b.column(i);
        // Both arrays must list the fields in the same order. The field number in the message is
        // the position here, so "field 6" means dAvgMag.
        const double pdX[] = {x.dMinI, x.dMinQ, x.dMaxI, x.dMaxQ, x.dMinMag, x.dMaxMag,
                              x.dAvgMag, x.dMinPhase, x.dMaxPhase, x.dMinStep, x.dMaxStep};
        const double pdY[] = {y.dMinI, y.dMinQ, y.dMaxI, y.dMaxQ, y.dMinMag, y.dMaxMag,
                              y.dAvgMag, y.dMinPhase, y.dMaxPhase, y.dMinStep, y.dMaxStep};
        for (int f = 0; f < 11; ++f) {
            if (std::fabs(pdX[f] - pdY[f]) > 1e-9) {
                sWhere = QStringLiteral("column %1 field %2: %3 vs %4").arg(i).arg(f).arg(pdX[f]).arg(pdY[f]);
                return false;
            }
        }
        if (x.iCount != y.iCount) {
            sWhere = QStringLiteral("column %1 count %2 vs %3").arg(i).arg(x.iCount).arg(y.iCount);
            return false;
        }
    }
    return true;
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase() once at the start, init() before every
// test function and again before each data row. A slot ending in _data supplies the rows for the
// test of the same name.
class TestIQTraceReduce : public QObject
{
    Q_OBJECT

    Tracer m_cTracer;

private slots:
    void initTestCase();
    void init();
    void shortBlockReplacesTheLast_data();
    void shortBlockReplacesTheLast();
    void oneColumnPerSample();
    void decimation_data();
    void decimation();
    void zeroSampleAndPhaseWrap();
    void phaseExtremesByMagnitude();
    void markerBytes();
    void pulseDescriptorMeans();
    void statisticsRecords_data();
    void statisticsRecords();
    void iqFileMatchesMemory_data();
    void iqFileMatchesMemory();
    void levelFile();
    void fileWithOneRecord();
    void fileThatCannotBeOpened();
    void fileCutShort();
};

// The debug level must be on, because the messages about temporary files that later tests count
// are written only with that bit set.
void TestIQTraceReduce::initTestCase()
{
    m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelError | Tracer::LevelDebug);
}

// Drops lines left over from the previous test or row, so that a check for exactly one message
// counts only its own.
void TestIQTraceReduce::init()
{
    logLines();
}

// Every row is shorter than the five samples of the block it replaces, down to an empty block.
void TestIQTraceReduce::shortBlockReplacesTheLast_data()
{
    QTest::addColumn<int>("iSamples");
    for (int n = 0; n <= 3; ++n)
        QTest::newRow(qPrintable(QStringLiteral("%1 samples").arg(n))) << n;
}

// The five-sample block fills columns 0 to 4. A shorter one must then clear the columns it no
// longer reaches: with 3 samples, columns 0 to 2 hold 0, 1 and 2, while columns 3 and 4 return to
// a count of 0 and a value of 0.0.
void TestIQTraceReduce::shortBlockReplacesTheLast()
{
    QFETCH(int, iSamples);
    CIQTraceProbe cPlot;
    cPlot.setData(indexed(5), QVector<unsigned char>());
    cPlot.computeTrace();
    QCOMPARE(cPlot.column(4).iCount, 1);
    cPlot.setData(indexed(iSamples), QVector<unsigned char>());
    cPlot.computeTrace();
    // An empty block counts as a completed pass too, so the pending flag is cleared even with 0
    // samples.
    QVERIFY(!cPlot.newData());
    QCOMPARE(cPlot.samples(), (long long)iSamples);
    QVERIFY(cPlot.singlePoints());
    for (int k = 0; k < 5; ++k) {
        QCOMPARE(cPlot.column(k).iCount, k < iSamples ? 1 : 0);
        QCOMPARE(cPlot.column(k).dMaxI, k < iSamples ? double(k) : 0.0);
    }
    // The paint draws it: the division text counts the new block.
    cPlot.setData(indexed(5), QVector<unsigned char>());
    cPlot.computeTrace();
    cPlot.setData(indexed(iSamples), QVector<unsigned char>());
    // No computeTrace() follows the second setData(), so only render() can take up the pending
    // block and clear the flag.
    QImage cImage(640, 400, QImage::Format_RGB32);
    cPlot.render(&cImage);
    QVERIFY(!cPlot.newData());
    QCOMPARE(cPlot.samples(), (long long)iSamples);
}

// Below 1024 samples, column k holds just sample k, so its minimum, maximum and mean coincide.
void TestIQTraceReduce::oneColumnPerSample()
{
    CIQTraceProbe cPlot;
    cPlot.layoutBands();
    for (YSection &cBand : cPlot.bands())
        QVERIFY(cBand.hasChanged());
    cPlot.setData(QList<complex>{{3.0, 4.0}, {0.0, -2.0}, {-1.0, 0.0}, {0.5, 0.5}});
    cPlot.computeTrace();
    QVERIFY(!cPlot.newData());
    QVERIFY(cPlot.singlePoints());
    QCOMPARE(cPlot.samples(), 4LL);
    // For 3+4i the magnitude is 5 and the phase atan2(4, 3). The step is 0 because the first
    // sample has no predecessor.
    const Column &c0 = cPlot.column(0);
    QCOMPARE(c0.iCount, 1);
    QCOMPARE(c0.dMinI, 3.0);
    QCOMPARE(c0.dMaxQ, 4.0);
    QCOMPARE(c0.dMinMag, 5.0);
    QCOMPARE(c0.dAvgMag, 5.0);
    QCOMPARE(c0.dMaxPhase, std::atan2(4.0, 3.0));
    QCOMPARE(c0.dMaxStep, 0.0);
    QCOMPARE(cPlot.column(1).dMinPhase, -M_PI / 2);
    QCOMPARE(cPlot.column(3).iCount, 1);
    QCOMPARE(cPlot.column(4).iCount, 0);
    // A completed pass makes every band redraw once.
    for (YSection &cBand : cPlot.bands())
        QVERIFY(cBand.hasChanged());

    // Repaints between data changes leave the columns alone.
    cPlot.setData(indexed(8), QVector<unsigned char>());
    cPlot.computeTrace();
    QCOMPARE(cPlot.column(7).dMaxI, 7.0);
    // With no new data this call must not reduce the block again; adding the samples a second time
    // would raise the count to 2.
    cPlot.computeTrace();
    QCOMPARE(cPlot.column(7).iCount, 1);

    // A series of voltages has no level fields.
    cPlot.setVoltageData(QList<double>{1.0, -2.0, 3.0, 4.0});
    cPlot.computeTrace();
    QCOMPARE(cPlot.column(1).dMinI, -2.0);
    QCOMPARE(cPlot.column(1).dMaxMag, 0.0);
    QCOMPARE(cPlot.column(7).iCount, 0);
}

// 1024 is the smallest count that no longer reports single points, although each column still gets
// one sample. 2048 divides evenly, 3000 gives 2 or 3 samples per column, and 1000000 gives 976 or
// 977.
void TestIQTraceReduce::decimation_data()
{
    QTest::addColumn<int>("iSamples");
    QTest::newRow("1024") << 1024;
    QTest::newRow("2048") << 2048;
    QTest::newRow("3000") << 3000;
    QTest::newRow("1000000") << 1000000;
}

// Since the real part is the index, dMinI and dMaxI reveal which samples a column took. iNext
// carries the expected first index from column to column, so a gap or an overlap shows up at the
// column where it starts.
void TestIQTraceReduce::decimation()
{
    QFETCH(int, iSamples);
    CIQTraceProbe cPlot;
    const QVector<complex> cData = indexed(iSamples);
    cPlot.setData(cData, QVector<unsigned char>());
    cPlot.computeTrace();
    QVERIFY(!cPlot.singlePoints());
    QCOMPARE(cPlot.samples(), qint64(iSamples));

    // The columns cover the samples in order, without gaps or overlaps.
    int iNext = 0;
    const int iLow = iSamples / 1024;
    for (int c = 0; c < 1024; ++c) {
        const Column &col = cPlot.column(c);
        QVERIFY(col.iCount == iLow || col.iCount == iLow + 1);
        QCOMPARE(col.dMinI, double(iNext));
        QCOMPARE(col.dMaxI, double(iNext + col.iCount - 1));
        // The starting values lie outside the sine's range of -0.5 to 0.5, so the first sample
        // replaces both.
        double dMean = 0.0, dMinQ = 1.0, dMaxQ = -1.0;
        for (int s = iNext; s < iNext + col.iCount; ++s) {
            dMean += std::hypot(cData[s].re, cData[s].im) / col.iCount;
            dMinQ = std::min(dMinQ, cData[s].im);
            dMaxQ = std::max(dMaxQ, cData[s].im);
        }
        // The tolerance grows with the mean, since magnitudes reach about a million here and the
        // order of summation affects the rounding.
        QVERIFY(std::fabs(col.dAvgMag - dMean) < 1e-6 * (1.0 + dMean));
        QCOMPARE(col.dMinQ, dMinQ);
        QCOMPARE(col.dMaxQ, dMaxQ);
        iNext += col.iCount;
    }
    // Together with the per-column checks this proves that the last sample was reached. For 3000
    // samples, sample 2 falls at 2 * 1024 / 3000 = 0.68, still column 0, and sample 3 at 1.02,
    // column 1.
    QCOMPARE(iNext, iSamples);
    if (iSamples == 3000)
        QCOMPARE(cPlot.column(0).iCount, 3); // samples 0, 1, 2
}

// Six samples, one per column, so each column's step is the phase change from the sample before
// it. A sample at the origin has no direction and is given phase 0, which then serves as the
// reference for the next step.
void TestIQTraceReduce::zeroSampleAndPhaseWrap()
{
    CIQTraceProbe cPlot;
    // 0.3 rad, the origin, pi/2, then across the negative real axis from just below pi.
    cPlot.setData(QList<complex>{atAngles({0.3})[0], {0.0, 0.0}, {0.0, 1.0}, atAngles({M_PI - 0.05})[0],
                                 atAngles({-M_PI + 0.05})[0], {1e-7, 1e-7}});
    cPlot.computeTrace();
    const Column &cZero = cPlot.column(1);
    QCOMPARE(cZero.dMaxMag, 0.0);
    QCOMPARE(cZero.dMaxPhase, 0.0);
    QVERIFY(std::fabs(cZero.dMaxStep + 0.3) < 1e-12); // from 0.3 to 0
    QVERIFY(std::fabs(cPlot.column(2).dMaxStep - M_PI / 2) < 1e-12); // measured from phase 0
    // From pi - 0.05 to -pi + 0.05 the plain difference is 0.1 - 2pi; it wraps to the short way
    // round, 0.1.
    QVERIFY(std::fabs(cPlot.column(4).dMinStep - 0.1) < 1e-12);
    QVERIFY(std::fabs(cPlot.column(4).dMaxStep - 0.1) < 1e-12);
    // A tiny sample counts as phase 0.
    QCOMPARE(cPlot.column(5).dMinPhase, 0.0);
    // By its angle this sample would have phase pi/4. Taken as 0, its step from -pi + 0.05 is pi -
    // 0.05.
    QVERIFY(std::fabs(cPlot.column(5).dMaxStep - (M_PI - 0.05)) < 1e-12);
}

// Phase extremes are chosen by absolute value but keep their sign. Column 1 holds 0.3 and -2.9, so
// its minimum is 0.3 and its maximum -2.9, the reverse of an ordinary comparison.
void TestIQTraceReduce::phaseExtremesByMagnitude()
{
    // Two samples per column: 0.3 then -0.5 rad, then 2.5 rad then -2.9 rad ...
    QList<double> cAngles;
    // k is the column number: 2048 samples give two per column, and each round appends one
    // column's pair.
    for (int k = 0; k < 1024; ++k)
        cAngles << (k % 2 ? 0.3 : -0.5) << (k % 2 ? -2.9 : 2.5);
    CIQTraceProbe cPlot;
    cPlot.setData(atAngles(cAngles), QVector<unsigned char>());
    cPlot.computeTrace();
    const Column &c0 = cPlot.column(0);
    QVERIFY(std::fabs(c0.dMinPhase + 0.5) < 1e-12);
    QVERIFY(std::fabs(c0.dMaxPhase - 2.5) < 1e-12);
    QVERIFY(std::fabs(c0.dMaxStep - 3.0) < 1e-12); // -0.5 -> 2.5: 2.5 - (2pi - 0.5) wraps to 3.0
    QCOMPARE(c0.dMinStep, 0.0);                     // the first step of the pass
    const Column &c1 = cPlot.column(1);
    QVERIFY(std::fabs(c1.dMinPhase - 0.3) < 1e-12);
    QVERIFY(std::fabs(c1.dMaxPhase + 2.9) < 1e-12);
    // 2.5 -> 0.3 is -2.2; 0.3 -> -2.9 is 2pi - 3.2 on the 0..2pi circle.
    QVERIFY(std::fabs(c1.dMinStep + 2.2) < 1e-12);
    // The plain step of -3.2 lies beyond -pi, so 2pi is added, giving about 3.08.
    QVERIFY(std::fabs(c1.dMaxStep - (2 * M_PI - 3.2)) < 1e-12);
}

void TestIQTraceReduce::markerBytes()
{
    // Few samples: byte k into column k, its complement beside it.
    CIQTraceProbe cPlot;
    // Two marker bytes for five samples. Columns without a byte keep both masks at 0, which sets
    // them apart from a marker byte of 0, whose complement would be 0xFF.
    cPlot.setData(QList<complex>(indexed(5).toList()), QList<unsigned char>{0x0A, 0xF0});
    cPlot.computeTrace();
    QCOMPARE(int(cPlot.column(0).ucMkrSet), 0x0A);
    QCOMPARE(int(cPlot.column(0).ucMkrClear), 0xF5);
    QCOMPARE(int(cPlot.column(1).ucMkrClear), 0x0F);
    QCOMPARE(int(cPlot.column(2).ucMkrSet), 0);
    QCOMPARE(int(cPlot.column(4).ucMkrClear), 0);

    // Two samples per column; bit 3 set in the first, clear in the second.
    QVector<unsigned char> cMarkers;
    // The 1500 bytes cover samples 0 to 1499, which are columns 0 to 749 at two samples each; from
    // column 750 on both masks stay 0.
    for (int k = 0; k < 1500; ++k)
        cMarkers << (k % 2 ? 0x01 : 0x09);
    cPlot.setData(indexed(2048), cMarkers);
    cPlot.computeTrace();
    // The set mask is 0x09 | 0x01 = 0x09, and the clear mask ORs the complements, 0xF6 | 0xFE =
    // 0xFE. Bit 3 appears in both, which marks a level that changed within the column.
    QCOMPARE(int(cPlot.column(0).ucMkrSet), 0x09);
    QCOMPARE(int(cPlot.column(0).ucMkrClear), 0xFE);
    QCOMPARE(int(cPlot.column(749).ucMkrSet), 0x09);
    QCOMPARE(int(cPlot.column(750).ucMkrSet), 0);
    QCOMPARE(int(cPlot.column(750).ucMkrClear), 0);
    QCOMPARE(int(cPlot.column(1023).ucMkrSet), 0);
}

void TestIQTraceReduce::pulseDescriptorMeans()
{
    QVector<complex> cData;
    for (int k = 0; k < 3 * 1024; ++k)
        cData << complex(1 + k % 3, -2.0 * (1 + k % 3));
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::DSP_PDW);
    cPlot.setData(cData, QVector<unsigned char>());
    cPlot.computeTrace();
    for (int c : {0, 511, 1023}) {
        const Column &col = cPlot.column(c);
        QCOMPARE(col.iCount, 3);
        QCOMPARE(col.dMaxI, 2.0);
        QCOMPARE(col.dMinI, 1.0);
        QCOMPARE(col.dMaxQ, -4.0);
        // This is the Q value of the column's first sample, not the numerically lowest one, which
        // would be -6.
        QCOMPARE(col.dMinQ, -2.0);
        // Magnitude and phase step are not worked out in this mode and stay 0.
        QCOMPARE(col.dMaxMag, 0.0);
        QCOMPARE(col.dMaxStep, 0.0);
    }
}

void TestIQTraceReduce::statisticsRecords_data()
{
    QTest::addColumn<int>("iRecords");
    QTest::newRow("below 1024") << 10;
    QTest::newRow("2048") << 2048;
}

void TestIQTraceReduce::statisticsRecords()
{
    QFETCH(int, iRecords);
    QVector<CWidgetIQTrace::CStatData> cRecords;
    for (int k = 0; k < iRecords; ++k)
        cRecords << CWidgetIQTrace::CStatData{-1.0 - k, 1.0 + k, -0.5 * k, 0.5 * k, 0.1 * k, 2.0 + k, 1.0 + k};
    CIQTraceProbe cPlot;
    cPlot.setData(cRecords);
    QVERIFY(logLines().join('\n').contains(
        QStringLiteral("CWidgetIQTrace::setData(statistics_packets=%1)").arg(iRecords)));
    cPlot.computeTrace();
    QVERIFY(!cPlot.newData());
    QCOMPARE(cPlot.samples(), qint64(iRecords));
    QCOMPARE(cPlot.singlePoints(), iRecords < 1024);
    const int iPer = iRecords < 1024 ? 1 : iRecords / 1024;
    // Column 3 holds records 3 (one each) or 6 and 7 (two each).
    const int k = 3 * iPer;
    const Column &col = cPlot.column(3);
    QCOMPARE(col.iCount, iPer);
    QCOMPARE(col.dMinI, -1.0 - (k + iPer - 1));
    QCOMPARE(col.dMaxI, 1.0 + (k + iPer - 1));
    QCOMPARE(col.dMinQ, -0.5 * (k + iPer - 1));
    QCOMPARE(col.dMaxQ, 0.5 * (k + iPer - 1));
    QCOMPARE(col.dMinMag, 0.1 * k);
    QCOMPARE(col.dMaxMag, 2.0 + (k + iPer - 1));
    QCOMPARE(col.dAvgMag, 1.0 + k + (iPer - 1) * 0.5);
    QCOMPARE(col.dMaxPhase, 0.0);
    // With 10 records, column 10 is the first empty one; with 2048, the last column must hold its
    // two.
    QCOMPARE(cPlot.column(iRecords < 1024 ? iRecords : 1023).iCount, iRecords < 1024 ? 0 : iPer);
}

void TestIQTraceReduce::iqFileMatchesMemory_data()
{
    QTest::addColumn<int>("iSamples");
    QTest::newRow("100 records") << 100;
    QTest::newRow("3000 records") << 3000;
    QTest::newRow("20000 records") << 20000; // more than one read
}

// The same samples are reduced once from a file and once from memory, and the columns must agree.
void TestIQTraceReduce::iqFileMatchesMemory()
{
    QFETCH(int, iSamples);
    QVector<complex> cData;
    QVector<float> cRecords;
    for (int k = 0; k < iSamples; ++k) {
        // Rounding to float first gives the in-memory block exactly the values that the file can
        // hold.
        const float fI = float(std::cos(0.7 * k) * (1 + k % 5));
        const float fQ = float(std::sin(0.7 * k) * (1 + k % 3));
        cData << complex(fI, fQ);
        cRecords << fQ << fI;
    }
    auto cFile = QSharedPointer<CTestTempFile>::create();
    QVERIFY(cFile->writeFloats(cRecords));

    CIQTraceProbe cFromFile;
    cFromFile.setData(cFile.staticCast<QTemporaryFile>());
    cFromFile.computeTrace();
    QVERIFY(!cFromFile.newData());
    QVERIFY(!cFile->isOpen()); // closed after a completed pass
    QCOMPARE(cFromFile.samples(), qint64(iSamples));
    QCOMPARE(cFromFile.singlePoints(), iSamples < 1024);

    CIQTraceProbe cInMemory;
    cInMemory.setData(cData, QVector<unsigned char>());
    cInMemory.computeTrace();
    QString sWhere;
    QVERIFY2(sameColumns(cFromFile, cInMemory, sWhere), qPrintable(sWhere));

    // A new block in the same file is read again from its start.
    cFromFile.setData(cFile.staticCast<QTemporaryFile>());
    cFromFile.computeTrace();
    QVERIFY2(sameColumns(cFromFile, cInMemory, sWhere), qPrintable(sWhere));
}

// A level file holds one float per record instead of two, so 5000 floats are 5000 samples.
void TestIQTraceReduce::levelFile()
{
    QVector<float> cLevels;
    QList<double> cValues;
    for (int k = 0; k < 5000; ++k) {
        cLevels << float(0.001 * (k % 997));
        // Widened from the stored float, so both sources have identical values and the extremes
        // can be compared exactly; only the averages need a tolerance.
        cValues << double(cLevels.last());
    }
    auto cFile = QSharedPointer<CTestTempFile>::create();
    QVERIFY(cFile->writeFloats(cLevels));
    CIQTraceProbe cFromFile;
    cFromFile.setAmData(cFile.staticCast<QTemporaryFile>());
    cFromFile.computeTrace();
    QCOMPARE(cFromFile.samples(), 5000LL);

    // Non-negative levels reduce as the magnitudes of the same real samples.
    CIQTraceProbe cInMemory;
    cInMemory.setAmData(cValues);
    cInMemory.computeTrace();
    for (int c = 0; c < 1024; ++c) {
        const Column &a = cFromFile.column(c);
        const Column &b = cInMemory.column(c);
        QCOMPARE(a.iCount, b.iCount);
        QCOMPARE(a.dMinMag, b.dMinMag);
        QCOMPARE(a.dMaxMag, b.dMaxMag);
        QVERIFY(std::fabs(a.dAvgMag - b.dAvgMag) < 1e-12);
        QCOMPARE(a.dMaxI, 0.0);
        QCOMPARE(a.dMaxPhase, 0.0);
    }
}

// Two floats make a single I/Q record, which is too little for a pass: the columns stay empty, the
// block stays pending and one message is logged.
void TestIQTraceReduce::fileWithOneRecord()
{
    auto cFile = QSharedPointer<CTestTempFile>::create();
    QVERIFY(cFile->writeFloats({0.5f, 0.25f}));
    CIQTraceProbe cPlot;
    cPlot.setData(cFile.staticCast<QTemporaryFile>());
    cPlot.computeTrace();
    QVERIFY(cPlot.newData());
    QCOMPARE(cPlot.column(0).iCount, 0);
    QCOMPARE(logLines().filter(QStringLiteral("CWidgetIQTrace: No data in temporary file.")).size(), 1);

    // The same file read as levels holds two records.
    cPlot.setAmData(cFile.staticCast<QTemporaryFile>());
    cPlot.computeTrace();
    QVERIFY(!cPlot.newData());
    QCOMPARE(cPlot.column(1).dMaxMag, 0.25);
}

void TestIQTraceReduce::fileThatCannotBeOpened()
{
    auto cFile = QSharedPointer<CTestTempFile>::create();
    QVERIFY(cFile->writeFloats(QVector<float>(2 * 2000, 1.0f)));
    cFile->bRefuseOpen = true;
    CIQTraceProbe cPlot;
    cPlot.setData(cFile.staticCast<QTemporaryFile>());
    // A failed open keeps the block pending, so each further call tries again and logs its own
    // single message.
    for (int iTry = 0; iTry < 2; ++iTry) {
        cPlot.computeTrace();
        QVERIFY(cPlot.newData());
        QCOMPARE(cPlot.column(0).iCount, 0);
        QCOMPARE(logLines().filter(QStringLiteral("CWidgetIQTrace: Cannot open temporary file.")).size(), 1);
    }
    cFile->bRefuseOpen = false;
    // The retry succeeds without another setData(). Of 2000 records, 0 and 1 fall into column 0,
    // while column 1023 gets only record 1999.
    cPlot.computeTrace();
    QVERIFY(!cPlot.newData());
    QVERIFY(logLines().filter(QStringLiteral("CWidgetIQTrace")).isEmpty());
    QCOMPARE(cPlot.column(0).iCount, 2);
    QCOMPARE(cPlot.column(1023).iCount, 1);
    QVERIFY(!cFile->isOpen());

    // Without the debug bit the failure writes nothing.
    Tracer cTracer;
    // Flags set through this second object must also govern what the widget logs, so the last line
    // of the test turns the debug level back on for the tests that follow; initTestCase() does not
    // run again.
    cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelError);
    logLines();
    cFile->bRefuseOpen = true;
    cPlot.setData(cFile.staticCast<QTemporaryFile>());
    cPlot.computeTrace();
    QVERIFY(cPlot.newData());
    QVERIFY(logLines().filter(QStringLiteral("CWidgetIQTrace")).isEmpty());
    cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelError | Tracer::LevelDebug);
}

// A read that ends early leaves the block pending but keeps the columns filled so far. A later
// pass must start over from the first record.
void TestIQTraceReduce::fileCutShort()
{
    QVector<float> cRecords;
    for (int k = 0; k < 20000; ++k)
        cRecords << 0.0f << float(k);
    auto cFile = QSharedPointer<CTestTempFile>::create();
    QVERIFY(cFile->writeFloats(cRecords));
    // A record is 8 bytes, so the limit ends after record 9999 plus 4 bytes of the next; that half
    // record must not reach a column.
    cFile->lReadLimit = 8 * 10000 + 4; // half the records and half a record
    CIQTraceProbe cPlot;
    cPlot.setData(cFile.staticCast<QTemporaryFile>());
    cPlot.computeTrace();
    QVERIFY(cPlot.newData());
    QCOMPARE(cFile->openMode(), QIODevice::OpenMode(QIODevice::ReadOnly)); // left open, for reading only
    // Columns up to record 9999 got their samples; the rest stay empty.
    const int iLast = int(9999 * 1024LL / 20000);
    QCOMPARE(cPlot.column(iLast).dMaxI, 9999.0);
    QCOMPARE(cPlot.column(iLast + 1).iCount, 0);
    QCOMPARE(cPlot.column(1023).iCount, 0);

    // -1 lifts the limit. The 0.0 in column 0 and the 19999.0 in the last column show that the
    // second pass covered the file from start to end.
    cFile->lReadLimit = -1;
    cPlot.computeTrace();
    QVERIFY(!cPlot.newData());
    QCOMPARE(cPlot.column(0).dMinI, 0.0);
    QCOMPARE(cPlot.column(1023).dMaxI, 19999.0);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestIQTraceReduce)
#include "tst_iqtracereduce.moc"
