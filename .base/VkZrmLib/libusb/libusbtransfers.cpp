/*
 * Carries the bulk reads of an opened interface from submission to their completion on the
 * caller's event loop, and spreads the news when the device is gone. A submitted read becomes a
 * pending record; libusb's callback leads to finished(), which removes the record, posts the
 * completion and wakes whoever waits for a cancel. LibusbPresence passes a removal on to the
 * interfaces, which cancel their reads and post the removal notifications after the last one is
 * back. Both classes guard their state with their own mutex, and the presence's mutex is taken
 * before that of the transfers.
 */
#include "libusbtransfers.h"

#include "libusbstatus.h"
#include "zrmclock.h"

#include <libusb.h>

#include <algorithm>

namespace zrmlib {

namespace {

// A cancelled transfer comes back within milliseconds; this only bounds a wait on a
// host controller that has stopped answering.
constexpr unsigned int kCancelWaitMs = 5000;
constexpr int kAllPipes = -1;

} // namespace

LibusbTransfers::LibusbTransfers() = default;

// Allows one read per pipe at a time; a second one gets Busy while reads on other pipes go on. On
// any status but Success the completion is not called.
UsbStatus LibusbTransfers::submitRead(libusb_device_handle* pHandle, uint8_t iEndpoint, uint8_t iPipe,
                                      void* pBuffer, uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop,
                                      UsbReadCompletion fDone)
{
    // Held until the record is stored: a transfer that completes at once makes finished() wait
    // here instead of missing its record.
    Synchronize cLock(m_cMutex);
    if (m_bGone)
        return UsbStatus::NoDevice;
    if (m_bClosed)
        return UsbStatus::Error;
    if (std::any_of(m_cPending.begin(), m_cPending.end(), [iPipe](const Pending& c) { return c.iPipe == iPipe; }))
        return UsbStatus::Busy;
    libusb_transfer* pTransfer = libusb_alloc_transfer(0);
    if (!pTransfer)
        return UsbStatus::Error;
    // Timeout 0 means no time limit, so the read stays pending until data, an error, a cancel or a
    // removal ends it.
    libusb_fill_bulk_transfer(pTransfer, pHandle, iEndpoint, static_cast<unsigned char*>(pBuffer), int(iSize),
                              &LibusbTransfers::transferDone, this, 0);
    const int iResult = libusb_submit_transfer(pTransfer);
    if (iResult != LIBUSB_SUCCESS) {
        libusb_free_transfer(pTransfer);
        return usbStatusOfError(iResult);
    }
    m_cPending.push_back(Pending{pTransfer, iPipe, pLoop, std::move(fDone), shared_from_this()});
    return UsbStatus::Success;
}

void LibusbTransfers::transferDone(libusb_transfer* pTransfer)
{
    static_cast<LibusbTransfers*>(pTransfer->user_data)->finished(pTransfer);
}

void LibusbTransfers::finished(libusb_transfer* pTransfer)
{
    // Declared before the lock, so it is destroyed after it. It may be the last reference, and the
    // mutex must not be destroyed while it is still locked.
    std::shared_ptr<LibusbTransfers> pSelf; // released last, after the lock
    Synchronize cLock(m_cMutex);
    auto it = std::find_if(m_cPending.begin(), m_cPending.end(),
                           [pTransfer](const Pending& c) { return c.pTransfer == pTransfer; });
    if (it == m_cPending.end())
        return;
    Pending cDone = std::move(*it);
    m_cPending.erase(it);
    pSelf = std::move(cDone.pSelf);
    // Removal overrides libusb's own status: a read cancelled by setDeviceGone() reports NoDevice,
    // not Aborted.
    const UsbStatus eStatus = m_bGone ? UsbStatus::NoDevice : usbStatusOfTransfer(pTransfer->status);
    const uint32_t iBytes = uint32_t(std::max(pTransfer->actual_length, 0));
    libusb_free_transfer(pTransfer);
    if (!m_bClosed)
        cDone.pLoop->post([fDone = std::move(cDone.fDone), eStatus, iBytes] { fDone(eStatus, iBytes); });
    // The last read to come back after a removal releases the notifications, behind its own
    // completion.
    if (m_bGone && m_cPending.empty())
        postRemovalLocked();
    m_cFinished.broadcast();
}

bool LibusbTransfers::cancelPipe(uint8_t iPipe)
{
    Synchronize cLock(m_cMutex);
    return cancelAndWaitLocked(iPipe);
}

// Expects m_cMutex to be held; the wait has to give it up so that finished() can remove records.
// Must not run on the thread that handles libusb's events, since that thread delivers the
// callbacks this waits for.
bool LibusbTransfers::cancelAndWaitLocked(int iPipe)
{
    auto fOnPipe = [iPipe](const Pending& c) { return iPipe == kAllPipes || c.iPipe == iPipe; };
    for (const Pending& cPending : m_cPending)
        if (fOnPipe(cPending))
            libusb_cancel_transfer(cPending.pTransfer);
    const uint64_t iDeadlineNs = Clock::nowNs() + uint64_t(kCancelWaitMs) * 1000000;
    while (std::any_of(m_cPending.begin(), m_cPending.end(), fOnPipe)) {
        const uint64_t iNowNs = Clock::nowNs();
        if (iNowNs >= iDeadlineNs)
            return false;
        // Rounds the rest up: with 0.4 ms left the division gives 0 and the wait becomes 1 ms, so
        // the loop does not spin just before the deadline.
        m_cFinished.wait(m_cMutex, unsigned((iDeadlineNs - iNowNs) / 1000000) + 1);
    }
    return true;
}

bool LibusbTransfers::addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved)
{
    Synchronize cLock(m_cMutex);
    if (m_bGone || m_bClosed)
        return false;
    m_cNotifications.push_back(Notification{pLoop, std::move(fRemoved)});
    return true;
}

