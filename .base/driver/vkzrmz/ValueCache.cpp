/*
 * Converts cache values between raw bits and floats, and manages the text an entry owns through a
 * pointer kept in its 64-bit value.
 */
#include "ValueCache.h"

#include <cstring>

float cacheBitsToFloat(quint32 iBits)
{
    float dValue;
    // Copies the bit pattern: 0x3F800000 becomes 1.0, where a cast would give 1065353216.
    std::memcpy(&dValue, &iBits, sizeof(dValue));
    return dValue;
}

quint32 floatToCacheBits(float dValue)
{
    quint32 iBits;
    std::memcpy(&iBits, &dValue, sizeof(iBits));
    return iBits;
}

const char* cachedText(const CValueCacheEntry& cEntry)
{
    if (cEntry.iType != CValueCacheEntry::TypeString)
        return nullptr;
    return reinterpret_cast<const char*>(quintptr(cEntry.iValue));
}

void freeCachedText(CValueCacheEntry& cEntry)
{
    delete[] cachedText(cEntry);
    if (cEntry.iType == CValueCacheEntry::TypeString)
        cEntry.iValue = 0;
}

void setCachedText(CValueCacheEntry& cEntry, const char* pszText)
{
    // The old text goes first, so pszText must not point into it.
    freeCachedText(cEntry);
    // Null is stored as an empty string.
    const size_t iLength = pszText ? std::strlen(pszText) : 0;
    char* pszCopy = new char[iLength + 1];
    if (iLength)
        std::memcpy(pszCopy, pszText, iLength);
    pszCopy[iLength] = '\0';
    cEntry.iType = CValueCacheEntry::TypeString;
    cEntry.iValue = quint64(quintptr(pszCopy));
}
