/*
 * Owns the monitor loop, started by the constructor and stopped by the destructor, and one
 * callback slot for each kind. The list lock guards the slots, and notify holds it during the
 * callback, so another thread's setCallback returns only after a running callback has ended.
 */
#include "zrmdevlistbase.h"

#include "eventloop.h"

namespace zrmlib {

ZrmDevListBase::ZrmDevListBase() : m_pMonitor(std::make_shared<EventLoop>())
{
    m_pMonitor->start();
}

ZrmDevListBase::~ZrmDevListBase()
{
    m_pMonitor->stop();
}

void ZrmDevListBase::setCallback(ZrmCallbackKind eKind, ZrmSessionCallback pCallback, long lContext)
{
    Synchronize cLock(m_cListMutex);
    m_aCallbacks[eKind].pCallback = pCallback;
    m_aCallbacks[eKind].lContext = lContext;
}

bool ZrmDevListBase::hasCallback(ZrmCallbackKind eKind)
{
    Synchronize cLock(m_cListMutex);
    return m_aCallbacks[eKind].pCallback != nullptr;
}

bool ZrmDevListBase::notify(ZrmCallbackKind eKind, long lSession, long lValue)
{
    Synchronize cLock(m_cListMutex);
    const CallbackSlot cSlot = m_aCallbacks[eKind];
    if (!cSlot.pCallback)
        return false;
    cSlot.pCallback(lSession, lValue, cSlot.lContext);
    return true;
}

} // namespace zrmlib
