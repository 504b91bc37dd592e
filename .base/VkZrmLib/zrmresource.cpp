/*
 * Splits a pattern at its first three separators, then compares the parts from left to right until
 * one fails. Parts that the pattern leaves out are not compared.
 */
#include "zrmresource.h"

#include <cstdlib>
#include <string>
#include <strings.h>
#include <vector>

namespace zrmlib {

namespace {

constexpr size_t kNumberParts = 3; // prefix, vendor, product; the rest is the serial part

bool numberMatches(const std::string& sPart, uint16_t iId)
{
    if (sPart.empty() || sPart == "*")
        return true;
    // Text that is not a number reads as 0 and so matches only id 0.
    return strtoul(sPart.c_str(), nullptr, 0) == iId;
}

} // namespace

bool matchesResource(const char* pszPattern, uint16_t iVendorId, uint16_t iProductId, const char* pszSerial)
{
    if (!pszPattern)
        return true;
    const std::string sPattern(pszPattern);
    std::vector<std::string> asParts;
    size_t iStart = 0;
    while (asParts.size() < kNumberParts) {
        const size_t iSeparator = sPattern.find("::", iStart);
        if (iSeparator == std::string::npos)
            break;
        asParts.push_back(sPattern.substr(iStart, iSeparator - iStart));
        iStart = iSeparator + 2;
    }
    if (asParts.empty())
        return true;
    // The remainder becomes the last part: "USB::0x1D7E" gives two parts, so only the vendor is
    // compared.
    asParts.push_back(sPattern.substr(iStart));

    if (!numberMatches(asParts[1], iVendorId))
        return false;
    if (asParts.size() > 2 && !numberMatches(asParts[2], iProductId))
        return false;
    if (asParts.size() <= kNumberParts)
        return true;
    const std::string& sSerial = asParts[kNumberParts];
    // "10*" compares two characters, "1*2*" compares "1*2" literally, and an empty serial part
    // compares none and matches.
    const size_t iStar = sSerial.rfind('*');
    const size_t iLength = iStar == std::string::npos ? sSerial.size() : iStar;
    return strncasecmp(pszSerial, sSerial.c_str(), iLength) == 0;
}

} // namespace zrmlib
