#pragma once

#include "CPrgSettings.h"

#include <QVector>

#include <algorithm>
#include <cmath>

// One trace (scan): 0 to s_iMaxPoints samples, index 0 first in time.
//
// The samples are implicitly shared, so copying a scan copies no samples until
// one copy is written. Reads outside the scan give zero samples; element-wise
// operations on scans of different lengths work over their common length.
// The sample type provides the interface of CSample.
template <typename T>
class CSingleScan
{
public:
    static constexpr int s_iMaxPoints = 10000;

    QVector<T> samples;

    CSingleScan() = default;

    // A scan of iCount points from the arrays; a missing peak or random array
    // takes the average. Empty unless 1 <= iCount <= s_iMaxPoints and
    // pdAverage is given.
    CSingleScan(int iCount, const double* pdAverage, const double* pdPeak, const double* pdRandom)
    {
        if (iCount < 1 || iCount > s_iMaxPoints || !pdAverage)
            return;
        if (!pdPeak)
            pdPeak = pdAverage;
        if (!pdRandom)
            pdRandom = pdAverage;
        samples.resize(iCount);
        T* pSample = samples.data();
        for (int i = 0; i < iCount; ++i) {
            pSample[i].setAv(pdAverage[i]);
            pSample[i].setPk(pdPeak[i]);
            pSample[i].setRnd(pdRandom[i]);
        }
    }

    int count() const { return samples.size(); }
    bool isEmpty() const { return samples.isEmpty(); }

    // Point i, or a zero sample outside the scan.
    T at(int i) const { return (i >= 0 && i < samples.size()) ? samples.at(i) : T(); }

    // Writes the average, peak and random values of points 0 to iCount - 1
    // into the arrays that are given; beyond the scan they read 0. Nothing
    // unless 1 <= iCount <= s_iMaxPoints.
    void toArrays(int iCount, double* pdAverage, double* pdPeak, double* pdRandom) const
    {
        if (iCount < 1 || iCount > s_iMaxPoints)
            return;
        for (int i = 0; i < iCount; ++i) {
            const T cSample = at(i);
            if (pdAverage)
                pdAverage[i] = cSample.valueFromIndex(0);
            if (pdPeak)
                pdPeak[i] = cSample.valueFromIndex(1);
            if (pdRandom)
                pdRandom[i] = cSample.valueFromIndex(2);
        }
    }

    // Index of the first largest value of that kind, with the value through
    // pdValue; -1 for an empty scan, which leaves *pdValue alone.
    int indexOfMax(int iKind, double* pdValue) const
    {
        if (samples.isEmpty())
            return -1;
        int iIndex = 0;
        double dMax = samples.at(0).valueFromIndex(iKind);
        for (int i = 1; i < samples.size(); ++i) {
            const double dValue = samples.at(i).valueFromIndex(iKind);
            if (dValue > dMax) {
                dMax = dValue;
                iIndex = i;
            }
        }
        if (pdValue)
            *pdValue = dMax;
        return iIndex;
    }

    // The first i from iStart on where points i and i + 1 cross dLevel; point i
    // may equal the level, point i + 1 lies strictly beyond it. -1 when none.
    int findCrossingForward(int iKind, int iStart, double dLevel) const
    {
        const int iLast = samples.size() - 1;
        // Before the start both points read as zero and cannot cross.
        for (int i = std::max(iStart, -1); i < iLast; ++i) {
            const double a = value(i, iKind);
            const double b = value(i + 1, iKind);
            if ((a >= dLevel && dLevel > b) || (a <= dLevel && dLevel < b))
                return i;
        }
        return -1;
    }

    // The first i from iStart down to 1 where points i - 1 and i cross dLevel;
    // point i may equal the level, point i - 1 lies strictly beyond it. -1 when none.
    int findCrossingBackward(int iKind, int iStart, double dLevel) const
    {
        // Beyond the end both points read as zero and cannot cross.
        for (int i = std::min(iStart, samples.size()); i >= 1; --i) {
            const double a = value(i - 1, iKind);
            const double b = value(i, iKind);
            if ((a < dLevel && dLevel <= b) || (a > dLevel && dLevel >= b))
                return i;
        }
        return -1;
    }

    // The scan converted from W to dBm, in a scratch scan that every caller
    // shares (GUI thread only); valid until the next toLog call anywhere.
    // Powers at or below zero are clipped to dMinDbm or converted by their
    // magnitude, as the program preferences say; unless bNoPeakFix, every
    // point's peak is raised to its average and random value afterwards.
    const CSingleScan& toLog(double dMinDbm, bool bNoPeakFix) const
    {
        static CSingleScan s_cScratch;
        const QVector<T> cSource = samples; // stays unconverted, also when *this is the scratch
        s_cScratch.samples = cSource;
        s_cScratch.samples.detach();
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        for (int iKind = 0; iKind < 3; ++iKind) {
            if (bClip)
                s_cScratch.convertClipped(cSource, iKind, dMinDbm);
            else
                s_cScratch.convertAbsolute(cSource, iKind, dMinDbm);
        }
        if (!bNoPeakFix) {
            for (T& cSample : s_cScratch.samples)
                cSample.fixLogPeak();
        }
        return s_cScratch;
    }

