/*
 * Passes change notes from call() to a worker thread, which runs the registered callback. m_cMutex
 * guards the callback, its context and the condition that links both sides. The worker starts with
 * the first callback and stays, even while the callback is null, until the destructor stops it.
 */
#include "usbcallback.h"

namespace zrmlib {

UsbCallBack::UsbCallBack() = default;

UsbCallBack::~UsbCallBack()
{
    {
        // Taking the lock keeps the stop request from falling between the worker's check of the
        // flag and its wait, where the wake-up would be lost.
        Synchronize cLock(m_cMutex);
        m_cThread.requestStop();
        m_cChanged.broadcast();
    }
    // Joined after the lock is released, because run() needs the mutex to leave. It must also
    // happen here: m_cThread is declared before the condition and the mutex, so its own destructor
    // would run after both are gone.
    m_cThread.join();
}

void UsbCallBack::setCallback(Callback pCallback, long lContext)
{
    Synchronize cLock(m_cMutex);
    m_pCallback = pCallback;
    m_lContext = lContext;
    // Without a callback no change is noted, not even one that came before.
    if (!pCallback)
        m_cChanged.reset();
    // The new thread blocks on m_cMutex in run() until this method has returned.
    if (pCallback && !m_cThread.isStarted())
        m_cThread.start([this] { run(); });
}

int UsbCallBack::call()
{
    Synchronize cLock(m_cMutex);
    if (!m_pCallback)
        return 1;
    m_cChanged.signal();
    return 0;
}

void UsbCallBack::run()
{
    m_cMutex.lock();
    while (!m_cThread.stopRequested()) {
        // The callback may have been set to null and the stop requested while the wait had given
        // up the mutex, so both are looked at again.
        if (!m_cChanged.wait(m_cMutex) || !m_pCallback || m_cThread.stopRequested())
            continue;
        // Both values are copied under the lock and the callback runs without it, so call() does
        // not block meanwhile and the callback may itself use this object. A setCallback() at that
        // time takes effect from the next change.
        const Callback pCallback = m_pCallback;
        const long lContext = m_lContext;
        m_cMutex.unlock();
        pCallback(lContext);
        m_cMutex.lock();
    }
    m_cMutex.unlock();
}

} // namespace zrmlib
