/*
 * Builds and tears down the session and channel records, freeing the cached texts and event
 * handles they own, and maps library handles to channels.
 */
#include "SessionRecord.h"

#include "CommandTable.h"

CChannelRecord::CChannelRecord(CSessionRecord* pOwner)
    : pSession(pOwner)
    , cCache(size_t(vkzrmz_GetNbOfCommands()))
{
}

CChannelRecord::~CChannelRecord()
{
    for (CValueCacheEntry& cEntry : cCache)
        freeCachedText(cEntry);
}

CSessionRecord::~CSessionRecord()
{
    for (CWaitEntry& cEntry : acWaitTable) {
        if (cEntry.hEvent)
            winevent::CloseHandle(cEntry.hEvent);
    }
    if (hEvent)
        winevent::CloseHandle(hEvent);
}

int CSessionRecord::channelOfHandle(long lHandle) const
{
    // Zero marks an empty channel, so searching for it would find a free slot.
    if (lHandle == 0)
        return 0;
    for (int i = 0; i < s_iMaxChannels; ++i) {
        if (alHandles[i] == lHandle)
            return i + 1;
    }
    return 0;
}
