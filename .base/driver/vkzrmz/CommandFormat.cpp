/*
 * Builds the text that is sent to a sensor from a command row and an optional value. The row
 * supplies the name, and the channel's cache entry decides how the value pointer is read. Callers
 * run CheckValue beforehand and hold the channel mutex, since the cache is read here.
 */
#include "CommandFormat.h"

#include "CachedValues.h"
#include "CommandTable.h"
#include "StringHelpers.h"
#include "ValueCache.h"
#include "vkzrmz.h"

namespace {

constexpr int s_iRealSize = 80;

qint32 formatEnumeration(const CValueListEntry* pList, std::string& sDestination, qint32 iApiValue)
{
    if (!pList)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    // The list ends with an entry whose name is null.
    for (const CValueListEntry* pEntry = pList; pEntry->pszName; ++pEntry) {
        if (pEntry->iApiValue == iApiValue) {
            sDestination += ' ';
            sDestination += pEntry->pszName;
            return 0;
        }
    }
    return VKZRMZ_ERROR_INVALID_VALUE;
}

} // namespace

std::string CommandShortForm(int iRow)
{
    std::string sShort;
    const CCommandRow* pRow = CommandRow(iRow);
    if (!pRow)
        return sShort;
    for (const char* p = pRow->pszLongForm; *p; ++p) {
        // Digits, colons and capitals stay: "SENSe:AVERage:COUNt" gives "SENS:AVER:COUN".
        if (*p < 'a' || *p > 'z')
            sShort += *p;
    }
    return sShort;
}

qint32 FormatCommand(const CValueCacheEntry* pCache, std::string& sDestination, int iRow, const void* pValue)
{
    const CCommandRow* pRow = CommandRow(iRow);
    if (!pRow)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    if (!pValue) {
        sDestination = CommandShortForm(iRow);
        return 0;
    }
    // The text grows in a local string, so an enumeration error leaves sDestination unchanged.
    std::string sCommand = CommandShortForm(iRow);
    switch (pCache[iRow].iType) {
    case CValueCacheEntry::TypeEnumeration: {
        const qint32 iStatus =
            formatEnumeration(ValueListOf(pCache[iRow], iRow), sCommand, *static_cast<const qint32*>(pValue));
        if (iStatus != 0)
            return iStatus;
        break;
    }
    case CValueCacheEntry::TypeReal: {
        char szReal[s_iRealSize];
        sCommand += ' ';
        // A value of 0.5 is appended as 5.000000e-01.
        sCommand += C_dblstr(*static_cast<const float*>(pValue), "%e", szReal, s_iRealSize);
        break;
    }
    case CValueCacheEntry::TypeInteger:
        sCommand += ' ';
        sCommand += std::to_string(*static_cast<const qint32*>(pValue));
        break;
    case CValueCacheEntry::TypeString:
        sCommand += ' ';
        sCommand += static_cast<const char*>(pValue);
        break;
    default:
        // In the write path sDestination already holds the caller's command in upper case, so that
        // text goes out without the value.
        return 0;
    }
    sDestination = sCommand;
    return 0;
}
