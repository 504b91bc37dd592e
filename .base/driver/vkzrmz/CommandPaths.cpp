/*
 * Sends commands and queries to the sensors and waits for their receipts. A write checks and
 * formats the value against the channel's cache, registers wait events, marks the command as
 * pending, sends it and waits. A query does the same without a value, and vkzrmz_ReadValue then
 * copies the answer out of the cache. Channel -1 addresses every channel that holds a sensor.
 * Writes and reads use separate wait handles in the session record. Events must be registered
 * before the send, or a fast receipt would be missed.
 */
#include "CommandPaths.h"

#include "CachedValues.h"
#include "CommandFormat.h"
#include "CommandTable.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "StringHelpers.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace winevent;

namespace {

// Group and parameter pairs that are treated apart: 1/2 and 8/2 drive condition bits, 9/3 clears
// the result flags on acceptance, and group 16 from parameter 8 on can be read from the cache
// without a query.
constexpr quint16 s_iZeroGroup = 1;
constexpr quint16 s_iZeroParameter = 2;
constexpr quint16 s_iInitGroup = 8;
constexpr quint16 s_iInitParameter = 2;
constexpr quint16 s_iInitiateGroup = 9;
constexpr quint16 s_iInitiateParameter = 3;
constexpr qint32 s_iOnce = 3;
constexpr quint16 s_iTraceMeasGroup = 16;
constexpr quint16 s_iFirstPulseParameter = 8;
// The standard event bits that report an error: query, device, execution, command.
constexpr quint32 s_iErrorEventMask = 0x3C;
const char s_szUptime[] = "Uptime";

// A channel's sensor as a command path needs it, looked up under the session lock.
struct CTarget
{
    long lHandle = 0;
    CChannelRecord* pChannel = nullptr;
};

bool findTarget(qint32 iSession, qint32 iChannel, CTarget& cTarget)
{
    // This also refuses -1, so the calls for all channels loop over the numbers themselves.
    if (iChannel < 1 || iChannel > s_iMaxChannels)
        return false;
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession || !pSession->holdsSensor(iChannel))
        return false;
    // The session lock ends on return. Callers therefore take the channel's own mutex before they
    // touch its cache.
    cTarget.lHandle = pSession->handle(iChannel);
    cTarget.pChannel = pSession->channel(iChannel);
    return cTarget.pChannel != nullptr;
}

// Waits for the registered events (all of them) and releases them.
qint32 awaitAndRelease(qint32 iSession, const CWaitHandles& cHandles)
{
    return AwaitWaitEvents(iSession, cHandles, driverTimeoutMs(), VKZRMZ_ERROR_TIMEOUT);
}

qint32 sendAndAwait(qint32 iSession, long lHandle, const std::string& sText, CWaitHandles& cHandles)
{
    const long lStatus = ZrmSendCommand(lHandle, sText.c_str(), 0);
    if (lStatus != 0) {
        // After a failed send no receipt will come, so the events are released here instead of
        // being waited for.
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
        return qint32(lStatus);
    }
    return awaitAndRelease(iSession, cHandles);
}

qint32 writeOneChannel(qint32 iSession, qint32 iChannel, int iRow, std::string& sText, const void* pValue,
                       bool bWait, CWaitHandles& cHandles)
{
    CTarget cTarget;
    if (!findTarget(iSession, iChannel, cTarget))
        return VKZRMZ_ERROR_INCORRECT_CHANNEL;
    {
        // The mutex covers the check and the formatting together, so both see the same cache
        // entry, and it is free again before the wait.
        CRecursiveLock cLock(cTarget.pChannel->cMutex);
        const CValueCacheEntry* pCache = cTarget.pChannel->cCache.data();
        qint32 iStatus = CheckValue(pCache, iRow, pValue);
        if (iStatus == 0)
            iStatus = FormatCommand(pCache, sText, iRow, pValue);
        if (iStatus != 0)
            return iStatus;
    }
    const CCommandRow& cRow = *CommandRow(iRow);
    if (bWait) {
        const qint32 iStatus = RegisterWaitEvents(iSession, iChannel, cRow.iGroup, cRow.iParameter,
                                                  cHandles.ahHandles, &cHandles.iCount);
        if (iStatus != 0)
            return iStatus;
    }
    // The pending mark comes before the send. Set afterwards, it could overwrite the receipt of a
    // fast sensor and leave the zeroing bit on.
    UpdateCommandStatus(iSession, iChannel, cRow.iGroup, cRow.iParameter, false);
    if (!bWait) {
        return qint32(ZrmSendCommand(cTarget.lHandle, sText.c_str(), 0));
    }
    return sendAndAwait(iSession, cTarget.lHandle, sText, cHandles);
}

