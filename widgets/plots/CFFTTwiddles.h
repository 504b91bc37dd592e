#pragma once

#include "ComplexSample.h"

#include <vector>

// The twiddle factors of the radix-4 passes for one transform length n, a
// power of two of at least 2: for every pass that merges transforms of
// length L, the triples W^m, W^2m, W^3m with W = exp(-2 pi i / 4L), m = 0 to
// L - 1, each computed from its angle; and the bit-reversed indices. One table per length is built on first
// use and kept for the program's life; it is read-only and shared by all threads.
class CFFTTwiddles
{
public:
    static const CFFTTwiddles &forSize(unsigned int n);

    // True when log2(n) is odd: a radix-2 pass comes first.
    bool oddPower() const { return m_bOddPower; }
    // Index k read with its log2(n) bits reversed.
    const std::vector<unsigned int> &reversed() const { return m_cReversed; }
    // The 3 L factors of the pass that merges transforms of length L.
    const complex *stage(unsigned int nLength) const { return m_cFactors.data() + m_cOffsets[log2(nLength)]; }

private:
    explicit CFFTTwiddles(unsigned int n);
    static unsigned int log2(unsigned int n);

    bool m_bOddPower;
    std::vector<complex> m_cFactors;
    std::vector<size_t> m_cOffsets; // start of each pass, by log2(L)
    std::vector<unsigned int> m_cReversed;
};
