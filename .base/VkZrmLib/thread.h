#pragma once

#include "condition.h"
#include "mutex.h"
#include "noncopyable.h"

#include <atomic>
#include <functional>
#include <pthread.h>
#include <sched.h>

namespace zrmlib {

// Joinable POSIX thread with a start handshake and a stop request.
//
// The thread stops cooperatively: its owner calls requestStop(), wakes the entry
// function in its own way (a condition, a quit message) and then join(). The
// destructor does the same except for the waking, so the owner wakes it first.
class Thread : private noncopyable
{
public:
    // Throws a text naming the attribute call that failed.
    explicit Thread(int iPolicy = SCHED_OTHER, int iPriority = 0);
    ~Thread();

    // Runs fEntry on a new thread; throws "thread creation failed" when it cannot start.
    void start(std::function<void()> fEntry);
    bool isStarted() const { return m_bStarted; }
    // Whether the caller runs on this thread (set once by start, so any thread may ask).
    bool isCurrent() const { return pthread_equal(m_cThread, pthread_self()); }

    // Called by the new thread once it is set up; wait() blocks the starter until then.
    void ready();
    void wait();

    void requestStop() { m_bStop.store(true); }
    bool stopRequested() const { return m_bStop.load(); }
    // Waits for the entry function to return; then the thread may be started again.
    void join();

private:
    static void* run(void* pThis);

    pthread_t m_cThread{};
    pthread_attr_t m_cAttr;
    bool m_bStarted = false;
    std::atomic<bool> m_bStop{false};
    Condition m_cReady{false};
    Mutex m_cMutex;
    std::function<void()> m_fEntry;
};

} // namespace zrmlib
