#pragma once

namespace zrmlib {

class UsbBackend;

// The bus the driver object works on: the simulated bus when it has been selected
// (see SimBusControl), else the machine's USB bus through libusb, which stays empty
// where libusb cannot reach it.
UsbBackend& driverBackend();

} // namespace zrmlib
