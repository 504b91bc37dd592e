/*
 * Puts a channel's trigger settings behind driver calls, nearly all of them bound by macro to one
 * command path and a value type. The two configure calls instead send a whole set-up as one chain.
 * startTrigger opens it with the source and the automatic functions, the caller appends its own
 * values, and the status check comes last, after every setting.
 */
#include "ConfigureSteps.h"
#include "FamilyMembers.h"
#include "RowValues.h"
#include "vkzrmz.h"

// The trigger family.

VKZRMZ_PAIR(Integer, vkzrmz_trigger_setSource, vkzrmz_trigger_getSource, "TRIG:SOUR")
VKZRMZ_PAIR(Real, vkzrmz_trigger_setLevel, vkzrmz_trigger_getLevel, "TRIG:LEV")
VKZRMZ_PAIR(Integer, vkzrmz_trigger_setSlope, vkzrmz_trigger_getSlope, "TRIG:SLOP")
VKZRMZ_PAIR(Real, vkzrmz_trigger_setDelay, vkzrmz_trigger_getDelay, "TRIG:DEL")
VKZRMZ_PAIR(Boolean, vkzrmz_trigger_setAutoDelayEnabled, vkzrmz_trigger_getAutoDelayEnabled, "TRIG:DEL:AUTO")
VKZRMZ_PAIR(Real, vkzrmz_trigger_setHoldoff, vkzrmz_trigger_getHoldoff, "TRIG:HOLD")
VKZRMZ_PAIR(Real, vkzrmz_trigger_setHysteresis, vkzrmz_trigger_getHysteresis, "TRIG:HYST")
VKZRMZ_PAIR(Integer, vkzrmz_trigger_setCount, vkzrmz_trigger_getCount, "TRIG:COUN")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_trigger_setAutoTriggerEnabled, vkzrmz_trigger_getAutoTriggerEnabled,
                    "TRIG:ATR:STAT")
VKZRMZ_PAIR(Real, vkzrmz_trigger_setDropoutTime, vkzrmz_trigger_getDropoutTime, "TRIG:DTIM")
// The row is spelled "TRIGger:MASTime:STATe".
VKZRMZ_PAIR(Boolean, vkzrmz_trigger_setMasterState, vkzrmz_trigger_getMasterState, "TRIG:MAST:STAT")
VKZRMZ_PAIR(Boolean, vkzrmz_trigger_setSyncState, vkzrmz_trigger_getSyncState, "TRIG:SYNC:STAT")

qint32 vkzrmz_trigger_immediate(qint32 iSession, qint32 iChannel)
{
    return SendChannelCommand(iSession, iChannel, "TRIG:IMM");
}

namespace {

// Sent as the integer value of TRIG:SOUR, so both must agree with the numbers that row uses.
constexpr qint32 s_iSourceExternal = 1;
constexpr qint32 s_iSourceInternal = 4;

const char s_szAutoTrigger[] = "TRIG:ATR:STAT";
const char s_szAutoDelay[] = "TRIG:DEL:AUTO";

// The opening steps that both configure calls share: the source, and the
// automatic trigger off and the automatic delay on where the sensor has them.
CConfigureSteps startTrigger(qint32 iSession, qint32 iChannel, qint32 iSource)
{
    CConfigureSteps cSteps(iSession, iChannel);
    cSteps.integer("TRIG:SOUR", iSource);
    // A sensor with only the automatic delay gets two steps here, the source and TRIG:DEL:AUTO;
    // the automatic trigger step is left out.
    if (cSteps.supports(s_szAutoTrigger))
        cSteps.integer(s_szAutoTrigger, s_iOff);
    if (cSteps.supports(s_szAutoDelay))
        cSteps.integer(s_szAutoDelay, s_iOn);
    return cSteps;
}

} // namespace

qint32 vkzrmz_trigger_configureInternal(qint32 iSession, qint32 iChannel, qint32 iSlope, double dLevel)
{
    // Delay, count, holdoff and hysteresis are fixed at 0, 1, 0 and 3; only level and slope come
    // from the caller.
    return startTrigger(iSession, iChannel, s_iSourceInternal)
        .real("TRIG:DEL", 0.0)
        .integer("TRIG:COUN", 1)
        .real("TRIG:HOLD", 0.0)
        .real("TRIG:HYST", 3.0)
        .real("TRIG:LEV", dLevel)
        .integer("TRIG:SLOP", iSlope)
        .checkStatus()
        .status();
}

qint32 vkzrmz_trigger_configureExternal(qint32 iSession, qint32 iChannel, double dDelay)
{
    // Level, slope and hysteresis are not part of this chain, so it does not reset what
    // configureInternal set for them.
    return startTrigger(iSession, iChannel, s_iSourceExternal)
        .real("TRIG:DEL", dDelay)
        .integer("TRIG:COUN", 1)
        .real("TRIG:HOLD", 0.0)
        .checkStatus()
        .status();
}
