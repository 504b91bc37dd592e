/*
 * Plays a USB device towards libusb by answering the usbfs ioctls that umockdev passes on from its
 * device file. The constructor publishes the sensor in the testbed's sysfs and attaches the ioctl
 * handler; from then on handle() answers simple requests itself and sends URBs through submit(),
 * reap() and discard(). A submitted URB is kept in m_cUrbs, carried out by the simulated sensor,
 * moved to m_cDone by finishLocked() and handed back by reap(). One mutex guards these lists and
 * the state flags, and it must be free whenever a read's completion is to run on the loop.
 */
#include "usbfssensor.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace zrmlib;
using namespace zrmlib::sim;

namespace {

// A control URB's buffer begins with the 8-byte setup packet; the data stage follows directly
// after it.
constexpr uint8_t kSetupSize = 8;

// The descriptors as the kernel shows them in sysfs: the device descriptor and
// every configuration with its interfaces and endpoints. Endpoint n is pipe n.
std::vector<uint8_t> descriptorsOf(const SimSensorConfig& cConfig)
{
    // Multi-byte fields are little-endian: vendor 0x1D7E becomes 7E 1D. The 1, 2, 3 near the end
    // are the indices of the manufacturer, product and serial number strings.
    std::vector<uint8_t> aBytes = {18,
                                   USB_DESC_DEVICE,
                                   0x00,
                                   0x02,
                                   0,
                                   0,
                                   0,
                                   64,
                                   uint8_t(cConfig.iVendorId),
                                   uint8_t(cConfig.iVendorId >> 8),
                                   uint8_t(cConfig.iProductId),
                                   uint8_t(cConfig.iProductId >> 8),
                                   uint8_t(cConfig.iRelease),
                                   uint8_t(cConfig.iRelease >> 8),
                                   1,
                                   2,
                                   3,
                                   cConfig.iConfigurations};
    for (uint8_t iConfig = 0; iConfig < cConfig.iConfigurations; ++iConfig) {
        // Bytes 2 and 3 hold the total length, which is not known yet and is filled in after the
        // interfaces. Configuration values start at 1, because 0 stands for the unconfigured
        // state.
        std::vector<uint8_t> aConfig = {9, 2, 0, 0, uint8_t(cConfig.cInterfaces.size()), uint8_t(iConfig + 1), 0, 0x80,
                                        50};
        for (size_t i = 0; i < cConfig.cInterfaces.size(); ++i) {
            const SimInterfaceConfig& cInterface = cConfig.cInterfaces[i];
            aConfig.insert(aConfig.end(), {9, 4, uint8_t(i), 0, uint8_t(cInterface.cEndpoints.size()),
                                           cInterface.iClass, cInterface.iSubClass, 0, 0});
            for (size_t e = 0; e < cInterface.cEndpoints.size(); ++e) {
                const SimEndpoint& cEndpoint = cInterface.cEndpoints[e];
                // The number is the position plus one, and bit 7 marks the direction towards the
                // host: the second endpoint, if IN, gets 2 | 0x80 = 0x82, and the first, if OUT,
                // gets 0x01.
                const uint8_t iAddress = uint8_t((e + 1) | (cEndpoint.iDirection == USB_PIPE_IN ? 0x80 : 0x00));
                aConfig.insert(aConfig.end(), {7, 5, iAddress, cEndpoint.iTransferType,
                                               uint8_t(cEndpoint.iMaxPacketSize), uint8_t(cEndpoint.iMaxPacketSize >> 8),
                                               0});
            }
        }
        // The total covers the configuration descriptor and all that follows it. One interface
        // with two endpoints gives 9 + 9 + 2 * 7 = 32, stored as 20 00.
        aConfig[2] = uint8_t(aConfig.size());
        aConfig[3] = uint8_t(aConfig.size() >> 8);
        aBytes.insert(aBytes.end(), aConfig.begin(), aConfig.end());
    }
    return aBytes;
}

// The URB status the kernel reports for what the sensor did.
int urbStatusOf(UsbStatus eStatus)
{
    // Without a default label the compiler can warn when a status is added to the enum. Busy and
    // Error have no URB status of their own and end as a protocol error.
    switch (eStatus) {
    case UsbStatus::Success: return 0;
    case UsbStatus::Overrun: return -EOVERFLOW;
    case UsbStatus::Aborted: return -ENOENT;
    case UsbStatus::NoDevice: return -ESHUTDOWN;
    case UsbStatus::Timeout: return -ETIMEDOUT;
    case UsbStatus::Stalled: return -EPIPE;
    case UsbStatus::Busy:
    case UsbStatus::Error: break;
    }
    return -EPROTO;
}

// Pads to two digits, so 1 becomes "0x01". The descriptor record cuts off the "0x" and relies on
// two digits being left for each byte.
std::string hex(unsigned int iValue)
{
    char aText[16];
    snprintf(aText, sizeof(aText), "0x%02x", iValue);
    return aText;
}

} // namespace

