/*
 * Resets the instrument, runs its self test and defines the members for update times and
 * calibration tests. Reset and self test pass -1 as the channel, stop at the first negative status
 * and otherwise end with vkzrmz_checkStatus. The self test works in two steps: one read of "*TST",
 * then a walk through the channels' cached answers to it.
 */
#include "CachedValues.h"
#include "CommandTable.h"
#include "FamilyMembers.h"
#include "SessionRecord.h"
#include "SessionSetup.h"
#include "SessionTable.h"
#include "vkzrmz.h"

namespace {

// The answers of every channel that holds a sensor to the last "*TST?", in
// channel order: the first that is not 0, with the status of the last read.
qint32 firstSelfTestFailure(qint32 iSession, qint32* piResult)
{
    qint32 iRow = -1;
    FindCommandRow("*TST", &iRow);
    *piResult = 0;
    qint32 iStatus = 0;
    for (int iChannel = 1; iChannel <= s_iMaxChannels; ++iChannel) {
        // The session is locked anew for each channel, so it may be gone by the next round and has
        // to be tested every time. The channel's mutex is taken inside the session lock and
        // released before it.
        CSessionLock cLock(iSession);
        CSessionRecord* pSession = cLock.session();
        if (!pSession)
            return VKZRMZ_ERROR_PARAMETER1;
        CChannelRecord* pChannel = pSession->channel(iChannel);
        if (!pSession->holdsSensor(iChannel) || !pChannel)
            continue;
        CRecursiveLock cChannelLock(pChannel->cMutex);
        qint32 iAnswer = 0;
        iStatus = GetCachedValue(pChannel->cCache.data(), iRow, &iAnswer, sizeof(iAnswer));
        // Later failures do not replace the first: answers 0, 5 and 7 give 5. An answer whose read
        // failed is not used.
        if (iStatus >= 0 && *piResult == 0)
            *piResult = iAnswer;
    }
    return iStatus;
}

} // namespace

extern "C" {

qint32 vkzrmz_reset(qint32 iSession)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    qint32 iStatus = vkzrmz_WriteCommand(iSession, -1, "*RST", nullptr);
    if (iStatus < 0)
        return iStatus;
    // The default setup follows the reset, so that the reset cannot undo it.
    iStatus = vkzrmz_defaultInstrSetup(iSession, -1);
    if (iStatus < 0)
        return iStatus;
    return vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_self_test(qint32 iSession, quint16* piResult)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    // No buffer is passed because the answers are picked up from the channel caches below; this
    // read has to come first to renew them.
    qint32 iStatus = vkzrmz_ReadValue(iSession, -1, "*TST", nullptr, 0);
    if (iStatus < 0)
        return iStatus;
    qint32 iResult = 0;
    iStatus = firstSelfTestFailure(iSession, &iResult);
    if (iStatus < 0)
        return iStatus;
    if (piResult)
        *piResult = quint16(iResult);
    return vkzrmz_checkStatus(iSession);
}

VKZRMZ_PAIR(Real, vkzrmz_system_setStatusUpdateTime, vkzrmz_system_getStatusUpdateTime, "SYST:SUT")
VKZRMZ_PAIR(Real, vkzrmz_system_setResultUpdateTime, vkzrmz_system_getResultUpdateTime, "SYST:RUT")

VKZRMZ_CHECKED_GETTER(Real, vkzrmz_calib_test, "CAL:TEST")
VKZRMZ_CHECKED_GETTER(Real, vkzrmz_calib_getTestDeviation, "CAL:TEST:DEV")
VKZRMZ_CHECKED_GETTER(Real, vkzrmz_calib_getTestReference, "CAL:TEST:REF")

} // extern "C"