    // Copy with all three values of every point times dFactor (as a float).
    CSingleScan operator*(double dFactor) const
    {
        const float fFactor = float(dFactor);
        CSingleScan cResult(*this);
        for (T& cSample : cResult.samples) {
            cSample.average *= fFactor;
            cSample.random *= fFactor;
            cSample.peak *= fFactor;
        }
        return cResult;
    }
    CSingleScan operator+(const CSingleScan& cOther) const
    {
        CSingleScan cResult(*this);
        cResult.combine(cOther, [](T& a, const T& b) {
            a.average += b.average;
            a.random += b.random;
            a.peak += b.peak;
        });
        return cResult;
    }
    CSingleScan operator-(const CSingleScan& cOther) const
    {
        CSingleScan cResult(*this);
        cResult.combine(cOther, [](T& a, const T& b) {
            a.average -= b.average;
            a.random -= b.random;
            a.peak -= b.peak;
        });
        return cResult;
    }

    void getMax(const CSingleScan& cOther) { combine(cOther, [](T& a, const T& b) { a.getMax(b); }); }
    void getMin(const CSingleScan& cOther) { combine(cOther, [](T& a, const T& b) { a.getMin(b); }); }
    void getAbsMax(const CSingleScan& cOther) { combine(cOther, [](T& a, const T& b) { a.getAbsMax(b); }); }
    void getAbsMin(const CSingleScan& cOther) { combine(cOther, [](T& a, const T& b) { a.getAbsMin(b); }); }

    // Applies fCombine(own, other) point by point over the common length.
    template <typename TCombine>
    void combine(const CSingleScan& cOther, TCombine fCombine)
    {
        const int iCount = std::min(samples.size(), cOther.samples.size());
        if (iCount == 0)
            return;
        T* pOwn = samples.data();
        const T* pOther = cOther.samples.constData();
        for (int i = 0; i < iCount; ++i)
            fCombine(pOwn[i], pOther[i]);
    }

    // The conversions of one value, as toLog does them: dBm of the magnitude;
    // the power at or below which clipping gives dMinDbm; the clipped form; and
    // whether the absolute form converts a value itself (else it substitutes).
    static double toDbm(double dWatt) { return 10.0 * std::log10(std::fabs(dWatt)) + 30.0; }
    static double floorWatt(double dMinDbm) { return std::pow(10.0, (dMinDbm - 30.0) * 0.1); }
    static double clippedDbm(double dWatt, double dFloorW, double dMinDbm)
    {
        return dWatt <= dFloorW ? dMinDbm : toDbm(dWatt);
    }
    static bool convertsItself(double dWatt) { return std::fabs(dWatt) > 1e-12; }

private:
    double value(int i, int iKind) const { return at(i).valueFromIndex(iKind); }

    static bool isAllZero(const QVector<T>& cSource, int iKind)
    {
        return std::all_of(cSource.cbegin(), cSource.cend(),
                           [iKind](const T& cSample) { return cSample.valueFromIndex(iKind) == 0.0; });
    }

    // Powers at or below the floor of dMinDbm become dMinDbm.
    void convertClipped(const QVector<T>& cSource, int iKind, double dMinDbm)
    {
        if (isAllZero(cSource, iKind))
            return;
        const double dFloorW = floorWatt(dMinDbm);
        T* pSample = samples.data();
        for (int i = 0; i < cSource.size(); ++i)
            pSample[i].setFromIndex(iKind, clippedDbm(cSource.at(i).valueFromIndex(iKind), dFloorW, dMinDbm));
    }

    // Powers are converted by their magnitude; one of at most 1e-12 W takes
    // the dBm of the nearest later point above that, else of the nearest
    // earlier one, else dMinDbm.
    void convertAbsolute(const QVector<T>& cSource, int iKind, double dMinDbm)
    {
        if (isAllZero(cSource, iKind))
            return;
        const auto bUsable = [&](int j) { return convertsItself(cSource.at(j).valueFromIndex(iKind)); };
        const int iCount = cSource.size();
        T* pSample = samples.data();
        int iEarlier = -1; // last usable point before i
        int iLater = -1;   // first usable point after i, once searched
        for (int i = 0; i < iCount; ++i) {
            double y;
            if (bUsable(i)) {
                y = toDbm(cSource.at(i).valueFromIndex(iKind));
                iEarlier = i;
            } else {
                if (iLater <= i) {
                    iLater = i + 1;
                    while (iLater < iCount && !bUsable(iLater))
                        ++iLater;
                }
                const int iSubstitute = iLater < iCount ? iLater : iEarlier;
                y = iSubstitute >= 0 ? toDbm(cSource.at(iSubstitute).valueFromIndex(iKind)) : dMinDbm;
            }
            pSample[i].setFromIndex(iKind, y);
        }
    }
};
