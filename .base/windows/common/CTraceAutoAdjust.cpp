/*
 * Finds a trigger level, trace time, display range and dropout time by taking probe traces of the
 * signal. run() prepares one probe configuration, then passes through a level search, a test for
 * noise or CW, a search for the repetition frequency by FFT and a last trace over two periods. The
 * stages share the probe configuration, the data buffer and the offset, so each measurement
 * overwrites the arrays that earlier pointers refer to. A search stage returns -1 to go on; other
 * codes end the run: 0 failure, 1 stable frequency, 2 assumed frequency, 3 CW, 4 noise.
 */
#include "CTraceAutoAdjust.h"

#include "CDeviceVisa.h"
#include "CFFTSimple.h"
#include "Tracer.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double s_dLongestProbe = 0.2;  // s
constexpr int s_iLevelPoints = 100;
constexpr int s_iFftPoints = 512;
constexpr double s_dMinRange = 3.0;      // dB above which a signal is no CW
constexpr double s_dPeakMargin = 20.0;   // dB below the offset a peak must exceed
constexpr double s_dMeanMargin = 30.0;   // dB below the offset a mean must exceed
constexpr double s_dStableShare = 0.05;  // two peak frequencies within 5 % agree
constexpr int s_iMaxTries = 10;
constexpr double s_dLowestFrequency = 1000.0;   // Hz, of a substitute period
constexpr double s_dHighestFrequency = 100000.0;
constexpr double s_dHannAngle = 6.28318;
constexpr double s_dFirstMaximumShare = 0.95;
constexpr double s_dLowestBottom = -20.0; // dBm, the least bottom level of the trigger
constexpr double s_dDropoutShare = 0.8;

QString g(double dValue)
{
    return QString::number(dValue, 'g');
}

} // namespace

CTraceAutoAdjust::CTraceAutoAdjust(CDeviceVisa& cDevice, const TraceAdjustTexts& cTexts, ErrorReport fReportError)
    : m_cDevice(cDevice), m_cTexts(cTexts), m_fReportError(std::move(fReportError)),
      m_pData(std::make_unique<CDeviceZrmZ::TrcData>())
{
}

CTraceAutoAdjust::~CTraceAutoAdjust() = default;

double CTraceAutoAdjust::dBm(double dPower)
{
    // Watts to dBm: 0.001 W gives -30 + 30 = 0 dBm. The tiny addend keeps the logarithm finite, so
    // zero power reads about -290 dBm.
    return 10.0 * std::log10(dPower + 1e-32) + 30.0;
}

// The mean is formed from the linear powers and converted afterwards; averaging dB values would
// give a lower figure. Magnitudes are used because a negative reading has no logarithm. Without
// points it returns false and leaves cLevels untouched.
bool CTraceAutoAdjust::levels(const double* pdValues, int iCount, Levels& cLevels)
{
    if (iCount <= 0)
        return false;
    double dMax = std::fabs(pdValues[0]);
    double dMin = dMax;
    double dSum = 0.0;
    for (int i = 0; i < iCount; ++i) {
        const double dValue = std::fabs(pdValues[i]);
        dMax = std::max(dMax, dValue);
        dMin = std::min(dMin, dValue);
        dSum += dValue;
    }
    cLevels.dMax = dBm(dMax);
    cLevels.dMin = dBm(dMin);
    cLevels.dAv = dBm(dSum / iCount);
    return true;
}

std::vector<double> CTraceAutoAdjust::spectrum(const double* pdValues, int iCount)
{
    // Real and imaginary parts alternate, hence two entries per point; the imaginary ones stay
    // zero because the trace is real.
    std::vector<double> adBuffer(2 * size_t(std::max(iCount, 0)), 0.0);
    for (int i = 0; i < iCount; ++i) {
        // A Hann window: weight 0 at both ends and 1 in the middle, which limits the smearing when
        // the trace holds no whole number of periods. A single point gets weight 1, avoiding a
        // division by zero.
        const double dWindow = iCount > 1 ? 0.5 * (1.0 - std::cos(s_dHannAngle * i / (iCount - 1))) : 1.0;
        adBuffer[2 * size_t(i)] = dWindow * pdValues[i];
    }
    CFFTSimple::FFT(adBuffer.data(), (unsigned long)iCount, 1);
    std::vector<double> adMagnitudes(size_t(std::max(iCount, 0)));
    for (size_t k = 0; k < adMagnitudes.size(); ++k)
        adMagnitudes[k] = std::hypot(adBuffer[2 * k], adBuffer[2 * k + 1]);
    return adMagnitudes;
}

