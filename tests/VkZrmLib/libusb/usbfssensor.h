#pragma once

// A simulated legacy sensor behind the Linux USB device file system: a device in a
// umockdev testbed whose usbfs requests (URB submit, reap and discard, claim and
// release, clear halt, kernel driver queries) are answered by a SimSensor through its
// host-side handles, so that libusb talks to it as to a sensor on a real bus.
// Needs the process to run under umockdev-wrapper.

#include "eventloop.h"
#include "simbus/simusbbus.h"
#include "simbus/simusbhandles.h"

#include <umockdev.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct usbdevfs_urb;

class UsbfsSensor
{
public:
    // Plugs the sensor in at bus iBus, address iAddress, behind the hub ports of
    // sPortPath ("2", "1.3").
    UsbfsSensor(UMockdevTestbed* pTestbed, zrmlib::sim::SimSensorConfig cConfig, int iBus = 1, int iAddress = 5,
                const std::string& sPortPath = "3");
    ~UsbfsSensor();
    UsbfsSensor(const UsbfsSensor&) = delete;
    UsbfsSensor& operator=(const UsbfsSensor&) = delete;

    zrmlib::sim::SimSensor& sensor() { return *m_pSensor; }
    // How a sensor leaves: the kernel ends its pending transfers before the removal
    // event goes out, or the event comes first and the transfers are still pending.
    enum class Leaving { TransfersFirst, EventFirst };
    // The sensor leaves the bus. With EventFirst only its device and uevent go; its
    // transfers end at the next unplug() (at the latest on destruction).
    void unplug(Leaving eOrder = Leaving::TransfersFirst);
    // The bulk-out endpoint stalls every transfer until the host clears its halt.
    void stallBulkOut();
    // The bulk-out endpoint takes no data: its transfers stay pending until the host
    // discards them or the sensor leaves.
    void holdBulkOut();
    // The bulk-out transfers held so far and still pending.
    size_t heldWrites() const;
    // A kernel driver of that name holds interface 0 until the host detaches it.
    void bindKernelDriver(const std::string& sName);
    // The device file may not be opened for writing by anyone without the right
    // to override file permissions.
    void denyAccess();
    // The usbfs requests the host made, such as "CLAIM 0", "CLEAR_HALT 0x01", "DISCARD 2"
    // (a URB of pipe 2 cancelled), "DISCONNECT 0".
    std::vector<std::string> requests() const;

private:
    struct Urb
    {
        UMockdevIoctlData* pData;
        uint8_t iPipe;
        bool bInFlight;
        bool bHeld;
    };

    static gboolean handleIoctl(UMockdevIoctlBase* pHandler, UMockdevIoctlClient* pClient, gpointer pThis);
    bool handle(UMockdevIoctlClient* pClient);
    void submit(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg);
    void reap(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg);
    void discard(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg);
    void finishLocked(UMockdevIoctlData* pUrb, int iStatus, uint32_t iBytes);
    void recordLocked(const std::string& sRequest);
    std::string devnode() const;
    void removeFromSysfs();

    UMockdevTestbed* m_pTestbed;
    std::string m_sSysPath;
    int m_iBus;
    int m_iAddress;
    zrmlib::sim::SimUsbBus m_cBus;
    std::shared_ptr<zrmlib::sim::SimSensor> m_pSensor;
    std::unique_ptr<zrmlib::sim::SimUsbDeviceNode> m_pNode;
    std::unique_ptr<zrmlib::sim::SimUsbInterface> m_pInterface;
    std::shared_ptr<zrmlib::EventLoop> m_pLoop;
    UMockdevIoctlBase* m_pHandler = nullptr;

    mutable std::mutex m_cMutex;
    std::vector<Urb> m_cUrbs;              // submitted, not reaped
    std::deque<UMockdevIoctlData*> m_cDone; // ready to be reaped, in order
    std::vector<std::string> m_cRequests;
    std::string m_sKernelDriver;
    bool m_bBulkOutStalled = false;
    bool m_bBulkOutHeld = false;
    bool m_bPlugged = true;
    bool m_bInSysfs = true;
};
