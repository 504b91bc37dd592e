#pragma once

#include <QtGlobal>

#include <mutex>

struct CChannelRecord;
struct CSessionRecord;

// Session numbers run from 1 to this.
constexpr int s_iSessionCount = 32;

// The driver-wide state: the table of the sessions and the two global
// locks. Lock order: driver lock, table lock, a session's lock, a channel's
// lock; no driver lock is held while a caller waits for a sensor. VkZrmLib
// runs the callbacks, which take the table, session and channel locks, under
// its own locks, so none of those three is held while calling into VkZrmLib.
//
// The state lives for the whole process and is never destroyed, so that a
// library callback that runs while the process exits finds its locks intact.
struct CDriverState
{
    // Guards opening and closing VkZrmLib's driver.
    std::recursive_mutex cDriverMutex;
    // Guards the session table and the lifetime of the records in it.
    std::recursive_mutex cTableMutex;
    CSessionRecord* apSessions[s_iSessionCount] = {};
    // Set while this driver holds VkZrmLib's driver open; guarded by the driver lock.
    bool bLibraryDriverOpen = false;
};

CDriverState& driverState();

using CRecursiveLock = std::unique_lock<std::recursive_mutex>;

// How long the command paths wait for a receipt or an answer, in milliseconds.
quint32 driverTimeoutMs();
void setDriverTimeoutMs(quint32 iMs);

// True when the number is 1 to 32 and its slot holds a session.
bool CheckSession(qint32 iSession);
// True when the session exists and the channel (1 to 32) holds a sensor.
bool CheckChannel(qint32 iSession, qint32 iChannel);
// The session of that number, or null; looked up under the table lock.
CSessionRecord* FindSession(qint32 iSession);
// The number of the first slot that holds the record, or 0.
qint32 SessionNumber(const CSessionRecord* pSession);
// The channel record whose channel holds the library handle, searching the
// sessions in slot order; with its channel and session numbers when asked.
CChannelRecord* FindChannelRecord(long lHandle, int* piChannel = nullptr, qint32* piSession = nullptr);
// Puts the record into the slot that holds it already or the first empty one;
// its session number, or 0 when all 32 slots are taken.
qint32 AddSessionNode(CSessionRecord* pSession);
// Empties every slot that holds the record.
void RemoveSessionNode(const CSessionRecord* pSession);
// Empties all 32 slots without freeing the records.
void DiscardAllSessions();
int OpenSessionCount();
// Fills or empties one channel of a session under the table and session locks,
// so that the lookups of the library callbacks see either state whole.
void SetChannelSlot(CSessionRecord* pSession, int iChannel, long lHandle, CChannelRecord* pRecord);

// The session of a number with its lock held: the table lock is taken for the
// lookup and released once the session lock is held.
class CSessionLock
{
public:
    explicit CSessionLock(qint32 iSession);

    CSessionLock(const CSessionLock&) = delete;
    CSessionLock& operator=(const CSessionLock&) = delete;

    // Null when the session is not open.
    CSessionRecord* session() const { return m_pSession; }

private:
    CSessionRecord* m_pSession = nullptr;
    CRecursiveLock m_cLock;
};
