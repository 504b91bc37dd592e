#pragma once

#include "libusbhandle.h"
#include "libusbtransfers.h"
#include "usbbackend.h"

#include <atomic>
#include <memory>
#include <vector>

namespace zrmlib {

// One interface of a device on libusb. Its pipes are its endpoints in the order of
// the interface descriptor.
class LibusbInterface : public UsbInterface
{
public:
    struct Pipe
    {
        UsbPipeProperties cProperties;
        uint8_t iEndpointAddress;
    };

    // The interface iNumber has been claimed (bClaimed), or another program held it
    // when it was found; bReattach gives the kernel driver that was detached for it
    // back at the end.
    LibusbInterface(std::shared_ptr<LibusbHandle> pHandle, const std::shared_ptr<LibusbPresence>& pPresence,
                    uint8_t iNumber, uint8_t iClass, uint8_t iSubClass, std::vector<Pipe> cPipes, uint32_t iLocationId,
                    bool bReattach, bool bClaimed);
    ~LibusbInterface() override;

    uint8_t interfaceClass() const override { return m_iClass; }
    uint8_t interfaceSubClass() const override { return m_iSubClass; }
    uint8_t endpointCount() const override { return uint8_t(m_cPipes.size()); }
    bool pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const override;
    uint32_t locationId() const override { return m_iLocationId; }

    UsbStatus controlRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone) override;
    UsbStatus readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop,
                            UsbReadCompletion fDone) override;
    UsbStatus writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t iTimeoutMs,
                        uint32_t* pDone) override;
    UsbStatus clearPipeStallBothEnds(uint8_t iPipe) override;
    UsbStatus abortPipe(uint8_t iPipe) override;
    bool addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved) override;
    // An interface that is not claimed yet is claimed here once its holder has let
    // it go; true while the claim still answers that another program has it.
    bool heldElsewhere() const override;

private:
    // The pipe iPipe when it exists and runs in direction iDirection.
    const Pipe* dataPipe(uint8_t iPipe, uint8_t iDirection) const;

    const std::shared_ptr<LibusbHandle> m_pHandle;
    const std::shared_ptr<LibusbTransfers> m_pTransfers;
    const uint8_t m_iNumber;
    const uint8_t m_iClass;
    const uint8_t m_iSubClass;
    const std::vector<Pipe> m_cPipes;
    const uint32_t m_iLocationId;
    const bool m_bReattach;
    mutable std::atomic<bool> m_bClaimed;
};

// A control transfer on the default pipe of an opened device.
UsbStatus libusbControlRequest(const LibusbHandle& cHandle, usb_control_req& cRequest, uint32_t iTimeoutMs,
                               uint32_t* pDone);

} // namespace zrmlib