UsbfsSensor::UsbfsSensor(UMockdevTestbed* pTestbed, SimSensorConfig cConfig, int iBus, int iAddress,
                         const std::string& sPortPath)
    : m_pTestbed(pTestbed), m_iBus(iBus), m_iAddress(iAddress), m_pLoop(std::make_shared<EventLoop>())
{
    // The loop must run before the device file can be opened, because the completions of reads are
    // delivered on it.
    m_pLoop->start();
    // The descriptors are built first, since the next line moves the configuration away.
    const std::vector<uint8_t> aDescriptors = descriptorsOf(cConfig);
    m_pSensor = m_cBus.plug(std::move(cConfig));
    m_pNode = std::make_unique<SimUsbDeviceNode>(m_pSensor);
    m_pInterface = std::make_unique<SimUsbInterface>(m_pSensor, 0);

    const std::string sName = std::to_string(iBus) + "-" + sPortPath;
    m_sSysPath = "/sys/devices/pci0000:00/0000:00:14.0/usb" + std::to_string(iBus) + "/" + sName;
    char aNode[32];
    snprintf(aNode, sizeof(aNode), "bus/usb/%03d/%03d", iBus, iAddress);
    // A device in umockdev's text format: P is the sysfs path without the leading "/sys" (hence
    // substr(4)), N the device node, E the udev properties, A text attributes and H binary ones in
    // hex.  USB device nodes have major 189 and 128 minors per bus: bus 2, address 7 gives 1 * 128
    // + 7 - 1 = 134.
    std::string sRecord = "P: " + m_sSysPath.substr(4) + "\nN: " + aNode + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n" +
                          "E: DEVNAME=/dev/" + aNode + "\nA: busnum=" + std::to_string(iBus) +
                          "\nA: devnum=" + std::to_string(iAddress) + "\nA: speed=480\nA: bConfigurationValue=1\n" +
                          "A: dev=189:" + std::to_string((iBus - 1) * 128 + iAddress - 1) + "\nH: descriptors=";
    for (uint8_t iByte : aDescriptors)
        sRecord += hex(iByte).substr(2);
    // The empty line ends the record.
    sRecord += "\n\n";

    m_pHandler = umockdev_ioctl_base_new();
    // The signal is connected before the handler is attached to the device node, so that no ioctl
    // arrives unanswered. The handler holds a bare pointer to this object, which is why the
    // destructor detaches it.
    g_signal_connect(m_pHandler, "handle-ioctl", G_CALLBACK(&UsbfsSensor::handleIoctl), this);
    GError* pError = nullptr;
    if (!umockdev_testbed_add_from_string(m_pTestbed, sRecord.c_str(), &pError) ||
        !umockdev_testbed_attach_ioctl(m_pTestbed, devnode().c_str(), m_pHandler, &pError)) {
        const std::string sError = pError ? pError->message : "unknown failure";
        g_clear_error(&pError);
        throw std::runtime_error("the testbed refused the sensor: " + sError);
    }
}

