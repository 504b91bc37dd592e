// The over-the-air single mode of the three-antenna sensor of the new
// generation, and its simulation; legacy sensors go to the base operations.
#include "CDeviceVisa.h"

#include "CClock.h"
#include "CContavRules.h"
#include "CSimNoise.h"
#include "CVisaMeasureSteps.h"
#include "Tracer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Delivers one averaged power value per antenna, read from the sensor by SCPI or drawn from a
// noise model. SetupOTASingle comes first and hands its command lists to configureContav. After
// that there are two ways to a result: MeasureOTASingle waits for the average and fetches it in
// one call, while InitOTASingle starts a measurement that FetchOTASingleIfReady polls without
// blocking. The simulated values depend on the stored average count, offset and channel mask, not
// on arguments of the measuring calls.
constexpr int s_iModeOta = 7;
constexpr bool s_bQuiet = true;
constexpr int s_iSimSetupMs = 20;
// Caps the samples drawn per antenna as well as the reported count, so a huge average count cannot
// stall the simulation.
constexpr qint64 s_iSimMaxCount = 65536;
constexpr int s_iAntennas = 3;
// Indexed by antenna number minus one, like the tables below; simulateOta reads s_iAntennas
// entries through a bare pointer, so the sizes must match.
constexpr double s_adSimMeasureLevels[s_iAntennas] = {2e-5, 1e-4, 5e-5};
constexpr double s_adSimFetchLevels[s_iAntennas] = {1e-5, 1e-4, 1e-6};
constexpr ESimNoise s_aeSimMeasureNoise[s_iAntennas] = {ESimNoise::E_OTA_MEASURE_1, ESimNoise::E_OTA_MEASURE_2,
                                                        ESimNoise::E_OTA_MEASURE_3};
constexpr ESimNoise s_aeSimFetchNoise[s_iAntennas] = {ESimNoise::E_OTA_FETCH_1, ESimNoise::E_OTA_FETCH_2,
                                                      ESimNoise::E_OTA_FETCH_3};

// The channel and transmit-path commands of the antenna mask: bits 0-2 enable
// receive antenna 1-3, bits 4-6 tell that it has a transmit path and bits
// 8-10 switch that path on. The transmit frequency goes first, in whole Hz.
QStringList antennaCommands(const CDeviceZrmZ::ContConfig& cConfig, QStringList& cTransmit)
{
    // Example: 0x113 enables antennas 1 and 2, but only antenna 1 has a transmit path, and it is
    // switched on. Antenna 3 is sent an explicit 0, which ends an enable left from an earlier
    // set-up.
    const int iMask = cConfig.iChannelMask;
    QStringList cCommands;
    for (int n = 1; n <= s_iAntennas; ++n)
        cCommands << QStringLiteral("SENS:CHAN%1:ENAB %2").arg(n).arg((iMask >> (n - 1)) & 1);
    // One declared path is enough to send the frequency, even if its antenna is not enabled. The
    // cast drops a fraction of a hertz.
    if ((iMask & 0x70) != 0)
        cCommands << QStringLiteral("SOUR:FREQ %1").arg(qint64(cConfig.dFreq));
    for (int n = 1; n <= s_iAntennas; ++n) {
        // For antenna 2 this tests 0x02 and 0x20; if either is missing, its transmit path is left
        // as it is.
        if ((iMask & (1 << (n - 1))) == 0 || (iMask & (1 << (n + 3))) == 0)
            continue;
        const QString sState = CContavRules::onOff((iMask & (1 << (n + 7))) != 0);
        cTransmit << QStringLiteral("CONTROL%1:APOW:STAT %2").arg(n).arg(sState)
                  << QStringLiteral("OUTPUT%1:STATE %2; *OPC?").arg(n).arg(sState);
    }
    return cCommands;
}

} // namespace

