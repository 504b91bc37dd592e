#pragma once

#include "ComplexSample.h"

#include <QList>

// Decimation-in-time FFT over arrays of complex samples (bit reversal, then
// radix-4 passes; the out-of-place forms fold the bit reversal into the first
// pass), the cosine-sum window functions and a windowed sinc low-pass
// response. Results are unnormalised: the forward transform uses
// exp(-2 pi i m k / n), the inverse exp(+2 pi i m k / n) and divides by n only
// when asked to. The transforms need n to be a power of two and allocate
// nothing but the tables of a length, once.
class CFFT
{
public:
    // Window types; a value above 8 is taken as rectangular.
    enum eWinType : int {
        WIN_RECTANGULAR = 0,
        WIN_HANN_SQUARED = 1,
        WIN_HANN = 2,
        WIN_HAMMING = 3,
        WIN_BLACKMAN = 4,
        WIN_BLACKMAN_HARRIS = 5,
        WIN_FLATTOP = 6,
        WIN_HANN_DOUBLED = 7,
        WIN_HANN_ROTATED = 8
    };

    // Coefficients a0 to a4 of w[k] = sum of a_r cos(2 pi r k / n), one row
    // per window type, used as stored.
    static const double pdWinCoeff[9][5];

    CFFT() = delete;

    // False, with nothing written, for a null pointer, n = 0 or n not a power
    // of two. The out-of-place forms need distinct arrays.
    static bool Forward(complex const *pIn, complex *pOut, unsigned int n);
    static bool Forward(complex *pData, unsigned int n);
    static bool Inverse(complex const *pIn, complex *pOut, unsigned int n, bool bScale);
    static bool Inverse(complex *pData, unsigned int n, bool bScale);
    // Forward, then the halves swapped: bin 0 at index n / 2.
    static bool ForwardShifted(complex const *pIn, complex *pOut, unsigned int n);

    // The butterfly passes on data in bit-reversed order, in place, unscaled.
    static void Perform(complex *pData, unsigned int n, bool bInverse);
    // The bit-reversal permutation alone.
    static void Rearrange(complex const *pIn, complex *pOut, unsigned int n);
    static void Rearrange(complex *pData, unsigned int n);
    // Multiplies every element by 1 / n.
    static void Scale(complex *pData, unsigned int n);

    // The n coefficients of the window into pCoeff; a length below 1 writes
    // nothing. False only for a null array.
    static bool GetWindowCoeff(double *pCoeff, unsigned int n, CFFT::eWinType eType);
    static QList<double> GetWindowCoeff(unsigned int n, CFFT::eWinType eType);
    // Multiplies both parts of element k by coefficient k of the window.
    // False for a null pointer or n = 0.
    static bool Window(complex *pData, unsigned int n, CFFT::eWinType eType);
    // The same with n given coefficients; a length below 1 changes nothing.
    // False for a null pointer.
    static bool Window(complex *pData, unsigned int n, double *pCoeff);

    // The n taps of a sinc low-pass for the cut-off dCutoff (a fraction of the
    // sample rate), windowed with WIN_HANN_SQUARED; centre tap 1 before the
    // window, no normalisation.
    static QList<double> GetLowPassFn(unsigned int n, double dCutoff);
};
