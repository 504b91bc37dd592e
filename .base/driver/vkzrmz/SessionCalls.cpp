/*
 * Starts measurements and zeroing on a whole session, counts its sensors and tells whether zeroing
 * has ended. The starting calls share one helper that writes a command to the session and then
 * checks its status. The queries read the session record under its lock.
 */
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

// Calls that act on every channel of a session.

namespace {

constexpr qint32 s_iOnce = 3;

qint32 writeAll(qint32 iSession, const char* pszCommand, const void* pValue)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    // Channel -1 addresses every channel of the session with a single call.
    const qint32 iStatus = vkzrmz_WriteCommand(iSession, -1, pszCommand, pValue);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

} // namespace

qint32 vkzrmz_chans_getCount(qint32 iSession, quint32* piCount)
{
    CSessionLock cLock(iSession);
    const CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    quint32 iCount = 0;
    for (int i = 1; i <= s_iMaxChannels; ++i)
        iCount += pSession->holdsSensor(i) ? 1 : 0;
    if (piCount)
        *piCount = iCount;
    return 0;
}

qint32 vkzrmz_chans_initiate(qint32 iSession)
{
    return writeAll(iSession, "INIT:IMM", nullptr);
}

qint32 vkzrmz_chans_zero(qint32 iSession)
{
    return writeAll(iSession, "CAL:ZERO:AUTO", &s_iOnce);
}

qint32 vkzrmz_scope_fastZero(qint32 iSession)
{
    return writeAll(iSession, "CAL:ZERO:FAST:AUTO", &s_iOnce);
}

qint32 vkzrmz_chans_isZeroingComplete(qint32 iSession, quint16* pbComplete)
{
    {
        // This block releases the session lock before the status check below runs.
        CSessionLock cLock(iSession);
        const CSessionRecord* pSession = cLock.session();
        if (!pSession)
            return VKZRMZ_ERROR_PARAMETER1;
        quint32 iHolding = 0;
        for (int i = 1; i <= s_iMaxChannels; ++i)
            iHolding |= pSession->holdsSensor(i) ? channelBit(i) : 0u;
        // Only channels that hold a sensor count: with sensors on 1 and 3, a zeroing bit left on
        // channel 2 is masked out. A session without sensors reports complete.
        if (pbComplete)
            *pbComplete = (pSession->acRegisters[RegZeroing].iCondition & iHolding) ? 0 : 1;
    }
    return vkzrmz_checkStatus(iSession);
}
