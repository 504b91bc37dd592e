#pragma once

// The USB access layer under the library. A backend reports the devices on its bus
// and gives access to their interfaces: descriptors, an asynchronous bulk-in read
// whose completion runs on the library's event loop, synchronous bulk writes, control
// requests, and the removal of a device. The simulated bus is one backend; others
// (a real host controller library) implement the same classes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zrmlib {

class EventLoop;

enum class UsbStatus {
    Success,
    Overrun,  // the device sent more than was asked for; the data stage is cut
    Aborted,  // the pipe was aborted while the transfer was pending
    NoDevice, // the device has left the bus
    Timeout,
    Stalled,  // the device refused the request
    Busy,     // a transfer is already pending on the pipe, or another client holds it
    Error,
};

// Request types and requests of the control transfers the library makes.
enum : uint8_t {
    USB_DIR_OUT = 0x00,
    USB_DIR_IN = 0x80,
    USB_TYPE_STANDARD = 0x00,
    USB_TYPE_VENDOR = 0x40,
    USB_REQ_GET_DESCRIPTOR = 0x06,
    USB_DESC_DEVICE = 0x01,
    USB_DESC_STRING = 0x03,
};

enum UsbTransferType : uint8_t { USB_TRANSFER_CONTROL = 0, USB_TRANSFER_ISOCHRONOUS = 1, USB_TRANSFER_BULK = 2, USB_TRANSFER_INTERRUPT = 3 };
enum UsbPipeDirection : uint8_t { USB_PIPE_OUT = 0, USB_PIPE_IN = 1 };

// The standard device descriptor in its wire layout.
struct UsbDeviceDescriptor
{
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint16_t bcdUSB;
    uint8_t bDeviceClass;
    uint8_t bDeviceSubClass;
    uint8_t bDeviceProtocol;
    uint8_t bMaxPacketSize0;
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t iManufacturer;
    uint8_t iProduct;
    uint8_t iSerialNumber;
    uint8_t bNumConfigurations;
};
static_assert(sizeof(UsbDeviceDescriptor) == 18, "the device descriptor has 18 bytes on the wire");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "descriptors are read in place as little-endian data");

// One control transfer: its setup values and the data stage (wLength bytes at pData).
struct usb_control_req
{
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    void* pData;
    uint16_t wLength;
};

struct UsbPipeProperties
{
    uint8_t iDirection;    // UsbPipeDirection
    uint8_t iNumber;       // endpoint number
    uint8_t iTransferType; // UsbTransferType
    uint16_t iMaxPacketSize;
    uint8_t iInterval;
};

// Completion of an asynchronous read: its status and the bytes that arrived.
typedef std::function<void(UsbStatus eStatus, uint32_t iBytes)> UsbReadCompletion;

// One opened interface of a device. Destroying it closes and releases the interface.
// Time-outs are in milliseconds; 0 means none.
class UsbInterface
{
public:
    virtual ~UsbInterface() = default;

    virtual uint8_t interfaceClass() const = 0;
    virtual uint8_t interfaceSubClass() const = 0;
    // Pipes are numbered 1 to endpointCount(); pipe 0 is the default control pipe.
    virtual uint8_t endpointCount() const = 0;
    virtual bool pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const = 0;
    // Hub number in the upper 16 bits, port number in the lower 16 bits.
    virtual uint32_t locationId() const = 0;

    // A control transfer on the default pipe; *pDone receives the bytes of the data stage.
    virtual UsbStatus controlRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) = 0;
    // Starts one read of up to iSize bytes into pBuffer. Its completion runs on pLoop's
    // thread, also when the read ends by an abort or by the device's removal.
    virtual UsbStatus readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize,
                                    const std::shared_ptr<EventLoop>& pLoop, UsbReadCompletion fDone) = 0;
    // Writes the bytes; *pDone receives how many went out, also when it fails.
    virtual UsbStatus writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t iTimeoutMs,
                                uint32_t* pDone) = 0;
    virtual UsbStatus clearPipeStallBothEnds(uint8_t iPipe) = 0;
    // Ends the pipe's pending transfers; their completions report Aborted.
    virtual UsbStatus abortPipe(uint8_t iPipe) = 0;
    // Runs fRemoved once on pLoop's thread when the device leaves the bus.
    virtual bool addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved) = 0;
    // True while another application has the device open, so that no session of
    // this library can start on it.
    virtual bool heldElsewhere() const { return false; }
};

// A device on the bus as the host sees it before it picks an interface.
class UsbDeviceNode
{
public:
    virtual ~UsbDeviceNode() = default;

    // Exclusive access for reading descriptors and choosing the configuration.
    virtual UsbStatus open() = 0;
    virtual void close() = 0;

    virtual uint16_t vendorId() const = 0;
    virtual uint16_t productId() const = 0;
    virtual uint8_t configurationCount() const = 0;
    // Sets the configuration value of configuration descriptor iIndex.
    virtual UsbStatus setConfiguration(uint8_t iIndex) = 0;
    // A standard request on the device, such as GET_DESCRIPTOR.
    virtual UsbStatus deviceRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) = 0;

    virtual size_t interfaceCount() const = 0;
    // Opens interface iIndex; null when it cannot be opened. One that another
    // application holds may be opened all the same and tell so by heldElsewhere().
    virtual std::unique_ptr<UsbInterface> openInterface(size_t iIndex) = 0;
};

// The source of devices: a bus and its hot-plug events.
class UsbBackend
{
public:
    typedef std::function<void(const std::shared_ptr<UsbDeviceNode>&)> ArrivalHandler;

    virtual ~UsbBackend() = default;

    // Reports every device already on the bus and then each arrival to fArrived, on
    // pLoop's thread and in order of arrival; false when the bus cannot be used.
    virtual bool start(const std::shared_ptr<EventLoop>& pLoop, ArrivalHandler fArrived) = 0;
    virtual void stop() = 0;
};

} // namespace zrmlib
