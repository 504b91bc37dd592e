#pragma once

#include "libusbhandle.h"
#include "libusbtransfers.h"
#include "usbbackend.h"

#include <libusb.h>

#include <memory>

namespace zrmlib {

// A device on libusb as the host sees it before it picks an interface.
class LibusbDeviceNode : public UsbDeviceNode
{
public:
    LibusbDeviceNode(std::shared_ptr<LibusbContext> pContext, libusb_device* pDevice,
                     std::shared_ptr<LibusbPresence> pPresence);
    ~LibusbDeviceNode() override;

    UsbStatus open() override;
    void close() override;
    uint16_t vendorId() const override { return m_cDescriptor.idVendor; }
    uint16_t productId() const override { return m_cDescriptor.idProduct; }
    uint8_t configurationCount() const override { return m_cDescriptor.bNumConfigurations; }
    UsbStatus setConfiguration(uint8_t iIndex) override;
    UsbStatus deviceRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) override;
    size_t interfaceCount() const override;
    std::unique_ptr<UsbInterface> openInterface(size_t iIndex) override;

    // Bus number in the upper 16 bits, the port on the device's hub in the lower.
    uint32_t locationId() const;

private:
    // The descriptor of the chosen configuration (index 0 until one is set); null when
    // it cannot be read. Freed by the caller with libusb_free_config_descriptor.
    libusb_config_descriptor* configuration() const;

    const std::shared_ptr<LibusbContext> m_pContext;
    libusb_device* const m_pDevice;
    const std::shared_ptr<LibusbPresence> m_pPresence;
    libusb_device_descriptor m_cDescriptor{};
    uint8_t m_iConfigIndex = 0;
    std::shared_ptr<LibusbHandle> m_pHandle;
};

} // namespace zrmlib
