/*
 * Answers whether a measurement has finished and hands out the results stored in the channel
 * records, without starting or awaiting one. The completion queries evaluate and reset flags in
 * the record, while the fetch functions look at separate availability flags, so a result can still
 * be fetched after its completion was reported. Access to a single channel goes through
 * WithChannelRecord, which takes the session lock first and the channel lock second. The array
 * copy is shared with the blocking reads.
 */
#include "MeasurementResults.h"

#include "ChannelSkeletons.h"
#include "FeatureCheck.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <algorithm>

namespace {

// The completion rule; the caller holds the channel lock.
bool isComplete(const CChannelRecord& cChannel)
{
    // An arrived result is necessary but not always enough. In array mode the array must be
    // available too; otherwise, when a trace measurement is armed, that must have completed as
    // well. Array mode is tested first, so the trace flags play no part while it is on.
    if (cChannel.bResultArrived != 1)
        return false;
    if (cChannel.bArrayMode == 1)
        return cChannel.bArrayAvailable == 1;
    if (cChannel.bTraceMeasArmed == 1)
        return cChannel.bTraceMeasComplete == 1;
    return true;
}

// Resets what isComplete tests for a new result but leaves the availability flags set, so the
// fetch functions still find the values.
void clearCompletion(CChannelRecord& cChannel)
{
    cChannel.bResultArrived = 0;
    cChannel.bTraceMeasComplete = 0;
}

void copyArray(const std::vector<double>& cSource, qint32 iCount, double* pdDestination)
{
    // An empty source leaves the destination untouched, so a caller that asks for auxiliary values
    // the channel does not hold keeps what its buffer contained.
    if (pdDestination && !cSource.empty())
        std::copy(cSource.begin(), cSource.begin() + iCount, pdDestination);
}

// The scalar result and, when asked, its two auxiliary values.
qint32 fetchScalar(qint32 iSession, qint32 iChannel, double* pdResult, double* pdAux1, double* pdAux2)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    const qint32 iStatus = WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        // Tests availability, not completion, so the same scalar can be fetched repeatedly, with
        // or without a completion query before it.
        if (cChannel.bScalarAvailable != 1)
            return VKZRMZ_ERROR_MEAS_NOT_AVAILABLE;
        if (pdResult)
            *pdResult = cChannel.dScalar;
        if (pdAux1)
            *pdAux1 = cChannel.dAux1;
        if (pdAux2)
            *pdAux2 = cChannel.dAux2;
        return 0;
    });
    return iStatus ? iStatus : vkzrmz_checkStatus(iSession);
}

// The latest array result; a capacity of 0 without destinations asks for its size.
qint32 fetchArrays(qint32 iSession, qint32 iChannel, bool bAux, qint32 iCapacity, double* pdValues, double* pdAux1,
                   double* pdAux2, qint32* piCount)
{
    // Set first, so the count is 0 on each error return and whenever nothing is copied.
    if (piCount)
        *piCount = 0;
    const qint32 iStatus = WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        // The auxiliary variant depends on its own flag, so it can report no measurement while the
        // plain variant delivers the main array.
        if ((bAux ? cChannel.bAuxAvailable : cChannel.bArrayAvailable) != 1)
            return VKZRMZ_ERROR_MEAS_NOT_AVAILABLE;
        // The size query: with 30 stored values it reports 30 and copies nothing, so the caller
        // can allocate and call again. A new result may arrive between the two calls, so the count
        // of the second call is the one to use.
        if (iCapacity == 0 && !pdValues && !pdAux1 && !pdAux2) {
            if (piCount && !cChannel.cArray.empty())
                *piCount = qint32(cChannel.cArray.size());
        } else if (iCapacity > 0 && (pdValues || pdAux1 || pdAux2)) {
            // Other combinations, such as a capacity of 0 with a destination or a positive
            // capacity with none, succeed with a count of 0.
            CopyResultArrays(cChannel, iCapacity, pdValues, pdAux1, pdAux2, piCount);
        }
        return 0;
    });
    return iStatus ? iStatus : vkzrmz_checkStatus(iSession);
}

} // namespace

qint32 WithChannelRecord(qint32 iSession, qint32 iChannel, const std::function<qint32(CChannelRecord&)>& fnAction)
{
    // The session lock is held until the action returns, which keeps the record from being used
    // outside it. The action therefore has to be short and must not wait for a callback, since
    // callbacks take these locks.
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    // The range is checked before the lookup. An out-of-range channel gives the same code as a
    // missing session, so callers that want to report the channel as the wrong parameter check it
    // beforehand.
    CChannelRecord* pChannel = pSession && iChannel >= 1 && iChannel <= s_iMaxChannels ? pSession->channel(iChannel)
                                                                                        : nullptr;
    if (!pChannel)
        return VKZRMZ_ERROR_PARAMETER1;
    CRecursiveLock cChannelLock(pChannel->cMutex);
    return fnAction(*pChannel);
}

