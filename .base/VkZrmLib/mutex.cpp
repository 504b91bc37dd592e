/*
 * Wraps a recursive pthread mutex and counts how many levels its owner holds; a constructor step
 * that fails first destroys what the earlier steps made and then throws.
 */
#include "mutex.h"

#include "printmsg.h"

namespace zrmlib {

Mutex::Mutex()
{
    pthread_mutexattr_t cAttr;
    if (pthread_mutexattr_init(&cAttr) != 0)
        throw "pthread_mutexattr_init";
    if (pthread_mutexattr_settype(&cAttr, PTHREAD_MUTEX_RECURSIVE) != 0) {
        pthread_mutexattr_destroy(&cAttr);
        throw "pthread_mutexattr_settype";
    }
    if (pthread_mutex_init(&m_cMutex, &cAttr) != 0) {
        pthread_mutexattr_destroy(&cAttr);
        throw "pthread_mutex_init";
    }
    if (pthread_mutexattr_destroy(&cAttr) != 0) {
        pthread_mutex_destroy(&m_cMutex);
        throw "pthread_mutexattr_destroy";
    }
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_cMutex);
}

void Mutex::lock()
{
    if (pthread_mutex_lock(&m_cMutex) != 0)
        ZRM_ABORT("Cannot lock mutex");
    ++m_iDepth;
}

void Mutex::unlock()
{
    // Counted down while the mutex is still held; after the unlock another thread may own it and
    // change the count.
    --m_iDepth;
    if (pthread_mutex_unlock(&m_cMutex) != 0)
        ZRM_ABORT("Cannot unlock mutex");
}

} // namespace zrmlib
