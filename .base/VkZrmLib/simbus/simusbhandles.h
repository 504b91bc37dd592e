/*
 * Declares the two handles through which the library reaches a simulated sensor. A device node
 * comes first and its openInterface yields the interface object that carries the transfers. Both
 * share ownership of one sensor and keep no transfer state of their own, so what one handle does
 * to the sensor shows through the other.
 */
#pragma once

#include "usbbackend.h"

#include <memory>

namespace zrmlib {
namespace sim {

// A forward declaration is enough, as the classes hold only shared pointers to the sensor; code
// that calls into it needs simsensor.h.
class SimSensor;

// The host's view of a simulated sensor before it picks an interface.
class SimUsbDeviceNode : public UsbDeviceNode
{
public:
    explicit SimUsbDeviceNode(std::shared_ptr<SimSensor> pSensor);

    UsbStatus open() override;
    void close() override;
    uint16_t vendorId() const override;
    uint16_t productId() const override;
    uint8_t configurationCount() const override;
    UsbStatus setConfiguration(uint8_t iIndex) override;
    UsbStatus deviceRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) override;
    size_t interfaceCount() const override;
    std::unique_ptr<UsbInterface> openInterface(size_t iIndex) override;

private:
    // Shared ownership keeps the sensor object alive after an unplug, so that open can still
    // answer NoDevice.
    std::shared_ptr<SimSensor> m_pSensor;
};

// One opened interface of a simulated sensor. Its bulk pipes carry the sensor's
// packet protocol, whichever interface they belong to.
class SimUsbInterface : public UsbInterface
{
public:
    SimUsbInterface(std::shared_ptr<SimSensor> pSensor, size_t iIndex);

    uint8_t interfaceClass() const override;
    uint8_t interfaceSubClass() const override;
    uint8_t endpointCount() const override;
    bool pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const override;
    uint32_t locationId() const override;
    UsbStatus controlRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) override;
    UsbStatus readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop,
                            UsbReadCompletion fDone) override;
    UsbStatus writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t iTimeoutMs,
                        uint32_t* pDone) override;
    UsbStatus clearPipeStallBothEnds(uint8_t iPipe) override;
    UsbStatus abortPipe(uint8_t iPipe) override;
    bool addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved) override;
    bool heldElsewhere() const override;

private:
    // Guards reads and writes: the pipe must exist, be of bulk type and run in iDirection.
    bool isBulkPipe(uint8_t iPipe, uint8_t iDirection) const;

    std::shared_ptr<SimSensor> m_pSensor;
    // Position in the configuration's interface list, fixed for the life of the object.
    size_t m_iIndex;
};

} // namespace sim
} // namespace zrmlib
