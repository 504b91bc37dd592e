/*
 * Carries the control, read, write, stall and abort calls of one interface over to libusb. Control
 * requests and writes block the calling thread in runLibusbTransfer(), while reads go to the
 * shared LibusbTransfers object, which also answers whether the device is gone and cancels by
 * pipe. Pipe numbers start at 1 and are checked before they index the pipe list. The claim is
 * either there from the start or taken later by heldElsewhere(), and the destructor gives back
 * only what was claimed.
 */
#include "libusbinterface.h"

#include "libusbstatus.h"
#include "libusbsynctransfer.h"

#include <cstring>

namespace zrmlib {

UsbStatus libusbControlRequest(const LibusbHandle& cHandle, usb_control_req& cRequest, uint32_t iTimeoutMs,
                               uint32_t* pDone)
{
    // The setup packet comes first in the buffer, the data stage after it.
    std::vector<unsigned char> aBuffer(LIBUSB_CONTROL_SETUP_SIZE + cRequest.wLength);
    // The setup packet takes 8 bytes, so a request with wLength 4 has a 12-byte buffer and its
    // data at offset 8.
    unsigned char* pStage = aBuffer.data() + LIBUSB_CONTROL_SETUP_SIZE;
    libusb_fill_control_setup(aBuffer.data(), cRequest.bmRequestType, cRequest.bRequest, cRequest.wValue,
                              cRequest.wIndex, cRequest.wLength);
    const bool bIn = (cRequest.bmRequestType & LIBUSB_ENDPOINT_DIR_MASK) == LIBUSB_ENDPOINT_IN;
    // With wLength 0 there is no data stage and pData is not touched.
    if (!bIn && cRequest.wLength > 0)
        memcpy(pStage, cRequest.pData, cRequest.wLength);
    uint32_t iLength = 0;
    const UsbStatus eStatus = runLibusbTransfer(
        *cHandle.pContext,
        [&](libusb_transfer* pTransfer) {
            // libusb reads the transfer length out of the setup packet, so that packet has to be
            // filled before this runs. The null callback and user data are replaced by
            // runLibusbTransfer().
            libusb_fill_control_transfer(pTransfer, cHandle.pHandle, aBuffer.data(), nullptr, nullptr, iTimeoutMs);
        },
        iLength);
    // Bytes that arrived before a failure are dropped: the caller sees a count of 0 and an
    // unchanged buffer.
    if (eStatus != UsbStatus::Success)
        iLength = 0;
    // The device may answer with fewer bytes than wLength; only those are copied, and the rest of
    // pData stays as it was.
    if (bIn && iLength > 0)
        memcpy(cRequest.pData, pStage, iLength);
    if (pDone)
        *pDone = iLength;
    return eStatus;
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
    // What is registered is the transfers object, not the interface, so the presence gets no
    // pointer to this object.
    pPresence->addInterface(m_pTransfers);
}

LibusbInterface::~LibusbInterface()
{
    // The transfers are closed before the interface is released, since reads may still be running
    // on its endpoints.
    m_pTransfers->close();
    if (m_pTransfers->deviceGone() || !m_bClaimed)
        return;
    libusb_release_interface(m_pHandle->pHandle, m_iNumber);
    // The kernel driver can only be attached once the claim is released, so this has to stay after
    // the release.
    if (m_bReattach)
        libusb_attach_kernel_driver(m_pHandle->pHandle, m_iNumber);
}

bool LibusbInterface::pipeProperties(uint8_t iPipe, UsbPipeProperties& cProperties) const
{
    // With two pipes, 1 and 2 are valid; 0, the default pipe, has no entry in the list.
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
    // Isochronous and control endpoints are listed by pipeProperties() but refused here, so they
    // can be neither read nor written.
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
    return libusbControlRequest(*m_pHandle, cRequest, iTimeoutMs, pDone);
}

UsbStatus LibusbInterface::readPipeAsync(uint8_t iPipe, void* pBuffer, uint32_t iSize,
                                         const std::shared_ptr<EventLoop>& pLoop, UsbReadCompletion fDone)
{
    const Pipe* pPipe = dataPipe(iPipe, USB_PIPE_IN);
    if (!pPipe)
        return UsbStatus::Error;
    // The pipe number goes along with the endpoint address because abortPipe() later cancels by
    // that number.
    return m_pTransfers->submitRead(m_pHandle->pHandle, pPipe->iEndpointAddress, iPipe, pBuffer, iSize, pLoop,
                                    std::move(fDone));
}

UsbStatus LibusbInterface::writePipe(uint8_t iPipe, const void* pData, uint32_t iSize, uint32_t iTimeoutMs,
                                     uint32_t* pDone)
{
    uint32_t iTransferred = 0;
    UsbStatus eStatus = UsbStatus::Error;
    // A departed device is reported before a wrong pipe number is. A pipe that does not exist or
    // is not an OUT data pipe leaves the Error set above, with 0 bytes.
    if (m_pTransfers->deviceGone()) {
        eStatus = UsbStatus::NoDevice;
    } else if (const Pipe* pPipe = dataPipe(iPipe, USB_PIPE_OUT)) {
        // libusb does not write from a const buffer, but an OUT transfer only reads it.
        unsigned char* pBytes = static_cast<unsigned char*>(const_cast<void*>(pData));
        libusb_device_handle* pHandle = m_pHandle->pHandle;
        const bool bBulk = pPipe->cProperties.iTransferType == USB_TRANSFER_BULK;
        const uint8_t iEndpoint = pPipe->iEndpointAddress;
        // Unlike a control request, a write keeps its count on failure: if 512 of 1024 bytes went
        // out before the timeout, the caller gets 512 together with the failing status.
        eStatus = runLibusbTransfer(
            *m_pHandle->pContext,
            [&](libusb_transfer* pTransfer) {
                if (bBulk)
                    libusb_fill_bulk_transfer(pTransfer, pHandle, iEndpoint, pBytes, int(iSize), nullptr, nullptr,
                                              iTimeoutMs);
                else
                    libusb_fill_interrupt_transfer(pTransfer, pHandle, iEndpoint, pBytes, int(iSize), nullptr,
                                                   nullptr, iTimeoutMs);
            },
            iTransferred);
    }
    if (pDone)
        *pDone = iTransferred;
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
    // A false answer from cancelPipe() is passed on as Timeout.
    return m_pTransfers->cancelPipe(iPipe) ? UsbStatus::Success : UsbStatus::Timeout;
}

bool LibusbInterface::heldElsewhere() const
{
    // Once claimed, the interface stays claimed until the destructor, so later calls end here.
    if (m_bClaimed || m_pTransfers->deviceGone())
        return false;
    // Asking means trying to claim, so a free interface belongs to this object afterwards and the
    // destructor releases it. Failures other than busy give false without a claim.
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
