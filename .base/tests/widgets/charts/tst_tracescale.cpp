/*
 * Checks the arithmetic of the chart's Y axis: steps per division, limits, reference level, reset
 * and the stack of Y zooms, in log and linear mode. The tests set a range directly through
 * CTraceAccess, call one operation, then compare the range, the remembered range of the mode and
 * the signals sent. CFakeTraceOwner closes the loop between chart and window, where an answer to a
 * signal changes the chart again, and the last test checks that this settles on the range the
 * chart chose.
 */
#include "TraceProbe.h"

#include <QSignalSpy>
#include <QtTest>

// Stands in for the trace window: its reference-level and Y-per-division
// fields answer the chart's Y signals by setting the chart back.
class CFakeTraceOwner : public QObject
{
    Q_OBJECT

public:
    explicit CFakeTraceOwner(CWidgetTrace *pChart) : m_pChart(pChart) { connectChart(); }

    double dRefField = 0.0;
    double dDivField = 0.0;

public slots:
    // Setting the reference level sends no ymax_changed, as referenceLevel checks, so this answer
    // does not call itself again and needs no disconnect.
    void ymaxChanged(double dValue)
    {
        dRefField = dValue;
        m_pChart->setRefLevel(dRefField);
    }
    // YDivSet sends yrange_changed itself, so with the connection in place this slot would call
    // itself again. Both signals are cut for the call and joined afterwards. The axis has ten
    // divisions: a range of 200 dB gives 20 dB per division.
    void yrangeChanged(double dRange)
    {
        disconnectChart();
        dDivField = dRange / 10.0;
        m_pChart->YDivSet(dDivField);
        connectChart();
    }

private:
    void connectChart()
    {
        connect(m_pChart, &CWidgetTrace::ymax_changed, this, &CFakeTraceOwner::ymaxChanged);
        connect(m_pChart, &CWidgetTrace::yrange_changed, this, &CFakeTraceOwner::yrangeChanged);
    }
    // Must name the same pairs as connectChart: a pair left connected here would be connected
    // twice by the next connectChart and its slot would run twice.
    void disconnectChart()
    {
        disconnect(m_pChart, &CWidgetTrace::ymax_changed, this, &CFakeTraceOwner::ymaxChanged);
        disconnect(m_pChart, &CWidgetTrace::yrange_changed, this, &CFakeTraceOwner::yrangeChanged);
    }

    CWidgetTrace *m_pChart;
};

