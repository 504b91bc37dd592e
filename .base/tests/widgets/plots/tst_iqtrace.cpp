// The I/Q plot's model: band layout, suffixes, which inputs re-scale, brackets,
// clearing, horizontal lines, setter limits, band geometry, the automatic
// scale and the lookups by pixel row, by time and at the zoom cursor.
#include "CIQTraceProbe.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>

Q_DECLARE_METATYPE(CWidgetIQTrace::eDspMode)

namespace {

using Fractions = QList<QPair<double, double>>; // (dHeight, dTop) per band

// Samples of exactly one magnitude on the four axes, 0.4 of it in between.
QList<complex> samplesOfMagnitude(double dMag, int iCount)
{
    // The cycle of five means that one sample already reaches the peak. With 0.5 and 8 samples,
    // the magnitudes are 0.5, 0.5, 0.2, 0.5, 0.5, 0.5, 0.5, 0.2.
    const complex cAxes[5] = {{dMag, 0.0}, {0.0, dMag}, {-0.4 * dMag, 0.0}, {-dMag, 0.0}, {0.0, -dMag}};
    QList<complex> c;
    for (int k = 0; k < iCount; ++k)
        c << cAxes[k % 5];
    return c;
}

// Counts the paint events that the widget receives.
class CPaintCounter : public QObject
{
public:
    // No parent is set: the counter lives on the stack, and Qt drops the filter when the counter
    // is destroyed.
    explicit CPaintCounter(QWidget *pWidget) { pWidget->installEventFilter(this); }
    int iPaints = 0;

protected:
    bool eventFilter(QObject *, QEvent *pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++iPaints;
        // Returning false passes the event on, so the widget still paints and its paint code still
        // runs.
        return false;
    }
};

// Whether running the action schedules a repaint of the shown plot.
bool repaints(CIQTraceProbe &cPlot, const std::function<void()> &fnAction)
{
    // A hidden widget gets no paint events, so the plot has to be on screen first. If it is not
    // exposed in time, the result is false and the action is not run.
    cPlot.show();
    if (!QTest::qWaitForWindowExposed(&cPlot))
        return false;
    // Delivers the paints caused by showing the window before the counter exists; otherwise they
    // would be counted as the action's.
    QCoreApplication::processEvents();
    CPaintCounter cCounter(&cPlot);
    fnAction();
    // A scheduled repaint is only a posted event, so it must be delivered here before the count is
    // read.
    QCoreApplication::processEvents();
    return cCounter.iPaints > 0;
}

} // namespace

// Qt Test calls each slot ending in _data to fill the table for the slot of the same base name,
// which then runs once per row. The class holds no fields: the tests build their plots or bands
// locally, so their order does not matter.
class TestIQTrace : public QObject
{
    Q_OBJECT

private slots:
    void bandLayout_data();
    void bandLayout();
    void suffixPerMode_data();
    void suffixPerMode();
    void suffixAfterInput();
    void inputsThatRescale_data();
    void inputsThatRescale();
    void bracketTime();
    void clearKeepsOrRescales();
    void horizontalLines();
    void setterLimits();
    void iqBandsShareRow();
    void degenerateGeometry();
    void autoScale_data();
    void autoScale();
    void rowValues_data();
    void rowValues();
    void dataAtTime_data();
    void dataAtTime();
    void zoomCursorReportsSample();
    void zoomCursorWithoutReport();
};

void TestIQTrace::bandLayout_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<bool>("bMarkers");
    QTest::addColumn<Fractions>("cExpected");
    // Heights and tops are fractions of the plot. In each row the bands stack without a gap and
    // fill it: with markers, the level band takes 2/3 from the top and the marker band starts at
    // 2/3 with the last 1/3.
    const double t = 1.0 / 3.0;
    QTest::newRow("I/Q") << int(CWidgetIQTrace::DSP_IQ) << false << Fractions{{0.5, 0.0}, {0.5, 0.5}};
    QTest::newRow("I/Q, markers") << int(CWidgetIQTrace::DSP_IQ) << true << Fractions{{t, 0.0}, {t, t}, {t, 2 * t}};
    QTest::newRow("phase") << int(CWidgetIQTrace::DSP_PHASE) << false << Fractions{{1.0, 0.0}};
    QTest::newRow("level, markers") << int(CWidgetIQTrace::DSP_LEVEL) << true << Fractions{{2 * t, 0.0}, {t, 2 * t}};
    // 42 is a mode without a layout of its own; it is expected to fall back to one full-height
    // band.
    QTest::newRow("unknown mode") << 42 << false << Fractions{{1.0, 0.0}};
}

void TestIQTrace::bandLayout()
{
    QFETCH(int, iMode);
    QFETCH(bool, bMarkers);
    QFETCH(Fractions, cExpected);
    CIQTraceProbe cPlot;
    cPlot.enMkrArea(!bMarkers); // switching back and forth rebuilds from scratch
    cPlot.setTraceMode(CWidgetIQTrace::eDspMode(iMode));
    cPlot.enMkrArea(bMarkers);
    // A failed QCOMPARE leaves the test function, so this size check also keeps the loop below
    // from indexing past the last band.
    QCOMPARE(cPlot.bands().size(), cExpected.size());
    for (int i = 0; i < cExpected.size(); ++i) {
        QCOMPARE(cPlot.bands()[i].dHeight, cExpected[i].first);
        QCOMPARE(cPlot.bands()[i].dTop, cExpected[i].second);
        QCOMPARE(cPlot.bands()[i].dYMax, 1.0);
    }
}

