/*
 * Ties the averaging, range, correction, continuous average, burst and time exclusion calls to
 * their sensor commands. Most are one macro line that gives the value type, the function names and
 * the command's short form; a new setting of the usual shape needs just such a line. The functions
 * at the end are written out because they differ: one sends a command without a value, one queries
 * without a channel check of its own, and one puts a feature check first. They all finish in
 * vkzrmz_checkStatus when the command or query before it succeeds.
 */
#include "FamilyMembers.h"
#include "vkzrmz.h"

// Averaging, range, corrections, continuous average, burst and time exclusion.

VKZRMZ_PAIR(Integer, vkzrmz_avg_setCount, vkzrmz_avg_getCount, "SENS:AVER:COUN")
VKZRMZ_PAIR(Boolean, vkzrmz_avg_setEnabled, vkzrmz_avg_getEnabled, "SENS:AVER:STAT")
VKZRMZ_PAIR(Boolean, vkzrmz_avg_setAutoEnabled, vkzrmz_avg_getAutoEnabled, "SENS:AVER:COUN:AUTO")
VKZRMZ_PAIR(Integer, vkzrmz_avg_setAutoResolution, vkzrmz_avg_getAutoResolution, "SENS:AVER:COUN:AUTO:RES")
VKZRMZ_SETTER(Integer, vkzrmz_avg_setAutoType, "SENS:AVER:COUN:AUTO:TYPE")
VKZRMZ_PAIR(Real, vkzrmz_avg_setAutoNoiseSignalRatio, vkzrmz_avg_getAutoNoiseSignalRatio,
            "SENS:AVER:COUN:AUTO:NSR")
VKZRMZ_PAIR(Real, vkzrmz_avg_setAutoMaxMeasuringTime, vkzrmz_avg_getAutoMaxMeasuringTime,
            "SENS:AVER:COUN:AUTO:MTIM")
VKZRMZ_PAIR(Integer, vkzrmz_avg_setSlot, vkzrmz_avg_getSlot, "SENS:AVER:COUN:AUTO:SLOT")
VKZRMZ_PAIR(Integer, vkzrmz_avg_setTerminalControl, vkzrmz_avg_getTerminalControl, "SENS:AVER:TCON")

VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_range_setAutoEnabled, vkzrmz_range_getAutoEnabled, "SENS:RANG:AUTO")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_range_setCrossoverLevel, vkzrmz_range_getCrossoverLevel, "SENS:RANG:CLEV")
VKZRMZ_CHECKED_SETTER(Integer, vkzrmz_range_setRange, "SENS:RANG")

VKZRMZ_PAIR(Real, vkzrmz_corr_setOffset, vkzrmz_corr_getOffset, "SENS:CORR:OFFS")
VKZRMZ_PAIR(Boolean, vkzrmz_corr_setOffsetEnabled, vkzrmz_corr_getOffsetEnabled, "SENS:CORR:OFFS:STAT")
VKZRMZ_PAIR(Real, vkzrmz_corr_setDutyCycle, vkzrmz_corr_getDutyCycle, "SENS:CORR:DCYC")
VKZRMZ_PAIR(Boolean, vkzrmz_corr_setDutyCycleEnabled, vkzrmz_corr_getDutyCycleEnabled,
            "SENS:CORR:DCYC:STAT")
VKZRMZ_PAIR(Boolean, vkzrmz_corr_setSParamDeviceEnabled, vkzrmz_corr_getSParamDeviceEnabled,
            "SENS:CORR:SPD:STAT")
VKZRMZ_PAIR(Integer, vkzrmz_corr_setSParamDevice, vkzrmz_corr_getSParamDevice, "SENS:CORR:SPD:SEL")
VKZRMZ_PAIR(Real, vkzrmz_chan_setCorrectionFrequency, vkzrmz_chan_getCorrectionFrequency, "SENS:FREQ")
VKZRMZ_PAIR(Real, vkzrmz_chan_setCorrectionFrequencyStep, vkzrmz_chan_getCorrectionFrequencyStep,
            "SENS:FREQ:STEP")
VKZRMZ_PAIR(Integer, vkzrmz_chan_setCorrectionFrequencySpacing, vkzrmz_chan_getCorrectionFrequencySpacing,
            "SENS:FREQ:SPAC")
