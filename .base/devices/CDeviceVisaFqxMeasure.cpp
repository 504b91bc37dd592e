// The signal check (spectrum or I/Q samples) and the ACLR measurement of the
// frequency-selective sensor of the new generation.
#include "CDeviceVisa.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CFqxBlocks.h"
#include "CVisaMeasureSteps.h"
#include "Tracer.h"

#include <QDateTime>

namespace {

// These numbers go into m_iMeasMode after a set-up and must differ from those of the other
// measurements, or the function would not be selected on a change.
constexpr int s_iModeSigCheck = 8;
constexpr int s_iModeAclr = 9;
constexpr int s_iSimSetupMs = 200;
// Number of spectra that the scan buffer holds for averaging in the signal check.
constexpr int s_iAveragedScans = 16;
constexpr int s_iAclrValues = 5;
// Room added to the expected data size for the read limit: 1000 I/Q points need 8000 bytes, so up
// to 8050 are allowed.
constexpr qint64 s_iBlockOverhead = 50;
constexpr bool s_bQuiet = true;

// The record length as the sensor reports it: 0 when the answer is no integer.
int recordLength(const QString& sAnswer)
{
    return sAnswer.trimmed().toInt(nullptr, 10);
}

} // namespace

// Shared check of both selective set-ups. The limits themselves are accepted, so offsets of -200
// and +200 pass. The set-ups call it before they store either value.
bool CDeviceVisa::acceptFqxFrequencyAndOffset(double dFrequency, double dOffset)
{
    if (dFrequency < getCacheMinFreq() || dFrequency > getCacheMaxFreq())
        return Tracer::Error(tr("Frequency out of range (MIN=%1 Hz, MAX=%2 Hz).")
                                 .arg(getCacheMinFreq()).arg(getCacheMaxFreq()));
    if (dOffset < -200.0 || dOffset > 200.0)
        return Tracer::Error(tr("Offset out of range (RANGE=-200...+200, SET=%1).").arg(dOffset));
    return true;
}

// True tells the caller to return bResult at once: in simulation as a success with the mode
// already stored, without a connection as an error. False means that the sensor is connected and
// must be configured; bResult is then not set.
bool CDeviceVisa::settledWithoutCommands(int iMode, bool& bResult)
{
    if (IsSimulation()) {
        m_iMeasMode = iMode;
        CClock::sleepMs(s_iSimSetupMs);
        bResult = true;
        return true;
    }
    if (CheckConnected())
        return false;
    bResult = Tracer::Error(tr("Sensor is not connected."));
    return true;
}

// Closes a selective set-up. checkErr is skipped if the writing failed, and m_iMeasMode changes
// only on success, so after a failed change of mode the next attempt selects the function again.
bool CDeviceVisa::finishFqxSetup(bool bWritten, int iMode)
{
    if (!bWritten || !m_cVisa.checkErr())
        return false;
    updateLimits();
    m_iMeasMode = iMode;
    return true;
}

bool CDeviceVisa::writeFqxCommon(int iMode, const QString& sFunction, double dFrequency, double dOffset,
                                 CFqxSettings* pSettings, bool bWithFilter)
{
    QStringList cCommands;
    // The function is selected, and continuous initiation switched off, only when the mode
    // changes. A repeated set-up sends just the frequency, the offset and the selective settings.
    if (m_iMeasMode != iMode)
        cCommands << QStringLiteral("SENS:FUNC \"%1\"").arg(sFunction) << QStringLiteral("INIT:CONT OFF");
    return writeAll(cCommands + CContavRules::scpiFrequencyAndOffset(dFrequency, dOffset)) && setupFqx(pSettings, bWithFilter);
}

