#include "libusbinterface.h"

#include "libusbstatus.h"

#include <algorithm>

namespace zrmlib {

UsbStatus libusbControlRequest(libusb_device_handle* pHandle, usb_control_req& cRequest, uint32_t iTimeoutMs,
                               uint32_t* pDone)
{
    const int iResult = libusb_control_transfer(pHandle, cRequest.bmRequestType, cRequest.bRequest, cRequest.wValue,
                                                cRequest.wIndex, static_cast<unsigned char*>(cRequest.pData),
                                                cRequest.wLength, iTimeoutMs);
    if (pDone)
        *pDone = iResult > 0 ? uint32_t(iResult) : 0;
    return iResult >= 0 ? UsbStatus::Success : usbStatusOfError(iResult);
}

LibusbInterface::LibusbInterface(std::shared_ptr<LibusbHandle> pHandle, const std::shared_ptr<LibusbPresence>& pPresence,
                                 uint8_t iNumber, uint8_t iClass, uint8_t iSubClass, std::vector<Pipe> cPipes,
                                 uint32_t iLocationId, bool bReattach, bool bClaimed)
    : m_pHandle(std::move(pHandle)),
      m_pTransfers(std::make_shared<LibusbTransfers>()),
      m_iNumber(iNumber),
      m_iClass(iClass),
      m_iSubClass(iSubClass),
      m_cPipes(std::move(cPipes)),
      m_iLocationId(iLocationId),
      m_bReattach(bReattach),
      m_bClaimed(bClaimed)
{
    pPresence->addInterface(m_pTransfers);
}

LibusbInterface::~LibusbInterface()
{
    m_pTransfers->close();
    if (m_pTransfers->deviceGone() || !m_bClaimed)
        return;
    libusb_release_interface(m_pHandle->pHandle, m_iNumber);
    if (m_bReattach)
        libusb_attach_kernel_driver(m_pHandle->pHandle, m_iNumber);
}

bool LibusbInterface::pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const
{
    if (iPipe == 0 || iPipe > m_cPipes.size())
        return false;
    cProperties = m_cPipes[iPipe - 1].cProperties;
    return true;
}

const LibusbInterface::Pipe* LibusbInterface::dataPipe(uint8_t iPipe, uint8_t iDirection) const
{
    if (iPipe == 0 || iPipe > m_cPipes.size())
        return nullptr;
    const Pipe& cPipe = m_cPipes[iPipe - 1];
    const uint8_t iType = cPipe.cProperties.iTransferType;
    if (cPipe.cProperties.iDirection != iDirection || (iType != USB_TRANSFER_BULK && iType != USB_TRANSFER_INTERRUPT))
        return nullptr;
    return &cPipe;
}

UsbStatus LibusbInterface::controlRequest(usb_control_req& cRequest, uint32_t iTimeoutMs, uint32_t* pDone)
{
    if (m_pTransfers->deviceGone()) {
        if (pDone)
            *pDone = 0;
        return UsbStatus::NoDevice;
    }
    return libusbControlRequest(m_pHandle->pHandle, cRequest, iTimeoutMs, pDone);
}

UsbStatus LibusbInterface::readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize,
                                         const std::shared_ptr<EventLoop>& pLoop, UsbReadCompletion fDone)
{
    const Pipe* pPipe = dataPipe(iPipe, USB_PIPE_IN);
    if (!pPipe)
        return UsbStatus::Error;
    return m_pTransfers->submitRead(m_pHandle->pHandle, pPipe->iEndpointAddress, iPipe, pBuffer, iSize, pLoop,
                                    std::move(fDone));
}

UsbStatus LibusbInterface::writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t iTimeoutMs,
                                     uint32_t* pDone)
{
    int iTransferred = 0;
    UsbStatus eStatus = UsbStatus::Error;
    if (m_pTransfers->deviceGone()) {
        eStatus = UsbStatus::NoDevice;
    } else if (const Pipe* pPipe = dataPipe(iPipe, USB_PIPE_OUT)) {
        // libusb does not write from a const buffer, but an OUT transfer only reads it.
        unsigned char* pBytes = static_cast<unsigned char*>(const_cast<void*>(pData));
        const int iResult =
            pPipe->cProperties.iTransferType == USB_TRANSFER_BULK
                ? libusb_bulk_transfer(m_pHandle->pHandle, pPipe->iEndpointAddress, pBytes, int(iSize), &iTransferred,
                                       iTimeoutMs)
                : libusb_interrupt_transfer(m_pHandle->pHandle, pPipe->iEndpointAddress, pBytes, int(iSize),
                                            &iTransferred, iTimeoutMs);
        eStatus = usbStatusOfError(iResult);
    }
    if (pDone)
        *pDone = uint32_t(std::max(iTransferred, 0));
    return eStatus;
}

UsbStatus LibusbInterface::clearPipeStallBothEnds(uint8_t iPipe)
{
    if (iPipe > m_cPipes.size())
        return UsbStatus::Error;
    if (iPipe == 0)
        return UsbStatus::Success; // the default pipe clears itself with the next setup packet
    if (m_pTransfers->deviceGone())
        return UsbStatus::NoDevice;
    // CLEAR_FEATURE(ENDPOINT_HALT) to the device and a reset of the host's data toggle.
    return usbStatusOfError(libusb_clear_halt(m_pHandle->pHandle, m_cPipes[iPipe - 1].iEndpointAddress));
}

UsbStatus LibusbInterface::abortPipe(uint8_t iPipe)
{
    if (iPipe == 0 || iPipe > m_cPipes.size())
        return UsbStatus::Error;
    return m_pTransfers->cancelPipe(iPipe) ? UsbStatus::Success : UsbStatus::Timeout;
}

bool LibusbInterface::heldElsewhere() const
{
    if (m_bClaimed || m_pTransfers->deviceGone())
        return false;
    const int iResult = libusb_claim_interface(m_pHandle->pHandle, m_iNumber);
    if (iResult == LIBUSB_SUCCESS)
        m_bClaimed = true;
    return iResult == LIBUSB_ERROR_BUSY;
}

bool LibusbInterface::addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved)
{
    return m_pTransfers->addRemovalNotification(pLoop, std::move(fRemoved));
}

} // namespace zrmlib
