/*
 * Builds a synthetic pulse trace and measures it. The pulse timing is first converted into point
 * counts, which give a noise-free shape; scans of that shape plus noise then fill the average,
 * peak and last-scan arrays. The analysis searches the average for level crossings, but only
 * inside the rise and fall windows that the geometry predicts. It therefore needs the same
 * geometry, point count and times that were used for drawing, and must run after it.
 */
#include "CSimTrace.h"

#include "QtNoiseGen.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double s_dRiseTime = 1e-6;     // s
constexpr double s_dDroopTime = 2e-5;    // s
constexpr double s_dFallTime = 3e-6;     // s
constexpr double s_dRingingTime = 4e-6;  // s
constexpr double s_dNoiseScale = 5e-9;   // W
constexpr double s_dNoiseOffset = 2e-9;  // W
constexpr double s_dBase = 3e-9;         // W
constexpr double s_dPi = 3.14159265358979323846;
// Geometry beyond this many points either way lies far outside any trace.
constexpr double s_dGeometryLimit = 1e12;

qint64 points(double dValue)
{
    // Converting a double outside the qint64 range is undefined, so the value is clamped first;
    // the limit also leaves room to add several counts without overflow.
    return qint64(std::clamp(dValue, -s_dGeometryLimit, s_dGeometryLimit));
}

const double s_dNaN = std::numeric_limits<double>::quiet_NaN();

// The smallest k in [iFrom, iTo] (and 0 <= k, k + 1 < n) where the values rise
// through dLevel, or -1.
qint64 risingCrossing(const double* pdValues, int iPoints, qint64 iFrom, qint64 iTo, double dLevel)
{
    // Starting at 0 or later skips any part of the window before the trace, and k + 1 < iPoints
    // keeps the second read inside the array.
    for (qint64 k = std::max<qint64>(iFrom, 0); k <= iTo && k + 1 < iPoints; ++k) {
        if (pdValues[k] < dLevel && dLevel < pdValues[k + 1])
            return k;
    }
    return -1;
}

// The largest such k where they fall through dLevel, or -1.
qint64 fallingCrossing(const double* pdValues, int iPoints, qint64 iFrom, qint64 iTo, double dLevel)
{
    // Searching backwards finds the last fall in the window, so an earlier noise dip through the
    // level is passed over.
    for (qint64 k = std::min<qint64>(iTo, iPoints - 2); k >= iFrom && k >= 0; --k) {
        if (pdValues[k] > dLevel && dLevel > pdValues[k + 1])
            return k;
    }
    return -1;
}

} // namespace

CSimTrace::Geometry CSimTrace::geometry(int iPoints, double dTraceTime, double dOffsetTime)
{
    Geometry cGeometry;
    // The negated comparison also catches a trace time that is NaN.
    if (!(dTraceTime > 0.0) || iPoints <= 0)
        return cGeometry;
    const double n = iPoints;
    // With 1000 points over 30 us, the rise is 33.3 points, stored as 33, and the droop 666.7,
    // stored as 666.
    cGeometry.r = points(s_dRiseTime / dTraceTime * n);
    cGeometry.d = points(s_dDroopTime / dTraceTime * n);
    cGeometry.f = points(s_dFallTime / dTraceTime * n);
    cGeometry.q = points(s_dRingingTime / dTraceTime * n);
    // A negative offset moves the pulse to the right: -10 us in that 30 us trace starts it at
    // point 333. A positive one puts the start before the trace.
    cGeometry.o = points(-dOffsetTime / dTraceTime * n);
    return cGeometry;
}

void CSimTrace::shape(const Geometry& g, int iPoints, double* pdShape)
{
    for (qint64 i = 0; i < iPoints; ++i) {
        double v = 0.0;
        // Each section excludes its first bound and includes its last, so neighbours never
        // overlap. The test for a positive length also prevents a division by zero.
        if (g.r > 0 && g.o < i && i <= g.o + g.r) {
            v = 0.5 - 0.5 * std::cos(s_dPi * double(i - g.o) / double(g.r));
        } else if (g.d > 0 && g.o + g.r < i && i <= g.o + g.r + g.d) {
            // The droop decays from 1 to 0.991 at its last point; the fall then runs from 0.99
            // down to 0.
            v = 1.0 + 0.01 * (std::pow(10.0, -double(i - g.o - g.r) / double(g.d)) - 1.0);
        } else if (g.f > 0 && g.o + g.r + g.d < i && i <= g.o + g.r + g.d + g.f) {
            v = 0.99 * (0.5 + 0.5 * std::cos(s_dPi * double(i - g.o - g.r - g.d) / double(g.f)));
        }
        // Ringing starts together with the rise and makes two full periods over q points, dipping
        // first. As a factor it leaves points outside the pulse at 0.
        if (g.q > 0 && g.o < i && i <= g.o + g.q) {
            const double x = double(i - g.o);
            const double q = double(g.q);
            v *= 1.0 + 0.1 * std::exp(-5.0 * x / q) * std::sin(4.0 * s_dPi * x / q + s_dPi);
        }
        pdShape[i] = v;
    }
}

