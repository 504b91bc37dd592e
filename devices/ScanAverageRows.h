#pragma once

#include <cstddef>

// Kernels of the scan averages on rows of floats (the values of all samples
// of a scan in a row). Every product and sum is one float operation, in the
// order written, whatever the vector width the processor offers.
namespace ScanAverageRows {

// The weights of the exponential average: the average so far and the new scan.
struct ExpWeights
{
    float fOwn;
    float fNew;
};

// Over the values uBegin to uEnd - 1: pExp = pExp * fOwn + pNew * fNew, and
// the moving average sliding by the scan pOld that leaves,
// pMean += (pNew - pOld) * fNewShare.
void slide(float* pExp, float* pMean, const float* pNew, const float* pOld, ExpWeights cExp, float fNewShare,
           size_t uBegin, size_t uEnd);

// The same while the history grows: pMean = pMean * fMeanOwn + pNew * fNewShare.
void grow(float* pExp, float* pMean, const float* pNew, ExpWeights cExp, float fMeanOwn, float fNewShare,
          size_t uBegin, size_t uEnd);

// The exponential average alone.
void expOnly(float* pExp, const float* pNew, ExpWeights cExp, size_t uBegin, size_t uEnd);

} // namespace ScanAverageRows
