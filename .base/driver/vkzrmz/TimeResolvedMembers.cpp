/*
 * Defines the single-value setters and getters of the statistics, time slot and trace settings.
 * Each macro line ties a value kind and its function names to one command text, so a setter and
 * getter made as a pair cannot drift apart. The trace average switch and terminal control have
 * only their getters from macros; their setters are written out at the end and must use the same
 * command texts as those getters. The configure calls in TimeResolvedConfigure.cpp write many of
 * the same settings, so a changed command text has to be changed there too.
 */
#include "FamilyMembers.h"
#include "vkzrmz.h"

// Statistics, time slot and trace: every member asks the sensor feature of its row.

VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setOffsetTime, vkzrmz_stat_getOffsetTime, "SENS:STAT:OFFS:TIME")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setTime, vkzrmz_stat_getTime, "SENS:STAT:TIME")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setMidOffset, vkzrmz_stat_getMidOffset, "SENS:STAT:MID:OFFS")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setMidLength, vkzrmz_stat_getMidLength, "SENS:STAT:MID:TIME")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setScaleRefLevel, vkzrmz_stat_getScaleRefLevel, "SENS:STAT:SCALE:X:RLEV")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_stat_setScaleRange, vkzrmz_stat_getScaleRange, "SENS:STAT:SCALE:X:RANG")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_stat_setScalePoints, vkzrmz_stat_getScalePoints, "SENS:STAT:SCALE:X:POIN")
VKZRMZ_CHECKED_GETTER(Real, vkzrmz_stat_getScaleWidth, "SENS:STAT:SCALE:X:MPW")

VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_tslot_setTimeSlotCount, vkzrmz_tslot_getTimeSlotCount, "SENS:POW:TSL:AVG:COUN")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_tslot_setTimeSlotWidth, vkzrmz_tslot_getTimeSlotWidth, "SENS:POW:TSL:AVG:WIDT")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_tslot_setTimeSlotMidOffset, vkzrmz_tslot_getTimeSlotMidOffset,
                    "SENS:POW:TSL:MID:OFFS")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_tslot_setTimeSlotMidLength, vkzrmz_tslot_getTimeSlotMidLength,
                    "SENS:POW:TSL:MID:TIME")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_tslot_setTimeSlotChopperEnabled, vkzrmz_tslot_getTimeSlotChopperEnabled,
                    "SENS:POW:TSL:CHOP:STAT")

VKZRMZ_CHECKED_GETTER(Boolean, vkzrmz_scope_getAverageEnabled, "SENS:TRAC:AVER:STAT")
VKZRMZ_CHECKED_GETTER(Integer, vkzrmz_scope_getAverageTerminalControl, "SENS:TRAC:AVER:TCON")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_scope_setAverageCount, vkzrmz_scope_getAverageCount, "SENS:TRAC:AVER:COUN")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_scope_setAutoEnabled, vkzrmz_scope_getAutoEnabled,
                    "SENS:TRAC:AVER:COUN:AUTO")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_scope_setAutoType, vkzrmz_scope_getAutoType,
                    "SENS:TRAC:AVER:COUN:AUTO:TYPE")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_scope_setAutoResolution, vkzrmz_scope_getAutoResolution,
                    "SENS:TRAC:AVER:COUN:AUTO:RES")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_setAutoNoiseSignalRatio, vkzrmz_scope_getAutoNoiseSignalRatio,
                    "SENS:TRAC:AVER:COUN:AUTO:NSR")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_setAutoMaxMeasuringTime, vkzrmz_scope_getAutoMaxMeasuringTime,
                    "SENS:TRAC:AVER:COUN:AUTO:MTIM")
VKZRMZ_CHECKED_PAIR(Integer, vkzrmz_scope_setPoints, vkzrmz_scope_getPoints, "SENS:TRAC:POIN")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_setTime, vkzrmz_scope_getTime, "SENS:TRAC:TIME")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_setOffsetTime, vkzrmz_scope_getOffsetTime, "SENS:TRAC:OFFS:TIME")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_scope_setRealtimeEnabled, vkzrmz_scope_getRealtimeEnabled, "SENS:TRAC:REAL")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_scope_setEquivalentSampling, vkzrmz_scope_getEquivalentSampling,
                    "SENS:TRAC:ESAM:AUTO")

// Any value with low 16 bits set switches the average on.
qint32 vkzrmz_scope_setAverageEnabled(qint32 iSession, qint32 iChannel, quint16 bEnabled)
{
    // Has to stay the text that vkzrmz_scope_getAverageEnabled is defined with, or the getter
    // reads another setting than this call writes. vkzrmz_scope_configureScope writes s_iOff to
    // the same setting, so averaging has to be switched on after that call, not before.
    const char szCommand[] = "SENS:TRAC:AVER:STAT";
    const qint32 iStatus = CheckChannelFeature(iSession, iChannel, szCommand);
    // Any status other than 0 from the feature check is returned and nothing is written. The value
    // is reduced to 0 or 1 first, so an argument of 2 is passed on as 1.
    return iStatus ? iStatus : SetChannelBoolean(iSession, iChannel, szCommand, bEnabled ? 1 : 0);
}

// The feature check comes before the session and channel checks.
qint32 vkzrmz_scope_setAverageTerminalControl(qint32 iSession, qint32 iChannel, qint32 iControl)
{
    const char szCommand[] = "SENS:TRAC:AVER:TCON";
    // With this order, a call that fails the feature check returns that status even when its
    // channel is bad as well; swapping the checks would change the error a caller sees. iControl
    // is passed on as given, with no range check at this place.
    const qint32 iStatus = CheckFeature(iSession, iChannel, szCommand);
    return iStatus ? iStatus : SetChannelInteger(iSession, iChannel, szCommand, iControl);
}
