/*
 * Turns real monotonic time into a library clock that can be scaled, stepped or paused, and runs
 * timed waits on it. One shared ClockState, guarded by its mutex, holds the mode, the two bases
 * and the conditions of the current waits. A ClockWait takes its deadline and registers its
 * condition; its owner then alternates nextWake with a real timed wait until the deadline is
 * reached. Mode changes and steps broadcast to the registered conditions, so that waiters work out
 * their wake time again.
 */
#include "zrmclock.h"

#include "printmsg.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zrmlib {

namespace {

// A waiter on a clock that stands still (manual mode, or paused) checks it at least
// this often in real time, which covers a step or a resumption that lands between
// its check and the start of its wait.
constexpr uint64_t kStillSliceNs = 10000000;
// Longest single real wait, so that huge time-outs stay within timespec.
constexpr double kLongestRealWaitNs = 86400e9;

uint64_t monotonicNs()
{
    timespec cTs;
    if (clock_gettime(CLOCK_MONOTONIC, &cTs) != 0)
        ZRM_ABORT("clock_gettime");
    return uint64_t(cTs.tv_sec) * 1000000000ull + uint64_t(cTs.tv_nsec);
}

double initialScale()
{
    const char* pszScale = getenv("LUMETRA_TIME_SCALE");
    if (!pszScale || !*pszScale)
        return 1.0;
    char* pszEnd = nullptr;
    const double dScale = strtod(pszScale, &pszEnd);
    // The whole value must be a positive number: "0.5x" is refused as a whole and leaves the scale
    // at 1.0.
    return (*pszEnd == '\0' && dScale > 0.0) ? dScale : 1.0;
}

// The reading is base + (real - realBase) / scale, or base alone in manual mode and
// while paused. Changing the mode or the pause re-anchors both bases, so the reading
// never jumps.
struct ClockState
{
    std::mutex cMutex;
    std::condition_variable cSleepersChanged;
    std::vector<pthread_cond_t*> cWaiters;
    double dScale = initialScale();
    bool bManual = false;
    int iPauses = 0; // ClockPause objects alive
    // Must be declared before iBase, which is initialised from it; the first reading thus equals
    // the system clock's.
    uint64_t iRealBase = monotonicNs();
    uint64_t iBase = iRealBase;

    bool standsStillLocked() const { return bManual || iPauses > 0; }

    uint64_t readLocked() const
    {
        if (standsStillLocked())
            return iBase;
        const uint64_t iReal = monotonicNs();
        // Whole-number arithmetic at scale 1 avoids the rounding of double. At scale 0.5, 2 s of
        // real time advance the reading by 4 s.
        if (dScale == 1.0)
            return iBase + (iReal - iRealBase);
        return iBase + uint64_t(double(iReal - iRealBase) / dScale);
    }

    // Must run before the mode, scale or pause count changes, because the reading is still taken
    // by the old rules. After a 3 s pause it keeps iBase and moves iRealBase to now, so those 3 s
    // are never counted.
    void reanchorLocked()
    {
        iBase = readLocked();
        iRealBase = monotonicNs();
    }

    void wakeWaitersLocked()
    {
        for (pthread_cond_t* pCond : cWaiters)
            pthread_cond_broadcast(pCond);
    }
};

ClockState& state()
{
    static ClockState s_cState;
    return s_cState;
}

} // namespace

timespec addNs(const timespec& cTime, uint64_t iNs)
{
    timespec cResult;
    // Both parts are below one second, so at most one second is carried: 1.9 s plus 200000000 ns
    // gives 1100000000, hence 2 s and 100000000 ns.
    const uint64_t iNanos = uint64_t(cTime.tv_nsec) + iNs % 1000000000ull;
    cResult.tv_sec = cTime.tv_sec + time_t(iNs / 1000000000ull) + time_t(iNanos / 1000000000ull);
    cResult.tv_nsec = long(iNanos % 1000000000ull);
    return cResult;
}

int initMonotonicCondition(pthread_cond_t& cCond)
{
    pthread_condattr_t cAttr;
    int iResult = pthread_condattr_init(&cAttr);
    if (iResult != 0)
        return iResult;
    // Timed waits use CLOCK_REALTIME by default, while nextWake gives CLOCK_MONOTONIC times.
    iResult = pthread_condattr_setclock(&cAttr, CLOCK_MONOTONIC);
    if (iResult == 0)
        iResult = pthread_cond_init(&cCond, &cAttr);
    pthread_condattr_destroy(&cAttr);
    return iResult;
}

