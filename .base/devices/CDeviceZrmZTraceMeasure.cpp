// Trace measurement of legacy sensors through the driver, and the abort.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Passed as the channel argument in the driver calls of this trace code.
constexpr qint32 s_iChannel = 1;
constexpr int s_iMaxPoints = CDeviceZrmZ::TrcData::s_iMaxPoints;
constexpr int s_iPollMs = 100;
// 1000 ms times 1000000 ns/ms, so 1 s of waiting before a trigger is forced.
constexpr quint64 s_iAutoTriggerNs = 1000ull * 1000000ull;
constexpr quint64 s_iNsPerMs = 1000000ull;
// Pulse occurrences no larger than this in magnitude count as zero and are left out of the delay
// correction.
constexpr double s_dOccurrenceLimit = 1e-12; // s
constexpr qint32 s_iSlopePositive = 0;
constexpr qint32 s_iSlopeNegative = 1;
// The cast turns the unsigned literal into the signed value -805306304, the form in which it is
// compared with queue codes.
constexpr qint32 s_iCodeFaultyTransfer = qint32(0xD0000040);
constexpr int s_iMessageSize = 256;

// The cast cuts off the fraction: 0.0125 s becomes 12 ms.
qint64 wholeMs(const CPrecisionTimer& cTimer)
{
    return qint64(cTimer.elapsed() * 1000.0);
}

} // namespace

// Starts a trace unless one is still pending, polls for its completion and hands over to
// fetchTrace. Returns 0 with a result, 1 on an error, 3 on a timeout with the trace still running,
// 4 after an abort, and 5 or 6 for a questionable transfer, where 5 is the one that was also
// reported.
int CDeviceZrmZ::MeasureTrace(CDeviceZrmZ::TrcData& cData, const std::atomic<bool>* pbStop,
                              const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::MeasureTrace()");
    m_sCurrentCall = QStringLiteral("---");
    // Checked before anything else, because fetchTrace lets the driver write up to m_iTracePoints
    // values straight into cData.
    if (m_iTracePoints > s_iMaxPoints) {
        Tracer::Error(tr("Trace length exceeds max. limit."));
        return 1;
    }
    if (!pbStop || !pbReconfigure)
        return 1;
    // Until a result replaces it with a difference, lDurationMs holds this entry reading. An abort
    // or a timeout leaves it that way.
    const qint64 lEntryMs = wholeMs(cTimer);
    cData.lDurationMs = lEntryMs;
    if (IsSimulation())
        return simulateTrace(cData, cTimer, lEntryMs);

    // Whole milliseconds scaled to the clock's unit: 2000 ms become 2000000000 ns.
    const quint64 iTimeoutNs = quint64(CContavRules::timeoutMs(m_dMeasTimeout)) * s_iNsPerMs;
    if (!CheckConnected())
        return 1;
    const qint32 iSession = m_iSession;
    // After a return of 3 the flag is still set, so the next call skips the start and waits for
    // the same trace. cStartTime is then not written again.
    if (!m_bTraceInitiated) {
        cData.cStartTime = QDateTime::currentDateTime();
        // If the failed start has already taken an entry from the error queue, that entry is
        // passed on. Otherwise endTrace fetches one itself.
        QueuedError cTaken;
        const qint32 iStatus = initiateMeasurement(cTaken);
        if (iStatus != 0)
            return endTrace(cData, cTimer, lEntryMs, iStatus, 0, cTaken.iCode != 0 ? &cTaken : nullptr);
        m_bTraceInitiated = true;
    }

    // The wait is counted per call, so a resumed trace gets the full timeout again, and another
    // second before a forced trigger.
    const quint64 iStartNs = CClock::nowNs();
    if (*pbStop)
        return abortTrace(cData, cTimer, lEntryMs);
    // Completion is tested before the timeout and the stop flag, so a trace that finishes during
    // the sleep is fetched even if a stop was requested meanwhile.
    for (;;) {
        if (*pbReconfigure)
            return abortTrace(cData, cTimer, lEntryMs);
        CClock::sleepMs(s_iPollMs);
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
        quint16 bComplete = 0;
        qint32 iStatus = vkzrmz_chan_isMeasurementComplete(iSession, s_iChannel, &bComplete);
        if (iStatus != 0)
            return endTrace(cData, cTimer, lEntryMs, iStatus, 0, nullptr);
        if (bComplete != 0)
            return fetchTrace(cData, cTimer, lEntryMs);
        const quint64 iWaitedNs = CClock::nowNs() - iStartNs;
        // The trace stays running: the next call waits for it.
        if (iWaitedNs >= iTimeoutNs)
            return 3;
        // Once a second has passed, each further round that finds the trace incomplete triggers
        // again. With a timeout of 1000 ms or less this is never reached, because the timeout
        // returns first.
        if (iWaitedNs >= s_iAutoTriggerNs && m_bTraceAutoTrigger) {
            iStatus = vkzrmz_trigger_immediate(iSession, s_iChannel);
            if (iStatus != 0)
                return endTrace(cData, cTimer, lEntryMs, iStatus, 0, nullptr);
        }
        if (*pbStop)
            return abortTrace(cData, cTimer, lEntryMs);
    }
}

