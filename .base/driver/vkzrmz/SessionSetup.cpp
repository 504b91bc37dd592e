/*
 * Prepares a channel for use: creates its record, marks the commands known to be supported,
 * identifies the sensor and applies the default set-up. The exchanges with the sensor go through
 * the command read and write functions and are traced step by step. Resetting reuses the default
 * set-up after "*RST". The driver-wide timeout is also read and set here.
 */
#include "SessionSetup.h"

#include "CommandTable.h"
#include "MemTrace.h"
#include "SensorIdentity.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include <cstring>
#include <vector>

namespace {

constexpr qint32 s_iIdentificationSize = 2048;
const char s_szUnanswered[] = "??????????";

struct CPacketCode
{
    quint16 iGroup;
    quint16 iParameter;
};

// SYSTem:INIT, SYSTem:FEAT?, SYSTem:LIM?, *IDN, *RST.
const CPacketCode s_acBasicRows[] = { { 8, 2 }, { 8, 10 }, { 8, 11 }, { 11, 3 }, { 11, 1 } };

qint32 askIdentification(qint32 iSession, qint32 iChannel, std::vector<char>& cBuffer)
{
    // The buffer is used again for a second question, so clearing it keeps remains of the first
    // answer out of the second.
    std::fill(cBuffer.begin(), cBuffer.end(), '\0');
    const qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, "*IDN", cBuffer.data(), qint32(cBuffer.size()));
    TraceMem("vkzrmz_ReadValue( *IDN ) returns 0x%08x, buffer = '%s'", unsigned(iStatus), cBuffer.data());
    return iStatus;
}

} // namespace

// The caller receives ownership; the record is deleted when its channel or session is closed.
CChannelRecord* NewChannelRecord(CSessionRecord* pSession)
{
    CChannelRecord* pChannel = new CChannelRecord(pSession);
    TraceMem("InitializeCriticalSection( pmain_session_info->cs ) done");
    TraceMem("vkzrmz_GetNbOfCommands() returns %d", vkzrmz_GetNbOfCommands());
    return pChannel;
}

qint32 MarkBasicRows(CChannelRecord& cChannel)
{
    for (const CPacketCode& cCode : s_acBasicRows) {
        // The index found in the command table is also the index into the channel's cache, which
        // has one entry per command.
        const int iRow = vkzrmz_GetIndexFromPacket(cCode.iGroup, cCode.iParameter);
        const qint32 iStatus = iRow < 0 ? VKZRMZ_ERROR_COMMAND_NOT_FOUND : 0;
        TraceMem("vkzrmz_GetIndexFromPacket(%d, %d) returns 0x%08x, index = %d", cCode.iGroup, cCode.iParameter,
                 unsigned(iStatus), iRow);
        // Rows marked before the missing one stay marked, so after an error the record is only
        // partly prepared.
        if (iStatus != 0)
            return iStatus;
        cChannel.cCache[size_t(iRow)].iSupported = 1;
    }
    return 0;
}

qint32 IdentifyChannel(qint32 iSession, qint32 iChannel, CChannelRecord& cChannel, bool bIdQuery)
{
    std::vector<char> cBuffer(s_iIdentificationSize);
    qint32 iStatus = askIdentification(iSession, iChannel, cBuffer);
    // Only the first ten characters are compared, the array size of 11 less the terminator. The
    // question is repeated once at most, and the second answer is used whatever it contains.
    if (iStatus >= 0 && std::strncmp(cBuffer.data(), s_szUnanswered, sizeof(s_szUnanswered) - 1) == 0)
        iStatus = askIdentification(iSession, iChannel, cBuffer);
    if (iStatus < 0)
        return iStatus;
    // Unknown sensors are served all the same.
    if (bIdQuery && !IsKnownSensor(cBuffer.data()))
        TraceMem("VI_WARN_UNKNOWN_SENSOR");
    // The channel lock is taken only now, after the sensor has answered, so it is not held during
    // the exchange. It covers the writing of the type text.
    CRecursiveLock cLock(cChannel.cMutex);
    SensorTypeOf(cBuffer.data(), cChannel.szSensorType, sizeof(cChannel.szSensorType));
    TraceMem("sscanf() returns SensorType = %s", cChannel.szSensorType);
    return 0;
}

qint32 vkzrmz_defaultInstrSetup(qint32 iSession, qint32 iChannel)
{
    TraceMem("Now in vkzrmz_defaultInstrSetup()");
    std::vector<char> cBuffer(s_iIdentificationSize, '\0');
    // Only the status of this read matters here; the text is dropped with the buffer.
    qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, "*IDN", cBuffer.data(), qint32(cBuffer.size()));
    TraceMem("vkzrmz_ReadValue( *IDN ) returns 0x%08x", unsigned(iStatus));
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, "SYST:FEAT?", nullptr);
    TraceMem("vkzrmz_WriteCommand( SYST:FEAT? ) returns 0x%08x", unsigned(iStatus));
    // Any status other than 0 leads to "SYST:INIT", positive ones included, unlike the other tests
    // here, which stop on negative values only.
    if (iStatus != 0) {
        TraceMem("Calling vkzrmz_checkStatus()");
        // The status check runs as an argument of this trace, so removing the line would remove
        // the check as well. Its result is traced but does not change the path taken.
        TraceMem("vkzrmz_checkStatus() returns 0x%08x", unsigned(vkzrmz_checkStatus(iSession)));
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, "SYST:INIT", nullptr);
        TraceMem("vkzrmz_WriteCommand( SYST:INIT ) returns 0x%08x", unsigned(iStatus));
    } else {
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, "SYST:LIM?", nullptr);
        TraceMem("vkzrmz_WriteCommand( SYST:LIM? ) returns 0x%08x", unsigned(iStatus));
    }
    if (iStatus >= 0)
        TraceMem("Now leaving vkzrmz_defaultInstrSetup() returning 0x%08x", unsigned(iStatus));
    return iStatus;
}

// Does not check the channel itself, so callers must pass a valid one. A positive status from the
// first two steps is not returned; the result is then that of the final status check.
qint32 ResetChannel(qint32 iSession, qint32 iChannel)
{
    qint32 iStatus = vkzrmz_WriteCommand(iSession, iChannel, "*RST", nullptr);
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_defaultInstrSetup(iSession, iChannel);
    if (iStatus < 0)
        return iStatus;
    return vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_chan_reset(qint32 iSession, qint32 iChannel)
{
    // Callers from outside get the check that ResetChannel leaves out, so channel -1 is refused
    // here.
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    return ResetChannel(iSession, iChannel);
}

qint32 vkzrmz_setTimeout(quint32 iMs)
{
    // The value applies to all sessions at once and is taken as it is, 0 included.
    setDriverTimeoutMs(iMs);
    return 0;
}

qint32 vkzrmz_getTimeout(quint32* piMs)
{
    if (piMs)
        *piMs = driverTimeoutMs();
    return 0;
}
