/*
 * Reads the detector temperature and controls the sensor's simulation through commands that need a
 * prior unlock. Each call checks its arguments, sends the unlock command and then goes through the
 * ordinary command write and read functions. A negative status ends the sequence, while zero and
 * positive ones let it go on. The temperature call also locks the service commands again at its
 * end.
 */
#include "ChannelSkeletons.h"
#include "CommandTable.h"
#include "ServiceAccessCode.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "WaitTable.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <string>

// The service commands, unlocked with the sensor's access code. The code
// appears only in the text sent to the sensor, never in a trace or message.

namespace {

constexpr const char* s_pszLock = "SERV:UNL 0";
constexpr const char* s_pszSimulation = "SERV:RCO";
constexpr const char* s_pszSimulationPoint = "SERV:RES";
constexpr qint32 s_iTemperatureOnce = 3;

qint32 unlock(qint32 iSession, qint32 iChannel)
{
    // The code is part of the command text itself, so no separate value is passed.
    const std::string sUnlock = "SERV:UNL " + CServiceAccessCode::current().toStdString();
    return vkzrmz_WriteCommand(iSession, iChannel, sUnlock.c_str(), nullptr);
}

// Locks the service commands again and waits for the receipt on the unlock
// command's group and parameter.
void lock(qint32 iSession, qint32 iChannel)
{
    const QByteArray cUnlock = "SERV:UNL " + CServiceAccessCode::current();
    qint32 iRow = -1;
    // The row is looked up with the complete unlock text, and its group and parameter tell which
    // receipt to wait for.
    FindCommandRow(cUnlock.constData(), &iRow);
    const CCommandRow* pRow = CommandRow(iRow);
    CSessionRecord* pSession = FindSession(iSession);
    if (!pRow || !pSession)
        return;
    CWaitHandles& cHandles = pSession->cWriteWait;
    cHandles = CWaitHandles();
    // The events are registered before the command is sent, so a receipt that comes at once is not
    // missed.
    if (RegisterWaitEvents(iSession, iChannel, pRow->iGroup, pRow->iParameter, cHandles.ahHandles, &cHandles.iCount))
        return;
    // Without a sent command or a registered event there is nothing to wait for, and the events
    // are taken back. The outcome of the wait is dropped, so the caller's status remains that of
    // its own command.
    if (ZrmSendCommand(pSession->handle(iChannel), s_pszLock, 0) == 0 && cHandles.iCount > 0)
        AwaitWaitEvents(iSession, cHandles, driverTimeoutMs(), VKZRMZ_ERROR_TIMEOUT);
    else
        UnregisterWaitEvents(iSession, cHandles.ahHandles, cHandles.iCount);
}

// Shared by start and stop: a count of 0 is what stops the simulation. The status check runs only
// after the count was written without a negative status.
qint32 writeSimulationCount(qint32 iSession, qint32 iChannel, qint32 iCount)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    qint32 iStatus = unlock(iSession, iChannel);
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, s_pszSimulation, &iCount);
    return iStatus < 0 ? iStatus : vkzrmz_checkStatus(iSession);
}

} // namespace

extern "C" {

qint32 vkzrmz_service_getDetectorTemperature(qint32 iSession, qint32 iChannel, double* pdTemperature)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    qint32 iStatus = unlock(iSession, iChannel);
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_WriteCommand(iSession, iChannel, "SERV:CAL:TEMP", &s_iTemperatureOnce);
    float dTemperature = 0.0f;
    // The value is read as a four-byte float, the size given to the read, and is widened to double
    // only for the caller.
    if (iStatus >= 0)
        iStatus = vkzrmz_ReadValue(iSession, iChannel, "SERV:CAL:TEMP:DATA", &dTemperature, sizeof(dTemperature));
    // Runs after a failed write or read too, so that an error does not skip the locking. Only a
    // failed unlock returns earlier.
    lock(iSession, iChannel);
    if (iStatus >= 0 && pdTemperature)
        *pdTemperature = double(dTemperature);
    return iStatus;
}

qint32 vkzrmz_service_startSimulation(qint32 iSession, qint32 iChannel, qint32 iCount)
{
    return writeSimulationCount(iSession, iChannel, iCount);
}

qint32 vkzrmz_service_stopSimulation(qint32 iSession, qint32 iChannel)
{
    return writeSimulationCount(iSession, iChannel, 0);
}

qint32 vkzrmz_service_setSimulationValues(qint32 iSession, qint32 iChannel, const qint32* piCodes,
                                          const double* pdValues, qint32 iSize)
{
    // Each bad argument has its own error code, and all these checks come before the unlock, so a
    // refused call sends nothing to the sensor.
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!piCodes)
        return VKZRMZ_ERROR_PARAMETER3;
    if (!pdValues)
        return VKZRMZ_ERROR_PARAMETER4;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER5;
    qint32 iStatus = unlock(iSession, iChannel);
    if (iStatus < 0)
        return iStatus;
    qint32 iCount = 0;
    iStatus = vkzrmz_ReadValue(iSession, iChannel, s_pszSimulation, &iCount, sizeof(iCount));
    // A count below 1 ends the call with the status of the read, so nothing is written and no
    // error is reported.
    if (iStatus < 0 || iCount < 1)
        return iStatus;
    // The sensor sets the number of points; arrays that hold fewer are refused
    // before any point is written.
    if (iCount > iSize)
        return VKZRMZ_ERROR_PARAMETER5;
    // Each point takes two writes of the same command, first the value as a float and then its
    // code as an integer, so their order must stay. With a sensor count of 3 and arrays of 5, six
    // writes are made and the last two elements are ignored.
    for (qint32 i = 0; i < iCount && iStatus >= 0; ++i) {
        const float dValue = float(pdValues[i]);
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, s_pszSimulationPoint, &dValue);
        if (iStatus >= 0)
            iStatus = vkzrmz_WriteCommand(iSession, iChannel, s_pszSimulationPoint, &piCodes[i]);
    }
    return iStatus;
}

} // extern "C"
