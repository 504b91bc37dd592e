// Statistics and timeslot of a sensor of the new generation; other sensors go
// to the base operations.
#include "CDeviceVisa.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CStatisticsRules.h"
#include "CVisaMeasureSteps.h"
#include "Tracer.h"

namespace {

// Measures the distribution of the power over its levels (PDF, CDF or CCDF) and the average power
// of consecutive timeslots. Both set-ups collect SCPI commands, select the sensor function only
// when m_iMeasMode differs, and store the new mode once the sensor has accepted everything. Both
// measurements start the sensor, poll its status until it ends or the time limit passes, abort a
// late run, and then split the text answer into numbers. MeasureStatistics scales its values by
// the stored mode, so the matching set-up has to come first.
constexpr bool s_bQuiet = true;
// Both polling loops sleep this long before they ask, so even an instant measurement takes at
// least one interval.
constexpr int s_iPollMs = 50;
constexpr int s_iFunctionCcdfRelative = 1;
constexpr int s_iFunctionCdf = 2;
constexpr int s_iFunctionPdf = 3;
constexpr int s_iSourceExternal = 1;
constexpr int s_iSourceInternal = 4;
constexpr int s_iSourceExt2Low = 5;
constexpr int s_iSourceExt2High = 6;

QString number(double dValue)
{
    return CContavRules::number(dValue);
}

qint64 wholeMs(const CPrecisionTimer& cTimer)
{
    // Cuts off fractions: 1.2345 s becomes 1234 ms.
    return qint64(cTimer.elapsed() * 1000.0);
}

// Frequency, offset and the corrections, which both set-ups send.
QStringList scpiCorrections(double dFreq, double dOffset, bool bGamma, double dGammaMag, double dGammaPhase,
                            bool bSParam, int iSParamDevice)
{
    return CContavRules::scpiFrequencyAndOffset(dFreq, dOffset)
           + CContavRules::scpiGammaAndSParameters(bGamma, dGammaMag, dGammaPhase, bSParam, iSParamDevice);
}

// The sensor function of a statistics function; empty for an unknown one.
QString statFunction(int iFunction)
{
    if (iFunction == s_iFunctionPdf)
        return QStringLiteral("XPOW:PDF");
    if (iFunction == s_iFunctionCdf)
        return QStringLiteral("XPOW:CDF");
    // Functions 0 and 1 both run the CCDF on the sensor. A value such as 4 or -1 reaches the empty
    // string, for which SetupStatistics sends no SENS:FUNC.
    if (iFunction >= 0 && iFunction <= s_iFunctionCcdfRelative)
        return QStringLiteral("XPOW:CCDF");
    return QString();
}

QStringList scpiTrigger(int iSource)
{
    // The second external input needs its impedance as well as the source, hence two commands. A
    // source not listed, such as 2, is treated as internal.
    switch (iSource) {
    case s_iSourceExternal:
        return {QStringLiteral("TRIG:SOUR EXT")};
    case s_iSourceExt2Low:
        return {QStringLiteral("TRIG:SOUR EXT2"), QStringLiteral("TRIG:EXT2:IMP LOW")};
    case s_iSourceExt2High:
        return {QStringLiteral("TRIG:SOUR EXT2"), QStringLiteral("TRIG:EXT2:IMP HIGH")};
    case s_iSourceInternal:
    default:
        return {QStringLiteral("TRIG:SOUR INT")};
    }
}

} // namespace

