#include "WinEvent.h"

#include "CClock.h"

#include <chrono>

namespace winevent {

namespace {

// All live events. The lock also guards every event's open count and
// subscriber set; it is taken before any event's own lock. The registry is
// never destroyed, so that a callback that signals an event while the process
// exits does not meet a destroyed lock.
struct CEventRegistry
{
    std::recursive_mutex cMutex;
    std::set<CBaseHandle*> cEvents;
};

CEventRegistry& registry()
{
    static CEventRegistry* s_pRegistry = new CEventRegistry;
    return *s_pRegistry;
}

using RegistryLock = std::lock_guard<std::recursive_mutex>;

constexpr quint64 s_iNsPerMs = 1000000;
constexpr quint32 s_iWaitAllLimitMs = 86400000;

// Waits until bDone() holds or the program clock reaches iDeadlineNs, and says
// whether bDone() held. The condition variable waits in real time, so the
// remaining clock time is converted with the clock's scale; the manual clock
// moves only when a test steps it, so it is looked at again every millisecond.
template <typename Predicate>
bool waitUntilClock(std::condition_variable& cCondition, std::unique_lock<std::mutex>& cLock,
                    quint64 iDeadlineNs, Predicate bDone)
{
    while (!bDone()) {
        const quint64 iNowNs = CClock::nowNs();
        if (iNowNs >= iDeadlineNs)
            return false;
        if (CClock::isManual())
            cCondition.wait_for(cLock, std::chrono::milliseconds(1));
        else
            cCondition.wait_for(cLock, std::chrono::nanoseconds(
                qint64(double(iDeadlineNs - iNowNs) * CClock::scale())));
    }
    return true;
}

// Events are the only handles handed out.
CWinEventHandle* asEvent(HANDLE pHandle)
{
    return static_cast<CWinEventHandle*>(pHandle);
}

bool isLiveEvent(HANDLE pHandle)
{
    return registry().cEvents.count(pHandle) != 0;
}

[[noreturn]] void assertionFailed(const char* pszCondition)
{
    qFatal("WaitForMultipleObjects: assertion \"%s\" failed", pszCondition);
}

quint32 firstSignalled(unsigned long lCount, const HANDLE* pHandles)
{
    for (unsigned long l = 0; l < lCount; ++l) {
        if (asEvent(pHandles[l])->isSignalled())
            return quint32(l);
    }
    return WAIT_TIMEOUT;
}

bool allSignalled(unsigned long lCount, const HANDLE* pHandles)
{
    for (unsigned long l = 0; l < lCount; ++l) {
        if (!asEvent(pHandles[l])->isSignalled())
            return false;
    }
    return true;
}

quint32 waitForAny(unsigned long lCount, const HANDLE* pHandles, quint32 iMs)
{
    CEventRegistry& cRegistry = registry();
    CWinEventHandle cWaker(false, false, nullptr);
    {
        RegistryLock cLock(cRegistry.cMutex);
        const quint32 iFirst = firstSignalled(lCount, pHandles);
        if (iFirst != WAIT_TIMEOUT || iMs == 0)
            return iFirst;
        // Subscribing under the registry lock, which every SetEvent holds, loses no signal.
        for (unsigned long l = 0; l < lCount; ++l)
            asEvent(pHandles[l])->subscribe(&cWaker);
    }
    cWaker.wait(iMs);
    RegistryLock cLock(cRegistry.cMutex);
    // A handle that is signalled when the time runs out still counts.
    const quint32 iResult = firstSignalled(lCount, pHandles);
    for (unsigned long l = 0; l < lCount; ++l)
        asEvent(pHandles[l])->unSubscribe(&cWaker);
    return iResult;
}

quint32 waitForAll(unsigned long lCount, const HANDLE* pHandles, quint32 iMs)
{
    const quint32 iLimitMs = (iMs == 0 || iMs == INFINITE) ? s_iWaitAllLimitMs : iMs;
    const quint64 iDeadline = GetTickCount() + iLimitMs;
    for (;;) {
        {
            RegistryLock cLock(registry().cMutex);
            if (allSignalled(lCount, pHandles))
                return WAIT_OBJECT_0;
        }
        // Checked after the states, so handles that are all signalled at the deadline count.
        if (GetTickCount() >= iDeadline)
            return WAIT_TIMEOUT;
        CClock::sleepMs(1);
    }
}

} // namespace

CWinEventHandle::CWinEventHandle(bool bManualReset, bool bInitialState, const char* pszName)
    : m_bManualReset(bManualReset)
    , m_bSignalled(bInitialState)
    , m_sName(pszName ? pszName : "")
{
}

void CWinEventHandle::signal()
{
    RegistryLock cRegistryLock(registry().cMutex);
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        m_bSignalled = true;
        ++m_iGeneration;
        m_cCondition.notify_all();
    }
    for (CWinEventHandle* pSubscriber : m_cSubscribers)
        pSubscriber->signal();
}