bool CDeviceVisa::SetupOTASingle(const CDeviceZrmZ::ContConfig& cConfig)
{
    if (!GetNewSensorGeneration() && !IsSimulation())
        return CDeviceZrmZ::SetupOTASingle(cConfig);
    setMethod("SetupOTASingle");
    if (!acceptContConfig(cConfig))
        return false;
    if (IsSimulation()) {
        // The simulation returns before configureContav, which otherwise receives the mode, so the
        // mode is stored here.
        m_iMeasMode = s_iModeOta;
        CClock::sleepMs(s_iSimSetupMs);
        return true;
    }
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));

    return configureContav(cConfig, s_iModeOta, [&](bool bSelectFunction) {
        QStringList cTransmit;
        // Building the list also fills cTransmit as a by-product of antennaCommands, so this
        // statement has to run before the loop that sends the transmit commands.
        if (!writeAll(CContavRules::scpiFrequencyAndOffsets(cConfig, bSelectFunction)
                      + CContavRules::scpiGammaAndSParameters(cConfig)
                      + CContavRules::scpiApertureAndAveraging(cConfig, true) + antennaCommands(cConfig, cTransmit)))
            return false;
        // The transmit paths answer "*OPC?" once switched; their outcome does not count.
        for (const QString& sCommand : cTransmit)
            m_cVisa.Write(sCommand, false);
        return true;
    });
}

int CDeviceVisa::MeasureOTASingle(CDeviceZrmZ::ContData3Ch& cData, const std::atomic<bool>* pbStop,
                                  const std::atomic<bool>* pbReconfigure, CPrecisionTimer& cTimer)
{
    if (!GetNewSensorGeneration() && !IsSimulation())
        return CDeviceZrmZ::MeasureOTASingle(cData, pbStop, pbReconfigure, cTimer);
    setMethod("MeasureOTASingle");
    if (!pbStop || !pbReconfigure)
        return 1;
    if (IsSimulation()) {
        simulateOta(s_adSimMeasureLevels, s_aeSimMeasureNoise, cData.dAvg1, cData.dAvg2, cData.dAvg3);
        // A stored count of 0 is reported as 1, and 100000 as 65536, matching the number of
        // samples simulateOta drew.
        cData.iAvgCount = int(std::clamp<qint64>(m_lContAverageCount, 1, s_iSimMaxCount));
        cData.dAperture = m_dContApertureTime;
        cData.bOverrange = false;
        // The aperture is in seconds and is cut to whole milliseconds, plus 5 ms of overhead: 0.02
        // s sleeps 25000 us.
        CClock::sleepUs(qint64(m_dContApertureTime * 1000.0) * 1000 + 5000);
        cData.dTime = cTimer.elapsed();
        return 0;
    }
    if (!CheckConnected())
        return 1;
    cData.bOverrange = false;
    const auto failed = [this]() { return CVisaMeasureSteps::failed(m_cVisa, false); };
    // Any non-zero wait code goes to the caller unchanged, and the three averages keep their
    // former values.
    const int iWait = awaitContav(pbStop, pbReconfigure);
    if (iWait != 0)
        return iWait;

    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("FETCH:ALL?"), sAnswer, s_bQuiet))
        return failed();
    const QStringList cParts = sAnswer.split(QLatin1Char(','));
    // The fixed indexes below rely on this check; an empty answer splits into one part and is
    // refused too.
    if (cParts.size() != s_iAntennas) {
        Tracer::Error(tr("Invalid sensor result. Expecting 3 values from FETCH:ALL?."));
        return 2;
    }
    cData.dAvg1 = CContavRules::antennaValue(cParts[0].simplified());
    cData.dAvg2 = CContavRules::antennaValue(cParts[1].simplified());
    cData.dAvg3 = CContavRules::antennaValue(cParts[2].simplified());
    // Taken before the state queries, so their duration does not count towards the measurement
    // time.
    cData.dTime = cTimer.elapsed();
    // The averages are already stored when this step fails, so callers must go by the return code.
    if (!readStateAndInitiate(cData.bOverrange, cData.sError, cData.iAvgCount, cData.dAperture))
        return failed();
    return 0;
}