void CopyResultArrays(const CChannelRecord& cChannel, qint32 iCapacity, double* pdValues, double* pdAux1,
                      double* pdAux2, qint32* piCount)
{
    // Returns without writing the count, so callers set it to 0 first.
    if (iCapacity <= 0 || cChannel.cArray.empty())
        return;
    // A capacity of 100 with 30 stored values copies 30; a capacity of 10 copies the first 10 and
    // reports 10, not the stored size.
    const qint32 iCount = std::min(iCapacity, qint32(cChannel.cArray.size()));
    copyArray(cChannel.cArray, iCount, pdValues);
    copyArray(cChannel.cAux1, iCount, pdAux1);
    copyArray(cChannel.cAux2, iCount, pdAux2);
    if (piCount)
        *piCount = iCount;
}

extern "C" {

qint32 vkzrmz_chan_isMeasurementComplete(qint32 iSession, qint32 iChannel, quint16* pbComplete)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    long lHandle = 0;
    if (vkzrmz_GetSessionControlHandle(iSession, iChannel, &lHandle) != 0)
        return VKZRMZ_ERROR_PARAMETER1;
    // Asked with no driver lock held: the library runs the callbacks, which
    // take the session and channel locks, under its own locks.
    long lCode = 0;
    const long lStatus = ZrmGetError(lHandle, &lCode);
    if (lStatus != 0)
        return qint32(lStatus);
    return WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        const bool bComplete = isComplete(cChannel);
        // Reporting completion consumes it: a second query answers 0 until another result arrives.
        // This happens even when the caller passes no destination for the answer.
        if (bComplete)
            clearCompletion(cChannel);
        if (pbComplete)
            *pbComplete = bComplete ? 1 : 0;
        return 0;
    });
}

qint32 vkzrmz_chans_isMeasurementComplete(qint32 iSession, quint16* pbComplete)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    for (int iChannel = 1; iChannel <= s_iMaxChannels; ++iChannel) {
        CChannelRecord* pChannel = pSession->channel(iChannel);
        // Channels without a sensor or a record do not hold up the answer.
        if (!pSession->holdsSensor(iChannel) || !pChannel)
            continue;
        CRecursiveLock cChannelLock(pChannel->cMutex);
        if (!isComplete(*pChannel)) {
            if (pbComplete)
                *pbComplete = 0;
            // The first unfinished channel settles the answer, and no completion flag has been
            // cleared at this point, so polling again starts from the same state.
            return 0;
        }
    }
    if (CChannelRecord* pFirst = pSession->channel(1)) {
        CRecursiveLock cChannelLock(pFirst->cMutex);
        clearCompletion(*pFirst);
    }
    if (pbComplete)
        *pbComplete = 1;
    return 0;
}

qint32 vkzrmz_meass_fetchMeasurement(qint32 iSession, qint32 iChannel, double* pdResult)
{
    return fetchScalar(iSession, iChannel, pdResult, nullptr, nullptr);
}

qint32 vkzrmz_meass_fetchMeasurementAux(qint32 iSession, qint32 iChannel, qint32 /*iReserved*/, double* pdResult,
                                        double* pdAux1, double* pdAux2)
{
    return fetchScalar(iSession, iChannel, pdResult, pdAux1, pdAux2);
}

qint32 vkzrmz_meass_fetchBufferMeasurement(qint32 iSession, qint32 iChannel, qint32 iCapacity, double* pdValues,
                                           qint32* piCount)
{
    // Checked here because fetchArrays would report a bad channel as a wrong session.
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    return fetchArrays(iSession, iChannel, false, iCapacity, pdValues, nullptr, nullptr, piCount);
}

qint32 vkzrmz_meass_fetchBufferMeasurementAux(qint32 iSession, qint32 iChannel, qint32 /*iReserved*/,
                                              qint32 iCapacity, double* pdValues, double* pdAux1, double* pdAux2,
                                              qint32* piCount)
{
    const qint32 iStatus = CheckChannelFeature(iSession, iChannel, s_pszBufferSize);
    if (iStatus)
        return iStatus;
    return fetchArrays(iSession, iChannel, true, iCapacity, pdValues, pdAux1, pdAux2, piCount);
}

qint32 vkzrmz_meass_sendSoftwareTrigger(qint32 iSession, qint32 iChannel)
{
    return SendChannelCommand(iSession, iChannel, "*TRG");
}

} // extern "C"
