#pragma once

#include "CScanLogEnvelope.h"
#include "CSingleScan.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cstdint>

// A history of scans, oldest first, with the moving average, the exponential
// moving average and the maximum and minimum envelopes derived from it.
//
// The averages are updated with every addScan. An envelope is computed on its
// first request and from then on follows every addScan incrementally (only
// the points that a new or a leaving scan changes); the public caches hold it
// from a request until the next addScan, clear or trimToNewest. A scan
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
        m_uFirstSeq = 0;
        dropEnvelopes();
        resetTracking();
        meanScan = Scan();
        expAverageScan = Scan();
    }

    void addScan(const Scan& cScan)
    {
        Scan cRemoved;
        bool bRemoved = false;
        if (scans.size() >= maxScans && !scans.isEmpty()) {
            cRemoved = scans.takeFirst();
            ++m_uFirstSeq;
            bRemoved = true;
        }
        const bool bRestart = pointCount() != cScan.count();
        if (bRestart)
            clear();
        scans.append(cScan);
        // Emptied before the tracked envelopes change, so that these are not shared.
        dropEnvelopes();

        if (bRestart) {
            expAverageScan = cScan;
            meanScan = cScan;
            return;
        }
        CScanEnvelope<T>::update(envelopes(), scans, m_uFirstSeq, bRemoved ? &cRemoved : nullptr);
        updateAverages(cScan, bRemoved ? &cRemoved : nullptr);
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

    const Scan& maxHold() { return hold(maxHoldScan, m_cMax); }
    const Scan& minHold() { return hold(minHoldScan, m_cMin); }

    // The envelopes in dBm. dMinDbm, bNoPeakFix and the power conversion
    // preference take effect when the cache is next rebuilt.
    const Scan& maxHoldLog(double dMinDbm, bool bNoPeakFix)
    {
        return holdLog(maxHoldLogScan, m_cLogMax, m_cMax, m_cAbsMax, dMinDbm, bNoPeakFix);
    }
    const Scan& minHoldLog(double dMinDbm, bool bNoPeakFix)
    {
        return holdLog(minHoldLogScan, m_cLogMin, m_cMin, m_cAbsMin, dMinDbm, bNoPeakFix);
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
        resetTracking();
        maxHoldScan = cNewest;
        minHoldScan = cNewest;
    }

private:
    // The exponential average with the weights 32/33 and 1 - 32/33, and the
    // moving one over the n scans of the history, sliding (mean + (new -
    // removed) / n) once scans leave; each product and sum in float, and no
    // temporary scan.
    void updateAverages(const Scan& cScan, const Scan* pRemoved)
    {
        const int n = scans.size();
        const float fNew = float(1.0 / n);
        const int iCount = std::min({expAverageScan.count(), meanScan.count(), cScan.count()});
        T* pMean = meanScan.samples.data();
        const T* pNew = cScan.samples.constData();
        blend(expAverageScan.samples.data(), pNew, iCount, float(0.9696969696969697), float(0.030303030303030276));
        if (!pRemoved) {
            blend(pMean, pNew, iCount, float(double(n - 1) / n), fNew);
            return;
        }
        const T* pOld = pRemoved->samples.constData();
        const int iOld = std::min(iCount, pRemoved->count());
        for (int i = 0; i < iOld; ++i) {
            T& a = pMean[i];
            a.average += (pNew[i].average - pOld[i].average) * fNew;
            a.random += (pNew[i].random - pOld[i].random) * fNew;
            a.peak += (pNew[i].peak - pOld[i].peak) * fNew;
        }
    }

    // pTarget = pTarget * fOwn + pNew * fNew over iCount points.
    static void blend(T* pTarget, const T* pNew, int iCount, float fOwn, float fNew)
    {
        for (int i = 0; i < iCount; ++i) {
            T& a = pTarget[i];
            a.average = a.average * fOwn + pNew[i].average * fNew;
            a.random = a.random * fOwn + pNew[i].random * fNew;
            a.peak = a.peak * fOwn + pNew[i].peak * fNew;
        }
    }

    void dropEnvelopes()
    {
        maxHoldScan = Scan();
        minHoldScan = Scan();
        maxHoldLogScan = Scan();
        minHoldLogScan = Scan();
    }

    void resetTracking()
    {
        for (CScanEnvelope<T>* pEnvelope : envelopes())
            pEnvelope->reset();
        m_cLogMax.reset();
        m_cLogMin.reset();
    }

    std::array<CScanEnvelope<T>*, 4> envelopes() { return {{&m_cMax, &m_cMin, &m_cAbsMax, &m_cAbsMin}}; }

    const Scan& tracked(CScanEnvelope<T>& cEnvelope)
    {
        if (!cEnvelope.isActive())
            cEnvelope.build(scans, m_uFirstSeq);
        return cEnvelope.value();
    }

    const Scan& hold(Scan& cCache, CScanEnvelope<T>& cEnvelope)
    {
        if (cCache.count() != pointCount())
            cCache = tracked(cEnvelope);
        return cCache;
    }

    // The dBm envelopes follow the linear ones when clipping and the
    // magnitude envelopes otherwise.
    const Scan& holdLog(Scan& cCache, CScanLogEnvelope<T>& cLog, CScanEnvelope<T>& cByValue,
                        CScanEnvelope<T>& cByMagnitude, double dMinDbm, bool bNoPeakFix)
    {
        if (cCache.count() == pointCount())
            return cCache;
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        CScanEnvelope<T>& cSource = bClip ? cByValue : cByMagnitude;
        tracked(cSource);
        cLog.refresh(cSource, dMinDbm, bNoPeakFix, bClip);
        cCache = cLog.value();
        return cCache;
    }

    uint64_t m_uFirstSeq = 0; // number of the oldest scan; each scan added gets the next
    CScanEnvelope<T> m_cMax{CScanEnvelope<T>::ORDER_MAX};
    CScanEnvelope<T> m_cMin{CScanEnvelope<T>::ORDER_MIN};
    CScanEnvelope<T> m_cAbsMax{CScanEnvelope<T>::ORDER_ABS_MAX};
    CScanEnvelope<T> m_cAbsMin{CScanEnvelope<T>::ORDER_ABS_MIN};
    CScanLogEnvelope<T> m_cLogMax;
    CScanLogEnvelope<T> m_cLogMin;
};