// Stores the settings, empties the averaging buffer and then configures the sensor, unless
// simulation or a missing connection settles the call first. pSettings must not be null for a
// connected sensor, since setupFqx reads it unchecked.
bool CDeviceVisa::SetupFQXSignalCheck(const FqxSigCheckConfig& cConfig, CFqxSettings* pSettings)
{
    m_bOtaTrace = false;
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return Tracer::Error(tr("Measurement not supported for selected sensor."));
    setMethod("SetupFQXSignalCheck");
    if (!acceptFqxFrequencyAndOffset(cConfig.frequency, cConfig.offset))
        return false;
    m_dFrequency = cConfig.frequency;
    m_dOffset = cConfig.offset;
    m_bTracePulseAnalysis = false;
    m_dTraceTime = 0.0;
    m_dTraceOffsetTime = 0.0;
    m_dTraceTriggerLevel = 0.0;
    m_dTraceTriggerDelay = 0.0;
    // Kept for readSigCheck, which gets no configuration and chooses query, point size and decoder
    // by this flag.
    m_bSigCheckIq = cConfig.iqData;
    if (m_cScanBuffer.maxScans != s_iAveragedScans) {
        m_cScanBuffer.trimToNewest();
        m_cScanBuffer.maxScans = s_iAveragedScans;
    }
    // Spectra taken with earlier settings must not enter the average of the new ones.
    m_cScanBuffer.clear();

    bool bResult = false;
    if (settledWithoutCommands(s_iModeSigCheck, bResult))
        return bResult;

    const auto configure = [&]() {
        // A running record is aborted before anything is changed. If that write fails, the flag
        // stays set, so the next set-up tries the abort again.
        if (m_bTraceInitiated && !m_cVisa.Write(QStringLiteral("ABOR"), false))
            return false;
        m_bTraceInitiated = false;
        if (!writeFqxCommon(s_iModeSigCheck, QStringLiteral("XTIM:VOLT:IQ"), cConfig.frequency, cConfig.offset,
                            pSettings, true))
            return false;
        QStringList cCommands { QStringLiteral("SENS:TRAC:IQ:RLEN %1").arg(CContavRules::number(cConfig.recordLength)) };
        if (cConfig.triggerEnabled) {
            // The automatic trigger is switched off before the other trigger settings are sent.
            // Its final state follows as the last trigger command and is ON only for trigger mode
            // 1.
            cCommands << QStringLiteral("TRIG:ATR:STAT OFF")
                      << QStringLiteral("TRIG:SOUR %1").arg(CContavRules::scpiTriggerSource(cConfig.triggerMode, cConfig.triggerSource));
            // Sources 2 and 3 differ here in the input impedance, low or high. Other sources send
            // no impedance command.
            if (cConfig.triggerSource == 2)
                cCommands << QStringLiteral("TRIG:EXT2:IMP LOW");
            else if (cConfig.triggerSource == 3)
                cCommands << QStringLiteral("TRIG:EXT2:IMP HIGH");
            // The level is configured in dBm but sent in watts: 0 dBm goes out as 0.001. Every
            // slope value other than 1 selects the negative edge.
            cCommands << QStringLiteral("TRIG:SLOP %1").arg(cConfig.triggerSlope == 1 ? "POS" : "NEG")
                      << QStringLiteral("TRIG:COUN 1")
                      << QStringLiteral("TRIG:DEL %1").arg(CContavRules::number(cConfig.triggerDelay))
                      << QStringLiteral("TRIG:DTIME %1").arg(CContavRules::number(cConfig.triggerDropoutTime))
                      << QStringLiteral("TRIG:HOLD %1").arg(CContavRules::number(cConfig.triggerHoldoff))
                      << QStringLiteral("TRIG:HYST %1").arg(CContavRules::number(cConfig.triggerHysteresis))
                      << QStringLiteral("TRIG:LEV %1").arg(CContavRules::number(ConvertdBm2W(cConfig.triggerLevel)))
                      << QStringLiteral("TRIG:ATR:STAT %1").arg(CContavRules::onOff(cConfig.triggerMode == 1));
        }
        if (cConfig.iqData)
            cCommands << QStringLiteral("SENS:TRAC:IQ:DATA:FORM IQP");
        // The caller's extra commands go last, so they can override what was sent before them.
        return writeAll(cCommands + CContavRules::scpiCompletionFilters()
                        + CVisaMeasureSteps::simplifiedCommands(cConfig.extraCommands));
    };
    if (!finishFqxSetup(configure(), s_iModeSigCheck))
        return Tracer::Error(tr("Error configuring FQX signal check."));
    return true;
}

