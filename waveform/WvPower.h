#pragma once

// The running mean and the largest value of the samples' power P = I² + Q²,
// from which the reader takes a waveform's level offsets.

#include <QtGlobal>

namespace wvpower {

// Power values of the samples lFirst, lFirst + 1, ... into the running mean
// over all samples, mean(n) = mean(n-1) * (n / (n+1)) + P / (n+1), and into
// the largest value.
void add(const double* pPower, int iCount, qint64 lFirst, double& dMean, double& dMax);

} // namespace wvpower
