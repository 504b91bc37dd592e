#include "CFFTPasses.h"
#include "CFFTTwiddles.h"
#include "CpuDispatch.h"

#include <cstring>
#include <utility>

namespace {

// Two doubles in one register: one complex sample, or one part of two samples.
typedef double v2d __attribute__((vector_size(16)));

inline v2d load(const void *p)
{
    v2d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(void *p, v2d v)
{
    std::memcpy(p, &v, sizeof v);
}

// x * (-i) forward, x * (+i) inverse, for one sample.
template <bool bInverse>
inline v2d quarter(v2d x)
{
    const v2d cSwapped = __builtin_shufflevector(x, x, 1, 0);
    return bInverse ? cSwapped * v2d{-1.0, 1.0} : cSwapped * v2d{1.0, -1.0};
}

// x * exp(-i pi / 4) forward, x * exp(+i pi / 4) inverse.
template <bool bInverse>
inline v2d eighth(v2d x)
{
    const double dHalfRoot = 0.70710678118654752440;
    return (x + quarter<bInverse>(x)) * dHalfRoot;
}

// Merges one sample of each of four transforms, the factors applied: a, c, b
// and d are the transforms of the samples 4k, 4k + 2, 4k + 1 and 4k + 3.
template <bool bInverse>
inline void butterfly4(v2d a, v2d c, v2d b, v2d d, complex *p0, complex *p1, complex *p2, complex *p3)
{
    const v2d s0 = a + c;
    const v2d s1 = a - c;
    const v2d s2 = b + d;
    const v2d s3 = quarter<bInverse>(b - d);
    store(p0, s0 + s2);
    store(p1, s1 + s3);
    store(p2, s0 - s2);
    store(p3, s1 - s3);
}

// The first pass merges transforms of length 1 into the n / iRadix groups of
// length iRadix: 2 for n = 2 (one group), else 8 for odd powers of two and 4
// for even ones; its factors are fixed eighth roots of unity, not read from a
// table. source(g, p) is sample p of group g in bit-reversed order, target(g)
// where the group's results go.
template <bool bInverse, typename Source, typename Target>
void firstPass(unsigned int nGroups, unsigned int iRadix, Source source, Target target)
{
    if (iRadix == 2) {
        const v2d a = source(0, 0);
        const v2d b = source(0, 1);
        complex *p = target(0);
        store(p, a + b);
        store(p + 1, a - b);
    } else if (iRadix == 4) {
        for (unsigned int g = 0; g < nGroups; ++g) {
            const v2d a = source(g, 0);
            const v2d c = source(g, 1);
            const v2d b = source(g, 2);
            const v2d d = source(g, 3);
            complex *p = target(g);
            butterfly4<bInverse>(a, c, b, d, p, p + 1, p + 2, p + 3);
        }
    } else {
        // Four radix-2 butterflies, then a radix-4 merge of length 2 whose
        // second samples take exp(-/+ i pi / 4) to the powers 2, 1 and 3.
        for (unsigned int g = 0; g < nGroups; ++g) {
            v2d e[8];
            for (unsigned int r = 0; r < 8; r += 2) {
                const v2d a = source(g, r);
                const v2d b = source(g, r + 1);
                e[r] = a + b;
                e[r + 1] = a - b;
            }
            complex *p = target(g);
            butterfly4<bInverse>(e[0], e[2], e[4], e[6], p, p + 2, p + 4, p + 6);
            const v2d e7 = eighth<bInverse>(e[7]);
            butterfly4<bInverse>(e[1], quarter<bInverse>(e[3]), eighth<bInverse>(e[5]), quarter<bInverse>(e7), p + 1,
                                 p + 3, p + 5, p + 7);
        }
    }
}

// Four doubles in one register, where the processor has AVX2.
typedef double v4d __attribute__((vector_size(32)));

// Samples with their real and their imaginary parts apart.
template <typename V>
struct CParts
{
    V re;
    V im;
};

// Loads and stores of N samples as parts, m ascending.
template <unsigned int N>
struct Samples;

template <>
struct Samples<2>
{
    typedef v2d V;

    static V loadParts(const double *p) { return load(p); }

    static CParts<V> split(const complex *p)
    {
        const v2d a = load(p);
        const v2d b = load(p + 1);
        return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
    }

    static void join(complex *p, V re, V im)
    {
        store(p, __builtin_shufflevector(re, im, 0, 2));
        store(p + 1, __builtin_shufflevector(re, im, 1, 3));
    }
};

// Samples 0 and 2 go together into one register and 1 and 3 into another, so
// that the parts come apart within the halves of the registers.
template <>
struct Samples<4>
{
    typedef v4d V;

    static V loadParts(const double *p)
    {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }

    static CParts<V> split(const complex *p)
    {
        const V a = __builtin_shufflevector(load(p), load(p + 2), 0, 1, 2, 3);
        const V b = __builtin_shufflevector(load(p + 1), load(p + 3), 0, 1, 2, 3);
        return {__builtin_shufflevector(a, b, 0, 4, 2, 6), __builtin_shufflevector(a, b, 1, 5, 3, 7)};
    }

    static void join(complex *p, V re, V im)
    {
        const V a = __builtin_shufflevector(re, im, 0, 4, 2, 6);
        const V b = __builtin_shufflevector(re, im, 1, 5, 3, 7);
        store(p, __builtin_shufflevector(a, a, 0, 1));
        store(p + 2, __builtin_shufflevector(a, a, 2, 3));
        store(p + 1, __builtin_shufflevector(b, b, 0, 1));
        store(p + 3, __builtin_shufflevector(b, b, 2, 3));
    }
};

// One pass that merges four transforms of length L >= 4 into one of length
// 4L, N m at a time. bSwapHalves (only for the last pass, 4L = n) writes each
// result into the other half of the array.
template <bool bInverse, unsigned int N>
void radix4Pass(complex *pData, unsigned int n, unsigned int nLength, const double *pFactors, bool bSwapHalves)
{
    typedef Samples<N> S;
    typedef typename S::V V;
    // x * w, or x * conj(w) for the inverse direction; pW holds the real
    // parts of the factors, pW + 4 their imaginary parts.
    const auto rotate = [](const CParts<V> &x, const double *pW) -> CParts<V> {
        const V wr = S::loadParts(pW);
        const V wi = S::loadParts(pW + 4);
        if (bInverse)
            return {x.re * wr + x.im * wi, x.im * wr - x.re * wi};
        return {x.re * wr - x.im * wi, x.im * wr + x.re * wi};
    };
    for (unsigned int iBlock = 0; iBlock < n; iBlock += 4 * nLength) {
        complex *p0 = pData + iBlock;
        complex *p1 = p0 + nLength;
        complex *p2 = p1 + nLength;
        complex *p3 = p2 + nLength;
        complex *q0 = p0;
        complex *q1 = p1;
        complex *q2 = p2;
        complex *q3 = p3;
        if (bSwapHalves) {
            std::swap(q0, q2);
            std::swap(q1, q3);
        }
        for (unsigned int m = 0; m < nLength; m += N) {
            const double *pW = pFactors + 24 * (m / 4) + m % 4;
            // The inputs at m, m + L, m + 2L and m + 3L are the transforms of
            // the samples 4k, 4k + 2, 4k + 1 and 4k + 3.
            const CParts<V> a = S::split(p0 + m);
            const CParts<V> c = rotate(S::split(p1 + m), pW + 8);
            const CParts<V> b = rotate(S::split(p2 + m), pW);
            const CParts<V> d = rotate(S::split(p3 + m), pW + 16);
            const V s0r = a.re + c.re;
            const V s0i = a.im + c.im;
            const V s1r = a.re - c.re;
            const V s1i = a.im - c.im;
            const V s2r = b.re + d.re;
            const V s2i = b.im + d.im;
            const V tr = b.re - d.re;
            const V ti = b.im - d.im;
            S::join(q0 + m, s0r + s2r, s0i + s2i);
            S::join(q2 + m, s0r - s2r, s0i - s2i);
            // s1 -/+ t * i, with t * (-i) = (ti, -tr) forward, t * i inverse.
            if (bInverse) {
                S::join(q1 + m, s1r - ti, s1i + tr);
                S::join(q3 + m, s1r + ti, s1i - tr);
            } else {
                S::join(q1 + m, s1r + ti, s1i - tr);
                S::join(q3 + m, s1r - ti, s1i + tr);
            }
        }
    }
}

template <bool bInverse, unsigned int N>
void passes(complex const *pIn, complex *pOut, unsigned int n, bool bSwapHalves)
{
    const CFFTTwiddles &cTables = CFFTTwiddles::forSize(n);
    const unsigned int iRadix = n == 2 ? 2 : cTables.oddPower() ? 8 : 4;
    const unsigned int nGroups = n / iRadix;
    const unsigned int *pReversed = cTables.reversed();
    if (pIn) {
        // The groups in the order of their inputs: group g reads g + rev(p)
        // for p < iRadix, so that the reads run through the input in iRadix
        // streams, and writes its iRadix results together at rev(g).
        firstPass<bInverse>(
            nGroups, iRadix, [pIn, pReversed](unsigned int g, unsigned int p) { return load(pIn + g + pReversed[p]); },
            [pOut, pReversed](unsigned int g) { return pOut + pReversed[g]; });
    } else {
        firstPass<bInverse>(
            nGroups, iRadix, [pOut, iRadix](unsigned int g, unsigned int p) { return load(pOut + g * iRadix + p); },
            [pOut, iRadix](unsigned int g) { return pOut + g * iRadix; });
    }
    for (unsigned int nLength = iRadix; nLength < n; nLength *= 4)
        radix4Pass<bInverse, N>(pOut, n, nLength, cTables.stage(nLength), bSwapHalves && 4 * nLength == n);
    // Up to 8 points the first pass was the only one.
    if (bSwapHalves && n <= iRadix) {
        for (unsigned int k = 0; k < n / 2; ++k)
            std::swap(pOut[k], pOut[k + n / 2]);
    }
}

// The passes on registers of two doubles, and of four where the processor
// has AVX2.
#define FFT_PASSES(ATTRIBUTES, WIDTH)                                                                              \
    ATTRIBUTES void passesIn(complex const *pIn, complex *pOut, unsigned int n, bool bInverse, bool bSwapHalves)   \
    {                                                                                                              \
        if (bInverse)                                                                                              \
            passes<true, 2 * WIDTH>(pIn, pOut, n, bSwapHalves);                                                    \
        else                                                                                                       \
            passes<false, 2 * WIDTH>(pIn, pOut, n, bSwapHalves);                                                   \
    }

LUMETRA_CPU_FORMS(FFT_PASSES)

#undef FFT_PASSES

} // namespace

void runFFTPasses(complex const *pIn, complex *pOut, unsigned int n, bool bInverse, bool bSwapHalves)
{
    passesIn(pIn, pOut, n, bInverse, bSwapHalves);
}
