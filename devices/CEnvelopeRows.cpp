#include "CEnvelopeRows.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace EnvelopeRows {
namespace {

// Four floats in one register (SSE2 on any x86-64), and the lane masks of
// their comparisons.
typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

inline v4f load(const float* p)
{
    v4f v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, v4f v)
{
    std::memcpy(p, &v, sizeof v);
}

inline bool any(v4i m)
{
    uint64_t au[2];
    std::memcpy(au, &m, sizeof au);
    return (au[0] | au[1]) != 0;
}

inline v4f magnitude(v4f x)
{
    return v4f(v4i(x) & 0x7fffffff);
}

inline uint32_t bits(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// The orders: a is strictly better than b (false with a NaN on either side).
struct Max
{
    static bool above(float a, float b) { return a > b; }
    static v4i above(v4f a, v4f b) { return a > b; }
};
struct Min
{
    static bool above(float a, float b) { return a < b; }
    static v4i above(v4f a, v4f b) { return a < b; }
};
struct AbsMax
{
    static bool above(float a, float b) { return std::fabs(a) > std::fabs(b); }
    static v4i above(v4f a, v4f b) { return magnitude(a) > magnitude(b); }
};
struct AbsMin
{
    static bool above(float a, float b) { return std::fabs(a) < std::fabs(b); }
    static v4i above(v4f a, v4f b) { return magnitude(a) < magnitude(b); }
};

template <typename K>
inline float better(float fNewer, float fOlder)
{
    return (K::above(fOlder, fNewer) || fNewer != fNewer) ? fOlder : fNewer;
}

template <typename K>
inline v4f better(v4f fNewer, v4f fOlder)
{
    return K::above(fOlder, fNewer) | (fNewer != fNewer) ? fOlder : fNewer;
}

template <typename K, bool bOtherNewer>
void mergeRows(float* pTarget, const float* pOther, size_t uCount)
{
    size_t q = 0;
    for (; q + 4 <= uCount; q += 4) {
        const v4f t = load(pTarget + q);
        const v4f o = load(pOther + q);
        store(pTarget + q, bOtherNewer ? better<K>(o, t) : better<K>(t, o));
    }
    for (; q < uCount; ++q)
        pTarget[q] = bOtherNewer ? better<K>(pOther[q], pTarget[q]) : better<K>(pTarget[q], pOther[q]);
}

template <typename K>
void mergeRows(float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
{
    if (bOtherNewer)
        mergeRows<K, true>(pTarget, pOther, uCount);
    else
        mergeRows<K, false>(pTarget, pOther, uCount);
}

template <typename K>
void mergeAtIndices(float* pBest, const float* pOlder, const std::vector<int>& aIndex)
{
    for (size_t k = 0; k < aIndex.size(); ++k)
        pBest[k] = better<K>(pBest[k], pOlder[aIndex[k]]);
}

// The new value x replaces the envelope's v when x is NaN (the newest scan's
// NaN stands) or v is a value and not strictly better.
template <typename K>
inline void stepValue(const float* pNew, const float* pOld, float* pValue, size_t q, std::vector<int>& aTaken,
                      std::vector<int>& aSearch)
{
    const float x = pNew[q];
    const float v = pValue[q];
    if (x != x || (v == v && !K::above(v, x))) {
        if (bits(x) != bits(v)) {
            pValue[q] = x;
            aTaken.push_back(int(q));
        }
    } else if (v != v || bits(pOld[q]) == bits(v)) {
        aSearch.push_back(int(q));
    }
}

// A superset of the lanes stepValue acts on: x differs from v, and v is not
// strictly better (which includes NaN on either side) or the leaving scan holds it.
template <typename K>
inline v4i mayChange(v4f x, v4f v, v4f o)
{
    const v4i iV = v4i(v);
    return ~(v4i(x) == iV) & (~K::above(v, x) | (v4i(o) == iV));
}

template <typename K>
inline void stepLanes(v4i m, const float* pNew, const float* pOld, size_t q, Row& cRow)
{
    for (int j = 0; j < 4; ++j) {
        if (m[j])
            stepValue<K>(pNew, pOld, cRow.pValue, q + size_t(j), *cRow.pTaken, *cRow.pSearch);
    }
}

// The orders that uMask names (bit i for order i), eight values at a time:
// first only whether any lane of any order may change.
template <unsigned uMask, typename K, unsigned uOrder>
inline v4i maskOf(const Row* aRows, size_t q, v4f x0, v4f x1, v4f o0, v4f o1)
{
    if (!(uMask & (1u << uOrder)))
        return v4i{};
    const float* pValue = aRows[uOrder].pValue + q;
    return mayChange<K>(x0, load(pValue), o0) | mayChange<K>(x1, load(pValue + 4), o1);
}

template <unsigned uMask, typename K, unsigned uOrder>
inline void stepOrder(Row* aRows, const float* pNew, const float* pOld, size_t q, v4f x0, v4f x1, v4f o0, v4f o1)
{
    if (!(uMask & (1u << uOrder)))
        return;
    Row& cRow = aRows[uOrder];
    stepLanes<K>(mayChange<K>(x0, load(cRow.pValue + q), o0), pNew, pOld, q, cRow);
    stepLanes<K>(mayChange<K>(x1, load(cRow.pValue + q + 4), o1), pNew, pOld, q + 4, cRow);
}

template <unsigned uMask>
bool stepRows(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)
{
    v4i iNegative{};
    size_t q = uBegin;
    for (; q + 8 <= uEnd; q += 8) {
        const v4f x0 = load(pNew + q);
        const v4f x1 = load(pNew + q + 4);
        const v4f o0 = load(pOld + q);
        const v4f o1 = load(pOld + q + 4);
        iNegative |= (x0 < v4f{}) | (x1 < v4f{});
        const v4i m = maskOf<uMask, Max, ORDER_MAX>(aRows, q, x0, x1, o0, o1)
                      | maskOf<uMask, Min, ORDER_MIN>(aRows, q, x0, x1, o0, o1)
                      | maskOf<uMask, AbsMax, ORDER_ABS_MAX>(aRows, q, x0, x1, o0, o1)
                      | maskOf<uMask, AbsMin, ORDER_ABS_MIN>(aRows, q, x0, x1, o0, o1);
        if (!any(m))
            continue;
        stepOrder<uMask, Max, ORDER_MAX>(aRows, pNew, pOld, q, x0, x1, o0, o1);
        stepOrder<uMask, Min, ORDER_MIN>(aRows, pNew, pOld, q, x0, x1, o0, o1);
        stepOrder<uMask, AbsMax, ORDER_ABS_MAX>(aRows, pNew, pOld, q, x0, x1, o0, o1);
        stepOrder<uMask, AbsMin, ORDER_ABS_MIN>(aRows, pNew, pOld, q, x0, x1, o0, o1);
    }
    bool bNegative = any(iNegative);
    for (; q < uEnd; ++q) {
        bNegative = bNegative || pNew[q] < 0.0f;
        if (uMask & (1u << ORDER_MAX))
            stepValue<Max>(pNew, pOld, aRows[ORDER_MAX].pValue, q, *aRows[ORDER_MAX].pTaken, *aRows[ORDER_MAX].pSearch);
        if (uMask & (1u << ORDER_MIN))
            stepValue<Min>(pNew, pOld, aRows[ORDER_MIN].pValue, q, *aRows[ORDER_MIN].pTaken, *aRows[ORDER_MIN].pSearch);
        if (uMask & (1u << ORDER_ABS_MAX))
            stepValue<AbsMax>(pNew, pOld, aRows[ORDER_ABS_MAX].pValue, q, *aRows[ORDER_ABS_MAX].pTaken,
                              *aRows[ORDER_ABS_MAX].pSearch);
        if (uMask & (1u << ORDER_ABS_MIN))
            stepValue<AbsMin>(pNew, pOld, aRows[ORDER_ABS_MIN].pValue, q, *aRows[ORDER_ABS_MIN].pTaken,
                              *aRows[ORDER_ABS_MIN].pSearch);
    }
    return bNegative;
}

// One register of the merge of the scans apScans (oldest first) in each order
// that apTarget names, at the values q to q + 3: the better of the merge so
// far (older) and each newer scan. Without NaN the merge so far is kept where
// it is strictly better; with NaN the register is left to mergeValues.
template <typename K>
inline v4f keepOlder(v4f fOlder, v4f fNewer)
{
    return K::above(fOlder, fNewer) ? fOlder : fNewer; // SSE's max and min for the plain orders
}

inline bool mergeRegister(const float* const* apScans, size_t uScans, float* const* apTarget, size_t q)
{
    v4f aAcc[4];
    const v4f s0 = load(apScans[0] + q);
    v4i iNaN = s0 != s0;
    for (v4f& a : aAcc)
        a = s0;
    for (size_t i = 1; i < uScans; ++i) {
        const v4f s = load(apScans[i] + q);
        iNaN |= s != s;
        aAcc[ORDER_MAX] = keepOlder<Max>(aAcc[ORDER_MAX], s);
        aAcc[ORDER_MIN] = keepOlder<Min>(aAcc[ORDER_MIN], s);
        if (apTarget[ORDER_ABS_MAX])
            aAcc[ORDER_ABS_MAX] = keepOlder<AbsMax>(aAcc[ORDER_ABS_MAX], s);
        if (apTarget[ORDER_ABS_MIN])
            aAcc[ORDER_ABS_MIN] = keepOlder<AbsMin>(aAcc[ORDER_ABS_MIN], s);
    }
    if (any(iNaN))
        return false;
    for (int k = 0; k < 4; ++k) {
        if (apTarget[k])
            store(apTarget[k] + q, aAcc[k]);
    }
    return true;
}

// The same for one value, NaN counting as none.
template <typename K>
inline float mergeValue(const float* const* apScans, size_t uScans, size_t q)
{
    float fBest = apScans[uScans - 1][q];
    for (size_t i = uScans - 1; i-- > 0;)
        fBest = better<K>(fBest, apScans[i][q]);
    return fBest;
}

inline void mergeValues(const float* const* apScans, size_t uScans, float* const* apTarget, size_t q)
{
    if (apTarget[ORDER_MAX])
        apTarget[ORDER_MAX][q] = mergeValue<Max>(apScans, uScans, q);
    if (apTarget[ORDER_MIN])
        apTarget[ORDER_MIN][q] = mergeValue<Min>(apScans, uScans, q);
    if (apTarget[ORDER_ABS_MAX])
        apTarget[ORDER_ABS_MAX][q] = mergeValue<AbsMax>(apScans, uScans, q);
    if (apTarget[ORDER_ABS_MIN])
        apTarget[ORDER_ABS_MIN][q] = mergeValue<AbsMin>(apScans, uScans, q);
}

template <unsigned... uMasks>
bool stepMask(unsigned uMask, Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd,
              std::integer_sequence<unsigned, uMasks...>)
{
    using Kernel = bool (*)(Row*, const float*, const float*, size_t, size_t);
    static const Kernel s_afKernels[] = {&stepRows<uMasks>...};
    return s_afKernels[uMask](aRows, pNew, pOld, uBegin, uEnd);
}

} // namespace

void merge(EOrder eOrder, float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
{
    switch (eOrder) {
    case ORDER_MAX: mergeRows<Max>(pTarget, pOther, uCount, bOtherNewer); break;
    case ORDER_MIN: mergeRows<Min>(pTarget, pOther, uCount, bOtherNewer); break;
    case ORDER_ABS_MAX: mergeRows<AbsMax>(pTarget, pOther, uCount, bOtherNewer); break;
    case ORDER_ABS_MIN: mergeRows<AbsMin>(pTarget, pOther, uCount, bOtherNewer); break;
    }
}

void mergeAt(EOrder eOrder, float* pBest, const float* pOlder, const std::vector<int>& aIndex)
{
    switch (eOrder) {
    case ORDER_MAX: mergeAtIndices<Max>(pBest, pOlder, aIndex); break;
    case ORDER_MIN: mergeAtIndices<Min>(pBest, pOlder, aIndex); break;
    case ORDER_ABS_MAX: mergeAtIndices<AbsMax>(pBest, pOlder, aIndex); break;
    case ORDER_ABS_MIN: mergeAtIndices<AbsMin>(pBest, pOlder, aIndex); break;
    }
}

bool anyNegative(const float* pValues, size_t uCount)
{
    v4i iAny{};
    size_t q = 0;
    for (; q + 4 <= uCount; q += 4)
        iAny |= load(pValues + q) < v4f{};
    bool bAny = any(iAny);
    for (; q < uCount; ++q)
        bAny = bAny || pValues[q] < 0.0f;
    return bAny;
}

void mergeScans(const float* const* apScans, size_t uScans, float* const* apTarget, size_t uCount)
{
    size_t q = 0;
    for (; q + 4 <= uCount; q += 4) {
        if (!mergeRegister(apScans, uScans, apTarget, q)) {
            for (size_t j = q; j < q + 4; ++j)
                mergeValues(apScans, uScans, apTarget, j);
        }
    }
    for (; q < uCount; ++q)
        mergeValues(apScans, uScans, apTarget, q);
}

bool step(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)
{
    unsigned uMask = 0;
    for (unsigned i = 0; i < 4; ++i) {
        if (aRows[i].pValue)
            uMask |= 1u << i;
    }
    return stepMask(uMask, aRows, pNew, pOld, uBegin, uEnd, std::make_integer_sequence<unsigned, 16>());
}

} // namespace EnvelopeRows
