/*
 * Lists the connected sensors and passes the library's device-changed notification on to the
 * application. Counting rebuilds a shared list under the driver lock, and the information call
 * reads from it by index. Both the listing and the callback may open the library driver, and they
 * close it again when nothing needs it.
 */
#include "SessionTable.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <QByteArray>

#include <atomic>
#include <vector>

namespace {

constexpr int s_iMaxSensors = 32;
// Also the limit in copyText, so each buffer of a caller has to hold 128 bytes.
constexpr int s_iSensorTextSize = 128;

struct CSensorRow
{
    char szName[s_iSensorTextSize] = {};
    char szType[s_iSensorTextSize] = {};
    char szSerial[s_iSensorTextSize] = {};
};

// The connected sensors of the last listing; guarded by the driver lock.
struct CSensorList
{
    // Tells an empty listing from none at all.
    bool bListed = false;
    std::vector<CSensorRow> cRows;
};

CSensorList& sensorList()
{
    // Never deleted, so the list stays valid while static objects are destroyed at exit.
    static CSensorList* s_pList = new CSensorList;
    return *s_pList;
}

// Read on VkZrmLib's dispatcher thread without the driver lock.
std::atomic<VkZrmzDeviceChangedCallback> s_pDeviceChanged { nullptr };
std::atomic<quintptr> s_iDeviceChangedContext { 0 };

void forwardDeviceChanged(long /*lContext*/)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread clears it in
    // between.
    if (const VkZrmzDeviceChangedCallback pCallback = s_pDeviceChanged.load())
        pCallback(s_iDeviceChangedContext.load());
}

// Rebuilds the list; the caller holds the driver lock.
void listSensors()
{
    CDriverState& cState = driverState();
    CSensorList& cList = sensorList();
    cList.cRows.clear();
    cList.bListed = true;
    const bool bWasOpen = cState.bLibraryDriverOpen;
    if (!bWasOpen) {
        ZrmOpenDriver();
        cState.bLibraryDriverOpen = true;
    }
    long lCount = 0;
    if (ZrmLockDeviceList() == 0 && ZrmGetDeviceListLength(&lCount) == 0) {
        for (long lIndex = 0; lIndex < lCount && int(cList.cRows.size()) < s_iMaxSensors; ++lIndex) {
            CSensorRow cRow;
            long lConnected = 0;
            // Disconnected devices are skipped and do not count towards the limit, so rows differ
            // from library indexes: if device 0 is disconnected and device 1 connected, device 1
            // becomes row 0.
            if (ZrmGetDeviceInfo(lIndex, cRow.szName, cRow.szType, cRow.szSerial, &lConnected) == 0 && lConnected)
                cList.cRows.push_back(cRow);
        }
    }
    // A driver opened just for this listing is closed again, unless a registered device-changed
    // callback still needs it.
    if (!bWasOpen && !s_pDeviceChanged.load()) {
        ZrmCloseDriver();
        cState.bLibraryDriverOpen = false;
    }
}

void copyText(char* pszDestination, const char* pszText)
{
    if (pszDestination)
        qstrncpy(pszDestination, pszText, s_iSensorTextSize);
}

} // namespace

extern "C" {

qint32 vkzrmz_GetSensorCount(qint32 /*iSession*/, quint32* piCount)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    listSensors();
    if (piCount)
        *piCount = quint32(sensorList().cRows.size());
    return 0;
}

qint32 vkzrmz_GetSensorInfo(qint32 /*iSession*/, qint32 iIndex, char* pszName, char* pszType, char* pszSerial)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    CSensorList& cList = sensorList();
    // An existing list is not refreshed, so indexes keep matching the last count.
    if (!cList.bListed)
        listSensors();
    // Indexes start at 1: with three rows, 1 to 3 are valid and 0 and 4 are refused.
    if (iIndex < 1 || iIndex > qint32(cList.cRows.size()))
        return VKZRMZ_ERROR_PARAMETER2;
    const CSensorRow& cRow = cList.cRows[size_t(iIndex - 1)];
    copyText(pszName, cRow.szName);
    copyText(pszType, cRow.szType);
    copyText(pszSerial, cRow.szSerial);
    return 0;
}

qint32 vkzrmz_status_setDeviceChangedCallback(VkZrmzDeviceChangedCallback pCallback, quintptr iContext)
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cDriverMutex);
    if (pCallback) {
        if (!cState.bLibraryDriverOpen) {
            const long lStatus = ZrmOpenDriver();
            if (lStatus != 0)
                return qint32(lStatus);
            cState.bLibraryDriverOpen = true;
        }
        const long lStatus = ZrmSetNotifyCallbackDeviceChanged(forwardDeviceChanged, 0);
        if (lStatus != 0)
            return qint32(lStatus);
    } else {
        const long lStatus = ZrmSetNotifyCallbackDeviceChanged(nullptr, 0);
        if (lStatus != 0)
            return qint32(lStatus);
    }
    // The context is stored before the pointer, so the dispatcher thread does not see a new
    // callback without its context.
    s_iDeviceChangedContext.store(iContext);
    s_pDeviceChanged.store(pCallback);
    // Open sessions share the library driver, so it is closed only when none is left.
    if (!pCallback && cState.bLibraryDriverOpen && OpenSessionCount() == 0) {
        ZrmCloseDriver();
        cState.bLibraryDriverOpen = false;
    }
    return 0;
}

qint32 vkzrmz_status_driverOpenState(quint16* pbOpen)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    if (pbOpen)
        *pbOpen = driverState().bLibraryDriverOpen ? 1 : 0;
    return 0;
}

} // extern "C"
