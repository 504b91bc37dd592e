#pragma once

#include "CSingleScan.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <vector>

// One envelope (maximum, minimum or their magnitude forms) of a scan history,
// kept up to date scan by scan.
//
// The result equals merging the history newest first with the sample's
// strict comparison: per value the best one, on a tie the newest, and NaN
// while the newest scan holds NaN there. The values of all samples are
// handled as one row of floats.
//
// A new scan is compared with the envelope; only where it is worse and the
// envelope's value may have been held by the scan that leaves, or where the
// newest scan held NaN, is the best of the rest sought. For that the history
// is cut into blocks of s_iBlock scans (by sequence number): the newest
// block so far and every complete block between it and the oldest keep
// their merged values, so a search reads those merges and only the scans of
// the oldest block directly. The points whose values changed are collected
// for the dBm conversion.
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
        m_aNewest.clear();
        m_cFront.clear();
        m_cBack.clear();
        m_aBack.clear();
        m_bAllChanged = true;
        m_aChanged.clear();
        m_aIsChanged.clear();
    }

    // Merges the whole history; cScans holds sequence numbers uFirstSeq on.
    void build(const QList<Scan>& cScans, uint64_t uFirstSeq)
    {
        reset();
        m_bActive = true;
        const int iPoints = cScans.isEmpty() ? 0 : cScans.last().count();
        m_cValue.samples.resize(iPoints);
        m_aIsChanged.assign(size_t(iPoints), 0);
        if (cScans.isEmpty())
            return;
        m_uFirst = uFirstSeq;
        m_uLast = uFirstSeq + uint64_t(cScans.size() - 1);
        const size_t uCount = floatCount();
        const uint64_t uNewestStart = m_uLast / s_iBlock * s_iBlock;
        const uint64_t uOldestEnd = m_uFirst / s_iBlock * s_iBlock + s_iBlock; // one past the oldest block
        if (uNewestStart > m_uFirst) {
            m_aNewest = aggregate(cScans, uNewestStart, m_uLast);
            for (uint64_t uBlock = uOldestEnd; uBlock < uNewestStart; uBlock += s_iBlock)
                pushBlock(aggregate(cScans, uBlock, uBlock + s_iBlock - 1));
        }
        // The scans that no kept merge covers, followed by the merges.
        const uint64_t uDirectEnd = uNewestStart > m_uFirst ? std::min(uOldestEnd, uNewestStart) - 1 : m_uLast;
        std::vector<float> aAll = aggregate(cScans, m_uFirst, uDirectEnd);
        if (m_aNewest.empty()) {
            m_aNewest = aAll;
        } else {
            std::vector<float> aNewer = m_aNewest;
            if (!m_aBack.empty())
                combineInto(aNewer, m_aBack);
            combineInto(aNewer, aAll);
            aAll.swap(aNewer);
        }
        const float* pNewest = floats(cScans.last());
        float* pValue = floats(m_cValue);
        for (size_t q = 0; q < uCount; ++q)
            pValue[q] = std::isnan(pNewest[q]) ? pNewest[q] : aAll[q];
    }

    // After the history received its newest scan (last in cScans) and, when
    // pRemoved is given, lost that scan, which was numbered uFirstSeq - 1:
    // brings the active envelopes up to date. They go through the scans
    // together, chunk by chunk, so that the new and the leaving scan are read once.
    template <size_t N>
    static void update(const std::array<CScanEnvelope*, N>& apEnvelopes, const QList<Scan>& cScans,
                       uint64_t uFirstSeq, const Scan* pRemoved)
    {
        std::array<CScanEnvelope*, N> apStep{};
        size_t uSteps = 0;
        for (CScanEnvelope* pEnvelope : apEnvelopes) {
            if (pEnvelope->isActive() && pEnvelope->prepare(cScans, uFirstSeq, pRemoved))
                apStep[uSteps++] = pEnvelope;
        }
        if (uSteps == 0)
            return;
        const float* pNew = floats(cScans.last());
        // Where the new value is not taken it differs from the envelope's, so
        // without a leaving scan the new one stands in and never matches.
        const float* pOld = pRemoved ? floats(*pRemoved) : pNew;
        const bool bNewBlock = apStep[0]->m_uLast % s_iBlock == 0;
        const size_t uCount = apStep[0]->floatCount();
        const size_t uChunk = size_t(s_iChunk) * 3;
        for (size_t uBegin = 0; uBegin < uCount; uBegin += uChunk) {
            const size_t uEnd = std::min(uCount, uBegin + uChunk);
            for (size_t i = 0; i < uSteps; ++i)
                apStep[i]->step(pNew, pOld, bNewBlock, uBegin, uEnd);
        }
        for (size_t i = 0; i < uSteps; ++i) {
            if (!apStep[i]->m_aSearch.empty())
                apStep[i]->search(cScans);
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
    static constexpr uint64_t s_iBlock = 16;
    static constexpr int s_iChunk = 16; // points tested together for a change or a search

    static_assert(sizeof(T) == 3 * sizeof(float), "a sample is three floats");

    // The orders as keys compared with >: the better value has the greater key.
    struct KeyMax { static float key(float x) { return x; } };
    struct KeyMin { static float key(float x) { return -x; } };
    struct KeyAbsMax { static float key(float x) { return std::fabs(x); } };
    struct KeyAbsMin { static float key(float x) { return -std::fabs(x); } };

    static uint32_t bits(float x)
    {
        uint32_t u;
        std::memcpy(&u, &x, sizeof u);
        return u;
    }
    static const float* floats(const Scan& cScan) { return reinterpret_cast<const float*>(cScan.samples.constData()); }
    static float* floats(Scan& cScan) { return reinterpret_cast<float*>(cScan.samples.data()); }
    static uint64_t block(uint64_t uSeq) { return uSeq / s_iBlock; }

    size_t floatCount() const { return size_t(m_cValue.count()) * 3; }

    // The better of a newer and an older value, NaN counting as none: the
    // older one only where it is strictly better or the newer one is NaN.
    // (Written without branches, so that the loops over rows vectorise.)
    template <typename K>
    static float better(float fNewer, float fOlder)
    {
        return ((K::key(fOlder) > K::key(fNewer)) | (fNewer != fNewer)) ? fOlder : fNewer;
    }

    // pTarget = the better of pTarget and pOther, value by value; pTarget is
    // the newer unless bOtherNewer.
    template <typename K>
    static void combineRow(float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
    {
        if (bOtherNewer) {
            for (size_t q = 0; q < uCount; ++q)
                pTarget[q] = better<K>(pOther[q], pTarget[q]);
        } else {
            for (size_t q = 0; q < uCount; ++q)
                pTarget[q] = better<K>(pTarget[q], pOther[q]);
        }
    }

    // The same in this envelope's order.
    void combineInto(float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer = false) const
    {
        switch (m_eOrder) {
        case ORDER_MAX: combineRow<KeyMax>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_MIN: combineRow<KeyMin>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_ABS_MAX: combineRow<KeyAbsMax>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_ABS_MIN: combineRow<KeyAbsMin>(pTarget, pOther, uCount, bOtherNewer); break;
        }
    }
    void combineInto(std::vector<float>& aNewer, const std::vector<float>& aOlder) const
    {
        combineInto(aNewer.data(), aOlder.data(), aNewer.size());
    }

    // The merge of the scans numbered uFrom to uTo (both in the history),
    // NaN counting as none; an older scan counts over the common length.
    std::vector<float> aggregate(const QList<Scan>& cScans, uint64_t uFrom, uint64_t uTo) const
    {
        const size_t uCount = floatCount();
        const Scan& cNewest = cScans.at(int(uTo - m_uFirst));
        std::vector<float> aResult(uCount, std::numeric_limits<float>::quiet_NaN());
        std::copy_n(floats(cNewest), std::min(uCount, size_t(cNewest.count()) * 3), aResult.begin());
        for (uint64_t uSeq = uTo; uSeq-- > uFrom;) {
            const Scan& cOlder = cScans.at(int(uSeq - m_uFirst));
            combineInto(aResult.data(), floats(cOlder), std::min(uCount, size_t(cOlder.count()) * 3));
        }
        return aResult;
    }

    // The complete blocks between the oldest and the newest form a queue kept
    // as two groups: the older group holds for each block the merge of it and
    // all newer blocks of the group, the newer group its blocks' own merges
    // and their merge. When the older group runs out, the newer one becomes it.
    void pushBlock(std::vector<float> aBlock)
    {
        if (m_cBack.empty())
            m_aBack = aBlock;
        else
            combineInto(m_aBack.data(), aBlock.data(), m_aBack.size(), true);
        m_cBack.push_back(std::move(aBlock));
    }

    void popBlock()
    {
        if (m_cFront.empty()) {
            for (size_t i = m_cBack.size(); i-- > 1;)
                combineInto(m_cBack[i - 1].data(), m_cBack[i].data(), m_cBack[i].size(), true);
            for (std::vector<float>& aBlock : m_cBack)
                m_cFront.push_back(std::move(aBlock));
            m_cBack.clear();
            m_aBack.clear();
        }
        if (!m_cFront.empty())
            m_cFront.pop_front();
    }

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

    // Follows the blocks to the new history; false when the envelope was
    // built anew instead, as scans of another point count are involved.
    bool prepare(const QList<Scan>& cScans, uint64_t uFirstSeq, const Scan* pRemoved)
    {
        if (cScans.last().count() != m_cValue.count() || (pRemoved && pRemoved->count() != m_cValue.count())) {
            build(cScans, uFirstSeq);
            return false;
        }
        const uint64_t uLast = uFirstSeq + uint64_t(cScans.size() - 1);
        // The block that was the newest is complete and lies after the oldest.
        if (uLast % s_iBlock == 0 && block(m_uLast) > block(m_uFirst))
            pushBlock(std::move(m_aNewest));
        // The oldest block left: the one after it is the oldest now and read scan by scan.
        if (pRemoved && uFirstSeq % s_iBlock == 0)
            popBlock();
        m_uFirst = uFirstSeq;
        m_uLast = uLast;
        m_aNewest.resize(floatCount());
        m_aSearch.clear();
        return true;
    }

    void step(const float* pNew, const float* pOld, bool bNewBlock, size_t uBegin, size_t uEnd)
    {
        switch (m_eOrder) {
        case ORDER_MAX: step<KeyMax>(pNew, pOld, bNewBlock, uBegin, uEnd); break;
        case ORDER_MIN: step<KeyMin>(pNew, pOld, bNewBlock, uBegin, uEnd); break;
        case ORDER_ABS_MAX: step<KeyAbsMax>(pNew, pOld, bNewBlock, uBegin, uEnd); break;
        case ORDER_ABS_MIN: step<KeyAbsMin>(pNew, pOld, bNewBlock, uBegin, uEnd); break;
        }
    }

    // Takes the values uBegin to uEnd of the new scan pNew into the envelope
    // and the newest block's merge (which it starts when bNewBlock); pOld is
    // the scan that left. The values whose best must be sought among the
    // older scans go to m_aSearch.
    template <typename K>
    void step(const float* pNew, const float* pOld, bool bNewBlock, size_t uBegin, size_t uEnd)
    {
        float* pValue = floats(m_cValue);
        float* pNewest = m_aNewest.data();
        // First only whether anything changes or needs a search.
        uint32_t uAny = 0;
        for (size_t q = uBegin; q < uEnd; ++q) {
            const float x = pNew[q];
            const float v = pValue[q];
            pNewest[q] = better<K>(x, bNewBlock ? x : pNewest[q]);
            const bool bTake = takesNew<K>(x, v);
            const bool bSearch = (!bTake) & ((v != v) | (bits(pOld[q]) == bits(v)));
            uAny |= (bits(bTake ? x : v) ^ bits(v)) | uint32_t(bSearch);
        }
        if (!uAny)
            return;
        for (size_t q = uBegin; q < uEnd; ++q) {
            const float x = pNew[q];
            const float v = pValue[q];
            if (takesNew<K>(x, v)) {
                if (bits(x) != bits(v))
                    noteChanged(int(q / 3));
                pValue[q] = x;
            } else if (std::isnan(v) || bits(pOld[q]) == bits(v)) {
                m_aSearch.push_back(int(q));
            }
        }
    }

    // Whether the newest value x replaces the envelope's value v: when x is
    // NaN, or when v is not NaN and not better. Where it does not, x differs
    // from v.
    template <typename K>
    static bool takesNew(float x, float v)
    {
        return (x != x) | ((v == v) & !(K::key(v) > K::key(x)));
    }

    // Sets the values m_aSearch (indices into the row of floats) to the best
    // of the whole history: the newest block's merge, the middle blocks'
    // merge and then the scans of the oldest block, newest first.
    void search(const QList<Scan>& cScans)
    {
        const std::vector<int>& aSearch = m_aSearch;
        float* pValue = floats(m_cValue);
        const bool bOneBlock = block(m_uFirst) == block(m_uLast);
        const uint64_t uDirectEnd = bOneBlock ? m_uLast : block(m_uFirst) * s_iBlock + s_iBlock - 1;
        std::vector<float> aBest(aSearch.size());
        for (size_t k = 0; k < aSearch.size(); ++k) {
            const size_t q = size_t(aSearch[k]);
            aBest[k] = bOneBlock ? std::numeric_limits<float>::quiet_NaN() : m_aNewest[q];
        }
        switch (m_eOrder) {
        case ORDER_MAX: searchWith<KeyMax>(cScans, aSearch, aBest, bOneBlock, uDirectEnd); break;
        case ORDER_MIN: searchWith<KeyMin>(cScans, aSearch, aBest, bOneBlock, uDirectEnd); break;
        case ORDER_ABS_MAX: searchWith<KeyAbsMax>(cScans, aSearch, aBest, bOneBlock, uDirectEnd); break;
        case ORDER_ABS_MIN: searchWith<KeyAbsMin>(cScans, aSearch, aBest, bOneBlock, uDirectEnd); break;
        }
        for (size_t k = 0; k < aSearch.size(); ++k) {
            const size_t q = size_t(aSearch[k]);
            if (bits(aBest[k]) != bits(pValue[q]))
                noteChanged(int(q / 3));
            pValue[q] = aBest[k];
        }
    }

    template <typename K>
    void searchWith(const QList<Scan>& cScans, const std::vector<int>& aSearch, std::vector<float>& aBest,
                    bool bOneBlock, uint64_t uDirectEnd) const
    {
        if (!bOneBlock && !m_aBack.empty()) {
            for (size_t k = 0; k < aSearch.size(); ++k)
                aBest[k] = better<K>(aBest[k], m_aBack[size_t(aSearch[k])]);
        }
        if (!bOneBlock && !m_cFront.empty()) {
            const std::vector<float>& aFront = m_cFront.front();
            for (size_t k = 0; k < aSearch.size(); ++k)
                aBest[k] = better<K>(aBest[k], aFront[size_t(aSearch[k])]);
        }
        for (uint64_t uSeq = uDirectEnd + 1; uSeq-- > m_uFirst;) {
            const Scan& cScan = cScans.at(int(uSeq - m_uFirst));
            const float* pScan = floats(cScan);
            const size_t uScanCount = size_t(cScan.count()) * 3;
            for (size_t k = 0; k < aSearch.size(); ++k) {
                const size_t q = size_t(aSearch[k]);
                if (q < uScanCount)
                    aBest[k] = better<K>(aBest[k], pScan[q]);
            }
        }
    }

    EOrder m_eOrder;
    bool m_bActive = false;
    Scan m_cValue;
    uint64_t m_uFirst = 0;                  // numbers of the oldest and newest scan
    uint64_t m_uLast = 0;
    std::vector<float> m_aNewest;           // merge of the newest block's scans
    // The complete blocks after the oldest and before the newest, see pushBlock.
    std::deque<std::vector<float>> m_cFront;  // older group, oldest first: merge up to the group's newest
    std::vector<std::vector<float>> m_cBack;  // newer group, oldest first: each block's merge
    std::vector<float> m_aBack;               // merge of the newer group; empty with it
    bool m_bAllChanged = true;
    std::vector<int> m_aChanged;            // points changed since takeChanged
    std::vector<char> m_aIsChanged;         // per point: listed in m_aChanged
    std::vector<int> m_aSearch;             // values to seek among the older scans (indices into the row)
};
