/*
 * Exercises the building blocks for timing, locking, threads, change callbacks and reference
 * counting, mostly by letting a second thread act while the test thread waits. Tests that need
 * exact times switch the clock to manual, wait until the other thread sleeps on it, and then step
 * it. The clock is shared by all tests, so cleanup() resets it after each one, and the check of
 * the scale from the environment has to stay first. The dispatcher tests pass their log to the
 * callback through a global pointer.
 */
#include "condition.h"
#include "mutex.h"
#include "refobj.h"
#include "thread.h"
#include "usbcallback.h"
#include "zrmclock.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace zrmlib;

namespace {

// What the device-change callback saw, for the dispatcher tests.
struct CallbackLog
{
    std::mutex cMutex;
    std::condition_variable cChanged;
    std::vector<int> aiMarkers; // the marker value at each call
    std::vector<long> alContexts;
    int iMarker = 0;
    bool bHoldFirst = false;    // the first call blocks until released
    bool bReleased = false;

    bool waitForCalls(size_t iCount)
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        // The count is compared with >=, so calls that came before the wait are counted too and
        // cannot be missed. False means that 10 real seconds passed.
        return cChanged.wait_for(cLock, std::chrono::seconds(10), [&] { return aiMarkers.size() >= iCount; });
    }
};

// The callback receives just a long, so it finds its log here. Each dispatcher test sets the
// pointer before it registers the callback, and declares the log before the dispatcher so that the
// log is destroyed after it.
CallbackLog* s_pLog = nullptr;

void logChange(long lContext)
{
    std::unique_lock<std::mutex> cLock(s_pLog->cMutex);
    s_pLog->aiMarkers.push_back(s_pLog->iMarker);
    s_pLog->alContexts.push_back(lContext);
    s_pLog->cChanged.notify_all();
    // The wait gives up cMutex while it blocks, so the test can still read the log and set
    // bReleased. Later calls see a size above 1 and pass straight through.
    if (s_pLog->aiMarkers.size() == 1 && s_pLog->bHoldFirst)
        s_pLog->cChanged.wait(cLock, [] { return s_pLog->bReleased; });
}

struct Counted : RefObj
{
    explicit Counted(std::atomic<int>& iDestroyed) : m_iDestroyed(iDestroyed) {}
    ~Counted() override { ++m_iDestroyed; }
    // The counter lives outside the object so that it can be read after the destruction, and it is
    // atomic because the last reference may go away on any of the threads.
    std::atomic<int>& m_iDestroyed;
};

} // namespace

