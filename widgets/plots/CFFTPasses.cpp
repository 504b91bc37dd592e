#include "CFFTPasses.h"
#include "CFFTTwiddles.h"

#include <cstring>
#include <utility>

namespace {

// Two doubles in one register (SSE2 on x86-64, the vector unit elsewhere):
// one complex sample, or one part of two samples.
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

// The first pass merges transforms of length 1 and needs no factors; the
// inputs come from source(k), sample k of the data in bit-reversed order.
template <bool bInverse, typename Source>
void firstPass(Source source, complex *pOut, unsigned int n, bool bRadix2)
{
    if (bRadix2) {
        for (unsigned int k = 0; k < n; k += 2) {
            const v2d a = source(k);
            const v2d b = source(k + 1);
            store(pOut + k, a + b);
            store(pOut + k + 1, a - b);
        }
        return;
    }
    for (unsigned int k = 0; k < n; k += 4) {
        const v2d a = source(k);
        const v2d c = source(k + 1);
        const v2d b = source(k + 2);
        const v2d d = source(k + 3);
        const v2d s0 = a + c;
        const v2d s1 = a - c;
        const v2d s2 = b + d;
        const v2d s3 = quarter<bInverse>(b - d);
        store(pOut + k, s0 + s2);
        store(pOut + k + 1, s1 + s3);
        store(pOut + k + 2, s0 - s2);
        store(pOut + k + 3, s1 - s3);
    }
}

// Two samples with their real and their imaginary parts apart.
struct CPair
{
    v2d re;
    v2d im;
};

inline CPair loadPair(const complex *p)
{
    const v2d a = load(p);
    const v2d b = load(p + 1);
    return {__builtin_shufflevector(a, b, 0, 2), __builtin_shufflevector(a, b, 1, 3)};
}

inline void storePair(complex *p, v2d re, v2d im)
{
    store(p, __builtin_shufflevector(re, im, 0, 2));
    store(p + 1, __builtin_shufflevector(re, im, 1, 3));
}

// x * w, or x * conj(w) for the inverse direction; pW holds the real parts of
// the two factors, then their imaginary parts.
template <bool bInverse>
inline CPair rotate(const CPair &x, const double *pW)
{
    const v2d wr = load(pW);
    const v2d wi = load(pW + 2);
    if (bInverse)
        return {x.re * wr + x.im * wi, x.im * wr - x.re * wi};
    return {x.re * wr - x.im * wi, x.im * wr + x.re * wi};
}

// One pass that merges four transforms of length L >= 2 into one of length
// 4L, two m at a time. bSwapHalves (only for the last pass, 4L = n) writes
// each result into the other half of the array.
template <bool bInverse>
void radix4Pass(complex *pData, unsigned int n, unsigned int nLength, const double *pFactors, bool bSwapHalves)
{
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
        const double *pW = pFactors;
        for (unsigned int m = 0; m < nLength; m += 2, pW += 12) {
            // The inputs at m, m + L, m + 2L and m + 3L are the transforms of
            // the samples 4k, 4k + 2, 4k + 1 and 4k + 3.
            const CPair a = loadPair(p0 + m);
            const CPair c = rotate<bInverse>(loadPair(p1 + m), pW + 4);
            const CPair b = rotate<bInverse>(loadPair(p2 + m), pW);
            const CPair d = rotate<bInverse>(loadPair(p3 + m), pW + 8);
            const v2d s0r = a.re + c.re;
            const v2d s0i = a.im + c.im;
            const v2d s1r = a.re - c.re;
            const v2d s1i = a.im - c.im;
            const v2d s2r = b.re + d.re;
            const v2d s2i = b.im + d.im;
            const v2d tr = b.re - d.re;
            const v2d ti = b.im - d.im;
            storePair(q0 + m, s0r + s2r, s0i + s2i);
            storePair(q2 + m, s0r - s2r, s0i - s2i);
            // s1 -/+ t * i, with t * (-i) = (ti, -tr) forward, t * i inverse.
            if (bInverse) {
                storePair(q1 + m, s1r - ti, s1i + tr);
                storePair(q3 + m, s1r + ti, s1i - tr);
            } else {
                storePair(q1 + m, s1r + ti, s1i - tr);
                storePair(q3 + m, s1r - ti, s1i + tr);
            }
        }
    }
}

template <bool bInverse>
void passes(complex const *pIn, complex *pOut, unsigned int n, bool bSwapHalves)
{
    const CFFTTwiddles &cTables = CFFTTwiddles::forSize(n);
    const bool bRadix2 = cTables.oddPower();
    if (pIn) {
        const unsigned int *pReversed = cTables.reversed();
        firstPass<bInverse>([pIn, pReversed](unsigned int k) { return load(pIn + pReversed[k]); }, pOut, n, bRadix2);
    } else {
        firstPass<bInverse>([pOut](unsigned int k) { return load(pOut + k); }, pOut, n, bRadix2);
    }
    for (unsigned int nLength = bRadix2 ? 2 : 4; nLength < n; nLength *= 4)
        radix4Pass<bInverse>(pOut, n, nLength, cTables.stage(nLength), bSwapHalves && 4 * nLength == n);
    // Up to 4 points the first pass was the only one.
    if (bSwapHalves && n <= 4) {
        for (unsigned int k = 0; k < n / 2; ++k)
            std::swap(pOut[k], pOut[k + n / 2]);
    }
}

} // namespace

void runFFTPasses(complex const *pIn, complex *pOut, unsigned int n, bool bInverse, bool bSwapHalves)
{
    if (bInverse)
        passes<true>(pIn, pOut, n, bSwapHalves);
    else
        passes<false>(pIn, pOut, n, bSwapHalves);
}
