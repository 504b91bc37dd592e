/*
 * Computes a table-driven CRC-32 over memory or a file descriptor, feeding one byte at a time to
 * Accumulate.
 */
#include "checksum.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr std::array<uint32_t, 256> makeCrcTable()
{
    std::array<uint32_t, 256> aTable {};
    for (uint32_t i = 0; i < aTable.size(); ++i) {
        uint32_t iValue = i;
        // Each round shifts out one bit. For i = 0x80, seven plain shifts leave 1 and the eighth
        // yields 0xEDB88320.
        for (int iBit = 0; iBit < 8; ++iBit)
            iValue = (iValue & 1u) ? (iValue >> 1) ^ 0xEDB88320u : iValue >> 1;
        aTable[i] = iValue;
    }
    return aTable;
}

} // namespace

const std::array<uint32_t, 256> CChecksum::_crctbl = makeCrcTable();

uint32_t CChecksum::MemChecksum(const void* pData, size_t iLength, size_t iOffset)
{
    ResetAccumulation();
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    // iLength is an end index, not a count: length 10 with offset 4 takes six bytes, and an offset
    // at or past the end leaves 0xFFFFFFFF.
    for (size_t i = iOffset; i < iLength; ++i)
        Accumulate(pBytes[i]);
    return m_iValue;
}

uint32_t CChecksum::GetFileChecksum(int iFd, off_t iOffset)
{
    ResetAccumulation();
    if (iOffset != 0 && lseek(iFd, iOffset, SEEK_SET) < 0)
        return m_iValue;
    uint8_t aBlock[256];
    for (;;) {
        const ssize_t iRead = read(iFd, aBlock, sizeof aBlock);
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            return m_iValue;
        for (ssize_t i = 0; i < iRead; ++i)
            Accumulate(aBlock[i]);
    }
}
