#pragma once

#include "usbbackend.h"

namespace zrmlib {

// What a libusb error code (LIBUSB_ERROR_*) or the status of a finished transfer
// (LIBUSB_TRANSFER_*) means to the library.
UsbStatus usbStatusOfError(int iError);
UsbStatus usbStatusOfTransfer(int iTransferStatus);

} // namespace zrmlib
