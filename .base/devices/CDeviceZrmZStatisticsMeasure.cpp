// Statistics and timeslot measurements of legacy sensors through the driver,
// and of the simulated sensor.
#include "CDeviceZrmZ.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CSimNoise.h"
#include "CSimStatistics.h"
#include "CStatisticsRules.h"
#include "Tracer.h"
#include "vkzrmz.h"

#include <vector>

namespace {

// The driver's calls below all address channel 1. The two poll intervals set how often
// awaitLegacyResult asks for completion: 100 ms for statistics, 1 ms for timeslots.
constexpr qint32 s_iChannel = 1;
constexpr int s_iStatPollMs = 100;
constexpr int s_iTslPollMs = 1;
constexpr qint32 s_iCodeOverload = 52;
constexpr qint64 s_lMaxSimSamples = 100000;
constexpr int s_iSimStatMs = 200;
constexpr int s_iSimTslMs = 100;

qint64 wholeMs(const CPrecisionTimer& cTimer)
{
    // The fraction is cut off, not rounded: 0.2509 s gives 250.
    return qint64(cTimer.elapsed() * 1000.0);
}

// Waits up to dTimeout s, polling every iPollMs, until the driver reports the
// measurement complete or a query fails (its status in iStatus).
bool awaitLegacyResult(qint32 iSession, double dTimeout, int iPollMs, qint32& iStatus)
{
    // The limit is in nanoseconds to match CClock::nowNs(): a timeout of 5 s becomes 5000000000.
    const quint64 iLimitNs = quint64(dTimeout * 1e9);
    const quint64 iStartNs = CClock::nowNs();
    while (CClock::nowNs() - iStartNs < iLimitNs) {
        // The sleep comes before the first query, so even a finished measurement costs one
        // interval. The limit is tested only at the top of the loop, so the wait can overrun
        // dTimeout by one interval and one query.
        CClock::sleepMs(iPollMs);
        quint16 bComplete = 0;
        iStatus = vkzrmz_chan_isMeasurementComplete(iSession, s_iChannel, &bComplete);
        if (iStatus != 0)
            return false;
        if (bComplete != 0)
            return true;
    }
    // On a timeout iStatus is still 0 from the last query, which is how it differs from a failed
    // query. Both callers abort the measurement in either case.
    return false;
}

} // namespace

// Reads the level scale, starts a measurement, waits for it, then fetches the average and the
// distribution. A true result does not promise data: statisticsFailed also returns true for an
// overload, so callers must look at bOverrange first.
bool CDeviceZrmZ::MeasureStatistics(CDeviceZrmZ::StatData* pData, CPrecisionTimer& cTimer)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::MeasureStatistics()");
    m_sCurrentCall = QStringLiteral("---");
    if (!pData)
        return false;
    if (IsSimulation())
        return simulateStatistics(*pData, cTimer);
    if (!CheckConnected())
        return false;

    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    qint32 iPoints = 0;
    double dRange = 0.0;
    double dRefLevel = 0.0;
    if (!driverCall(QStringLiteral("vkzrmz_stat_getScalePoints()"), iStatus,
                    [&] { return vkzrmz_stat_getScalePoints(iSession, s_iChannel, &iPoints); }))
        return statisticsFailed(*pData, cTimer, iStatus);
    // Tested before anything is started or allocated, because iPoints later sizes the buffer and
    // is the length given to the driver.
    if (iPoints > CStatisticsRules::s_iMaxPoints)
        return Tracer::Error(QStringLiteral("Buffer not large enough for statistics data."));
    // The || chain stops at the first call that fails and leaves its status in iStatus. The start
    // comes last, so no measurement runs unless the whole scale was read.
    if (!driverCall(QStringLiteral("vkzrmz_stat_getScaleRange()"), iStatus,
                    [&] { return vkzrmz_stat_getScaleRange(iSession, s_iChannel, &dRange); })
        || !driverCall(QStringLiteral("vkzrmz_stat_getScaleRefLevel()"), iStatus,
                       [&] { return vkzrmz_stat_getScaleRefLevel(iSession, s_iChannel, &dRefLevel); })
        || !driverCall(QStringLiteral("vkzrmz_chan_initiate()"), iStatus,
                       [&] { return vkzrmz_chan_initiate(iSession, s_iChannel); }))
        return statisticsFailed(*pData, cTimer, iStatus);

    m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
    if (!awaitLegacyResult(iSession, m_dMeasTimeout, s_iStatPollMs, iStatus)) {
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_abort()");
        iStatus = vkzrmz_chan_abort(iSession, s_iChannel);
        ReportErrors(iStatus);
        return Tracer::Error(tr(" statistics measurement did not complete in time and was aborted."));
    }

    // Cleared only once the measurement is complete; an overload found while fetching sets it
    // again in statisticsFailed.
    pData->bOverrange = false;
    double dAverage = 0.0;
    // At least one element, so that data() points to real storage for 0 points and a negative
    // count cannot turn into a huge size_t.
    std::vector<double> adValues(size_t(std::max(iPoints, 1)), 0.0);
    qint32 iCount = 0;
    if (!driverCall(QStringLiteral("vkzrmz_meass_fetchMeasurement()"), iStatus,
                    [&] { return vkzrmz_meass_fetchMeasurement(iSession, s_iChannel, &dAverage); })
        || !driverCall(QStringLiteral("vkzrmz_meass_fetchBufferMeasurement()"), iStatus, [&] {
               return vkzrmz_meass_fetchBufferMeasurement(iSession, s_iChannel, iPoints, adValues.data(), &iCount);
           }))
        return statisticsFailed(*pData, cTimer, iStatus);
    pData->cValues.clear();
    // The smaller count bounds the loop, so a driver count above iPoints cannot read past the
    // buffer. The values are stored before the counts are compared: with 501 requested and 480
    // received, cValues holds 480 unscaled values when the error is raised.
    for (int i = 0; i < std::min(iCount, iPoints); ++i)
        pData->cValues.append(adValues[size_t(i)]);
    if (iCount != iPoints || iCount < 1)
        return Tracer::Error(QString::asprintf(qPrintable(tr(" Requested %d points but received %d.")), iPoints, iCount));

    pData->dAvgPower = dAverage;
    // The axis is built from iPoints, which the check above has shown to equal the number of
    // values, so levels and values pair up by index.
    pData->cLevels = CStatisticsRules::levelAxis(dRefLevel, dRange, iPoints);
    for (double& dValue : pData->cValues)
        dValue = CStatisticsRules::scaled(m_iMeasMode, dValue);
    pData->dTime = cTimer.elapsed();
    return true;
}