// Waits for a record, reads it and adds the times. Returns 0 with a result, the code of the wait
// if that did not end with 0, and 1 for all other failures, simulation included.
int CDeviceVisa::MeasureFQXSignalCheck(FqxSigCheckData& cData, const std::atomic<bool>* pbStop,
                                       const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer,
                                       CFqxMeasData* pMeasData)
{
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return 1;
    setMethod("MeasureFQXSignalCheck");
    const qint64 iStartMs = qint64(cTimer.elapsed() * 1000.0);
    cData.durationMs = iStartMs;
    if (IsSimulation()) {
        Tracer::Error(tr("Simulation is not yet available for this measurement."));
        return 1;
    }
    // The flags are dereferenced for the wait below, so both pointers must be tested first.
    if (!pbStop || !pbReconfigure || !CheckConnected())
        return 1;
    const int iWait = awaitTraceRecord(cData.dateTime, *pbStop, *pbReconfigure);
    if (iWait != 0)
        return iWait;
    if (!readSigCheck(cData, pMeasData))
        return 1;
    // One reading of the timer serves both fields. With a start at 2.5 s and an end at 2.75 s,
    // timestamp is 2.75 and durationMs is 2750 - 2500 = 250.
    const double dElapsed = cTimer.elapsed();
    cData.timestamp = dElapsed;
    cData.durationMs = qint64(dElapsed * 1000.0) - iStartMs;
    return 0;
}

// Fetches one binary block of 32-bit floats. True needs all four steps, so cBlock can be filled
// although the result is false.
bool CDeviceVisa::readFqxBlock(const QString& sQuery, int iMaxBytes, QVector<unsigned char>& cBlock)
{
    // All four steps run, so that the sensor always returns to text answers.
    const bool bFormat = m_cVisa.Write(QStringLiteral("FORMAT REAL,32"), s_bQuiet);
    const bool bQuery = m_cVisa.Write(sQuery, s_bQuiet);
    const bool bRead = m_cVisa.ReadBin(cBlock, iMaxBytes, s_bQuiet);
    const bool bAscii = m_cVisa.Write(QStringLiteral("FORMAT ASCII"), s_bQuiet);
    return bFormat && bQuery && bRead && bAscii;
}

