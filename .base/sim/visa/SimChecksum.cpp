/*
 * Computes a CRC-32 one byte at a time from a 256-entry table, which is built on the first call
 * and reused afterwards; empty input gives 0.
 */
#include "SimChecksum.h"

#include <array>

namespace simvisa {

namespace {

std::array<uint32_t, 256> crcTable()
{
    std::array<uint32_t, 256> aTable {};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t iValue = i;
        // The polynomial is bit-reversed, so the bits leave at the low end.
        for (int iBit = 0; iBit < 8; ++iBit)
            iValue = iValue & 1 ? 0xEDB88320u ^ (iValue >> 1) : iValue >> 1;
        aTable[i] = iValue;
    }
    return aTable;
}

} // namespace

uint32_t crc32(const char* pData, size_t iSize)
{
    static const std::array<uint32_t, 256> s_aTable = crcTable();
    uint32_t iCrc = 0xFFFFFFFFu;
    for (size_t i = 0; i < iSize; ++i)
        iCrc = s_aTable[(iCrc ^ static_cast<unsigned char>(pData[i])) & 0xFF] ^ (iCrc >> 8);
    return iCrc ^ 0xFFFFFFFFu;
}

} // namespace simvisa