// Searches only the lower half, since the spectrum of real data is mirrored in the upper one. Bins
// 0 to 2 are left out because the mean level, spread by the window, would otherwise win. For 512
// magnitudes that leaves bins 3 to 255; with fewer than 8 the result is -1. Of equal peaks the
// lowest bin wins.
int CTraceAutoAdjust::peakBin(const std::vector<double>& adMagnitudes)
{
    const int iHalf = int(adMagnitudes.size() / 2);
    if (iHalf <= 3)
        return -1;
    int iPeak = 3;
    for (int k = 4; k < iHalf; ++k) {
        if (adMagnitudes[size_t(k)] > adMagnitudes[size_t(iPeak)])
            iPeak = k;
    }
    return iPeak;
}

// Prefers the lowest bin group that comes within 5 % of the peak, so that a harmonic slightly
// higher than the fundamental is not taken for it. With a peak of 100 at bin 40, 97 at bin 20 and
// 90 at bin 21, the threshold is 95, the group runs from 20 to 21 and the position is 20.5. When
// no bin from 4 upwards exceeds the threshold, as with a lone peak at bin 3, the position stays at
// iPeak.
CTraceAutoAdjust::FirstMaximum CTraceAutoAdjust::firstMaximum(const std::vector<double>& adMagnitudes, int iPeak)
{
    FirstMaximum cFirst;
    cFirst.dPosition = iPeak;
    const int iHalf = int(adMagnitudes.size() / 2);
    if (iPeak < 0 || iPeak >= int(adMagnitudes.size()))
        return cFirst;
    const double dThreshold = s_dFirstMaximumShare * adMagnitudes[size_t(iPeak)];
    for (int k = 4; k < iHalf && cFirst.iStart < 0; ++k) {
        if (adMagnitudes[size_t(k)] > dThreshold)
            cFirst.iStart = k;
    }
    if (cFirst.iStart < 0)
        return cFirst;
    cFirst.iEnd = cFirst.iStart;
    for (int k = cFirst.iStart; k < iHalf; ++k) {
        if (!(adMagnitudes[size_t(k)] > dThreshold)) {
            // The end is the first bin no longer above the threshold, not the last one above it.
            cFirst.iEnd = k;
            break;
        }
    }
    cFirst.dPosition = (cFirst.iStart + cFirst.iEnd) / 2.0;
    return cFirst;
}

double CTraceAutoAdjust::triggerLevel(double dMax, double dMin, double dOffset, double dLowestTrigger)
{
    // The bottom is held at -20 dBm or more, so a very deep minimum cannot drag the trigger down
    // into the noise. With a maximum of 20, a minimum of -60 and no offset, the bottom is -20, the
    // middle plus 0.5 is 0.5 and the level becomes 0 dBm, unless the sensor's lowest trigger level
    // is higher.
    const double dLow = std::max(dMin, s_dLowestBottom) + dOffset;
    const double dLevel = std::trunc(dMax - (dMax - dLow) * 0.5 + 0.5);
    return std::max(dLevel, dLowestTrigger + dOffset);
}

void CTraceAutoAdjust::displayRange(double dMax, double dMin, double& dLower, double& dUpper)
{
    // Leaves at least 20 dB below and 3 dB above the signal, widened to multiples of 10. A minimum
    // of -37 gives -57 and so -60; a maximum of 8 gives 11 and so 20.
    dLower = std::floor((dMin - 20.0) / 10.0) * 10.0;
    dUpper = std::ceil((dMax + 3.0) / 10.0) * 10.0;
}

