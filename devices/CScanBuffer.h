#pragma once

#include "CSingleScan.h"

#include <QList>

// A history of scans, oldest first, with the moving average, the exponential
// moving average and the maximum and minimum envelopes derived from it.
//
// The averages are updated with every addScan; the envelopes are computed on
// request (all four in one pass over the history) and cached until the next
// addScan, clear or trimToNewest. A scan
// whose point count differs from the history's restarts the buffer. References
// returned by the buffer stay valid until the next addScan, clear or trimToNewest.
template <typename T>
class CScanBuffer
{
public:
    typedef CSingleScan<T> Scan;

    int maxScans = 256;            // scans kept; at least 1
    QList<Scan> scans;             // oldest first
    Scan maxHoldScan;              // cached element-wise maximum (W)
    Scan minHoldScan;              // cached element-wise minimum (W)
    Scan maxHoldLogScan;           // cached maximum envelope (dBm)
    Scan minHoldLogScan;           // cached minimum envelope (dBm)
    Scan meanScan;                 // arithmetic mean of the history (W)
    Scan expAverageScan;           // exponential moving average (W)

    void clear()
    {
        scans.clear();
        dropEnvelopes();
        meanScan = Scan();
        expAverageScan = Scan();
    }

    void addScan(const Scan& cScan)
    {
        Scan cRemoved;
        bool bRemoved = false;
        if (scans.size() >= maxScans && !scans.isEmpty()) {
            cRemoved = scans.takeFirst();
            bRemoved = true;
        }
        const bool bRestart = pointCount() != cScan.count();
        if (bRestart)
            clear();
        scans.append(cScan);
        dropEnvelopes();

        if (bRestart) {
            expAverageScan = cScan;
            meanScan = cScan;
            return;
        }
        // The weights of the exponential average: 32/33 and 1 - 32/33.
        blend(expAverageScan, float(0.9696969696969697), cScan, float(0.030303030303030276));

        const int n = scans.size();
        const float fNew = float(1.0 / n);
        if (bRemoved) {
            // Sliding mean over the last n scans: mean + (new - removed) / n.
            meanScan.combine(cScan - cRemoved, [fNew](T& a, const T& d) {
                a.average += d.average * fNew;
                a.random += d.random * fNew;
                a.peak += d.peak * fNew;
            });
        } else {
            blend(meanScan, float(double(n - 1) / n), cScan, fNew);
        }
    }

    // Point count of the history (that of the oldest scan); 0 when empty.
    int pointCount() const { return scans.isEmpty() ? 0 : scans.first().count(); }

    // The i-th scan counted back from the newest (0 = newest); a shared empty
    // scan for an index outside the history.
    const Scan& at(int i) const
    {
        static const Scan s_cEmpty;
        if (i < 0 || i >= scans.size())
            return s_cEmpty;
        return scans.at(scans.size() - 1 - i);
    }

    const Scan& maxHold() { return hold(maxHoldScan); }
    const Scan& minHold() { return hold(minHoldScan); }

    // The envelopes in dBm. dMinDbm, bNoPeakFix and the power conversion
    // preference take effect when the cache is next rebuilt.
    const Scan& maxHoldLog(double dMinDbm, bool bNoPeakFix)
    {
        return holdLog(maxHoldLogScan, m_cLogMax, dMinDbm, bNoPeakFix);
    }
    const Scan& minHoldLog(double dMinDbm, bool bNoPeakFix)
    {
        return holdLog(minHoldLogScan, m_cLogMin, dMinDbm, bNoPeakFix);
    }

    // Keeps only the newest scan and restarts the derived scans from it.
    void trimToNewest()
    {
        while (scans.size() >= 2)
            scans.removeFirst();
        const Scan cNewest = at(0);
        meanScan = cNewest;
        expAverageScan = cNewest;
        dropEnvelopes();
        maxHoldScan = cNewest;
        minHoldScan = cNewest;
    }

private:
    // cTarget = cTarget * fOwn + cScan * fNew, each product and the sum in
    // float; points beyond cScan are only scaled.
    static void blend(Scan& cTarget, float fOwn, const Scan& cScan, float fNew)
    {
        const int iCommon = std::min(cTarget.count(), cScan.count());
        T* pOwn = cTarget.samples.data();
        const T* pNew = cScan.samples.constData();
        for (int i = 0; i < cTarget.count(); ++i) {
            T& a = pOwn[i];
            if (i < iCommon) {
                const T& b = pNew[i];
                a.average = a.average * fOwn + b.average * fNew;
                a.random = a.random * fOwn + b.random * fNew;
                a.peak = a.peak * fOwn + b.peak * fNew;
            } else {
                a.average *= fOwn;
                a.random *= fOwn;
                a.peak *= fOwn;
            }
        }
    }

    void dropEnvelopes()
    {
        maxHoldScan = Scan();
        minHoldScan = Scan();
        maxHoldLogScan = Scan();
        minHoldLogScan = Scan();
        m_cLogMax = Scan();
        m_cLogMin = Scan();
    }

    const Scan& hold(const Scan& cCache)
    {
        if (cCache.count() != pointCount())
            mergeHistory();
        return cCache;
    }

    const Scan& holdLog(Scan& cCache, const Scan& cLinear, double dMinDbm, bool bNoPeakFix)
    {
        if (cCache.count() == pointCount())
            return cCache;
        if (cLinear.count() != pointCount())
            mergeHistory();
        cCache = cLinear.toLog(dMinDbm, bNoPeakFix);
        return cCache;
    }

    // All four envelopes in one pass over the history, newest scan first: the
    // history is far larger than the caches, so it is read once. The dBm
    // envelopes merge by value when clipping and by magnitude otherwise.
    void mergeHistory()
    {
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        Scan cMax = at(0);
        Scan cMin = at(0);
        Scan cAbsMax = bClip ? Scan() : at(0);
        Scan cAbsMin = bClip ? Scan() : at(0);
        const int iCount = cMax.count();
        T* pMax = cMax.samples.data();
        T* pMin = cMin.samples.data();
        T* pAbsMax = bClip ? nullptr : cAbsMax.samples.data();
        T* pAbsMin = bClip ? nullptr : cAbsMin.samples.data();
        for (int i = 1; i < scans.size(); ++i) {
            const Scan& cOlder = at(i);
            const T* pOlder = cOlder.samples.constData();
            const int iCommon = std::min(iCount, cOlder.count());
            for (int j = 0; j < iCommon; ++j) {
                pMax[j].getMax(pOlder[j]);
                pMin[j].getMin(pOlder[j]);
            }
            if (!bClip) {
                for (int j = 0; j < iCommon; ++j) {
                    pAbsMax[j].getAbsMax(pOlder[j]);
                    pAbsMin[j].getAbsMin(pOlder[j]);
                }
            }
        }
        maxHoldScan = cMax;
        minHoldScan = cMin;
        m_cLogMax = bClip ? cMax : cAbsMax;
        m_cLogMin = bClip ? cMin : cAbsMin;
    }

    // The history merged for the dBm envelopes, in W.
    Scan m_cLogMax;
    Scan m_cLogMin;
};
