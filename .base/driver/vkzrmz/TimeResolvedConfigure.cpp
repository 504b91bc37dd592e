#include "ConfigureSteps.h"
#include "RowValues.h"
#include "vkzrmz.h"

// The configure calls of the statistics, time slot and trace modes. Every step
// asks the sensor feature of its row before it writes.

qint32 vkzrmz_stat_confTimegate(qint32 iSession, qint32 iChannel, double dOffset, double dTime, double dMidOffset,
                                double dMidLength)
{
    return CConfigureSteps(iSession, iChannel)
        .checkedReal("SENS:STAT:OFFS:TIME", dOffset)
        .checkedReal("SENS:STAT:TIME", dTime)
        .checkedReal("SENS:STAT:MID:OFFS", dMidOffset)
        .checkedReal("SENS:STAT:MID:TIME", dMidLength)
        .checkStatus()
        .status();
}

qint32 vkzrmz_stat_confScale(qint32 iSession, qint32 iChannel, qint32 iPoints, double dRefLevel, double dRange)
{
    return CConfigureSteps(iSession, iChannel)
        .checkedReal("SENS:STAT:SCALE:X:RLEV", dRefLevel)
        .checkedReal("SENS:STAT:SCALE:X:RANG", dRange)
        .checkedInteger("SENS:STAT:SCALE:X:POIN", iPoints)
        .checkStatus()
        .status();
}

qint32 vkzrmz_tslot_configureTimeSlot(qint32 iSession, qint32 iChannel, qint32 iCount, double dWidth)
{
    // The device classes write both exclusions again right after this call.
    return CConfigureSteps(iSession, iChannel)
        .checkedInteger("SENS:POW:TSL:AVG:COUN", iCount)
        .checkedReal("SENS:POW:TSL:AVG:WIDT", dWidth)
        .checkedReal("SENS:TIM:EXCL:STAR", 0.1 * dWidth)
        .checkedReal("SENS:TIM:EXCL:STOP", dWidth * 1e-6)
        .checkStatus()
        .status();
}

qint32 vkzrmz_scope_configureScope(qint32 iSession, qint32 iChannel, qint32 iPoints, quint16 bRealtime, double dTime,
                                   double dOffsetTime)
{
    const char szRealtime[] = "SENS:TRAC:REAL";
    CConfigureSteps cSteps(iSession, iChannel);
    cSteps.checkedInteger("SENS:TRAC:AVER:STAT", s_iOff)
        .checkedInteger("SENS:TRAC:AVER:TCON", s_iRepeating)
        .checkedInteger("SENS:TRAC:POIN", iPoints)
        .checkedReal("SENS:TRAC:TIME", dTime)
        .checkedReal("SENS:TRAC:OFFS:TIME", dOffsetTime);
    // A sensor without real-time sampling ends the call here with success.
    if (cSteps.supports(szRealtime))
        cSteps.integer(szRealtime, bRealtime).checkStatus();
    return cSteps.status();
}
