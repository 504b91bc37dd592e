/*
 * Moves bytes between a ZrmDevice and the bulk and control pipes of its sensor. Open() issues the
 * first read, and readCompleted() passes each full packet to the device and issues the next one,
 * so the chain carries itself until a read fails or the device is closed. m_bOpen and m_iChain
 * decide whether a completion still belongs to the current opening. Transfers in both directions
 * pass their status through noted(), which remembers a device that is gone.
 */
#include "usbdevice.h"

#include "eventloop.h"
#include "mutex.h"
#include "zrmdevice.h"
#include "zrmdevlistbase.h"

#include <cstring>

namespace zrmlib {

UsbDevice::UsbDevice(std::unique_ptr<UsbDescriptor> pDescriptor) : m_pDescriptor(std::move(pDescriptor)) {}

UsbDevice::~UsbDevice()
{
    Close();
}

bool UsbDevice::Open(ZrmDevice* pDevice)
{
    if (m_bOpen || !m_pDescriptor->interface())
        return false;
    m_pDevice = pDevice;
    m_pMonitor = pDevice->owner().monitor();
    // The chain number and the open flag are set before the read is issued, because its completion
    // runs on another thread and is checked against both.
    ++m_iChain;
    m_bOpen = true;
    if (!startRead())
        m_bOpen = false;
    return m_bOpen;
}

bool UsbDevice::startRead()
{
    // The pending read keeps the device alive until its completion has run.
    RefCntPtr<ZrmDevice> pDevice(m_pDevice);
    // Captured by value, so the completion carries the number of the opening it was started for
    // even if m_iChain has moved on.
    const unsigned int iChain = m_iChain;
    return m_pDescriptor->interface()->readPipeAsync(
               m_pDescriptor->bulkInPipe(), m_aBuffer, Packet::SIZE, m_pMonitor,
               [this, pDevice, iChain](UsbStatus eStatus, uint32_t iBytes) {
                   readCompleted(*pDevice, iChain, eStatus, iBytes);
               }) ==
           UsbStatus::Success;
}

UsbStatus UsbDevice::noted(UsbStatus eStatus)
{
    // The status is handed back unchanged, so a call can be wrapped in noted() where its result is
    // used. Nothing in this class clears the flag again.
    if (eStatus == UsbStatus::NoDevice)
        m_bLeftBus = true;
    return eStatus;
}

void UsbDevice::readCompleted(ZrmDevice& cDevice, unsigned int iChain, UsbStatus eStatus, uint32_t iBytes)
{
    if (noted(eStatus) != UsbStatus::Success)
        return; // aborted or removed: the chain ends
    // The list is locked before the device. Code that needs both locks must take them in this
    // order, or two threads can block each other.
    Synchronize cListLock(cDevice.owner().listMutex());
    Synchronize cDeviceLock(cDevice.mutex());
    // Suppose a completion of chain 1 waits for the locks while the device is closed and opened
    // again: m_iChain is then 2 and the completion is dropped. Otherwise it would start a second
    // read into the same m_aBuffer.
    if (!m_bOpen || iChain != m_iChain)
        return;
    // A shorter transfer is not dispatched, but the chain goes on. The packet is a copy, as the
    // next read writes to m_aBuffer again.
    if (iBytes == Packet::SIZE) {
        Packet cPacket;
        memcpy(cPacket.m_aBytes, m_aBuffer, Packet::SIZE);
        cDevice.dispatch(cPacket);
    }
    // A callback of the dispatch may have closed the device.
    if (m_bOpen && iChain == m_iChain)
        startRead();
}

bool UsbDevice::Close()
{
    if (!m_bOpen)
        return false;
    UsbInterface* pInterface = m_pDescriptor->interface();
    pInterface->clearPipeStallBothEnds(m_pDescriptor->bulkInPipe());
    pInterface->clearPipeStallBothEnds(m_pDescriptor->bulkOutPipe());
    // The aborted read still completes, with a status other than Success, and readCompleted() then
    // ends the chain without starting another read.
    pInterface->abortPipe(m_pDescriptor->bulkInPipe());
    pInterface->abortPipe(m_pDescriptor->bulkOutPipe());
    m_bOpen = false;
    return true;
}

int UsbDevice::Write(const void* pData, uint32_t iLength)
{
    if (!m_bOpen)
        return -1;
    uint32_t iDone = 0;
    const UsbStatus eStatus =
        noted(m_pDescriptor->interface()->writePipe(m_pDescriptor->bulkOutPipe(), pData, iLength, 0, &iDone));
    if (eStatus == UsbStatus::Success)
        return int(iLength);
    // A failed write may have sent a part: if 32 of 64 bytes went out the result is 32, so callers
    // must compare it with iLength and not just look for -1.
    return iDone > 0 ? int(iDone) : -1;
}

int UsbDevice::vendorRequest(uint8_t iRequestType, usb_control_req& cRequest)
{
    if (!m_bOpen)
        return -1;
    // Overwrites whatever the caller has put there; the other fields must be filled in before the
    // call.
    cRequest.bmRequestType = iRequestType;
    uint32_t iDone = 0;
    return noted(m_pDescriptor->interface()->controlRequest(cRequest, 0, &iDone)) == UsbStatus::Success ? 0 : -1;
}

int UsbDevice::vendor_control_msg_out(usb_control_req& cRequest)
{
    return vendorRequest(USB_DIR_OUT | USB_TYPE_VENDOR, cRequest);
}

int UsbDevice::vendor_control_msg_in(usb_control_req& cRequest)
{
    return vendorRequest(USB_DIR_IN | USB_TYPE_VENDOR, cRequest);
}

long UsbDevice::GetDescriptor(zrmz_sensor_info* pInfo) const
{
    // The memcpy below fills the leading fields of zrmz_sensor_info in one go, which works only
    // while they take exactly the size of the descriptor.
    static_assert(sizeof(UsbDeviceDescriptor) == offsetof(zrmz_sensor_info, reserved),
                  "the sensor information begins with the device descriptor");
    memcpy(pInfo, &m_pDescriptor->deviceDescriptor(), sizeof(UsbDeviceDescriptor));
    // strncpy fills the unused rest of each field with zeros, so no old bytes of the caller's
    // structure remain there.
    strncpy(pInfo->manufacturer, m_pDescriptor->manufacturer(), sizeof(pInfo->manufacturer));
    strncpy(pInfo->product, m_pDescriptor->product(), sizeof(pInfo->product));
    strncpy(pInfo->serialNumber, m_pDescriptor->serialNumber(), sizeof(pInfo->serialNumber));
    return 0;
}

} // namespace zrmlib