// A run still open at the end of the trace has unknown length and counts only when no other run
// was closed. Three points below, one above and five below give 3; a trace wholly below gives
// iCount, and one never below gives 0.
int CTraceAutoAdjust::longestRunBelow(const double* pdValues, int iCount, double dThreshold)
{
    int iLongest = 0;
    int iRun = 0;
    bool bEnded = false;
    for (int i = 0; i < iCount; ++i) {
        if (pdValues[i] < dThreshold) {
            ++iRun;
            continue;
        }
        if (iRun > 0) {
            iLongest = std::max(iLongest, iRun);
            bEnded = true;
        }
        iRun = 0;
    }
    return bEnded ? iLongest : iRun;
}

// Outside OTA mode the maxima come from the peak array and the minima from the average array. In
// OTA mode the three arrays belong to mask bits 0, 1 and 2, and the lowest set bit picks the one
// used for both: mask 6 selects adPeak. With none of these bits set, adAvg is used. The pointers
// lead into cData and are not copies.
void CTraceAutoAdjust::analysedArrays(const CDeviceZrmZ::TrcConfig& cConfig, const CDeviceZrmZ::TrcData& cData,
                                      const double*& pdPeak, const double*& pdMinima)
{
    if (!cConfig.bOTA) {
        pdPeak = cData.adPeak;
        pdMinima = cData.adAvg;
        return;
    }
    const double* const apdAntennas[3] = { cData.adAvg, cData.adPeak, cData.adRandom };
    pdPeak = apdAntennas[0];
    for (int i = 0; i < 3; ++i) {
        if (cConfig.ucChannelMask & (1u << i)) {
            pdPeak = apdAntennas[i];
            break;
        }
    }
    pdMinima = pdPeak;
}

bool CTraceAutoAdjust::setupProbe(double dTime, int iPoints)
{
    m_cProbe.dTraceTime = dTime;
    m_cProbe.iPoints = iPoints;
    return m_cDevice.SetupTrace(m_cProbe, nullptr);
}

int CTraceAutoAdjust::measureProbe(int iPoints)
{
    // Holds the requested count before the call; afterwards callers read the field again for the
    // count actually delivered. A return value of 0 means success.
    m_pData->iPoints = iPoints;
    return m_cDevice.MeasureTrace(*m_pData, &m_bNoStop, &m_bNoReconfigure, m_cTimer, nullptr);
}

// Reads s_iFftPoints values whatever the trace delivered, so callers must first have checked that
// count. The levels are in dBm, while the returned array is still linear.
const double* CTraceAutoAdjust::extremes(double& dMax, double& dMin)
{
    const double* pdPeak = nullptr;
    const double* pdMinima = nullptr;
    analysedArrays(m_cProbe, *m_pData, pdPeak, pdMinima);
    Levels cPeak;
    Levels cMinima;
    levels(pdPeak, s_iFftPoints, cPeak);
    levels(pdMinima, s_iFftPoints, cMinima);
    dMax = cPeak.dMax;
    dMin = cMinima.dMin;
    Tracer::Debug(QStringLiteral(" > Max level is %1 dBm").arg(g(dMax)));
    Tracer::Debug(QStringLiteral(" > Min level is %1 dBm").arg(g(dMin)));
    return pdPeak;
}

