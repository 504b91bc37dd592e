/*
 * Decides whether a USB device fits a resource pattern of up to four parts joined by "::". The
 * pattern is cut up first, then vendor, product and serial number are tested in that order, and a
 * part left out sets no condition. The prefix is not compared.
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
    // Base 0 lets a pattern write the same number as 0x10 or 16.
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
    // Stops after three parts, so a "::" inside the serial part stays in it.
    for (size_t iSeparator; asParts.size() < kNumberParts && (iSeparator = sPattern.find("::", iStart)) != std::string::npos;
         iStart = iSeparator + 2)
        asParts.push_back(sPattern.substr(iStart, iSeparator - iStart));
    if (asParts.empty())
        return true;
    asParts.push_back(sPattern.substr(iStart));

    if (!numberMatches(asParts[1], iVendorId))
        return false;
    if (asParts.size() > 2 && !numberMatches(asParts[2], iProductId))
        return false;
    if (asParts.size() <= kNumberParts)
        return true;
    const std::string& sSerial = asParts[kNumberParts];
    const size_t iStar = sSerial.rfind('*');
    const size_t iLength = iStar == std::string::npos ? sSerial.size() : iStar;
    // For "M0*" two characters are compared, ignoring case.
    return strncasecmp(pszSerial, sSerial.c_str(), iLength) == 0;
}

} // namespace zrmlib
