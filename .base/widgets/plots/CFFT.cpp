/*
 * Transforms complex arrays whose length is a power of two, out of place or in place. The in-place
 * calls first reorder the data with Rearrange and then run Perform on it, while the out-of-place
 * ones do both in one go. Null pointers and other lengths make the transforms return false with
 * the output untouched; Perform, Rearrange and Scale do not check for them.
 */
#include "CFFT.h"
#include "CFFTPasses.h"
#include "CFFTTwiddles.h"

#include <utility>

namespace {

bool isPowerOfTwo(unsigned int n)
{
    // A power of two has a single bit set: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass that test
    // and is excluded first.
    return n != 0 && (n & (n - 1)) == 0;
}

// The out-of-place transforms, with the bit reversal folded into the first pass.
bool transform(complex const *pIn, complex *pOut, unsigned int n, bool bInverse, bool bSwapHalves)
{
    if (!pIn || !pOut || !isPowerOfTwo(n))
        return false;
    // A single point is its own transform and needs no pass.
    if (n == 1)
        pOut[0] = pIn[0];
    else
        runFFTPasses(pIn, pOut, n, bInverse, bSwapHalves);
    return true;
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
    return transform(pIn, pOut, n, false, false);
}

bool CFFT::Forward(complex *pData, unsigned int n)
{
    if (!pData || !isPowerOfTwo(n))
        return false;
    Rearrange(pData, n);
    Perform(pData, n, false);
    return true;
}

bool CFFT::Inverse(complex const *pIn, complex *pOut, unsigned int n, bool bScale)
{
    if (!transform(pIn, pOut, n, true, false))
        return false;
    // A forward and an inverse transform together multiply the data by n, which Scale takes back.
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
    return transform(pIn, pOut, n, false, true);
}

void CFFT::Perform(complex *pData, unsigned int n, bool bInverse)
{
    // The null input means that pData already holds the reordered points.
    if (n >= 2)
        runFFTPasses(nullptr, pData, n, bInverse, false);
}

void CFFT::Rearrange(complex const *pIn, complex *pOut, unsigned int n)
{
    if (n < 2) {
        if (n == 1)
            pOut[0] = pIn[0];
        return;
    }
    const unsigned int *pReversed = CFFTTwiddles::forSize(n).reversed();
    // The arrays must not overlap, or points would be overwritten before they are read.
    for (unsigned int k = 0; k < n; ++k)
        pOut[k] = pIn[pReversed[k]];
}

void CFFT::Rearrange(complex *pData, unsigned int n)
{
    if (n < 2)
        return;
    const unsigned int *pReversed = CFFTTwiddles::forSize(n).reversed();
    for (unsigned int k = 0; k < n; ++k) {
        const unsigned int j = pReversed[k];
        // Swaps each pair once: for n = 8, points 1 and 4 change places at k = 1, and a second
        // swap at k = 4 would undo it.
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
