/*
 * Updates exponential and moving averages in place over a range of values, each value independent
 * of its neighbours, so that the loops can be vectorised.
 */
#include "ScanAverageRows.h"

#include "CpuDispatch.h"

// Each kernel also comes in an AVX2 form, which GCC vectorises from the same
// loop; both round every step alike.
#if LUMETRA_CPU_DISPATCH
#define SCAN_AVERAGE_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define SCAN_AVERAGE_KERNEL
#endif

namespace ScanAverageRows {

SCAN_AVERAGE_KERNEL
void slide(float* pExp, float* pMean, const float* pNew, const float* pOld, ExpWeights cExp, float fNewShare,
           size_t uBegin, size_t uEnd)
{
    for (size_t q = uBegin; q < uEnd; ++q) {
        pExp[q] = pExp[q] * cExp.fOwn + pNew[q] * cExp.fNew;
        // With fNewShare 0.25, a new value 6 replacing an old 2 raises the mean by 1.
        pMean[q] += (pNew[q] - pOld[q]) * fNewShare;
    }
}

SCAN_AVERAGE_KERNEL
void grow(float* pExp, float* pMean, const float* pNew, ExpWeights cExp, float fMeanOwn, float fNewShare,
          size_t uBegin, size_t uEnd)
{
    for (size_t q = uBegin; q < uEnd; ++q) {
        pExp[q] = pExp[q] * cExp.fOwn + pNew[q] * cExp.fNew;
        // Going from 3 scans to 4 with weights 0.75 and 0.25, a mean of 2 and a new 6 give 3.
        pMean[q] = pMean[q] * fMeanOwn + pNew[q] * fNewShare;
    }
}

SCAN_AVERAGE_KERNEL
void expOnly(float* pExp, const float* pNew, ExpWeights cExp, size_t uBegin, size_t uEnd)
{
    for (size_t q = uBegin; q < uEnd; ++q)
        pExp[q] = pExp[q] * cExp.fOwn + pNew[q] * cExp.fNew;
}

} // namespace ScanAverageRows
