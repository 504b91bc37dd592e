/*
 * Reads and sets the pulse analysis the sensor performs on a trace. Members that concern one row
 * are made by macros, while the grouped getters pass a list of rows and destinations to readReals,
 * which checks one feature for the whole group and then queries row by row. The threshold setter
 * follows the same pattern for writing: one feature check, several writes, one final status check.
 * The algorithm getter stands apart because the sensor's answers need their own list of names.
 */
#include "CommandTable.h"
#include "FamilyMembers.h"
#include "LentValueList.h"
#include "SessionTable.h"
#include "ValueCache.h"
#include "vkzrmz.h"

#include <initializer_list>
#include <string>
#include <utility>

// The pulse analysis of a trace: its single-row members and the getters that
// read several results.

VKZRMZ_CHECKED_GETTER(Boolean, vkzrmz_scope_meas_getMeasEnabled, "SENS:TRAC:MEAS:STAT")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_meas_setTime, vkzrmz_scope_meas_getTime, "SENS:TRAC:MEAS:TIME")
VKZRMZ_CHECKED_PAIR(Real, vkzrmz_scope_meas_setOffsetTime, vkzrmz_scope_meas_getOffsetTime, "SENS:TRAC:MEAS:OFFS:TIME")
VKZRMZ_PAIR(Boolean, vkzrmz_scope_meas_setEquivalentSampling, vkzrmz_scope_meas_getEquivalentSampling,
            "SENS:TRAC:MEAS:TRAN:ESAM:AUTO")
VKZRMZ_CHECKED_GETTER(Real, vkzrmz_scope_meas_getSamplePeriod, "SENS:TRAC:MEAS:TRAN:SPER")
VKZRMZ_CHECKED_SETTER(Integer, vkzrmz_scope_meas_setMeasAlgorithm, "SENS:TRAC:MEAS:ALG")

namespace {

// The sensor answers the algorithm with long names; writes use the command
// table's short ones.
const CValueListEntry s_cAlgorithmAnswers[] = {
    { "HISTOGRAM", 1, 0 }, { "INTEGRATION", 2, 1 }, { "PEAK", 8, 3 }, { nullptr, 0, 0 } };

using CRealResult = std::pair<const char*, double*>;

// Asks each row in turn and stores its result before the next query; a
// negative query status ends the call, keeping what was stored.
qint32 readReals(qint32 iSession, qint32 iChannel, const char* pszFeature,
                 std::initializer_list<CRealResult> cResults)
{
    // One row's feature stands for the whole group, so the caller has to name a row whose support
    // implies that of the others.
    qint32 iStatus = CheckChannelFeature(iSession, iChannel, pszFeature);
    if (iStatus)
        return iStatus;
    for (const CRealResult& cResult : cResults) {
        quint32 iSlot = 0;
        // The value arrives as the raw 32 bits of a float in an integer slot, which is why it
        // passes through cacheBitsToFloat before it is widened to double.
        iStatus = vkzrmz_ReadValue(iSession, iChannel, cResult.first, &iSlot, sizeof(iSlot));
        // Positive statuses do not stop the loop. After a failure on the second row, the first
        // destination holds a new value and the later ones keep their old contents.
        if (iStatus < 0)
            return iStatus;
        // A null destination skips only the store; the row is still queried.
        if (cResult.second)
            *cResult.second = double(cacheBitsToFloat(iSlot));
    }
    return vkzrmz_checkStatus(iSession);
}

} // namespace

qint32 vkzrmz_scope_meas_setLevelThresholds(qint32 iSession, qint32 iChannel, double dDurationRef,
                                            double dTransitionLowRef, double dTransitionHighRef)
{
    const char szDuration[] = "SENS:TRAC:MEAS:DEF:DUR:REF";
    qint32 iStatus = CheckChannelFeature(iSession, iChannel, szDuration);
    if (iStatus)
        return iStatus;
    // The rows take single precision and the write receives only an untyped pointer, so the values
    // must be converted to float here; passing the address of a double would send wrong bits. The
    // conversion rounds: 0.1 goes out as about 0.100000001.
    const std::pair<const char*, float> acWrites[] = { { szDuration, float(dDurationRef) },
                                                       { "SENS:TRAC:MEAS:DEF:TRAN:LREF", float(dTransitionLowRef) },
                                                       { "SENS:TRAC:MEAS:DEF:TRAN:HREF", float(dTransitionHighRef) } };
    // The thresholds are written one at a time, so a failure on the third leaves the first two
    // already changed in the sensor.
    for (const auto& cWrite : acWrites) {
        iStatus = vkzrmz_WriteCommand(iSession, iChannel, cWrite.first, &cWrite.second);
        if (iStatus < 0)
            return iStatus;
    }
    return vkzrmz_checkStatus(iSession);
}