void CWinEventHandle::pulse()
{
    signal();
}

void CWinEventHandle::reset()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bSignalled = false;
}

bool CWinEventHandle::isSignalled()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_bSignalled;
}

bool CWinEventHandle::wait()
{
    return wait(INFINITE);
}

bool CWinEventHandle::wait(quint32 iMs)
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    if (!m_bSignalled) {
        // A changed generation means a signal came and was consumed meanwhile.
        const quint32 iGeneration = m_iGeneration;
        const auto bWoken = [&] { return m_bSignalled || m_iGeneration != iGeneration; };
        if (iMs == INFINITE)
            m_cCondition.wait(cLock, bWoken);
        else if (!waitUntilClock(m_cCondition, cLock, CClock::nowNs() + iMs * s_iNsPerMs, bWoken))
            return false;
    }
    if (!m_bManualReset)
        m_bSignalled = false;
    return true;
}

void CWinEventHandle::subscribe(CWinEventHandle* pEvent)
{
    RegistryLock cLock(registry().cMutex);
    m_cSubscribers.insert(pEvent);
}

void CWinEventHandle::unSubscribe(CWinEventHandle* pEvent)
{
    RegistryLock cLock(registry().cMutex);
    m_cSubscribers.erase(pEvent);
}

bool CWinEventHandle::close()
{
    CEventRegistry& cRegistry = registry();
    RegistryLock cLock(cRegistry.cMutex);
    if (m_iOpenCount-- <= 1) {
        cRegistry.cEvents.erase(this);
        delete this;
    }
    return true;
}

HANDLE CreateEvent(void* pSecurity, int iManualReset, int iInitialState, const char* pszName)
{
    Q_UNUSED(pSecurity);
    CWinEventHandle* pEvent = new CWinEventHandle(iManualReset != 0, iInitialState != 0, pszName);
    CEventRegistry& cRegistry = registry();
    RegistryLock cLock(cRegistry.cMutex);
    cRegistry.cEvents.insert(pEvent);
    return pEvent;
}

HANDLE CreateEventA(void* pSecurity, int iManualReset, int iInitialState, const char* pszName)
{
    return CreateEvent(pSecurity, iManualReset, iInitialState, pszName);
}

HANDLE OpenEvent(unsigned long lAccess, int iInherit, const char* pszName)
{
    Q_UNUSED(lAccess);
    Q_UNUSED(iInherit);
    if (!pszName)
        return nullptr;
    CEventRegistry& cRegistry = registry();
    RegistryLock cLock(cRegistry.cMutex);
    for (CBaseHandle* pHandle : cRegistry.cEvents) {
        CWinEventHandle* pEvent = asEvent(pHandle);
        if (pEvent->m_sName == pszName) {
            ++pEvent->m_iOpenCount;
            return pEvent;
        }
    }
    return nullptr;
}

int CloseHandle(HANDLE pHandle)
{
    if (!pHandle)
        return 0;
    pHandle->close();
    return 1;
}

int SetEvent(HANDLE pHandle)
{
    if (!pHandle)
        return 0;
    asEvent(pHandle)->signal();
    return 1;
}

int ResetEvent(HANDLE pHandle)
{
    if (!pHandle)
        return 0;
    asEvent(pHandle)->reset();
    return 1;
}

int PulseEvent(HANDLE pHandle)
{
    if (!pHandle)
        return 0;
    asEvent(pHandle)->pulse();
    return 1;
}

quint32 WaitForSingleObject(HANDLE pHandle, quint32 iMs)
{
    if (!pHandle)
        return WAIT_FAILED;
    return pHandle->wait(iMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

quint32 WaitForMultipleObjects(unsigned long lCount, const HANDLE* pHandles, int iWaitAll, quint32 iMs)
{
    if (lCount > MAXIMUM_WAIT_OBJECTS)
        assertionFailed("numObj <= MAXIMUM_WAIT_OBJECTS");
    {
        RegistryLock cLock(registry().cMutex);
        for (unsigned long l = 0; l < lCount; ++l) {
            if (!isLiveEvent(pHandles[l]))
                assertionFailed("event");
        }
    }
    return iWaitAll ? waitForAll(lCount, pHandles, iMs) : waitForAny(lCount, pHandles, iMs);
}

quint64 GetTickCount()
{
    return CClock::nowNs() / s_iNsPerMs;
}

} // namespace winevent
