#pragma once

#include "noncopyable.h"

#include <pthread.h>

namespace zrmlib {

class Condition;

// Recursive POSIX mutex: the thread that holds it may lock it again, and every
// lock needs its unlock. A failing lock or unlock ends the process.
class Mutex : private noncopyable
{
public:
    // Throws the name of the failing POSIX call as a text.
    Mutex();
    ~Mutex();

    void lock();
    void unlock();

private:
    friend class Condition;

    pthread_mutex_t m_cMutex;
    int m_iDepth = 0; // levels held by the owning thread; touched only by it
};

// Scoped lock. Assigning a mutex unlocks the one held before and locks the new one.
class Synchronize : private noncopyable
{
public:
    Synchronize() = default;
    explicit Synchronize(Mutex& cMutex) : m_pMutex(&cMutex) { cMutex.lock(); }
    ~Synchronize() { release(); }

    Synchronize& operator=(Mutex& cMutex)
    {
        release();
        m_pMutex = &cMutex;
        cMutex.lock();
        return *this;
    }

    void release()
    {
        if (m_pMutex) {
            m_pMutex->unlock();
            m_pMutex = nullptr;
        }
    }

private:
    Mutex* m_pMutex = nullptr;
};

} // namespace zrmlib