void TestIQTrace::suffixPerMode_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<QString>("sSuffix");
    QTest::newRow("I/Q") << 0 << QString();
    // Given as a code point, the degree sign does not depend on the encoding of the source file.
    QTest::newRow("phase") << 1 << QString(QChar(0x00B0));
    QTest::newRow("frequency") << 2 << "Hz";
    QTest::newRow("level") << 3 << "dB";
    QTest::newRow("level avg") << 4 << "dB";
    QTest::newRow("power") << 5 << "W";
    QTest::newRow("power avg") << 6 << "W";
    QTest::newRow("voltage") << 7 << "V";
    QTest::newRow("voltage avg") << 8 << "V";
    QTest::newRow("series") << 9 << "V";
    QTest::newRow("pulse descriptors") << 10 << "dB";
    QTest::newRow("unknown") << 11 << QString();
}

void TestIQTrace::suffixPerMode()
{
    QFETCH(int, iMode);
    QFETCH(QString, sSuffix);
    CIQTraceProbe cPlot;
    // A suffix that no mode uses. Without it, the rows that expect an empty suffix would also pass
    // if setTraceMode() left the suffix untouched.
    cPlot.setSuffix(QStringLiteral("x"));
    cPlot.setTraceMode(CWidgetIQTrace::eDspMode(iMode));
    QCOMPARE(cPlot.suffix(), sSuffix);
}

void TestIQTrace::suffixAfterInput()
{
    CIQTraceProbe cPlot;
    const QList<complex> cSamples = samplesOfMagnitude(0.5, 8);
    // Each call makes a new temporary file object that the test neither opens nor fills, so the
    // file inputs bring no samples.
    auto file = [] { return QSharedPointer<QTemporaryFile>::create(); };
    // The actions capture the plot and the samples by reference; both are declared earlier and so
    // outlive this list.
    const QList<std::pair<const char *, std::function<void()>>> cInputs = {
        {"statistics", [&] { cPlot.setData(QVector<CWidgetIQTrace::CStatData>(3)); }},
        {"list", [&] { cPlot.setData(cSamples); }},
        {"list and markers", [&] { cPlot.setData(cSamples, QList<unsigned char>{1}); }},
        {"vector and markers", [&] { cPlot.setData(cSamples.toVector(), QVector<unsigned char>{1}); }},
        {"I/Q file", [&] { cPlot.setData(file()); }},
        {"one sample", [&] { cPlot.addData(complex(1.0, 0.0)); }},
        {"levels", [&] { cPlot.setAmData(QList<double>{1.0, 2.0}); }},
        {"level file", [&] { cPlot.setAmData(file()); }},
    };
    for (const auto &cInput : cInputs) {
        // Puts the degree suffix back before each input. Otherwise the first input would clear it
        // and the later ones would pass without doing anything.
        cPlot.setTraceMode(CWidgetIQTrace::DSP_PHASE);
        cInput.second();
        QVERIFY2(cPlot.suffix().isEmpty(), cInput.first);
    }
    cPlot.setTraceMode(CWidgetIQTrace::DSP_PHASE);
    // Voltages are the exception among the inputs: they replace the suffix with their own unit
    // instead of clearing it.
    cPlot.setVoltageData(QList<double>{1.0, 2.0});
    QCOMPARE(cPlot.suffix(), QStringLiteral("V"));
    QCOMPARE(cPlot.source(), int(CWidgetIQTrace::SRC_VOLTAGE));
}

void TestIQTrace::inputsThatRescale_data()
{
    QTest::addColumn<int>("iInput");
    QTest::addColumn<bool>("bRescales");
    // The numbers are the case labels of the switch in inputsThatRescale() and must be kept in
    // step with it.
    QTest::newRow("statistics") << 0 << true;
    QTest::newRow("list") << 1 << true;
    QTest::newRow("list and markers") << 2 << false;
    QTest::newRow("vector and markers") << 3 << false;
    QTest::newRow("I/Q file") << 4 << false;
    QTest::newRow("one sample") << 5 << true;
    QTest::newRow("levels") << 6 << true;
    QTest::newRow("level file") << 7 << false;
    QTest::newRow("voltages") << 8 << true;
}