class TestZrmThreads : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, before any test changes the clock.
    void scaleComesFromTheEnvironment() { QCOMPARE(Clock::scale(), 0.5); }

    void cleanup() { Clock::reset(); }

    void deadlineCarriesNanosecondsIntoSeconds_data()
    {
        QTest::addColumn<qint64>("iSeconds");
        QTest::addColumn<qint64>("iNanos");
        QTest::addColumn<quint64>("iAddNs");
        QTest::addColumn<qint64>("iExpectedSeconds");
        QTest::addColumn<qint64>("iExpectedNanos");
        // 600000000 + 500000000 ns makes 1100000000, which carries one second and leaves
        // 100000000, so the seconds are 10 + 1 + 1 = 12.
        QTest::newRow("1500 ms at 10.600 s") << 10ll << 600000000ll << 1500000000ull << 12ll << 100000000ll;
        // The sum is exactly 1000000000, which must already carry, because tv_nsec has to stay
        // below one full second.
        QTest::newRow("one nanosecond to the full second") << 0ll << 999999999ll << 1ull << 1ll << 0ll;
        QTest::newRow("nothing") << 5ll << 0ll << 0ull << 5ll << 0ll;
        QTest::newRow("several seconds and a carry") << 1ll << 500000000ll << 2500000000ull << 4ll << 0ll;
    }
    void deadlineCarriesNanosecondsIntoSeconds()
    {
        QFETCH(qint64, iSeconds);
        QFETCH(qint64, iNanos);
        QFETCH(quint64, iAddNs);
        QFETCH(qint64, iExpectedSeconds);
        QFETCH(qint64, iExpectedNanos);
        const timespec cResult = addNs(timespec{time_t(iSeconds), long(iNanos)}, iAddNs);
        QCOMPARE(qint64(cResult.tv_sec), iExpectedSeconds);
        QCOMPARE(qint64(cResult.tv_nsec), iExpectedNanos);
    }

    void scaledSleepAdvancesTheClockByItsFullLength()
    {
        // At this scale 2000 ms should take about 2 ms of real time, while the clock must still
        // move by the full 2000000000 ns. The bound of 1000 ms leaves room for a busy machine.
        Clock::setScale(0.001);
        QElapsedTimer cReal;
        cReal.start();
        const uint64_t iStart = Clock::nowNs();
        Clock::sleepMs(2000);
        QVERIFY(Clock::nowNs() - iStart >= 2000000000ull);
        QVERIFY2(cReal.elapsed() < 1000, qPrintable(QString::number(cReal.elapsed())));
    }

    void manualSleepEndsOnlyWhenTheClockIsSteppedPastIt()
    {
        Clock::setManual(true);
        const uint64_t iStart = Clock::nowNs();
        std::atomic<uint64_t> iWokeAt{0};
        std::thread cSleeper([&] {
            Clock::sleepMs(5000);
            iWokeAt = Clock::nowNs();
        });
        // The clock may move only once the sleeper has begun to sleep. Stepped earlier, it would
        // give the sleep a later start, and its end would not be reached.
        Clock::waitForSleepers(1);
        // One millisecond short of the end. A sleeper that woke here could record 4999000000
        // instead of 5000000000.
        Clock::advanceMs(4999);
        Clock::advanceMs(1);
        cSleeper.join();
        QCOMPARE(iWokeAt - iStart, 5000000000ull);
    }

    void signalGivenBeforeTheWaitIsKeptOnce()
    {
        Clock::setManual(true);
        Mutex cMutex;
        Condition cCondition(false);
        Synchronize cLock(cMutex);
        cCondition.signal();
        cCondition.signal(); // several signals count as one
        // This wait uses up the stored signal and returns at once. The next one finds nothing
        // left, although signal() was called twice, and ends with false when the stepper moves the
        // clock to its deadline.
        QVERIFY(cCondition.wait(cMutex, 60000));
        std::thread cStepper([] {
            Clock::waitForSleepers(1);
            Clock::advanceMs(60000);
        });
        QVERIFY(!cCondition.wait(cMutex, 60000));
        cStepper.join();
    }

    void conditionStartsSignalledWhenAsked()
    {
        Mutex cMutex;
        Condition cCondition(true);
        Synchronize cLock(cMutex);
        // Without a timeout this would block for good if the condition did not start out
        // signalled.
        QVERIFY(cCondition.wait(cMutex));
        cCondition.signal();
        cCondition.reset();
        QVERIFY(!cCondition.isSignalled());
    }

    // A waiter holding the recursive mutex twice must leave it completely to the
    // thread that signals, and get both levels back.
    void waitReleasesARecursiveMutexCompletely_data()
    {
        QTest::addColumn<bool>("bBroadcast");
        QTest::newRow("signal") << false;
        QTest::newRow("broadcast") << true;
    }
    void waitReleasesARecursiveMutexCompletely()
    {
        QFETCH(bool, bBroadcast);
        Clock::setManual(true); // the deadline never passes: only the other thread can end the wait
        Mutex cMutex;
        Condition cCondition(false);
        cMutex.lock();
        cMutex.lock();
        std::thread cSignaller([&] {
            Clock::waitForSleepers(1);
            // This lock succeeds only if the wait has given up both levels. With one level still
            // held, the signaller and the waiter would block each other.
            Synchronize cLock(cMutex);
            if (bBroadcast)
                cCondition.broadcast();
            else
                cCondition.signal();
        });
        // A signal ends the wait with true, a broadcast with false. False is also the result of a
        // timeout, so a caller cannot tell those two apart by the return value.
        QCOMPARE(cCondition.wait(cMutex, 60000), !bBroadcast);
        cSignaller.join();
        // Both levels are back: each unlock succeeds (a failing one ends the process).
        cMutex.unlock();
        cMutex.unlock();
    }

    void threadStartHandshakeWaitsForReady()
    {
        Thread cThread;
        std::atomic<int> iValue{0};
        Mutex cMutex;
        Condition cStop(false);
        cThread.start([&] {
            // Set before ready(), so the value must be visible as soon as wait() returns in the
            // starting thread.
            iValue = 42;
            cThread.ready();
            Synchronize cLock(cMutex);
            while (!cThread.stopRequested())
                cStop.wait(cMutex);
        });
        cThread.wait();
        QCOMPARE(iValue.load(), 42);
        {
            Synchronize cLock(cMutex);
            // The request and the signal are made under the mutex that the thread holds while it
            // tests stopRequested(), so they cannot fall between that test and its wait.
            cThread.requestStop();
            cStop.signal();
        }
        cThread.join();
        QVERIFY(!cThread.isStarted());
    }

    void dispatcherMergesChangesThatComeWhileItIsBusy()
    {
        CallbackLog cLog;
        cLog.bHoldFirst = true;
        s_pLog = &cLog;
        UsbCallBack cDispatcher;
        cDispatcher.setCallback(&logChange, 77);
        QCOMPARE(cDispatcher.call(), 0);
        QVERIFY(cLog.waitForCalls(1)); // the first call now blocks in the callback
        QCOMPARE(cDispatcher.call(), 0);
        QCOMPARE(cDispatcher.call(), 0);
        {
            std::lock_guard<std::mutex> cLock(cLog.cMutex);
            cLog.bReleased = true;
            cLog.cChanged.notify_all();
        }
        // The merged second call must be in the log before the marker changes. Otherwise it could
        // record 1 and spoil the expected 0, 0, 1.
        QVERIFY(cLog.waitForCalls(2));
        {
            std::lock_guard<std::mutex> cLock(cLog.cMutex);
            cLog.iMarker = 1;
        }
        cDispatcher.call();
        QVERIFY(cLog.waitForCalls(3));
        // Two changes during the first call gave one call, then the marked change came.
        QCOMPARE(cLog.aiMarkers, (std::vector<int>{0, 0, 1}));
        QCOMPARE(cLog.alContexts, (std::vector<long>{77, 77, 77}));
    }

    void changeWithoutCallbackIsNotDeliveredLater()
    {
        CallbackLog cLog;
        s_pLog = &cLog;
        UsbCallBack cDispatcher;
        // With no callback set, call() reports 1, where the test above gets 0.
        QCOMPARE(cDispatcher.call(), 1);
        cLog.iMarker = 1;
        cDispatcher.setCallback(&logChange, 77);
        cDispatcher.call();
        QVERIFY(cLog.waitForCalls(1));
        QCOMPARE(cLog.aiMarkers, std::vector<int>{1});
    }

    void lastReferenceDestroysTheObject()
    {
        std::atomic<int> iDestroyed{0};
        RefCntPtr<Counted> pFirst(new Counted(iDestroyed));
        {
            RefCntPtr<Counted> pCopy = pFirst;
            RefCntPtr<Counted> pMoved = std::move(pCopy);
            QVERIFY(!pCopy);
            // Two owners remain, pFirst and pMoved, since the move emptied pCopy without adding a
            // reference.
            QCOMPARE(pFirst->refCount(), 2);
        }
        QCOMPARE(iDestroyed.load(), 0);
        std::vector<std::thread> cThreads;
        // Each thread captures its own reference by value, so the object survives pFirst.reset()
        // while threads still run. The 4000 short-lived copies make the threads compete for the
        // count, and a lost update could destroy the object too early, twice or not at all.
        for (int i = 0; i < 4; ++i)
            cThreads.emplace_back([pShared = pFirst] {
                for (int j = 0; j < 1000; ++j)
                    RefCntPtr<Counted> pLocal = pShared;
            });
        pFirst.reset();
        for (std::thread& cThread : cThreads)
            cThread.join();
        QCOMPARE(iDestroyed.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestZrmThreads)
#include "tst_zrmthreads.moc"
