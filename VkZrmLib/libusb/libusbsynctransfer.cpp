/*
 * Turns libusb's asynchronous submission into a blocking call. The caller sleeps on a record on
 * its own stack until the callback marks it done, then reads the result from the transfer and
 * frees it.
 */
#include "libusbsynctransfer.h"

#include "libusbcontext.h"
#include "libusbstatus.h"

#include <libusb.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace zrmlib {

namespace {

struct Completion
{
    std::mutex cMutex;
    std::condition_variable cDone;
    bool bDone = false;
};

void transferDone(libusb_transfer* pTransfer)
{
    Completion* pCompletion = static_cast<Completion*>(pTransfer->user_data);
    // Woken under the lock: the waiter takes the completion away as soon as it sees it.
    std::lock_guard<std::mutex> cLock(pCompletion->cMutex);
    pCompletion->bDone = true;
    pCompletion->cDone.notify_one();
}

} // namespace

UsbStatus runLibusbTransfer(const LibusbContext& cContext, const std::function<void(libusb_transfer*)>& fFill,
                            uint32_t& iLength)
{
    iLength = 0;
    if (cContext.isEventThread())
        return UsbStatus::Busy;
    libusb_transfer* pTransfer = libusb_alloc_transfer(0);
    if (!pTransfer)
        return UsbStatus::Error;
    fFill(pTransfer);
    Completion cCompletion;
    // Set after fFill, whose libusb fill helpers write these two fields as well.
    pTransfer->callback = &transferDone;
    pTransfer->user_data = &cCompletion;
    const int iResult = libusb_submit_transfer(pTransfer);
    UsbStatus eStatus = usbStatusOfError(iResult);
    if (iResult == LIBUSB_SUCCESS) {
        std::unique_lock<std::mutex> cLock(cCompletion.cMutex);
        // The wait has no time limit of its own, because the callback still points to cCompletion
        // on this stack. The flag covers a callback that ran before the wait began.
        cCompletion.cDone.wait(cLock, [&cCompletion] { return cCompletion.bDone; });
        eStatus = usbStatusOfTransfer(pTransfer->status);
        // The count is taken whatever the status, so a transfer that timed out still reports the
        // bytes it moved.
        iLength = uint32_t(std::max(pTransfer->actual_length, 0));
    }
    libusb_free_transfer(pTransfer);
    return eStatus;
}

} // namespace zrmlib
