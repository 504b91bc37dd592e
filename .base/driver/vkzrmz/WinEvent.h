#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>

// Windows-style event objects on POSIX threads, for the driver's waits on
// receipts and results. The calls keep their Windows names and results; they
// live in a namespace of their own so that none of them can clash with a
// library that exports the same names.
//
// Time-outs are milliseconds of the program clock (CClock), so that the time
// seam of the tests also governs them.
namespace winevent {

constexpr quint32 INFINITE = 0xFFFFFFFFu;
constexpr quint32 WAIT_OBJECT_0 = 0;
constexpr quint32 WAIT_TIMEOUT = 258;
constexpr quint32 WAIT_FAILED = 0xFFFFFFFFu;
constexpr quint32 MAXIMUM_WAIT_OBJECTS = 32;

class CBaseHandle
{
public:
    virtual ~CBaseHandle() = default;
    virtual bool wait(quint32 iMs) = 0;
    virtual bool close() = 0;
};

using HANDLE = CBaseHandle*;

class CWinEventHandle : public CBaseHandle
{
public:
    CWinEventHandle(bool bManualReset, bool bInitialState, const char* pszName);
    ~CWinEventHandle() override = default;

    CWinEventHandle(const CWinEventHandle&) = delete;
    CWinEventHandle& operator=(const CWinEventHandle&) = delete;

    // Sets the state, wakes every waiter and then signals the subscribers.
    void signal();
    // The same as signal(): the event stays signalled.
    void pulse();
    void reset();
    bool wait();
    // True when the event was signalled within iMs (INFINITE: no limit); an
    // auto-reset event is cleared by a successful wait. A signal that is there
    // when the time runs out still counts.
    bool wait(quint32 iMs) override;
    void subscribe(CWinEventHandle* pEvent);
    void unSubscribe(CWinEventHandle* pEvent);
    // Gives back one handle; the last one removes the event from the registry
    // and destroys it.
    bool close() override;

    bool isSignalled();
    const std::string& name() const { return m_sName; }

private:
    friend HANDLE OpenEvent(unsigned long, int, const char*);

    std::mutex m_cMutex;
    std::condition_variable m_cCondition;
    const bool m_bManualReset;
    bool m_bSignalled;
    quint32 m_iGeneration = 0;
    // Guarded by the registry lock, like the subscriber set.
    int m_iOpenCount = 1;
    const std::string m_sName;
    std::set<CWinEventHandle*> m_cSubscribers;
};

// Every call makes a new event, also for a name that exists already.
HANDLE CreateEvent(void* pSecurity, int iManualReset, int iInitialState, const char* pszName);
HANDLE CreateEventA(void* pSecurity, int iManualReset, int iInitialState, const char* pszName);
// The first live event with exactly that name, with one more handle open on it.
HANDLE OpenEvent(unsigned long lAccess, int iInherit, const char* pszName);
int CloseHandle(HANDLE pHandle);
int SetEvent(HANDLE pHandle);
int ResetEvent(HANDLE pHandle);
int PulseEvent(HANDLE pHandle);
quint32 WaitForSingleObject(HANDLE pHandle, quint32 iMs);
// Wait for any: the index of the first signalled handle (states unchanged).
// Wait for all: 0 once every handle is signalled; a time-out of 0 or INFINITE
// stands for 24 hours. 258 on time-out. More than MAXIMUM_WAIT_OBJECTS handles,
// or a handle that is no live event, stops the program.
quint32 WaitForMultipleObjects(unsigned long lCount, const HANDLE* pHandles, int iWaitAll, quint32 iMs);
// Milliseconds of the program's monotonic clock.
quint64 GetTickCount();

} // namespace winevent