uint64_t Clock::nowNs()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    return cState.readLocked();
}

void Clock::sleepNs(int64_t iNs)
{
    if (iNs <= 0)
        return;
    pthread_mutex_t cMutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cCond;
    if (initMonotonicCondition(cCond) != 0)
        ZRM_ABORT("pthread_cond_init");
    pthread_mutex_lock(&cMutex);
    {
        // The inner scope ends the registration before the condition is destroyed; otherwise a
        // later broadcast would reach a dead condition.
        ClockWait cWait(cCond, uint64_t(iNs));
        timespec cWake;
        while (cWait.nextWake(cWake)) {
            const int iResult = pthread_cond_timedwait(&cCond, &cMutex, &cWake);
            if (iResult != 0 && iResult != ETIMEDOUT && iResult != EINTR)
                ZRM_ABORT("pthread_cond_timedwait");
        }
    }
    pthread_mutex_unlock(&cMutex);
    pthread_cond_destroy(&cCond);
    pthread_mutex_destroy(&cMutex);
}

void Clock::setScale(double dScale)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(dScale > 0.0))
        return;
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    cState.reanchorLocked();
    cState.dScale = dScale;
    cState.wakeWaitersLocked();
}

double Clock::scale()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    return cState.dScale;
}

void Clock::setManual(bool bManual)
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    cState.reanchorLocked();
    cState.bManual = bManual;
    cState.wakeWaitersLocked();
}

bool Clock::isManual()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    return cState.bManual;
}

void Clock::advance(int64_t iNs)
{
    if (iNs <= 0)
        return;
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    // Moves the base in every mode, so a running or paused clock jumps forward too.
    cState.iBase += uint64_t(iNs);
    cState.wakeWaitersLocked();
}

void Clock::waitForSleepers(int iCount)
{
    ClockState& cState = state();
    std::unique_lock<std::mutex> cLock(cState.cMutex);
    cState.cSleepersChanged.wait(cLock, [&] { return int(cState.cWaiters.size()) >= iCount; });
}

void Clock::reset()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    // The reading goes on from where it is. Living ClockPause objects keep their count, so the
    // clock stands still until they are gone.
    cState.reanchorLocked();
    cState.bManual = false;
    cState.dScale = 1.0;
    cState.wakeWaitersLocked();
}

ClockPause::ClockPause()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    cState.reanchorLocked();
    ++cState.iPauses;
}

ClockPause::~ClockPause()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    cState.reanchorLocked();
    --cState.iPauses;
    cState.wakeWaitersLocked();
}

ClockWait::ClockWait(pthread_cond_t& cCond, uint64_t iDurationNs) : m_cCond(cCond)
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    // Deadline and registration share one lock, so a waiter seen by waitForSleepers already has
    // its deadline.
    m_iDeadlineNs = cState.readLocked() + iDurationNs;
    cState.cWaiters.push_back(&m_cCond);
    cState.cSleepersChanged.notify_all();
}

ClockWait::~ClockWait()
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    // Several waits on one condition have an entry each; removing one leaves the others
    // registered.
    cState.cWaiters.erase(std::find(cState.cWaiters.begin(), cState.cWaiters.end(), &m_cCond));
    cState.cSleepersChanged.notify_all();
}

bool ClockWait::nextWake(timespec& cWake) const
{
    ClockState& cState = state();
    std::lock_guard<std::mutex> cLock(cState.cMutex);
    const uint64_t iNow = cState.readLocked();
    if (iNow >= m_iDeadlineNs)
        return false;
    // The remaining clock time becomes real time: 4 s left at scale 0.5 is a 2 s wait. A wait cut
    // to the one-day limit simply goes round the caller's loop again.
    const double dRealNs = cState.standsStillLocked()
                               ? double(kStillSliceNs)
                               : std::min(double(m_iDeadlineNs - iNow) * cState.dScale, kLongestRealWaitNs);
    timespec cNow;
    clock_gettime(CLOCK_MONOTONIC, &cNow);
    cWake = addNs(cNow, std::max<uint64_t>(1, uint64_t(dRealNs)));
    return true;
}

} // namespace zrmlib