void CSimTrace::draw(QtNoiseGen& cNoise, const double* pdShape, int iPoints, int iScans, double dAmplitude,
                     CDeviceZrmZ::TrcData& cData)
{
    for (int s = 0; s < iScans; ++s) {
        // The sign flips the noise and its offset from scan to scan, so the offset cancels over
        // each pair and the 3 nW base remains. A single scan keeps both, 5 nW before the random
        // part.
        const double dSign = s % 2 == 0 ? 1.0 : -1.0;
        for (int i = 0; i < iPoints; ++i) {
            const double p = cNoise.pinkGaussNoise();
            const double dSample = pdShape[i] * dAmplitude + dSign * (p * s_dNoiseScale + s_dNoiseOffset) + s_dBase;
            cData.adRandom[i] = dSample;
            // The first scan overwrites whatever the arrays held, so they need no clearing, but
            // iScans must be at least 1.
            if (s == 0) {
                cData.adAvg[i] = dSample;
                cData.adPeak[i] = dSample;
            } else {
                cData.adAvg[i] += dSample;
                cData.adPeak[i] = std::max(cData.adPeak[i], dSample);
            }
        }
    }
    for (int i = 0; i < iPoints; ++i)
        cData.adAvg[i] /= iScans;
}

void CSimTrace::analyse(const Geometry& g, int iPoints, double dTraceTime, double dOffsetTime,
                        const Levels& cLevels, CDeviceZrmZ::TrcData& cData)
{
    const double* pdAvg = cData.adAvg;
    // An all-zero geometry gives empty windows, 1 to -1, so no crossing is found.
    const qint64 iRiseFrom = g.o + 1;
    const qint64 iRiseTo = g.o + g.r - 1;
    const qint64 iFallFrom = g.o + g.r + g.d + 1;
    const qint64 iFallTo = g.o + g.r + g.d + g.f - 1;
    // Converts a point index to seconds from the trace start, without interpolating between
    // points. A missing crossing becomes NaN, which carries through the sums and differences
    // below.
    const auto t = [&](qint64 k) { return k < 0 ? s_dNaN : double(k) / iPoints * dTraceTime; };
    const double dRiseD = t(risingCrossing(pdAvg, iPoints, iRiseFrom, iRiseTo, cLevels.dDuration));
    const double dRiseL = t(risingCrossing(pdAvg, iPoints, iRiseFrom, iRiseTo, cLevels.dLow));
    const double dRiseH = t(risingCrossing(pdAvg, iPoints, iRiseFrom, iRiseTo, cLevels.dHigh));
    const double dFallD = t(fallingCrossing(pdAvg, iPoints, iFallFrom, iFallTo, cLevels.dDuration));
    const double dFallL = t(fallingCrossing(pdAvg, iPoints, iFallFrom, iFallTo, cLevels.dLow));
    const double dFallH = t(fallingCrossing(pdAvg, iPoints, iFallFrom, iFallTo, cLevels.dHigh));
    cData.dPulseWidth = dFallD - dRiseD;
    cData.dRiseTime = dRiseH - dRiseL;
    // Adding the offset makes the time relative to the pulse start: point o lies at about
    // -dOffsetTime in the trace, which gives 0.
    cData.dRiseOccurrence = dRiseD + dOffsetTime;
    // A falling edge passes the high level first, so low minus high is positive.
    cData.dFallTime = dFallL - dFallH;
    cData.dFallOccurrence = dFallD + dOffsetTime;

    // These results are not derived from the simulated trace and stay NaN.
    cData.dDutyCycle = s_dNaN;
    cData.dPulsePeriod = s_dNaN;
    cData.dRiseOvershoot = s_dNaN;
    cData.dFallOvershoot = s_dNaN;
    cData.dPulseAvg = s_dNaN;
    cData.dPulseMin = s_dNaN;
    // An empty range has no maximum to dereference.
    cData.dPulseMax = iPoints > 0 ? *std::max_element(pdAvg, pdAvg + iPoints) : s_dNaN;
    cData.dPulseTop = 0.01;
    double dBaseSum = 0.0;
    qint64 iBaseCount = 0;
    const qint64 iPulseEnd = g.o + g.r + g.d + g.f;
    for (qint64 i = 0; i < iPoints; ++i) {
        // The base is the mean of the points outside the pulse, or NaN when the pulse covers the
        // whole trace.
        if (i < g.o || i >= iPulseEnd) {
            dBaseSum += pdAvg[i];
            ++iBaseCount;
        }
    }
    cData.dPulseBase = iBaseCount > 0 ? dBaseSum / double(iBaseCount) : s_dNaN;
    cData.dRefLowLevel = cLevels.dLow;
    cData.dRefHighLevel = cLevels.dHigh;
    cData.dRefDurationLevel = cLevels.dDuration;
    cData.bEquivSampling = false;
    cData.bPulseValid = true;
}
