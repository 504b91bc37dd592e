#include "LibraryCallbacks.h"
#include "LibraryDriver.h"
#include "MemTrace.h"
#include "SessionRecord.h"
#include "SessionSetup.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

#include <cstdio>
#include <cstring>

using namespace winevent;

namespace {

constexpr unsigned long s_lAttributeLocal = 0x3FFF0010UL;
constexpr unsigned long s_lAttributeLongDistance = 0x3FFF0011UL;
constexpr int s_iErrorLines = 256;
constexpr int s_iErrorLineSize = 128;

// How an opening differs between the driver's own calls and the device layer's.
struct COpening
{
    bool bLongDistance = false;
    // The device layer's opening: always a new session for the handle, and a
    // failed opening closes the library session without emptying its queues.
    bool bDeviceLayer = false;
};

// What an opening has made so far, undone by its error path.
class COpeningState
{
public:
    explicit COpeningState(CRecursiveLock& cDriverLock) : m_cDriverLock(cDriverLock) {}

    qint32 fail(qint32 iStatus, const COpening& cHow, quint32* piSession);

    long lHandle = 0;
    CSessionRecord* pSession = nullptr;
    CChannelRecord* pChannel = nullptr;

private:
    CRecursiveLock& m_cDriverLock;
};

qint32 COpeningState::fail(qint32 iStatus, const COpening& cHow, quint32* piSession)
{
    TraceMem("Error handling");
    // The count and the unregistration run under the driver lock, so that an
    // opening on another thread cannot register its callbacks in between.
    if (!m_cDriverLock.owns_lock())
        m_cDriverLock.lock();
    TraceMem("Resetting events...");
    if (pSession) {
        // Out of the table first, so that no callback finds the session any more.
        RemoveSessionNode(pSession);
        ResetEvent(pSession->hEvent);
    }
    if (OpenSessionCount() == 0)
        UnregisterLibraryCallbacks();
    m_cDriverLock.unlock();
    if (lHandle) {
        if (!cHow.bDeviceLayer)
            ZrmEmptyAllBuffers(lHandle);
        // Also waits for a callback that is still at work on the records.
        ZrmCloseSensor(lHandle);
        TraceMem("ZrmCloseSensor() done");
    }
    *piSession = 0;
    TraceMem("Clearing session information...");
    delete pChannel;
    TraceMem("Clearing main session...");
    delete pSession;
    TraceMem("CloseHandle() [=Event] done");
    TraceMem("ERR: returning status 0x%08x", unsigned(iStatus));
    return iStatus;
}

// What the sensor sent before its channel was in the table and the callbacks
// were registered: a late result of an earlier session, delivered once the
// library reads again. Its notification found no channel, and a result left
// queued would make every later notification file the one before its own, so
// that each answer came a step late. Nothing of this session has been asked
// yet, so all that is queued goes.
void dropEarlierResults(long lHandle)
{
    ZrmEmptyAllBuffers(lHandle);
    TraceMem("ZrmEmptyAllBuffers() done");
}

CSessionRecord* newSessionRecord(long lHandle)
{
    CSessionRecord* pSession = new CSessionRecord;
    TraceMem("InitializeCriticalSection( pmain_session->cs ) done");
    char szName[64];
    std::snprintf(szName, sizeof(szName), "ZrmDriverSession_%p", static_cast<void*>(pSession));
    pSession->hEvent = CreateEventA(nullptr, 1, 1, szName);
    SetEvent(pSession->hEvent);
    TraceMem("SetEvent() done");
    pSession->handle(1) = lHandle;
    return pSession;
}

qint32 openSession(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession,
                   const COpening& cHow)
{
    TraceMem("(Rsc=%s, ID=%d, Reset=%d, LongDist=%d )", pszResource ? pszResource : "", int(bIdQuery), int(bReset),
             int(cHow.bLongDistance));
    CDriverState& cState = driverState();
    if (bIdQuery > 1)
        return VKZRMZ_ERROR_PARAMETER2;
    if (bReset > 1)
        return VKZRMZ_ERROR_PARAMETER3;
    if (!piSession)
        return VKZRMZ_ERROR_PARAMETER4;

    CRecursiveLock cDriverLock(cState.cDriverMutex);
    COpeningState cMade(cDriverLock);
    if (!cState.bLibraryDriverOpen) {
        const long lStatus = OpenLibraryDriver();
        TraceMem("ZrmOpenDriver() returns 0x%08x", unsigned(lStatus));
        if (lStatus != 0)
            return cMade.fail(qint32(lStatus), cHow, piSession);
    }
    // The library answers this request with an error, which is of no concern.
    const long lAttribute = ZrmSetAttribute(0, cHow.bLongDistance ? s_lAttributeLongDistance : s_lAttributeLocal, 0);
    TraceMem("ZrmSetAttribute() returns 0x%08x", unsigned(lAttribute));

    const long lOpen = ZrmOpenSensor(pszResource, &cMade.lHandle);
    TraceMem("ZrmOpenSensor( %s ) returns 0x%08x, session = 0x%08x", pszResource ? pszResource : "",
             unsigned(lOpen), unsigned(cMade.lHandle));
    if (lOpen != 0) {
        cMade.lHandle = 0;
        return cMade.fail(qint32(lOpen), cHow, piSession);
    }
    qint32 iOpenAlready = 0;
    if (!cHow.bDeviceLayer && FindChannelRecord(cMade.lHandle, nullptr, &iOpenAlready)) {
        *piSession = quint32(iOpenAlready);
        cDriverLock.unlock();
        TraceMem("OK: opened an already open sensor");
        return 0;
    }

    cMade.pSession = newSessionRecord(cMade.lHandle);
    cMade.pChannel = NewChannelRecord(cMade.pSession);
    const qint32 iSession = AddSessionNode(cMade.pSession);
    TraceMem("AddSessionNode() done");
    *piSession = quint32(iSession);
    TraceMem("N2V() InstrSession returns %d", iSession);
    qint32 iStatus = MarkBasicRows(*cMade.pChannel);
    if (iStatus != 0)
        return cMade.fail(iStatus, cHow, piSession);
    TraceMem("vkzrmz_InitializeRegisters() returns 0x%08x",
             unsigned(vkzrmz_InitializeRegisters(*cMade.pSession)));
    SetChannelSlot(cMade.pSession, 1, cMade.lHandle, cMade.pChannel);
    const long lCallbacks = RegisterLibraryCallbacks();
    if (lCallbacks != 0)
        return cMade.fail(qint32(lCallbacks), cHow, piSession);
    cDriverLock.unlock();
    dropEarlierResults(cMade.lHandle);

    TraceMem("Sending *IDN...");
    iStatus = IdentifyChannel(iSession, 1, *cMade.pChannel, bIdQuery == 1);
    if (iStatus < 0)
        return cMade.fail(iStatus, cHow, piSession);
    if (bReset == 1) {
        iStatus = ResetChannel(iSession, 1);
        TraceMem("vkzrmz_chan_reset() returns 0x%08x", unsigned(iStatus));
    } else {
        iStatus = vkzrmz_defaultInstrSetup(iSession, 1);
        TraceMem("vkzrmz_defaultInstrSetup() returns 0x%08x", unsigned(iStatus));
    }
    if (iStatus < 0)
        return cMade.fail(iStatus, cHow, piSession);
    iStatus = vkzrmz_checkStatus(iSession);
    TraceMem("vkzrmz_checkStatus() returns 0x%08x", unsigned(iStatus));
    if (iStatus < 0)
        return cMade.fail(iStatus, cHow, piSession);
    {
        CRecursiveLock cLock(cMade.pSession->cMutex);
        SetChannelCondition(*cMade.pSession, RegSensorPresent, 1, true);
    }
    TraceMem("vkzrmz_SetBitInRegisters() returns 0x%08x", 0u);
    AddSessionNode(cMade.pSession);
    TraceMem("OK: returning status 0x%08x", 0u);
    return 0;
}

// Undoes a failed addition of a sensor to a channel.
qint32 dropAddedSensor(CSessionRecord* pSession, int iChannel, long lHandle, CChannelRecord* pChannel,
                       qint32 iStatus)
{
    SetChannelSlot(pSession, iChannel, 0, nullptr);
    ZrmEmptyAllBuffers(lHandle);
    ZrmCloseSensor(lHandle);
    delete pChannel;
    return iStatus;
}

} // namespace

