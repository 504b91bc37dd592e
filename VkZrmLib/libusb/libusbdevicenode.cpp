/*
 * Keeps one libusb device and turns its descriptors into interfaces the library can use. The node
 * holds a reference on the device for its whole life and, between open() and close(), a shared
 * handle that the requests and the interfaces run on. The calls build on each other:
 * setConfiguration() and openInterface() need the handle, and the configuration index stored by
 * the first decides which descriptor the second reads. An interface that was handed out shares the
 * handle and goes on working with it after the node has closed.
 */
#include "libusbdevicenode.h"

#include "libusbinterface.h"
#include "libusbstatus.h"

#include <cstdio>

namespace zrmlib {

namespace {

typedef std::unique_ptr<libusb_config_descriptor, decltype(&libusb_free_config_descriptor)> ConfigPtr;

LibusbInterface::Pipe pipeOf(const libusb_endpoint_descriptor& cEndpoint, uint8_t iPipe)
{
    // The top bit of the endpoint address is the direction: 0x81 is endpoint 1 IN, 0x01 is
    // endpoint 1 OUT.
    const bool bIn = (cEndpoint.bEndpointAddress & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
    const UsbPipeProperties cProperties{uint8_t(bIn ? USB_PIPE_IN : USB_PIPE_OUT), iPipe,
                                        uint8_t(cEndpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK),
                                        cEndpoint.wMaxPacketSize, cEndpoint.bInterval};
    return LibusbInterface::Pipe{cProperties, cEndpoint.bEndpointAddress};
}

} // namespace

LibusbDeviceNode::LibusbDeviceNode(std::shared_ptr<LibusbContext> pContext, libusb_device* pDevice,
                                   std::shared_ptr<LibusbPresence> pPresence)
    : m_pContext(std::move(pContext)), m_pDevice(libusb_ref_device(pDevice)), m_pPresence(std::move(pPresence))
{
    // Cached by libusb when it enumerated the device; no transfer is made.
    libusb_get_device_descriptor(m_pDevice, &m_cDescriptor);
}

LibusbDeviceNode::~LibusbDeviceNode()
{
    // Only the node's own share goes here. Interfaces from openInterface() hold the handle too, so
    // it lives until the last of them is gone.
    m_pHandle.reset();
    libusb_unref_device(m_pDevice);
}

UsbStatus LibusbDeviceNode::open()
{
    if (m_pPresence->gone())
        return UsbStatus::NoDevice;
    // A second open() keeps the handle there is, so interfaces opened before and after it work on
    // the same one.
    if (m_pHandle)
        return UsbStatus::Success;
    libusb_device_handle* pHandle = nullptr;
    const int iResult = libusb_open(m_pDevice, &pHandle);
    if (iResult == LIBUSB_ERROR_ACCESS)
        fprintf(stderr,
                "VkZrmLib: no permission to open the USB device %04x:%04x on bus %u, address %u; install "
                "resources/udev/60-lumetra-sensors.rules as the README says and plug the sensor in again\n",
                m_cDescriptor.idVendor, m_cDescriptor.idProduct, libusb_get_bus_number(m_pDevice),
                libusb_get_device_address(m_pDevice));
    if (iResult != LIBUSB_SUCCESS)
        return usbStatusOfError(iResult);
    m_pHandle = std::make_shared<LibusbHandle>(m_pContext, pHandle);
    return UsbStatus::Success;
}

void LibusbDeviceNode::close()
{
    m_pHandle.reset();
}

libusb_config_descriptor* LibusbDeviceNode::configuration() const
{
    // The caller owns the descriptor that comes back and has to free it, which ConfigPtr does for
    // the callers here; null stands for any failure.
    libusb_config_descriptor* pConfig = nullptr;
    return libusb_get_config_descriptor(m_pDevice, m_iConfigIndex, &pConfig) == LIBUSB_SUCCESS ? pConfig : nullptr;
}

UsbStatus LibusbDeviceNode::setConfiguration(uint8_t iIndex)
{
    if (!m_pHandle)
        return UsbStatus::Error;
    libusb_config_descriptor* pConfig = nullptr;
    const int iFound = libusb_get_config_descriptor(m_pDevice, iIndex, &pConfig);
    if (iFound != LIBUSB_SUCCESS)
        return usbStatusOfError(iFound);
    // The index counts descriptors from 0, while the device is addressed by the value inside the
    // descriptor: index 0 often carries value 1. The value is copied out because the descriptor is
    // freed next.
    const int iValue = pConfig->bConfigurationValue;
    libusb_free_config_descriptor(pConfig);
    // Setting the active configuration again would reset the device and take it
    // from every other client, so it is set only when it changes.
    int iActive = -1;
    int iResult = libusb_get_configuration(m_pHandle->pHandle, &iActive);
    // When the query itself failed, nothing is set and its error is what the caller gets.
    if (iResult == LIBUSB_SUCCESS && iActive != iValue)
        iResult = libusb_set_configuration(m_pHandle->pHandle, iValue);
    // The index moves only on success, so interfaceCount() and openInterface() keep reading the
    // configuration that was last set.
    if (iResult == LIBUSB_SUCCESS)
        m_iConfigIndex = iIndex;
    return usbStatusOfError(iResult);
}

UsbStatus LibusbDeviceNode::deviceRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone)
{
    if (!m_pHandle) {
        if (pDone)
            *pDone = 0;
        return UsbStatus::Error;
    }
    return libusbControlRequest(*m_pHandle, cRequest, iTimeoutMs, pDone);
}

size_t LibusbDeviceNode::interfaceCount() const
{
    ConfigPtr pConfig(configuration(), &libusb_free_config_descriptor);
    return pConfig ? pConfig->bNumInterfaces : 0;
}

std::unique_ptr<UsbInterface> LibusbDeviceNode::openInterface(size_t iIndex)
{
    // iIndex is a position in the descriptor and can differ from the interface number that
    // libusb's calls take. ConfigPtr frees the descriptor on each return below, and skips a null
    // one.
    ConfigPtr pConfig(configuration(), &libusb_free_config_descriptor);
    if (!m_pHandle || !pConfig || iIndex >= pConfig->bNumInterfaces || pConfig->interface[iIndex].num_altsetting < 1)
        return nullptr;
    const libusb_interface_descriptor& cSetting = pConfig->interface[iIndex].altsetting[0];
    const uint8_t iNumber = cSetting.bInterfaceNumber;
    libusb_device_handle* pHandle = m_pHandle->pHandle;

    // A kernel driver that holds the interface gives it up for the sensor's time here.
    const bool bDetach = libusb_kernel_driver_active(pHandle, iNumber) == 1;
    if (bDetach && libusb_detach_kernel_driver(pHandle, iNumber) != LIBUSB_SUCCESS)
        return nullptr;
    const int iClaim = libusb_claim_interface(pHandle, iNumber);
    const bool bClaimed = iClaim == LIBUSB_SUCCESS;
    // The claim failed after the driver had been detached, so the driver gets the interface back
    // before either way out.
    if (!bClaimed && bDetach)
        libusb_attach_kernel_driver(pHandle, iNumber);
    // Another program holds the interface: the sensor is listed all the same, and a
    // session on it answers that it is in use until that program lets go.
    if (!bClaimed && iClaim != LIBUSB_ERROR_BUSY)
        return nullptr;
    std::vector<LibusbInterface::Pipe> cPipes;
    // Pipes count from 1 because 0 means the default pipe: endpoints 0x81 and 0x02, in this order,
    // become pipes 1 and 2.
    for (uint8_t i = 0; i < cSetting.bNumEndpoints; ++i)
        cPipes.push_back(pipeOf(cSetting.endpoint[i], uint8_t(i + 1)));
    // Reattaching is asked for only with a claim; without one the driver was already given back
    // above.
    return std::make_unique<LibusbInterface>(m_pHandle, m_pPresence, iNumber, cSetting.bInterfaceClass,
                                             cSetting.bInterfaceSubClass, std::move(cPipes), locationId(),
                                             bClaimed && bDetach, bClaimed);
}

uint32_t LibusbDeviceNode::locationId() const
{
    uint8_t aPorts[8];
    const int iDepth = libusb_get_port_numbers(m_pDevice, aPorts, int(sizeof(aPorts)));
    // Only the last port of the chain counts: bus 3 with ports 1 and 4 gives 0x00030004. A device
    // without a port path, or a failed query, gets port 0.
    const uint32_t iPort = iDepth > 0 ? aPorts[iDepth - 1] : 0;
    return (uint32_t(libusb_get_bus_number(m_pDevice)) << 16) | iPort;
}

} // namespace zrmlib
