#pragma once

#include "CSingleScan.h"

#include <QList>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// One envelope (maximum, minimum or their magnitude forms) of a scan history,
// kept up to date scan by scan.
//
// The result equals merging the history newest first with the sample's
// strict comparison: per field the best value, on a tie the newest one, and
// NaN while the newest scan holds NaN there. Each field remembers the scan that
// holds it (by the sequence number the history gives its scans), so a scan
// that leaves the history costs a new merge only of the points it held. The
// points whose values changed are collected for the dBm conversion.
template <typename T>
class CScanEnvelope
{
public:
    typedef CSingleScan<T> Scan;

    enum EOrder { ORDER_MAX, ORDER_MIN, ORDER_ABS_MAX, ORDER_ABS_MIN };

    explicit CScanEnvelope(EOrder eOrder) : m_eOrder(eOrder) {}

    bool isActive() const { return m_bActive; }
    const Scan& value() const { return m_cValue; }

    // Forgets the envelope until the next build.
    void reset()
    {
        m_bActive = false;
        m_cValue = Scan();
        m_aHolder.clear();
        m_bAllChanged = true;
        m_aChanged.clear();
        m_aIsChanged.clear();
    }

    // Merges the whole history; cScans holds sequence numbers uFirstSeq on.
    void build(const QList<Scan>& cScans, uint32_t uFirstSeq)
    {
        m_bActive = true;
        const int iCount = cScans.isEmpty() ? 0 : cScans.last().count();
        m_cValue.samples.resize(iCount);
        m_aHolder.assign(size_t(iCount) * 3, 0);
        m_aIsChanged.assign(size_t(iCount), 0);
        m_aChanged.clear();
        m_bAllChanged = true;
        std::vector<int> aAll(static_cast<size_t>(iCount));
        for (int j = 0; j < iCount; ++j)
            aAll[size_t(j)] = j;
        remerge(cScans, uFirstSeq, aAll, false);
    }

    // After the history received its newest scan (last in cScans) and, when
    // bRemoved, lost the scan numbered uFirstSeq - 1.
    void update(const QList<Scan>& cScans, uint32_t uFirstSeq, bool bRemoved)
    {
        switch (m_eOrder) {
        case ORDER_MAX: step(cScans, uFirstSeq, bRemoved, [](float a, float b) { return b > a; }); break;
        case ORDER_MIN: step(cScans, uFirstSeq, bRemoved, [](float a, float b) { return b < a; }); break;
        case ORDER_ABS_MAX:
            step(cScans, uFirstSeq, bRemoved, [](float a, float b) { return std::fabs(b) > std::fabs(a); });
            break;
        case ORDER_ABS_MIN:
            step(cScans, uFirstSeq, bRemoved, [](float a, float b) { return std::fabs(b) < std::fabs(a); });
            break;
        }
    }

    // The points changed since the last call (all of them after a build or
    // when too many changed); clears the record.
    bool takeChanged(std::vector<int>& aChanged)
    {
        const bool bAll = m_bAllChanged;
        aChanged.swap(m_aChanged);
        m_aChanged.clear();
        std::fill(m_aIsChanged.begin(), m_aIsChanged.end(), char(0));
        m_bAllChanged = false;
        return bAll;
    }

private:
    static float& field(T& cSample, int f) { return f == 0 ? cSample.average : f == 1 ? cSample.random : cSample.peak; }
    static float field(const T& cSample, int f)
    {
        return f == 0 ? cSample.average : f == 1 ? cSample.random : cSample.peak;
    }
    static bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    void noteChanged(int j)
    {
        if (m_bAllChanged || m_aIsChanged[size_t(j)])
            return;
        m_aIsChanged[size_t(j)] = 1;
        m_aChanged.push_back(j);
        // Past an eighth of the points a full conversion is cheaper.
        if (m_aChanged.size() * 8 > m_aIsChanged.size()) {
            m_bAllChanged = true;
            m_aChanged.clear();
        }
    }

