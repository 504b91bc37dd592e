// The trace of the new generation: set-up, measurement and abort; the
// three-antenna sensor delivers one sub-block per antenna.
#include "CDeviceVisa.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CVisaMeasureSteps.h"
#include "TraceBlocks.h"
#include "Tracer.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Records power over time as a trace and turns the sensor's binary block into average, peak and
// random arrays, or into one array per antenna. SetupTrace checks and stores the configuration and
// writes it to the sensor; MeasureTrace then starts or resumes a record, waits for it and reads it
// through m_cScanBuffer. m_bTraceInitiated links the calls: it stays set while a wait is
// interrupted, so that the next call resumes the same record. m_bOtaTrace and the auxiliary
// setting decide how the block is laid out, so they must not change between set-up and reading.
constexpr int s_iModeTrace = 6;
// Also the distance between the three scratch arrays in readTrace.
constexpr int s_iMaxPoints = CDeviceZrmZ::TrcData::s_iMaxPoints;
constexpr int s_iSimSetupMs = 200;
// Pause between starting a record and the first look at its status.
constexpr int s_iStartSettleMs = 50;
constexpr int s_iTriggerModeAuto = 1;
constexpr int s_iTriggerModeFreeRun = 4;
// Block limits: three sub-blocks, or "AVG" alone, of the largest trace.
constexpr int s_iMaxBlockBytes = 98364;
constexpr int s_iMaxAverageBlockBytes = 97608;
constexpr bool s_bQuiet = true;

QString number(double dValue)
{
    return CContavRules::number(dValue);
}

QString onOff(bool bOn)
{
    return CContavRules::onOff(bOn);
}

QString pulseAlgorithm(int iAlgorithm)
{
    // Any value other than 1 and 2 selects the histogram method.
    switch (iAlgorithm) {
    case 1: return QStringLiteral("INT");
    case 2: return QStringLiteral("PEAK");
    default: return QStringLiteral("HIST");
    }
}

// A reference level as the sensor takes it: a voltage percentage x is (x/100)^2 * 100.
double referenceLevel(double dLevel, bool bVoltage)
{
    // Power goes with the square of the voltage: 50 percent of the voltage is 25 percent of the
    // power.
    return bVoltage ? (dLevel / 100.0) * (dLevel / 100.0) * 100.0 : dLevel;
}

} // namespace

int CDeviceVisa::evaluateBlockBuffer(QVector<unsigned char>& cBuffer, double* pdFirst, double* pdSecond,
                                     double* pdThird, int& iCount)
{
    // Leaves out the optional report of which arrays were filled; readTrace calls the decoder
    // directly because it needs that.
    return TraceBlocks::decode(cBuffer, pdFirst, pdSecond, pdThird, iCount);
}

bool CDeviceVisa::SetupTrace(const CDeviceZrmZ::TrcConfig& cConfig, CFqxSettings* pFqxSettings)
{
    // Cleared before anything can return, so a legacy or refused set-up never leaves the antenna
    // layout active. It is set again only after the values have passed their check.
    m_bOtaTrace = false;
    // An antenna trace takes the path below even if the sensor is not reported as new generation.
    if (!GetNewSensorGeneration() && !cConfig.bOTA)
        return CDeviceZrmZ::SetupTrace(cConfig);
    setMethod("SetupTrace");
    // Frequency-selective operation needs both the settings and a sensor capable of it; otherwise
    // the settings are ignored.
    const bool bFqx = pFqxSettings != nullptr && IsFreqSelective();
    double dOffsetTime = 0.0;
    if (!checkTraceValues(cConfig, dOffsetTime, tr("Trace delay is out of range (MIN=%1,SET=%2).")))
        return false;

    recordTraceConfig(cConfig, dOffsetTime);
    // A count of 0 is taken as 1, which later switches the averaging off.
    m_iTraceSensorAverageCount = cConfig.iAvgCount == 0 ? 1 : cConfig.iAvgCount;
    // The sensor does the averaging, so only one scan is held here. The clear below also drops a
    // scan taken with the previous configuration.
    if (m_cScanBuffer.maxScans != 1) {
        m_cScanBuffer.trimToNewest();
        m_cScanBuffer.maxScans = 1;
    }
    m_cScanBuffer.clear();
    m_bOtaTrace = cConfig.bOTA;

    if (IsSimulation()) {
        m_iMeasMode = s_iModeTrace;
        CClock::sleepMs(s_iSimSetupMs);
        return true;
    }
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));
    // The mode and the limits are updated only after this succeeds, so a failed first set-up sends
    // the basic trace settings again next time.
    if (!writeTraceSetup(cConfig, pFqxSettings, bFqx) || !m_cVisa.checkErr())
        return Tracer::Error(tr("Error configuring trace measurement."));
    updateLimits();
    m_iMeasMode = s_iModeTrace;
    return true;
}