qint32 vkzrmz_scope_meas_getLevelThresholds(qint32 iSession, qint32 iChannel, double* pdDurationRef,
                                            double* pdTransitionLowRef, double* pdTransitionHighRef)
{
    // The same rows in the same order as the setter, behind the same feature, so a sensor that
    // accepts the thresholds also lets them be read.
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:DEF:DUR:REF",
                     { { "SENS:TRAC:MEAS:DEF:DUR:REF", pdDurationRef },
                       { "SENS:TRAC:MEAS:DEF:TRAN:LREF", pdTransitionLowRef },
                       { "SENS:TRAC:MEAS:DEF:TRAN:HREF", pdTransitionHighRef } });
}

qint32 vkzrmz_scope_meas_getPulseTimes(qint32 iSession, qint32 iChannel, double* pdDutyCycle, double* pdDuration,
                                       double* pdPeriod)
{
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:PULS:DCYC",
                     { { "SENS:TRAC:MEAS:PULS:DCYC", pdDutyCycle },
                       { "SENS:TRAC:MEAS:PULS:DUR", pdDuration },
                       { "SENS:TRAC:MEAS:PULS:PER", pdPeriod } });
}

// Builds the three row names from the slope, 0 for the positive and 1 for the negative transition.
// Slope 1, for example, reads SENS:TRAC:MEAS:TRAN:NEG:DUR, then the OCC and OVER rows beside it.
qint32 vkzrmz_scope_meas_getPulseTransition(qint32 iSession, qint32 iChannel, qint32 iSlope, double* pdDuration,
                                            double* pdOccurrence, double* pdOvershoot)
{
    // Tested before the session and channel, so a bad slope gives this error even when those are
    // wrong too.
    if (iSlope != 0 && iSlope != 1)
        return VKZRMZ_ERROR_INVALID_VALUE;
    const char* pszSlope = iSlope == 0 ? "POS" : "NEG";
    // The names are kept in local strings because the result list holds only pointers into them;
    // they must outlive the readReals call.
    const std::string sDuration = std::string("SENS:TRAC:MEAS:TRAN:") + pszSlope + ":DUR";
    const std::string sOccurrence = std::string("SENS:TRAC:MEAS:TRAN:") + pszSlope + ":OCC";
    const std::string sOvershoot = std::string("SENS:TRAC:MEAS:TRAN:") + pszSlope + ":OVER";
    // The feature of the negative transition stands for both slopes.
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:TRAN:NEG:DUR",
                     { { sDuration.c_str(), pdDuration },
                       { sOccurrence.c_str(), pdOccurrence },
                       { sOvershoot.c_str(), pdOvershoot } });
}

qint32 vkzrmz_scope_meas_getPulsePower(qint32 iSession, qint32 iChannel, double* pdAverage, double* pdMinimum,
                                       double* pdMaximum)
{
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:POW:AVG",
                     { { "SENS:TRAC:MEAS:POW:AVG", pdAverage },
                       { "SENS:TRAC:MEAS:POW:MIN", pdMinimum },
                       { "SENS:TRAC:MEAS:POW:MAX", pdMaximum } });
}

qint32 vkzrmz_scope_meas_getPulseLevels(qint32 iSession, qint32 iChannel, double* pdTop, double* pdBase)
{
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:POW:PULS:TOP",
                     { { "SENS:TRAC:MEAS:POW:PULS:TOP", pdTop }, { "SENS:TRAC:MEAS:POW:PULS:BASE", pdBase } });
}

qint32 vkzrmz_scope_meas_getPulseReferenceLevels(qint32 iSession, qint32 iChannel, double* pdLow, double* pdHigh,
                                                 double* pdReference)
{
    // The feature is that of the reference row, although it is the last of the three to be read.
    return readReals(iSession, iChannel, "SENS:TRAC:MEAS:POW:REF",
                     { { "SENS:TRAC:MEAS:POW:LREF", pdLow },
                       { "SENS:TRAC:MEAS:POW:HREF", pdHigh },
                       { "SENS:TRAC:MEAS:POW:REF", pdReference } });
}

qint32 vkzrmz_scope_meas_getMeasAlgorithm(qint32 iSession, qint32 iChannel, qint32* piAlgorithm)
{
    const char szAlgorithm[] = "SENS:TRAC:MEAS:ALG";
    const qint32 iStatus = CheckChannelFeature(iSession, iChannel, szAlgorithm);
    // The long-name list is lent for this one query, because the names in the command table would
    // not match the sensor's answers. An unsupported row returns before any query and leaves the
    // destination untouched.
    return iStatus ? iStatus : GetWithLentList(iSession, iChannel, szAlgorithm, s_cAlgorithmAnswers, piAlgorithm);
}