class TestTraceScale : public QObject
{
    Q_OBJECT

private:
    // Writes the shown range and the one remembered for the mode together, since the chart keeps
    // both equal. SetLinearMode comes first because switching the mode loads a range of its own,
    // which would overwrite these values.
    static void setRange(CTraceAccess &cChart, bool bLinear, double dTop, double dBottom)
    {
        cChart.SetLinearMode(bLinear);
        cChart.dYMax = dTop;
        cChart.dYMin = dBottom;
        (bLinear ? cChart.dYLinMax : cChart.dYLogMax) = dTop;
        (bLinear ? cChart.dYLinMin : cChart.dYLogMin) = dBottom;
    }

private slots:
    // Each row gives a starting range, one operation and the expected end. cRanges lists the
    // values yrange_changed must carry; an empty list means that the operation changed nothing.
    void stepsAndLimits_data()
    {
        QTest::addColumn<bool>("bLinear");
        QTest::addColumn<double>("dTop");
        QTest::addColumn<double>("dBottom");
        QTest::addColumn<int>("iOp"); // 0 YDivUp, 1 YDivDown, 2 SetYMax, 3 SetYMin, 4 YDivSet
        QTest::addColumn<double>("dArg");
        QTest::addColumn<double>("dNewTop");
        QTest::addColumn<double>("dNewBottom");
        QTest::addColumn<int>("iYMaxSignals");
        QTest::addColumn<QList<double>>("cRanges");

        // 100 dB is 10 dB per division and the next step is 20, so the range becomes 200 dB. The
        // top stays and the bottom goes to 20 - 200 = -180.
        QTest::newRow("10 dB/div up to 20") << false << 20.0 << -80.0 << 0 << 0.0 << 20.0 << -180.0 << 0
                                            << QList<double>{200.0};
        QTest::newRow("20 dB/div up refused") << false << 20.0 << -180.0 << 0 << 0.0 << 20.0 << -180.0 << 0
                                              << QList<double>{};
        QTest::newRow("0.02 dB/div down to 0.01") << false << 0.0 << -0.2 << 1 << 0.0 << 0.0 << -0.1 << 0
                                                  << QList<double>{0.1};
        QTest::newRow("0.01 dB/div down refused") << false << 0.0 << -0.1 << 1 << 0.0 << 0.0 << -0.1 << 0
                                                  << QList<double>{};
        // 2e-8 W over ten divisions is 2e-9 W per division, which is not made smaller.
        QTest::newRow("2e-9 W/div down refused") << true << 2e-8 << 0.0 << 1 << 0.0 << 2e-8 << 0.0 << 0
                                                 << QList<double>{};
        // A top at or below the bottom pushes the bottom down, to 1 dB under the new top in log
        // mode and 1e-6 W in linear mode.
        QTest::newRow("log top below bottom") << false << 20.0 << -60.0 << 2 << -70.0 << -70.0 << -71.0 << 1
                                              << QList<double>{1.0};
        QTest::newRow("log top at bottom") << false << 20.0 << -60.0 << 2 << -60.0 << -60.0 << -61.0 << 1
                                           << QList<double>{1.0};
        QTest::newRow("lin top at bottom") << true << 0.1 << 0.05 << 2 << 0.05 << 0.05 << 0.05 - 1e-6 << 1
                                           << QList<double>{1e-6};
        QTest::newRow("bottom unchanged") << false << 20.0 << -60.0 << 3 << -60.0 << 20.0 << -60.0 << 0
                                          << QList<double>{};
        // The reverse case: a bottom above the top pushes the top to 1 dB above it, and this also
        // sends ymax_changed.
        QTest::newRow("bottom above top") << false << 20.0 << -60.0 << 3 << 30.0 << 31.0 << 30.0 << 1
                                          << QList<double>{1.0};
        // Zero per division would put the bottom on the top at 20, so the same rule as for a
        // bottom set too high moves the top to 21.
        QTest::newRow("YDivSet(0)") << false << 20.0 << -60.0 << 4 << 0.0 << 21.0 << 20.0 << 1
                                    << QList<double>{1.0};
        QTest::newRow("YDivSet(5)") << false << 20.0 << -60.0 << 4 << 5.0 << 20.0 << -30.0 << 0
                                    << QList<double>{50.0};
    }
    void stepsAndLimits()
    {
        QFETCH(bool, bLinear);
        QFETCH(double, dTop);
        QFETCH(double, dBottom);
        QFETCH(int, iOp);
        QFETCH(double, dArg);
        CTraceAccess cChart;
        setRange(cChart, bLinear, dTop, dBottom);
        // Cleared after the setup, so that the flag seen at the end comes from the tested
        // operation.
        cChart.bRecompute = false;
        QSignalSpy cYMax(&cChart, &CWidgetTrace::ymax_changed);
        QSignalSpy cRange(&cChart, &CWidgetTrace::yrange_changed);
        switch (iOp) {
        case 0: cChart.YDivUp(); break;
        case 1: cChart.YDivDown(); break;
        case 2: cChart.SetYMax(dArg); break;
        case 3: cChart.SetYMin(dArg); break;
        default: cChart.YDivSet(dArg); break;
        }
        QTEST(cChart.dYMax, "dNewTop");
        QTEST(cChart.dYMin, "dNewBottom");
        QTEST(int(cYMax.count()), "iYMaxSignals");
        QFETCH(QList<double>, cRanges);
        QCOMPARE(int(cRange.count()), cRanges.size());
        // The bound is relative because the ranges go from 200 dB down to 1e-6 W. A difference as
        // small as 1e-6 between values near 0.05 carries a larger relative rounding error than
        // QCOMPARE lets pass.
        for (int i = 0; i < cRanges.size(); ++i)
            QVERIFY2(qAbs(cRange.at(i).at(0).toDouble() - cRanges.at(i)) <= 1e-9 * qAbs(cRanges.at(i)),
                     qPrintable(QString::number(cRange.at(i).at(0).toDouble(), 'g', 17)));
        // A new range asks for a recompute; a refused or unchanged one must not.
        QCOMPARE(cChart.bRecompute, !cRanges.isEmpty());
        // The shown range is the remembered one of the mode.
        QCOMPARE(bLinear ? cChart.dYLinMax : cChart.dYLogMax, cChart.dYMax);
        QCOMPARE(bLinear ? cChart.dYLinMin : cChart.dYLogMin, cChart.dYMin);
    }

