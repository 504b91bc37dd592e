#pragma once

#include <cstddef>
#include <vector>

// The tables of the radix-4 passes for one transform length n, a power of two
// of at least 2, built on first use and kept for the program's life; read-only
// and shared by all threads.
//
// The passes that merge four transforms of length L >= 4 into one of length 4L
// read their factors W^m, W^2m, W^3m (W = exp(-2 pi i / 4L), each computed
// from its angle) in the order they visit m, four m at a time with the real
// and the imaginary parts apart: for m = 4q, the 24 doubles
//   Re W^m ... Re W^m+3, Im W^m ... Im W^m+3, then the same for W^2m and W^3m.
class CFFTTwiddles
{
public:
    static const CFFTTwiddles &forSize(unsigned int n);

    // True when log2(n) is odd: the first pass is radix-8 (radix-2 for n = 2).
    bool oddPower() const { return m_bOddPower; }
    // Index k read with its log2(n) bits reversed.
    const unsigned int *reversed() const { return m_cReversed.data(); }
    // The 6 L factors of the pass that merges transforms of length L.
    const double *stage(unsigned int nLength) const { return m_cFactors.data() + m_cOffsets[log2(nLength)]; }

private:
    explicit CFFTTwiddles(unsigned int n);
    static unsigned int log2(unsigned int n);

    bool m_bOddPower;
    std::vector<double> m_cFactors;
    std::vector<std::size_t> m_cOffsets; // start of each pass, by log2(L)
    std::vector<unsigned int> m_cReversed;
};
