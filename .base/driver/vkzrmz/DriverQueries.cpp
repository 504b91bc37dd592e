/*
 * Answers questions about a session from what the driver already holds, without sending anything
 * itself. The handle query reads the session record under the session lock, and the range query
 * finds a command's row and reads the cache entry of the same index in the channel record. Cached
 * numbers are stored as 32-bit patterns, which the entry's type tells how to read.
 */
#include "CommandTable.h"
#include "MeasurementResults.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "ValueCache.h"
#include "vkzrmz.h"

namespace {

// A cache entry that holds no integer or real range.
constexpr qint32 s_iNoRange = qint32(0x80000000);

} // namespace

extern "C" {

qint32 vkzrmz_GetSessionControlHandle(qint32 iSession, qint32 iChannel, long* plHandle)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    if (iChannel < 1 || iChannel > s_iMaxChannels)
        return VKZRMZ_ERROR_INCORRECT_CHANNEL;
    // A null plHandle is accepted, which makes the call a plain check of session and channel
    // number.
    if (plHandle)
        *plHandle = pSession->handle(iChannel);
    return 0;
}

qint32 vkzrmz_chan_getCacheRange(qint32 iSession, qint32 iChannel, const char* pszCommand, double* pdValue,
                                 double* pdMinimum, double* pdMaximum)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!pszCommand || !pdValue || !pdMinimum || !pdMaximum)
        return VKZRMZ_ERROR_PARAMETER3;
    qint32 iRow = -1;
    // Both the lookup's status and the row are tested, because the row becomes an index into the
    // cache below.
    if (FindCommandRow(pszCommand, &iRow) != 0 || iRow < 0)
        return VKZRMZ_ERROR_COMMAND_NOT_FOUND;
    return WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        // The three outputs are written just for a supported integer or real entry; on the other
        // paths they keep the caller's values.
        if (size_t(iRow) >= cChannel.cCache.size())
            return s_iNoRange;
        const CValueCacheEntry& cEntry = cChannel.cCache[size_t(iRow)];
        if (!cEntry.iSupported)
            return s_iNoRange;
        // The same 32 bits serve both types. As an integer, 0xFFFFFFFF has to pass through qint32
        // to become -1.0 rather than 4294967295.0.
        const quint32 iValue = quint32(cEntry.iValue);
        if (cEntry.iType == CValueCacheEntry::TypeInteger) {
            *pdValue = double(qint32(iValue));
            *pdMinimum = double(qint32(cEntry.iMinimum));
            *pdMaximum = double(qint32(cEntry.iMaximum));
        } else if (cEntry.iType == CValueCacheEntry::TypeReal) {
            *pdValue = double(cacheBitsToFloat(iValue));
            *pdMinimum = double(cacheBitsToFloat(cEntry.iMinimum));
            *pdMaximum = double(cacheBitsToFloat(cEntry.iMaximum));
        } else {
            return s_iNoRange;
        }
        return 0;
    });
}

qint32 vkzrmz_getUsageMap(qint32 /*iSession*/, char* /*pszBuffer*/, qint32 /*iSize*/, quint32* piLength)
{
    // Reports an empty map with success, whatever the session; the text buffer is left as it was.
    if (piLength)
        *piLength = 0;
    return 0;
}

} // extern "C"