void TestIQTrace::inputsThatRescale()
{
    QFETCH(int, iInput);
    QFETCH(bool, bRescales);
    CIQTraceProbe cPlot;
    // Mode and automatic scale come before the first data, so that the quiet block sets a known
    // start. Its 0.5 V peak gives 1.1, because peaks below 1 V scale like 1 V.
    cPlot.setTraceMode(CWidgetIQTrace::DSP_VOLTAGE);
    cPlot.setLinMagAutoY(true);
    cPlot.setData(samplesOfMagnitude(0.5, 8));
    QCOMPARE(cPlot.linMagMax(), 1.1);

    // Every input brings a peak magnitude of 3 V, which re-scales to 3.1 V.
    const QList<complex> cLoud = samplesOfMagnitude(3.0, 8);
    CWidgetIQTrace::CStatData cRecord;
    // A statistics record carries its peak directly, so no samples are needed to reach 3 V.
    cRecord.dMax = 3.0;
    switch (iInput) {
    case 0: cPlot.setData(QVector<CWidgetIQTrace::CStatData>{cRecord}); break;
    case 1: cPlot.setData(cLoud); break;
    // The marker list is empty on purpose: taking the overload with markers is enough to leave the
    // scale alone, whatever the list holds.
    case 2: cPlot.setData(cLoud, QList<unsigned char>{}); break;
    case 3: cPlot.setData(cLoud.toVector(), QVector<unsigned char>{}); break;
    case 4: cPlot.setData(QSharedPointer<QTemporaryFile>::create()); break;
    case 5: cPlot.addData(complex(0.0, 3.0)); break;
    case 6: cPlot.setAmData(QList<double>{3.0}); break;
    case 7: cPlot.setAmData(QSharedPointer<QTemporaryFile>::create()); break;
    // A negative value shows that the scale follows the magnitude: -3 V must give the same top as
    // 3 V.
    case 8: cPlot.setVoltageData(QList<double>{-3.0}); break;
    }
    // The top is the peak in tenths plus one, rounded up: ceil(3 * 10 + 1) * 0.1 = 3.1. An input
    // that does not re-scale leaves the 1.1 from the quiet block.
    const double dExpected = bRescales ? 3.1 : 1.1;
    QVERIFY2(qFuzzyCompare(cPlot.linMagMax(), dExpected), qPrintable(QString::number(cPlot.linMagMax())));
}

void TestIQTrace::bracketTime()
{
    CIQTraceProbe cPlot;
    QSignalSpy cChanged(&cPlot, &CWidgetIQTrace::bracketChanged);
    // Start values that no bracket gets in this test, so an output left unwritten would show up in
    // the comparisons at the end.
    double dBr1 = -1.0, dBr2 = -1.0;

    // A new plot has its bracket at 0.0 already, so setting that value is no change: neither a
    // repaint nor a signal may follow.
    QVERIFY(!repaints(cPlot, [&] { cPlot.setBracketTime(1, 0.0); }));
    QCOMPARE(cChanged.count(), 0);

    QVERIFY(repaints(cPlot, [&] { cPlot.setBracketTime(1, 2e-3); }));
    QCOMPARE(cChanged.count(), 1);
    cPlot.setBracketTime(1, 2e-3 * (1.0 + 1e-14)); // within the change test: stored, not reported
    QCOMPARE(cChanged.count(), 1);

    cPlot.setBracketTime(2, 5e-3);
    QCOMPARE(cChanged.count(), 2);
    // Only 1 and 2 name a bracket. Any repaint, signal or stored value from index 3 would show in
    // the checks that follow.
    QVERIFY(!repaints(cPlot, [&] { cPlot.setBracketTime(3, 7e-3); }));
    QCOMPARE(cChanged.count(), 2);
    cPlot.getBracketTime(dBr1, dBr2);
    QCOMPARE(dBr1, 2e-3 * (1.0 + 1e-14));
    QCOMPARE(dBr2, 5e-3);
}

void TestIQTrace::clearKeepsOrRescales()
{
    // Runs the same preparation for both forms of clear(): with false it only empties the data,
    // with the default it also re-scales and repaints.
    for (bool bUpdate : {false, true}) {
        CIQTraceProbe cPlot;
        cPlot.setTraceMode(CWidgetIQTrace::DSP_VOLTAGE);
        cPlot.setLinMagAutoY(true);
        cPlot.setHorLine(1, QStringLiteral("ref"), 0.5, 0.0, 1.0, CWidgetIQTrace::LINE_LEVEL, 0);
        cPlot.setBracketTime(1, 0.25);
        // The overload with markers does not re-scale, so the plain list has to follow to bring
        // the 3 V peak into the scale as 3.1.
        cPlot.setData(samplesOfMagnitude(3.0, 2000), QList<unsigned char>{1, 2});
        cPlot.setData(samplesOfMagnitude(3.0, 2000));
        // Reducing the samples uses up the new-data mark, so a mark found after clear() must come
        // from clear() itself.
        cPlot.computeTrace();
        QVERIFY(!cPlot.newData());
        QCOMPARE(cPlot.linMagMax(), 3.1);

        const bool bRepainted = repaints(cPlot, [&] {
            if (bUpdate)
                cPlot.clear();
            else
                cPlot.clear(false);
        });
        QCOMPARE(bRepainted, bUpdate);
        QCOMPARE(cPlot.sampleCount(), 0);
        QCOMPARE(cPlot.markerCount(), 0);
        QCOMPARE(cPlot.samples(), 0LL);
        // Marked new; the repaint reduces the empty block at once.
        QCOMPARE(cPlot.newData(), !bUpdate);
        // The earlier reduction of 2000 samples had filled the columns. With clear(false) no
        // repaint follows that could empty them, so clear() has to reset them itself.
        QCOMPARE(cPlot.column(0).iCount, 0);
        QCOMPARE(cPlot.column(1023).dMaxMag, 0.0);
        // Re-scaling without data ends at the lowest top, 1.1, while clear(false) keeps the 3.1 of
        // the old samples.
        QCOMPARE(cPlot.linMagMax(), bUpdate ? 1.1 : 3.1);
        // The view's settings stay.
        QCOMPARE(cPlot.horLines().size(), 1);
        double dBr1, dBr2;
        cPlot.getBracketTime(dBr1, dBr2);
        QCOMPARE(dBr1, 0.25);
        QCOMPARE(cPlot.suffix(), QStringLiteral(""));
    }
}