VKZRMZ_PAIR(Real, vkzrmz_chan_setReflectionGammaMagn, vkzrmz_chan_getReflectionGammaMagn, "SENS:RGAM:MAGN")
VKZRMZ_PAIR(Real, vkzrmz_chan_setReflectionGammaPhase, vkzrmz_chan_getReflectionGammaPhase, "SENS:RGAM:PHAS")
VKZRMZ_PAIR(Real, vkzrmz_chan_setReflectionGammaUncertainty, vkzrmz_chan_getReflectionGammaUncertainty,
            "SENS:RGAM:EUNC")
VKZRMZ_PAIR(Real, vkzrmz_chan_setSourceGammaMagnitude, vkzrmz_chan_getSourceGammaMagnitude, "SENS:SGAM:MAGN")
VKZRMZ_PAIR(Real, vkzrmz_chan_setSourceGammaPhase, vkzrmz_chan_getSourceGammaPhase, "SENS:SGAM:PHAS")
VKZRMZ_PAIR(Boolean, vkzrmz_chan_setSourceGammaCorrEnabled, vkzrmz_chan_getSourceGammaCorrEnabled,
            "SENS:SGAM:CORR:STAT")

VKZRMZ_PAIR(Real, vkzrmz_chan_setContAvAperture, vkzrmz_chan_getContAvAperture, "SENS:POW:AVG:APER")
VKZRMZ_PAIR(Boolean, vkzrmz_chan_setContAvSmoothingEnabled, vkzrmz_chan_getContAvSmoothingEnabled,
            "SENS:POW:AVG:SMO:STAT")
VKZRMZ_PAIR(Boolean, vkzrmz_chan_setContAvBufferedEnabled, vkzrmz_chan_getContAvBufferedEnabled,
            "SENS:POW:AVG:BUFF:STAT")
VKZRMZ_PAIR(Integer, vkzrmz_chan_setContAvBufferSize, vkzrmz_chan_getContAvBufferSize, "SENS:POW:AVG:BUFF:SIZE")
VKZRMZ_GETTER(Integer, vkzrmz_chan_getContAvBufferCount, "SENS:POW:AVG:BUFF:COUN")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_chan_setBurstDropoutTolerance, vkzrmz_chan_getBurstDropoutTolerance,
                    "SENS:POW:BURS:DTOL")
VKZRMZ_CHECKED_PAIR(Boolean, vkzrmz_chan_setBurstChopperEnabled, vkzrmz_chan_getBurstChopperEnabled,
                    "SENS:POW:BURS:CHOP:STAT")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_timing_setTimingExcludeStart, vkzrmz_timing_getTimingExcludeStart,
                    "SENS:TIM:EXCL:STAR")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_timing_setTimingExcludeStop, vkzrmz_timing_getTimingExcludeStop,
                    "SENS:TIM:EXCL:STOP")

qint32 vkzrmz_avg_reset(qint32 iSession, qint32 iChannel)
{
    // No value goes with this command, so the limit check passes it and the text sent is the bare
    // short form.
    return SendChannelCommand(iSession, iChannel, "SENS:AVER:RES");
}

// No checks of its own: the query path refuses a bad session or channel.
qint32 vkzrmz_avg_getAutoType(qint32 iSession, qint32 iChannel, qint32* piType)
{
    // The answer lands in a local slot first, so a failed query leaves the caller's variable as it
    // was. The start value matters for channel -1: the query path then asks the sensors but fills
    // no result, and the slot still holds 0.
    qint32 iSlot = 0;
    // The error codes differ from those of GetChannelInteger: a closed session gives
    // VKZRMZ_ERROR_PARAMETER1 and a channel without sensor VKZRMZ_ERROR_INCORRECT_CHANNEL, where
    // the shared getter gives VKZRMZ_ERROR_PARAMETER2 for both. An enumeration is read into
    // exactly 4 bytes, which is the size of the slot.
    const qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, "SENS:AVER:COUN:AUTO:TYPE", &iSlot, sizeof(iSlot));
    if (iStatus < 0)
        return iStatus;
    if (piType)
        *piType = iSlot;
    // The type is already stored here, so the caller can receive a value together with an
    // instrument error.
    return vkzrmz_checkStatus(iSession);
}

// The feature check comes before the session and channel checks.
qint32 vkzrmz_range_getRange(qint32 iSession, qint32 iChannel, qint32* piRange)
{
    const qint32 iStatus = CheckFeature(iSession, iChannel, "SENS:RANG");
    // A nonzero feature status is returned as it is and piRange stays untouched. Only after a 0
    // does GetChannelInteger check session and channel, so a sensor without this command is
    // reported by the feature check and no query is sent.
    return iStatus ? iStatus : GetChannelInteger(iSession, iChannel, "SENS:RANG", piRange);
}
