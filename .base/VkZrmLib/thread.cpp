/*
 * Wraps one joinable pthread. start() stores the entry function in m_fEntry, run() calls it on the
 * new thread, and join() makes the object ready for another start. The stop flag forces nothing:
 * the entry function has to look at it and return by itself, or join() blocks.
 */
#include "thread.h"

namespace zrmlib {

Thread::Thread(int iPolicy, int iPriority)
{
    if (pthread_attr_init(&m_cAttr) != 0)
        throw "pthread_attr_init failed";
    const char* pszFailed = nullptr;
    sched_param cParam{};
    cParam.sched_priority = iPriority;
    if (pthread_attr_setdetachstate(&m_cAttr, PTHREAD_CREATE_JOINABLE) != 0)
        pszFailed = "pthread_attr_setdetachstate failed:";
    else if (pthread_attr_setschedpolicy(&m_cAttr, iPolicy) != 0)
        pszFailed = "pthread_attr_setschedpolicy failed";
    else if (pthread_attr_setschedparam(&m_cAttr, &cParam) != 0)
        pszFailed = "pthread_attr_setschedparam failed";
    if (pszFailed) {
        // The destructor does not run for an object whose constructor throws, so the attributes
        // are released here.
        pthread_attr_destroy(&m_cAttr);
        throw pszFailed;
    }
}

Thread::~Thread()
{
    requestStop();
    join();
    pthread_attr_destroy(&m_cAttr);
}

void Thread::start(std::function<void()> fEntry)
{
    // A thread whose entry function has returned still counts as started until join(); until then
    // a new fEntry is dropped.
    if (m_bStarted)
        return;
    // The entry and the cleared stop flag must be in place before pthread_create, as the new
    // thread may run at once.
    m_fEntry = std::move(fEntry);
    m_bStop.store(false);
    if (pthread_create(&m_cThread, &m_cAttr, &Thread::run, this) != 0)
        throw "thread creation failed";
    m_bStarted = true;
}

void* Thread::run(void* pThis)
{
    static_cast<Thread*>(pThis)->m_fEntry();
    return nullptr;
}

void Thread::ready()
{
    Synchronize cLock(m_cMutex);
    m_cReady.signal();
}

void Thread::wait()
{
    Synchronize cLock(m_cMutex);
    while (!m_cReady.wait(m_cMutex))
        ;
}

void Thread::join()
{
    // Lets the destructor join again after the owner has done so; a pthread may be joined only
    // once.
    if (!m_bStarted)
        return;
    pthread_join(m_cThread, nullptr);
    m_bStarted = false;
}

} // namespace zrmlib