bool CDeviceVisa::writeTraceSetup(const CDeviceZrmZ::TrcConfig& cConfig, CFqxSettings* pFqxSettings, bool bFqx)
{
    const bool bOta = cConfig.bOTA;
    const bool bAutoPulse = GetTraceAutoPulseEnabled();
    // A running record is aborted before its settings change. If the abort cannot be sent, the
    // flag stays set and the next set-up tries again.
    if (m_bTraceInitiated && !m_cVisa.Write(QStringLiteral("ABOR")))
        return false;
    m_bTraceInitiated = false;

    QStringList cCommands;
    if (m_iMeasMode != s_iModeTrace)
        cCommands << QStringLiteral("SENS:FUNC \"XTIM:POW\"") << QStringLiteral("INIT:CONT OFF")
                  << QStringLiteral("SENS:POW:AVG:BUFF:STAT OFF") << QStringLiteral("SENS:TRAC:AVER:TCON MOV");
    // Pulse analysis is off while the trace settings change and comes back further down, once the
    // new ones are in place. m_bTracePulseActive follows the switch and tells readPulseResults
    // whether there is anything to read.
    if (cConfig.bPulseAnalysis && bAutoPulse) {
        cCommands << QStringLiteral("SENS:TRAC:MEAS:STAT OFF");
        m_bTracePulseActive = false;
    }
    cCommands << CContavRules::scpiFrequencyAndOffset(cConfig.dFreq, cConfig.dOffset);
    // Antenna and frequency-selective traces skip these corrections. The S-parameter device is
    // selected before the correction is switched on, so it does not start with the earlier
    // selection.
    if (!bOta && !bFqx) {
        cCommands << QStringLiteral("SENS:SGAM:MAGN %1").arg(number(cConfig.dGammaMag))
                  << QStringLiteral("SENS:SGAM:PHAS %1").arg(number(cConfig.dGammaPhase))
                  << QStringLiteral("SENS:SGAM:CORR:STAT %1").arg(onOff(cConfig.bGamma));
        if (cConfig.bSParam)
            cCommands << QStringLiteral("SENS:CORR:SPD:SEL %1").arg(cConfig.iSParamDevice);
        cCommands << QStringLiteral("SENS:CORR:SPD:STAT %1").arg(onOff(cConfig.bSParam));
    }
    if (bOta) {
        // All three antennas are sent a state: mask 0x5 switches 1 and 3 on and 2 off.
        for (int i = 0; i < 3; ++i)
            cCommands << QStringLiteral("SENS:CHAN%1:ENAB %2").arg(i + 1).arg(onOff((cConfig.ucChannelMask >> i) & 1));
    }
    // The frequency-selective settings follow only if the commands so far were written.
    if (!writeAll(cCommands) || (bFqx && !setupFqx(pFqxSettings, true)))
        return false;

    // The limits are queried after frequency and offset have been sent. A level of -60 dBm with a
    // lower limit of -40 dBm becomes -40 dBm; without limits it stays as configured.
    double dLevel = cConfig.dTrigLevel;
    double dCurrent = 0.0;
    double dMin = 0.0;
    double dMax = 0.0;
    if (getTriggerLimit(&dCurrent, &dMin, &dMax))
        dLevel = std::max(std::min(dLevel, dMax), dMin);

    // The offset goes to 0 before the new trace time and gets its real value last, so the new time
    // is never combined with the old offset.
    cCommands = QStringList { QStringLiteral("SENS:TRAC:POIN %1").arg(cConfig.iPoints),
                              QStringLiteral("SENS:TRAC:OFFS:TIME 0"),
                              QStringLiteral("SENS:TRAC:TIME %1").arg(number(cConfig.dTraceTime)),
                              QStringLiteral("SENS:TRAC:OFFS:TIME %1").arg(number(cConfig.dTraceOffset)) };
    // Auxiliary values are not requested for an antenna trace, whose three arrays are taken up by
    // the antennas.
    if (!bOta && GetTraceAuxEnabled())
        cCommands << QStringLiteral("SENS:AUX RNDMAX");
    // Automatic triggering is off while the trigger is being set and returns as the last trigger
    // setting, in automatic mode only.
    cCommands << QStringLiteral("TRIG:ATR:STAT OFF")
              << QStringLiteral("TRIG:SOUR %1").arg(CContavRules::scpiTriggerSource(cConfig.iTrigMode, cConfig.iTrigSource));
    // Sources 2 and 3 are the same input with different impedance; for other sources no impedance
    // is sent.
    if (cConfig.iTrigSource == 2)
        cCommands << QStringLiteral("TRIG:EXT2:IMP LOW");
    else if (cConfig.iTrigSource == 3)
        cCommands << QStringLiteral("TRIG:EXT2:IMP HIGH");
    cCommands << QStringLiteral("TRIG:SLOP %1").arg(cConfig.iTrigSlope == 0 ? "NEG" : "POS")
              << QStringLiteral("TRIG:COUN 1") << QStringLiteral("TRIG:DEL %1").arg(number(cConfig.dTrigDelay))
              << QStringLiteral("TRIG:DTIME %1").arg(number(cConfig.dTrigDropout))
              << QStringLiteral("TRIG:HOLD %1").arg(number(cConfig.dTrigHoldoff))
              << QStringLiteral("TRIG:HYST %1").arg(number(cConfig.dTrigHyst))
              << QStringLiteral("TRIG:LEV %1").arg(number(ConvertdBm2W(dLevel)))
              << QStringLiteral("TRIG:ATR:STAT %1").arg(onOff(cConfig.iTrigMode == s_iTriggerModeAuto));
    // The port is chosen before the output is switched on. A value outside 0 to 2 leaves the
    // trigger output as it is.
    switch (cConfig.iTrigMaster) {
    case 0: cCommands << QStringLiteral("TRIG:MAST:STAT OFF"); break;
    case 1: cCommands << QStringLiteral("TRIG:MAST:PORT EXT1") << QStringLiteral("TRIG:MAST:STAT ON"); break;
    case 2: cCommands << QStringLiteral("TRIG:MAST:PORT EXT2") << QStringLiteral("TRIG:MAST:STAT ON"); break;
    default: break;
    }
    // A count of 8 sends 8 and switches averaging on, a count of 1 switches it off. The reset
    // comes after both so that no older average is carried on.
    cCommands << QStringLiteral("SENS:TRAC:AVER:COUN %1").arg(m_iTraceSensorAverageCount)
              << QStringLiteral("SENS:TRAC:AVER:STAT %1").arg(onOff(m_iTraceSensorAverageCount > 1))
              << QStringLiteral("SENS:AVER:RES");
    // On in free-run mode or without averaging; an automatic trigger with 8 averages turns it off.
    if (!bFqx)
        cCommands << QStringLiteral("SENS:TRAC:REAL %1")
                         .arg(onOff(cConfig.iTrigMode == s_iTriggerModeFreeRun || m_iTraceSensorAverageCount < 2));
    // Without the automatic pulse setting neither the switch nor m_bTracePulseActive is touched.
    if (!bOta && bAutoPulse) {
        cCommands << QStringLiteral("SENS:TRAC:MEAS:STAT %1").arg(onOff(cConfig.bPulseAnalysis));
        m_bTracePulseActive = cConfig.bPulseAnalysis;
        // The analysis window repeats the offset and length of the trace, so the whole record is
        // evaluated. The three reference levels pass through referenceLevel because they may be
        // given as voltage.
        if (cConfig.bPulseAnalysis) {
            const bool bVoltage = cConfig.bRefVoltage;
            cCommands << QStringLiteral("SENS:TRAC:MEAS:ALG %1").arg(pulseAlgorithm(cConfig.iPulseAlgorithm))
                      << QStringLiteral("SENS:TRAC:MEAS:DEF:DUR:REF %1").arg(number(referenceLevel(cConfig.dRefDuration, bVoltage)))
                      << QStringLiteral("SENS:TRAC:MEAS:DEF:TRAN:LREF %1").arg(number(referenceLevel(cConfig.dRefLow, bVoltage)))
                      << QStringLiteral("SENS:TRAC:MEAS:DEF:TRAN:HREF %1").arg(number(referenceLevel(cConfig.dRefHigh, bVoltage)))
                      << QStringLiteral("SENSe:TRAC:MEAS:OFFS:TIME %1").arg(number(cConfig.dTraceOffset))
                      << QStringLiteral("SENSe:TRAC:MEAS:TIME %1").arg(number(cConfig.dTraceTime))
                      << QStringLiteral("SENS:TRAC:MEAS:TRANS:ESAM:AUTO %1").arg(onOff(cConfig.bEquivSampling));
        }
    }
    // The commands from the configuration go last, so they can override any setting made above.
    return writeAll(cCommands + CContavRules::scpiCompletionFilters()
                    + CVisaMeasureSteps::simplifiedCommands(cConfig.sCommands));
}

