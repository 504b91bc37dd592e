#include "CommandPaths.h"
#include "CommandTable.h"
#include "FeatureCheck.h"
#include "MeasurementResults.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include <VkZrmLib.h>

// The sensor's calibration data set and its customer-writable second set, read
// and written as binary blocks. A written set takes effect when the sensor
// restarts, so a successful write restarts it and closes the session.

namespace {

struct CCalibrationSet
{
    const char* pszRow;   // the command row, and the text a block is written with
    const char* pszQuery; // sent as it is, not through the query path
};

const CCalibrationSet s_cFactorySet = { "CAL:DATA", "CAL:DATA?" };
const CCalibrationSet s_cUserSet = { "CAL:USER:DATA", "CAL:USER:DATA?" };

constexpr quint32 s_iBlockTimeoutMs = 60000;

long libraryHandle(qint32 iSession, qint32 iChannel)
{
    long lHandle = 0;
    vkzrmz_GetSessionControlHandle(iSession, iChannel, &lHandle);
    return lHandle;
}

qint32 readSet(const CCalibrationSet& cSet, qint32 iSession, qint32 iChannel, const char** ppData, qint32* piLength)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!ppData)
        return VKZRMZ_ERROR_PARAMETER3;
    *ppData = nullptr;
    if (CheckFeature(iSession, iChannel, cSet.pszRow) != 0)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    if (piLength)
        *piLength = 0;
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER2;
    CWaitHandles& cHandles = pSession->cReadWait;
    qint32 iStatus = RegisterWaitEvents(iSession, iChannel, s_iWaitBinaryBlock, s_iWaitBinaryBlock,
                                        cHandles.ahHandles, &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    const long lSent = ZrmSendCommand(libraryHandle(iSession, iChannel), cSet.pszQuery, 0);
    if (lSent != 0) {
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
        return qint32(lSent);
    }
    iStatus = AwaitWaitEvents(iSession, cHandles, s_iBlockTimeoutMs, VKZRMZ_ERROR_MAX_TIME_EXCEEDED);
    if (iStatus != 0)
        return iStatus;
    iStatus = WithChannelRecord(iSession, iChannel, [&](CChannelRecord& cChannel) {
        if (!cChannel.cBinary.empty()) {
            *ppData = reinterpret_cast<const char*>(cChannel.cBinary.data());
            if (piLength)
                *piLength = qint32(cChannel.cBinary.size());
        }
        return 0;
    });
    return iStatus ? iStatus : vkzrmz_checkStatus(iSession);
}

qint32 writeSet(const CCalibrationSet& cSet, qint32 iSession, qint32 iChannel, const char* pData, qint32 iLength)
{
    qint32 iStatus = CheckChannelFeature(iSession, iChannel, cSet.pszRow);
    if (iStatus != 0)
        return iStatus;
    CSessionRecord* pSession = FindSession(iSession);
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER2;
    CWaitHandles& cHandles = pSession->cWriteWait;
    cHandles = CWaitHandles();
    qint32 iRow = -1;
    FindCommandRow(cSet.pszRow, &iRow);
    const CCommandRow* pRow = CommandRow(iRow);
    if (!pRow)
        return VKZRMZ_ERROR_COMMAND_NOT_SUPPORTED;
    iStatus = RegisterWaitEvents(iSession, iChannel, pRow->iGroup, pRow->iParameter, cHandles.ahHandles,
                                 &cHandles.iCount);
    if (iStatus != 0)
        return iStatus;
    UpdateCommandStatus(iSession, iChannel, pRow->iGroup, pRow->iParameter, false);
    // The library takes the block as it is; it does not write into it.
    const long lSent = ZrmSendBinaryBlock(libraryHandle(iSession, iChannel), cSet.pszRow, const_cast<char*>(pData),
                                          iLength, long(s_iBlockTimeoutMs));
    if (lSent != 0) {
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
        return qint32(lSent);
    }
    iStatus = AwaitWaitEvents(iSession, cHandles, s_iBlockTimeoutMs, VKZRMZ_ERROR_TIMEOUT);
    if (iStatus != 0)
        return iStatus;
    // A set that the sensor refused is reported, and the sensor is not restarted.
    iStatus = vkzrmz_checkStatus(iSession);
    if (iStatus != 0)
        return iStatus;
    iStatus = vkzrmz_sensor_reboot(iSession, iChannel);
    // The restarting sensor leaves the bus, so its session goes too.
    if (iStatus == 0 && CheckSession(iSession))
        iStatus = vkzrmz_close(iSession);
    return iStatus;
}

} // namespace

qint32 vkzrmz_calib_readData(qint32 iSession, qint32 iChannel, const char** ppData, qint32* piLength)
{
    return readSet(s_cFactorySet, iSession, iChannel, ppData, piLength);
}

qint32 vkzrmz_calib_writeData(qint32 iSession, qint32 iChannel, const char* pData, qint32 iLength)
{
    return writeSet(s_cFactorySet, iSession, iChannel, pData, iLength);
}

qint32 vkzrmz_calib_readUserData(qint32 iSession, qint32 iChannel, const char** ppData, qint32* piLength)
{
    return readSet(s_cUserSet, iSession, iChannel, ppData, piLength);
}

qint32 vkzrmz_calib_writeUserData(qint32 iSession, qint32 iChannel, const char* pData, qint32 iLength)
{
    return writeSet(s_cUserSet, iSession, iChannel, pData, iLength);
}
