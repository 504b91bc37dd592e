#pragma once

#include "CEnvelopeRows.h"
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
// A new scan is compared with the envelope in one pass that writes nothing
// where the envelope stays; only where the new value is worse and the
// envelope's value may have been held by the scan that leaves, or where the
// newest scan held NaN, is the best of the rest sought. For that the history
// is cut into blocks of s_uBlock scans (by sequence number). The complete
// blocks between the oldest and the newest keep their merges, each made once
// when the block is complete, so a search reads those merges and only the
// scans of the newest and the oldest block directly. The points whose values
// changed are collected for the dBm conversion.
template <typename T>
class CScanEnvelope
{
public:
    typedef CSingleScan<T> Scan;
    typedef EnvelopeRows::EOrder EOrder;

    explicit CScanEnvelope(EOrder eOrder) : m_eOrder(eOrder) {}

    bool isActive() const { return m_bActive; }
    const Scan& value() const { return m_cValue; }

    // Forgets the envelope until the next build.
    void reset()
    {
        m_bActive = false;
        m_cValue = Scan();
        m_cFront.clear();
        m_cBack.clear();
        m_aBack.clear();
        m_cSpare.clear();
        m_uMidBegin = m_uMidEnd = 0;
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
        for (uint64_t uBlock = block(m_uFirst) + 1; uBlock < block(m_uLast); ++uBlock) {
            if (m_uMidBegin == m_uMidEnd)
                m_uMidBegin = m_uMidEnd = uBlock;
            std::vector<float> aBlock = spareRow();
            mergeScans(cScans, uBlock * s_uBlock, uBlock * s_uBlock + s_uBlock - 1, aBlock.data());
            pushBlock(std::move(aBlock));
            ++m_uMidEnd;
        }
        const size_t uCount = floatCount();
        float* pValue = floats(m_cValue);
        mergeScans(cScans, newestDirectStart(), m_uLast, pValue);
        if (block(m_uFirst) != block(m_uLast)) {
            for (const float* pMerged : middleMerges()) {
                if (pMerged)
                    EnvelopeRows::merge(m_eOrder, pValue, pMerged, uCount);
            }
            for (uint64_t uSeq = oldestDirectEnd(); uSeq-- > m_uFirst;)
                EnvelopeRows::merge(m_eOrder, pValue, scanFloats(cScans, uSeq), uCount);
        }
        const float* pNewest = floats(cScans.last());
        for (size_t q = 0; q < uCount; ++q) {
            if (std::isnan(pNewest[q]))
                pValue[q] = pNewest[q];
        }
    }

    // After the history received its newest scan (last in cScans) and, when
    // pRemoved is given, lost that scan, which was numbered uFirstSeq - 1:
    // brings the active envelopes up to date. They go through the new and
    // the leaving scan together, chunk by chunk, and fEachChunk(iBegin, iEnd)
    // is called for the points of each chunk after them, so that the caller
    // finds these in cache too. Returns whether the new scan holds a value
    // below zero, where an envelope is active.
    template <size_t N, typename TEachChunk>
    static bool update(const std::array<CScanEnvelope*, N>& apEnvelopes, const QList<Scan>& cScans,
                       uint64_t uFirstSeq, const Scan* pRemoved, TEachChunk fEachChunk)
    {
        std::array<CScanEnvelope*, N> apStep{};
        size_t uSteps = 0;
        bool bActive = false;
        for (CScanEnvelope* pEnvelope : apEnvelopes) {
            if (!pEnvelope->isActive())
                continue;
            bActive = true;
            const int iPoints = pEnvelope->m_cValue.count();
            if (cScans.last().count() != iPoints || (pRemoved && pRemoved->count() != iPoints))
                pEnvelope->build(cScans, uFirstSeq);
            else
                apStep[uSteps++] = pEnvelope;
        }
        const float* pNew = floats(cScans.last());
        const size_t uCount = size_t(cScans.last().count()) * 3;
        bool bNegative = false;
        if (uSteps == 0) {
            for (size_t uBegin = 0; uBegin < uCount; uBegin += s_uChunk) {
                const size_t uEnd = std::min(uCount, uBegin + s_uChunk);
                fEachChunk(int(uBegin / 3), int(uEnd / 3));
                bNegative = bNegative || (bActive && EnvelopeRows::anyNegative(pNew + uBegin, uEnd - uBegin));
            }
            return bNegative;
        }
        const uint64_t uOldLast = apStep[0]->m_uLast;
        const uint64_t uLast = uFirstSeq + uint64_t(cScans.size() - 1);
        for (size_t i = 0; i < uSteps; ++i)
            apStep[i]->advance(uFirstSeq, uLast);
        // The block that was the newest is complete and lies after the oldest.
        if (block(uLast) > block(uOldLast) && block(uOldLast) > block(uFirstSeq))
            mergeBlock(apStep.data(), uSteps, cScans, block(uOldLast));

        // Where the new value is not taken it differs from the envelope's, so
        // without a leaving scan the new one stands in and never matches.
        const float* pOld = pRemoved ? floats(*pRemoved) : pNew;
        EnvelopeRows::Row aRows[4];
        for (size_t i = 0; i < uSteps; ++i) {
            CScanEnvelope& e = *apStep[i];
            e.m_aTaken.clear();
            e.m_aSearch.clear();
            aRows[e.m_eOrder] = {floats(e.m_cValue), &e.m_aTaken, &e.m_aSearch};
        }
        for (size_t uBegin = 0; uBegin < uCount; uBegin += s_uChunk) {
            const size_t uEnd = std::min(uCount, uBegin + s_uChunk);
            bNegative = EnvelopeRows::step(aRows, pNew, pOld, uBegin, uEnd) || bNegative;
            fEachChunk(int(uBegin / 3), int(uEnd / 3));
        }
        for (size_t i = 0; i < uSteps; ++i) {
            for (int q : apStep[i]->m_aTaken)
                apStep[i]->noteChanged(q / 3);
        }
        search(apStep.data(), uSteps, cScans);
        return bNegative;
    }

