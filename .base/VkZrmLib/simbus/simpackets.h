#pragma once

// The sensor's side of the packet protocol: the packets a legacy sensor sends for
// each kind of result, for the simulated sensor and for tests that speak for one.
// Inline, so that tests of clients outside the library can build packets too.

#include "zrmpacket.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zrmlib {
namespace sim {

struct AuxPoint
{
    float dAverage;
    float dRandom;
    float dPeak;
};

// 'M', 'V', 'F', 'N' or 'W': three 32-bit words.
inline Packet words(char cType, uint8_t iGroup, uint8_t iParam, uint32_t a, uint32_t b = 0, uint32_t c = 0)
{
    Packet cPacket = Packet::make(cType, iGroup, iParam);
    cPacket.setWord(0, a);
    cPacket.setWord(1, b);
    cPacket.setWord(2, c);
    return cPacket;
}

// 'E', 'L' or 'U': three floats.
inline Packet floats(char cType, uint8_t iGroup, uint8_t iParam, float a, float b = 0.0f, float c = 0.0f)
{
    Packet cPacket = Packet::make(cType, iGroup, iParam);
    const float adValues[3] = {a, b, c};
    for (unsigned i = 0; i < 3; ++i)
        cPacket.setReal(i, adValues[i]);
    return cPacket;
}

// 'A' packet at iPosition with up to three values.
inline Packet floatArrayPart(uint16_t iPosition, const std::vector<float>& adValues)
{
    Packet cPacket = Packet::make('A');
    cPacket.setU16(2, iPosition);
    for (unsigned i = 0; i < 3; ++i) {
        if (i < adValues.size())
            cPacket.setReal(i, adValues[i]);
        else
            cPacket.setWord(i, Packet::NO_VALUE);
    }
    return cPacket;
}

// 'A' packets at positions 0, 3, 6 ...; missing words of the last are 0xFFFFFFFF.
inline std::vector<Packet> floatArray(const std::vector<float>& adValues)
{
    std::vector<Packet> cPackets;
    for (size_t i = 0; i < adValues.size(); i += 3) {
        const auto itEnd = adValues.begin() + long(std::min(adValues.size(), i + 3));
        cPackets.push_back(floatArrayPart(uint16_t(i), std::vector<float>(adValues.begin() + long(i), itEnd)));
    }
    return cPackets;
}

// One 'P' packet per point, at point positions 0, 1, 2 ...
inline std::vector<Packet> auxArray(const std::vector<AuxPoint>& cPoints)
{
    std::vector<Packet> cPackets;
    for (size_t i = 0; i < cPoints.size(); ++i) {
        Packet cPacket = Packet::make('P');
        cPacket.setU16(2, uint16_t(i));
        cPacket.setReal(0, cPoints[i].dAverage);
        cPacket.setReal(1, cPoints[i].dRandom);
        cPacket.setReal(2, cPoints[i].dPeak);
        cPackets.push_back(cPacket);
    }
    return cPackets;
}

inline Packet textPart(uint8_t iGroup, uint8_t iParam, uint16_t iPosition, const std::string& sTen)
{
    Packet cPacket = Packet::make('T', iGroup, iParam);
    cPacket.setU16(4, iPosition);
    std::copy_n(sTen.begin(), std::min<size_t>(sTen.size(), Packet::TEXT_LENGTH), cPacket.m_aBytes + 6);
    return cPacket;
}

// 'T' packets of ten characters at positions 0, 10, 20 ...; the last is padded with 0.
inline std::vector<Packet> text(uint8_t iGroup, uint8_t iParam, const std::string& sText)
{
    std::vector<Packet> cPackets;
    for (size_t i = 0; i < sText.size(); i += Packet::TEXT_LENGTH)
        cPackets.push_back(textPart(iGroup, iParam, uint16_t(i), sText.substr(i, Packet::TEXT_LENGTH)));
    return cPackets;
}

// 'B' packets of up to nine bytes.
inline std::vector<Packet> binary(const std::vector<uint8_t>& aBytes)
{
    std::vector<Packet> cPackets;
    for (size_t i = 0; i < aBytes.size(); i += Packet::BINARY_CAPACITY) {
        const size_t iCount = std::min<size_t>(Packet::BINARY_CAPACITY, aBytes.size() - i);
        Packet cPacket = Packet::make('B');
        cPacket.m_aBytes[6] = uint8_t(iCount);
        std::copy_n(aBytes.begin() + long(i), iCount, cPacket.m_aBytes + 7);
        cPackets.push_back(cPacket);
    }
    return cPackets;
}

inline Packet receipt(uint8_t iGroup, uint8_t iParam)
{
    return Packet::make('R', iGroup, iParam);
}

inline Packet state(uint8_t iState)
{
    return Packet::make('Z', iState);
}

inline Packet alive(uint8_t iValue)
{
    return Packet::make('z', iValue);
}

inline Packet withError(Packet cPacket, uint8_t iCode)
{
    cPacket.setError(iCode);
    return cPacket;
}

} // namespace sim
} // namespace zrmlib
