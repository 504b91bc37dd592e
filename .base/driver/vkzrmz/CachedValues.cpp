/*
 * Checks values against the limits cached for a command and reads cached values back. One row
 * number addresses both the cache array and the command table; it is not range-checked here, so
 * the caller must pass a valid one. Enumerations are cached as mask codes and cross the API as
 * plain numbers: CheckValue translates from number to code, GetCachedValue from code to number. In
 * both, an unsupported row fails first, and a null pointer asks only whether the row is supported.
 */
#include "CachedValues.h"

#include "CommandTable.h"
#include "TextAnswers.h"
#include "ValueCache.h"
#include "vkzrmz.h"

#include <cstring>

namespace {

// The list ends at the entry without a name; a null list simply finds nothing.
const CValueListEntry* findByApiValue(const CValueListEntry* pList, qint32 iApiValue)
{
    for (const CValueListEntry* pEntry = pList; pEntry && pEntry->pszName; ++pEntry) {
        if (pEntry->iApiValue == iApiValue)
            return pEntry;
    }
    return nullptr;
}

const CValueListEntry* findByMask(const CValueListEntry* pList, quint32 iMask)
{
    for (const CValueListEntry* pEntry = pList; pEntry && pEntry->pszName; ++pEntry) {
        // The whole code must match, not just a shared bit.
        if (pEntry->iMask == iMask)
            return pEntry;
    }
    return nullptr;
}

} // namespace

const CValueListEntry* ValueListOf(const CValueCacheEntry& cEntry, int iRow)
{
    // A lent list goes before the table's own. The entry holds only a pointer, so the lender must
    // keep the list alive while it is lent, as Bandwidth.cpp does by declaring its list before the
    // lending object.
    if (cEntry.pLentList)
        return cEntry.pLentList;
    const CCommandRow* pRow = CommandRow(iRow);
    return pRow ? pRow->pValueList : nullptr;
}

qint32 CheckValue(const CValueCacheEntry* pCache, int iRow, const void* pValue)
{
    const CValueCacheEntry& cEntry = pCache[iRow];
    if (!cEntry.iSupported)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    if (!pValue)
        return 0;
    switch (cEntry.iType) {
    case CValueCacheEntry::TypeInteger: {
        const qint32 iValue = *static_cast<const qint32*>(pValue);
        // The casts make the comparison signed: a limit with the bits 0xFFFFFFF6 counts as -10.
        if (iValue < qint32(cEntry.iMinimum) || iValue > qint32(cEntry.iMaximum))
            return VKZRMZ_ERROR_INVALID_VALUE;
        return 0;
    }
    case CValueCacheEntry::TypeReal: {
        const float dValue = *static_cast<const float*>(pValue);
        // Written so that a value that is not a number fails too.
        if (!(dValue >= cacheBitsToFloat(cEntry.iMinimum) && dValue <= cacheBitsToFloat(cEntry.iMaximum)))
            return VKZRMZ_ERROR_INVALID_VALUE;
        return 0;
    }
    case CValueCacheEntry::TypeEnumeration: {
        const CValueListEntry* pElement =
            findByApiValue(ValueListOf(cEntry, iRow), *static_cast<const qint32*>(pValue));
        // For an enumeration iMaximum is the mask of the permitted codes. With the bandwidth list
        // and a mask of 5, API value 2 has code 4 and passes, while value 1 has code 2 and is
        // refused.
        if (!pElement || !(pElement->iMask & cEntry.iMaximum))
            return VKZRMZ_ERROR_INVALID_VALUE;
        return 0;
    }
    default:
        return 0;
    }
}

qint32 GetCachedValue(const CValueCacheEntry* pCache, int iRow, void* pDestination, qint32 iSize)
{
    const CValueCacheEntry& cEntry = pCache[iRow];
    if (!cEntry.iSupported)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    if (!pDestination)
        return 0;
    const quint32 iBits = quint32(cEntry.iValue);
    switch (cEntry.iType) {
    case CValueCacheEntry::TypeEnumeration: {
        // The size must be exactly 4, so a larger one is refused as well; only the real case below
        // accepts more.
        if (iSize != 4)
            return VKZRMZ_ERROR_SMALL_BUFFER;
        const CValueListEntry* pElement = findByMask(ValueListOf(cEntry, iRow), iBits);
        // The cached code is not in the list in effect, so there is no API number to give. With
        // the bandwidth list, code 4 gives 2.
        if (!pElement)
            return VKZRMZ_ERROR_INVALID_VALUE;
        std::memcpy(pDestination, &pElement->iApiValue, 4);
        return 0;
    }
    case CValueCacheEntry::TypeReal:
        if (iSize < 4)
            return VKZRMZ_ERROR_SMALL_BUFFER;
        // The cache holds the float's bit pattern, which is copied without any numeric conversion.
        std::memcpy(pDestination, &iBits, 4);
        return 0;
    case CValueCacheEntry::TypeInteger:
        if (iSize != 4)
            return VKZRMZ_ERROR_SMALL_BUFFER;
        std::memcpy(pDestination, &iBits, 4);
        return 0;
    case CValueCacheEntry::TypeString:
        return CopyCut(cachedText(cEntry), static_cast<char*>(pDestination), iSize);
    default:
        return 0;
    }
}
