#pragma once

#include "condition.h"
#include "eventloop.h"
#include "mutex.h"
#include "usbbackend.h"

#include <memory>
#include <vector>

struct libusb_device_handle;
struct libusb_transfer;

namespace zrmlib {

// The asynchronous transfers and the removal notifications of one opened interface.
// Completions are posted to the event loop given with the transfer. When the device
// leaves the bus, every pending transfer completes once with NoDevice, and only then
// are the removal notifications posted; after close() nothing more is posted.
class LibusbTransfers : public std::enable_shared_from_this<LibusbTransfers>, private noncopyable
{
public:
    LibusbTransfers();

    // Submits one bulk-in read of up to iSize bytes from endpoint iEndpoint (pipe iPipe).
    UsbStatus submitRead(libusb_device_handle* pHandle, uint8_t iEndpoint, uint8_t iPipe, void* pBuffer,
                         uint32_t iSize, const std::shared_ptr<EventLoop>& pLoop, UsbReadCompletion fDone);
    // Cancels the pending transfers of the pipe and waits until libusb has finished
    // them (their completions, reporting Aborted, are posted by then); false when they
    // do not end in time.
    bool cancelPipe(uint8_t iPipe);
    bool addRemovalNotification(const std::shared_ptr<EventLoop>& pLoop, std::function<void()> fRemoved);
    bool deviceGone() const;
    void setDeviceGone();
    // The interface is going away: cancels everything, waits for it, and drops the
    // completions and notifications that have not been posted.
    void close();

private:
    struct Pending
    {
        libusb_transfer* pTransfer;
        uint8_t iPipe;
        std::shared_ptr<EventLoop> pLoop;
        UsbReadCompletion fDone;
        // Keeps these records alive until libusb has handed the transfer back.
        std::shared_ptr<LibusbTransfers> pSelf;
    };
    struct Notification
    {
        std::shared_ptr<EventLoop> pLoop;
        std::function<void()> fRemoved;
    };

    static void transferDone(libusb_transfer* pTransfer);
    void finished(libusb_transfer* pTransfer);
    bool cancelAndWaitLocked(int iPipe);
    void postRemovalLocked();

    mutable Mutex m_cMutex;
    Condition m_cFinished{false};
    std::vector<Pending> m_cPending;
    std::vector<Notification> m_cNotifications;
    bool m_bGone = false;
    bool m_bClosed = false;
};

// Whether a device is still on the bus, shared by its node and the interfaces
// opened from it, so that the bus can tell all of them when it leaves.
class LibusbPresence : private noncopyable
{
public:
    LibusbPresence();

    void addInterface(const std::shared_ptr<LibusbTransfers>& pTransfers);
    void setGone();
    bool gone() const;

private:
    mutable Mutex m_cMutex;
    bool m_bGone = false;
    std::vector<std::weak_ptr<LibusbTransfers>> m_cInterfaces;
};

} // namespace zrmlib
