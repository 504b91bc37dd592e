/*
 * Keeps a list of the connected sensors for callers that ask for their number and then for each
 * one by index, and relays the library's device-change notification to one installed callback. A
 * count request rebuilds the list, while an information request reads the stored one and builds it
 * only when there is none. The driver lock guards the list; the callback and its context are
 * atomics because the notification arrives without that lock.
 */
#include "SensorList.h"

#include "LibraryDriver.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <QByteArray>

#include <atomic>
#include <new>
#include <vector>

namespace {

constexpr int s_iMaxSensors = 32;

struct CSensorRow
{
    char szName[s_iSensorTextSize] = {};
    char szType[s_iSensorTextSize] = {};
    char szSerial[s_iSensorTextSize] = {};
};

// The connected sensors of the last listing; guarded by the driver lock.
struct CSensorList
{
    bool bListed = false;
    std::vector<CSensorRow> cRows;
};

CSensorList& sensorList()
{
    // Allocated once and never deleted, so the list stays usable while the process exits.
    static CSensorList* s_pList = new CSensorList;
    return *s_pList;
}

// Read on VkZrmLib's dispatcher thread without the driver lock.
std::atomic<VkZrmzDeviceChangedCallback> s_pDeviceChanged { nullptr };
std::atomic<quintptr> s_iDeviceChangedContext { 0 };

void forwardDeviceChanged(long /*lContext*/)
{
    // The pointer is loaded once into a local, so a removal between the test and the call cannot
    // turn it into null.
    if (const VkZrmzDeviceChangedCallback pCallback = s_pDeviceChanged.load())
        pCallback(s_iDeviceChangedContext.load());
}

// Rebuilds the list; the caller holds the driver lock. False when no list
// could be made.
bool listSensors()
{
    CSensorList& cList = sensorList();
    cList.bListed = false;
    cList.cRows.clear();
    try {
        // Room for the largest list is taken here, so the push_back calls below never allocate for
        // the vector.
        cList.cRows.reserve(s_iMaxSensors);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // From here on the list counts as made: when the library refuses below, the result is an empty
    // list and success, not an error.
    cList.bListed = true;
    const CLibraryDriverUse cDriver;
    long lCount = 0;
    if (ZrmLockDeviceList() != 0 || ZrmGetDeviceListLength(&lCount) != 0)
        return true;
    // Disconnected devices take no row, so row numbers can differ from library indexes: with
    // devices 0, 1 and 2 and device 1 disconnected, device 2 becomes the second row.
    for (long lIndex = 0; lIndex < lCount && int(cList.cRows.size()) < s_iMaxSensors; ++lIndex) {
        CSensorRow cRow;
        long lConnected = 0;
        if (ZrmGetDeviceInfo(lIndex, cRow.szName, cRow.szType, cRow.szSerial, &lConnected) == 0 && lConnected)
            cList.cRows.push_back(cRow);
    }
    return true;
}

} // namespace

void CopySensorText(char* pszDestination, const char* pszText)
{
    if (pszDestination)
        qstrncpy(pszDestination, pszText, s_iSensorTextSize);
}

bool DeviceChangedCallbackInstalled()
{
    return s_pDeviceChanged.load() != nullptr;
}

void FreeSensorList()
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    CSensorList& cList = sensorList();
    cList.bListed = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<CSensorRow>().swap(cList.cRows);
}

extern "C" {

qint32 vkzrmz_GetSensorCount(qint32 /*iSession*/, quint32* piCount)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    const bool bListed = listSensors();
    if (piCount)
        *piCount = quint32(sensorList().cRows.size());
    return bListed ? 0 : VKZRMZ_ERROR_INVALID_VALUE;
}

qint32 vkzrmz_GetSensorInfo(qint32 /*iSession*/, qint32 iIndex, char* pszName, char* pszType, char* pszSerial)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    CSensorList& cList = sensorList();
    if (!cList.bListed && !listSensors())
        return VKZRMZ_ERROR_INVALID_VALUE;
    // Callers count from 1, so index 1 reads row 0, and index 0 or one past the last row is
    // refused.
    if (iIndex < 1 || iIndex > qint32(cList.cRows.size()))
        return VKZRMZ_ERROR_PARAMETER2;
    const CSensorRow& cRow = cList.cRows[size_t(iIndex - 1)];
    CopySensorText(pszName, cRow.szName);
    CopySensorText(pszType, cRow.szType);
    CopySensorText(pszSerial, cRow.szSerial);
    return 0;
}

qint32 vkzrmz_status_setDeviceChangedCallback(VkZrmzDeviceChangedCallback pCallback, quintptr iContext)
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    if (pCallback) {
        long lStatus = OpenLibraryDriver();
        if (lStatus == 0)
            lStatus = ZrmSetNotifyCallbackDeviceChanged(forwardDeviceChanged, 0);
        if (lStatus != 0)
            return qint32(lStatus);
    } else {
        const long lStatus = ZrmSetNotifyCallbackDeviceChanged(nullptr, 0);
        if (lStatus != 0)
            return qint32(lStatus);
    }
    // The context is stored before the pointer, so a notification that already sees a newly
    // installed callback does not pair it with the context from before.
    s_iDeviceChangedContext.store(iContext);
    s_pDeviceChanged.store(pCallback);
    // The pointer must be cleared first, because an installed callback keeps the library driver
    // open.
    if (!pCallback)
        CloseLibraryDriverWhenIdle();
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
