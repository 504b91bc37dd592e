#include "CFFT.h"

#include <cmath>
#include <utility>

namespace {

bool isPowerOfTwo(unsigned int n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// The next index of a counter that counts in reversed bit order.
unsigned int nextReversed(unsigned int j, unsigned int n)
{
    unsigned int iBit = n >> 1;
    while (j & iBit) {
        j &= ~iBit;
        iBit >>= 1;
    }
    return j | iBit;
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
    const unsigned int nHalf = n / 2;
    for (unsigned int k = 0; k < nHalf; ++k)
        std::swap(pOut[k], pOut[k + nHalf]);
    return true;
}

void CFFT::Perform(complex *pData, unsigned int n, bool bInverse)
{
    for (unsigned int nStep = 1; nStep < n; nStep <<= 1) {
        const double dTheta = (bInverse ? M_PI : -M_PI) / nStep;
        const double dSin = std::sin(dTheta / 2.0);
        const double dWpr = -2.0 * dSin * dSin;
        const double dWpi = std::sin(dTheta);
        double dWRe = 1.0;
        double dWIm = 0.0;
        for (unsigned int m = 0; m < nStep; ++m) {
            for (unsigned int i = m; i < n; i += 2 * nStep) {
                complex &cLow = pData[i];
                complex &cHigh = pData[i + nStep];
                const double dTRe = cHigh.re * dWRe - cHigh.im * dWIm;
                const double dTIm = cHigh.re * dWIm + cHigh.im * dWRe;
                cHigh.re = cLow.re - dTRe;
                cHigh.im = cLow.im - dTIm;
                cLow.re += dTRe;
                cLow.im += dTIm;
            }
            const double dOldRe = dWRe;
            dWRe += dWRe * dWpr - dWIm * dWpi;
            dWIm += dWIm * dWpr + dOldRe * dWpi;
        }
    }
}

void CFFT::Rearrange(complex const *pIn, complex *pOut, unsigned int n)
{
    unsigned int j = 0;
    for (unsigned int k = 0; k < n; ++k) {
        pOut[j] = pIn[k];
        j = nextReversed(j, n);
    }
}

void CFFT::Rearrange(complex *pData, unsigned int n)
{
    unsigned int j = 0;
    for (unsigned int k = 0; k < n; ++k) {
        if (k < j)
            std::swap(pData[k], pData[j]);
        j = nextReversed(j, n);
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
