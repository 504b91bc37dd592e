#pragma once

#include "VkZrmLib.h"
#include "mutex.h"
#include "noncopyable.h"
#include "refobj.h"
#include "usbcallback.h"
#include "zrmexception.h"
#include "zrmstatus.h"

#include <cxxabi.h>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace zrmlib {

class EventLoop;
class UsbDescriptor;
class UsbInterface;
class ZrmDevice;

// Callback of a session: (session handle, value, context value).
typedef void (*ZrmSessionCallback)(long lSession, long lValue, long lContext);

enum ZrmCallbackKind {
    CALLBACK_DATA_AVAILABLE,
    CALLBACK_COMMAND_ACCEPTED,
    CALLBACK_ERROR_OCCURRED,
    CALLBACK_STATE_CHANGED,
    CALLBACK_STILL_ALIVE,
    CALLBACK_KIND_COUNT,
};

// One row of the device-list snapshot; longer texts are cut.
struct DeviceInfo
{
    char szName[128];
    char szResource[128];
    char szType[64];
    char szSerial[64];
};

// The driver object's core: the attached sensors, the session table and the free
// slots, the snapshot of the device list, the callbacks, and the monitor's event
// loop on which every USB completion runs. A session handle is the sensor's slot
// plus 1; a sensor keeps its slot while it stays plugged, and the slots of removed
// sensors are reused smallest first.
//
// Lock order everywhere: the list lock first, then a sensor's lock. Client calls
// hold the list lock only while resolving a handle, opening, closing and reading
// the snapshot.
class ZrmDevListBase : private noncopyable
{
public:
    // Starts the monitor loop; throws a text when a lock or the thread cannot be made.
    ZrmDevListBase();
    virtual ~ZrmDevListBase();

    Mutex& listMutex() { return m_cListMutex; }
    const std::shared_ptr<EventLoop>& monitor() const { return m_pMonitor; }

    // Replaces the callback of that kind; a null function disables it.
    void setCallback(ZrmCallbackKind eKind, ZrmSessionCallback pCallback, long lContext);
    bool hasCallback(ZrmCallbackKind eKind);
    // Calls the callback of that kind when one is registered; false when none is.
    bool notify(ZrmCallbackKind eKind, long lSession, long lValue);
    // The device-changed callback runs on a dispatcher thread of its own, which the
    // first registration starts.
    long setDeviceChangedCallback(UsbCallBack::Callback pCallback, long lContext);
    void setArrivalHook(ZrmArrivalHook pHook);

    // Opens the first attached sensor that matches the pattern (see matchesResource);
    // *plSession receives the handle, or 0 when the matching sensor fails to open.
    long OpenSensor(const char* pszResource, long* plSession);
    // Closing the handle of a sensor that was unplugged while open frees its slot.
    long CloseSensor(long lSession);
    // Runs fCall(ZrmDevice&) on the open sensor of the handle with its lock held and
    // answers its result, or the session error, or the status of a ZrmException.
    template <typename F>
    long onSession(long lSession, F fCall);

    // Takes a snapshot of the attached sensors, which the next three read.
    long LockDeviceList();
    long GetDeviceListLength(long* plCount);
    // Room for 128, 64 and 64 characters with the terminator.
    long GetDeviceInfo(long lIndex, char* pszName, char* pszType, char* pszSerial, long* plConnected);
    long GetResourceName(long lIndex, char* pszBuffer, unsigned int iSize);
    // The resource string of the sensor at that hub and port, or an empty string;
    // room for 129 characters.
    long GetPortResource(long lHub, long lPort, char* pszResource);
    // The highest hub and port numbers seen so far, plus 1.
    long GetRootHubCount();
    long GetHubPortCount();

    // The status of a ZrmException thrown by fCall, or fCall's result. Running out
    // of memory or threads is the only other failure below the interface.
    template <typename F>
    static long guarded(F fCall);

protected:
    // Under the list lock. Gives the sensor a slot and adds it to the table and the
    // list; null when no slot is left. Calls the arrival hook.
    RefCntPtr<ZrmDevice> attach(std::unique_ptr<UsbDescriptor> pDescriptor);
    // Under the list lock. Removes the attached sensor with that interface, closing
    // it when it is open; false when there is none.
    bool detach(const UsbInterface* pInterface);
    bool hasArrivalHook();
    // Tells the device-changed callback, on its own thread.
    void deviceChanged() { m_cDispatcher.call(); }
    // Closes every open sensor and empties the tables; the monitor must be stopped.
    void releaseDevices();

private:
    struct CallbackSlot
    {
        ZrmSessionCallback pCallback = nullptr;
        long lContext = 0;
    };

    // Resolves a handle under the list lock; on success cLock holds the sensor's lock.
    RefCntPtr<ZrmDevice> getZrmDevice(Synchronize& cLock, long lSession);
    // Under the list lock: the slot of the first attached sensor that matches.
    bool FindResource(const char* pszResource, uint16_t* piSlot);

    Mutex m_cListMutex;
    std::vector<RefCntPtr<ZrmDevice>> m_cTable;
    CallbackSlot m_aCallbacks[CALLBACK_KIND_COUNT];
    uint64_t m_iHighestHub = 0;
    uint64_t m_iHighestPort = 0;
    std::vector<RefCntPtr<ZrmDevice>> m_cAttached; // in order of arrival
    std::set<uint16_t> m_cFree;
    uint32_t m_iNextSlot = 0; // the next never-used slot
    std::vector<DeviceInfo> m_cSnapshot;
    ZrmArrivalHook m_pArrivalHook = nullptr;
    std::shared_ptr<EventLoop> m_pMonitor;
    // Last, so that its thread ends before anything it may call into goes.
    UsbCallBack m_cDispatcher;
};

template <typename F>
long ZrmDevListBase::guarded(F fCall)
{
    try {
        return fCall();
    } catch (const ZrmException& cFailure) {
        return cFailure.status();
    } catch (abi::__forced_unwind&) {
        // A thread being cancelled unwinds through here: let it go on.
        throw;
    } catch (...) {
        return ZRM_ERR_OUT_OF_MEMORY;
    }
}

} // namespace zrmlib

#include "zrmdevice.h"

namespace zrmlib {

template <typename F>
long ZrmDevListBase::onSession(long lSession, F fCall)
{
    return guarded([&]() -> long {
        // The reference outlives the lock, so the sensor's mutex is unlocked first.
        RefCntPtr<ZrmDevice> pDevice;
        Synchronize cLock;
        pDevice = getZrmDevice(cLock, lSession);
        return fCall(*pDevice);
    });
}

} // namespace zrmlib
