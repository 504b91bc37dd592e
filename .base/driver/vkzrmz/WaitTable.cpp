/*
 * Lets a driver call sleep until sensors answer, with the session's wait table as the meeting
 * point. RegisterWaitEvents fills entries, signallers find them by handle, group and parameter,
 * and AwaitWaitEvents or UnregisterWaitEvents closes them. The table is changed under the session
 * lock, but the wait itself runs without it, so that a signaller can take the lock. A registered
 * set must end in one of the two releasing calls, since nothing else here frees its entries.
 */
#include "WaitTable.h"

#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include <cstdio>

using namespace winevent;

namespace {

// Whether an entry released was ended by its sensor's removal.
bool releaseEntries(CSessionRecord& cSession, const HANDLE* pahHandles, int iCount)
{
    bool bSensorGone = false;
    for (int i = 0; i < iCount; ++i) {
        for (CWaitEntry& cEntry : cSession.acWaitTable) {
            if (cEntry.hEvent && cEntry.hEvent == pahHandles[i]) {
                bSensorGone = bSensorGone || cEntry.bSensorGone;
                CloseHandle(cEntry.hEvent);
                cEntry = CWaitEntry();
            }
        }
    }
    return bSensorGone;
}

} // namespace

qint32 CreateWaitEvent(CSessionRecord& cSession, long lHandle, quint16 iGroup, quint16 iParameter, HANDLE* phEvent)
{
    if (cSession.channelOfHandle(lHandle) == 0)
        return VKZRMZ_ERROR_INVALID_VALUE;
    for (CWaitEntry& cEntry : cSession.acWaitTable) {
        if (cEntry.hEvent)
            continue;
        char szName[64];
        std::snprintf(szName, sizeof(szName), "event_%ld_%d_%d", lHandle, int(iGroup), int(iParameter));
        // Manual reset keeps an early event set until the last one of a wait for all has come.
        HANDLE hEvent = CreateEventA(nullptr, 1, 0, szName);
        if (!hEvent)
            return VKZRMZ_ERROR_REGISTER_EVENT;
        cEntry.lHandle = lHandle;
        cEntry.iGroup = iGroup;
        cEntry.iParameter = iParameter;
        cEntry.hEvent = hEvent;
        *phEvent = hEvent;
        return 0;
    }
    return VKZRMZ_ERROR_MAX_REGISTER_EVENTS;
}

qint32 RegisterWaitEvents(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter, HANDLE* pahHandles,
                          int* piCount)
{
    *piCount = 0;
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    const int iFirst = iChannel == -1 ? 1 : iChannel;
    const int iLast = iChannel == -1 ? s_iMaxChannels : iChannel;
    int iCount = 0;
    for (int i = iFirst; i <= iLast; ++i) {
        // A channel number out of range is skipped like an empty channel, giving status 0 and a
        // count of 0.
        if (i < 1 || i > s_iMaxChannels || !pSession->holdsSensor(i))
            continue;
        const qint32 iStatus = CreateWaitEvent(*pSession, pSession->handle(i), iGroup, iParameter, &pahHandles[iCount]);
        if (iStatus != 0) {
            // iCount leaves out the failed event: if the third fails, handles 0 and 1 are
            // released.
            releaseEntries(*pSession, pahHandles, iCount);
            return iStatus;
        }
        ++iCount;
    }
    *piCount = iCount;
    return 0;
}

qint32 UnregisterWaitEvents(qint32 iSession, const HANDLE* pahHandles, int iCount)
{
    CSessionLock cLock(iSession);
    if (!cLock.session())
        return VKZRMZ_ERROR_PARAMETER1;
    releaseEntries(*cLock.session(), pahHandles, iCount);
    return 0;
}

qint32 AwaitWaitEvents(qint32 iSession, const CWaitHandles& cHandles, quint32 iTimeoutMs, qint32 iTimeoutStatus)
{
    // With no handles the wait for all succeeds at once. A time-out of 0 merely polls a single
    // event, but stands for 24 hours with several.
    const quint32 iWait = cHandles.iCount == 1
                              ? WaitForSingleObject(cHandles.ahHandles[0], iTimeoutMs)
                              : WaitForMultipleObjects(cHandles.iCount, cHandles.ahHandles, 1, iTimeoutMs);
    qint32 iRelease = VKZRMZ_ERROR_PARAMETER1;
    bool bSensorGone = false;
    {
        CSessionLock cLock(iSession);
        if (cLock.session()) {
            bSensorGone = releaseEntries(*cLock.session(), cHandles.ahHandles, cHandles.iCount);
            iRelease = 0;
        }
    }
    // A removal sets the event too, so the wait itself looks successful; the flag has to be tested
    // first.
    if (bSensorGone)
        return VKZRMZ_LIBRARY_DISCONNECTED;
    return iWait == WAIT_TIMEOUT ? iTimeoutStatus : iRelease;
}

void EndWaitsOfRemovedSensor(CSessionRecord& cSession, long lHandle)
{
    for (CWaitEntry& cEntry : cSession.acWaitTable) {
        if (cEntry.hEvent && cEntry.lHandle == lHandle) {
            cEntry.bSensorGone = true;
            SetEvent(cEntry.hEvent);
        }
    }
}

void SignalWaitEntries(CSessionRecord& cSession, long lHandle, quint16 iGroup, quint16 iParameter)
{
    for (CWaitEntry& cEntry : cSession.acWaitTable) {
        // The loop does not stop at a match, because two calls waiting for the same command have
        // an entry and event each.
        if (cEntry.hEvent && cEntry.lHandle == lHandle && cEntry.iGroup == iGroup && cEntry.iParameter == iParameter)
            SetEvent(cEntry.hEvent);
    }
}
