#pragma once

#include <cstdint>

namespace zrmlib {

// The maker's USB vendor id.
constexpr uint16_t ZRM_VENDOR_ID = 0x1D7E;

// Product ids of the maker's sensors that the library serves: the legacy types
// of the sensor database, the boot loader the firmware updater talks to, and the
// newer types, which are found here only when they offer the vendor interface.
// A device with any other product id is ignored.
bool isZrmProduct(uint16_t iProductId);

} // namespace zrmlib