int CDeviceVisa::MeasureTrace(CDeviceZrmZ::TrcData& cData, const std::atomic<bool>* pbStop,
                              const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer,
                              CFqxMeasData* pFqxData)
{
    // The base operation takes no frequency-selective data, so pFqxData is left untouched on this
    // path.
    if (!GetNewSensorGeneration() || IsSimulation())
        return CDeviceZrmZ::MeasureTrace(cData, pbStop, pbReconfigure, cTimer);
    setMethod("MeasureTrace");
    // The result arrays have a fixed size, so a longer record is refused before the sensor is
    // started.
    if (m_iTracePoints > s_iMaxPoints) {
        Tracer::Error(tr("Trace length exceeds maximum limit."));
        return 1;
    }
    const qint64 lEntryMs = qint64(cTimer.elapsed() * 1000.0);
    cData.lDurationMs = lEntryMs;
    if (!pbStop || !pbReconfigure || !CheckConnected())
        return 1;
    // A non-zero code passes through unchanged. The record may still be running then, and the next
    // call picks it up.
    const int iWait = awaitTraceRecord(cData.cStartTime, *pbStop, *pbReconfigure);
    if (iWait != 0)
        return iWait;
    const int iRead = readTrace(cData, pFqxData);
    if (iRead != 0)
        return iRead;
    // A single timer reading serves both the time stamp and the duration, so the two agree.
    const double dElapsed = cTimer.elapsed();
    cData.iPoints = m_iTracePoints;
    cData.dTime = dElapsed;
    cData.lDurationMs = qint64(dElapsed * 1000.0) - lEntryMs;
    return 0;
}

