/*
 * Selects a channel's measurement mode, starts and aborts its measurement, and runs its zeroing.
 * The hand-written setting calls end in vkzrmz_WriteCommand, directly or through the channel
 * skeletons, and then in vkzrmz_checkStatus unless the command returned a negative status. Zeroing
 * takes two steps: vkzrmz_chan_zero returns once the command is sent, and the caller then polls
 * vkzrmz_chan_isZeroComplete, which reads the RegZeroing condition that UpdateCommandStatus sets
 * before the send.
 */
#include "FamilyMembers.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "RowValues.h"
#include "VkZrmLib.h"
#include "vkzrmz.h"

// Per-channel control: measurement mode, starting and stopping, continuous
// initiation, auxiliary values, sampling frequency and zeroing.

namespace {

constexpr qint32 s_iOnce = 3;
constexpr qint32 s_iZeroLowFrequency = 4;
constexpr qint32 s_iZeroHighFrequency = 5;
constexpr qint32 s_iModeBufferedAverage = 1;
constexpr qint32 s_iModeCcdf = 6;
constexpr qint32 s_iModePdf = 7;
constexpr qint32 s_iFunctionAverage = 0;

const char s_szBufferState[] = "SENS:POW:AVG:BUFF:STAT";
const char s_szFunction[] = "SENS:FUNC";

} // namespace

qint32 vkzrmz_chan_mode(qint32 iSession, qint32 iChannel, qint32 iMode)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    {
        // The session lock is taken before the channel mutex, the same order as in
        // UpdateCommandStatus. Both end with this block, so neither is held while the writes below
        // wait for the sensor.
        CSessionLock cLock(iSession);
        CSessionRecord* pSession = cLock.session();
        CChannelRecord* pChannel = pSession ? pSession->channel(iChannel) : nullptr;
        if (!pChannel)
            return VKZRMZ_ERROR_PARAMETER1;
        CRecursiveLock cChannelLock(pChannel->cMutex);
        pChannel->bArrayMode = (iMode == s_iModeCcdf || iMode == s_iModePdf) ? 1 : 0;
    }
    // The buffered average is the plain average with the result buffer on.
    const bool bBuffered = iMode == s_iModeBufferedAverage;
    // The order depends on the mode. Mode 1 sends SENS:FUNC 0 and then turns the buffer on; mode 6
    // turns the buffer off first and then sends SENS:FUNC 6.
    const char* pszFirst = bBuffered ? s_szFunction : s_szBufferState;
    const qint32 iFirst = bBuffered ? s_iFunctionAverage : s_iOff;
    const char* pszSecond = bBuffered ? s_szBufferState : s_szFunction;
    const qint32 iSecond = bBuffered ? s_iOn : iMode;
    qint32 iStatus = vkzrmz_WriteCommand(iSession, iChannel, pszFirst, &iFirst);
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, pszSecond, &iSecond);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_chan_initiate(qint32 iSession, qint32 iChannel)
{
    return SendChannelCommand(iSession, iChannel, "INIT:IMM");
}

qint32 vkzrmz_chan_abort(qint32 iSession, qint32 iChannel)
{
    return SendChannelCommand(iSession, iChannel, "ABOR");
}

VKZRMZ_PAIR(Boolean, vkzrmz_chan_setInitContinuousEnabled, vkzrmz_chan_getInitContinuousEnabled, "INIT:CONT")
VKZRMZ_PAIR(Integer, vkzrmz_chan_setAuxiliary, vkzrmz_chan_getAuxiliary, "SENS:AUX")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_chan_setSamplingFrequency, vkzrmz_chan_getSamplingFrequency, "SENS:SAMP")

qint32 vkzrmz_chan_zero(qint32 iSession, qint32 iChannel)
{
    // "ONCE" returns once sent; the receipt clears the zeroing bit later.
    return SetChannelInteger(iSession, iChannel, "CAL:ZERO:AUTO", s_iOnce);
}

qint32 vkzrmz_chan_zeroAdvanced(qint32 iSession, qint32 iChannel, qint32 iMode)
{
    if (iMode != s_iZeroLowFrequency && iMode != s_iZeroHighFrequency)
        return VKZRMZ_ERROR_PARAMETER2;
    // Neither accepted mode equals s_iOnce, so vkzrmz_WriteCommand waits for the receipt here,
    // unlike in vkzrmz_chan_zero.
    return SetChannelInteger(iSession, iChannel, "CAL:ZERO:AUTO", iMode);
}

qint32 vkzrmz_chan_isZeroComplete(qint32 iSession, qint32 iChannel, quint16* pbComplete)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    bool bComplete = false;
    long lHandle = 0;
    {
        CSessionLock cLock(iSession);
        const CSessionRecord* pSession = cLock.session();
        if (!pSession)
            return VKZRMZ_ERROR_PARAMETER1;
        bComplete = (pSession->acRegisters[RegZeroing].iCondition & channelBit(iChannel)) == 0;
        if (pbComplete)
            *pbComplete = bComplete ? 1 : 0;
        // Channels count from 1 and the handles from 0. The handle is copied so that the library
        // call below runs without the session lock.
        lHandle = pSession->alHandles[iChannel - 1];
    }
    // The zeroing bit is cleared by the sensor's receipt, which a sensor that
    // left never sends: while it is set, the library tells whether the sensor
    // is still there.
    if (!bComplete && lHandle != 0) {
        // The state itself is not used; the status of the call is what tells whether the sensor
        // still answers.
        long lState = 0;
        const long lStatus = ZrmGetTriggerState(lHandle, &lState);
        if (lStatus != 0)
            return qint32(lStatus);
    }
    return vkzrmz_checkStatus(iSession);
}