// Unplugging ends what is still pending, then the handler is detached so that no new request comes
// in, and the loop is stopped so that no completion runs any more. After that the references to
// URBs that were never reaped are dropped.
UsbfsSensor::~UsbfsSensor()
{
    unplug();
    umockdev_testbed_detach_ioctl(m_pTestbed, devnode().c_str(), nullptr);
    g_object_unref(m_pHandler);
    m_pLoop->stop();
    std::lock_guard<std::mutex> cLock(m_cMutex);
    for (Urb& cUrb : m_cUrbs)
        g_object_unref(cUrb.pData);
}

// Must give the same name as the record in the constructor, for example /dev/bus/usb/001/005 for
// bus 1, address 5.
std::string UsbfsSensor::devnode() const
{
    char aNode[32];
    snprintf(aNode, sizeof(aNode), "/dev/bus/usb/%03d/%03d", m_iBus, m_iAddress);
    return aNode;
}

void UsbfsSensor::unplug(Leaving eOrder)
{
    // Here the sensor stays plugged and its URBs stay in flight, so the host, told of the removal,
    // has to discard them itself. A later unplug in the other order still ends the transfers, and
    // m_bInSysfs keeps the removal from being reported twice.
    if (eOrder == Leaving::EventFirst) {
        removeFromSysfs();
        return;
    }
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (!m_bPlugged)
            return;
        m_bPlugged = false;
        // finishLocked() changes the entry and appends to m_cDone but leaves m_cUrbs as it is, so
        // calling it inside this loop is valid.
        for (const Urb& cUrb : m_cUrbs)
            if (cUrb.bHeld)
                finishLocked(cUrb.pData, -ESHUTDOWN, 0);
    }
    // The pending reads end first, as the kernel kills the URBs of a vanished device.
    m_cBus.unplug(m_pSensor);
    // The lock is free by now, as the completions of the reads need it. Waiting for the sensor and
    // then for the loop makes sure that these URBs are in m_cDone before the removal is announced.
    m_pSensor->waitIdle();
    m_pLoop->waitForTasks();
    removeFromSysfs();
}

void UsbfsSensor::removeFromSysfs()
{
    {
        // The flag is tested and cleared under the lock, so the removal happens once; the testbed
        // is called after the lock is released.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        if (!m_bInSysfs)
            return;
        m_bInSysfs = false;
    }
    // The event is sent while the device is still in the testbed, and the device is taken out
    // afterwards.
    umockdev_testbed_uevent(m_pTestbed, m_sSysPath.c_str(), "remove");
    umockdev_testbed_remove_device(m_pTestbed, m_sSysPath.c_str());
}

void UsbfsSensor::stallBulkOut()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The stall lasts over any number of writes until CLEAR_HALT arrives for an OUT endpoint, as
    // on a real halted endpoint.
    m_bBulkOutStalled = true;
}

void UsbfsSensor::holdBulkOut()
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_bBulkOutHeld = true;
}

size_t UsbfsSensor::heldWrites() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // A held write that has ended stays in m_cUrbs until it is reaped, so bInFlight is tested as
    // well.
    return size_t(std::count_if(m_cUrbs.begin(), m_cUrbs.end(), [](const Urb& c) { return c.bHeld && c.bInFlight; }));
}

void UsbfsSensor::bindKernelDriver(const std::string& sName)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // While the name is not empty, claims are refused with EBUSY; a DISCONNECT clears it.
    m_sKernelDriver = sName;
}

void UsbfsSensor::denyAccess()
{
    // The node really lives below the testbed's root directory, and chmod needs that path. The
    // root string belongs to the caller and is freed with g_free.
    gchar* pszRoot = umockdev_testbed_get_root_dir(m_pTestbed);
    const std::string sFile = std::string(pszRoot) + devnode();
    g_free(pszRoot);
    chmod(sFile.c_str(), 0);
}

std::vector<std::string> UsbfsSensor::requests() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cRequests;
}

// The caller holds m_cMutex.
void UsbfsSensor::recordLocked(const std::string& sRequest)
{
    m_cRequests.push_back(sRequest);
}

