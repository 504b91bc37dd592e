/*
 * Holds the table that turns session numbers into records and library handles into channels,
 * together with the driver-wide timeout. Lookups and changes take the table lock themselves; since
 * it is recursive, they may call each other and be called with it already held. The table stores
 * plain pointers and never frees a record, which is left to the code that closes sessions.
 */
#include "SessionTable.h"

#include "SessionRecord.h"

#include <atomic>

namespace {

constexpr quint32 s_iDefaultTimeoutMs = 25000;

// Atomic, so the timeout can be read and changed without any of the driver's locks.
std::atomic<quint32> s_iTimeoutMs{s_iDefaultTimeoutMs};

bool isNumberInRange(qint32 iNumber)
{
    return iNumber >= 1 && iNumber <= s_iSessionCount;
}

} // namespace

CDriverState& driverState()
{
    static CDriverState* s_pState = new CDriverState;
    return *s_pState;
}

quint32 driverTimeoutMs()
{
    return s_iTimeoutMs.load();
}

void setDriverTimeoutMs(quint32 iMs)
{
    s_iTimeoutMs.store(iMs);
}

CSessionRecord* FindSession(qint32 iSession)
{
    if (!isNumberInRange(iSession))
        return nullptr;
    CDriverState& cState = driverState();
    // The lock covers the lookup alone. A caller that needs the record to stay in the table
    // afterwards must hold the table lock around the call or use CSessionLock.
    CRecursiveLock cLock(cState.cTableMutex);
    return cState.apSessions[iSession - 1];
}

bool CheckSession(qint32 iSession)
{
    return FindSession(iSession) != nullptr;
}

bool CheckChannel(qint32 iSession, qint32 iChannel)
{
    // Tested before the record is asked, so channel numbers outside 1 to 32 never reach it.
    if (iChannel < 1 || iChannel > s_iMaxChannels)
        return false;
    // Held over both steps, so the session cannot leave the table between being found and being
    // asked for its sensor.
    CRecursiveLock cLock(driverState().cTableMutex);
    const CSessionRecord* pSession = FindSession(iSession);
    return pSession && pSession->holdsSensor(iChannel);
}

qint32 SessionNumber(const CSessionRecord* pSession)
{
    // Without this test, null would match the first empty slot and give a false number.
    if (!pSession)
        return 0;
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    for (int i = 0; i < s_iSessionCount; ++i) {
        if (cState.apSessions[i] == pSession)
            return i + 1;
    }
    return 0;
}

CChannelRecord* FindChannelRecord(long lHandle, int* piChannel, qint32* piSession)
{
    if (lHandle == 0)
        return nullptr;
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    for (int i = 0; i < s_iSessionCount; ++i) {
        CSessionRecord* pSession = cState.apSessions[i];
        const int iChannel = pSession ? pSession->channelOfHandle(lHandle) : 0;
        // Zero stands for an empty slot as well as for a session without this handle. The output
        // values are written only on a match.
        if (iChannel == 0)
            continue;
        if (piChannel)
            *piChannel = iChannel;
        if (piSession)
            *piSession = i + 1;
        return pSession->channel(iChannel);
    }
    return nullptr;
}

qint32 AddSessionNode(CSessionRecord* pSession)
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    // Adding a record twice gives the same number again instead of a second slot.
    if (const qint32 iExisting = SessionNumber(pSession))
        return iExisting;
    for (int i = 0; i < s_iSessionCount; ++i) {
        // The lowest free slot is taken, so numbers are used again: with sessions 1, 2 and 3 open,
        // closing 2 makes the next one 2.
        if (!cState.apSessions[i]) {
            cState.apSessions[i] = pSession;
            return i + 1;
        }
    }
    return 0;
}

void RemoveSessionNode(const CSessionRecord* pSession)
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    // The loop variable is a reference to the slot, so the assignment changes the table and not a
    // copy.
    for (CSessionRecord*& pSlot : cState.apSessions) {
        if (pSlot == pSession)
            pSlot = nullptr;
    }
}

void DiscardAllSessions()
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    for (CSessionRecord*& pSlot : cState.apSessions)
        pSlot = nullptr;
}

int OpenSessionCount()
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cTableMutex);
    int iCount = 0;
    for (const CSessionRecord* pSlot : cState.apSessions)
        iCount += pSlot ? 1 : 0;
    return iCount;
}

void SetChannelSlot(CSessionRecord* pSession, int iChannel, long lHandle, CChannelRecord* pRecord)
{
    CRecursiveLock cTableLock(driverState().cTableMutex);
    CRecursiveLock cSessionLock(pSession->cMutex);
    // The old handle and record are overwritten without being closed or freed, so a caller that
    // empties a channel must fetch both first.
    pSession->handle(iChannel) = lHandle;
    pSession->channel(iChannel) = pRecord;
}

CSessionLock::CSessionLock(qint32 iSession)
{
    // Held until the session lock is taken, so the record cannot leave the table between lookup
    // and locking. It is released when the constructor ends, while the session lock stays with the
    // object. For an unknown number no session lock is held.
    CRecursiveLock cTableLock(driverState().cTableMutex);
    m_pSession = FindSession(iSession);
    if (m_pSession)
        m_cLock = CRecursiveLock(m_pSession->cMutex);
}