void TestIQTrace::horizontalLines()
{
    CIQTraceProbe cPlot;
    for (int iId : {3, 5, 7})
        cPlot.setHorLine(iId, QString::number(iId), iId * 0.1, 0.0, 1.0, CWidgetIQTrace::LINE_LEVEL, iId);
    // Setting an id that exists replaces the whole line: the count stays at 3 and every field
    // takes the new value, including those that differ in type and color.
    cPlot.setHorLine(5, QStringLiteral("Rise"), -2.0, 1e-3, 2e-3, CWidgetIQTrace::LINE_TIMING, 1);
    QCOMPARE(cPlot.horLines().size(), 3);
    const CWidgetIQTrace::CHorLine cLine = cPlot.horLines().value(5);
    QCOMPARE(cLine.sText, QStringLiteral("Rise"));
    QCOMPARE(cLine.dLevel, -2.0);
    QCOMPARE(cLine.dStart, 1e-3);
    QCOMPARE(cLine.dDuration, 2e-3);
    QCOMPARE(cLine.eType, CWidgetIQTrace::LINE_TIMING);
    QCOMPARE(cLine.iColor, 1);

    // Clearing an id that is not there must leave the others alone.
    cPlot.clrHorLine(4);
    QCOMPARE(cPlot.horLines().size(), 3);
    cPlot.clrHorLine(5);
    QCOMPARE(cPlot.horLines().keys(), (QList<int>{3, 7}));
    // -1 is not a line's id here but the request to remove all lines.
    cPlot.clrHorLine(-1);
    QVERIFY(cPlot.horLines().isEmpty());
}

void TestIQTrace::setterLimits()
{
    CIQTraceProbe cPlot;
    // Values outside 2 to 20 are ignored, not clamped: 21 leaves the default of 10 instead of
    // giving 20. The two calls below check that both limits are themselves allowed.
    for (int iDivs : {1, 21, 0, -5})
        cPlot.setLinMagDivs(iDivs);
    QCOMPARE(cPlot.linMagDivs(), 10);
    cPlot.setLinMagDivs(2);
    QCOMPARE(cPlot.linMagDivs(), 2);
    cPlot.setLinMagDivs(20);
    QCOMPARE(cPlot.linMagDivs(), 20);

    // A maximum must be positive; zero and negative values leave the default of 1.0 in place.
    cPlot.setLinMagMax(0.0);
    cPlot.setLinMagMax(-1.0);
    QCOMPARE(cPlot.linMagMax(), 1.0);
    cPlot.setLinMagMax(2.5);
    QCOMPARE(cPlot.linMagMax(), 2.5);

    // Unlike the setters above, the reference is clamped, to -100 through 0: 5 becomes 0 and -150
    // becomes -100. The default cannot explain a pass, because the rows expect different results.
    const QList<QPair<double, double>> cRefs = {{5.0, 0.0}, {-150.0, -100.0}, {-30.0, -30.0}, {0.0, 0.0}};
    for (const auto &cRef : cRefs) {
        cPlot.setMagYRel(true, cRef.first);
        QCOMPARE(cPlot.magYRelRef(), cRef.second);
    }
}

void TestIQTrace::iqBandsShareRow()
{
    CIQTraceProbe cPlot;
    cPlot.layoutBands();
    // These are references into the plot's band list. They are used only up to the second
    // layoutBands() call; after it the bands are fetched again, in case the list was rebuilt.
    const YSection &cI = cPlot.bands()[0];
    const YSection &cQ = cPlot.bands()[1];
    QCOMPARE(cI.topBorder(), 0);
    QCOMPARE(cI.bottomBorder(), 200); // useful height 399, half of it rounded
    // The second band starts at row 199 while the first ends at 200, so both rows belong to both
    // bands.
    QCOMPARE(cQ.topBorder(), cI.bottomBorder() - 1);
    QCOMPARE(cQ.bottomBorder(), cQ.topBorder() + cQ.height());

    // Takes the first match in list order, which is what gives the shared rows to the upper band.
    // Result -1 means that no band holds the row.
    auto firstBand = [&](int iY) {
        for (int i = 0; i < cPlot.bands().size(); ++i)
            if (cPlot.bands()[i].contains(QPoint(320, iY)))
                return i;
        return -1;
    };
    for (int iY : {cQ.topBorder(), cI.bottomBorder()}) {
        QVERIFY(cI.contains(320, iY));
        QVERIFY(cQ.contains(320, iY));
        QCOMPARE(firstBand(iY), 0);
    }
    // Just outside the shared rows the answer is unique: row 198 lies only in the first band, row
    // 201 only in the second.
    QCOMPARE(firstBand(cQ.topBorder() - 1), 0);
    QCOMPARE(firstBand(cI.bottomBorder() + 1), 1);
    QCOMPARE(firstBand(cQ.bottomBorder() + 1), -1);
    // Both side borders belong to the band; one pixel further out on either side does not.
    QVERIFY(!cI.contains(cI.leftBorder() - 1, 10));
    QVERIFY(cI.contains(cI.rightBorder(), 10));
    QVERIFY(!cI.contains(cI.rightBorder() + 1, 10));

    // Painting into a rectangle elsewhere moves the bands with it.
    cPlot.layoutBands(QRect(100, 50, 400, 300));
    QCOMPARE(cPlot.bands()[0].topBorder(), 50);
    // The margins are 1 px on the left and 2 px on the right: 100 + 1 = 101 and 100 + 400 - 2 =
    // 498.
    QCOMPARE(cPlot.bands()[0].leftBorder(), 101);
    QCOMPARE(cPlot.bands()[0].rightBorder(), 498);
}

