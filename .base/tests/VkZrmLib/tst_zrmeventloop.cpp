/*
 * Checks an event loop from outside by posting tasks and timers and looking at what they leave
 * behind. Tasks write to a journal on the loop's thread, and the test thread blocks on that
 * journal until enough entries exist to compare. The timer test stops the clock and steps it by
 * hand, which makes its expected times exact. Clock settings outlive a single test, so cleanup()
 * resets them after each one.
 */
#include "eventloop.h"
#include "zrmclock.h"

#include <QtTest>

#include <algorithm>
#include <condition_variable>
#include <numeric>
#include <mutex>
#include <thread>
#include <vector>

using namespace zrmlib;

namespace {

// Collects values from the loop's thread; the test waits for a count.
struct Journal
{
    std::mutex cMutex;
    std::condition_variable cChanged;
    std::vector<uint64_t> aiValues;
    std::vector<std::thread::id> cThreads;

    void add(uint64_t iValue)
    {
        // Value and thread id are appended under one lock, so index i in both vectors describes
        // the same call.
        std::lock_guard<std::mutex> cLock(cMutex);
        aiValues.push_back(iValue);
        cThreads.push_back(std::this_thread::get_id());
        cChanged.notify_all();
    }
    bool waitFor(size_t iCount)
    {
        std::unique_lock<std::mutex> cLock(cMutex);
        // The limit is real time, so it still runs out while the library's clock is stopped, and a
        // hanging loop becomes a failed check after 10 seconds.
        return cChanged.wait_for(cLock, std::chrono::seconds(10), [&] { return aiValues.size() >= iCount; });
    }
    std::vector<uint64_t> values()
    {
        std::lock_guard<std::mutex> cLock(cMutex);
        return aiValues;
    }
};

// Notes whether it was destroyed; a task that holds it shows whether the task was dropped.
struct DropMarker
{
    explicit DropMarker(bool& bDropped) : m_bDropped(bDropped) {}
    ~DropMarker() { m_bDropped = true; }
    bool& m_bDropped;
};

} // namespace

class TestZrmEventLoop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::reset(); }

    void tasksRunInOrderOnTheLoopThread()
    {
        Journal cJournal;
        EventLoop cLoop;
        cLoop.start();
        for (uint64_t i = 0; i < 50; ++i)
            cLoop.post([&cJournal, &cLoop, i] {
                cJournal.add(i);
                // Task 49 is the last one queued from outside, so the 50 it posts must land behind
                // 0 to 49, giving the 51 values expected below.
                if (i == 49) // a task may post more
                    cLoop.post([&cJournal] { cJournal.add(50); });
            });
        QVERIFY(cJournal.waitFor(51));
        std::vector<uint64_t> aiExpected(51);
        std::iota(aiExpected.begin(), aiExpected.end(), 0);
        QCOMPARE(cJournal.values(), aiExpected);
        QVERIFY(cJournal.cThreads.front() != std::this_thread::get_id());
        QVERIFY(std::all_of(cJournal.cThreads.begin(), cJournal.cThreads.end(),
                            [&](std::thread::id c) { return c == cJournal.cThreads.front(); }));
    }

    void timerFiresAtOnceAndThenEveryInterval()
    {
        Clock::setManual(true);
        Journal cJournal;
        EventLoop cLoop;
        cLoop.start();
        const uint64_t iStart = Clock::nowNs();
        cLoop.addTimer(100, [&cJournal] { cJournal.add(Clock::nowNs()); });
        QVERIFY(cJournal.waitFor(1));
        Clock::waitForSleepers(1);
        // The timer is not due yet at 99 ms. A firing here could be journalled as 99000000 instead
        // of the expected 100000000.
        Clock::advanceMs(99);
        Clock::advanceMs(1);
        QVERIFY(cJournal.waitFor(2));
        Clock::advanceMs(100);
        QVERIFY(cJournal.waitFor(3));
        const std::vector<uint64_t> aiTimes = cJournal.values();
        QCOMPARE(aiTimes[0] - iStart, 0ull);
        QCOMPARE(aiTimes[1] - iStart, 100000000ull);
        QCOMPARE(aiTimes[2] - iStart, 200000000ull);
    }

    void stopDropsWhatDidNotRunAndRefusesLaterPosts()
    {
        EventLoop cLoop; // never started: nothing runs
        bool bRan = false;
        bool bQueuedDropped = false;
        {
            // The inner scope ends the test's own share, which leaves the queued task as sole
            // owner, so the flag follows the task's lifetime.
            auto pMarker = std::make_shared<DropMarker>(bQueuedDropped);
            cLoop.post([pMarker, &bRan] { bRan = true; });
        }
        QVERIFY(!bQueuedDropped);
        cLoop.stop();
        QVERIFY(bQueuedDropped);
        bool bLateDropped = false;
        {
            auto pMarker = std::make_shared<DropMarker>(bLateDropped);
            cLoop.post([pMarker, &bRan] { bRan = true; });
        }
        QVERIFY(bLateDropped);
        QVERIFY(!bRan);
    }
};

QTEST_GUILESS_MAIN(TestZrmEventLoop)
#include "tst_zrmeventloop.moc"
