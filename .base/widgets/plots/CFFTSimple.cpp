/*
 * Transforms a block of complex samples in the caller's own array. FFT() first lets reorder() put
 * the samples into bit-reversed order, then runs butterfly stages whose blocks double in length
 * from 2 up to n. The stages depend on that order, and it is what brings the result out in natural
 * order.
 */
#include "CFFTSimple.h"

#include <cmath>
#include <utility>

namespace {

constexpr double c_dTwoPi = 6.28318;

void swapValues(double *pData, unsigned long a, unsigned long b)
{
    std::swap(pData[2 * a], pData[2 * b]);
    std::swap(pData[2 * a + 1], pData[2 * b + 1]);
}

// Bit-reversed order; the loop visits the first half of the indices and
// swaps the mirrored pair with each pair found there.
void reorder(double *pData, unsigned long n)
{
    const unsigned long nHalf = n / 2;
    unsigned long j = 0;
    for (unsigned long i = 0; i < nHalf; ++i) {
        if (j > i) {
            swapValues(pData, i, j);
            // With j in the upper half, the mirrored pair gets its own turn in the loop, and a
            // second swap would undo the first. For n = 8, pair 1 and 4 mirrors to 6 and 3, which
            // i = 3 finds.
            if (j < nHalf)
                swapValues(pData, n - 1 - i, n - 1 - j);
        }
        // Adds 1 to j with the carry running from the top bit downwards: for n = 8, j goes 0, 4,
        // 2, 6.
        unsigned long m = nHalf;
        while (m >= 1 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
}

} // namespace

void CFFTSimple::FFT(double *pData, unsigned long n, int iSign)
{
    if (n < 2 || (n & (n - 1)) != 0)
        return;
    reorder(pData, n);

    for (unsigned long nLen = 2; nLen <= n; nLen <<= 1) {
        const double dTheta = c_dTwoPi / static_cast<double>(nLen) * iSign;
        const double dSin = std::sin(dTheta);
        const double dCos = std::cos(dTheta);
        const unsigned long nHalf = nLen / 2;
        double dWRe = 1.0;
        double dWIm = 0.0;
        for (unsigned long k = 0; k < nHalf; ++k) {
            for (unsigned long b = 0; b < n; b += nLen) {
                double *pP = pData + 2 * (b + k);
                double *pQ = pData + 2 * (b + k + nHalf);
                // Multiplies by the conjugate of the factor, which is why iSign +1 yields the
                // negative exponent.
                const double dTRe = dWRe * pQ[0] + dWIm * pQ[1];
                const double dTIm = dWRe * pQ[1] - dWIm * pQ[0];
                pQ[0] = pP[0] - dTRe;
                pQ[1] = pP[1] - dTIm;
                pP[0] += dTRe;
                pP[1] += dTIm;
            }
            const double dOldRe = dWRe;
            dWRe = dCos * dWRe - dSin * dWIm;
            dWIm = dWIm * dCos + dOldRe * dSin;
        }
    }

    if (iSign == -1) {
        const double dN = static_cast<double>(n);
        for (unsigned long k = 0; k < 2 * n; ++k)
            pData[k] /= dN;
    }
}