void TestIQTrace::degenerateGeometry()
{
    YSection cBand;
    cBand.dHeight = 1.0;
    cBand.iHeight = 400;
    // The margins of 1 and 2 px use up the whole width, which leaves 0 px to spread the time over.
    cBand.iWidth = 3;
    cBand.iLeftMargin = 1;
    cBand.iRightMargin = 2;
    cBand.dTStart = 2.0;
    cBand.dTStop = 4.0;
    QCOMPARE(cBand.usefulWidth(), 0);
    // With no pixels to divide by, a time maps to the left border and a pixel maps to the start
    // time, here 2.0.
    QCOMPARE(cBand.getXFromTime(3.0), cBand.leftBorder());
    QCOMPARE(cBand.getTimeFromX(200), 2.0);

    // A zero value range cannot be scaled either: values go to the bottom border and rows read as
    // 0.0.
    cBand.dYMax = 0.0;
    QCOMPARE(cBand.scaleY(0.5), cBand.bottomBorder());
    QCOMPARE(cBand.getY(100), 0.0);
    cBand.dYMax = 1.0;
    // The scale keeps 10 px free at the top and at the bottom, so 15 - 20 = -5.
    cBand.iHeight = 15; // a span of -5 px
    QCOMPARE(cBand.scaleY(0.5), cBand.bottomBorder());
    QCOMPARE(cBand.getY(5), 0.0);
    cBand.iHeight = 400;
    QCOMPARE(cBand.scaleY(1.0), 10);
    QCOMPARE(cBand.scaleY(0.0), 390);
    // At height 400 the scale spans 390 - 10 = 380 rows, so 0.3 lands on row 390 - 114 = 276. Rows
    // are whole numbers, so the way back may miss by up to one row, 1/380.
    QVERIFY(std::fabs(cBand.getY(cBand.scaleY(0.3)) - 0.3) < 1.0 / 380);

    // An empty time span gives plain zeros, not the left border and start time that the zero width
    // gave above.
    cBand.dTStop = 2.0;
    QCOMPARE(cBand.getXFromTime(3.0), 0);
    QCOMPARE(cBand.getTimeFromX(3), 0.0);

    // A new size is reported once; clearing the remembered size reports it again.
    QVERIFY(cBand.hasChanged());
    // hasChanged() is not a pure query: the call above stored the size it compared, so a second
    // call without a change returns false.
    QVERIFY(!cBand.hasChanged());
    cBand.iWidth = 640;
    QVERIFY(cBand.hasChanged());
    QVERIFY(!cBand.hasChanged());
    cBand.iLastWidth = 0;
    QVERIFY(cBand.hasChanged());
    QVERIFY(!cBand.isValid());
}

void TestIQTrace::autoScale_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<QList<double>>("cValues"); // real parts of the samples
    QTest::addColumn<double>("dMax");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<int>("iDivs");
    QTest::newRow("voltage below 1 V") << 7 << QList<double>{0.2, -0.9, 0.5} << 1.1 << 0.0 << 11;
    // Linear tops follow ceil(10 * peak + 1) * 0.1, so 2.5 V gives 2.6. Peaks below 1 V count as 1
    // V, which explains the 1.1 in the row above.
    QTest::newRow("voltage avg 2.5 V") << 8 << QList<double>{2.5, 1.0} << 2.6 << 0.0 << 16;
    QTest::newRow("power below 1 V") << 5 << QList<double>{0.2, -0.9, 0.5} << std::sqrt(1.1) << 0.0 << 11;
    // For power the rule works on the squared peak, and the limit is kept as a voltage: 3 V gives
    // 9, then ceil(91) * 0.1 = 9.1, stored as its square root.
    QTest::newRow("power 3 V") << 6 << QList<double>{3.0} << std::sqrt(9.1) << 0.0 << 11;
    QTest::newRow("series constant 2") << 9 << QList<double>{2.0, 2.0, 2.0} << 2.0 << 0.0 << 10;
    QTest::newRow("series zeros") << 9 << QList<double>{0.0, 0.0} << 0.0 << -1.0 << 10;
    // An empty series is expected to scale exactly like one of zeros.
    QTest::newRow("series no data") << 9 << QList<double>{} << 0.0 << -1.0 << 10;
    QTest::newRow("series negative constant") << 9 << QList<double>{-1.0} << 2.0 << -3.0 << 10;
    // The series keep ten divisions, so the range is chosen to fit them: 0.25 to 5.25 gets 6 down
    // to -4, one unit per division.
    QTest::newRow("series misses bottom") << 9 << QList<double>{0.25, 5.25, 1.0} << 6.0 << -4.0 << 10;
    QTest::newRow("level: unchanged") << 3 << QList<double>{5.0} << 1.0 << 0.0 << 10;
    // Tops beyond an int.
    QTest::newRow("voltage 1e9 V") << 7 << QList<double>{1e9, 2.0} << std::ceil(1e10 + 1.0) * 0.1 << 0.0 << 10;
    // Squaring -1e5 gives 1e10, which is 1e11 in tenths and far beyond 32 bits; the expected value
    // is therefore computed in doubles throughout.
    QTest::newRow("power 1e5 V") << 5 << QList<double>{-1e5} << std::sqrt(std::ceil(1e11 + 1.0) * 0.1) << 0.0
                                 << 10;
}

