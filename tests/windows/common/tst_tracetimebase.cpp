// The time base of the trace windows: the 1-2-5 steps with their limits, the
// moves by one division snapped to the grid, the re-anchoring of the trigger
// position and the time base of a zoomed chart.
#include "TraceTimeBase.h"

#include <QtTest>

#include <cmath>

namespace {

// Times compared in picoseconds: the steps produce n x unit, not the decimal.
bool sameTime(double dA, double dB)
{
    // 1e-12 s is a thousandth of the shortest division, 1 ns, so neighbouring steps cannot be
    // confused, while the last-bit error of a product such as 5 x 1e-9 is let through.
    return std::fabs(dA - dB) < 1e-12;
}

} // namespace

// Calls the functions of TraceTimeBase directly, without a window or a sensor. A refused or
// corrected step shows in the returned value, in bApply and in the message, and the step tests
// check all three together.
class TestTraceTimeBase : public QObject
{
    Q_OBJECT

private slots:
    void faster_data();
    void faster();
    void slower_data();
    void slower();
    void fullSequenceBothWays();
    void move_data();
    void move();
    void zoomed_data();
    void zoomed();
};

void TestTraceTimeBase::faster_data()
{
    QTest::addColumn<double>("dDiv");
    // The shortest trace is a whole trace of ten divisions, so 50 us here limits a division to 5
    // us.
    QTest::addColumn<double>("dShortest");
    QTest::addColumn<double>("dNew");
    QTest::addColumn<bool>("bApply");
    QTest::addColumn<QString>("sMessage");

    const double dShort = 1e-8; // a sensor whose shortest trace lies below every result
    QTest::newRow("10 us") << 10e-6 << dShort << 5e-6 << true << QString();
    // A value between grid points goes to the next point below it, not to the step below that: 7
    // us gives 5 us and 3 us gives 2 us.
    QTest::newRow("7 us, between grid points") << 7e-6 << dShort << 5e-6 << true << QString();
    QTest::newRow("3 us typed") << 3e-6 << dShort << 2e-6 << true << QString();
    QTest::newRow("1 ms to the smaller unit") << 1e-3 << dShort << 500e-6 << true << QString();
    // The value is 1e-14 s short of 1 ms and has to step like 1 ms itself.
    QTest::newRow("1 ms a rounding error short") << 0.99999999999e-3 << dShort << 500e-6 << true << QString();
    QTest::newRow("1 us to the smaller unit") << 1e-6 << dShort << 500e-9 << true << QString();
    QTest::newRow("20 ns") << 20e-9 << dShort << 10e-9 << true << QString();
    // 1 ns is the end of the sequence. With a shortest trace of 0.0 no sensor limit applies, and
    // the step returns the same value without a message, still to be applied.
    QTest::newRow("1 ns stays") << 1e-9 << 0.0 << 1e-9 << true << QString();
    QTest::newRow("20 ms") << 20e-3 << dShort << 10e-3 << true << QString();
    // A value above the grid is handed back unchanged and without a message.
    QTest::newRow("1.5 s: above 1000 ms stays") << 1.5 << dShort << 1.5 << true << QString();
    // Ten divisions of 5 us are exactly the 50 us limit, so there is nothing to apply.
    QTest::newRow("at the shortest trace") << 5e-6 << 50e-6 << 5e-6 << false << "Lower limit reached.";
    // The trace is 0.4 ps shorter than the limit here, which must count as being at the limit and
    // not as a value to correct.
    QTest::newRow("at the shortest within half a ns") << 5e-6 << 50.0000004e-6 << 5e-6 << false
                                                       << "Lower limit reached.";
    // Ten divisions of 2 us are 20 us, below the limit of 50 us. The request for a shorter trace
    // then lengthens the division to 50 us / 10 = 5 us, and this is applied.
    QTest::newRow("below the shortest") << 2e-6 << 50e-6 << 5e-6 << true << "Below limit. Correcting...";
}

void TestTraceTimeBase::faster()
{
    QFETCH(double, dDiv);
    QFETCH(double, dShortest);
    QFETCH(double, dNew);
    QFETCH(bool, bApply);
    QFETCH(QString, sMessage);

    const TraceTimeBase::Step cStep = TraceTimeBase::faster(dDiv, dShortest);
    QVERIFY2(sameTime(cStep.dDiv, dNew), qPrintable(QString::number(cStep.dDiv, 'g', 15)));
    QCOMPARE(cStep.bApply, bApply);
    QCOMPARE(cStep.sMessage, sMessage);
}