int CTraceAutoAdjust::run(const CDeviceZrmZ::TrcConfig& cStored, TraceAutoSetConfig& cResult)
{
    Tracer::Debug(QCoreApplication::translate(m_cTexts.pszContext, m_cTexts.pszStart));
    Tracer::Debug(QStringLiteral("Starting level search..."));
    // Set first so that an early return leaves no old dropout time behind; the other result fields
    // are written only by a successful final analysis.
    cResult.dDropoutTime = 0.0;
    m_dOffset = cStored.dOffset;
    // Works on a copy, so the stored configuration stays as it is. Fields not overwritten below,
    // such as the channel mask and the OTA flag, carry over; setupProbe() sets trace time and
    // point count.
    m_cProbe = cStored;
    m_cProbe.dTrigLevel = m_dOffset;
    m_cProbe.dTrigHyst = 0.1;
    m_cProbe.dTraceOffset = 0.0;
    m_cProbe.dTrigDelay = 0.0;
    m_cProbe.dTrigHoldoff = 0.0;
    m_cProbe.dTrigDropout = 0.0;
    m_cProbe.iTrigSlope = 1;
    m_cProbe.iTrigSource = 0;
    m_cProbe.iTrigMode = 4;
    m_cProbe.iAvgCount = 1;
    m_cProbe.bPulseAnalysis = false;
    m_cProbe.bEquivSampling = false;
    m_cTimer.start();

    double dTime = 0.0;
    Levels cLevels;
    int iCode = levelSearch(dTime, cLevels);
    if (iCode >= 0)
        return iCode;
    // Noise must be ruled out before CW, because weak noise can also have a small range and would
    // pass for CW. With an offset of 0, a mean up to -30 dBm or a maximum up to -20 dBm counts as
    // noise.
    if (cLevels.dAv <= m_dOffset - s_dMeanMargin || cLevels.dMax <= m_dOffset - s_dPeakMargin) {
        Tracer::Debug(QStringLiteral("Signal identified as noise."));
        return 4;
    }
    if (cLevels.dMax - cLevels.dMin <= s_dMinRange) {
        Tracer::Debug(QStringLiteral("Signal identified as CW."));
        return 3;
    }
    double dFrequency = 0.0;
    bool bStable = false;
    // Reached only with a trace time that showed a usable swing: a level search that ran out
    // without one has been caught by the two tests above.
    iCode = periodSearch(dTime, dFrequency, bStable);
    if (iCode >= 0)
        return iCode;
    return finalAnalysis(dFrequency, bStable, cResult);
}

// Starts with the longest trace and shortens it tenfold until the level swings. Modulation faster
// than the point spacing, 2 ms for 100 points in 200 ms, can look flat at first. With a shortest
// sample time of 10 us the limit is 1 ms, so 200, 20 and 2 ms are tried. Running out of times also
// returns -1, with the levels of the last trace.
int CTraceAutoAdjust::levelSearch(double& dTime, Levels& cLevels)
{
    const double dShortest = s_iLevelPoints * m_cDevice.GetSampleMinTime();
    Tracer::Debug(QStringLiteral("  Tmin for trace  : %1 us").arg(g(dShortest * 1e6)));
    Tracer::Debug(QStringLiteral("  Offset          : %1 dBm").arg(g(m_dOffset)));
    Tracer::Debug(QStringLiteral("  Trace points    : %1").arg(s_iLevelPoints));
    Tracer::Debug(QStringLiteral("  Mode            : free run"));
    if (dShortest > s_dLongestProbe)
        return 0;
    // A limit of zero would keep the loop below from ending, as a shrinking time never falls below
    // it. The negated test also catches NaN.
    if (!(dShortest > 0.0)) {
        Tracer::Error(QStringLiteral("The sensor reports no sample period (%1 s).").arg(g(dShortest / s_iLevelPoints)));
        return 0;
    }
    dTime = s_dLongestProbe;
    do {
        Tracer::Debug(QStringLiteral("[T=%1 ms, Level Analysis] Acquiring trace...").arg(g(dTime * 1e3)));
        if (!setupProbe(dTime, s_iLevelPoints)) {
            Tracer::Error(QLatin1String(m_cTexts.pszSetupFailed));
            return 0;
        }
        Tracer::Debug(QStringLiteral("Sensor configured."));
        if (measureProbe(s_iLevelPoints) != 0) {
            Tracer::Error(QLatin1String(m_cTexts.pszMeasureFailed));
            return 0;
        }
        m_cDevice.AbortTrace();
        const double* pdPeak = nullptr;
        const double* pdMinima = nullptr;
        analysedArrays(m_cProbe, *m_pData, pdPeak, pdMinima);
        // The count is capped at the array size; a trace without points makes levels() fail and
        // ends the run with 0.
        if (!levels(pdPeak, std::min(m_pData->iPoints, CDeviceZrmZ::TrcData::s_iMaxPoints), cLevels)) {
            Tracer::Error(QLatin1String(m_cTexts.pszMeasureFailed));
            return 0;
        }
        const double dRange = cLevels.dMax - cLevels.dMin;
        Tracer::Debug(QStringLiteral(" > Pmax=%1 dBm, Pmin=%2 dBm, Pav=%3 dBm, Range=%4 dB")
                          .arg(g(cLevels.dMax), g(cLevels.dMin), g(cLevels.dAv), g(dRange)));
        if (cLevels.dMax > m_dOffset - s_dPeakMargin && dRange > s_dMinRange) {
            Tracer::Debug(QStringLiteral("   Range >%1 dB, Peak level >%2 dBm.")
                              .arg(g(s_dMinRange), g(m_dOffset - s_dPeakMargin)));
            return -1;
        }
        dTime /= 10.0;
    } while (dTime >= dShortest);
    return -1;
}