    // The points changed since the last call (all of them after a build or
    // when too many changed); clears the record.
    bool takeChanged(std::vector<int>& aChanged)
    {
        const bool bAll = m_bAllChanged;
        for (int j : m_aChanged)
            m_aIsChanged[size_t(j)] = 0;
        aChanged.swap(m_aChanged);
        m_aChanged.clear();
        m_bAllChanged = false;
        return bAll;
    }

private:
    static constexpr uint64_t s_uBlock = 16;
    // Values of the new and the leaving scan read together: whole samples
    // and whole registers of eight.
    static constexpr size_t s_uChunk = 1008;

    static_assert(sizeof(T) == 3 * sizeof(float), "a sample is three floats");

    static const float* floats(const Scan& cScan) { return reinterpret_cast<const float*>(cScan.samples.constData()); }
    static float* floats(Scan& cScan) { return reinterpret_cast<float*>(cScan.samples.data()); }
    static uint64_t block(uint64_t uSeq) { return uSeq / s_uBlock; }

    size_t floatCount() const { return size_t(m_cValue.count()) * 3; }
    const float* scanFloats(const QList<Scan>& cScans, uint64_t uSeq) const
    {
        return floats(cScans.at(int(uSeq - m_uFirst)));
    }

    // The scans read one by one: from the newest down to this one, and from
    // the one before this down to the oldest when the oldest block is another.
    uint64_t newestDirectStart() const { return std::max(m_uFirst, block(m_uLast) * s_uBlock); }
    uint64_t oldestDirectEnd() const { return block(m_uFirst) * s_uBlock + s_uBlock; }

    // The merges of the complete blocks between them, newer first: the newer
    // group's and the older group's (see pushBlock), null for an empty group.
    std::array<const float*, 2> middleMerges() const
    {
        return {{m_aBack.empty() ? nullptr : m_aBack.data(), m_cFront.empty() ? nullptr : m_cFront.front().data()}};
    }

    // Moves to the history uFirst..uLast (one scan later), letting go of the
    // middle block that has become the oldest.
    void advance(uint64_t uFirst, uint64_t uLast)
    {
        m_uFirst = uFirst;
        m_uLast = uLast;
        if (m_uMidBegin < m_uMidEnd && m_uMidBegin <= block(m_uFirst)) {
            popBlock();
            ++m_uMidBegin;
        }
    }

    // Merges the scans of block uBlock into a new middle block of each of
    // the uEnvelopes envelopes, all orders in one pass.
    static void mergeBlock(CScanEnvelope* const* apEnvelopes, size_t uEnvelopes, const QList<Scan>& cScans,
                           uint64_t uBlock)
    {
        std::array<std::vector<float>, 4> aRows;
        float* apTarget[4] = {};
        for (size_t i = 0; i < uEnvelopes; ++i) {
            CScanEnvelope& e = *apEnvelopes[i];
            aRows[e.m_eOrder] = e.spareRow();
            apTarget[e.m_eOrder] = aRows[e.m_eOrder].data();
        }
        apEnvelopes[0]->mergeScans(cScans, uBlock * s_uBlock, uBlock * s_uBlock + s_uBlock - 1, apTarget);
        for (size_t i = 0; i < uEnvelopes; ++i) {
            CScanEnvelope& e = *apEnvelopes[i];
            if (e.m_uMidBegin == e.m_uMidEnd)
                e.m_uMidBegin = e.m_uMidEnd = uBlock;
            e.pushBlock(std::move(aRows[e.m_eOrder]));
            ++e.m_uMidEnd;
        }
    }

    // apTarget[order] = the merge of the scans numbered uFrom to uTo, NaN counting as none.
    void mergeScans(const QList<Scan>& cScans, uint64_t uFrom, uint64_t uTo, float* const* apTarget) const
    {
        std::array<const float*, s_uBlock> apScans;
        for (uint64_t uSeq = uFrom; uSeq <= uTo; ++uSeq)
            apScans[size_t(uSeq - uFrom)] = scanFloats(cScans, uSeq);
        EnvelopeRows::mergeScans(apScans.data(), size_t(uTo - uFrom + 1), apTarget, floatCount());
    }

