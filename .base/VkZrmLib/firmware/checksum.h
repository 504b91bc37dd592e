#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// The CRC-32 of a firmware payload as the sensor's boot loader checks it: the
// reflected polynomial 0xEDB88320, started at 0xFFFFFFFF and without the final
// inversion, so the value is the complement of the usual CRC-32.
class CChecksum
{
public:
    CChecksum() = default;
    virtual ~CChecksum() = default;

    void ResetAccumulation() { m_iValue = 0xFFFFFFFFu; }
    void Accumulate(uint8_t iByte) { m_iValue = (m_iValue >> 8) ^ _crctbl[(m_iValue ^ iByte) & 0xFFu]; }
    uint32_t GetValue() const { return m_iValue; }

    // Resets, then takes the bytes from iOffset up to iLength - 1.
    uint32_t MemChecksum(const void* pData, size_t iLength, size_t iOffset);
    // Resets, then takes the file from iOffset (the current position when 0) up to
    // its end or a read error. A failed seek takes nothing.
    uint32_t GetFileChecksum(int iFd, off_t iOffset);

private:
    static const std::array<uint32_t, 256> _crctbl;

    uint32_t m_iValue = 0xFFFFFFFFu;
};