qint32 writeAllChannels(qint32 iSession, int iRow, std::string& sText, const void* pValue, bool bWait,
                        CWaitHandles& cHandles)
{
    // Holds the channels that accept the value. If channels 1 and 3 accept it and channel 2 does
    // not, the command goes to 1 and 3, and the refusal of 2 is not returned.
    std::vector<std::pair<int, CTarget>> cListed;
    qint32 iLastFailure = 0;
    for (int i = 1; i <= s_iMaxChannels; ++i) {
        CTarget cTarget;
        if (!findTarget(iSession, i, cTarget))
            continue;
        CRecursiveLock cLock(cTarget.pChannel->cMutex);
        const qint32 iStatus = CheckValue(cTarget.pChannel->cCache.data(), iRow, pValue);
        if (iStatus == 0)
            cListed.emplace_back(i, cTarget);
        else
            iLastFailure = iStatus;
    }
    // Without a sensor in the session this returns 0; if every sensor refused the value, it
    // returns the status of the last refusal.
    if (cListed.empty())
        return iLastFailure;
    {
        // One text serves all listed channels. It is formatted with the first one's cache, so an
        // enumeration name comes from that channel's value list.
        CChannelRecord* pFirst = cListed.front().second.pChannel;
        CRecursiveLock cLock(pFirst->cMutex);
        const qint32 iStatus = FormatCommand(pFirst->cCache.data(), sText, iRow, pValue);
        if (iStatus != 0)
            return iStatus;
    }
    const CCommandRow& cRow = *CommandRow(iRow);
    // When a channel refused the value, events are registered for the listed channels one by one.
    // An event for the refusing channel would never be signalled, as nothing is sent to it, and
    // the wait would time out.
    if (bWait && iLastFailure != 0) {
        for (const auto& cEntry : cListed) {
            int iMade = 0;
            // New handles are appended behind those already made, and iCount grows by the number
            // added. If one registration fails, the handles of the earlier channels are released.
            const qint32 iStatus = RegisterWaitEvents(iSession, cEntry.first, cRow.iGroup, cRow.iParameter,
                                                      cHandles.ahHandles + cHandles.iCount, &iMade);
            if (iStatus != 0) {
                UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
                cHandles.iCount = 0;
                return iStatus;
            }
            cHandles.iCount += iMade;
        }
    } else if (bWait) {
        const qint32 iStatus = RegisterWaitEvents(iSession, -1, cRow.iGroup, cRow.iParameter, cHandles.ahHandles,
                                                  &cHandles.iCount);
        if (iStatus != 0)
            return iStatus;
    }
    long lStatus = 0;
    for (const auto& cEntry : cListed) {
        UpdateCommandStatus(iSession, cEntry.first, cRow.iGroup, cRow.iParameter, false);
        lStatus = ZrmSendCommand(cEntry.second.lHandle, sText.c_str(), 0);
    }
    // A channel whose send failed sends no receipt, so the wait times out.
    if (!bWait || cHandles.iCount == 0)
        return qint32(lStatus);
    return awaitAndRelease(iSession, cHandles);
}

