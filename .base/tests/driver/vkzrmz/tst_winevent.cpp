/*
 * Exercises the winevent functions: creating, opening and closing events, waits on one or several
 * handles, and the tick count. Simple cases poll with a timeout of 0 on the test's own thread, so
 * they need no timing. Cases with waiters start them through std::async and signal from the test
 * thread, and must hold whichever thread gets there first. Cases about time steer CClock, whose
 * settings are shared by the whole process and are reset after each test. Calls that end the
 * program run in a forked child, whose exit state and error output the parent examines.
 */
#include "CClock.h"
#include "WinEvent.h"

#include <QtTest>

#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace winevent;

namespace {

// Events made for one test and closed at its end.
class CEventSet
{
public:
    // The set keeps the handle and closes it, so a test must not close the returned one itself.
    HANDLE add(bool bManualReset, bool bSignalled, const char* pszName = nullptr)
    {
        m_cHandles.push_back(CreateEvent(nullptr, bManualReset, bSignalled, pszName));
        return m_cHandles.back();
    }
    // Runs also when a failed check leaves the test early. Futures declared after the set are
    // destroyed before it, and those from std::async wait for their task, so no waiter is left
    // using a closed handle.
    ~CEventSet()
    {
        for (HANDLE pHandle : m_cHandles)
            CloseHandle(pHandle);
    }
    // The pointer holds until the next add(), which may move the array; add all handles before
    // starting a waiter on it.
    const HANDLE* data() const { return m_cHandles.data(); }
    unsigned long size() const { return static_cast<unsigned long>(m_cHandles.size()); }

private:
    std::vector<HANDLE> m_cHandles;
};

} // namespace

