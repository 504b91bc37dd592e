#pragma once

#include "libusbcontext.h"

#include <libusb.h>

#include <memory>

namespace zrmlib {

// An opened device, shared by its node and the interfaces opened from it; the device
// closes when the last of them lets go, and the libusb session lives as long.
struct LibusbHandle : private noncopyable
{
    LibusbHandle(std::shared_ptr<LibusbContext> pContext, libusb_device_handle* pDeviceHandle)
        : pContext(std::move(pContext)), pHandle(pDeviceHandle)
    {
    }
    ~LibusbHandle() { libusb_close(pHandle); }

    const std::shared_ptr<LibusbContext> pContext;
    libusb_device_handle* const pHandle;
};

} // namespace zrmlib
