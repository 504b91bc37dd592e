#pragma once

#include "VkZrmLib.h"
#include "noncopyable.h"
#include "usbbackend.h"
#include "usbdescriptor.h"
#include "zrmpacket.h"

#include <atomic>
#include <memory>

namespace zrmlib {

class EventLoop;
class ZrmDevice;

// The byte pipe between one ZrmDevice and its sensor. While open, one 16-byte
// bulk-in read is always pending; each completion runs on the monitor's event loop,
// hands a full packet to the device and starts the next read. Writes and control
// requests are synchronous and run on the calling thread under the device's lock.
class UsbDevice : private noncopyable
{
public:
    explicit UsbDevice(std::unique_ptr<UsbDescriptor> pDescriptor);
    ~UsbDevice();

    // Starts the read chain for pDevice; false when already open, when there is no
    // interface or when the first read cannot be started (then it stays closed).
    bool Open(ZrmDevice* pDevice);
    // Clears the stalls, aborts both pipes and ends the read chain; false when not open.
    bool Close();
    bool isOpen() const { return m_bOpen; }
    // True while another application has the sensor open.
    bool heldElsewhere() const { return m_pDescriptor->interface() && m_pDescriptor->interface()->heldElsewhere(); }
    // True once a transfer has found the device gone from the bus.
    bool hasLeftBus() const { return m_bLeftBus; }

    // Bytes written, or -1 when closed or when nothing went out.
    int Write(const void* pData, uint32_t iLength);
    // Vendor control transfers on the default pipe; 0, or -1 when closed or failed.
    int vendor_control_msg_out(usb_control_req& cRequest);
    int vendor_control_msg_in(usb_control_req& cRequest);

    long GetDescriptor(zrmz_sensor_info* pInfo) const;
    const UsbDescriptor& descriptor() const { return *m_pDescriptor; }

private:
    bool startRead();
    void readCompleted(ZrmDevice& cDevice, unsigned int iChain, UsbStatus eStatus, uint32_t iBytes);
    int vendorRequest(uint8_t iRequestType, usb_control_req& cRequest);
    UsbStatus noted(UsbStatus eStatus);

    std::unique_ptr<UsbDescriptor> m_pDescriptor;
    bool m_bOpen = false;
    // Set on the monitor thread by a read completion too, so read without the device lock.
    std::atomic<bool> m_bLeftBus{false};
    ZrmDevice* m_pDevice = nullptr;
    std::shared_ptr<EventLoop> m_pMonitor;
    // Counts the openings, so that a completion of an earlier chain is ignored.
    unsigned int m_iChain = 0;
    uint8_t m_aBuffer[Packet::SIZE] = {};
};

} // namespace zrmlib