int CDeviceVisa::awaitTraceRecord(QDateTime& cStartTime, const std::atomic<bool>& bStop,
                                  const std::atomic<bool>& bReconfigure)
{
    // When an earlier call already started the record, both the start and the new start time are
    // skipped, and cStartTime is not written.
    if (!m_bTraceInitiated) {
        cStartTime = QDateTime::currentDateTime();
        if (!CVisaMeasureSteps::initiate(m_cVisa, true))
            return 1;
        // Set only after the start succeeded, so a failed start is tried again by the next call.
        m_bTraceInitiated = true;
        CClock::sleepMs(s_iStartSettleMs);
    }
    const int iWait = CVisaMeasureSteps::waitForTrace(m_cVisa, m_dMeasTimeout, m_bTraceAutoTrigger, bStop,
                                                      bReconfigure);
    // Code 4 ends the record for good, so the next call starts a new one. Other codes keep the
    // flag and with it the running record.
    if (iWait == 4)
        m_bTraceInitiated = false;
    return iWait;
}

int CDeviceVisa::readTrace(CDeviceZrmZ::TrcData& cData, CFqxMeasData* pFqxData)
{
    const bool bAux = GetTraceAuxEnabled();
    // The three arrays hold antennas 1 to 3, or else average, peak and random values.
    const bool bThreeArrays = m_bOtaTrace || bAux;
    cData.bOverrange = false;
    if (!m_cVisa.Write(QStringLiteral("SENS:TRAC:DATA?"), s_bQuiet))
        return 1;
    // The scratch arrays start zeroed: a sub-block the sensor leaves out reads 0 W.
    std::vector<double> cScratch(bThreeArrays ? 3 * size_t(s_iMaxPoints) : 0, 0.0);
    // All three pointers lead into the one allocation that cScratch owns. For a plain trace the
    // vector is empty and pdFirst is not used.
    double* const pdFirst = cScratch.data();
    double* const pdSecond = bThreeArrays ? pdFirst + s_iMaxPoints : nullptr;
    double* const pdThird = bThreeArrays ? pdSecond + s_iMaxPoints : nullptr;
    QVector<unsigned char> cBlock;
    // An empty block counts as a failure, so the decoder is never handed one.
    if (!m_cVisa.ReadBin(cBlock, bThreeArrays ? s_iMaxBlockBytes : s_iMaxAverageBlockBytes, s_bQuiet)
        || cBlock.isEmpty())
        return 1;
    int iCount = 0;
    int iFilled = 0;
    // A plain trace is decoded straight into adRandom, which serves as a buffer here and is
    // overwritten with the mean further down.
    if (TraceBlocks::decode(cBlock, bThreeArrays ? pdFirst : cData.adRandom, pdSecond, pdThird, iCount, &iFilled) != 0)
        return 1;
    // Guards the copies below against a block that does not fit the set-up, such as 400 points
    // when 500 were configured.
    if (iCount != m_iTracePoints) {
        Tracer::Error(tr("Returned data length disagrees with expected data length."));
        return 1;
    }

    const int iPoints = m_iTracePoints;
    if (m_bOtaTrace) {
        // For an antenna trace the fields carry antennas instead of their usual meaning: adAvg is
        // antenna 1, adPeak antenna 2 and adRandom antenna 3.
        m_cScanBuffer.addScan(CSingleScan<CSample>(iCount, pdFirst, pdSecond, pdThird));
        m_cScanBuffer.meanScan.toArrays(iPoints, cData.adAvg, cData.adPeak, cData.adRandom);
    } else if (bAux) {
        // Only average and peak go through the scan buffer: the mean scan supplies the average and
        // the maximum hold the peak. Random values bypass it, as averaging would destroy their
        // purpose.
        m_cScanBuffer.addScan(CSingleScan<CSample>(iCount, pdFirst, pdSecond, nullptr));
        m_cScanBuffer.meanScan.toArrays(iPoints, cData.adAvg, nullptr, nullptr);
        m_cScanBuffer.maxHold().toArrays(iPoints, nullptr, cData.adPeak, nullptr);
        // Without random values the record repeats the average, as without auxiliary values.
        if (!(iFilled & 4))
            std::copy(pdFirst, pdFirst + std::min(iCount, s_iMaxPoints), pdThird);
        // Copies the full array length; entries beyond the received points are the zeros the
        // scratch array began with.
        std::copy(pdThird, pdThird + s_iMaxPoints, cData.adRandom);
    } else {
        // The scan has to be added before the copies below, since they overwrite the array it is
        // built from.
        m_cScanBuffer.addScan(CSingleScan<CSample>(iCount, cData.adRandom, nullptr, nullptr));
        m_cScanBuffer.meanScan.toArrays(iPoints, cData.adAvg, nullptr, nullptr);
        // Keeps the copies inside the arrays and skips them for an empty trace.
        if (iPoints >= 1 && iPoints <= CSingleScan<CSample>::s_iMaxPoints) {
            std::copy(cData.adAvg, cData.adAvg + iPoints, cData.adPeak);
            std::copy(cData.adAvg, cData.adAvg + iPoints, cData.adRandom);
        }
    }
    double dMinLevel = 0.0;
    double dMaxLevel = 0.0;
    getPowerRange(&dMinLevel, &dMaxLevel);
    // Puts the floor 10 below the lower limit: a minimum of -60 gives -70.
    cData.dFloor = dMinLevel - 10.0;

    // Pulse results are read only along with auxiliary values and never for antennas.
    if (!m_bOtaTrace && bAux && GetTraceAutoPulseEnabled() && !readPulseResults(cData))
        return 1;
    if (pFqxData != nullptr && IsFreqSelective() && !readFqxSettings(pFqxData))
        return 1;
    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("SYST:SERR?"), sAnswer, s_bQuiet))
        return 1;
    // An answer containing "no error" in any case becomes an empty text, so a non-empty sError
    // signals a problem.
    cData.sError = sAnswer.contains(QLatin1String("no error"), Qt::CaseInsensitive) ? QString() : sAnswer;
    // The record has been used up, so the next MeasureTrace starts a new one instead of waiting
    // for this one.
    m_bTraceInitiated = false;
    if (!m_cVisa.Read(QStringLiteral("SYST:SERR?"), sAnswer, s_bQuiet))
        return 1;
    cData.bOverrange = sAnswer.contains(QLatin1String("overload"), Qt::CaseInsensitive);
    return 0;
}

