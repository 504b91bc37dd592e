#pragma once

#include "noncopyable.h"
#include "usbbackend.h"

#include <memory>

namespace zrmlib {

// What the library keeps of one sensor interface: the opened interface, its bulk
// pipes, the device descriptor, the USB strings, the location and the resource
// string "USB::0x<vendor>::0x<product>::<serial>".
class UsbDescriptor : private noncopyable
{
public:
    UsbDescriptor();
    ~UsbDescriptor();

    // Opens interface iIndex of cDevice (opened by the caller) and reads the rest;
    // -1 when this descriptor already holds an interface or a step fails, else 0.
    int setUsbData(UsbDeviceNode& cDevice, size_t iIndex);
    bool match(const UsbDescriptor& cOther) const;

    UsbInterface* interface() const { return m_pInterface.get(); }
    const char* product() const { return m_szProduct; }
    const char* serialNumber() const { return m_szSerial; }
    const char* logicalName() const { return m_szLogicalName; }
    const char* resource() const { return m_szResource; }
    const char* manufacturer() const { return m_szManufacturer; }
    uint8_t bulkInPipe() const { return m_iBulkIn; }
    uint8_t bulkOutPipe() const { return m_iBulkOut; }
    uint16_t bulkInMaxPacketSize() const { return m_iBulkInMaxPacket; }
    uint16_t bulkOutMaxPacketSize() const { return m_iBulkOutMaxPacket; }
    const UsbDeviceDescriptor& deviceDescriptor() const { return m_cDevice; }
    uint16_t vendorId() const { return m_cDevice.idVendor; }
    uint16_t productId() const { return m_cDevice.idProduct; }
    uint32_t locationId() const { return m_iLocationId; }
    uint8_t interfaceClass() const { return m_iClass; }
    uint8_t interfaceSubClass() const { return m_iSubClass; }

private:
    bool readUsbData(UsbDeviceNode& cDevice);
    bool findBulkPipes();

    std::unique_ptr<UsbInterface> m_pInterface;
    char m_szProduct[65] = {};
    char m_szSerial[65] = {};
    char m_szLogicalName[129] = {};
    char m_szResource[129] = {};
    char m_szManufacturer[66] = {};
    uint8_t m_iBulkIn = 0;
    uint16_t m_iBulkInMaxPacket = 0;
    uint8_t m_iBulkOut = 0;
    uint16_t m_iBulkOutMaxPacket = 0;
    UsbDeviceDescriptor m_cDevice = {};
    uint32_t m_iLocationId = 0;
    uint8_t m_iClass = 0;
    uint8_t m_iSubClass = 0;
};

} // namespace zrmlib