// Reads one finished record: sample rate and length first, since the length sizes the block, then
// the data, the selective settings and the error state. A failure on the way returns false and
// leaves cData partly filled.
bool CDeviceVisa::readSigCheck(FqxSigCheckData& cData, CFqxMeasData* pMeasData)
{
    cData.overload = false;
    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("SENS:TRAC:SRAT?"), sAnswer, s_bQuiet))
        return false;
    bool bNumber = false;
    const double dRate = sAnswer.trimmed().toDouble(&bNumber);
    // Written as a negated comparison so that NaN is refused too; dRate <= 0.0 would let it pass.
    if (!bNumber || !(dRate > 0.0))
        return false;
    cData.sampleRate = dRate;
    if (!m_cVisa.Read(QStringLiteral("SENS:TRAC:IQ:RLEN?"), sAnswer, s_bQuiet))
        return false;
    const int iCount = recordLength(sAnswer);
    // Outside these bounds a negative count would size the result and a huge
    // one overflow the block limit, in either mode.
    if (iCount < 0 || iCount > FqxBlocks::s_iMaxRecordLength)
        return Tracer::Error(tr("Sensor reports invalid result length. Value < 100 000 expexted."));

    // An I/Q point is two 32-bit floats, a spectrum point is one. A record of 1000 points thus
    // takes 8000 or 4000 bytes.
    const int iBytesPerPoint = m_bSigCheckIq ? 8 : 4;
    // Computed in 64 bits. The length check above keeps the sum with the overhead small enough for
    // the int parameter of readFqxBlock.
    const qint64 iExpected = qint64(iCount) * iBytesPerPoint;
    QVector<unsigned char> cBlock;
    if (!readFqxBlock(m_bSigCheckIq ? QStringLiteral("SENS:TRAC:IQ:DATA?") : QStringLiteral("SENS:TRAC:IQ:FFT:SPEC:ABS:DATA?"),
                      int(iExpected + s_iBlockOverhead), cBlock))
        return false;
    const qint64 iReceived = cBlock.size();
    // I/Q data must match exactly. A spectrum may be longer: with 4000 bytes expected, 4010 pass
    // and 3999 fail, and the decoder is told the point count, not the block size.
    if (m_bSigCheckIq ? iReceived != iExpected : iReceived < iExpected)
        return Tracer::Error(tr("Binary data block has invalid length. Expected %1, received %2.")
                                 .arg(iExpected).arg(iReceived));
    if (m_bSigCheckIq) {
        FqxBlocks::decodeIq(cBlock.constData(), iCount, cData.iqSamples);
    } else {
        FqxBlocks::decodeSpectrum(cBlock.constData(), iCount, cData.spectrum);
        // Only spectra are averaged over the scan buffer; I/Q samples are handed over as decoded
        // from this one record.
        FqxBlocks::averageSpectrum(m_cScanBuffer, cData.spectrum);
    }

    bool bOverload = false;
    QString sError;
    if ((pMeasData != nullptr && !readFqxSettings(pMeasData))
        || !CVisaMeasureSteps::readStaticError(m_cVisa, bOverload, sError))
        return false;
    cData.sensorError = sError;
    // The record has been read, so a following set-up has nothing to abort. Returns before this
    // point leave the flag set.
    m_bTraceInitiated = false;
    if (!m_cVisa.Read(QStringLiteral("SYST:SERR?"), sAnswer, s_bQuiet))
        return false;
    // The flag of the result comes from the text of the error queue, in either case of the
    // letters, and not from the status read above.
    cData.overload = sAnswer.contains(QLatin1String("overload"), Qt::CaseInsensitive);
    return true;
}

// Returns 0 once the abort is sent and 1 otherwise. The flag falls only after a successful write,
// so after a failure the next set-up still sends its own abort.
int CDeviceVisa::AbortFQXSignalCheck()
{
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return 1;
    setMethod("AbortFQXSignalCheck");
    if (!m_cVisa.Write(QStringLiteral("ABOR"), false))
        return 1;
    m_bTraceInitiated = false;
    return 0;
}

// Same course as SetupFQXSignalCheck, but for the ACLR function and without the filter type. As
// there, pSettings must not be null for a connected sensor.
bool CDeviceVisa::SetupFQXAclr(const FqxAclrConfig& cConfig, CFqxSettings* pSettings)
{
    m_bOtaTrace = false;
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return false;
    setMethod("SetupFQXAclr");
    if (!acceptFqxFrequencyAndOffset(cConfig.frequency, cConfig.offset))
        return false;
    m_dFrequency = cConfig.frequency;
    m_dOffset = cConfig.offset;
    bool bResult = false;
    if (settledWithoutCommands(s_iModeAclr, bResult))
        return bResult;

    const auto configure = [&]() {
        // ACLR shares m_bContInitiated with the continuous average, so a measurement left running
        // by either one is aborted here before the function changes.
        if (m_bContInitiated && !m_cVisa.Write(QStringLiteral("ABOR"), false))
            return false;
        m_bContInitiated = false;
        return writeFqxCommon(s_iModeAclr, QStringLiteral("POW:ACLR:AVG"), cConfig.frequency, cConfig.offset,
                              pSettings, false)
            && writeAll(CContavRules::scpiCompletionFilters() + CVisaMeasureSteps::simplifiedCommands(cConfig.extraCommands));
    };
    if (!finishFqxSetup(configure(), s_iModeAclr))
        return Tracer::Error(tr("Error configuring FQX ACLR measurement."));
    return true;
}

