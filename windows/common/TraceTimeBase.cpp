#include "TraceTimeBase.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace TraceTimeBase {

namespace {

constexpr double dMs = 1e-3;
constexpr double dUs = 1e-6;
constexpr double dNs = 1e-9;

// Whole nanoseconds, halves away from zero.
long long nanoseconds(double dTime)
{
    return std::llround(dTime / dNs);
}

// The unit in which a time per division is stepped; the comparisons in
// whole nanoseconds, so that 1 ms read back as 0.99999999999 ms is still 1 ms.
double unitOf(double dDiv)
{
    const long long lDiv = nanoseconds(dDiv);
    if (lDiv >= 1000000)
        return dMs;
    return lDiv < 1000 ? dNs : dUs;
}

// Multiples of the unit: dDiv / unit rounded half up.
long long multiplesOf(double dDiv, double dUnit)
{
    return static_cast<long long>(dDiv / dUnit + 0.5);
}

// x snapped to the whole number it lies within a rounding of (1e-10 of its
// size, at least 1e-10), else moved by fRound (floor or ceil) to the grid. A
// trigger a second early is a million divisions of 1 us away, where the
// rounding of a product is some 1e-10.
double snapped(double x, double (*fRound)(double))
{
    const double dNearest = std::round(x);
    return std::fabs(x - dNearest) < 1e-10 * std::max(1.0, std::fabs(x)) ? dNearest : fRound(x);
}

const char* const pszValueCorrected = "Limit reached. Value corrected.";

} // namespace

Step faster(double dDiv, double dMinTraceTime)
{
    Step cStep;
    cStep.dDiv = dDiv;
    const long long lTrace = nanoseconds(iDivisions * dDiv);
    const long long lShortest = nanoseconds(dMinTraceTime);
    if (lTrace == lShortest) {
        cStep.sMessage = QStringLiteral("Lower limit reached.");
        return cStep;
    }
    cStep.bApply = true;
    if (lTrace < lShortest) {
        cStep.sMessage = QStringLiteral("Below limit. Correcting...");
        cStep.dDiv = dMinTraceTime / iDivisions;
        return cStep;
    }
    const double dUnit = unitOf(dDiv);
    const long long m = multiplesOf(dDiv, dUnit);
    double dNew;
    if (m == 0)
        dNew = 0.0;
    else if (m == 1)
        dNew = dUnit == dNs ? dNs : 500.0 * dUnit / 1000.0;
    else if (m == 2)
        dNew = dUnit;
    else if (m <= 5)
        dNew = 2.0 * dUnit;
    else if (m <= 10)
        dNew = 5.0 * dUnit;
    else if (m <= 20)
        dNew = 10.0 * dUnit;
    else if (m <= 50)
        dNew = 20.0 * dUnit;
    else if (m <= 100)
        dNew = 50.0 * dUnit;
    else if (m <= 200)
        dNew = 100.0 * dUnit;
    else if (m <= 500)
        dNew = 200.0 * dUnit;
    else if (m <= 1000)
        dNew = 500.0 * dUnit;
    else
        dNew = double(m) * dUnit;
    cStep.dDiv = dNew;
    return cStep;
}

Step slower(double dDiv)
{
    Step cStep;
    cStep.dDiv = dDiv;
    if (nanoseconds(iDivisions * dDiv) >= nanoseconds(dLongestTrace)) {
        cStep.sMessage = QCoreApplication::translate("TraceTimeBase", "Limit reached.");
        return cStep;
    }
    cStep.bApply = true;
    const double dUnit = unitOf(dDiv);
    const long long m = multiplesOf(dDiv, dUnit);
    double dNew;
    if (m == 0)
        dNew = 0.0;
    else if (m >= 500)
        dNew = 1000.0 * dUnit;
    else if (m == 1)
        dNew = 2.0 * dUnit;
    else if (m <= 4)
        dNew = 5.0 * dUnit;
    else if (m <= 9)
        dNew = 10.0 * dUnit;
    else if (m <= 19)
        dNew = 20.0 * dUnit;
    else if (m <= 49)
        dNew = 50.0 * dUnit;
    else if (m <= 99)
        dNew = 100.0 * dUnit;
    else if (m <= 199)
        dNew = 200.0 * dUnit;
    else
        dNew = 500.0 * dUnit;
    cStep.dDiv = dNew;
    return cStep;
}

// The new start (offset time) is computed in divisions; the trigger
// position is its negative.
Position left(double dDiv, double dTrigPos)
{
    Position cPos;
    double dStart = snapped(1.0 - dTrigPos / dDiv, std::floor) * dDiv;
    if (nanoseconds(dStart) > nanoseconds(-dEarliestTrigPos)) {
        cPos.sMessage = QLatin1String(pszValueCorrected);
        dStart = -dEarliestTrigPos;
    }
    cPos.dTrigPos = -dStart;
    return cPos;
}

Position right(double dDiv, double dTrigPos, double dMinOfs)
{
    Position cPos;
    double dStart = snapped(-dTrigPos / dDiv - 1.0, std::ceil) * dDiv;
    if (nanoseconds(dMinOfs) > nanoseconds(dStart)) {
        cPos.sMessage = QLatin1String(pszValueCorrected);
        dStart = dMinOfs;
    }
    cPos.dTrigPos = -dStart;
    return cPos;
}

Span zoomed(double dStart, double dStop)
{
    Span cSpan;
    const long long lLength = static_cast<long long>(std::floor((dStop - dStart) / dNs + 0.5));
    if (lLength <= 0)
        return cSpan;
    // A start a rounding error short of a whole nanosecond is that nanosecond.
    const double dStartNs = dStart / dNs;
    const double dCut = std::trunc(dStartNs + (dStartNs < 0 ? -1e-6 : 1e-6));
    cSpan.dDiv = double(lLength) * dNs / iDivisions;
    cSpan.dTrigPos = -dCut * dNs;
    cSpan.bValid = true;
    return cSpan;
}

} // namespace TraceTimeBase
