/*
 * Decides from a sensor's identification text whether the sensor is a known one, and cuts its type
 * out of the same text. Both functions work on plain strings, keep no state and accept null.
 */
#include "SensorIdentity.h"

#include <cstring>

namespace {

const char* const s_apszKnownFamilies[] = {
    "VALDMARK,ZRM-Z", "VALDMARK,ZRMZ311", "VALDMARK,VEQ-Z", "VALDMARK,ZRMC" };
const char s_szZrmPrefix[] = "VALDMARK,ZRM";
// Model suffixes that make a "VALDMARK,ZRM" answer a known sensor.
const char* const s_apszZrmSuffixes[] = {
    "S,", "SN,", "S-", "SN-", "T,", "TN,", "W,", "WN,", "A,", "AN,", "WG," };

// N is deduced from the array, so a pattern added to a table is searched without a count to
// update. A pattern matches anywhere in the text.
template <size_t N>
bool containsAny(const char* pszText, const char* const (&apszPatterns)[N])
{
    for (const char* pszPattern : apszPatterns) {
        if (std::strstr(pszText, pszPattern))
            return true;
    }
    return false;
}

} // namespace

bool IsKnownSensor(const char* pszIdentification)
{
    if (!pszIdentification)
        return false;
    if (containsAny(pszIdentification, s_apszKnownFamilies))
        return true;
    if (!std::strstr(pszIdentification, s_szZrmPrefix))
        return false;
    // The suffix is looked for behind the prefix's length from the start.
    const size_t iPrefix = sizeof(s_szZrmPrefix) - 1;
    if (std::strlen(pszIdentification) < iPrefix)
        return false;
    // The prefix is 12 characters long, so a text that starts with it and goes on with "18SN,100"
    // is searched from "18SN,100" and matches "SN,".
    return containsAny(pszIdentification + iPrefix, s_apszZrmSuffixes);
}

void SensorTypeOf(const char* pszIdentification, char* pszType, size_t iSize)
{
    if (iSize == 0)
        return;
    pszType[0] = '\0';
    const char* pszFirst = pszIdentification ? std::strchr(pszIdentification, ',') : nullptr;
    if (!pszFirst)
        return;
    ++pszFirst;
    size_t iLength = std::strcspn(pszFirst, ",");
    // One byte stays free for the terminator: with iSize 5, a six-character type is cut to its
    // first four.
    if (iLength > iSize - 1)
        iLength = iSize - 1;
    std::memcpy(pszType, pszFirst, iLength);
    pszType[iLength] = '\0';
}
