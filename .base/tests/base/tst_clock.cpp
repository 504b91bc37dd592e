/*
 * Checks the real, scaled and manual modes of CClock, whose state is shared by the whole process.
 * cleanup resets it after each test, so no scale or manual mode reaches the next one. Tests with
 * threads wait until the sleeper is registered before they step the clock.
 */
#include "CClock.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <thread>

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { CClock::reset(); }

    void realClockNeverDecreases()
    {
        quint64 iLast = CClock::nowNs();
        for (int i = 0; i < 10000; ++i) {
            const quint64 iNow = CClock::nowNs();
            QVERIFY(iNow >= iLast);
            iLast = iNow;
        }
        QVERIFY(CClock::resolution() > 0.0);
        QVERIFY(CClock::resolution() < 1e-3);
    }

    void scaledPollLoopShrinksAsAWhole()
    {
        // A poll of 100 ms against a 20 s limit, as the device time-outs do.
        CClock::setScale(0.001);
        QElapsedTimer cReal;
        cReal.start();
        const quint64 iStart = CClock::nowNs();
        int iPolls = 0;
        while (CClock::nowNs() - iStart < 20000000000ull) {
            CClock::sleepMs(100);
            ++iPolls;
        }
        // Scheduling overshoot is magnified by the scale, so fewer polls may run.
        QVERIFY(iPolls > 0);
        // A sleep moves the clock by at least 100 ms, so 20000 / 100 = 200 polls is the ceiling.
        // At scale 0.001 that is about 20 ms of real time.
        QVERIFY(iPolls <= 200);
        QVERIFY2(cReal.elapsed() < 2000, qPrintable(QString::number(cReal.elapsed())));
    }

    void changingModeNeverMovesTheClockBack()
    {
        CClock::setScale(0.01);
        CClock::sleepMs(50);
        const quint64 iScaled = CClock::nowNs();
        CClock::setScale(1.0);
        QVERIFY(CClock::nowNs() >= iScaled);
        CClock::setManual(true);
        const quint64 iManual = CClock::nowNs();
        QVERIFY(iManual >= iScaled);
        CClock::setManual(false);
        QVERIFY(CClock::nowNs() >= iManual);
    }

    void manualClockWakesSleepersWhenStepped()
    {
        CClock::setManual(true);
        const quint64 iStart = CClock::nowNs();
        std::atomic<bool> bWoke{false};
        std::thread cSleeper([&] {
            CClock::sleepMs(40000);
            bWoke = true;
        });
        // Without this wait the step could come before the sleep begins, and 15 s + 25 s would
        // then fall short of its end.
        CClock::waitForSleepers(1);
        CClock::advanceMs(15000);
        QCOMPARE(CClock::nowNs() - iStart, 15000000000ull);
        QVERIFY(!bWoke);
        CClock::advanceMs(25000);
        cSleeper.join();
        QVERIFY(bWoke);
        QCOMPARE(CClock::nowNs() - iStart, 40000000000ull);
    }

    void steppedPollLoopIsCountedOnlyOnceItSleepsAgain()
    {
        CClock::setManual(true);
        std::atomic<int> iRounds{0};
        std::thread cPoller([&] {
            for (int i = 0; i < 3; ++i) {
                ++iRounds;
                CClock::sleepMs(100);
            }
        });
        for (int i = 1; i <= 3; ++i) {
            CClock::waitForSleepers(1);
            // A woken sleeper must stop counting at once; otherwise the wait could return before
            // the poller's next round and the count would lag by one.
            QCOMPARE(iRounds.load(), i);
            CClock::advanceMs(100);
        }
        cPoller.join();
        CClock::setManual(false);
    }

    void leavingManualModeReleasesSleepers()
    {
        CClock::setManual(true);
        std::thread cSleeper([] { CClock::sleepMs(60000); });
        CClock::waitForSleepers(1);
        // The clock is not advanced here, so join returns only because the mode change ends the
        // sleep.
        CClock::setManual(false);
        cSleeper.join();
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
