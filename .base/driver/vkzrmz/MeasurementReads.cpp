/*
 * Runs complete measurements as single blocking calls: start, wait for the result, copy it out.
 * Every public read ends in readResult, which registers the wait events, sends the start command,
 * waits and then lets the caller's function copy from the channel record under its locks. The
 * scalar and array reads differ in the kind of result they wait for and in what they copy.
 */
#include "FeatureCheck.h"
#include "MeasurementResults.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "WaitTable.h"
#include "vkzrmz.h"

namespace {

// Starts one measurement on the channel, waits up to iTimeoutMs for a result of
// the kind (scalar or array) and hands the channel's record to fnCopy. The
// wait event is made before the start so that an early result is not missed.
qint32 readResult(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, quint16 iKind,
                  const std::function<void(CChannelRecord&)>& fnCopy)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    CWaitHandles& cHandles = pSession->cReadWait;
    qint32 iStatus = RegisterWaitEvents(iSession, iChannel, iKind, iKind, cHandles.ahHandles, &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, "INIT:IMM", nullptr);
    if (iStatus >= 0)
        iStatus = vkzrmz_checkStatus(iSession);
    // Only a negative status abandons the start. The wait further down is not reached on this
    // path, so the events registered above are removed here.
    if (iStatus < 0) {
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
        return iStatus;
    }
    // A negative timeout becomes 0. Converted directly to unsigned, -1 would turn into a wait of
    // 4294967295 ms.
    iStatus = AwaitWaitEvents(iSession, cHandles, quint32(qMax(iTimeoutMs, 0)), VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
    if (iStatus != 0)
        return iStatus;
    // The session and channel locks are taken for the copy, after the wait. The library's
    // callbacks need the same locks, so holding them while waiting would block the callbacks.
    iStatus = WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        fnCopy(cChannel);
        return 0;
    });
    return iStatus ? iStatus : vkzrmz_checkStatus(iSession);
}

qint32 readArrays(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, qint32 iCapacity, double* pdValues,
                  double* pdAux1, double* pdAux2, qint32* piCount)
{
    // Zeroed before anything can fail, because CopyResultArrays leaves the count alone when it has
    // nothing to copy.
    if (piCount)
        *piCount = 0;
    return readResult(iSession, iChannel, iTimeoutMs, s_iWaitArray, [&](CChannelRecord& cChannel) {
        CopyResultArrays(cChannel, iCapacity, pdValues, pdAux1, pdAux2, piCount);
    });
}

} // namespace

extern "C" {

qint32 vkzrmz_meass_readMeasurement(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, double* pdResult)
{
    return vkzrmz_meass_readMeasurementAux(iSession, iChannel, iTimeoutMs, pdResult, nullptr, nullptr);
}

qint32 vkzrmz_meass_readMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, double* pdResult,
                                       double* pdAux1, double* pdAux2)
{
    // Each destination is optional; the plain scalar read relies on this by passing null for both
    // auxiliary values.
    return readResult(iSession, iChannel, iTimeoutMs, s_iWaitScalar, [&](CChannelRecord& cChannel) {
        if (pdResult)
            *pdResult = cChannel.dScalar;
        if (pdAux1)
            *pdAux1 = cChannel.dAux1;
        if (pdAux2)
            *pdAux2 = cChannel.dAux2;
    });
}

qint32 vkzrmz_meass_readBufferMeasurement(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, qint32 iCapacity,
                                          double* pdValues, qint32* piCount)
{
    return readArrays(iSession, iChannel, iTimeoutMs, iCapacity, pdValues, nullptr, nullptr, piCount);
}

qint32 vkzrmz_meass_readBufferMeasurementAux(qint32 iSession, qint32 iChannel, qint32 iTimeoutMs, qint32 iCapacity,
                                             double* pdValues, double* pdAux1, double* pdAux2, qint32* piCount)
{
    // The check comes before the start, so a sensor without the buffer feature is not made to
    // measure.
    const qint32 iStatus = CheckChannelFeature(iSession, iChannel, s_pszBufferSize);
    if (iStatus)
        return iStatus;
    return readArrays(iSession, iChannel, iTimeoutMs, iCapacity, pdValues, pdAux1, pdAux2, piCount);
}

} // extern "C"