    void referenceLevel()
    {
        CTraceAccess cChart;
        QSignalSpy cYMax(&cChart, &CWidgetTrace::ymax_changed);
        // A new chart spans 20 to -60 dBm. The reference level moves the top and keeps the 80 dB
        // span, so the bottom goes to -80.
        cChart.setRefLevel(0.0);
        QCOMPARE(cChart.dYMax, 0.0);
        QCOMPARE(cChart.dYMin, -80.0);
        QCOMPARE(cChart.dYLogMin, -80.0);
        QCOMPARE(cYMax.count(), 0);
        // One division is 80 / 10 = 8 dB, so a step up or down from 0 gives 8 or -8.
        QCOMPARE(cChart.getRefUp(), 8.0);
        QCOMPARE(cChart.getRefDown(), -8.0);

        // One division is about 0.1 W here, far more than the top itself. A step down would give a
        // negative power, and the result stays at 1e-12.
        setRange(cChart, true, 1e-12, 1e-12 - 1.0);
        QCOMPARE(cChart.getRefDown(), 1e-12);
        QCOMPARE(cChart.dYMax, 1e-12);
    }

    void resetEndsZoom()
    {
        CTraceAccess cChart;
        cChart.dGrabLevel = -30.0;
        cChart.zoomYIn();
        cChart.iMouseState = 2;
        QSignalSpy cRange(&cChart, &CWidgetTrace::yrange_changed);
        // Resets to fixed values, not to the range before the zoom, and must also empty the zoom
        // stack. Otherwise a later zoomYOut would bring back an old range.
        cChart.ResetY();
        QCOMPARE(cChart.dYMax, 20.0);
        QCOMPARE(cChart.dYMin, -80.0);
        QCOMPARE(cChart.iZoomDepth, 0);
        QCOMPARE(cChart.iMouseState, 0);
        QCOMPARE(cRange.count(), 1);
        cChart.zoomYOut(); // empty stack
        QCOMPARE(cChart.dYMin, -80.0);

        cChart.SetLinearMode(true);
        cChart.ResetY();
        QCOMPARE(cChart.dYMax, 0.1);
        QCOMPARE(cChart.dYMin, 0.0);
        QCOMPARE(cChart.dYLinMax, 0.1);
    }

    void zoomAroundGrabbedLevel()
    {
        CTraceAccess cChart;
        setRange(cChart, false, 20.0, -80.0);
        cChart.dGrabLevel = -30.0;
        QSignalSpy cRange(&cChart, &CWidgetTrace::yrange_changed);
        // Halves the 100 dB span and centres it on the grabbed level: -30 + 25 = -5 and -30 - 25 =
        // -55.
        cChart.zoomYIn();
        QCOMPARE(cChart.dYMax, -5.0);
        QCOMPARE(cChart.dYMin, -55.0);
        QCOMPARE(cChart.iZoomDepth, 1);
        QCOMPARE(cRange.last().at(0).toDouble(), 50.0);
    }

