#pragma once

#include "usbbackend.h"

#include <cstdint>
#include <functional>

struct libusb_transfer;

namespace zrmlib {

class LibusbContext;

// Runs one transfer of the session cContext and waits for it in the calling thread.
// fFill fills the transfer (its callback and user data are set here). libusb ends it,
// at the latest at its timeout or when the device leaves, on the session's event
// thread; called there, where the wait could never end, it answers Busy at once, as
// libusb's synchronous helpers do. The wait is on a lock of our own, so that a thread
// checker sees the completion ordered before the waiter goes on and frees the
// transfer; those helpers wait on a plain flag. iLength is the number of bytes moved.
UsbStatus runLibusbTransfer(const LibusbContext& cContext, const std::function<void(libusb_transfer*)>& fFill,
                            uint32_t& iLength);

} // namespace zrmlib
