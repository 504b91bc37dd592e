#pragma once

#include "ComplexSample.h"

// The butterfly passes of the decimation-in-time transform of length n, a
// power of two of at least 2, unscaled; bInverse selects exp(+2 pi i m k / n).
// With pIn, the first pass reads pIn in bit-reversed order and writes pOut
// (distinct arrays); with pIn null, pOut holds the data in bit-reversed order
// already and is transformed in place. bSwapHalves leaves bin k at index
// k + n / 2 modulo n. Allocates nothing once the tables of n exist.
void runFFTPasses(complex const *pIn, complex *pOut, unsigned int n, bool bInverse, bool bSwapHalves);
