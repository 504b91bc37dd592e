#pragma once

#include <QtGlobal>

struct CValueCacheEntry;
struct CValueListEntry;

// Checks a value against what the sensor reported for the row: support, the
// limits of an integer or real (both limits allowed), and for an enumeration
// that the API value is in the row's value list (ValueListOf) and allowed by the sensor's
// mask. A null value (a command without value) passes. 0,
// VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED or VKZRMZ_ERROR_INVALID_VALUE.
qint32 CheckValue(const CValueCacheEntry* pCache, int iRow, const void* pValue);
// Writes the cached value of the row: the API value of an enumeration, the
// float or the integer into exactly (a real: at least) 4 bytes, a text with its
// terminator. A text that does not fit is cut and terminated, and the size it
// needs is returned. 0, that size, VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED,
// VKZRMZ_ERROR_INVALID_VALUE or VKZRMZ_ERROR_SMALL_BUFFER.
qint32 GetCachedValue(const CValueCacheEntry* pCache, int iRow, void* pDestination, qint32 iSize);
// The value list that the entry's row uses: the one lent to the entry, else
// the command table's, or null.
const CValueListEntry* ValueListOf(const CValueCacheEntry& cEntry, int iRow);