qint32 vkzrmz_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession)
{
    return openSession(pszResource, bIdQuery, bReset, piSession, COpening());
}

qint32 vkzrmz_init_long_distance(quint16 bIdQuery, quint16 bReset, const char* pszResource, quint32* piSession)
{
    COpening cHow;
    cHow.bLongDistance = true;
    return openSession(pszResource, bIdQuery, bReset, piSession, cHow);
}

qint32 vkzrmz_lma_init(const char* pszResource, quint16 bIdQuery, quint16 bReset, quint32* piSession,
                       char pszErrorLines[256][128])
{
    if (pszErrorLines)
        std::memset(pszErrorLines, 0, size_t(s_iErrorLines) * s_iErrorLineSize);
    COpening cHow;
    cHow.bDeviceLayer = true;
    return openSession(pszResource, bIdQuery, bReset, piSession, cHow);
}

qint32 vkzrmz_AddSensor(qint32 iSession, qint32 iChannel, const char* pszResource, quint16 bIdQuery, quint16 bReset)
{
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    if (iChannel < 2 || iChannel > s_iMaxChannels - 1)
        return VKZRMZ_ERROR_PARAMETER2;
    if (bIdQuery > 1)
        return VKZRMZ_ERROR_PARAMETER4;
    if (bReset > 1)
        return VKZRMZ_ERROR_PARAMETER5;
    if (CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_SENSOR_ASSIGNED_TO_CHANNEL;
    long lHandle = 0;
    const long lOpen = ZrmOpenSensor(pszResource, &lHandle);
    if (lOpen != 0)
        return qint32(lOpen);
    {
        CSessionLock cLock(iSession);
        if (!cLock.session())
            return VKZRMZ_ERROR_PARAMETER1;
        if (pSession->channelOfHandle(lHandle) != 0)
            return VKZRMZ_ERROR_SENSOR_ASSIGNED_TO_CHANNEL;
    }
    CChannelRecord* pChannel = NewChannelRecord(pSession);
    qint32 iStatus = MarkBasicRows(*pChannel);
    if (iStatus != 0) {
        delete pChannel;
        ZrmCloseSensor(lHandle);
        return iStatus;
    }
    SetChannelSlot(pSession, iChannel, lHandle, pChannel);
    dropEarlierResults(lHandle);
    iStatus = IdentifyChannel(iSession, iChannel, *pChannel, bIdQuery == 1);
    if (iStatus < 0)
        return dropAddedSensor(pSession, iChannel, lHandle, pChannel, iStatus);
    iStatus = vkzrmz_defaultInstrSetup(iSession, iChannel);
    if (iStatus >= 0)
        iStatus = vkzrmz_checkStatus(iSession);
    if (iStatus < 0)
        return dropAddedSensor(pSession, iChannel, lHandle, pChannel, iStatus);
    CSessionLock cLock(iSession);
    if (cLock.session())
        SetChannelCondition(*pSession, RegSensorPresent, iChannel, true);
    return 0;
}
