#include "WvPower.h"

namespace wvpower {

// The mean is one serial multiply and add per sample. Both quotients have the
// same divisor and come from one two-lane division, which does not wait for
// the mean and so runs beside it. Out of line, so that the mean stays in a
// register and no step of the chain waits for a store and a load.
void add(const double* pPower, int iCount, qint64 lFirst, double& dMean, double& dMax)
{
    typedef double v2d __attribute__((vector_size(16)));
    double dRunning = dMean;
    double dLargest = dMax;
    double dN = double(lFirst);
    for (int k = 0; k < iCount; ++k) {
        const double dP = pPower[k];
        const double dNext = dN + 1.0;
        const v2d vQuotients = v2d{ dN, dP } / v2d{ dNext, dNext };
        dRunning = dRunning * vQuotients[0] + vQuotients[1];
        dLargest = qMax(dLargest, dP);
        dN = dNext;
    }
    dMean = dRunning;
    dMax = dLargest;
}

} // namespace wvpower