// Clears the initiated flag only once the driver has accepted the abort, so that the next
// MeasureTrace starts a new trace. A refused abort is judged by endTrace like any other failed
// call.
int CDeviceZrmZ::abortTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs)
{
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_abort()");
    const qint32 iStatus = vkzrmz_chan_abort(m_iSession, s_iChannel);
    if (iStatus != 0)
        return endTrace(cData, cTimer, lEntryMs, iStatus, 0, nullptr);
    m_bTraceInitiated = false;
    return 4;
}

// Reads the finished trace, adds it to the scan history and fills cData from the history's derived
// scans rather than from the raw trace. Without auxiliary values there is one value per point;
// with them there are also random and maximum values. Each path leaves through endTrace, which
// decides the return code.
int CDeviceZrmZ::fetchTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs)
{
    const qint32 iSession = m_iSession;
    const int iPoints = m_iTracePoints;
    // Cleared here because endTrace can only set it, never reset it.
    cData.bOverrange = false;
    qint32 iCount = 0;
    if (!GetTraceAuxEnabled()) {
        m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchBufferMeasurement()");
        // adRandom is merely the receiving buffer in this mode; the loop below overwrites it with
        // the averages.
        qint32 iStatus = vkzrmz_meass_fetchBufferMeasurement(iSession, s_iChannel, iPoints, cData.adRandom, &iCount);
        QueuedError cQueued;
        // A failing status with an overload in the queue still counts as a usable trace. Any other
        // entry goes along to endTrace, since reading it has removed it from the queue.
        if (iStatus != 0 && !overloadReported(cQueued))
            return endTrace(cData, cTimer, lEntryMs, iStatus, iCount, &cQueued);
        // The count must be checked before it sizes the scan. Status 0 with such a count makes
        // endTrace treat the transfer as questionable.
        if (iCount < 1 || iCount > iPoints)
            return endTrace(cData, cTimer, lEntryMs, 0, iCount, nullptr);
        // A scan whose count differs from the history's restarts the history, so the mean below
        // covers only traces of equal length.
        m_cScanBuffer.addScan(CSingleScan<CSample>(iCount, cData.adRandom, nullptr, nullptr));
        // Only one value per point exists here, so the history's mean serves as average, random
        // and peak alike.
        for (int i = 0; i < iCount; ++i) {
            cData.adAvg[i] = m_cScanBuffer.meanScan.samples.at(i).valueFromIndex(CSample::KIND_AVERAGE);
            cData.adRandom[i] = cData.adAvg[i];
            cData.adPeak[i] = cData.adAvg[i];
        }
        // Only the lower end of the range is kept; dMax just satisfies the call.
        double dMax = 0.0;
        getPowerRange(&cData.dFloor, &dMax);
        // The overload may have been noticed at the start of the measurement or only while
        // fetching.
        cData.bOverrange = m_bStartOverload || cQueued.iCode == s_iCodeInputPowerExceeded;
        return endTrace(cData, cTimer, lEntryMs, 0, iCount, nullptr);
    }

    m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchBufferMeasurementAux()");
    // At least one element, so that data() points to storage for a count of 0, and a negative
    // count does not turn into a huge size_t.
    std::vector<double> adValues(size_t(std::max(iPoints, 1)), 0.0);
    std::vector<double> adMaxima(adValues.size(), 0.0);
    // Averages and maxima go to temporary arrays because cData receives the history's values
    // instead; the random values are written to cData directly.
    const qint32 iStatus = vkzrmz_meass_fetchBufferMeasurementAux(iSession, s_iChannel, 0, iPoints, adValues.data(),
                                                                  cData.adRandom, adMaxima.data(), &iCount);
    QueuedError cQueued;
    if (iStatus != 0 && !overloadReported(cQueued))
        return endTrace(cData, cTimer, lEntryMs, iStatus, iCount, &cQueued);
    // Stricter than the path above: the loop below reads iPoints samples from the history, so the
    // scan must hold exactly that many.
    if (iCount != iPoints)
        return endTrace(cData, cTimer, lEntryMs, 0, iCount, nullptr);
    // The random values are the newest trace's alone.
    m_cScanBuffer.addScan(CSingleScan<CSample>(iCount, adValues.data(), adMaxima.data(), nullptr));
    // Must be requested after addScan, which empties the cache this reference points to.
    const CSingleScan<CSample>& cMaxHold = m_cScanBuffer.maxHold();
    // The average is the mean over the history and the peak is the highest maximum in it.
    for (int i = 0; i < iPoints; ++i) {
        cData.adAvg[i] = m_cScanBuffer.meanScan.samples.at(i).valueFromIndex(CSample::KIND_AVERAGE);
        cData.adPeak[i] = cMaxHold.samples.at(i).valueFromIndex(CSample::KIND_PEAK);
    }
    double dMax = 0.0;
    getPowerRange(&cData.dFloor, &dMax);
    if (GetTraceAutoPulseEnabled()) {
        cData.bPulseValid = m_bTracePulseActive;
        if (m_bTracePulseActive) {
            // A failed pulse query ends the whole trace with that status, although its scan is
            // already in the history.
            const qint32 iPulseStatus = readPulseResults(cData);
            if (iPulseStatus != 0)
                return endTrace(cData, cTimer, lEntryMs, iPulseStatus, iCount, nullptr);
        }
    }
    cData.bOverrange = m_bStartOverload || cQueued.iCode == s_iCodeInputPowerExceeded;
    return endTrace(cData, cTimer, lEntryMs, 0, iCount, nullptr);
}