// GLib calls a plain function, so the object comes back through the user data given to
// g_signal_connect. Returning true tells umockdev that the request has been dealt with.
gboolean UsbfsSensor::handleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, gpointer pThis)
{
    return static_cast<UsbfsSensor*>(pThis)->handle(pClient);
}

bool UsbfsSensor::handle(UMockdevIoctlClient* pClient)
{
    UMockdevIoctlData* pArg = umockdev_ioctl_client_get_arg(pClient);
    const unsigned long iRequest = umockdev_ioctl_client_get_request(pClient);
    auto fComplete = [pClient](long iResult, int iErrno) { umockdev_ioctl_client_complete(pClient, iResult, iErrno); };
    // Reads the unsigned int that the request's argument points to, such as an interface number or
    // an endpoint address.
    auto fNumber = [pArg]() {
        UMockdevIoctlData* pValue = umockdev_ioctl_data_resolve(pArg, 0, sizeof(unsigned int), nullptr);
        return pValue ? *reinterpret_cast<unsigned int*>(pValue->data) : 0u;
    };

    // The URB requests take the mutex themselves, so they are sorted out before it is locked
    // below. They also decide on their own what an unplugged sensor answers, as finished URBs can
    // still be reaped then.
    switch (iRequest) {
    case USBDEVFS_SUBMITURB: submit(pClient, pArg); return true;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: reap(pClient, pArg); return true;
    case USBDEVFS_DISCARDURB: discard(pClient, pArg); return true;
    default: break;
    }

    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (!m_bPlugged) {
        fComplete(-1, ENODEV);
        return true;
    }
    switch (iRequest) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* pCaps = umockdev_ioctl_data_resolve(pArg, 0, sizeof(uint32_t), nullptr);
        *reinterpret_cast<uint32_t*>(pCaps->data) = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
        fComplete(0, 0);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE: {
        const unsigned int iInterface = fNumber();
        // Recorded before the decision, so refused claims appear in requests() too.
        recordLocked("CLAIM " + std::to_string(iInterface));
        // A sensor that another application has open is claimed by it.
        if (!m_sKernelDriver.empty() || m_pInterface->heldElsewhere() || !m_pNode->openInterface(iInterface))
            fComplete(-1, EBUSY);
        else
            fComplete(0, 0);
        return true;
    }
    case USBDEVFS_RELEASEINTERFACE:
        recordLocked("RELEASE " + std::to_string(fNumber()));
        fComplete(0, 0);
        return true;
    case USBDEVFS_CLEAR_HALT: {
        const unsigned int iEndpoint = fNumber();
        recordLocked("CLEAR_HALT " + hex(iEndpoint));
        // Bit 7 is clear for OUT endpoints, and the simulated stall exists only in that direction.
        if ((iEndpoint & 0x80) == 0)
            m_bBulkOutStalled = false;
        fComplete(0, 0);
        return true;
    }
    case USBDEVFS_GETDRIVER: {
        UMockdevIoctlData* pDriver = umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_getdriver), nullptr);
        auto* pQuery = reinterpret_cast<usbdevfs_getdriver*>(pDriver->data);
        if (m_sKernelDriver.empty() || pQuery->interface != 0) {
            // ENODATA is the kernel's answer for an interface with no driver bound to it.
            fComplete(-1, ENODATA);
        } else {
            snprintf(pQuery->driver, sizeof(pQuery->driver), "%s", m_sKernelDriver.c_str());
            fComplete(0, 0);
        }
        return true;
    }
    // A wrapper request: the code inside it says what is to be done with the interface's driver.
    // Disconnecting clears the name, so that the claim that follows can succeed; connecting is
    // only recorded.
    case USBDEVFS_IOCTL: {
        UMockdevIoctlData* pCall = umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_ioctl), nullptr);
        const auto* pIoctl = reinterpret_cast<const usbdevfs_ioctl*>(pCall->data);
        if (pIoctl->ioctl_code == int(USBDEVFS_DISCONNECT)) {
            recordLocked("DISCONNECT " + std::to_string(pIoctl->ifno));
            m_sKernelDriver.clear();
        } else if (pIoctl->ioctl_code == int(USBDEVFS_CONNECT)) {
            recordLocked("CONNECT " + std::to_string(pIoctl->ifno));
        }
        fComplete(0, 0);
        return true;
    }
    default:
        fComplete(-1, ENOTTY);
        return true;
    }
}

