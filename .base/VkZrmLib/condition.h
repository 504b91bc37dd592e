#pragma once

#include "noncopyable.h"

#include <pthread.h>

namespace zrmlib {

class Mutex;

// Condition variable with a remembered signal. The owner signals under the mutex
// that its waiters use; a signal given before anyone waits is kept, several count as
// one, and a wait consumes it. Every call below expects that mutex to be held.
class Condition : private noncopyable
{
public:
    // Throws "pthread_cond_init" as a text when the variable cannot be created.
    explicit Condition(bool bSignalled);
    ~Condition();

    // Returns true at once, consuming the signal, when it is set. Otherwise blocks
    // until signal() or broadcast() and returns the signal, consuming it. The mutex
    // is released completely meanwhile, however often its thread holds it.
    bool wait(Mutex& cMutex);
    // The same, ending with false once iMilliseconds have passed on the library clock.
    bool wait(Mutex& cMutex, unsigned int iMilliseconds);

    // Sets the signal and wakes one waiter, unless it was set already.
    void signal();
    // Clears the signal.
    void reset();
    bool isSignalled() const { return m_bSignalled; }
    // Wakes every waiter without touching the signal; each returns what it finds.
    void broadcast();

private:
    template <typename WaitStep>
    bool waitWith(Mutex& cMutex, WaitStep fStep);

    pthread_cond_t m_cCond;
    bool m_bSignalled;
    unsigned int m_iBroadcasts = 0;
};

} // namespace zrmlib