// Takes an entry off the queue whether or not it is the overload. The caller must use cQueued
// afterwards, because asking the queue again would not return the same entry.
bool CDeviceZrmZ::overloadReported(CDeviceZrmZ::QueuedError& cQueued)
{
    cQueued = takeQueuedError();
    return cQueued.iCode == s_iCodeInputPowerExceeded;
}

// Fills the pulse fields one driver query at a time and returns the status of the first that
// fails; fields read before it keep their new values.
qint32 CDeviceZrmZ::readPulseResults(CDeviceZrmZ::TrcData& cData)
{
    const qint32 iSession = m_iSession;
    double dDelay = 0.0;
    m_sCurrentCall = QStringLiteral("vkzrmz_trigger_getDelay()");
    qint32 iStatus = vkzrmz_trigger_getDelay(iSession, s_iChannel, &dDelay);
    if (iStatus != 0)
        return iStatus;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_getPulseTimes()");
    iStatus = vkzrmz_scope_meas_getPulseTimes(iSession, s_iChannel, &cData.dDutyCycle, &cData.dPulseWidth,
                                              &cData.dPulsePeriod);
    if (iStatus != 0)
        return iStatus;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_getPulseTransition()");
    iStatus = vkzrmz_scope_meas_getPulseTransition(iSession, s_iChannel, s_iSlopePositive, &cData.dRiseTime,
                                                   &cData.dRiseOccurrence, &cData.dRiseOvershoot);
    if (iStatus != 0)
        return iStatus;
    iStatus = vkzrmz_scope_meas_getPulseTransition(iSession, s_iChannel, s_iSlopeNegative, &cData.dFallTime,
                                                   &cData.dFallOccurrence, &cData.dFallOvershoot);
    if (iStatus != 0)
        return iStatus;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_getPulsePower()");
    iStatus = vkzrmz_scope_meas_getPulsePower(iSession, s_iChannel, &cData.dPulseAvg, &cData.dPulseMin,
                                              &cData.dPulseMax);
    if (iStatus != 0)
        return iStatus;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_getPulseLevels()");
    iStatus = vkzrmz_scope_meas_getPulseLevels(iSession, s_iChannel, &cData.dPulseTop, &cData.dPulseBase);
    if (iStatus != 0)
        return iStatus;
    m_sCurrentCall = QStringLiteral("vkzrmz_scope_meas_getPulseReferenceLevels()");
    iStatus = vkzrmz_scope_meas_getPulseReferenceLevels(iSession, s_iChannel, &cData.dRefLowLevel,
                                                        &cData.dRefHighLevel, &cData.dRefDurationLevel);
    if (iStatus != 0)
        return iStatus;
    // The sampling mode and the sample period are optional: a failed query gives false or 0.0 and
    // does not fail the pulse results.
    quint16 bEquivalent = 0;
    cData.bEquivSampling = vkzrmz_scope_meas_getEquivalentSampling(iSession, s_iChannel, &bEquivalent) == 0
                           && bEquivalent != 0;
    double dPeriod = 0.0;
    cData.dSamplePeriod = vkzrmz_scope_meas_getSamplePeriod(iSession, s_iChannel, &dPeriod) == 0 ? dPeriod : 0.0;
    if (m_bZ81DelayBug) {
        // This firmware counts the occurrences from the trigger event, not from the delayed trace.
        if (std::fabs(cData.dRiseOccurrence) > s_dOccurrenceLimit)
            cData.dRiseOccurrence -= dDelay;
        if (std::fabs(cData.dFallOccurrence) > s_dOccurrenceLimit)
            cData.dFallOccurrence -= dDelay;
    }
    return 0;
}

