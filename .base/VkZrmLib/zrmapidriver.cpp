// The exported driver, device-list and callback functions, the version data and
// the functions that only answer.

#include "VkZrmLib.h"

#include "zrmapi.h"
#include "zrmbackend.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

using namespace zrmlib;

namespace {

// Created once and never destroyed: its threads serve the process until it ends.
std::atomic<ZrmDevList*> s_pDriver{nullptr};
// Taken only by ZrmOpenDriver; the other functions read the atomic pointer and do not wait for a
// creation in progress.
std::mutex s_cDriverCreation;

// Shared by the session callbacks. They are set on the driver and not on a handle, so no sensor
// has to be open, but ZrmOpenDriver must have succeeded: before that the callback is not stored
// and the result is ZRM_ERR_INVALID_RESOURCE.
long setSessionCallback(ZrmCallbackKind eKind, ZrmNotifyCallback pCallback, long lContext)
{
    return withDriver([&](ZrmDevList& cDriver) {
        cDriver.setCallback(eKind, pCallback, lContext);
        return ZRM_SUCCESS;
    });
}

} // namespace

ZrmDevList* zrmlib::driver()
{
    // Pairs with the release store in ZrmOpenDriver: a thread that sees the pointer also sees the
    // fully constructed object.
    return s_pDriver.load(std::memory_order_acquire);
}

extern "C" {

const double VkZrmLibVersionNumber = 1.0;
const unsigned char VkZrmLibVersionString[] = "@(#)PROGRAM:VkZrmLib  PROJECT:VkZrmLib-1\n";

long ZrmOpenDriver(void)
{
    // Answers without the lock once the driver exists, so repeated calls are cheap and change
    // nothing.
    if (driver())
        return ZRM_SUCCESS;
    // A caller that comes while another creates the driver waits until the devices
    // already on the bus are listed; a failed creation leaves the way open to retry.
    std::lock_guard<std::mutex> cLock(s_cDriverCreation);
    // Two threads may both have found no driver above. The second one to get the lock finds the
    // driver of the first here and does not create another.
    if (driver())
        return ZRM_SUCCESS;
    try {
        // The pointer is stored only after the constructor has returned; when it throws, s_pDriver
        // stays null.
        s_pDriver.store(new ZrmDevList(driverBackend()), std::memory_order_release);
        return ZRM_SUCCESS;
    } catch (const char* pszFailure) {
        // Thread reports its failures by throwing plain texts, hence a handler of its own beside
        // the one for standard exceptions. Neither kind may pass through the C interface to the
        // caller.
        fprintf(stderr, "zrm object:%s\n", pszFailure);
    } catch (const std::exception& cFailure) {
        fprintf(stderr, "zrm object:%s\n", cFailure.what());
    }
    return ZRM_OPEN_DRIVER_FAILED;
}

// Closes nothing: the driver, its list and the registered callbacks stay in use, and a later
// ZrmOpenDriver finds the same object. It succeeds even when no driver was ever opened.
long ZrmCloseDriver(void)
{
    return ZRM_SUCCESS;
}

long ZrmLockDeviceList(void)
{
    return withDriver([](ZrmDevList& cDriver) { return cDriver.LockDeviceList(); });
}

long ZrmGetDeviceListLength(long* plCount)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.GetDeviceListLength(plCount); });
}

long ZrmGetDeviceInfo(long lIndex, char* pszName, char* pszType, char* pszSerial, long* plConnected)
{
    return withDriver(
        [&](ZrmDevList& cDriver) { return cDriver.GetDeviceInfo(lIndex, pszName, pszType, pszSerial, plConnected); });
}

long ZrmGetResourceName(long lIndex, char* pszBuffer, unsigned int iSize)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.GetResourceName(lIndex, pszBuffer, iSize); });
}

// Changes nothing in the list; the result tells only whether the driver exists.
long ZrmCommitDeviceList(void)
{
    return withDriver([](ZrmDevList&) { return ZRM_SUCCESS; });
}

long GetRootHubCount(void)
{
    return withDriver([](ZrmDevList& cDriver) { return cDriver.GetRootHubCount(); });
}

long GetHubPortCount(void)
{
    return withDriver([](ZrmDevList& cDriver) { return cDriver.GetHubPortCount(); });
}

long GetPortResource(long lHub, long lPort, char* pszResource)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.GetPortResource(lHub, lPort, pszResource); });
}

// Only hands pHook to the driver, and reports success whatever the hook is.
long DisableFirmwareLoad(ZrmArrivalHook pHook)
{
    return withDriver([&](ZrmDevList& cDriver) {
        cDriver.setArrivalHook(pHook);
        return ZRM_SUCCESS;
    });
}

// Unlike the session callbacks, this one has a status of its own, which is returned to the caller.
long ZrmSetNotifyCallbackDeviceChanged(ZrmDeviceChangedCallback pCallback, long lContext)
{
    return withDriver([&](ZrmDevList& cDriver) { return cDriver.setDeviceChangedCallback(pCallback, lContext); });
}

long ZrmSetNotifyCallbackDataAvailable(ZrmNotifyCallback pCallback, long lContext)
{
    return setSessionCallback(CALLBACK_DATA_AVAILABLE, pCallback, lContext);
}

long ZrmSetNotifyCallbackCommandAccepted(ZrmNotifyCallback pCallback, long lContext)
{
    return setSessionCallback(CALLBACK_COMMAND_ACCEPTED, pCallback, lContext);
}

long ZrmSetNotifyCallbackErrorOccurred(ZrmNotifyCallback pCallback, long lContext)
{
    return setSessionCallback(CALLBACK_ERROR_OCCURRED, pCallback, lContext);
}

long ZrmSetNotifyCallbackStateChanged(ZrmNotifyCallback pCallback, long lContext)
{
    return setSessionCallback(CALLBACK_STATE_CHANGED, pCallback, lContext);
}

long ZrmSetNotifyCallbackStillAlive(ZrmNotifyCallback pCallback, long lContext)
{
    return setSessionCallback(CALLBACK_STILL_ALIVE, pCallback, lContext);
}

// Fails for every argument, without asking for the driver or writing to the pointer.
long ZrmGetDeviceStatusZ5(long*)
{
    return ZRM_ERR_PARAMETER1;
}

// Never succeeds, and ignores the index. With all four pointers given, the three texts are
// emptied, *plConnected is left alone and the result is ZRM_ERR_PARAMETER1. A null pszName gives
// the same result at once, without a look at the other pointers.
long ZrmGetDeviceInfoZ5(long, char* pszName, char* pszType, char* pszSerial, long* plConnected)
{
    if (pszName) {
        if (!pszType)
            return ZRM_ERR_PARAMETER2;
        if (!pszSerial)
            return ZRM_ERR_PARAMETER3;
        if (!plConnected)
            return ZRM_ERR_PARAMETER4;
        pszName[0] = pszType[0] = pszSerial[0] = '\0';
    }
    return ZRM_ERR_PARAMETER1;
}

} // extern "C"

// Accepts any arguments and stores nothing; it works without a driver.
long ZrmSetDeviceInfo(long, char*, char*, char*)
{
    return ZRM_SUCCESS;
}

// Fails for any arguments, with or without a driver, as does ZrmDeleteDeviceInfo.
long ZrmAddDeviceInfo(const char*, const char*, const char*)
{
    return -1;
}

long ZrmDeleteDeviceInfo(long)
{
    return -1;
}
