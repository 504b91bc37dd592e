#include "CommandTable.h"
#include "FeatureCheck.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "TextAnswers.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The sensor's restart, its name, its status LED and the roles of its trigger ports.

namespace {

constexpr const char* s_pszReboot = "SYST:REB";
constexpr const char* s_pszName = "SYST:NAME";
constexpr const char* s_pszLedMode = "SYST:LED:MODE";
constexpr const char* s_pszLedColour = "SYST:LED:COL";
constexpr const char* s_pszMasterPort = "TRIG:MAST:PORT";
constexpr const char* s_pszSyncPort = "TRIG:SYNC:PORT";
constexpr quint32 s_iColourMask = 0xFFFFFF;
// The vendor request that restarts a sensor without the restart command.
constexpr long s_lRestartRequest = 1;
constexpr long s_lRestartIndex = 1;

// The session (VKZRMZ_ERROR_PARAMETER1), the channel (VKZRMZ_ERROR_PARAMETER2)
// and the sensor's support of the command; 0 when all pass.
qint32 checkTarget(qint32 iSession, qint32 iChannel, const char* pszCommand)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    return CheckChannelFeature(iSession, iChannel, pszCommand);
}

qint32 writeSetting(qint32 iSession, qint32 iChannel, const char* pszCommand, const void* pValue)
{
    const qint32 iStatus = checkTarget(iSession, iChannel, pszCommand);
    if (iStatus != 0)
        return iStatus;
    const qint32 iWritten = vkzrmz_WriteCommand(iSession, iChannel, pszCommand, pValue);
    return iWritten == 0 ? vkzrmz_checkStatus(iSession) : iWritten;
}

// A value of the row's list, by its API value.
qint32 writeListValue(qint32 iSession, qint32 iChannel, const char* pszCommand, quint32 iValue)
{
    const qint32 iApiValue = qint32(iValue);
    return writeSetting(iSession, iChannel, pszCommand, &iApiValue);
}

qint32 readSetting(qint32 iSession, qint32 iChannel, const char* pszCommand, quint32* piValue,
                   quint32 iMask = 0xFFFFFFFFu)
{
    qint32 iStatus = checkTarget(iSession, iChannel, pszCommand);
    if (iStatus != 0)
        return iStatus;
    qint32 iSlot = 0;
    iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, &iSlot, sizeof(iSlot));
    if (iStatus < 0)
        return iStatus;
    if (piValue)
        *piValue = quint32(iSlot) & iMask;
    return vkzrmz_checkStatus(iSession);
}

// A name goes out in double quotes, so one that holds a quote or a line end
// would change the command the sensor reads.
bool isSendableName(const char* pszName)
{
    return std::strpbrk(pszName, "\"\r\n") == nullptr;
}

// Makes the name row a text row, so that the write sends the name; a value the
// row held as another type is dropped, never read as a text.
void makeTextRow(qint32 iSession, qint32 iChannel)
{
    qint32 iRow = -1;
    FindCommandRow(s_pszName, &iRow);
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    CChannelRecord* pChannel = pSession && iRow >= 0 ? pSession->channel(iChannel) : nullptr;
    if (!pChannel)
        return;
    CRecursiveLock cChannelLock(pChannel->cMutex);
    CValueCacheEntry& cEntry = pChannel->cCache[size_t(iRow)];
    if (cEntry.iType != CValueCacheEntry::TypeString) {
        cEntry.iValue = 0;
        cEntry.iType = CValueCacheEntry::TypeString;
    }
}

} // namespace

qint32 vkzrmz_sensor_reboot(qint32 iSession, qint32 iChannel)
{
    if (!CheckSession(iSession))
        return VKZRMZ_ERROR_PARAMETER1;
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (CheckFeature(iSession, iChannel, s_pszReboot) == 0)
        return vkzrmz_WriteCommand(iSession, iChannel, s_pszReboot, nullptr);
    long lHandle = 0;
    vkzrmz_GetSessionControlHandle(iSession, iChannel, &lHandle);
    ZrmSendVendorOutRequest(lHandle, s_lRestartRequest, s_lRestartIndex, 0);
    return vkzrmz_close(iSession);
}

qint32 vkzrmz_setSensorName(qint32 iSession, qint32 iChannel, const char* pszName)
{
    const qint32 iStatus = checkTarget(iSession, iChannel, s_pszName);
    if (iStatus != 0)
        return iStatus;
    if (!pszName || !isSendableName(pszName))
        return VKZRMZ_ERROR_PARAMETER3;
    makeTextRow(iSession, iChannel);
    const std::string sQuoted = std::string("\"") + pszName + "\"";
    return writeSetting(iSession, iChannel, s_pszName, sQuoted.c_str());
}

qint32 vkzrmz_getSensorName(qint32 iSession, qint32 iChannel, char* pszBuffer, quint32 iSize)
{
    qint32 iStatus = checkTarget(iSession, iChannel, s_pszName);
    if (iStatus != 0)
        return iStatus;
    // Asked into no room, a text answer gives the size it needs.
    char cNoRoom = '\0';
    const qint32 iNeeded = vkzrmz_ReadValue(iSession, iChannel, s_pszName, &cNoRoom, 0);
    if (iNeeded <= 0)
        return iNeeded;
    std::vector<char> cName(size_t(iNeeded), '\0');
    iStatus = vkzrmz_ReadValue(iSession, iChannel, s_pszName, cName.data(), iNeeded);
    CopyCut(cName.data(), pszBuffer, qint32(std::min<quint32>(iSize, INT32_MAX)));
    return iStatus;
}

qint32 vkzrmz_setLedMode(qint32 iSession, qint32 iChannel, quint32 iMode)
{
    return writeListValue(iSession, iChannel, s_pszLedMode, iMode);
}

qint32 vkzrmz_getLedMode(qint32 iSession, qint32 iChannel, quint32* piMode)
{
    return readSetting(iSession, iChannel, s_pszLedMode, piMode);
}

qint32 vkzrmz_setLedColor(qint32 iSession, qint32 iChannel, qint32 iColour)
{
    const qint32 iValue = qint32(quint32(iColour) & s_iColourMask);
    return writeSetting(iSession, iChannel, s_pszLedColour, &iValue);
}

qint32 vkzrmz_getLedColor(qint32 iSession, qint32 iChannel, quint32* piColour)
{
    return readSetting(iSession, iChannel, s_pszLedColour, piColour, s_iColourMask);
}

qint32 vkzrmz_trigger_setMasterPort(qint32 iSession, qint32 iChannel, quint32 iPort)
{
    return writeListValue(iSession, iChannel, s_pszMasterPort, iPort);
}

qint32 vkzrmz_trigger_getMasterPort(qint32 iSession, qint32 iChannel, quint32* piPort)
{
    return readSetting(iSession, iChannel, s_pszMasterPort, piPort);
}

qint32 vkzrmz_trigger_setSyncPort(qint32 iSession, qint32 iChannel, quint32 iPort)
{
    return writeListValue(iSession, iChannel, s_pszSyncPort, iPort);
}

qint32 vkzrmz_trigger_getSyncPort(qint32 iSession, qint32 iChannel, quint32* piPort)
{
    return readSetting(iSession, iChannel, s_pszSyncPort, piPort);
}