bool CDeviceVisa::SetupStatistics(CDeviceZrmZ::StatConfig cConfig)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupStatistics(cConfig);
    setMethod("SetupStatistics");
    int iMode = 0;
    bool bResult = false;
    // True means the set-up is already decided, for better or worse; bResult then holds the
    // outcome. Otherwise iMode has been filled in for the steps below.
    if (statisticsSetupEnds(cConfig, iMode, bResult))
        return bResult;
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));

    QStringList cCommands;
    // These basic settings are sent only on a change of mode; repeated set-ups in the same mode
    // save the traffic.
    if (m_iMeasMode != iMode) {
        const QString sFunction = statFunction(cConfig.iFunction);
        if (!sFunction.isEmpty())
            cCommands << QStringLiteral("SENS:FUNC \"%1\"").arg(sFunction);
        cCommands << QStringLiteral("INIT:CONT OFF") << QStringLiteral("SENS:POW:AVG:BUFF:STAT OFF")
                  << QStringLiteral("SENS:TRAC:AVER:TCON MOV");
    }
    cCommands << scpiCorrections(cConfig.dFreq, cConfig.dOffset, cConfig.bGamma, cConfig.dGammaMag,
                                 cConfig.dGammaPhase, cConfig.bSParam, cConfig.iSParamDevice)
              << QStringLiteral("SENS:BWID:VID FULL")
              << QStringLiteral("SENS:STAT:SCALE:X:RLEV %1").arg(number(cConfig.dRefLevel))
              << QStringLiteral("SENS:STAT:SCALE:X:RANG %1").arg(number(cConfig.dRange))
              << QStringLiteral("SENS:STAT:SCALE:X:POIN %1").arg(CStatisticsRules::s_iAxisPoints);
    // The requested sample number is turned into a capture time and a number of captures to
    // average.
    const CStatisticsRules::Split cSplit = CStatisticsRules::sampleSplit(cConfig.lSamples);
    cCommands << QStringLiteral("SENS:STAT:TIME %1").arg(number(cSplit.dTime));
    // A split of 1 needs no averaging, so only the switch-off is sent. A split of 4 sends the
    // count 4 first and then switches averaging on.
    if (cSplit.iAverageCount == 1)
        cCommands << QStringLiteral("SENS:TRAC:AVER:STAT OFF");
    else
        cCommands << QStringLiteral("SENS:TRAC:AVER:COUN %1").arg(cSplit.iAverageCount)
                  << QStringLiteral("SENS:TRAC:AVER:STAT ON");
    // The reset follows the average settings, so that averaging begins afresh under the new ones.
    cCommands << QStringLiteral("SENS:AVER:RES") << CContavRules::scpiCompletionFilters();
    // The error check runs only if each command was written. On failure m_iMeasMode keeps its old
    // value, so a repeated attempt at a new mode sends the basic settings again.
    if (!writeAll(cCommands) || !m_cVisa.checkErr())
        return Tracer::Error(tr("Error configuring statistics measurement."));
    updateLimits();
    m_iMeasMode = iMode;
    return true;
}

bool CDeviceVisa::MeasureStatistics(CDeviceZrmZ::StatData* pData, CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::MeasureStatistics(pData, cTimer);
    setMethod("MeasureStatistics");
    if (!pData)
        return false;
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));

    int iPoints = 0;
    int iReceived = 0;
    double dRange = 0.0;
    double dRefLevel = 0.0;
    // A failing step reads the sensor's static error and then reports the points missing.
    const auto measured = [&]() {
        // Returning true here does not mean success: it lets the caller go on to the static error,
        // while iReceived is still 0 and makes the point check fail. Range and reference level are
        // read before the start because the level axis is built from them.
        if (!readNumber(QStringLiteral("SENS:STAT:SCALE:X:RANG?"), dRange, s_bQuiet)
            || !readNumber(QStringLiteral("SENS:STAT:SCALE:X:RLEV?"), dRefLevel, s_bQuiet)
            || !m_cVisa.Write(QStringLiteral("INIT:IMM"), s_bQuiet))
            return true;
        // Computed in 64 bits, since 5000 ms is already 5000000000 ns and exceeds 32 bits.
        const quint64 iLimitNs = quint64(CContavRules::timeoutMs(m_dMeasTimeout)) * 1000000ull;
        const quint64 iStartNs = CClock::nowNs();
        for (;;) {
            QString sCondition;
            // The limit is tested before each sleep, so the wait can overrun it by about one poll
            // interval and one query.
            const bool bTimedOut = CClock::nowNs() - iStartNs >= iLimitNs;
            if (!bTimedOut) {
                CClock::sleepMs(s_iPollMs);
                // A failed query falls through to the abort below, just like a timeout.
                if (m_cVisa.Read(QStringLiteral("STAT:OPER:COND?"), sCondition, s_bQuiet)) {
                    // Zero means that no operation is in progress any more; another value sends
                    // the loop round again.
                    if (sCondition.trimmed().toInt() == 0)
                        break;
                    continue;
                }
            }
            if (!m_cVisa.Write(QStringLiteral("ABOR"), s_bQuiet))
                return true;
            return Tracer::Error(tr("Statistics measurement did not complete in time and was aborted."));
        }
        pData->bOverrange = false;
        QString sAnswer;
        if (!m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
            return true;
        // Points are separated by semicolons, unlike the commas of the timeslot answer:
        // "0.1;0.2;0.3" gives three values.
        const QStringList cParts = sAnswer.split(QLatin1Char(';'));
        iReceived = cParts.size();
        pData->cValues.clear();
        for (const QString& sPart : cParts)
            pData->cValues.append(sPart.trimmed().toDouble());
        return true;
    };
    // The order of this chain matters: the point count is known before the sensor is started, an
    // oversized count is refused without a start, and measured() runs only as the last condition.
    // If the count cannot be read, the measurement is skipped and 0 points lead to the error
    // below.
    if (!readInteger(QStringLiteral("SENS:STAT:SCALE:X:POIN?"), iPoints, s_bQuiet)) {
        iPoints = 0;
    } else if (iPoints > CStatisticsRules::s_iMaxPoints) {
        return Tracer::Error(QStringLiteral("Buffer not large enough for statistics data."));
    } else if (!measured()) {
        return false;
    }
    if (!CVisaMeasureSteps::readStaticError(m_cVisa, pData->bOverrange, pData->sError))
        return Tracer::Error(tr("Cannot read static instrument errors."));
    // The first test is needed because 0 received would otherwise agree with 0 requested.
    if (iReceived < 1 || iReceived != iPoints)
        return Tracer::Error(QString::asprintf(qPrintable(tr("Requested %d points but received %d.")), iPoints,
                                               iReceived));
    pData->dAvgPower = 0.0;
    // The axis uses the range and reference level read back from the sensor rather than the
    // configured ones, so it fits the values it was working with.
    pData->cLevels = CStatisticsRules::levelAxis(dRefLevel, dRange, iPoints);
    // Converts the values in place, depending on the mode that the last set-up stored.
    for (double& dValue : pData->cValues)
        dValue = CStatisticsRules::scaled(m_iMeasMode, dValue);
    pData->dTime = cTimer.elapsed();
    return true;
}

