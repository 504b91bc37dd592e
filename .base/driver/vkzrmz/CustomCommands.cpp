/*
 * Sends a command or a query whose text the caller supplies, provided that its command names a row
 * of the command table. A write registers wait events for the row, sends the text and waits for
 * the receipt before the status check. A read builds the query text, lets QueryChannel() fetch the
 * answer and then copies it out of the channel's value cache.
 */
#include "CachedValues.h"
#include "CommandPaths.h"
#include "CommandTable.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

#include <cstring>
#include <string>

// Commands given as free text, for the device layer's command window. A text
// that holds a line end would make the sensor read two commands, so such a
// text is refused and nothing is sent.

namespace {

bool holdsLineEnd(const char* pszText)
{
    // Null counts as free of line ends, which lets the read accept a null parameter; callers that
    // need a text test for null themselves.
    return pszText && std::strpbrk(pszText, "\r\n") != nullptr;
}

} // namespace

qint32 vkzrmz_WriteCustomCommand(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszValue)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!pszCommand || holdsLineEnd(pszCommand))
        return VKZRMZ_ERROR_PARAMETER3;
    if (!pszValue || holdsLineEnd(pszValue))
        return VKZRMZ_ERROR_PARAMETER4;
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER2;
    CWaitHandles& cHandles = pSession->cWriteWait;
    // The handle set lives in the session record, so it is emptied before it is filled again;
    // otherwise handles of an earlier write would still be in it.
    cHandles = CWaitHandles();
    std::string sUpper;
    const int iRow = UpperCasedRow(pszCommand, sUpper);
    if (iRow < 0)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    // The text goes out in the caller's own case, as the upper-cased copy served just to find the
    // row. "abc" with the value "5" is sent as "abc 5".
    const std::string sText = std::string(pszCommand) + ' ' + pszValue;
    const CCommandRow& cRow = *CommandRow(iRow);
    // The events must be registered before the send: the receipt arrives on the library's own
    // thread and could otherwise come before there is anything to wake.
    qint32 iStatus = RegisterWaitEvents(iSession, iChannel, cRow.iGroup, cRow.iParameter, cHandles.ahHandles,
                                        &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    UpdateCommandStatus(iSession, iChannel, cRow.iGroup, cRow.iParameter, false);
    const long lStatus = ZrmSendCommand(pSession->handle(iChannel), sText.c_str(), 0);
    if (lStatus != 0) {
        // A refused send brings no receipt, so the events are given back here instead of being
        // waited for.
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
        return qint32(lStatus);
    }
    iStatus = AwaitWaitEvents(iSession, cHandles, driverTimeoutMs(), VKZRMZ_ERROR_TIMEOUT);
    return iStatus != 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_ReadCustom(qint32 iSession, qint32 iChannel, const char* pszCommand, const char* pszParameter,
                         char* pszBuffer, qint32 iSize, qint32* piType)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!pszBuffer || iSize < 1 || !piType)
        return VKZRMZ_ERROR_PARAMETER1;
    if (!pszCommand || holdsLineEnd(pszCommand))
        return VKZRMZ_ERROR_PARAMETER3;
    if (holdsLineEnd(pszParameter))
        return VKZRMZ_ERROR_PARAMETER4;
    std::string sText;
    const int iRow = UpperCasedRow(pszCommand, sText);
    if (iRow < 0)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    // For a row text "ABC" and the parameter "MAX" this gives "ABC? MAX"; a null or empty
    // parameter leaves "ABC?".
    sText += '?';
    if (pszParameter && *pszParameter)
        sText += std::string(" ") + pszParameter;
    CChannelRecord* pChannel = nullptr;
    qint32 iStatus = QueryChannel(iSession, iChannel, iRow, sText, &pChannel);
    if (iStatus != 0)
        return iStatus;
    {
        // The value and its type are read under one hold of the channel lock, so that the type
        // handed back belongs to the value in the buffer.
        CRecursiveLock cLock(pChannel->cMutex);
        // A 32-bit answer fills the first four bytes of the caller's text buffer.
        const qint32 iCacheType = pChannel->cCache[size_t(iRow)].iType;
        const bool b32Bit = iCacheType == CValueCacheEntry::TypeEnumeration
                            || iCacheType == CValueCacheEntry::TypeInteger;
        // A 32-bit entry read into a 256-byte buffer is asked for as 4 bytes; a buffer below 4
        // bytes is passed with its real size.
        iStatus = GetCachedValue(pChannel->cCache.data(), iRow, pszBuffer, b32Bit && iSize >= 4 ? 4 : iSize);
        if (iStatus >= 0)
            *piType = pChannel->cCache[size_t(iRow)].iType;
    }
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}
