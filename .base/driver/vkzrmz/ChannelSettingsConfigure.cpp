/*
 * Sets several related values in one call by chaining steps on a CConfigureSteps object, whose
 * status() gives the result. The steps run in the order written. In the automatic averaging, gamma
 * and duty cycle calls, the values come before the step that switches the function on, so that it
 * starts with the new values. The averaging and corrections chains have no checkStatus() step; the
 * others do.
 */
#include "ConfigureSteps.h"
#include "RowValues.h"
#include "vkzrmz.h"

// The configure calls of averaging, gamma corrections, duty cycle, offset and
// time exclusion.

namespace {

constexpr qint32 s_iAutoResolution = 0;
constexpr qint32 s_iAutoNoiseRatio = 1;

const char s_szAutoType[] = "SENS:AVER:COUN:AUTO:TYPE";
const char s_szTerminalControl[] = "SENS:AVER:TCON";
const char s_szAuto[] = "SENS:AVER:COUN:AUTO";

} // namespace

qint32 vkzrmz_avg_configureAvgAuto(qint32 iSession, qint32 iChannel, qint32 iResolution)
{
    return CConfigureSteps(iSession, iChannel)
        .integer("SENS:AVER:COUN:AUTO:RES", iResolution)
        .integer(s_szAutoType, s_iAutoResolution)
        .integer(s_szTerminalControl, s_iRepeating)
        .integer(s_szAuto, s_iOn)
        .status();
}

qint32 vkzrmz_avg_configureAvgNSRatio(qint32 iSession, qint32 iChannel, double dMaxNoiseRatio, double dUpperTimeLimit)
{
    // Both limits go out before the type selects the noise ratio method, and automatic averaging
    // is switched on last.
    return CConfigureSteps(iSession, iChannel)
        .real("SENS:AVER:COUN:AUTO:NSR", dMaxNoiseRatio)
        .real("SENS:AVER:COUN:AUTO:MTIM", dUpperTimeLimit)
        .integer(s_szAutoType, s_iAutoNoiseRatio)
        .integer(s_szTerminalControl, s_iRepeating)
        .integer(s_szAuto, s_iOn)
        .status();
}

qint32 vkzrmz_avg_configureAvgManual(qint32 iSession, qint32 iChannel, qint32 iCount)
{
    // Automatic averaging is switched off before the count is set, the reverse of the automatic
    // calls, so the fixed count is written with the automatic mode already off.
    return CConfigureSteps(iSession, iChannel)
        .integer(s_szAuto, s_iOff)
        .integer("SENS:AVER:COUN", iCount)
        .integer(s_szTerminalControl, s_iRepeating)
        .status();
}

qint32 vkzrmz_chan_configureReflectGammaCorr(qint32 iSession, qint32 iChannel, double dMagnitude, double dPhase)
{
    return CConfigureSteps(iSession, iChannel)
        .real("SENS:RGAM:MAGN", dMagnitude)
        .real("SENS:RGAM:PHAS", dPhase)
        .checkStatus()
        .status();
}

qint32 vkzrmz_chan_configureSourceGammaCorr(qint32 iSession, qint32 iChannel, quint16 bState, double dMagnitude,
                                            double dPhase)
{
    return CConfigureSteps(iSession, iChannel)
        .real("SENS:SGAM:MAGN", dMagnitude)
        .real("SENS:SGAM:PHAS", dPhase)
        .integer("SENS:SGAM:CORR:STAT", bState)
        .checkStatus()
        .status();
}

qint32 vkzrmz_corr_configureDutyCycle(qint32 iSession, qint32 iChannel, quint16 bState, double dDutyCycle)
{
    // The steps object has a name here because one step depends on bState. With bState 0 the duty
    // cycle value is not sent at all, so the sensor keeps its former one and just the state is
    // written.
    CConfigureSteps cSteps(iSession, iChannel);
    if (bState)
        cSteps.real("SENS:CORR:DCYC", dDutyCycle);
    return cSteps.integer("SENS:CORR:DCYC:STAT", bState).checkStatus().status();
}

// The two unnamed parameters have no effect: this call writes the offset, its state and the
// S-parameter state, and leaves the duty cycle to vkzrmz_corr_configureDutyCycle.
qint32 vkzrmz_corr_configureCorrections(qint32 iSession, qint32 iChannel, quint16 bOffsetState, quint16, quint16,
                                        quint16 bSParamState, double dOffset)
{
    return CConfigureSteps(iSession, iChannel)
        .real("SENS:CORR:OFFS", dOffset)
        .integer("SENS:CORR:OFFS:STAT", bOffsetState)
        .integer("SENS:CORR:SPD:STAT", bSParamState)
        .status();
}

qint32 vkzrmz_timing_configureExclude(qint32 iSession, qint32 iChannel, double dStart, double dStop)
{
    // Naming the commands keeps each feature check and the write after it on the same text. The
    // start is written before the stop is checked.
    const char szStart[] = "SENS:TIM:EXCL:STAR";
    const char szStop[] = "SENS:TIM:EXCL:STOP";
    return CConfigureSteps(iSession, iChannel)
        .requireFeature(szStart)
        .real(szStart, dStart)
        .requireFeature(szStop)
        .real(szStop, dStop)
        .checkStatus()
        .status();
}