    void mergeScans(const QList<Scan>& cScans, uint64_t uFrom, uint64_t uTo, float* pTarget) const
    {
        float* apTarget[4] = {};
        apTarget[m_eOrder] = pTarget;
        mergeScans(cScans, uFrom, uTo, apTarget);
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
            EnvelopeRows::merge(m_eOrder, m_aBack.data(), aBlock.data(), m_aBack.size(), true);
        m_cBack.push_back(std::move(aBlock));
    }

    void popBlock()
    {
        if (m_cFront.empty()) {
            for (size_t i = m_cBack.size(); i-- > 1;)
                EnvelopeRows::merge(m_eOrder, m_cBack[i - 1].data(), m_cBack[i].data(), m_cBack[i].size(), true);
            for (std::vector<float>& aBlock : m_cBack)
                m_cFront.push_back(std::move(aBlock));
            m_cBack.clear();
            m_aBack.clear();
        }
        m_cSpare.push_back(std::move(m_cFront.front()));
        m_cFront.pop_front();
    }

    // A row for a block merge, reusing one that a popped block left.
    std::vector<float> spareRow()
    {
        if (m_cSpare.empty())
            return std::vector<float>(floatCount());
        std::vector<float> aRow = std::move(m_cSpare.back());
        m_cSpare.pop_back();
        return aRow;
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
            for (int k : m_aChanged)
                m_aIsChanged[size_t(k)] = 0;
            m_aChanged.clear();
        }
    }

    // Sets the values each envelope's step left in m_aSearch (indices into
    // the row of floats) to the best of the whole history, newest first: the
    // scans of the newest block, the middle blocks' merges, then the scans of
    // the oldest block. The envelopes share the history's bounds, so each
    // scan is read for all of them at once.
    static void search(CScanEnvelope* const* apEnvelopes, size_t uEnvelopes, const QList<Scan>& cScans)
    {
        std::array<CScanEnvelope*, 4> apSearch{};
        size_t uSearch = 0;
        for (size_t i = 0; i < uEnvelopes; ++i) {
            CScanEnvelope& e = *apEnvelopes[i];
            if (e.m_aSearch.empty())
                continue;
            e.m_aBest.assign(e.m_aSearch.size(), std::numeric_limits<float>::quiet_NaN());
            apSearch[uSearch++] = &e;
        }
        if (uSearch == 0)
            return;
        const CScanEnvelope& r = *apSearch[0];
        const auto fMergeScan = [&](uint64_t uSeq) {
            const float* pScan = r.scanFloats(cScans, uSeq);
            for (size_t i = 0; i < uSearch; ++i) {
                CScanEnvelope& e = *apSearch[i];
                EnvelopeRows::mergeAt(e.m_eOrder, e.m_aBest.data(), pScan, e.m_aSearch);
            }
        };
        for (uint64_t uSeq = r.m_uLast + 1; uSeq-- > r.newestDirectStart();)
            fMergeScan(uSeq);
        if (block(r.m_uFirst) != block(r.m_uLast)) {
            for (size_t i = 0; i < uSearch; ++i) {
                CScanEnvelope& e = *apSearch[i];
                for (const float* pMerged : e.middleMerges()) {
                    if (pMerged)
                        EnvelopeRows::mergeAt(e.m_eOrder, e.m_aBest.data(), pMerged, e.m_aSearch);
                }
            }
            for (uint64_t uSeq = r.oldestDirectEnd(); uSeq-- > r.m_uFirst;)
                fMergeScan(uSeq);
        }
        for (size_t i = 0; i < uSearch; ++i) {
            CScanEnvelope& e = *apSearch[i];
            float* pValue = floats(e.m_cValue);
            for (size_t k = 0; k < e.m_aSearch.size(); ++k) {
                const size_t q = size_t(e.m_aSearch[k]);
                if (std::memcmp(&e.m_aBest[k], &pValue[q], sizeof(float)) != 0) {
                    pValue[q] = e.m_aBest[k];
                    e.noteChanged(int(q / 3));
                }
            }
        }
    }

    EOrder m_eOrder;
    bool m_bActive = false;
    Scan m_cValue;
    uint64_t m_uFirst = 0;                   // numbers of the oldest and newest scan
    uint64_t m_uLast = 0;
    uint64_t m_uMidBegin = 0;                // the middle blocks, by number
    uint64_t m_uMidEnd = 0;
    std::deque<std::vector<float>> m_cFront; // older group, oldest first: merge up to the group's newest
    std::vector<std::vector<float>> m_cBack; // newer group, oldest first: each block's merge
    std::vector<float> m_aBack;              // merge of the newer group; empty with it
    std::vector<std::vector<float>> m_cSpare; // rows of popped blocks, for the next ones
    bool m_bAllChanged = true;
    std::vector<int> m_aChanged;             // points changed since takeChanged
    std::vector<char> m_aIsChanged;          // per point: listed in m_aChanged
    std::vector<int> m_aTaken;               // values the newest scan set (indices into the row)
    std::vector<int> m_aSearch;              // values to seek among the older scans
    std::vector<float> m_aBest;              // their best so far
};
