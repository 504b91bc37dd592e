/*
 * Blocks threads on a pthread condition variable and remembers one signal for them. Both waits end
 * in waitWith, which releases and restores the mutex, while the step passed in makes a single
 * blocking call. m_bSignalled carries the signal, and m_iBroadcasts tells a real broadcast from a
 * spurious wake-up; both rely on the caller's mutex.
 */
#include "condition.h"

#include "mutex.h"
#include "printmsg.h"
#include "zrmclock.h"

#include <cerrno>

namespace zrmlib {

Condition::Condition(bool bSignalled) : m_bSignalled(bSignalled)
{
    if (initMonotonicCondition(m_cCond) != 0)
        throw "pthread_cond_init";
}

Condition::~Condition()
{
    if (pthread_cond_destroy(&m_cCond) != 0)
        ZRM_ABORT("pthread_cond_destroy");
}

// Runs fStep (one blocking call on the variable, false to give up) until the signal
// or a broadcast arrives, with the recursive mutex released down to no level at all.
template <typename WaitStep>
bool Condition::waitWith(Mutex& cMutex, WaitStep fStep)
{
    if (!m_bSignalled) {
        const int iDepth = cMutex.m_iDepth;
        // The pthread wait gives up a single level, so the others go first: a depth of 3 takes two
        // unlocks here and two locks after the wait.
        for (int i = 1; i < iDepth; ++i)
            cMutex.unlock();
        cMutex.m_iDepth = 0;
        const unsigned int iBroadcasts = m_iBroadcasts;
        while (!m_bSignalled && iBroadcasts == m_iBroadcasts && fStep())
            ;
        cMutex.m_iDepth = 1;
        for (int i = 1; i < iDepth; ++i)
            cMutex.lock();
    }
    const bool bSignalled = m_bSignalled;
    m_bSignalled = false;
    return bSignalled;
}

bool Condition::wait(Mutex& cMutex)
{
    return waitWith(cMutex, [&] {
        if (pthread_cond_wait(&m_cCond, &cMutex.m_cMutex) != 0)
            ZRM_ABORT("pthread_cond_wait");
        return true;
    });
}

bool Condition::wait(Mutex& cMutex, unsigned int iMilliseconds)
{
    // A signal already set ends the wait before any deadline is set up, even with 0 milliseconds.
    if (m_bSignalled) {
        m_bSignalled = false;
        return true;
    }
    ClockWait cDeadline(m_cCond, uint64_t(iMilliseconds) * 1000000ull);
    return waitWith(cMutex, [&] {
        timespec cWake;
        if (!cDeadline.nextWake(cWake))
            return false;
        const int iResult = pthread_cond_timedwait(&m_cCond, &cMutex.m_cMutex, &cWake);
        // A timeout does not end the wait by itself: the signal is checked once more, then
        // nextWake decides.
        if (iResult != 0 && iResult != ETIMEDOUT && iResult != EINTR)
            ZRM_ABORT("pthread_cond_timedwait");
        return true;
    });
}

void Condition::signal()
{
    if (m_bSignalled)
        return;
    m_bSignalled = true;
    pthread_cond_signal(&m_cCond);
}

void Condition::reset()
{
    m_bSignalled = false;
}

void Condition::broadcast()
{
    ++m_iBroadcasts;
    if (pthread_cond_broadcast(&m_cCond) != 0)
        ZRM_ABORT("pthread_cond_broadcast");
}

} // namespace zrmlib