// The result buffer doubles as input: if it starts with "Uptime" and its terminator, the query
// asks for that entry alone. The size is tested first, so a buffer under 7 bytes, such as the
// 4-byte slot of the getters, is not compared.
bool asksForUptime(const void* pResult, qint32 iSize)
{
    return pResult && iSize >= qint32(sizeof(s_szUptime))
           && std::memcmp(pResult, s_szUptime, sizeof(s_szUptime)) == 0;
}

// Asks every sensor at once and waits for all answers. No result is handed back; the caller gets a
// status only. The first failed send ends the loop and releases the events.
qint32 queryAllChannels(qint32 iSession, const CCommandRow& cRow, const std::string& sText)
{
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    CWaitHandles& cHandles = pSession->cReadWait;
    qint32 iStatus = RegisterWaitEvents(iSession, -1, cRow.iGroup, cRow.iParameter, cHandles.ahHandles,
                                        &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    for (int i = 1; i <= s_iMaxChannels; ++i) {
        CTarget cTarget;
        if (!findTarget(iSession, i, cTarget))
            continue;
        const long lStatus = ZrmSendCommand(cTarget.lHandle, sText.c_str(), 0);
        if (lStatus != 0) {
            UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
            return qint32(lStatus);
        }
    }
    if (cHandles.iCount == 0)
        return 0;
    return awaitAndRelease(iSession, cHandles);
}

} // namespace

// The row index must be valid, because the row is used without a null test. The channel record is
// handed out so that the caller can read the answer from its cache.
qint32 QueryChannel(qint32 iSession, qint32 iChannel, int iRow, const std::string& sText, CChannelRecord** ppChannel)
{
    CTarget cTarget;
    if (!findTarget(iSession, iChannel, cTarget))
        return VKZRMZ_ERROR_INCORRECT_CHANNEL;
    *ppChannel = cTarget.pChannel;
    const CCommandRow& cRow = *CommandRow(iRow);
    {
        CRecursiveLock cLock(cTarget.pChannel->cMutex);
        if (!cTarget.pChannel->cCache[size_t(iRow)].iSupported)
            return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
        // While bTraceMeasArmed is set, these rows are not asked for; returning 0 lets
        // vkzrmz_ReadValue take the value already cached.
        if (cTarget.pChannel->bTraceMeasArmed && cRow.iGroup == s_iTraceMeasGroup
            && cRow.iParameter >= s_iFirstPulseParameter)
            return 0;
    }
    CSessionRecord* pSession = cTarget.pChannel->pSession;
    CWaitHandles& cHandles = pSession->cReadWait;
    const qint32 iStatus = RegisterWaitEvents(iSession, iChannel, cRow.iGroup, cRow.iParameter, cHandles.ahHandles,
                                              &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    return sendAndAwait(iSession, cTarget.lHandle, sText, cHandles);
}

int UpperCasedRow(const char* pszCommand, std::string& sText)
{
    sText = upperCased(pszCommand);
    // An unknown command leaves -1, which callers test before they use the row.
    qint32 iRow = -1;
    FindCommandRow(sText.c_str(), &iRow);
    return iRow;
}

// Called with bAccepted false just before a send and with true once the command is accepted. For
// zeroing on channel 2, the first call sets that channel's RegZeroing condition; the second clears
// it together with RegZeroingFailed.
qint32 UpdateCommandStatus(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter, bool bAccepted)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    if (iChannel < 1 || iChannel > s_iMaxChannels)
        return 0;
    if (iGroup == s_iZeroGroup && iParameter == s_iZeroParameter) {
        SetChannelCondition(*pSession, RegZeroing, iChannel, !bAccepted);
        if (bAccepted)
            SetChannelCondition(*pSession, RegZeroingFailed, iChannel, false);
    } else if (iGroup == s_iInitGroup && iParameter == s_iInitParameter) {
        SetChannelCondition(*pSession, RegInitialising, iChannel, !bAccepted);
    } else if (bAccepted && iGroup == s_iInitiateGroup && iParameter == s_iInitiateParameter) {
        if (CChannelRecord* pChannel = pSession->channel(iChannel)) {
            CRecursiveLock cChannelLock(pChannel->cMutex);
            // An accepted initiation starts a new measurement, so the flags of the previous result
            // are cleared, or the old result would pass for the new one.
            pChannel->bScalarAvailable = 0;
            pChannel->bResultArrived = 0;
            pChannel->bTraceMeasComplete = 0;
        }
    }
    return 0;
}

