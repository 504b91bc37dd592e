#pragma once

// The running mean and the largest value of the samples' power P = I² + Q²,
// from which the reader takes a waveform's level offsets.

#include <QtGlobal>

namespace wvpower {

// One sample's power into the running mean over all samples,
// mean(n) = mean(n-1) * (n / (n+1)) + P / (n+1), and into the largest value;
// dN is the number of samples before it, and counts it. The mean is one
// serial multiply and add per sample. Both quotients have the same divisor
// and come from one two-lane division, which does not wait for the mean and
// so runs beside it. The caller keeps the three values in local variables,
// so that no step of the chain waits for a store and a load.
inline void add(double dP, double& dN, double& dMean, double& dMax)
{
    typedef double v2d __attribute__((vector_size(16)));
    const double dNext = dN + 1.0;
    const v2d vQuotients = v2d{ dN, dP } / v2d{ dNext, dNext };
    dMean = dMean * vQuotients[0] + vQuotients[1];
    dMax = qMax(dMax, dP);
    dN = dNext;
}

} // namespace wvpower