void TestTraceTimeBase::slower_data()
{
    QTest::addColumn<double>("dDiv");
    QTest::addColumn<double>("dNew");
    QTest::addColumn<bool>("bApply");
    QTest::addColumn<QString>("sMessage");

    QTest::newRow("5 us") << 5e-6 << 10e-6 << true << QString();
    // Upward too, a value between grid points stops at the next one: 3 us gives 5 us.
    QTest::newRow("3 us, between grid points") << 3e-6 << 5e-6 << true << QString();
    QTest::newRow("500 ns to the larger unit") << 500e-9 << 1e-6 << true << QString();
    QTest::newRow("500 us to the larger unit") << 500e-6 << 1e-3 << true << QString();
    QTest::newRow("700 us") << 700e-6 << 1e-3 << true << QString();
    QTest::newRow("20 ms") << 20e-3 << 50e-3 << true << QString();
    QTest::newRow("1 ns") << 1e-9 << 2e-9 << true << QString();
    // Ten divisions of 100 ms make the longest trace, 1 s, which may still be reached without a
    // message.
    QTest::newRow("50 ms to a 1 s trace") << 50e-3 << 100e-3 << true << QString();
    QTest::newRow("100 ms: a 1 s trace") << 100e-3 << 100e-3 << false << "Limit reached.";
    // A value beyond the limit is refused but not pulled back to 100 ms.
    QTest::newRow("above 1 s") << 200e-3 << 200e-3 << false << "Limit reached.";
}

void TestTraceTimeBase::slower()
{
    QFETCH(double, dDiv);
    QFETCH(double, dNew);
    QFETCH(bool, bApply);
    QFETCH(QString, sMessage);

    const TraceTimeBase::Step cStep = TraceTimeBase::slower(dDiv);
    QVERIFY2(sameTime(cStep.dDiv, dNew), qPrintable(QString::number(cStep.dDiv, 'g', 15)));
    QCOMPARE(cStep.bApply, bApply);
    QCOMPARE(cStep.sMessage, sMessage);
}

// Stepping from grid point to grid point walks the whole 1-2-5 sequence, with
// no point skipped or repeated across the unit changes.
void TestTraceTimeBase::fullSequenceBothWays()
{
    QVector<double> adGrid; // 1 ns to 100 ms, the last step below a 1 s trace
    // Nine factors for each of ns and us and seven for ms give 25 points in ascending order, since
    // 500 of one unit is followed by 1 of the next. The slack of 1e-12 keeps 100 x 1e-3 in the
    // list if the product rounds to just above 0.1.
    for (double dUnit : { 1e-9, 1e-6, 1e-3 })
        for (double n : { 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0 })
            if (n * dUnit <= 0.1 + 1e-12)
                adGrid << n * dUnit;

    for (int i = 0; i + 1 < adGrid.size(); ++i) {
        const TraceTimeBase::Step cUp = TraceTimeBase::slower(adGrid[i]);
        QVERIFY2(cUp.bApply && sameTime(cUp.dDiv, adGrid[i + 1]),
                 qPrintable(QString("slower from %1 gave %2").arg(adGrid[i]).arg(cUp.dDiv)));
        // The shortest trace is 1 ns, while the lowest point, 1 ns per division, already makes a
        // trace of 10 ns, so the sensor limit does not interfere on the way down.
        const TraceTimeBase::Step cDown = TraceTimeBase::faster(adGrid[i + 1], 1e-9);
        QVERIFY2(cDown.bApply && sameTime(cDown.dDiv, adGrid[i]),
                 qPrintable(QString("faster from %1 gave %2").arg(adGrid[i + 1]).arg(cDown.dDiv)));
    }
}