bool IsCommandSupported(qint32 iSession, qint32 iChannel, quint16 iGroup, quint16 iParameter)
{
    const int iRow = vkzrmz_GetIndexFromPacket(iGroup, iParameter);
    CTarget cTarget;
    if (iRow < 0 || !findTarget(iSession, iChannel, cTarget))
        return false;
    CRecursiveLock cLock(cTarget.pChannel->cMutex);
    return cTarget.pChannel->cCache[size_t(iRow)].iSupported != 0;
}

qint32 vkzrmz_WriteCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const void* pValue)
{
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    CWaitHandles& cHandles = pSession->cWriteWait;
    // The handles are reset because writeAllChannels appends at iCount and later takes a count of
    // 0 to mean that there is nothing to wait for.
    cHandles = CWaitHandles();
    std::string sText;
    const int iRow = UpperCasedRow(pszCommand, sText);
    if (iRow < 0)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    const CCommandRow& cRow = *CommandRow(iRow);
    // Zeroing once is followed by polling the zeroing register, not by a wait.
    const bool bWait = !(cRow.iGroup == s_iZeroGroup && cRow.iParameter == s_iZeroParameter && pValue
                         && *static_cast<const qint32*>(pValue) == s_iOnce);
    if (iChannel == -1)
        return writeAllChannels(iSession, iRow, sText, pValue, bWait, cHandles);
    return writeOneChannel(iSession, iChannel, iRow, sText, pValue, bWait, cHandles);
}

qint32 vkzrmz_ReadValue(qint32 iSession, qint32 iChannel, const char* pszCommand, void* pResult, qint32 iSize)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    std::string sText;
    const int iRow = UpperCasedRow(pszCommand, sText);
    if (iRow < 0)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    // The query is the caller's own text in upper case plus a question mark, as in
    // "SENS:AVER:COUN?"; it is not rebuilt from the row.
    sText += '?';
    if (asksForUptime(pResult, iSize))
        sText += " \"UPTIME\"";
    // For all channels pResult is left as it was.
    if (iChannel == -1)
        return queryAllChannels(iSession, *CommandRow(iRow), sText);
    CChannelRecord* pChannel = nullptr;
    const qint32 iStatus = QueryChannel(iSession, iChannel, iRow, sText, &pChannel);
    if (iStatus != 0)
        return iStatus;
    CRecursiveLock cLock(pChannel->cMutex);
    // A positive return is the size that a cut text needs, so callers test for a negative status
    // and may ask again with a larger buffer.
    return GetCachedValue(pChannel->cCache.data(), iRow, pResult, iSize);
}

qint32 vkzrmz_checkStatus(qint32 iSession)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    // With error checking off, the event word is neither read nor cleared, so earlier events are
    // still there when checking is turned on.
    if (pSession->iErrorChecking == 0)
        return 0;
    const quint32 iEvent = pSession->acRegisters[RegStandardEvent].iEvent;
    const quint32 iCleared = 0;
    // Clearing the word means that an error is reported once. An event word of 0x24 gives 0x24
    // under the mask and returns an error; 0x01 gives 0 and passes, but is cleared as well.
    vkzrmz_SetBitInRegisters(*pSession, RegStandardEvent, WordEvent, &iCleared);
    return (iEvent & s_iErrorEventMask) ? VKZRMZ_ERROR_INSTRUMENT_ERROR : 0;
}

qint32 vkzrmz_chans_abort(qint32 iSession)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    const qint32 iStatus = vkzrmz_WriteCommand(iSession, -1, "ABOR", nullptr);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}