bool LibusbTransfers::deviceGone() const
{
    Synchronize cLock(m_cMutex);
    return m_bGone;
}

// Only the first call has an effect. The flag is set before the cancels so that finished() sees it
// for each read that comes back.
void LibusbTransfers::setDeviceGone()
{
    Synchronize cLock(m_cMutex);
    if (m_bGone)
        return;
    m_bGone = true;
    if (m_cPending.empty()) {
        postRemovalLocked();
        return;
    }
    // The notifications follow once the last of these is back (see finished()).
    for (const Pending& cPending : m_cPending)
        libusb_cancel_transfer(cPending.pTransfer);
}

void LibusbTransfers::close()
{
    Synchronize cLock(m_cMutex);
    // Set before the cancels, so that finished() drops the completions. Should the wait run out of
    // time, the records left behind still keep this object alive through pSelf.
    m_bClosed = true;
    m_cNotifications.clear();
    cancelAndWaitLocked(kAllPipes);
}

// Expects m_cMutex to be held. Clearing the list afterwards keeps a notification from being posted
// twice.
void LibusbTransfers::postRemovalLocked()
{
    if (m_bClosed)
        return;
    for (Notification& cNotification : m_cNotifications)
        cNotification.pLoop->post(std::move(cNotification.fRemoved));
    m_cNotifications.clear();
}

LibusbPresence::LibusbPresence() = default;

// An interface that is added after the removal is told at once. The list holds weak pointers, so
// it does not keep interfaces alive, and expired entries are swept out with each addition.
void LibusbPresence::addInterface(const std::shared_ptr<LibusbTransfers>& pTransfers)
{
    Synchronize cLock(m_cMutex);
    if (m_bGone) {
        pTransfers->setDeviceGone();
        return;
    }
    m_cInterfaces.erase(std::remove_if(m_cInterfaces.begin(), m_cInterfaces.end(),
                                       [](const std::weak_ptr<LibusbTransfers>& p) { return p.expired(); }),
                        m_cInterfaces.end());
    m_cInterfaces.push_back(pTransfers);
}

void LibusbPresence::setGone()
{
    Synchronize cLock(m_cMutex);
    m_bGone = true;
    for (const std::weak_ptr<LibusbTransfers>& pWeak : m_cInterfaces)
        if (auto pTransfers = pWeak.lock())
            pTransfers->setDeviceGone();
    m_cInterfaces.clear();
}

bool LibusbPresence::gone() const
{
    Synchronize cLock(m_cMutex);
    return m_bGone;
}

} // namespace zrmlib
