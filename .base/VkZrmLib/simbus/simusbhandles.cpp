/*
 * Answers the library's USB calls for a simulated sensor. The device node checks whether the
 * sensor is attached and free, then creates an interface object that shares the same sensor.
 * Descriptive calls read the sensor's configuration, while transfers, aborts and removal
 * notifications are passed on to the sensor after a check of the pipe. The timeouts of the calls
 * are not used here.
 */
#include "simusbhandles.h"

#include "simsensor.h"

namespace zrmlib {
namespace sim {

SimUsbDeviceNode::SimUsbDeviceNode(std::shared_ptr<SimSensor> pSensor) : m_pSensor(std::move(pSensor)) {}

UsbStatus SimUsbDeviceNode::open()
{
    return m_pSensor->attached() ? UsbStatus::Success : UsbStatus::NoDevice;
}

// open reserves nothing, so there is nothing to give back.
void SimUsbDeviceNode::close() {}

uint16_t SimUsbDeviceNode::vendorId() const
{
    return m_pSensor->config().iVendorId;
}

uint16_t SimUsbDeviceNode::productId() const
{
    return m_pSensor->config().iProductId;
}

uint8_t SimUsbDeviceNode::configurationCount() const
{
    return m_pSensor->config().iConfigurations;
}

UsbStatus SimUsbDeviceNode::setConfiguration(uint8_t iIndex)
{
    // iIndex counts from 0: with one configuration only 0 succeeds. The choice is not stored.
    return iIndex < configurationCount() ? UsbStatus::Success : UsbStatus::Stalled;
}

UsbStatus SimUsbDeviceNode::deviceRequest(usb_control_req& cRequest, uint32_t, uint32_t* pDone)
{
    return m_pSensor->deviceRequest(cRequest, pDone);
}

size_t SimUsbDeviceNode::interfaceCount() const
{
    return m_pSensor->config().cInterfaces.size();
}

std::unique_ptr<UsbInterface> SimUsbDeviceNode::openInterface(size_t iIndex)
{
    // Null stands for both a bad index and an interface that is busy.
    if (iIndex >= interfaceCount() || m_pSensor->interfaceBusy())
        return nullptr;
    return std::make_unique<SimUsbInterface>(m_pSensor, iIndex);
}

// iIndex is not checked here and the accessors index the configuration with it directly;
// openInterface makes sure that it is in range.
SimUsbInterface::SimUsbInterface(std::shared_ptr<SimSensor> pSensor, size_t iIndex)
    : m_pSensor(std::move(pSensor)), m_iIndex(iIndex)
{
}

uint8_t SimUsbInterface::interfaceClass() const
{
    return m_pSensor->config().cInterfaces[m_iIndex].iClass;
}

uint8_t SimUsbInterface::interfaceSubClass() const
{
    return m_pSensor->config().cInterfaces[m_iIndex].iSubClass;
}

uint8_t SimUsbInterface::endpointCount() const
{
    return uint8_t(m_pSensor->config().cInterfaces[m_iIndex].cEndpoints.size());
}

bool SimUsbInterface::pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const
{
    // Pipes count from 1 while the endpoint list counts from 0, so pipe 2 is cEndpoints[1]. Pipe 0
    // has no entry and is refused; without that test the index would wrap.
    if (iPipe == 0 || iPipe > endpointCount())
        return false;
    const SimEndpoint& cEndpoint = m_pSensor->config().cInterfaces[m_iIndex].cEndpoints[iPipe - 1];
    cProperties = UsbPipeProperties{cEndpoint.iDirection, iPipe, cEndpoint.iTransferType, cEndpoint.iMaxPacketSize, 0};
    return true;
}

// An unknown pipe gives false as well, so callers need no range check of their own.
bool SimUsbInterface::isBulkPipe(uint8_t iPipe, uint8_t iDirection) const
{
    UsbPipeProperties cProperties{};
    return pipeProperties(iPipe, cProperties) && cProperties.iTransferType == USB_TRANSFER_BULK &&
           cProperties.iDirection == iDirection;
}

uint32_t SimUsbInterface::locationId() const
{
    return m_pSensor->config().iLocationId;
}

UsbStatus SimUsbInterface::controlRequest(usb_control_req& cRequest, uint32_t, uint32_t* pDone)
{
    return m_pSensor->interfaceRequest(cRequest, pDone);
}

UsbStatus SimUsbInterface::readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize,
                                         const std::shared_ptr<EventLoop>& pLoop, UsbReadCompletion fDone)
{
    // On a refusal here fDone is dropped uncalled; the caller learns of it from the return value
    // alone.
    if (!isBulkPipe(iPipe, USB_PIPE_IN))
        return UsbStatus::Error;
    return m_pSensor->readAsync(iPipe, pBuffer, iSize, pLoop, std::move(fDone));
}

UsbStatus SimUsbInterface::writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t, uint32_t* pDone)
{
    // The local count lets callers pass a null pDone, and it reports 0 bytes when the pipe is not
    // a bulk output.
    uint32_t iDone = 0;
    const UsbStatus eStatus = isBulkPipe(iPipe, USB_PIPE_OUT) ? m_pSensor->write(pData, iSize, &iDone) : UsbStatus::Error;
    if (pDone)
        *pDone = iDone;
    return eStatus;
}

UsbStatus SimUsbInterface::clearPipeStallBothEnds(uint8_t iPipe)
{
    // Pipe 0 is accepted here, unlike in abortPipe. No stall state is kept, so there is nothing to
    // reset.
    return iPipe <= endpointCount() ? UsbStatus::Success : UsbStatus::Error;
}

UsbStatus SimUsbInterface::abortPipe(uint8_t iPipe)
{
    if (iPipe == 0 || iPipe > endpointCount())
        return UsbStatus::Error;
    m_pSensor->abort(iPipe);
    return UsbStatus::Success;
}

bool SimUsbInterface::addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved)
{
    return m_pSensor->addRemovalNotification(pLoop, std::move(fRemoved));
}

bool SimUsbInterface::heldElsewhere() const
{
    return m_pSensor->heldElsewhere();
}

} // namespace sim
} // namespace zrmlib
