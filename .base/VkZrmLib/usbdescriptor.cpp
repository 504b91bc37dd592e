/*
 * Opens one interface of a USB device and gathers what the library needs to talk to it and name
 * it. setUsbData() takes ownership of the interface and readUsbData() then filters by class, finds
 * the bulk pipes, and reads the device descriptor before the strings, whose indexes come from it.
 * If a step fails the interface is released again, so a held interface means that all the data was
 * read.
 */
#include "usbdescriptor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace zrmlib {

namespace {

constexpr uint8_t kVendorSpecific = 0xFF;
constexpr size_t kMaxStringCharacters = 65;

// Reads string descriptor iIndex (language 0) into pszField, which has room for
// iRoom characters and the terminator; each character is the low byte of its UTF-16
// unit. A failed request or a reply without characters leaves an empty string.
void readString(UsbDeviceNode& cDevice, uint8_t iIndex, char* pszField, size_t iRoom)
{
    uint8_t aReply[256];
    usb_control_req cRequest{uint8_t(USB_DIR_IN | USB_TYPE_STANDARD), USB_REQ_GET_DESCRIPTOR,
                             uint16_t((USB_DESC_STRING << 8) | iIndex), 0, aReply, sizeof(aReply)};
    uint32_t iDone = 0;
    pszField[0] = '\0';
    if (cDevice.deviceRequest(cRequest, 0, &iDone) != UsbStatus::Success)
        return;
    // Keeps the count within the buffer, whatever number the request reports.
    iDone = std::min<uint32_t>(iDone, sizeof(aReply));
    // The first two bytes are the descriptor's length and type, so 4 bytes are the least that hold
    // a character. The check also keeps the subtraction below from wrapping: 0 / 2 - 1 would be a
    // huge unsigned number.
    if (iDone < 4)
        return;
    // A reply of 18 bytes gives 18 / 2 - 1 = 8 characters, taken from offsets 2, 4, ... 16.
    const size_t iCount = std::min({size_t(iDone / 2 - 1), kMaxStringCharacters, iRoom});
    for (size_t i = 0; i < iCount; ++i)
        pszField[i] = char(aReply[2 + 2 * i]);
    pszField[iCount] = '\0';
}

} // namespace

UsbDescriptor::UsbDescriptor() = default;
UsbDescriptor::~UsbDescriptor() = default;

int UsbDescriptor::setUsbData(UsbDeviceNode& cDevice, size_t iIndex)
{
    if (m_pInterface)
        return -1;
    m_pInterface = cDevice.openInterface(iIndex);
    if (!m_pInterface)
        return -1;
    if (!readUsbData(cDevice)) {
        // Dropping the interface lets setUsbData() be called again. Fields filled before the
        // failure keep their values, so they count only while interface() is not null.
        m_pInterface.reset();
        return -1;
    }
    return 0;
}

bool UsbDescriptor::readUsbData(UsbDeviceNode& cDevice)
{
    m_iClass = m_pInterface->interfaceClass();
    m_iSubClass = m_pInterface->interfaceSubClass();
    // Checked before any transfer, so interfaces of other classes are turned down without a
    // request to the device.
    if (m_iClass != kVendorSpecific || m_iSubClass != kVendorSpecific)
        return false;
    if (!findBulkPipes()) {
        fputs("ZRMLib: Could not find both bulk-in and bulk-out endpoints", stderr);
        return false;
    }
    m_iLocationId = m_pInterface->locationId();

    usb_control_req cRequest{uint8_t(USB_DIR_IN | USB_TYPE_STANDARD), USB_REQ_GET_DESCRIPTOR,
                             uint16_t(USB_DESC_DEVICE << 8), 0, &m_cDevice, sizeof(m_cDevice)};
    uint32_t iDone = 0;
    const UsbStatus eStatus = cDevice.deviceRequest(cRequest, 0, &iDone);
    // An overrun means that the device had more to send than was asked for, which is no reason to
    // reject it.
    if (eStatus != UsbStatus::Success && eStatus != UsbStatus::Overrun) {
        fputs("can't get descriptor\n", stderr);
        return false;
    }

    // The room passed leaves out the terminator: 64 characters for the serial number and the
    // product, 65 for the manufacturer.
    readString(cDevice, m_cDevice.iSerialNumber, m_szSerial, sizeof(m_szSerial) - 1);
    readString(cDevice, m_cDevice.iProduct, m_szProduct, sizeof(m_szProduct) - 1);
    readString(cDevice, m_cDevice.iManufacturer, m_szManufacturer, sizeof(m_szManufacturer) - 1);
    // All three strings are required; a device without a serial number, for example, is rejected,
    // as its resource string could not tell it from another of its kind.
    if (!m_szSerial[0] || !m_szProduct[0] || !m_szManufacturer[0])
        return false;

    // Vendor 0x1234, product 0x00ab and serial "S1" give "USB::0x1234::0x00ab::S1". The longest
    // result has 21 + 64 = 85 characters, so nothing is cut off.
    snprintf(m_szResource, sizeof(m_szResource), "USB::0x%04x::0x%04x::%s", m_cDevice.idVendor,
             m_cDevice.idProduct, m_szSerial);
    // Copies the whole array, terminator included; both arrays must keep the same size.
    memcpy(m_szLogicalName, m_szResource, sizeof(m_szLogicalName));
    return true;
}

bool UsbDescriptor::findBulkPipes()
{
    // Pipe 0 is the default control pipe, so 0 can stand for "not found".
    m_iBulkIn = m_iBulkOut = 0;
    const uint8_t iCount = m_pInterface->endpointCount();
    // With 255 endpoints iPipe wraps from 255 to 0, and the second condition then ends the loop.
    // When several bulk pipes share a direction, the last one is kept.
    for (uint8_t iPipe = 1; iPipe <= iCount && iPipe != 0; ++iPipe) {
        UsbPipeProperties cPipe{};
        if (!m_pInterface->pipeProperties(iPipe, cPipe) || cPipe.iTransferType != USB_TRANSFER_BULK)
            continue;
        if (cPipe.iDirection == USB_PIPE_OUT) {
            m_iBulkOut = iPipe;
            m_iBulkOutMaxPacket = cPipe.iMaxPacketSize;
        } else if (cPipe.iDirection == USB_PIPE_IN) {
            m_iBulkIn = iPipe;
            m_iBulkInMaxPacket = cPipe.iMaxPacketSize;
        }
    }
    return m_iBulkIn != 0 && m_iBulkOut != 0;
}

bool UsbDescriptor::match(const UsbDescriptor& cOther) const
{
    // Compares the interface objects, not the ids or serial numbers; a descriptor without an
    // interface matches nothing.
    return m_pInterface && m_pInterface == cOther.m_pInterface;
}

} // namespace zrmlib
