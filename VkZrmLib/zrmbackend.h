#pragma once

namespace zrmlib {

class UsbBackend;

// The bus the driver object works on: the simulated bus when it has been selected
// (see SimBusControl), else a bus without devices, so that a machine without the
// simulated bus has no legacy sensors.
UsbBackend& driverBackend();

} // namespace zrmlib