void TestIQTrace::autoScale()
{
    QFETCH(int, iMode);
    QFETCH(QList<double>, cValues);
    QFETCH(double, dMax);
    QFETCH(double, dMin);
    QFETCH(int, iDivs);
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::eDspMode(iMode));
    cPlot.setAmData(cValues);
    // The data is already loaded but the scale still has its default. Switching the automatic
    // scale on afterwards must re-scale from the held data, without new input.
    QCOMPARE(cPlot.linMagMax(), 1.0); // nothing without the automatic scale
    cPlot.setLinMagAutoY(true);
    // Near 1e9 neighbouring doubles lie about 1.2e-7 apart, so this tolerance demands the
    // identical value there. That is why the table builds its large tops with the ceil expression
    // instead of a rounded literal.
    QVERIFY2(std::fabs(cPlot.linMagMax() - dMax) < 1e-9, qPrintable(QString::number(cPlot.linMagMax())));
    QVERIFY2(std::fabs(cPlot.linMagMin() - dMin) < 1e-9, qPrintable(QString::number(cPlot.linMagMin())));
    QCOMPARE(cPlot.linMagDivs(), iDivs);
}

void TestIQTrace::rowValues_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iGrid");
    QTest::addColumn<double>("dYMax");
    QTest::addColumn<double>("dTop");
    QTest::addColumn<double>("dBottom");
    using W = CWidgetIQTrace;
    QTest::newRow("I/Q") << 0 << int(W::GRID_IQ) << 1.0 << 1.0 << -1.0;
    QTest::newRow("markers") << 0 << int(W::GRID_MARKERS) << 1.0 << 4.0 << 0.0;
    // The reference is the top and each line is worth 5: ten lines reach down to 10 - 10 * 5 =
    // -40, and eight lines to 10 - 8 * 5 = -30.
    QTest::newRow("log, 10 lines") << 3 << int(W::GRID_LOG) << 1.0 << 10.0 << -40.0;
    QTest::newRow("log, 8 lines") << 3 << int(W::GRID_LOG) << 0.8 << 10.0 << -30.0;
    QTest::newRow("phase") << 1 << int(W::GRID_PHASE) << 1.0 << M_PI << -M_PI;
    QTest::newRow("voltage") << 7 << int(W::GRID_LINEAR) << 1.0 << 2.0 << 0.0;
    // The linear maximum is 2 in both this row and the voltage row; power reads as its square, 4.
    QTest::newRow("power") << 5 << int(W::GRID_LINEAR) << 1.0 << 4.0 << 0.0;
    QTest::newRow("frequency") << 2 << int(W::GRID_FREQ) << 1.0 << 100.0 << -100.0;
    // With a frequency range of 0, half the sample rate is used instead: 1000 / 2 = 500.
    QTest::newRow("frequency, no range") << 2 << int(W::GRID_FREQ) << 1.0 << 500.0 << -500.0;
    QTest::newRow("series") << 9 << int(W::GRID_SERIES) << 1.0 << 3.0 << -1.0;
    // A grid type that is not known gives the plain band fraction, 1 at the top and 0 at the
    // bottom.
    QTest::newRow("unknown grid") << 0 << 17 << 1.0 << 1.0 << 0.0;
}