// Common exit for failed driver calls in MeasureStatistics. The queued instrument error decides,
// not iStatus: code 52 becomes a successful result with bOverrange set, while other codes are
// reported together with iStatus and give false.
bool CDeviceZrmZ::statisticsFailed(CDeviceZrmZ::StatData& cData, CPrecisionTimer& cTimer, qint32 iStatus)
{
    const QueuedError cQueued = takeQueuedError();
    if (cQueued.iCode == s_iCodeOverload) {
        // An overload is a result: the window shows its level-overrange message.
        cData.bOverrange = true;
        // Emptied so that no curve or average from an earlier measurement is shown beside the
        // overrange message.
        cData.cValues.clear();
        cData.cLevels.clear();
        cData.dAvgPower = 0.0;
        cData.dTime = cTimer.elapsed();
        return true;
    }
    reportInstrumentError(iStatus, cQueued.sText);
    return false;
}

// Fills cData from the noise generators, with the axis taken from the members instead of the
// driver. Without a positive point count it returns false and leaves cData untouched.
bool CDeviceZrmZ::simulateStatistics(CDeviceZrmZ::StatData& cData, CPrecisionTimer& cTimer)
{
    m_sCurrentCall = QStringLiteral("simulation()");
    if (m_iStatPoints <= 0)
        return false;
    // The cap is written back to the member: a count of 250000 becomes 100000 and stays so for
    // later measurements.
    m_lStatSampleCount = std::min(m_lStatSampleCount, s_lMaxSimSamples);
    CSimStatistics::Axis cAxis;
    cAxis.dRefLevel = m_dStatReferenceLevel;
    cAxis.dRange = m_dStatRange;
    cAxis.iPoints = m_iStatPoints;
    CSimStatistics::drawStatistics(simNoise(ESimNoise::E_STAT_I), simNoise(ESimNoise::E_STAT_Q), cAxis,
                                   m_lStatSampleCount, CContavRules::offsetGain(m_dOffset), m_iMeasMode, cData);
    // Imitates the duration of a real measurement; it comes before the timer is read, so dTime
    // includes it.
    CClock::sleepMs(s_iSimStatMs);
    cData.dTime = cTimer.elapsed();
    cData.bOverrange = false;
    return true;
}