class TestWinEvent : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row as well, even a failed one, so a scaled or manual
    // clock does not reach the next row.
    void cleanup() { CClock::reset(); }

    // Each step: S set, R reset, P pulse, 0 a wait of 0 ms that must succeed,
    // T one that must time out.
    void stateFollowsSignalsAndWaits_data()
    {
        QTest::addColumn<bool>("manualReset");
        QTest::addColumn<bool>("initial");
        QTest::addColumn<QString>("steps");
        // Three waits pass because a wait does not clear a manual-reset event; only R does, and
        // the last wait times out.
        QTest::newRow("manual, created signalled, passes every wait until reset") << true << true << "000RT";
        QTest::newRow("manual, set after a timed-out wait") << true << false << "TS00RT";
        // Differs from Windows, where PulseEvent leaves the event reset: here both later waits
        // succeed.
        QTest::newRow("manual, pulse leaves it signalled") << true << false << "P00";
        QTest::newRow("auto, created signalled, passes one wait") << false << true << "0T";
        QTest::newRow("auto, set before the wait is not lost") << false << false << "S0T";
        // The second S finds the event already signalled and changes nothing, so the first wait
        // takes the only signal and the next one times out.
        QTest::newRow("auto, signals do not add up") << false << false << "SS0T";
        QTest::newRow("auto, pulse passes one wait") << false << false << "P0T";
        QTest::newRow("auto, reset before the wait") << false << true << "RT";
    }

    void stateFollowsSignalsAndWaits()
    {
        QFETCH(bool, manualReset);
        QFETCH(bool, initial);
        QFETCH(QString, steps);
        CEventSet cEvents;
        const HANDLE pEvent = cEvents.add(manualReset, initial);
        for (int i = 0; i < steps.size(); ++i) {
            // The step index goes into the failure text, since the same check serves several steps
            // of a row.
            const QByteArray cAt = "step " + QByteArray::number(i);
            switch (steps.at(i).toLatin1()) {
            case 'S': QCOMPARE(SetEvent(pEvent), 1); break;
            case 'R': QCOMPARE(ResetEvent(pEvent), 1); break;
            case 'P': QCOMPARE(PulseEvent(pEvent), 1); break;
            case '0': QVERIFY2(WaitForSingleObject(pEvent, 0) == WAIT_OBJECT_0, cAt); break;
            case 'T': QVERIFY2(WaitForSingleObject(pEvent, 0) == WAIT_TIMEOUT, cAt); break;
            }
        }
    }

    void openEventCountsHandles()
    {
        // The handle count runs 1 after creating, 2 after opening, 1, 2 again, 1 and 0; only then
        // is the name gone. Opening returns the same pointer as creating, so each close below
        // works on pEvent.
        const HANDLE pEvent = CreateEventA(nullptr, 1, 0, "tst_winevent_counted");
        QCOMPARE(OpenEvent(0, 0, "tst_winevent_counted"), pEvent);
        QCOMPARE(CloseHandle(pEvent), 1);
        // One handle is still open: the event lives on and can be opened again.
        QCOMPARE(OpenEvent(0, 0, "tst_winevent_counted"), pEvent);
        QCOMPARE(CloseHandle(pEvent), 1);
        QCOMPARE(CloseHandle(pEvent), 1);
        QCOMPARE(OpenEvent(0, 0, "tst_winevent_counted"), HANDLE(nullptr));
    }

    void openEventMatchesWholeNames()
    {
        CEventSet cEvents;
        const HANDLE pFirst = cEvents.add(true, false, "tst_winevent_name");
        // A prefix, a longer name and another letter case must all miss.
        QCOMPARE(OpenEvent(0, 0, "tst_winevent_nam"), HANDLE(nullptr));
        QCOMPARE(OpenEvent(0, 0, "tst_winevent_name2"), HANDLE(nullptr));
        QCOMPARE(OpenEvent(0, 0, "TST_WINEVENT_NAME"), HANDLE(nullptr));
        QCOMPARE(OpenEvent(0, 0, nullptr), HANDLE(nullptr));
        // Creating with a name that exists makes a second, separate event.
        const HANDLE pSecond = cEvents.add(true, false, "tst_winevent_name");
        QVERIFY(pSecond != pFirst);
        SetEvent(pFirst);
        QCOMPARE(WaitForSingleObject(pSecond, 0), WAIT_TIMEOUT);
        const HANDLE pOpened = OpenEvent(0, 0, "tst_winevent_name");
        // Which of the two events the shared name opens is left free.
        QVERIFY(pOpened == pFirst || pOpened == pSecond);
        // Opening added a handle to an event that the set closes as well, so this extra one has to
        // be closed here.
        CloseHandle(pOpened);
    }

    void closeHandleOfNullFails()
    {
        QCOMPARE(CloseHandle(nullptr), 0);
    }

    void manualEventReleasesEveryWaiter()
    {
        CEventSet cEvents;
        const HANDLE pEvent = cEvents.add(true, false);
        std::vector<std::future<quint32>> cWaiters;
        for (int i = 0; i < 4; ++i)
            cWaiters.push_back(std::async(std::launch::async, [=] { return WaitForSingleObject(pEvent, INFINITE); }));
        // Some waiters may not have begun to wait yet. The event stays signalled, so they pass as
        // well when they arrive.
        SetEvent(pEvent);
        for (std::future<quint32>& cWaiter : cWaiters)
            QCOMPARE(cWaiter.get(), WAIT_OBJECT_0);
    }

    void autoResetHandOverLosesNoSignal()
    {
        // Two threads take turns through two auto-reset events; one lost
        // signal would leave both waiting forever.
        CEventSet cEvents;
        const HANDLE pPing = cEvents.add(false, false);
        const HANDLE pPong = cEvents.add(false, false);
        const int iRounds = 2000;
        // The partner answers each ping with one pong. Since neither side signals again before its
        // last signal was answered, no two signals can merge into one, and both counts must reach
        // the full 2000.
        std::future<int> cPartner = std::async(std::launch::async, [=] {
            int iPassed = 0;
            for (int i = 0; i < iRounds; ++i) {
                iPassed += WaitForSingleObject(pPing, INFINITE) == WAIT_OBJECT_0;
                SetEvent(pPong);
            }
            return iPassed;
        });
        int iPassed = 0;
        for (int i = 0; i < iRounds; ++i) {
            SetEvent(pPing);
            iPassed += WaitForSingleObject(pPong, INFINITE) == WAIT_OBJECT_0;
        }
        QCOMPARE(cPartner.get(), iRounds);
        QCOMPARE(iPassed, iRounds);
    }

    void waitForAnyGivesFirstSignalled_data()
    {
        QTest::addColumn<QString>("signalled");
        QTest::addColumn<quint32>("result");
        QTest::newRow("second of three") << "010" << 1u;
        // The lowest index wins: handles 0 and 2 are signalled and the result is 0.
        QTest::newRow("first and third") << "101" << 0u;
        QTest::newRow("only the last") << "001" << 2u;
        QTest::newRow("none, no waiting") << "000" << WAIT_TIMEOUT;
    }

    void waitForAnyGivesFirstSignalled()
    {
        QFETCH(QString, signalled);
        QFETCH(quint32, result);
        CEventSet cEvents;
        // Each character makes one auto-reset event, '1' for signalled, so the string index is
        // also the handle index.
        for (QChar c : signalled)
            cEvents.add(false, c == '1');
        QCOMPARE(WaitForMultipleObjects(cEvents.size(), cEvents.data(), 0, 0), result);
        // The states are left as they were, also those of auto-reset events.
        for (int i = 0; i < signalled.size(); ++i)
            QCOMPARE(WaitForSingleObject(cEvents.data()[i], 0), signalled.at(i) == '1' ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
    }

    void waitForAnyWakesOnASignalFromAnotherThread()
    {
        CEventSet cEvents;
        for (int i = 0; i < 3; ++i)
            cEvents.add(false, false);
        std::future<quint32> cWaiter = std::async(std::launch::async, [&] {
            return WaitForMultipleObjects(cEvents.size(), cEvents.data(), 0, INFINITE);
        });
        // May run before the waiter has started; the signal stays until a single wait takes it.
        SetEvent(cEvents.data()[2]);
        QCOMPARE(cWaiter.get(), 2u);
        // Passes only because the wait for any left the auto-reset event signalled.
        QCOMPARE(WaitForSingleObject(cEvents.data()[2], 0), WAIT_OBJECT_0);
    }

    void waitForAllNeedsEveryHandle()
    {
        CEventSet cEvents;
        // Handles 0 and 2 are manual-reset, 1 and 3 auto-reset, so the wait must cope with both
        // kinds in one call.
        for (int i = 0; i < 4; ++i)
            cEvents.add(i % 2 == 0, false);
        std::future<quint32> cWaiter = std::async(std::launch::async, [&] {
            return WaitForMultipleObjects(cEvents.size(), cEvents.data(), 1, INFINITE);
        });
        for (unsigned long l = 0; l < cEvents.size(); ++l)
            SetEvent(cEvents.data()[l]);
        QCOMPARE(cWaiter.get(), WAIT_OBJECT_0);
        // Waiting for all consumes no signal.
        for (unsigned long l = 0; l < cEvents.size(); ++l)
            QCOMPARE(WaitForSingleObject(cEvents.data()[l], 0), WAIT_OBJECT_0);
    }

    void waitForAllOfNoHandlesSucceeds()
    {
        // With no handles nothing is left to wait for, so the result is success and not a timeout,
        // and the array may be null.
        QCOMPARE(WaitForMultipleObjects(0, nullptr, 1, 1000), WAIT_OBJECT_0);
    }

    void timedOutWaitsTakeTheirTime_data()
    {
        QTest::addColumn<int>("waitAll");  // -1 single object, 0 any, 1 all
        QTest::addColumn<quint32>("timeout");
        QTest::addColumn<quint64>("leastMs");
        QTest::newRow("single") << -1 << 5000u << quint64(5000);
        QTest::newRow("any") << 0 << 5000u << quint64(5000);
        QTest::newRow("all") << 1 << 5000u << quint64(5000);
        // 24 * 60 * 60 * 1000 = 86400000 ms. Only the wait for all reads 0 this way; a wait for
        // any with 0 returns at once.
        QTest::newRow("all, 0 is a day") << 1 << 0u << quint64(86400000);
        QTest::newRow("all, endless is a day") << 1 << INFINITE << quint64(86400000);
    }

    void timedOutWaitsTakeTheirTime()
    {
        QFETCH(int, waitAll);
        QFETCH(quint32, timeout);
        QFETCH(quint64, leastMs);
        CEventSet cEvents;
        cEvents.add(false, false);
        // At this scale a day of 86400000 ms shrinks to about 86 ms of real time, which makes the
        // last two rows practicable.
        CClock::setScale(1e-6);
        // Read after the scale is set, so that both readings come from the same clock; the
        // difference is in program milliseconds, not real ones.
        const quint64 iStart = GetTickCount();
        const quint32 iResult = waitAll < 0 ? WaitForSingleObject(cEvents.data()[0], timeout)
                                            : WaitForMultipleObjects(cEvents.size(), cEvents.data(), waitAll, timeout);
        const quint64 iElapsed = GetTickCount() - iStart;
        QCOMPARE(iResult, WAIT_TIMEOUT);
        // Only a lower bound is checked, because thread scheduling can lengthen a wait but must
        // not shorten it.
        QVERIFY2(iElapsed >= leastMs, qPrintable(QString::number(iElapsed)));
    }

    // On the manual clock the waiter sees the clock jump straight to its
    // deadline; whether the last handle was signalled just before decides.
    void waitForAllCountsHandlesSignalledAtTheDeadline_data()
    {
        QTest::addColumn<bool>("signalLast");
        QTest::addColumn<quint32>("result");
        QTest::newRow("signalled at the deadline") << true << WAIT_OBJECT_0;
        QTest::newRow("still clear at the deadline") << false << WAIT_TIMEOUT;
    }

    void waitForAllCountsHandlesSignalledAtTheDeadline()
    {
        QFETCH(bool, signalLast);
        QFETCH(quint32, result);
        CEventSet cEvents;
        // The first event is signalled from the start, so the result hangs on pLast alone.
        cEvents.add(true, true);
        const HANDLE pLast = cEvents.add(false, false);
        // Has to come before the waiter starts, so that its deadline is taken from the manual
        // clock.
        CClock::setManual(true);
        std::future<quint32> cWaiter = std::async(std::launch::async, [&] {
            return WaitForMultipleObjects(cEvents.size(), cEvents.data(), 1, 1000);
        });
        // The waiter must be asleep with its deadline set before the clock moves. Had the clock
        // been advanced first, the deadline would lie 1000 ms past the new time and nothing would
        // ever reach it.
        CClock::waitForSleepers(1);
        if (signalLast)
            SetEvent(pLast);
        // Advances by exactly the timeout. To return success in the first row, the wait has to
        // look at the handles once more before it reports a timeout.
        CClock::advanceMs(1000);
        QCOMPARE(cWaiter.get(), result);
    }

    void tickCountFollowsTheProgramClock()
    {
        CClock::setManual(true);
        const quint64 iStart = GetTickCount();
        CClock::advanceMs(1234);
        // An exact comparison works because the manual clock moves by advanceMs only.
        QCOMPARE(GetTickCount() - iStart, quint64(1234));
    }

    void badWaitStopsTheProgram_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many handles") << 33 << false << "numObj <= MAXIMUM_WAIT_OBJECTS";
        QTest::newRow("not a live event") << 2 << true << "\"event\"";
    }

    void badWaitStopsTheProgram()
    {
        QFETCH(int, count);
        QFETCH(bool, foreign);
        QFETCH(QString, message);
        int iPipe[2];
        QVERIFY(pipe(iPipe) == 0);
        // The bad wait aborts its process, so it runs in a child and the test program survives.
        const pid_t iChild = fork();
        QVERIFY(iChild >= 0);
        if (iChild == 0) {
            dup2(iPipe[1], STDERR_FILENO);
            // Qt Test may have its own handler for SIGABRT; the default action makes the signal
            // itself end the child, which WIFSIGNALED checks below.
            std::signal(SIGABRT, SIG_DFL);
            // Brings back Qt's default message handler, so the fatal message goes to stderr, and
            // with it into the pipe, rather than to the test log.
            qInstallMessageHandler(nullptr);
            // A real event object, but not one made by CreateEvent, so it is not among the live
            // events.
            CWinEventHandle cForeign(true, true, nullptr);
            std::vector<HANDLE> cHandles;
            for (int i = 0; i < count; ++i)
                cHandles.push_back(CreateEvent(nullptr, 1, 1, nullptr));
            // Only the last handle is replaced. The first one is valid and already signalled, so
            // the check must look at all handles before the wait can return.
            if (foreign)
                cHandles.back() = &cForeign;
            WaitForMultipleObjects(static_cast<unsigned long>(count), cHandles.data(), 0, 0);
            // Reached only when the wait did not abort. _exit keeps the child from going on with
            // the parent's tests, and the parent then fails on the normal exit.
            _exit(0);
        }
        // While the parent holds a write end, read() would never report the end of the output and
        // the loop below would hang.
        close(iPipe[1]);
        QByteArray cOutput;
        char cBuffer[512];
        // The output is read to its end before waitpid, so the child cannot block on a full pipe.
        for (ssize_t iRead; (iRead = read(iPipe[0], cBuffer, sizeof(cBuffer))) > 0;)
            cOutput.append(cBuffer, int(iRead));
        close(iPipe[0]);
        int iStatus = 0;
        QCOMPARE(waitpid(iChild, &iStatus, 0), iChild);
        QVERIFY2(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGABRT, cOutput);
        QVERIFY2(cOutput.contains(message.toLatin1()), cOutput);
    }
};

QTEST_GUILESS_MAIN(TestWinEvent)
#include "tst_winevent.moc"
