#include "CClock.h"
#include "LibraryCallbacks.h"
#include "LibraryDriver.h"
#include "SensorList.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

// A record leaves the session table (or its channel slot) before its sensor's
// library session is closed: the library runs its callbacks with its own
// locks held, so once a close call into the library has returned, no callback
// is still at work on the record, and no later one can find it.

namespace {

// Time for the callbacks that saw the session event still signalled.
constexpr qint64 s_iCloseGraceMs = 100;

void closeLibrarySession(long lHandle)
{
    ZrmEmptyAllBuffers(lHandle);
    ZrmCloseSensor(lHandle);
}

// Once no session is left, the sensor list goes and the library driver closes
// unless the device-change callback needs it.
void releaseDriverWhenNoSession()
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    if (OpenSessionCount() != 0)
        return;
    FreeSensorList();
    CloseLibraryDriverWhenIdle();
}

qint32 closeSession(qint32 iSession)
{
    CSessionRecord* pSession = nullptr;
    {
        // An opening registers the callbacks under the driver lock once its
        // session is in the table, so the count and the unregistration must
        // not let one slip in between them.
        CRecursiveLock cDriverLock(driverState().cDriverMutex);
        bool bLast = false;
        {
            CRecursiveLock cTableLock(driverState().cTableMutex);
            pSession = FindSession(iSession);
            if (!pSession)
                return VKZRMZ_ERROR_PARAMETER1;
            CRecursiveLock cSessionLock(pSession->cMutex);
            RemoveSessionNode(pSession);
            bLast = OpenSessionCount() == 0;
            winevent::ResetEvent(pSession->hEvent);
        }
        if (bLast)
            UnregisterLibraryCallbacks();
    }
    CClock::sleepMs(s_iCloseGraceMs);
    for (int i = 1; i <= s_iMaxChannels; ++i) {
        if (pSession->holdsSensor(i))
            closeLibrarySession(pSession->handle(i));
    }
    for (int i = 1; i <= s_iMaxChannels; ++i)
        delete pSession->channel(i);
    // Closes the session event and the events left in the wait table.
    delete pSession;
    releaseDriverWhenNoSession();
    return 0;
}

} // namespace

qint32 vkzrmz_CloseSensor(qint32 iSession, qint32 iChannel)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    const qint32 iReset = vkzrmz_WriteCommand(iSession, iChannel, "*RST", nullptr);
    CSessionRecord* pSession = nullptr;
    long lHandle = 0;
    CChannelRecord* pChannel = nullptr;
    {
        CRecursiveLock cTableLock(driverState().cTableMutex);
        pSession = FindSession(iSession);
        if (!pSession || !pSession->holdsSensor(iChannel))
            return 0;
        lHandle = pSession->handle(iChannel);
        pChannel = pSession->channel(iChannel);
        SetChannelSlot(pSession, iChannel, 0, nullptr);
    }
    closeLibrarySession(lHandle);
    delete pChannel;
    {
        CSessionLock cLock(iSession);
        if (cLock.session())
            SetChannelCondition(*pSession, RegSensorPresent, iChannel, false);
    }
    return iReset == VKZRMZ_LIBRARY_DISCONNECTED ? iReset : 0;
}

qint32 vkzrmz_close(qint32 iSession)
{
    if (iSession != 0)
        return closeSession(iSession);
    // Every open session is closed, so that none of its sensors stays open.
    for (int i = 1; i <= s_iSessionCount; ++i) {
        if (CheckSession(i))
            closeSession(i);
    }
    releaseDriverWhenNoSession();
    return 0;
}