// Common exit for results and failures, turning a driver status and a point count into
// MeasureTrace's return code. pQueued is the queue entry the caller has already taken, or null to
// have it taken here.
int CDeviceZrmZ::endTrace(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer, qint64 lEntryMs, qint32 iStatus,
                          int iCount, const CDeviceZrmZ::QueuedError* pQueued)
{
    // Cleared on every outcome, so the next call starts a new trace.
    m_bTraceInitiated = false;
    bool bQuestionable = false;
    if (iStatus == 0) {
        // With 264 points configured, 200 received ones are questionable. The test for less than 1
        // also catches a configured count of 0.
        bQuestionable = iCount < 1 || iCount != m_iTracePoints;
    } else {
        const QueuedError cQueued = pQueued ? *pQueued : takeQueuedError();
        if (cQueued.iCode == s_iCodeFaultyTransfer) {
            bQuestionable = true;
        } else if (cQueued.iCode == s_iCodeInputPowerExceeded) {
            // An overload is no failure: control falls through to the normal result, marked as
            // overrange.
            cData.bOverrange = true;
        } else {
            reportInstrumentError(iStatus, cQueued.sText);
            return 1;
        }
    }
    if (bQuestionable) {
        // The messages appear once. While the flag stays cleared, later questionable transfers
        // return 6 silently.
        if (!m_bUsbWarningArmed)
            return 6;
        Tracer::Error(tr(" Questionable USB data transfer."));
        Tracer::Error(tr(" This problem is caused by incorrectly working hardware. Use different USB port."));
        Tracer::Error(tr(" Further output of this error is suppressed."));
        m_bUsbWarningArmed = false;
        return 5;
    }
    // Reached only for a usable result; the error and questionable returns leave these three
    // fields alone.
    cData.iPoints = m_iTracePoints;
    cData.dTime = cTimer.elapsed();
    cData.lDurationMs = wholeMs(cTimer) - lEntryMs;
    return 0;
}

// Traces the driver's text for the status together with the queue entry, then stops the channel.
void CDeviceZrmZ::reportInstrumentError(qint32 iStatus, const QString& sQueued)
{
    char szMessage[s_iMessageSize] = {};
    vkzrmz_error_message(m_iSession, iStatus, szMessage);
    // Guarantees a terminator for fromLatin1 even if the text fills the buffer.
    szMessage[s_iMessageSize - 1] = '\0';
    Tracer::Error(tr(" Instrument error detected."));
    Tracer::Error(QStringLiteral("vkzrmz return code: '%1'").arg(QString::fromLatin1(szMessage)));
    Tracer::Error(QStringLiteral("vkzrmz error queue: '%1'").arg(sQueued));
    // The status is ignored, as the error that led here has already been reported.
    vkzrmz_chan_abort(m_iSession, s_iChannel);
}

// Unlike abortTrace, a refused abort returns 1 and keeps the flag set, so the trace still counts
// as pending.
int CDeviceZrmZ::AbortTrace()
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::AbortTrace()");
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_abort()");
    if (vkzrmz_chan_abort(m_iSession, s_iChannel) != 0)
        return 1;
    m_bTraceInitiated = false;
    return 0;
}