void TestIQTrace::rowValues()
{
    QFETCH(int, iMode);
    QFETCH(int, iGrid);
    QFETCH(double, dYMax);
    QFETCH(double, dTop);
    QFETCH(double, dBottom);
    CIQTraceProbe cPlot;
    cPlot.setTraceMode(CWidgetIQTrace::eDspMode(iMode));
    cPlot.setYRefLog(10.0);
    cPlot.setYDivLog(5.0);
    // Eight lines go with a band maximum of 0.8, ten with 1.0, so each line stands for 0.1 of the
    // band in both log rows.
    cPlot.setYLines(qFuzzyCompare(dYMax, 0.8) ? 8 : 10);
    cPlot.setLinScale(iGrid == CWidgetIQTrace::GRID_SERIES ? -1.0 : 0.0,
                      iGrid == CWidgetIQTrace::GRID_SERIES ? 3.0 : 2.0);
    cPlot.setSampleRate(1000.0);
    // The row's name selects the range, so renaming "frequency, no range" would change what it
    // tests.
    cPlot.setFreqRange(QByteArray(QTest::currentDataTag()).contains("no range") ? 0.0 : 100.0);
    cPlot.layoutBands();
    YSection &cBand = cPlot.bands()[0];
    // Written after the layout, because a band comes out of it with a maximum of 1.0. The band is
    // a reference, so the plot's own getY() works with this value.
    cBand.dYMax = dYMax;
    const int iTopRow = cBand.scaleY(dYMax);
    const int iBottomRow = cBand.scaleY(0.0);
    QCOMPARE(iTopRow, cBand.topBorder() + 10);
    QCOMPARE(iBottomRow, cBand.bottomBorder() - 10);
    // Within one pixel of the scale.
    const double dPixel = std::fabs(dTop - dBottom) / (iBottomRow - iTopRow) / dYMax;
    // Reading back the rows that scaleY() produced checks that both directions agree. In the log
    // row with ten lines, 50 dB over 379 rows allows an error of about 0.13 dB.
    const double dAtTop = cPlot.getY(iTopRow, iGrid, 0);
    const double dAtBottom = cPlot.getY(iBottomRow, iGrid, 0);
    QVERIFY2(std::fabs(dAtTop - dTop) <= dPixel, qPrintable(QString::number(dAtTop)));
    QVERIFY2(std::fabs(dAtBottom - dBottom) <= dPixel, qPrintable(QString::number(dAtBottom)));
    // The band index is checked at both ends: one past the last band and -1 give 0.0 rather than
    // an access outside the list.
    QCOMPARE(cPlot.getY(iTopRow, iGrid, cPlot.bands().size()), 0.0);
    QCOMPARE(cPlot.getY(iTopRow, iGrid, -1), 0.0);
}

void TestIQTrace::dataAtTime_data()
{
    QTest::addColumn<double>("dStart");
    QTest::addColumn<double>("dStop");
    QTest::addColumn<double>("dTime");
    QTest::addColumn<double>("dExpected");
    // Magnitudes 1, 2, 3, 4 spread from 1 s to 4 s.
    QTest::newRow("start") << 1.0 << 4.0 << 1.0 << 1.0;
    QTest::newRow("stop") << 1.0 << 4.0 << 4.0 << 4.0;
    QTest::newRow("on a sample") << 1.0 << 4.0 << 3.0 << 3.0;
    // Four samples over 3 s lie 1 s apart. 2.5 s is 1.5 steps after the start, halfway between
    // magnitudes 2 and 3, so values between samples are interpolated linearly.
    QTest::newRow("midway") << 1.0 << 4.0 << 2.5 << 2.5;
    QTest::newRow("a quarter on") << 1.0 << 4.0 << 1.25 << 1.25;
    // Times outside the view give 0.0; the nearest sample is neither held nor extrapolated.
    QTest::newRow("before") << 1.0 << 4.0 << 0.99 << 0.0;
    QTest::newRow("after") << 1.0 << 4.0 << 4.01 << 0.0;
    // A view without a positive length has no sample spacing, so the result is 0.0 even at the
    // exact start time.
    QTest::newRow("empty view") << 1.0 << 1.0 << 1.0 << 0.0;
    QTest::newRow("reversed view") << 4.0 << 1.0 << 2.0 << 0.0;
}

void TestIQTrace::dataAtTime()
{
    QFETCH(double, dStart);
    QFETCH(double, dStop);
    QFETCH(double, dTime);
    QFETCH(double, dExpected);
    CIQTraceProbe cPlot;
    cPlot.setAbsStartTime(dStart);
    cPlot.setAbsStopTime(dStop);
    QCOMPARE(cPlot.getDataAtTime(dTime), 0.0); // no samples
    // The samples change axis and sign so that only the magnitude yields 1, 2, 3, 4; the real
    // parts alone would be 0, -2, 0, 4.
    cPlot.setData(QList<complex>{complex(0.0, 1.0), complex(-2.0, 0.0), complex(0.0, -3.0), complex(4.0, 0.0)});
    QVERIFY(std::fabs(cPlot.getDataAtTime(dTime) - dExpected) < 1e-12);
}

