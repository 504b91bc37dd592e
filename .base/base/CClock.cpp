/*
 * Keeps one process-wide clock state behind a mutex and derives readings and sleeps from it. Mode
 * changes first re-anchor the state, then switch, then wake the waiting threads. Sleepers on the
 * manual clock and threads in waitForSleepers() share one condition variable, so notifications go
 * to all and each thread checks its own condition.
 */
#include "CClock.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

namespace {

quint64 monotonicNs()
{
    timespec cTs;
    clock_gettime(CLOCK_MONOTONIC, &cTs);
    return quint64(cTs.tv_sec) * 1000000000ull + quint64(cTs.tv_nsec);
}

double initialScale()
{
    bool bOk = false;
    const double dScale = qEnvironmentVariable("LUMETRA_TIME_SCALE").toDouble(&bOk);
    // An unset, unreadable, zero or negative value falls back to real time.
    return (bOk && dScale > 0.0) ? dScale : 1.0;
}

// The clock's reading is base + (real - realBase) / scale, or base alone in
// manual mode. Changing the mode re-anchors both bases so the reading never jumps back.
struct ClockState
{
    std::mutex mutex;
    std::condition_variable stepped;
    double dScale = initialScale();
    bool bManual = false;
    // End times of the threads sleeping on the manual clock.
    std::multiset<quint64> cSleeperEnds;
    quint64 iRealBase = monotonicNs();
    // Declared after iRealBase because members are initialised in that order; the clock starts at
    // the system reading.
    quint64 iBase = iRealBase;

    // The caller holds the mutex. With scale 0.1, one real second moves the reading on by ten.
    quint64 readLocked() const
    {
        if (bManual)
            return iBase;
        const quint64 iReal = monotonicNs();
        // Whole-number arithmetic here avoids rounding long spans through a double.
        if (dScale == 1.0)
            return iBase + (iReal - iRealBase);
        return iBase + quint64(double(iReal - iRealBase) / dScale);
    }

    // Sleepers whose end still lies ahead; one that a step has just made due is
    // on its way out and no longer counts.
    int pendingSleepersLocked() const
    {
        // upper_bound leaves out ends equal to iBase, matching the sleepers' own test, which lets
        // them go at iBase >= iEnd.
        return int(std::distance(cSleeperEnds.upper_bound(iBase), cSleeperEnds.end()));
    }

    void reanchorLocked()
    {
        // The reading must be taken before iRealBase moves, and under the old mode and scale, so
        // callers change those afterwards.
        iBase = readLocked();
        iRealBase = monotonicNs();
    }
};

ClockState& state()
{
    // Built on first use, so static objects elsewhere can read the clock during their own
    // construction.
    static ClockState s_cState;
    return s_cState;
}

} // namespace

quint64 CClock::nowNs()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    return cState.readLocked();
}

double CClock::nowSeconds()
{
    return double(nowNs()) * 1e-9;
}

double CClock::resolution()
{
    timespec cRes;
    clock_getres(CLOCK_MONOTONIC, &cRes);
    return double(cRes.tv_sec) + double(cRes.tv_nsec) * 1e-9;
}

void CClock::sleepMs(qint64 iMs)
{
    sleepNs(iMs * 1000000);
}

void CClock::sleepUs(qint64 iUs)
{
    sleepNs(iUs * 1000);
}

void CClock::sleepNs(qint64 iNs)
{
    if (iNs <= 0)
        return;
    ClockState& cState = state();
    std::unique_lock<std::mutex> cLock(cState.mutex);
    if (cState.bManual) {
        const quint64 iEnd = cState.iBase + quint64(iNs);
        const auto itEnd = cState.cSleeperEnds.insert(iEnd);
        // Tells waitForSleepers() that another sleeper has been registered.
        cState.stepped.notify_all();
        // Waiting releases the mutex so that advance() can step the clock. Leaving manual mode
        // also ends the sleep, even before its end time.
        cState.stepped.wait(cLock, [&] { return !cState.bManual || cState.iBase >= iEnd; });
        // Erasing by iterator removes this thread's entry alone, even if another sleeper has the
        // same end.
        cState.cSleeperEnds.erase(itEnd);
        return;
    }
    const double dScale = cState.dScale;
    // A real sleep must not hold the mutex, or every reading would block. The scale was copied, so
    // a later change doesn't affect this sleep; 100 ms at scale 0.1 takes 10 ms.
    cLock.unlock();
    std::this_thread::sleep_for(std::chrono::nanoseconds(qint64(double(iNs) * dScale)));
}

void CClock::setScale(double dScale)
{
    // Written as a negation so that NaN is refused too.
    if (!(dScale > 0.0))
        return;
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    cState.reanchorLocked();
    cState.dScale = dScale;
}

double CClock::scale()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    return cState.dScale;
}

void CClock::setManual(bool bManual)
{
    ClockState& cState = state();
    {
        std::lock_guard<std::mutex> cLock(cState.mutex);
        cState.reanchorLocked();
        cState.bManual = bManual;
    }
    cState.stepped.notify_all();
}

bool CClock::isManual()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.mutex);
    return cState.bManual;
}

void CClock::advance(qint64 iNs)
{
    if (iNs <= 0)
        return;
    ClockState& cState = state();
    {
        std::lock_guard<std::mutex> cLock(cState.mutex);
        // Shifts the reading in real and scaled mode as well, since both add to iBase.
        cState.iBase += quint64(iNs);
    }
    cState.stepped.notify_all();
}

void CClock::waitForSleepers(int iCount)
{
    ClockState& cState = state();
    std::unique_lock<std::mutex> cLock(cState.mutex);
    cState.stepped.wait(cLock, [&] { return cState.pendingSleepersLocked() >= iCount; });
}

bool CClock::waitForSleepers(int iCount, qint64 iRealTimeoutMs)
{
    ClockState& cState = state();
    std::unique_lock<std::mutex> cLock(cState.mutex);
    return cState.stepped.wait_for(cLock, std::chrono::milliseconds(iRealTimeoutMs),
                                   [&] { return cState.pendingSleepersLocked() >= iCount; });
}

void CClock::reset()
{
    ClockState& cState = state();
    {
        std::lock_guard<std::mutex> cLock(cState.mutex);
        // The reading carries on from where it stood rather than returning to a start value. The
        // scale becomes 1.0 even if the environment set another.
        cState.reanchorLocked();
        cState.bManual = false;
        cState.dScale = 1.0;
    }
    cState.stepped.notify_all();
}
