#pragma once

#include <QtGlobal>

struct CValueListEntry;

// What the driver knows of one command row on one sensor; a channel keeps one
// entry per row of the command table.
struct CValueCacheEntry
{
    enum EType : quint16 {
        TypeNone = 0,
        TypeEnumeration = 2,
        TypeReal = 6,
        TypeInteger = 9,
        TypeString = 10
    };

    // A signed 32-bit integer, a single-precision real or an enumeration mask
    // in the low 32 bits, or a pointer to the entry's own copy of a string.
    quint64 iValue = 0;
    // Integer or single-precision real as the type says; for an enumeration
    // the maximum is the mask of the values the sensor allows.
    quint32 iMinimum = 0;
    quint32 iMaximum = 0;
    quint16 iType = TypeNone;
    quint16 iSupported = 0;
    // While one call runs that lends the row a value list of its own (the
    // sensor's bandwidths, the long names of an answer), that list; values of
    // the row are checked, formatted and decoded with it in place of the
    // command table's. Null otherwise.
    const CValueListEntry* pLentList = nullptr;
};

// The 32 bits of a value, a minimum or a maximum as the types the cache holds.
float cacheBitsToFloat(quint32 iBits);
quint32 floatToCacheBits(float dValue);

// The entry's text, or null when it holds none.
const char* cachedText(const CValueCacheEntry& cEntry);
// Makes the entry a string entry that owns a copy of pszText.
void setCachedText(CValueCacheEntry& cEntry, const char* pszText);
// Frees the entry's text when it holds one; the entry keeps its type.
void freeCachedText(CValueCacheEntry& cEntry);
