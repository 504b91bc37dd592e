/*
 * Switches a channel's trace pulse measurement on or off, first in the driver's own record and
 * then on the sensor. The last pulse parameter is worked out beforehand and stored with the armed
 * flag under the session and channel locks. Both locks are released before the two commands are
 * sent.
 */
#include "CommandPaths.h"
#include "CommandTable.h"
#include "FeatureCheck.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

// Arming the pulse analysis of a trace.

namespace {

constexpr quint16 s_iPulseGroup = 16;

// The highest parameter of the pulse rows that the channel's sensor supports.
quint32 lastPulseParameter(qint32 iSession, qint32 iChannel)
{
    quint32 iLast = 0;
    for (const CCommandRow* pRow = CommandTable(); pRow->pszLongForm; ++pRow) {
        // Rows not above the current maximum skip the support query: with supported parameters 3,
        // 7 and 5 in that order, 5 is not asked about and 7 results.
        if (pRow->iGroup == s_iPulseGroup && pRow->iParameter > iLast
            && IsCommandSupported(iSession, iChannel, pRow->iGroup, pRow->iParameter))
            iLast = pRow->iParameter;
    }
    return iLast;
}

} // namespace

qint32 vkzrmz_scope_meas_setMeasEnabled(qint32 iSession, qint32 iChannel, quint16 bEnable)
{
    const qint32 iEnable = bEnable ? 1 : 0;
    const char szState[] = "SENS:TRAC:MEAS:STAT";
    qint32 iStatus = CheckChannelFeature(iSession, iChannel, szState);
    if (iStatus)
        return iStatus;
    const quint32 iLast = iEnable ? lastPulseParameter(iSession, iChannel) : 0;
    {
        CSessionLock cLock(iSession);
        CSessionRecord* pSession = cLock.session();
        CChannelRecord* pChannel = pSession ? pSession->channel(iChannel) : nullptr;
        if (!pChannel)
            return VKZRMZ_ERROR_PARAMETER1;
        CRecursiveLock cChannelLock(pChannel->cMutex);
        pChannel->bTraceMeasArmed = quint16(iEnable);
        pChannel->iLastTraceMeasParameter = iLast;
    }
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, szState, &iEnable);
    // Only a negative status skips the second write; a positive one counts as success here.
    if (iStatus >= 0)
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, "SENS:TRAC:MEAS:AUTO", &iEnable);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}
