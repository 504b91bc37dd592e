#include "CEnvelopeRows.h"

#include "CpuDispatch.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace EnvelopeRows {
namespace {

// Registers of N floats, and the lane masks of their comparisons.
template <size_t N>
struct Register;
template <>
struct Register<4>
{
    typedef float F __attribute__((vector_size(16)));
    typedef int32_t I __attribute__((vector_size(16)));
};
template <>
struct Register<8>
{
    typedef float F __attribute__((vector_size(32)));
    typedef int32_t I __attribute__((vector_size(32)));
};

inline uint32_t bits(float x)
{
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

template <typename F>
inline F magnitude(F x)
{
    typedef decltype(x < x) I;
    return F(I(x) & 0x7fffffff);
}

// The orders: a is strictly better than b (false with a NaN on either side),
// for one value or lane by lane.
struct Max
{
    static bool above(float a, float b) { return a > b; }
    template <typename F>
    static auto above(F a, F b) { return a > b; }
};
struct Min
{
    static bool above(float a, float b) { return a < b; }
    template <typename F>
    static auto above(F a, F b) { return a < b; }
};
struct AbsMax
{
    static bool above(float a, float b) { return std::fabs(a) > std::fabs(b); }
    template <typename F>
    static auto above(F a, F b) { return magnitude(a) > magnitude(b); }
};
struct AbsMin
{
    static bool above(float a, float b) { return std::fabs(a) < std::fabs(b); }
    template <typename F>
    static auto above(F a, F b) { return magnitude(a) < magnitude(b); }
};

template <typename K>
inline float better(float fNewer, float fOlder)
{
    return (K::above(fOlder, fNewer) || fNewer != fNewer) ? fOlder : fNewer;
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

template <typename K>
inline void stepValues(Row& cRow, const float* pNew, const float* pOld, size_t q)
{
    stepValue<K>(pNew, pOld, cRow.pValue, q, *cRow.pTaken, *cRow.pSearch);
}

// The merge of the scans apScans (oldest first) at the value q, NaN counting as none.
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

// The rows of a new scan and of a block's scans come from beyond the caches:
// the values this far ahead (2 KB) are asked for while the current ones are
// compared, one cache line of each row at a time.
constexpr size_t s_uAhead = 512;
constexpr size_t s_uLineFloats = 16;

// The kernels on registers of N floats; what is left over at the end of a row
// goes value by value.
template <size_t N>
struct Rows
{
    typedef typename Register<N>::F F;
    typedef typename Register<N>::I I;

    static F load(const float* p)
    {
        F v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    static void store(float* p, F v) { std::memcpy(p, &v, sizeof v); }

    static bool any(I m)
    {
        uint64_t au[N / 2];
        std::memcpy(au, &m, sizeof au);
        uint64_t uAny = 0;
        for (uint64_t u : au)
            uAny |= u;
        return uAny != 0;
    }

    template <typename K>
    static F better(F fNewer, F fOlder)
    {
        return (K::above(fOlder, fNewer) | (fNewer != fNewer)) ? fOlder : fNewer;
    }

    template <typename K, bool bOtherNewer>
    static void mergeRows(float* pTarget, const float* pOther, size_t uCount)
    {
        size_t q = 0;
        for (; q + N <= uCount; q += N) {
            const F t = load(pTarget + q);
            const F o = load(pOther + q);
            store(pTarget + q, bOtherNewer ? better<K>(o, t) : better<K>(t, o));
        }
        for (; q < uCount; ++q) {
            pTarget[q] = bOtherNewer ? EnvelopeRows::better<K>(pOther[q], pTarget[q])
                                     : EnvelopeRows::better<K>(pTarget[q], pOther[q]);
        }
    }

    template <typename K>
    static void mergeRows(float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
    {
        if (bOtherNewer)
            mergeRows<K, true>(pTarget, pOther, uCount);
        else
            mergeRows<K, false>(pTarget, pOther, uCount);
    }

    static void merge(EOrder eOrder, float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
    {
        switch (eOrder) {
        case ORDER_MAX: mergeRows<Max>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_MIN: mergeRows<Min>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_ABS_MAX: mergeRows<AbsMax>(pTarget, pOther, uCount, bOtherNewer); break;
        case ORDER_ABS_MIN: mergeRows<AbsMin>(pTarget, pOther, uCount, bOtherNewer); break;
        }
    }

    // A superset of the lanes stepValue acts on: x differs from v, and v is
    // not strictly better (which includes NaN on either side) or the leaving
    // scan holds it.
    template <typename K>
    static I mayChange(F x, F v, F o)
    {
        const I iV = I(v);
        return ~(I(x) == iV) & (~K::above(v, x) | (I(o) == iV));
    }

    // The orders that uMask names (bit i for order i), one register at a
    // time: first only whether any lane of any order may change.
    template <unsigned uMask, typename K, unsigned uOrder>
    static I maskOf(const Row* aRows, size_t q, F x, F o)
    {
        if (!(uMask & (1u << uOrder)))
            return I{};
        return mayChange<K>(x, load(aRows[uOrder].pValue + q), o);
    }

    template <unsigned uMask, typename K, unsigned uOrder>
    static void stepOrder(Row* aRows, const float* pNew, const float* pOld, size_t q, F x, F o)
    {
        if (!(uMask & (1u << uOrder)))
            return;
        Row& cRow = aRows[uOrder];
        const I m = mayChange<K>(x, load(cRow.pValue + q), o);
        for (size_t j = 0; j < N; ++j) {
            if (m[j])
                stepValues<K>(cRow, pNew, pOld, q + j);
        }
    }

    template <unsigned uMask, typename K, unsigned uOrder>
    static void stepLast(Row* aRows, const float* pNew, const float* pOld, size_t q)
    {
        if (uMask & (1u << uOrder))
            stepValues<K>(aRows[uOrder], pNew, pOld, q);
    }

    template <unsigned uMask>
    static bool stepRows(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)
    {
        I iNegative{};
        size_t q = uBegin;
        for (; q + N <= uEnd; q += N) {
            if (q % s_uLineFloats == 0) {
                __builtin_prefetch(pNew + q + s_uAhead);
                __builtin_prefetch(pOld + q + s_uAhead);
            }
            const F x = load(pNew + q);
            const F o = load(pOld + q);
            iNegative |= x < F{};
            const I m = maskOf<uMask, Max, ORDER_MAX>(aRows, q, x, o) | maskOf<uMask, Min, ORDER_MIN>(aRows, q, x, o)
                        | maskOf<uMask, AbsMax, ORDER_ABS_MAX>(aRows, q, x, o)
                        | maskOf<uMask, AbsMin, ORDER_ABS_MIN>(aRows, q, x, o);
            if (!any(m))
                continue;
            stepOrder<uMask, Max, ORDER_MAX>(aRows, pNew, pOld, q, x, o);
            stepOrder<uMask, Min, ORDER_MIN>(aRows, pNew, pOld, q, x, o);
            stepOrder<uMask, AbsMax, ORDER_ABS_MAX>(aRows, pNew, pOld, q, x, o);
            stepOrder<uMask, AbsMin, ORDER_ABS_MIN>(aRows, pNew, pOld, q, x, o);
        }
        bool bNegative = any(iNegative);
        for (; q < uEnd; ++q) {
            bNegative = bNegative || pNew[q] < 0.0f;
            stepLast<uMask, Max, ORDER_MAX>(aRows, pNew, pOld, q);
            stepLast<uMask, Min, ORDER_MIN>(aRows, pNew, pOld, q);
            stepLast<uMask, AbsMax, ORDER_ABS_MAX>(aRows, pNew, pOld, q);
            stepLast<uMask, AbsMin, ORDER_ABS_MIN>(aRows, pNew, pOld, q);
        }
        return bNegative;
    }

    template <unsigned... uMasks>
    static bool stepMask(unsigned uMask, Row* aRows, const float* pNew, const float* pOld, size_t uBegin,
                         size_t uEnd, std::integer_sequence<unsigned, uMasks...>)
    {
        bool bNegative = false;
        (void)((uMask == uMasks && (bNegative = stepRows<uMasks>(aRows, pNew, pOld, uBegin, uEnd), true)) || ...);
        return bNegative;
    }

    static bool step(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)
    {
        unsigned uMask = 0;
        for (unsigned i = 0; i < 4; ++i) {
            if (aRows[i].pValue)
                uMask |= 1u << i;
        }
        return stepMask(uMask, aRows, pNew, pOld, uBegin, uEnd, std::make_integer_sequence<unsigned, 16>());
    }

    // The better of the merge so far (older) and a newer scan; without NaN
    // the merge so far is kept where it is strictly better (SSE's and AVX's
    // max and min for the plain orders).
    template <typename K>
    static F keepOlder(F fOlder, F fNewer)
    {
        return K::above(fOlder, fNewer) ? fOlder : fNewer;
    }

    // One register of the merge of the scans apScans (oldest first) in each
    // order that apTarget names, at the values q to q + N - 1. With NaN the
    // register is left to mergeValues.
    static bool mergeRegister(const float* const* apScans, size_t uScans, float* const* apTarget, size_t q)
    {
        F aAcc[4];
        const F s0 = load(apScans[0] + q);
        I iNaN = s0 != s0;
        for (F& a : aAcc)
            a = s0;
        for (size_t i = 1; i < uScans; ++i) {
            const F s = load(apScans[i] + q);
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

    static void mergeScans(const float* const* apScans, size_t uScans, float* const* apTarget, size_t uCount)
    {
        size_t q = 0;
        for (; q + N <= uCount; q += N) {
            if (q % s_uLineFloats == 0) {
                for (size_t i = 0; i < uScans; ++i)
                    __builtin_prefetch(apScans[i] + q + s_uAhead);
            }
            if (!mergeRegister(apScans, uScans, apTarget, q)) {
                for (size_t j = q; j < q + N; ++j)
                    mergeValues(apScans, uScans, apTarget, j);
            }
        }
        for (; q < uCount; ++q)
            mergeValues(apScans, uScans, apTarget, q);
    }
};

// Registers of four floats, and of eight where the processor has AVX2. The
// kernels compare and select but never round, so every form gives the same bits.
#define ENVELOPE_KERNELS(ATTRIBUTES, WIDTH)                                                                       \
    ATTRIBUTES void mergeIn(EOrder eOrder, float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)  \
    {                                                                                                             \
        Rows<4 * WIDTH>::merge(eOrder, pTarget, pOther, uCount, bOtherNewer);                                    \
    }                                                                                                             \
    ATTRIBUTES void mergeScansIn(const float* const* apScans, size_t uScans, float* const* apTarget, size_t uCount) \
    {                                                                                                             \
        Rows<4 * WIDTH>::mergeScans(apScans, uScans, apTarget, uCount);                                          \
    }                                                                                                             \
    ATTRIBUTES bool stepIn(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)          \
    {                                                                                                             \
        return Rows<4 * WIDTH>::step(aRows, pNew, pOld, uBegin, uEnd);                                           \
    }

LUMETRA_CPU_FORMS(ENVELOPE_KERNELS)

#undef ENVELOPE_KERNELS

} // namespace

void merge(EOrder eOrder, float* pTarget, const float* pOther, size_t uCount, bool bOtherNewer)
{
    mergeIn(eOrder, pTarget, pOther, uCount, bOtherNewer);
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
    typedef Rows<4> R;
    R::I iAny{};
    size_t q = 0;
    for (; q + 4 <= uCount; q += 4)
        iAny |= R::load(pValues + q) < R::F{};
    bool bAny = R::any(iAny);
    for (; q < uCount; ++q)
        bAny = bAny || pValues[q] < 0.0f;
    return bAny;
}

void mergeScans(const float* const* apScans, size_t uScans, float* const* apTarget, size_t uCount)
{
    mergeScansIn(apScans, uScans, apTarget, uCount);
}

bool step(Row* aRows, const float* pNew, const float* pOld, size_t uBegin, size_t uEnd)
{
    return stepIn(aRows, pNew, pOld, uBegin, uEnd);
}

} // namespace EnvelopeRows