bool CDeviceVisa::readPulseResults(CDeviceZrmZ::TrcData& cData)
{
    // With the analysis off this is a success without results; the other pulse fields keep their
    // contents and must not be used.
    cData.bPulseValid = m_bTracePulseActive;
    if (!cData.bPulseValid)
        return true;
    // Ties each query to the field that takes its answer, so a further value needs only another
    // row. Each target has to be a double, because the loop converts all answers the same way.
    const struct
    {
        const char* pszQuery;
        double CDeviceZrmZ::TrcData::*pdField;
    } aQueries[] = {
        { "SENS:TRAC:MEAS:PULS:DCYC?", &CDeviceZrmZ::TrcData::dDutyCycle },
        { "SENS:TRAC:MEAS:PULS:DUR?", &CDeviceZrmZ::TrcData::dPulseWidth },
        { "SENS:TRAC:MEAS:PULS:PER?", &CDeviceZrmZ::TrcData::dPulsePeriod },
        { "SENS:TRAC:MEAS:TRAN:POS:DUR?", &CDeviceZrmZ::TrcData::dRiseTime },
        { "SENS:TRAC:MEAS:TRAN:POS:OCC?", &CDeviceZrmZ::TrcData::dRiseOccurrence },
        { "SENS:TRAC:MEAS:TRAN:POS:OVER?", &CDeviceZrmZ::TrcData::dRiseOvershoot },
        { "SENS:TRAC:MEAS:TRAN:NEG:DUR?", &CDeviceZrmZ::TrcData::dFallTime },
        { "SENS:TRAC:MEAS:TRAN:NEG:OCC?", &CDeviceZrmZ::TrcData::dFallOccurrence },
        { "SENS:TRAC:MEAS:TRAN:NEG:OVER?", &CDeviceZrmZ::TrcData::dFallOvershoot },
        { "SENS:TRAC:MEAS:POW:AVG?", &CDeviceZrmZ::TrcData::dPulseAvg },
        { "SENS:TRAC:MEAS:POW:MIN?", &CDeviceZrmZ::TrcData::dPulseMin },
        { "SENS:TRAC:MEAS:POW:MAX?", &CDeviceZrmZ::TrcData::dPulseMax },
        { "SENS:TRAC:MEAS:POW:PULS:TOP?", &CDeviceZrmZ::TrcData::dPulseTop },
        { "SENS:TRAC:MEAS:POW:PULS:BASE?", &CDeviceZrmZ::TrcData::dPulseBase },
        { "SENS:TRAC:MEAS:POW:LREF?", &CDeviceZrmZ::TrcData::dRefLowLevel },
        { "SENS:TRAC:MEAS:POW:HREF?", &CDeviceZrmZ::TrcData::dRefHighLevel },
        { "SENS:TRAC:MEAS:POW:REF?", &CDeviceZrmZ::TrcData::dRefDurationLevel },
    };
    QString sAnswer;
    for (const auto& cQuery : aQueries) {
        // The first failing query ends the loop; fields of earlier rows are then already
        // overwritten although the method reports failure.
        if (!m_cVisa.Read(QLatin1String(cQuery.pszQuery), sAnswer, s_bQuiet))
            return false;
        cData.*cQuery.pdField = sAnswer.simplified().toDouble();
    }
    // Reset first, so a failing query leaves false rather than the state of an earlier trace.
    cData.bEquivSampling = false;
    if (!m_cVisa.Read(QStringLiteral("SENS:TRAC:MEAS:TRANS:ESAM:AUTO?"), sAnswer, s_bQuiet))
        return false;
    cData.bEquivSampling = sAnswer.trimmed().toInt(nullptr, 10) != 0;
    if (!m_cVisa.Read(QStringLiteral("SENS:TRAC:MEAS:TRANS:SPER?"), sAnswer, s_bQuiet))
        return false;
    cData.dSamplePeriod = sAnswer.simplified().toDouble();
    return true;
}

int CDeviceVisa::AbortTrace()
{
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::AbortTrace();
    setMethod("AbortTrace");
    // The flag falls only after the abort has been sent. If sending fails it keeps its value, and
    // a record still marked as running is aborted by the next set-up.
    if (!m_cVisa.Write(QStringLiteral("ABOR")))
        return 1;
    m_bTraceInitiated = false;
    return 0;
}
