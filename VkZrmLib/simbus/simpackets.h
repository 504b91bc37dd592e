#pragma once

// The sensor's side of the packet protocol: the packets a legacy sensor sends for
// each kind of result, for the simulated sensor and for tests that speak for one.

#include "zrmpacket.h"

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

// 'E', 'L' or 'U': three floats.
Packet floats(char cType, uint8_t iGroup, uint8_t iParam, float a, float b = 0.0f, float c = 0.0f);
// 'M', 'V', 'F', 'N' or 'W': three 32-bit words.
Packet words(char cType, uint8_t iGroup, uint8_t iParam, uint32_t a, uint32_t b = 0, uint32_t c = 0);
// 'A' packets at positions 0, 3, 6 ...; missing words of the last are 0xFFFFFFFF.
std::vector<Packet> floatArray(const std::vector<float>& adValues);
// 'A' packet at iPosition with up to three values.
Packet floatArrayPart(uint16_t iPosition, const std::vector<float>& adValues);
// One 'P' packet per point, at point positions 0, 1, 2 ...
std::vector<Packet> auxArray(const std::vector<AuxPoint>& cPoints);
// 'T' packets of ten characters at positions 0, 10, 20 ...; the last is padded with 0.
std::vector<Packet> text(uint8_t iGroup, uint8_t iParam, const std::string& sText);
Packet textPart(uint8_t iGroup, uint8_t iParam, uint16_t iPosition, const std::string& sTen);
// 'B' packets of up to nine bytes.
std::vector<Packet> binary(const std::vector<uint8_t>& aBytes);
Packet receipt(uint8_t iGroup, uint8_t iParam);
Packet state(uint8_t iState);
Packet alive(uint8_t iValue);
Packet withError(Packet cPacket, uint8_t iCode);

} // namespace sim
} // namespace zrmlib
