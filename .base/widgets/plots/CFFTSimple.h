#pragma once

// A small in-place radix-2 FFT over interleaved doubles (real, imaginary).
class CFFTSimple
{
public:
    CFFTSimple() = default;
    ~CFFTSimple() = default;

    // Transforms the n complex values in pData (2n doubles) in place, result in
    // natural order. iSign +1 is the forward transform (negative exponent), -1
    // the inverse transform divided by n. The stage angle is built on the
    // constant 6.28318, not on 2 pi, so results deviate slightly from the exact
    // transform. A count of 0 or 1, or one that is no power of two, leaves the
    // block unchanged.
    static void FFT(double *pData, unsigned long n, int iSign);
};
