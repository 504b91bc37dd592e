#pragma once

#include "CScanLogEnvelope.h"
#include "CSingleScan.h"
#include "ScanAverageRows.h"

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
// from a request until the next addScan, clear or trimToNewest. While no scan
// of the history holds a negative value, the magnitude envelopes that the dBm
// forms use are the plain ones and are not followed apart. A scan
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
        m_uNegativeEnd = 0;
        m_bNegativeKnown = true;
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

        // Negative values are sought while an envelope follows the scans,
        // else in the history when they are next asked about.
        const std::array<CScanEnvelope<T>*, 4> apEnvelopes = envelopes();
        const bool bTracking = std::any_of(apEnvelopes.begin(), apEnvelopes.end(),
                                           [](const CScanEnvelope<T>* p) { return p->isActive(); });
        bool bNegative = false;
        if (bRestart) {
            expAverageScan = cScan;
            meanScan = cScan;
            bNegative = bTracking && EnvelopeRows::anyNegative(floats(cScan), size_t(cScan.count()) * 3);
        } else {
            const Scan* pRemoved = bRemoved ? &cRemoved : nullptr;
            bNegative = CScanEnvelope<T>::update(apEnvelopes, scans, m_uFirstSeq, pRemoved, [&](int iBegin, int iEnd) {
                updateAverages(cScan, pRemoved, iBegin, iEnd);
            });
        }
        m_bNegativeKnown = m_bNegativeKnown && bTracking;
        if (bNegative)
            m_uNegativeEnd = m_uFirstSeq + uint64_t(scans.size());
        // Without negative values the magnitude envelopes are the plain ones.
        if (bTracking && !hasNegatives()) {
            for (CScanEnvelope<T>* pEnvelope : {&m_cAbsMax, &m_cAbsMin}) {
                if (pEnvelope->isActive())
                    pEnvelope->reset();
            }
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
        while (scans.size() >= 2) {
            scans.removeFirst();
            ++m_uFirstSeq;
        }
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
    // temporary scan. Points iBegin to iEnd - 1, while the envelopes hold
    // them in cache; all values of a sample alike, so as rows of floats.
    void updateAverages(const Scan& cScan, const Scan* pRemoved, int iBegin, int iEnd)
    {
        static_assert(sizeof(T) == 3 * sizeof(float), "a sample is three floats");
        const int n = scans.size();
        const float fNew = float(1.0 / n);
        const float fExpOwn = float(0.9696969696969697);
        const float fExpNew = float(0.030303030303030276);
        const int iCount = std::min({iEnd, expAverageScan.count(), meanScan.count(), cScan.count()});
        float* pExp = floats(expAverageScan);
        float* pMean = floats(meanScan);
        const float* pNew = floats(cScan);
        const ScanAverageRows::ExpWeights cExp{fExpOwn, fExpNew};
        const size_t uBegin = size_t(iBegin) * 3;
        const size_t uEnd = size_t(std::max(iCount, iBegin)) * 3;
        size_t uMeanEnd = uEnd;
        if (pRemoved) {
            uMeanEnd = std::max(uBegin, std::min(uEnd, size_t(pRemoved->count()) * 3));
            ScanAverageRows::slide(pExp, pMean, pNew, floats(*pRemoved), cExp, fNew, uBegin, uMeanEnd);
        } else {
            ScanAverageRows::grow(pExp, pMean, pNew, cExp, float(double(n - 1) / n), fNew, uBegin, uEnd);
        }
        ScanAverageRows::expOnly(pExp, pNew, cExp, uMeanEnd, uEnd);
    }

    static float* floats(Scan& cScan) { return reinterpret_cast<float*>(cScan.samples.data()); }
    static const float* floats(const Scan& cScan) { return reinterpret_cast<const float*>(cScan.samples.constData()); }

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

    // Whether a scan of the history holds a value below zero.
    bool hasNegatives()
    {
        if (!m_bNegativeKnown) {
            m_uNegativeEnd = 0;
            for (int i = scans.size(); i-- > 0 && m_uNegativeEnd == 0;) {
                if (EnvelopeRows::anyNegative(floats(scans.at(i)), size_t(scans.at(i).count()) * 3))
                    m_uNegativeEnd = m_uFirstSeq + uint64_t(i) + 1;
            }
            m_bNegativeKnown = true;
        }
        return m_uNegativeEnd > m_uFirstSeq;
    }

    // The dBm envelopes follow the linear ones when clipping or while the
    // history holds no negative value, and the magnitude envelopes otherwise.
    const Scan& holdLog(Scan& cCache, CScanLogEnvelope<T>& cLog, CScanEnvelope<T>& cByValue,
                        CScanEnvelope<T>& cByMagnitude, double dMinDbm, bool bNoPeakFix)
    {
        if (cCache.count() == pointCount())
            return cCache;
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        CScanEnvelope<T>& cSource = bClip || !hasNegatives() ? cByValue : cByMagnitude;
        tracked(cSource);
        cLog.refresh(cSource, dMinDbm, bNoPeakFix, bClip);
        cCache = cLog.value();
        return cCache;
    }

    uint64_t m_uFirstSeq = 0;    // number of the oldest scan; each scan added gets the next
    uint64_t m_uNegativeEnd = 0; // one past the number of the newest scan with a negative value, else 0
    bool m_bNegativeKnown = true; // else m_uNegativeEnd is to be sought
    CScanEnvelope<T> m_cMax{EnvelopeRows::ORDER_MAX};
    CScanEnvelope<T> m_cMin{EnvelopeRows::ORDER_MIN};
    CScanEnvelope<T> m_cAbsMax{EnvelopeRows::ORDER_ABS_MAX};
    CScanEnvelope<T> m_cAbsMin{EnvelopeRows::ORDER_ABS_MIN};
    CScanLogEnvelope<T> m_cLogMax;
    CScanLogEnvelope<T> m_cLogMin;
};