bool CDeviceVisa::SetupTimeslot(CDeviceZrmZ::TslConfig cConfig)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::SetupTimeslot(cConfig);
    setMethod("SetupTimeslot");
    bool bResult = false;
    // As with the statistics, true means that nothing is left to do and bResult is the answer.
    if (timeslotSetupEnds(cConfig, bResult))
        return bResult;

    QStringList cCommands;
    if (m_iMeasMode != CStatisticsRules::s_iModeTimeslot)
        cCommands << QStringLiteral("SENS:FUNC \"POW:TSL:AVG\"") << QStringLiteral("SENS:POW:AVG:BUFF:STAT OFF")
                  << QStringLiteral("INIT:CONT OFF") << QStringLiteral("SENS:AVER:TCON MOV");
    cCommands << scpiCorrections(cConfig.dFreq, cConfig.dOffset, cConfig.bGamma, cConfig.dGammaMag,
                                 cConfig.dGammaPhase, cConfig.bSParam, cConfig.iSParamDevice);
    // The corrections are written before the trigger limits are queried, so the limits are asked
    // for with the new frequency and offset in place.
    const auto configure = [&]() {
        if (!writeAll(cCommands))
            return false;
        // The level is clamped in dBm and converted to watts only when sent: 30 dBm with an upper
        // limit of 20 dBm goes out as 0.1 W. If the limits cannot be read, the configured level is
        // used unchanged.
        double dLevel = cConfig.dTrigLevel;
        double dCurrent = 0.0, dMin = 0.0, dMax = 0.0;
        if (getTriggerLimit(&dCurrent, &dMin, &dMax))
            dLevel = std::max(std::min(dLevel, dMax), dMin);
        // Sets the method name again, in case the limit query has put its own in place.
        setMethod("SetupTimeslot");
        QStringList cRest{QStringLiteral("SENS:POW:TSL:AVG:COUN %1").arg(cConfig.iSlots),
                          QStringLiteral("SENS:POW:TSL:AVG:WIDT %1").arg(number(cConfig.dSlotWidth)),
                          QStringLiteral("SENS:TIM:EXCL:STAR %1").arg(number(cConfig.dExclStart)),
                          QStringLiteral("SENS:TIM:EXCL:STOP %1").arg(number(cConfig.dExclEnd)),
                          QStringLiteral("SENS:AVER:COUN %1").arg(cConfig.iAvgCount),
                          QStringLiteral("SENS:AVER:COUN:AUTO OFF")};
        cRest << scpiTrigger(cConfig.iTrigSource)
              << QStringLiteral("TRIG:SLOP %1").arg(cConfig.iTrigSlope != 0 ? QStringLiteral("POS") : QStringLiteral("NEG"))
              << QStringLiteral("TRIG:COUN 1")
              // The configured delay is checked, not sent.
              << QStringLiteral("TRIG:DEL 0")
              << QStringLiteral("TRIG:DTIME %1").arg(number(cConfig.dTrigDropout))
              << QStringLiteral("TRIG:HOLD %1").arg(number(cConfig.dTrigHoldoff))
              << QStringLiteral("TRIG:HYST %1").arg(number(cConfig.dTrigHyst))
              << QStringLiteral("TRIG:LEV %1").arg(number(ConvertdBm2W(dLevel)))
              << QStringLiteral("TRIG:ATR:STAT OFF") << QStringLiteral("SENS:AVER:RES");
        // With this setting each slot comes back as three values. MeasureTimeslot asks the same
        // flag to split the answer, so it must not change between set-up and measurement.
        if (GetTraceAuxEnabled())
            cRest << QStringLiteral("SENS:AUX RNDMAX");
        cRest << CContavRules::scpiCompletionFilters();
        return writeAll(cRest) && m_cVisa.checkErr();
    };
    if (!configure())
        return Tracer::Error(QStringLiteral("Error configuring timeslot measurement."));
    updateLimits();
    m_iMeasMode = CStatisticsRules::s_iModeTimeslot;
    return true;
}