// Keeps one measurement ahead: each successful call returns a finished result and has already
// started the next. Returns 0 with five values, 1 on failure, or the code of the wait.
int CDeviceVisa::MeasureFQXAclr(FqxAclrData& cData, const std::atomic<bool>* pbStop,
                                const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer,
                                CFqxMeasData* pMeasData)
{
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return 1;
    setMethod("MeasureFQXAclr");
    if (IsSimulation()) {
        Tracer::Error(tr("Simulation not yet available for FQX ACLR measurement."));
        return 1;
    }
    cData.overload = false;
    if (!pbStop || !pbReconfigure || !CheckConnected())
        return 1;
    const auto failed = []() {
        Tracer::Error(tr("ACLR measurement failed."));
        return 1;
    };
    // Normally true only for the first call after a set-up, an abort or a failure. Later calls
    // wait for the measurement that the previous call started.
    if (!m_bContInitiated) {
        if (!CVisaMeasureSteps::initiate(m_cVisa, false))
            return failed();
        m_bContInitiated = true;
    }
    // Either flag ends the wait. They are read through the pointers each time the function is
    // called, so a change made by another thread during the wait is seen.
    const int iWait = CVisaMeasureSteps::waitForEnd(
        m_cVisa, m_dMeasTimeout, [pbStop, pbReconfigure]() { return *pbStop || *pbReconfigure; },
        tr("ACLR measurement did not complete in time and was aborted."));
    // After result 4 the next call must start afresh. After other non-zero results the flag stays
    // set, and the next call waits for the same measurement.
    if (iWait == 4)
        m_bContInitiated = false;
    if (iWait != 0)
        return iWait;

    // Down from here until the new start below, so that a failure in between makes the next call
    // start a measurement.
    m_bContInitiated = false;
    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("FETCH?"), sAnswer, s_bQuiet))
        return failed();
    cData.values.clear();
    // Empty parts count as well: five values with a trailing comma give six parts and are refused.
    const QStringList cParts = sAnswer.split(QLatin1Char(','));
    if (cParts.size() != s_iAclrValues) {
        Tracer::Error(tr("Measurement result does not contain 5 values."));
        return failed();
    }
    for (const QString& sPart : cParts)
        cData.values.append(sPart.trimmed().toDouble());
    cData.timestamp = cTimer.elapsed();
    // Settings and error state must be read before INIT:IMM, so that they belong to the values
    // just fetched.
    if ((pMeasData != nullptr && !readFqxSettings(pMeasData))
        || !CVisaMeasureSteps::readStaticError(m_cVisa, cData.overload, cData.sensorError))
        return failed();
    // The sensor measures the next result while the caller handles this one.
    if (!m_cVisa.Write(QStringLiteral("INIT:IMM"), s_bQuiet))
        return failed();
    m_bContInitiated = true;
    return 0;
}

// Counterpart of AbortFQXSignalCheck for the ACLR measurement. It clears the flag shared with the
// continuous average, so the next measuring call starts anew.
int CDeviceVisa::AbortFQXAclr()
{
    if (!GetNewSensorGeneration() || !IsFreqSelective())
        return 1;
    setMethod("AbortFQXAclr");
    if (!m_cVisa.Write(QStringLiteral("ABOR"), false))
        return 1;
    m_bContInitiated = false;
    return 0;
}
