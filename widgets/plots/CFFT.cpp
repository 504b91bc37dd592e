/*
 * Computes radix-4 transforms of power-of-two length, forward and inverse, either from one array
 * into another or in place. The entry points return false on a null pointer or another length,
 * before anything is written. Otherwise Rearrange puts the samples into bit-reversed order, which
 * the passes started by Perform need to leave their results in natural order, so the two steps
 * cannot be exchanged. Both fetch the shared tables for n from CFFTTwiddles; no other state lasts
 * between calls. The result is unscaled unless an inverse caller asks for Scale.
 */
#include "CFFT.h"
#include "CFFTTwiddles.h"

#include <cmath>
#include <utility>

namespace {

bool isPowerOfTwo(unsigned int n)
{
    // A power of two has a single bit set, which n - 1 clears: 8 & 7 = 0, but 6 & 5 = 4. Length 1
    // passes too; zero needs its own test because 0 & anything is 0.
    return n != 0 && (n & (n - 1)) == 0;
}

// x * w, or x * conj(w) for the inverse direction.
template <bool bInverse>
inline complex rotate(const complex &x, const complex &w)
{
    if (bInverse)
        return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
    return {x.re * w.re - x.im * w.im, x.im * w.re + x.re * w.im};
}

// x * (-i) forward, x * (+i) inverse.
template <bool bInverse>
inline complex quarter(const complex &x)
{
    if (bInverse)
        return {-x.im, x.re};
    return {x.im, -x.re};
}

// The passes on data in bit-reversed order: one radix-2 pass when log2(n) is
// odd, then radix-4 passes that each merge four transforms of length L into
// one of length 4L.
template <bool bInverse>
void butterflies(complex *pData, unsigned int n, const CFFTTwiddles &cTwiddles)
{
    unsigned int nLength = 1;
    // Radix-4 passes alone reach only lengths 1, 4, 16 and so on. For n = 8 this pass makes pairs,
    // and a single radix-4 pass then goes from 2 to 8.
    if (cTwiddles.oddPower()) {
        for (unsigned int i = 0; i < n; i += 2) {
            const complex a = pData[i];
            const complex b = pData[i + 1];
            pData[i] = a + b;
            pData[i + 1] = a - b;
        }
        nLength = 2;
    }
    for (; nLength < n; nLength *= 4) {
        const complex *pW = cTwiddles.stage(nLength);
        for (unsigned int b = 0; b < n; b += 4 * nLength) {
            complex *p0 = pData + b;
            complex *p1 = p0 + nLength;
            complex *p2 = p1 + nLength;
            complex *p3 = p2 + nLength;
            for (unsigned int m = 0; m < nLength; ++m) {
                // The inputs at m, m + L, m + 2L and m + 3L are the transforms
                // of the samples 4k, 4k + 2, 4k + 1 and 4k + 3.
                const complex a = p0[m];
                const complex c = rotate<bInverse>(p1[m], pW[3 * m + 1]);
                const complex bb = rotate<bInverse>(p2[m], pW[3 * m]);
                const complex d = rotate<bInverse>(p3[m], pW[3 * m + 2]);
                const complex s0 = a + c;
                const complex s1 = a - c;
                const complex s2 = bb + d;
                const complex s3 = quarter<bInverse>(bb - d);
                p0[m] = s0 + s2;
                p2[m] = s0 - s2;
                p1[m] = s1 + s3;
                p3[m] = s1 - s3;
            }
        }
    }
}

} // namespace

const double CFFT::pdWinCoeff[9][5] = {
    {1.0, 0.0, 0.0, 0.0, 0.0},
    {0.375, -0.5, 0.125, 0.0, 0.0},
    {0.5, -0.5, 0.0, 0.0, 0.0},
    {0.53836, -0.46164, 0.0, 0.0, 0.0},
    {0.42, -0.5, 0.08, 0.0, 0.0},
    {0.35875, -0.48829, 0.14128, -0.01168, 0.0},
    {0.215508, -0.41593, 0.278, -0.083617, 0.0069394},
    {1.0, -1.0, 0.0, 0.0, 0.0},
    {0.5, 0.5, 0.0, 0.0, 0.0},
};

bool CFFT::Forward(complex const *pIn, complex *pOut, unsigned int n)
{
    if (!pIn || !pOut || !isPowerOfTwo(n))
        return false;
    Rearrange(pIn, pOut, n);
    Perform(pOut, n, false);
    return true;
}

bool CFFT::Forward(complex *pData, unsigned int n)
{
    if (!pData || !isPowerOfTwo(n))
        return false;
    Rearrange(pData, n);
    Perform(pData, n, false);
    return true;
}

// Without bScale the result is n times the signal that Forward was given; with it, the round trip
// returns the signal itself, up to rounding.
bool CFFT::Inverse(complex const *pIn, complex *pOut, unsigned int n, bool bScale)
{
    if (!pIn || !pOut || !isPowerOfTwo(n))
        return false;
    Rearrange(pIn, pOut, n);
    Perform(pOut, n, true);
    if (bScale)
        Scale(pOut, n);
    return true;
}

bool CFFT::Inverse(complex *pData, unsigned int n, bool bScale)
{
    if (!pData || !isPowerOfTwo(n))
        return false;
    Rearrange(pData, n);
    Perform(pData, n, true);
    if (bScale)
        Scale(pData, n);
    return true;
}

bool CFFT::ForwardShifted(complex const *pIn, complex *pOut, unsigned int n)
{
    if (!Forward(pIn, pOut, n))
        return false;
    // Swapping the halves puts the zero-frequency bin at index n / 2 with the negative frequencies
    // before it: for n = 8, bin 0 moves to 4 and bin 4 to 0. With n = 1 nothing moves.
    const unsigned int nHalf = n / 2;
    for (unsigned int k = 0; k < nHalf; ++k)
        std::swap(pOut[k], pOut[k + nHalf]);
    return true;
}

void CFFT::Perform(complex *pData, unsigned int n, bool bInverse)
{
    // A single sample is its own transform, and the tables exist only for lengths of at least 2.
    if (n < 2)
        return;
    const CFFTTwiddles &cTwiddles = CFFTTwiddles::forSize(n);
    if (bInverse)
        butterflies<true>(pData, n, cTwiddles);
    else
        butterflies<false>(pData, n, cTwiddles);
}

void CFFT::Rearrange(complex const *pIn, complex *pOut, unsigned int n)
{
    if (n < 2) {
        if (n == 1)
            pOut[0] = pIn[0];
        return;
    }
    // pIn and pOut must not overlap, since a write could hit a sample that is still to be read.
    // For n = 8, sample 3 (011) goes to place 6 (110).
    const unsigned int *pReversed = CFFTTwiddles::forSize(n).reversed().data();
    for (unsigned int k = 0; k < n; ++k)
        pOut[pReversed[k]] = pIn[k];
}

void CFFT::Rearrange(complex *pData, unsigned int n)
{
    if (n < 2)
        return;
    const unsigned int *pReversed = CFFTTwiddles::forSize(n).reversed().data();
    for (unsigned int k = 0; k < n; ++k) {
        const unsigned int j = pReversed[k];
        // Reversing the bits twice gives the index back, so places swap in pairs. Acting only when
        // k < j swaps each pair once; swapping again at the partner would undo it.
        if (k < j)
            std::swap(pData[k], pData[j]);
    }
}

void CFFT::Scale(complex *pData, unsigned int n)
{
    if (n == 0)
        return;
    const double dFactor = 1.0 / n;
    for (unsigned int k = 0; k < n; ++k) {
        pData[k].re *= dFactor;
        pData[k].im *= dFactor;
    }
}