int CDeviceVisa::MeasureTimeslot(CDeviceZrmZ::TslData& cData, CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::MeasureTimeslot(cData, cTimer);
    setMethod("MeasureTimeslot");
    // Kept as the reference for finish(): a start at 1500 ms and an end at 1740 ms give a duration
    // of 240 ms.
    const qint64 lStartMs = wholeMs(cTimer);
    cData.lDurationMs = lStartMs;
    if (IsSimulation())
        return CDeviceZrmZ::MeasureTimeslot(cData, cTimer);
    if (!CheckConnected())
        return 1;
    const auto finish = [&]() {
        cData.dTime = cTimer.elapsed();
        cData.lDurationMs = wholeMs(cTimer) - lStartMs;
    };
    // Completes the times before it reports, so a failed measurement carries its duration too.
    const auto failed = [&]() {
        finish();
        Tracer::Error(tr("Timeslot measurement failed."));
        return 1;
    };

    QString sAnswer;
    // The slot count is asked from the sensor, so the lists match what it is going to deliver.
    if (!m_cVisa.Read(QStringLiteral("SENS:POW:TSL:AVG:COUN?"), sAnswer, s_bQuiet))
        return failed();
    // Parsed in 64 bits, so that an oversized count is caught by the range check before it is
    // narrowed to int.
    const qint64 lSlots = sAnswer.trimmed().toLongLong();
    // The count sizes the lists: a negative one is refused as well.
    if (lSlots > CStatisticsRules::s_iMaxSlots || lSlots < 0) {
        Tracer::Error(QStringLiteral("Invalid number of time slots."));
        return 1;
    }
    const int iSlots = int(lSlots);
    // Must precede the parsing loop, which writes cAvg and cPeak by index.
    CStatisticsRules::clearSlots(cData, iSlots);
    if (!CVisaMeasureSteps::initiate(m_cVisa, true))
        return failed();

    const quint64 iLimitNs = quint64(CContavRules::timeoutMs(m_dMeasTimeout)) * 1000000ull;
    const quint64 iStartNs = CClock::nowNs();
    bool bEnded = false;
    while (!bEnded && CClock::nowNs() - iStartNs < iLimitNs) {
        CClock::sleepMs(s_iPollMs);
        QString sTrigger;
        // The trigger event register is read for its side effect, as reading an SCPI event
        // register clears it; the answer itself is not used. If that query fails after the end was
        // seen, bEnded stays true and the result is still fetched.
        if (!CVisaMeasureSteps::hasEnded(m_cVisa, bEnded)
            || !m_cVisa.Read(QStringLiteral("STAT:OPER:TRIG:EVEN?"), sTrigger, s_bQuiet))
            break;
    }
    // Reached after a timeout and after a failed status query alike. Code 3 tells that the run was
    // aborted; if the abort cannot be sent either, the result is 1.
    if (!bEnded) {
        if (!m_cVisa.Write(QStringLiteral("ABOR"), false))
            return failed();
        finish();
        return 3;
    }

    if (!m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
        return failed();
    const QStringList cParts = sAnswer.split(QLatin1Char(','));
    const bool bAux = GetTraceAuxEnabled();
    // With auxiliary values 24 numbers stand for 8 slots; without them each number is a slot.
    const int iReceived = bAux ? cParts.size() / 3 : cParts.size();
    if (iReceived != iSlots) {
        Tracer::Error(tr("Invalid return data length. Expected %1 values. Received %2 values.")
                          .arg(iSlots)
                          .arg(iReceived));
        return failed();
    }
    for (int i = 0; i < iSlots; ++i) {
        // With auxiliary values slot i starts at 3 * i: slot 2 takes its average from index 6 and
        // its peak from index 7, and the third value is skipped. Without them the peak repeats the
        // average.
        cData.cAvg[i] = cParts.at(bAux ? 3 * i : i).trimmed().toDouble();
        cData.cPeak[i] = bAux ? cParts.at(3 * i + 1).trimmed().toDouble() : cData.cAvg.at(i);
    }
    if (!CVisaMeasureSteps::readStaticError(m_cVisa, cData.bOverrange, cData.sError))
        return failed();
    finish();
    return 0;
}