void TestTraceTimeBase::move_data()
{
    QTest::addColumn<bool>("bLeft");
    QTest::addColumn<double>("dDiv");
    QTest::addColumn<double>("dTrigPos");
    // The smallest offset limits only moves to the right; left() does not take it.
    QTest::addColumn<double>("dMinOfs");
    QTest::addColumn<double>("dNewPos");
    QTest::addColumn<QString>("sMessage");

    // An offset of -1 s is far beyond the positions used with it, so those rows move without
    // meeting the limit.
    const double dFar = -1.0;
    // From between two grid points the move ends at the neighbouring point, less than a whole
    // division away: 2.5 ms goes to 2 ms or 3 ms.
    QTest::newRow("left from 2.5 ms") << true << 1e-3 << 2.5e-3 << dFar << 2e-3 << QString();
    QTest::newRow("right from 2.5 ms") << false << 1e-3 << 2.5e-3 << dFar << 3e-3 << QString();
    QTest::newRow("left from 2 ms, on the grid") << true << 1e-3 << 2e-3 << dFar << 1e-3 << QString();
    QTest::newRow("right from 2 ms, on the grid") << false << 1e-3 << 2e-3 << dFar << 3e-3 << QString();
    // The trace starts at minus the trigger position: start -5 ms gives -4 and -6 ms.
    QTest::newRow("left from the middle") << true << 1e-3 << 5e-3 << dFar << 4e-3 << QString();
    QTest::newRow("right from the middle") << false << 1e-3 << 5e-3 << dFar << 6e-3 << QString();
    QTest::newRow("left from start -4.3 ms") << true << 1e-3 << 4.3e-3 << dFar << 4e-3 << QString();
    QTest::newRow("right from start -4.3 ms") << false << 1e-3 << 4.3e-3 << dFar << 5e-3 << QString();
    // The excess is 1e-16 s. Taken as off the grid, the position would snap to 3 ms and the user
    // would see no move.
    QTest::newRow("on the grid up to a rounding error") << true << 1e-3 << 3.0000000000001e-3 << dFar << 2e-3
                                                       << QString();
    // -0.9 s less one division of 0.1 s lands on the limit, which is allowed. Only a move that
    // would go beyond it brings the message, as in the next row.
    QTest::newRow("left to -1 s silently") << true << 100e-3 << -0.9 << dFar << -1.0 << QString();
    QTest::newRow("left beyond -1 s") << true << 100e-3 << -1.0 << dFar << -1.0
                                      << "Limit reached. Value corrected.";
    // -1 s as the window's fraction gives it back at 1 us per division: a
    // million divisions less a rounding.
    QTest::newRow("left beyond -1 s, a rounding short") << true << 1e-6 << -0.99999999999999978 << dFar << -1.0
                                                        << "Limit reached. Value corrected.";
    // The offset is minus the trigger position, so a smallest offset of -6 ms allows positions up
    // to 6 ms.
    QTest::newRow("right up to the smallest offset") << false << 1e-3 << 5e-3 << -6e-3 << 6e-3 << QString();
    // The next grid point, 6 ms, lies beyond the limit. The position stops at 5.5 ms, off the
    // grid, and the message says so.
    QTest::newRow("right beyond the smallest offset") << false << 1e-3 << 5e-3 << -5.5e-3 << 5.5e-3
                                                      << "Limit reached. Value corrected.";
}

void TestTraceTimeBase::move()
{
    QFETCH(bool, bLeft);
    QFETCH(double, dDiv);
    QFETCH(double, dTrigPos);
    QFETCH(double, dMinOfs);
    QFETCH(double, dNewPos);
    QFETCH(QString, sMessage);

    const TraceTimeBase::Position cPos =
        bLeft ? TraceTimeBase::left(dDiv, dTrigPos) : TraceTimeBase::right(dDiv, dTrigPos, dMinOfs);
    QVERIFY2(sameTime(cPos.dTrigPos, dNewPos), qPrintable(QString::number(cPos.dTrigPos, 'g', 15)));
    QCOMPARE(cPos.sMessage, sMessage);
}

void TestTraceTimeBase::zoomed_data()
{
    QTest::addColumn<double>("dStart");
    QTest::addColumn<double>("dStop");
    QTest::addColumn<bool>("bValid");
    QTest::addColumn<double>("dDiv");
    QTest::addColumn<double>("dTrigPos");

    // The span of 1 ms gives 100 us per division, and the start of -100 us puts the trigger 100 us
    // into the trace.
    QTest::newRow("-100 us to 900 us") << -1e-4 << 9e-4 << true << 1e-4 << 1e-4;
    // 1000.6 ns rounds to 1001 ns, a tenth of which is 100.1 ns.
    QTest::newRow("length rounded to whole ns") << 0.0 << 1000.6e-9 << true << 100.1e-9 << 0.0;
    // The start, -2000.7 ns, loses its fraction and becomes -2000 ns, where rounding would give
    // -2001 ns. The length is taken from the uncut ends and stays 10 us.
    QTest::newRow("start cut toward zero") << -2.0007e-6 << 7.9993e-6 << true << 1e-6 << 2e-6;
    // 1000.9 ns is cut to 1000 ns. The trigger lies before the trace, so its position is negative.
    QTest::newRow("start after the trigger") << 1.0009e-6 << 11.0009e-6 << true << 1e-6 << -1e-6;
    // 0.4 ns rounds to a length of 0, which gives no usable division.
    QTest::newRow("span below half a ns") << 1e-6 << 1e-6 + 0.4e-9 << false << 0.0 << 0.0;
}

void TestTraceTimeBase::zoomed()
{
    QFETCH(double, dStart);
    QFETCH(double, dStop);
    QFETCH(bool, bValid);
    QFETCH(double, dDiv);
    QFETCH(double, dTrigPos);

    const TraceTimeBase::Span cSpan = TraceTimeBase::zoomed(dStart, dStop);
    QCOMPARE(cSpan.bValid, bValid);
    // The time base of an invalid span is not looked at, so the zeros in its row are only fillers.
    if (!bValid)
        return;
    QVERIFY2(sameTime(cSpan.dDiv, dDiv), qPrintable(QString::number(cSpan.dDiv, 'g', 15)));
    QVERIFY2(sameTime(cSpan.dTrigPos, dTrigPos), qPrintable(QString::number(cSpan.dTrigPos, 'g', 15)));
}

// The time base functions need no application object, so none is created.
QTEST_APPLESS_MAIN(TestTraceTimeBase)
#include "tst_tracetimebase.moc"
