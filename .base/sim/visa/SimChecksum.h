#pragma once

#include <cstddef>
#include <cstdint>

namespace simvisa {

// The CRC-32 of IEEE 802.3 (as zlib computes it) of the bytes.
uint32_t crc32(const char* pData, size_t iSize);

} // namespace simvisa