int CTraceAutoAdjust::periodSearch(double dLevelTime, double& dFrequency, bool& bStable)
{
    const double dShortest = m_cDevice.GetTraceHighResOk() ? 2.0 * m_cDevice.GetTraceMinTime()
                                                           : s_iFftPoints * m_cDevice.GetSampleMinTime();
    Tracer::Debug(QStringLiteral("Starting FFT scan..."));
    Tracer::Debug(QStringLiteral("  Tmin for trace  : %1 us").arg(g(dShortest * 1e6)));
    Tracer::Debug(QStringLiteral("  Trace points    : %1").arg(s_iFftPoints));
    Tracer::Debug(QStringLiteral("  Mode            : free run"));
    // Twice the level trace's time catches more periods, and twice the shortest time leaves room
    // for a second, halved trace to compare with. A level time of 2 ms and a limit of 0.5 ms allow
    // 4, 2, 1 and 0.5 ms. The cap of 0.2 s can push the time below the limit, which the next test
    // handles.
    double dTime = std::min(s_dLongestProbe, std::max(2.0 * dShortest, 2.0 * dLevelTime));
    if (dTime < dShortest) {
        Tracer::Debug(QStringLiteral("Giving up. Signal might be noise..."));
        return 4;
    }
    double dReference = -1.0;
    double dEstimate = -1.0;
    for (int iTries = 0;; ++iTries) {
        Tracer::Debug(QStringLiteral("[%1 ms, %2 Points, FFT Analysis] Acquiring trace...")
                          .arg(g(dTime * 1e3))
                          .arg(s_iFftPoints));
        const bool bSetup = setupProbe(dTime, s_iFftPoints);
        if (!bSetup) {
            m_cDevice.GetErrMsg();
            m_fReportError(QLatin1String(m_cTexts.pszScanSetupFailed));
        }
        if (!bSetup || measureProbe(s_iFftPoints) != 0 || m_pData->iPoints != s_iFftPoints) {
            // Without one good trace there is no estimate to fall back on. After a later failure
            // the loop is left and the lowest frequency seen so far is used.
            if (iTries == 0) {
                Tracer::Debug(QStringLiteral("Giving up. Signal might be noise..."));
                return 4;
            }
            break;
        }
        m_cDevice.AbortTrace();
        double dMax = 0.0;
        double dMin = 0.0;
        const double* pdPeak = extremes(dMax, dMin);

        const std::vector<double> adMagnitudes = spectrum(pdPeak, s_iFftPoints);
        const int iPeak = peakBin(adMagnitudes);
        Tracer::Debug(QStringLiteral(" > FFT maximum is %1 at pos. %2").arg(g(adMagnitudes[size_t(iPeak)])).arg(iPeak));
        const FirstMaximum cFirst = firstMaximum(adMagnitudes, iPeak);
        if (cFirst.iStart >= 0) {
            Tracer::Debug(QStringLiteral(" > Start of first maximum (95% of peak) found at pos. %1").arg(cFirst.iStart));
            Tracer::Debug(QStringLiteral(" > End of first maximum (95% of peak) found at pos. %1").arg(cFirst.iEnd));
        }
        // Bin k means k periods within the trace, so the frequency is k / dTime: position 20.5 in
        // 4 ms gives 5125 Hz.
        const double dPeak = cFirst.dPosition / dTime;
        Tracer::Debug(QStringLiteral(" > FFT frequency peak at %1 kHz").arg(g(dPeak / 1000.0)));
        dEstimate = dEstimate < 0.0 ? dPeak : std::min(dEstimate, dPeak);
        // Halving the time moves a real frequency to half the bin, yet the value in Hz stays the
        // same. A reference of 5125 Hz and a new peak of 5000 Hz differ by 125, less than 5 % or
        // 250, and count as stable. Each trace is compared only with the one before it.
        if (dReference < 0.0) {
            Tracer::Debug(QStringLiteral(" > Using this value as reference for the next round..."));
        } else if (std::fabs(dReference - dPeak) < dPeak * s_dStableShare) {
            Tracer::Debug(QStringLiteral("FFT frequency peak is stable."));
            dFrequency = dPeak;
            bStable = true;
            return -1;
        } else {
            Tracer::Debug(QStringLiteral("FFT peak frequency is UNSTABLE. Need another try..."));
            if (iTries >= s_iMaxTries) {
                Tracer::Debug(QStringLiteral("Too many FFT tries. Aborting peak frequency search."));
                break;
            }
        }
        dReference = dPeak;
        dTime /= 2.0;
        if (dTime < dShortest)
            break;
    }
    Tracer::Debug(QStringLiteral("No stable frequency found but level range is OK."));
    Tracer::Debug(QStringLiteral("This is most likely a noise-like signal."));
    // At least one trace succeeded here, so the estimate is set. It is held between 1 kHz and 100
    // kHz: 300 Hz becomes 1000 Hz.
    dFrequency = std::min(std::max(dEstimate, s_dLowestFrequency), s_dHighestFrequency);
    Tracer::Debug(QStringLiteral(" > Using f=%1 Hz.").arg(g(dFrequency)));
    bStable = false;
    return -1;
}