bool CDeviceVisa::InitOTASingle()
{
    setMethod("InitOTASingle");
    if (IsSimulation()) {
        m_cContFetchTimer.start();
        CClock::sleepMs(1);
        return true;
    }
    // A legacy sensor measures its continuous average instead.
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::InitContav();
    if (!CheckConnected())
        return Tracer::Error(tr("Sensor is not connected."));
    return CVisaMeasureSteps::initiate(m_cVisa, true);
}

int CDeviceVisa::FetchOTASingleIfReady(double* pAverage1, double* pAverage2, double* pAverage3, long* pAvgCount,
                                       double* pAperture)
{
    setMethod("FetchOTASingleIfReady");
    // Checked ahead of every branch, because the simulation and the sensor path both write through
    // all five pointers.
    if (!pAverage1 || !pAverage2 || !pAverage3 || !pAvgCount || !pAperture)
        return 1;
    if (IsSimulation()) {
        simulateOta(s_adSimFetchLevels, s_aeSimFetchNoise, *pAverage1, *pAverage2, *pAverage3);
        *pAvgCount = long(std::clamp<qint64>(m_lContAverageCount, 1, s_iSimMaxCount));
        *pAperture = m_dContApertureTime;
        return 0;
    }
    if (!CheckConnected())
        return 1;
    if (!GetNewSensorGeneration())
        return CDeviceZrmZ::FetchOTASingleIfReady(pAverage1, pAverage2, pAverage3, pAvgCount, pAperture);
    const auto failed = [this]() { return CVisaMeasureSteps::failed(m_cVisa, true); };
    bool bEnded = false;
    if (!CVisaMeasureSteps::hasEnded(m_cVisa, bEnded))
        return failed();
    // Code 5 means not finished yet: no output has been touched and the caller can poll again.
    if (!bEnded)
        return 5;
    QString sAnswer;
    if (!m_cVisa.Read(QStringLiteral("FETCH:ALL?"), sAnswer, s_bQuiet))
        return failed();
    // The count is checked before any value is taken.
    const QStringList cParts = sAnswer.split(QLatin1Char(','));
    if (cParts.size() != s_iAntennas) {
        Tracer::Error(tr("Invalid sensor result from FETCH:ALL? query. Expecting 3 values."));
        return failed();
    }
    int iCount = 0;
    double dAperture = 0.0;
    // Count and aperture go to locals first, so the five outputs are written together or, on a
    // failure, not at all.
    if (!CVisaMeasureSteps::readCountAndAperture(m_cVisa, iCount, dAperture))
        return failed();
    *pAverage1 = CContavRules::antennaValue(cParts[0]);
    *pAverage2 = CContavRules::antennaValue(cParts[1]);
    *pAverage3 = CContavRules::antennaValue(cParts[2]);
    *pAvgCount = iCount;
    *pAperture = dAperture;
    return 0;
}

void CDeviceVisa::simulateOta(const double* pdLevels, const ESimNoise* peNoise, double& dAverage1, double& dAverage2,
                              double& dAverage3)
{
    const qint64 iCount = std::clamp<qint64>(m_lContAverageCount, 1, s_iSimMaxCount);
    // Enabled S-parameters show up in the simulation as a tenfold value on top of the offset gain.
    const double dGain = CContavRules::offsetGain(m_dOffset) * (m_bContSParamEnabled ? 10.0 : 1.0);
    double* const apdAverages[s_iAntennas] = {&dAverage1, &dAverage2, &dAverage3};
    for (int k = 0; k < s_iAntennas; ++k) {
        // The samples are drawn before the mask is looked at, so a disabled antenna uses its noise
        // source as well.
        const double dMean
            = CContavRules::drawSamples(simNoise(peNoise[k]), iCount, 2e-05, pdLevels[k], true).dMean;
        *apdAverages[k] = (m_iContChannelMask & (1 << k)) != 0 ? dMean * dGain
                                                               : std::numeric_limits<double>::quiet_NaN();
    }
}