void UsbfsSensor::submit(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg)
{
    // The URB and its data buffer are resolved from the client's memory into local copies. The
    // second call follows the pointer stored in the URB's buffer field.
    UMockdevIoctlData* pUrbData = umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_urb), nullptr);
    auto* pUrb = reinterpret_cast<usbdevfs_urb*>(pUrbData->data);
    UMockdevIoctlData* pBuffer =
        umockdev_ioctl_data_resolve(pUrbData, offsetof(usbdevfs_urb, buffer), size_t(pUrb->buffer_length), nullptr);
    uint8_t* pBytes = pBuffer->data;
    const uint8_t iPipe = pUrb->endpoint & 0x0F;

    std::unique_lock<std::mutex> cLock(m_cMutex);
    if (!m_bPlugged) {
        umockdev_ioctl_client_complete(pClient, -1, ENODEV);
        return;
    }
    // The entry in m_cUrbs owns this reference, which keeps the URB alive until reap() or the
    // destructor drops it. The entry must exist before the transfer is carried out, because
    // finishLocked() ignores a URB it cannot find.
    g_object_ref(pUrbData);
    m_cUrbs.push_back(Urb{pUrbData, iPipe, true, false});
    if (pUrb->type == USBDEVFS_URB_TYPE_CONTROL) {
        // The 16-bit setup fields are little-endian: bytes 00 01 at positions 2 and 3 give wValue
        // 0x0100.
        usb_control_req cRequest{pBytes[0], pBytes[1], uint16_t(pBytes[2] | pBytes[3] << 8),
                                 uint16_t(pBytes[4] | pBytes[5] << 8), pBytes + kSetupSize,
                                 uint16_t(pBytes[6] | pBytes[7] << 8)};
        uint32_t iDone = 0;
        // Bits 5 and 6 hold the request type. Standard requests go to the device node, class and
        // vendor requests to the interface.
        const bool bStandard = (cRequest.bmRequestType & 0x60) == USB_TYPE_STANDARD;
        const UsbStatus eStatus = bStandard ? m_pNode->deviceRequest(cRequest, 0, &iDone)
                                            : m_pInterface->controlRequest(cRequest, 0, &iDone);
        finishLocked(pUrbData, urbStatusOf(eStatus), iDone);
    } else if (pUrb->endpoint & 0x80) {
        // The read stays pending until the sensor sends something or it is aborted. Its completion
        // locks the mutex held here, so it has to come from the loop's thread and waits there
        // until submit() is done.
        UsbStatus eStatus = m_pInterface->readPipeAsync(
            iPipe, pBytes, uint32_t(pUrb->buffer_length), m_pLoop, [this, pUrbData](UsbStatus eDone, uint32_t iBytes) {
                std::lock_guard<std::mutex> cDoneLock(m_cMutex);
                finishLocked(pUrbData, urbStatusOf(eDone), iBytes);
            });
        if (eStatus != UsbStatus::Success) {
            // The lock has been held since push_back, so the last entry is still this URB. A read
            // that did not start has no completion, so the ioctl itself must report the failure.
            m_cUrbs.pop_back();
            g_object_unref(pUrbData);
            umockdev_ioctl_client_complete(pClient, -1, eStatus == UsbStatus::Busy ? EBUSY : EIO);
            return;
        }
    } else if (m_bBulkOutStalled) {
        finishLocked(pUrbData, -EPIPE, 0);
    } else if (m_bBulkOutHeld) {
        // The URB stays in flight with no transfer behind it, until unplug() or discard() finishes
        // it.
        m_cUrbs.back().bHeld = true;
    } else {
        uint32_t iDone = 0;
        const UsbStatus eStatus = m_pInterface->writePipe(iPipe, pBytes, uint32_t(pUrb->buffer_length), 0, &iDone);
        finishLocked(pUrbData, urbStatusOf(eStatus), iDone);
    }
    // The ioctl succeeds even when the transfer failed: that status travels in the URB and reaches
    // the host on reaping.
    umockdev_ioctl_client_complete(pClient, 0, 0);
}