int CTraceAutoAdjust::finalAnalysis(double dFrequency, bool bStable, TraceAutoSetConfig& cResult)
{
    // Two periods, so that a complete pause between pulses fits in wherever the free-running trace
    // begins; 5 kHz gives 0.4 ms.
    const double dTime = 2.0 / dFrequency;
    Tracer::Debug(QStringLiteral("[%1 ms, %2 points, Final analysis] Acquiring trace...")
                      .arg(g(dTime * 1e3))
                      .arg(s_iFftPoints));
    if (!setupProbe(dTime, s_iFftPoints)) {
        m_cDevice.GetErrMsg();
        m_fReportError(QStringLiteral("Failed to setup trace (free running).\n"));
        return 0;
    }
    if (measureProbe(s_iFftPoints) != 0 || m_pData->iPoints != s_iFftPoints)
        return 0;
    m_cDevice.AbortTrace();
    double dMax = 0.0;
    double dMin = 0.0;
    const double* pdPeak = extremes(dMax, dMin);

    const double dTrigger = triggerLevel(dMax, dMin, m_dOffset, m_cDevice.GetMinTrigLev());
    const double dShortest = m_cDevice.GetTraceHighResOk() ? m_cDevice.GetTraceMinTime()
                                                           : s_iLevelPoints * m_cDevice.GetSampleMinTime();
    Tracer::Debug(QStringLiteral(" > Starting drouput time search for trace..."));
    // The trigger level is turned back from dBm into watts, since the trace values are linear: 0
    // dBm becomes 0.001.
    const int iRun = longestRunBelow(pdPeak, s_iFftPoints, std::pow(10.0, (dTrigger - 30.0) / 10.0));
    // A run of 200 of 512 points in 0.4 ms lasts 0.15625 ms, and 80 % of it is 0.125 ms. Staying
    // below the measured pause lets that pause still satisfy the dropout condition.
    const double dDropout = double(iRun) / s_iFftPoints * dTime * s_dDropoutShare;

    displayRange(dMax, dMin, cResult.dLevelMin, cResult.dLevelMax);
    cResult.dTrigLevel = dTrigger;
    // Raised to the shortest trace the sensor can take, whereas the dropout time keeps the scale
    // of the trace actually measured.
    cResult.dTraceTime = std::max(dShortest, dTime);
    cResult.dDropoutTime = dDropout;
    Tracer::Debug(QStringLiteral(" > Trigger level suggestion: %1 dBm").arg(g(dTrigger)));
    Tracer::Debug(QStringLiteral(" > Max. consecutive points below trigger threshold: %1").arg(iRun));
    Tracer::Debug(QStringLiteral(" > Drouput time suggestion: %1 ms").arg(g(dDropout * 1e3)));
    return bStable ? 1 : 2;
}
