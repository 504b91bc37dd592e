/*
 * Opens and closes the library's driver on demand. One flag in the shared driver state, read and
 * written under the driver lock, records whether it is open, so a second open returns 0 without
 * calling the library again.
 */
#include "LibraryDriver.h"

#include "SensorList.h"
#include "SessionTable.h"

#include <VkZrmLib.h>

long OpenLibraryDriver()
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cDriverMutex);
    if (cState.bLibraryDriverOpen)
        return 0;
    const long lStatus = ZrmOpenDriver();
    // A failed open leaves the flag false, so the next call tries again.
    cState.bLibraryDriverOpen = lStatus == 0;
    return lStatus;
}

void CloseLibraryDriverWhenIdle()
{
    CDriverState& cState = driverState();
    CRecursiveLock cLock(cState.cDriverMutex);
    if (cState.bLibraryDriverOpen && OpenSessionCount() == 0 && !DeviceChangedCallbackInstalled()) {
        ZrmCloseDriver();
        cState.bLibraryDriverOpen = false;
    }
}

CLibraryDriverUse::CLibraryDriverUse()
{
    CRecursiveLock cLock(driverState().cDriverMutex);
    // OpenLibraryDriver takes the same lock again, so the lock has to be recursive.
    m_bOpenedHere = !driverState().bLibraryDriverOpen && OpenLibraryDriver() == 0;
}

CLibraryDriverUse::~CLibraryDriverUse()
{
    if (m_bOpenedHere)
        CloseLibraryDriverWhenIdle();
}
