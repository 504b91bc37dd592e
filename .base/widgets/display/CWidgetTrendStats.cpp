/*
 * Computes the statistics of a window of iCount points starting at iStart in the value buffer.
 * computeHistogram and computeQuantiles both start with computeMoments for minimum, maximum and
 * mean, then add the deviation and their own arrays, and set m_bStatValid last. getOutputString
 * turns a reading into text and relies on the window maximum found there.
 */
#include "CWidgetBase.h"
#include "CWidgetTrend.h"

#include <algorithm>
#include <cmath>

namespace {

// Abramowitz and Stegun 26.2.23: the upper-tail normal quantile for 0 < p <= 0.5.
double upperTailQuantile(double p)
{
    const double t = std::sqrt(std::log(1.0 / (p * p)));
    const double dNumerator = 2.515517 + t * (0.802853 + t * 0.010328);
    const double dDenominator = 1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308));
    return t - dNumerator / dDenominator;
}

} // namespace

bool CWidgetTrend::computeMoments(int iStart, int iCount)
{
    // The callers divide by iCount - 1, so a shorter window is refused; they then return with
    // m_bStatValid unchanged.
    if (iCount < 2)
        return false;
    double dMin = m_cValues[iStart];
    double dMax = dMin;
    double dSum = 0.0;
    for (int i = iStart; i < iStart + iCount; ++i) {
        const double v = m_cValues[i];
        dMin = std::min(dMin, v);
        dMax = std::max(dMax, v);
        dSum += v;
    }
    m_dWinMin = dMin;
    m_dWinMax = dMax;
    m_dMean = dSum / iCount;
    return true;
}

void CWidgetTrend::computeHistogram(int iStart, int iCount)
{
    if (!computeMoments(iStart, iCount))
        return;
    // The larger distance from the mean is used on both sides, which centres the histogram on the
    // mean: minimum 1, maximum 4 and mean 2 give the range 0 to 4.
    const double dHalf = std::max(m_dMean - m_dWinMin, m_dWinMax - m_dMean);
    m_dHistLow = m_dMean - dHalf;
    m_dHistHigh = m_dMean + dHalf;
    const double dBinWidth = 2.0 * dHalf / c_iBins;

    std::fill(m_aiBins.begin(), m_aiBins.end(), 0);
    double dSquares = 0.0;
    for (int i = iStart; i < iStart + iCount; ++i) {
        const double v = m_cValues[i];
        // All points equal leave no width: they count in the first bin.
        const double dBin = dBinWidth > 0.0 ? (v - m_dHistLow) / dBinWidth : 0.0;
        // A point on the upper edge computes to c_iBins and is clamped into the last bin. NaN
        // would pass through std::clamp, and its conversion to int is undefined, hence the finite
        // check.
        const int iBin = std::isfinite(dBin) ? int(std::clamp(dBin, 0.0, double(c_iBins - 1))) : 0;
        ++m_aiBins[iBin];
        dSquares += (v - m_dMean) * (v - m_dMean);
    }
    m_dDeviation = std::sqrt(dSquares / (iCount - 1));
    m_dPopDeviation = std::sqrt(dSquares / iCount);
    m_bStatValid = true;
}

void CWidgetTrend::computeQuantiles(int iStart, int iCount)
{
    if (!computeMoments(iStart, iCount))
        return;
    m_afSortedWindow.resize(iCount);
    double dSquares = 0.0;
    for (int i = 0; i < iCount; ++i) {
        const float v = m_cValues[iStart + i];
        m_afSortedWindow[i] = v;
        dSquares += (v - m_dMean) * (v - m_dMean);
    }
    m_dDeviation = std::sqrt(dSquares / (iCount - 1));
    // Sorts the copy; m_cValues has to stay in order of arrival.
    std::stable_sort(m_afSortedWindow.begin(), m_afSortedWindow.end());

    const QList<float> afQuantiles = quantn(iCount);
    m_afDataQuantiles.resize(iCount);
    // Scales a standard normal quantile to the mean and deviation of this window.
    for (int k = 0; k < iCount; ++k)
        m_afDataQuantiles[k] = float(afQuantiles[k] * m_dDeviation + m_dMean);
    m_bStatValid = true;
}

QList<float> CWidgetTrend::quantn(int iCount)
{
    QList<float> afQuantiles;
    if (iCount <= 0)
        return afQuantiles;
    afQuantiles.reserve(iCount);
    for (int k = 0; k < iCount; ++k) {
        const double p = double(k + 1) / iCount;
        // The approximation covers p up to 0.5 only, so the other half is mirrored: 0.25 gives
        // about 0.67 and 0.75 about -0.67.
        afQuantiles.append(float(p <= 0.5 ? upperTailQuantile(p) : -upperTailQuantile(1.0 - p)));
    }
    return afQuantiles;
}

QString CWidgetTrend::getOutputString(double dValue, bool bRelative) const
{
    const bool bLogarithm = m_dWinMax > 0.0 && dValue > 0.0 && std::isfinite(dValue);
    // Tested before "dB", which "dBm" also contains. Values are in watts: 0.001 gives 0.000 dBm. A
    // relative value falls through to plain dB, without the 30.
    if (m_sUnit.contains(QLatin1String("dBm")) && !bRelative)
        return bLogarithm ? QString::asprintf("%4.3f dBm", 10.0 * std::log10(dValue) + 30.0) : QStringLiteral("---");
    if (m_sUnit.contains(QLatin1String("dB")))
        return bLogarithm ? QString::asprintf("%4.3f dB", 10.0 * std::log10(dValue)) : QStringLiteral("---");
    return CWidgetBase::ValueToString(dValue, m_sUnit, 3, false);
}
