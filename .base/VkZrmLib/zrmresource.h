#pragma once

#include <cstdint>

namespace zrmlib {

// Whether a sensor matches a resource pattern "<prefix>::<vendor>::<product>::<serial>".
// Without a pattern or without "::" every sensor matches. The prefix is not looked
// at. Vendor and product are numbers read with automatic base (0x hexadecimal, a
// leading 0 octal, else decimal); "*", an empty or a missing part matches any. The
// serial part, the rest after the third "::", matches a serial number that begins
// with it (case ignored), or with its characters before its last "*".
bool matchesResource(const char* pszPattern, uint16_t iVendorId, uint16_t iProductId, const char* pszSerial);

} // namespace zrmlib