// Returns 0 for a complete result, 1 for a failure and 3 when the wait ended without a result and
// the measurement was aborted.
int CDeviceZrmZ::MeasureTimeslot(CDeviceZrmZ::TslData& cData, CPrecisionTimer& cTimer)
{
    m_sCurrentMethod = QStringLiteral("CDeviceZrmZ::MeasureTimeslot()");
    const qint64 lEntryMs = wholeMs(cTimer);
    cData.lDurationMs = lEntryMs;
    m_sCurrentCall = QStringLiteral("---");
    // dTime is the timer's own reading, while lDurationMs counts from the entry to this method:
    // with 1200 ms at entry and 1350 ms now, it becomes 150.
    const auto finish = [&]() {
        cData.dTime = cTimer.elapsed();
        cData.lDurationMs = wholeMs(cTimer) - lEntryMs;
    };
    if (IsSimulation()) {
        m_sCurrentCall = QStringLiteral("simulation()");
        QtNoiseGen* const apWhite[3] = {&simNoise(ESimNoise::E_TSL_CARRIER_1), &simNoise(ESimNoise::E_TSL_CARRIER_2),
                                        &simNoise(ESimNoise::E_TSL_CARRIER_3)};
        CSimStatistics::drawTimeslot(simNoise(ESimNoise::E_TSL_PINK), apWhite, m_iTslAverageCount,
                                     CContavRules::offsetGain(m_dOffset), cData);
        CClock::sleepMs(s_iSimTslMs);
        finish();
        return 0;
    }
    if (!CheckConnected())
        return 1;

    const qint32 iSession = m_iSession;
    qint32 iStatus = 0;
    qint32 iSlots = 0;
    qint32 iCount = 0;
    // Captures by reference, so it judges the values held when it is called. Before the fetch
    // iCount is still 0, so a failed earlier step ends in 1. Afterwards 8 of 8 slots with status 0
    // gives 0, 8 of 8 with an error status gives 1, and 5 of 8 gives 1.
    const auto received = [&]() {
        finish();
        if (iCount == iSlots && iCount >= 1) {
            if (iStatus == 0)
                return 0;
            ReportErrors(iStatus);
            Tracer::Error(tr(" Error during timeslot average measurement."));
            return 1;
        }
        Tracer::Error(QString::asprintf(qPrintable(tr(" Requested %d points but received %d.")), iSlots, iCount));
        return 1;
    };
    if (!driverCall(QStringLiteral("vkzrmz_tslot_getTimeSlotCount()"), iStatus,
                    [&] { return vkzrmz_tslot_getTimeSlotCount(iSession, s_iChannel, &iSlots); }))
        return received();
    // The count sizes the work arrays: a negative one is refused as well.
    if (iSlots > CStatisticsRules::s_iMaxSlots || iSlots < 0) {
        Tracer::Error(QStringLiteral("Invalid number of time slots."));
        return 1;
    }
    // Must come before the fetch: the loops below write cAvg and cPeak by index and do not append,
    // so the entries have to exist by then.
    CStatisticsRules::clearSlots(cData, iSlots);
    if (!driverCall(QStringLiteral("vkzrmz_chan_initiate()"), iStatus,
                    [&] { return vkzrmz_chan_initiate(iSession, s_iChannel); }))
        return received();
    m_sCurrentCall = QStringLiteral("vkzrmz_chan_isMeasurementComplete()");
    if (!awaitLegacyResult(iSession, m_dMeasTimeout, s_iTslPollMs, iStatus)) {
        m_sCurrentCall = QStringLiteral("vkzrmz_chan_abort()");
        vkzrmz_chan_abort(iSession, s_iChannel);
        finish();
        return 3;
    }
    // A slot count of 0 passes the check above, so one element is kept for data() to point to.
    // received() then returns 1, because it wants at least one value.
    std::vector<double> adValues(size_t(std::max(iSlots, 1)), 0.0);
    if (!GetTraceAuxEnabled()) {
        m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchBufferMeasurement()");
        iStatus = vkzrmz_meass_fetchBufferMeasurement(iSession, s_iChannel, iSlots, adValues.data(), &iCount);
        // Without auxiliary values there is no separate maximum, so average and peak get the same
        // number.
        for (int i = 0; i < std::min(iCount, iSlots); ++i)
            cData.cAvg[i] = cData.cPeak[i] = adValues[size_t(i)];
        return received();
    }
    // The driver call fills three arrays in parallel, so all have the same size. The random values
    // are fetched but not stored in cData.
    std::vector<double> adRandom(adValues.size(), 0.0);
    std::vector<double> adMaxima(adValues.size(), 0.0);
    m_sCurrentCall = QStringLiteral("vkzrmz_meass_fetchBufferMeasurementAux()");
    iStatus = vkzrmz_meass_fetchBufferMeasurementAux(iSession, s_iChannel, 0, iSlots, adValues.data(), adRandom.data(),
                                                     adMaxima.data(), &iCount);
    for (int i = 0; i < std::min(iCount, iSlots); ++i) {
        cData.cAvg[i] = adValues[size_t(i)];
        cData.cPeak[i] = adMaxima[size_t(i)];
    }
    return received();
}