    template <typename TBetter>
    void step(const QList<Scan>& cScans, uint32_t uFirstSeq, bool bRemoved, TBetter bBetter)
    {
        const Scan& cNew = cScans.last();
        const uint32_t uNewSeq = uFirstSeq + uint32_t(cScans.size() - 1);
        const uint32_t uRemovedSeq = uFirstSeq - 1;
        const int iCount = m_cValue.count();
        const T* pNew = cNew.samples.constData();
        T* pValue = m_cValue.samples.data();
        uint32_t* pHolder = m_aHolder.data();
        std::vector<int> aRemerge;
        for (int j = 0; j < iCount; ++j) {
            bool bRemerge = false;
            bool bChanged = false;
            for (int f = 0; f < 3; ++f) {
                const float x = field(pNew[j], f);
                float& v = field(pValue[j], f);
                uint32_t& h = pHolder[3 * j + f];
                bool bTake;
                if (std::isnan(x))
                    bTake = true;
                else if (std::isnan(v) || (bRemoved && h == uRemovedSeq)) {
                    // The merge of the scans behind the new one is unknown here;
                    // only a new value at least as good as the old best decides.
                    bTake = !std::isnan(v) && !bBetter(x, v);
                    bRemerge = bRemerge || !bTake;
                } else
                    bTake = !bBetter(x, v);
                if (bTake) {
                    bChanged = bChanged || !sameBits(x, v);
                    v = x;
                    h = uNewSeq;
                }
            }
            if (bChanged)
                noteChanged(j);
            if (bRemerge)
                aRemerge.push_back(j);
        }
        if (!aRemerge.empty())
            remerge(cScans, uFirstSeq, aRemerge, true);
    }

    // Merges the points aPoints over the whole history, newest first.
    void remerge(const QList<Scan>& cScans, uint32_t uFirstSeq, const std::vector<int>& aPoints, bool bNote)
    {
        switch (m_eOrder) {
        case ORDER_MAX: merge(cScans, uFirstSeq, aPoints, bNote, [](T& a, const T& b) { a.getMax(b); }); break;
        case ORDER_MIN: merge(cScans, uFirstSeq, aPoints, bNote, [](T& a, const T& b) { a.getMin(b); }); break;
        case ORDER_ABS_MAX:
            merge(cScans, uFirstSeq, aPoints, bNote, [](T& a, const T& b) { a.getAbsMax(b); });
            break;
        case ORDER_ABS_MIN:
            merge(cScans, uFirstSeq, aPoints, bNote, [](T& a, const T& b) { a.getAbsMin(b); });
            break;
        }
    }

    template <typename TMerge>
    void merge(const QList<Scan>& cScans, uint32_t uFirstSeq, const std::vector<int>& aPoints, bool bNote,
               TMerge fMerge)
    {
        if (cScans.isEmpty())
            return;
        T* pValue = m_cValue.samples.data();
        uint32_t* pHolder = m_aHolder.data();
        std::vector<T> aBefore;
        if (bNote) {
            aBefore.reserve(aPoints.size());
            for (int j : aPoints)
                aBefore.push_back(pValue[j]);
        }
        const uint32_t uNewSeq = uFirstSeq + uint32_t(cScans.size() - 1);
        const T* pNewest = cScans.last().samples.constData();
        for (int j : aPoints) {
            pValue[j] = pNewest[j];
            for (int f = 0; f < 3; ++f)
                pHolder[3 * j + f] = uNewSeq;
        }
        for (int i = cScans.size() - 2; i >= 0; --i) {
            const T* pOlder = cScans.at(i).samples.constData();
            const int iOlderCount = cScans.at(i).count();
            const uint32_t uSeq = uFirstSeq + uint32_t(i);
            for (int j : aPoints) {
                if (j >= iOlderCount) // over the common length only
                    continue;
                const T cOld = pValue[j];
                fMerge(pValue[j], pOlder[j]);
                for (int f = 0; f < 3; ++f) {
                    if (!sameBits(field(cOld, f), field(pValue[j], f)))
                        pHolder[3 * j + f] = uSeq;
                }
            }
        }
        if (bNote) {
            for (size_t k = 0; k < aPoints.size(); ++k) {
                const int j = aPoints[k];
                for (int f = 0; f < 3; ++f) {
                    if (!sameBits(field(aBefore[k], f), field(pValue[j], f))) {
                        noteChanged(j);
                        break;
                    }
                }
            }
        }
    }

    EOrder m_eOrder;
    bool m_bActive = false;
    Scan m_cValue;
    std::vector<uint32_t> m_aHolder;   // per point and field: the holding scan's number
    bool m_bAllChanged = true;
    std::vector<int> m_aChanged;       // points changed since takeChanged
    std::vector<char> m_aIsChanged;    // per point: listed in m_aChanged
};