    void zoomStackDepth_data()
    {
        QTest::addColumn<bool>("bLinear");
        QTest::newRow("log") << false;
        QTest::newRow("linear") << true;
    }
    void zoomStackDepth()
    {
        QFETCH(bool, bLinear);
        CTraceAccess cChart;
        const double dTop = bLinear ? 0.1 : 20.0;
        const double dBottom = bLinear ? 0.0 : -80.0;
        setRange(cChart, bLinear, dTop, dBottom);
        cChart.dGrabLevel = bLinear ? 0.05 : -30.0;
        for (int i = 0; i < 15; ++i)
            cChart.zoomYIn();
        QCOMPARE(cChart.iZoomDepth, 15);
        const double dDeepTop = cChart.dYMax;
        const double dDeepBottom = cChart.dYMin;
        QSignalSpy cRange(&cChart, &CWidgetTrace::yrange_changed);
        cChart.zoomYIn(); // the sixteenth does nothing
        QCOMPARE(cChart.iZoomDepth, 15);
        QCOMPARE(cChart.dYMax, dDeepTop);
        QCOMPARE(cChart.dYMin, dDeepBottom);
        QCOMPARE(cRange.count(), 0);

        // Set by hand, as no click is made here. The mode must last while zooms remain on the
        // stack and end with the fifteenth step out, the one that empties it.
        cChart.iMouseState = 2;
        for (int i = 0; i < 14; ++i)
            cChart.zoomYOut();
        QCOMPARE(cChart.iMouseState, 2);
        cChart.zoomYOut();
        QCOMPARE(cChart.iZoomDepth, 0);
        QCOMPARE(cChart.iMouseState, 0);
        if (bLinear) {
            QVERIFY(qAbs(cChart.dYMax - dTop) < 1e-12);
            QVERIFY(qAbs(cChart.dYMin - dBottom) < 1e-12);
        } else {
            // Back through W and cut to 0.1 dB towards minus infinity.
            QVERIFY(qAbs(cChart.dYMax - 20.0) < 0.1 + 1e-9);
            QVERIFY(cChart.dYMax <= 20.0 + 1e-9);
            QVERIFY(qAbs((cChart.dYMax - cChart.dYMin) - 100.0) < 0.1 + 1e-9);
        }
    }

    // Runs the chart with its owner connected. After each step the range must be what the chart
    // alone would have reached, and the owner's fields must agree with it.
    void ownerEndsOnSameRange()
    {
        CTraceAccess cChart;
        setRange(cChart, false, 20.0, -80.0);
        CFakeTraceOwner cOwner(&cChart);
        cChart.YDivUp();
        QCOMPARE(cChart.dYMax, 20.0);
        QCOMPARE(cChart.dYMin, -180.0);
        QCOMPARE(cOwner.dDivField, 20.0);
        cChart.dGrabLevel = -30.0;
        // Half of 200 dB around -30 gives 20 to -80. The owner answers with the top first and then
        // with 10 dB per division, and neither may shift the range.
        cChart.zoomYIn();
        QCOMPARE(cChart.dYMax, 20.0);
        QCOMPARE(cChart.dYMin, -80.0);
        QCOMPARE(cOwner.dRefField, 20.0);
        QCOMPARE(cOwner.dDivField, 10.0);
        // Only the top moves, so the span shrinks to 80 dB and the owner's field follows to 8.
        cChart.SetYMax(0.0);
        QCOMPARE(cChart.dYMax, 0.0);
        QCOMPARE(cChart.dYMin, -80.0);
        QCOMPARE(cOwner.dDivField, 8.0);
    }
};

QTEST_MAIN(TestTraceScale)
#include "tst_tracescale.moc"