namespace {

// Samples turning by a quarter turn each.
QVector<complex> quarterTurns(int iCount)
{
    // A quarter turn per sample makes a constant frequency of a quarter of the sample rate: 250 Hz
    // at the 1000 Hz used below.
    const complex cTurn[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    QVector<complex> c(iCount);
    for (int k = 0; k < iCount; ++k)
        c[k] = cTurn[k % 4];
    return c;
}

} // namespace

void TestIQTrace::zoomCursorReportsSample()
{
    const double r = 1000.0;
    struct Case
    {
        int iSamples;
        double dTime;
        long long lNumber; // reported sample number, counted from 1
    };
    // Up to 1023 samples by the sample grid, from 1024 on the first sample of the column.
    const QList<Case> cCases = {{16, 0.0, 1}, {16, 5.2e-3, 6}, {1024, 10 * (1023 / r / 1024), 11},
                                {2048, 10 * (2047 / r / 1024), 21}, {3000, 7 * (2999 / r / 1024), 21}};
    // With 16 samples, 5.2 ms at 1000 Hz falls on index 5, reported as 6. With 2048, column 10
    // holds two samples per column and starts at index 20, reported as 21. With 3000, column 7
    // starts at 7 * 3000 / 1024 = 20.5, cut to index 20, so again 21.
    for (const Case &c : cCases) {
        CIQTraceProbe cPlot;
        cPlot.layoutBands();
        cPlot.setData(quarterTurns(c.iSamples), QVector<unsigned char>());
        cPlot.setSampleRate(r);
        cPlot.setFreqRange(r / 2);
        cPlot.setAbsStartSample(1);
        cPlot.setAbsStartTime(0.0);
        cPlot.setAbsStopTime(c.iSamples / r);
        QSignalSpy cZoom(&cPlot, &CWidgetIQTrace::mouseZoomSet);
        QSignalSpy cData(&cPlot, &CWidgetIQTrace::mouseCsrData);
        // No computeTrace() has run, so the true is needed: it makes the plot take over the
        // current sample count before it looks up the cursor.
        cPlot.setZoomCsrTime(c.dTime, true);
        QCOMPARE(cZoom.count(), 1);
        QCOMPARE(cZoom.at(0).at(0).toDouble(), c.dTime);
        QCOMPARE(cData.count(), 1);
        QCOMPARE(cData.at(0).at(0).toLongLong(), c.lNumber);
        const complex x = cData.at(0).at(1).value<complex>();
        // Reported numbers start at 1, as set by setAbsStartSample(1), so one is taken off to
        // index the block.
        QCOMPARE(x, quarterTurns(c.iSamples)[int(c.lNumber - 1)]);
        const double dFreq = cData.at(0).at(2).toDouble();
        // r/4 within one pixel row of band 0 (range r/2 over its span); none at the first sample.
        const double dPixel = 2 * (r / 2) / (cPlot.bands()[0].dHeight * 399 - 20);
        // Frequency comes from the turn between two samples, and the first one has no predecessor.
        const double dExpected = c.lNumber == 1 ? 0.0 : r / 4;
        QVERIFY2(std::fabs(dFreq - dExpected) <= dPixel, qPrintable(QString::number(dFreq)));
    }
}

void TestIQTrace::zoomCursorWithoutReport()
{
    struct Case
    {
        const char *pName;
        int iSamples;
        double dStart, dStop, dRate, dTime;
    };
    // Each row breaks one condition for a lookup. At 100 Hz, 0.17 s means index 17 of only 16
    // samples, and -0.03 s means index -3. The rate of 1e-13 is positive but too small to count as
    // a rate.
    const QList<Case> cCases = {
        {"no samples", 0, 0.0, 1.0, 100.0, 0.0},
        {"reversed view", 16, 1.0, 0.5, 100.0, 0.6},
        {"empty view", 16, 0.5, 0.5, 100.0, 0.5},
        {"no sample rate", 16, 0.0, 1.0, 1e-13, 0.0},
        {"after the samples", 16, 0.0, 1.0, 100.0, 0.17},
        {"before the samples", 16, 0.0, 1.0, 100.0, -0.03},
    };
    for (const Case &c : cCases) {
        CIQTraceProbe cPlot;
        cPlot.layoutBands();
        cPlot.setData(quarterTurns(c.iSamples), QVector<unsigned char>());
        cPlot.setSampleRate(c.dRate);
        cPlot.setAbsStartSample(1);
        cPlot.setAbsStartTime(c.dStart);
        cPlot.setAbsStopTime(c.dStop);
        QSignalSpy cZoom(&cPlot, &CWidgetIQTrace::mouseZoomSet);
        QSignalSpy cData(&cPlot, &CWidgetIQTrace::mouseCsrData);
        cPlot.setZoomCsrTime(c.dTime, true);
        // The cursor still moves and is reported once; only the sample report is left out. The
        // case name is passed along because a loop has no data row to identify the failing case.
        QVERIFY2(cZoom.count() == 1, c.pName);
        QVERIFY2(cData.isEmpty(), c.pName);
    }
    // The sample count of the last reduction counts, unless told to update it.
    CIQTraceProbe cPlot;
    cPlot.layoutBands();
    cPlot.setData(quarterTurns(16), QVector<unsigned char>());
    QSignalSpy cData(&cPlot, &CWidgetIQTrace::mouseCsrData);
    // With false, the samples just set do not count yet: no reduction has run, so there is nothing
    // to report. After computeTrace() the identical call finds the first sample.
    cPlot.setZoomCsrTime(0.0, false);
    QVERIFY(cData.isEmpty());
    cPlot.computeTrace();
    cPlot.setZoomCsrTime(0.0, false);
    QCOMPARE(cData.count(), 1);
}

// The plots are widgets and need an application object, which this macro creates before the tests
// run.
QTEST_MAIN(TestIQTrace)
#include "tst_iqtrace.moc"