// The caller holds m_cMutex. The first ending wins: a URB that is unknown or already finished is
// left alone, so it enters m_cDone at most once. The entry stays in m_cUrbs, and with it the
// reference, until the URB is reaped.
void UsbfsSensor::finishLocked(UMockdevIoctlData* pUrbData, int iStatus, uint32_t iBytes)
{
    auto it = std::find_if(m_cUrbs.begin(), m_cUrbs.end(), [pUrbData](const Urb& c) { return c.pData == pUrbData; });
    if (it == m_cUrbs.end() || !it->bInFlight)
        return;
    it->bInFlight = false;
    auto* pUrb = reinterpret_cast<usbdevfs_urb*>(pUrbData->data);
    pUrb->status = iStatus;
    pUrb->actual_length = int(iBytes);
    m_cDone.push_back(pUrbData);
}

void UsbfsSensor::reap(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Finished URBs are handed out even after unplugging; ENODEV comes only when none is left.
    // That way the host gets the end of its transfers before it learns that the device is gone.
    if (m_cDone.empty()) {
        umockdev_ioctl_client_complete(pClient, -1, m_bPlugged ? EAGAIN : ENODEV);
        return;
    }
    UMockdevIoctlData* pUrbData = m_cDone.front();
    m_cDone.pop_front();
    UMockdevIoctlData* pSlot = umockdev_ioctl_data_resolve(pArg, 0, sizeof(void*), nullptr);
    // The host gets back the address of its own URB, by which it recognises the transfer.
    umockdev_ioctl_data_set_ptr(pSlot, 0, pUrbData);
    // The entry is removed before its reference is dropped, so that no entry points to a freed
    // URB.
    m_cUrbs.erase(std::remove_if(m_cUrbs.begin(), m_cUrbs.end(), [pUrbData](const Urb& c) { return c.pData == pUrbData; }),
                  m_cUrbs.end());
    g_object_unref(pUrbData);
    umockdev_ioctl_client_complete(pClient, 0, 0);
}

void UsbfsSensor::discard(UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg)
{
    gulong iAddress = 0;
    // The argument is the URB's address in the client and not a pointer to further data, so its
    // value is copied out and compared with client_addr.
    memcpy(&iAddress, pArg->data, std::min<size_t>(sizeof(iAddress), size_t(pArg->data_len)));
    uint8_t iPipe = 0;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        auto it = std::find_if(m_cUrbs.begin(), m_cUrbs.end(),
                               [iAddress](const Urb& c) { return c.bInFlight && c.pData->client_addr == iAddress; });
        // A URB that has already ended cannot be discarded. EINVAL tells the host so, and nothing
        // is recorded; the URB is still there to be reaped.
        if (it == m_cUrbs.end()) {
            umockdev_ioctl_client_complete(pClient, -1, EINVAL);
            return;
        }
        iPipe = it->iPipe;
        recordLocked("DISCARD " + std::to_string(iPipe));
        // A held write is unknown to the simulated sensor, so there is nothing to abort and it is
        // finished right here.
        if (it->bHeld) {
            finishLocked(it->pData, -ENOENT, 0);
            umockdev_ioctl_client_complete(pClient, 0, 0);
            return;
        }
    }
    // The sensor ends the read; its completion gives the URB back with -ENOENT.
    m_pInterface->abortPipe(iPipe);
    // The lock was released before the abort because the read's completion takes it.
    umockdev_ioctl_client_complete(pClient, 0, 0);
}
