#pragma once

#include <cstdint>
#include <cstring>

namespace zrmlib {

// The three bytes that name a result: packet type, group and parameter.
struct ResultCode
{
    uint8_t iPacketType = 0;
    uint8_t iGroup = 0;
    uint8_t iParam = 0;
};

// One 16-byte packet from a sensor, little-endian:
//   0 type letter, 1 sensor error code, 2 group, 3 parameter, 4..15 payload
//   (three 32-bit words, or the type's own layout). 'A' and 'P' carry a 16-bit
//   position at 2, a receipt 'R' its 16-bit code there; 'T' a 16-bit character
//   position at 4 and ten characters from 6; 'B' a byte count at 6 and the bytes from 7.
struct Packet
{
    static constexpr unsigned SIZE = 16;
    static constexpr unsigned TEXT_LENGTH = 10;
    static constexpr unsigned BINARY_CAPACITY = 9;
    static constexpr uint32_t NO_VALUE = 0xFFFFFFFFu;

    uint8_t m_aBytes[SIZE] = {};

    uint8_t type() const { return m_aBytes[0]; }
    uint8_t error() const { return m_aBytes[1]; }
    uint8_t group() const { return m_aBytes[2]; }
    uint8_t param() const { return m_aBytes[3]; }
    ResultCode code() const { return ResultCode{m_aBytes[0], m_aBytes[2], m_aBytes[3]}; }
    uint16_t position() const { return u16(2); }
    uint16_t textPosition() const { return u16(4); }
    const char* text() const { return reinterpret_cast<const char*>(m_aBytes + 6); }
    uint8_t binaryCount() const { return m_aBytes[6]; }
    const uint8_t* binaryData() const { return m_aBytes + 7; }
    uint32_t word(unsigned i) const { return u32(4 + 4 * i); }
    float real(unsigned i) const
    {
        const uint32_t iBits = word(i);
        float dValue;
        memcpy(&dValue, &iBits, sizeof(dValue));
        return dValue;
    }

    // Building, for the sensor's side of the protocol.
    static Packet make(char cType, uint8_t iGroup = 0, uint8_t iParam = 0)
    {
        Packet cPacket;
        cPacket.m_aBytes[0] = uint8_t(cType);
        cPacket.m_aBytes[2] = iGroup;
        cPacket.m_aBytes[3] = iParam;
        return cPacket;
    }
    void setError(uint8_t iCode) { m_aBytes[1] = iCode; }
    void setU16(unsigned iOffset, uint16_t iValue)
    {
        m_aBytes[iOffset] = uint8_t(iValue);
        m_aBytes[iOffset + 1] = uint8_t(iValue >> 8);
    }
    void setWord(unsigned i, uint32_t iValue)
    {
        for (unsigned b = 0; b < 4; ++b)
            m_aBytes[4 + 4 * i + b] = uint8_t(iValue >> (8 * b));
    }
    void setReal(unsigned i, float dValue)
    {
        uint32_t iBits;
        memcpy(&iBits, &dValue, sizeof(iBits));
        setWord(i, iBits);
    }

private:
    uint16_t u16(unsigned iOffset) const { return uint16_t(m_aBytes[iOffset] | (m_aBytes[iOffset + 1] << 8)); }
    uint32_t u32(unsigned iOffset) const
    {
        return uint32_t(m_aBytes[iOffset]) | (uint32_t(m_aBytes[iOffset + 1]) << 8) |
               (uint32_t(m_aBytes[iOffset + 2]) << 16) | (uint32_t(m_aBytes[iOffset + 3]) << 24);
    }
};

} // namespace zrmlib
