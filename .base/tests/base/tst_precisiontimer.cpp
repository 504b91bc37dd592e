/*
 * Tries the timer on the real clock, on a manual clock that moves when the test advances it, and
 * on a scaled clock. The clock's mode is shared static state, so cleanup resets it after each test
 * function; the tests that change it rely on that and do not undo the change themselves.
 */
#include "CClock.h"
#include "CPrecisionTimer.h"

#include <QtTest>

class TestPrecisionTimer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CClock::reset(); }

    void realClockReadingsNeverDecrease()
    {
        CPrecisionTimer cTimer;
        const double dFirst = cTimer.elapsed();
        QVERIFY(dFirst >= 0.0);
        QVERIFY(dFirst < 1.0);
        quint64 iLast = cTimer.getNsCount();
        for (int i = 0; i < 10000; ++i) {
            const quint64 iNow = cTimer.getNsCount();
            QVERIFY(iNow >= iLast);
            iLast = iNow;
        }
        QVERIFY(cTimer.elapsed() >= dFirst);
    }

    void resolutionIsInSeconds()
    {
        const CPrecisionTimer cTimer;
        QCOMPARE(cTimer.getResolution(), CClock::resolution());
        QVERIFY(cTimer.getResolution() > 0.0);
        QVERIFY(cTimer.getResolution() < 1e-3);
    }

    void measuresTheManualClockExactly()
    {
        CClock::setManual(true);
        CPrecisionTimer cTimer;
        const quint64 iCount = cTimer.getNsCount();
        QCOMPARE(cTimer.nsecsElapsed(), quint64(0));
        CClock::advanceMs(1500);
        QCOMPARE(cTimer.nsecsElapsed(), quint64(1500000000));
        QCOMPARE(cTimer.elapsed(), 1.5);
        // The raw count need not begin at zero, so the difference from the earlier reading is what
        // counts: 1500 ms are 1500 x 1,000,000 = 1,500,000,000 ns.
        QCOMPARE(cTimer.getNsCount(), iCount + 1500000000ull);
        cTimer.start();
        QCOMPARE(cTimer.elapsed(), 0.0);
        CClock::advance(7);
        QCOMPARE(cTimer.nsecsElapsed(), quint64(7));
    }

    void followsTheScaledClock()
    {
        // A 20 s wait under a scale of 1/1000 passes in milliseconds of real time,
        // and the timer sees the full 20 s.
        CClock::setScale(0.001);
        QElapsedTimer cReal;
        cReal.start();
        CPrecisionTimer cTimer;
        // Really waits about 20000 x 0.001 = 20 ms; the 2000 ms limit below leaves ample room for
        // a busy machine.
        CClock::sleepMs(20000);
        QVERIFY(cTimer.elapsed() >= 20.0);
        QVERIFY2(cReal.elapsed() < 2000, qPrintable(QString::number(cReal.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestPrecisionTimer)
#include "tst_precisiontimer.moc"
