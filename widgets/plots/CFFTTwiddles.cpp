/*
 * Builds the bit-reversal and factor tables for one transform length and hands out a shared
 * instance per length. forSize picks the slot by log2(n) and builds the table there on the first
 * request, under a lock. A filled slot is not replaced, so the returned reference stays good after
 * the lock is released.
 */
#include "CFFTTwiddles.h"

#include <array>
#include <cmath>
#include <memory>
#include <mutex>

const CFFTTwiddles &CFFTTwiddles::forSize(unsigned int n)
{
    static std::mutex s_cMutex;
    static std::array<std::unique_ptr<const CFFTTwiddles>, 32> s_acTables;
    const std::lock_guard<std::mutex> cLock(s_cMutex);
    std::unique_ptr<const CFFTTwiddles> &pTable = s_acTables[log2(n)];
    if (!pTable)
        pTable.reset(new CFFTTwiddles(n));
    return *pTable;
}

CFFTTwiddles::CFFTTwiddles(unsigned int n) : m_bOddPower(log2(n) % 2 == 1), m_cOffsets(32, 0), m_cReversed(n, 0)
{
    // Each entry follows from that of k / 2: for n = 8, k = 3 takes entry 1 (4), halves it to 2
    // and adds the low bit as 4, giving 6.
    const unsigned int iBits = log2(n);
    for (unsigned int k = 1; k < n; ++k)
        m_cReversed[k] = (m_cReversed[k >> 1] >> 1) | ((k & 1u) << (iBits - 1));
    // The first pass, radix-8 or radix-4, needs no factors.
    for (unsigned int nLength = m_bOddPower ? 8 : 4; nLength < n; nLength *= 4) {
        m_cOffsets[log2(nLength)] = m_cFactors.size();
        const double dStep = -2.0 * M_PI / (4.0 * nLength);
        for (unsigned int m = 0; m < nLength; m += 4) {
            for (unsigned int r = 1; r <= 3; ++r) {
                for (unsigned int j = 0; j < 4; ++j)
                    m_cFactors.push_back(std::cos(dStep * double(r * (m + j))));
                for (unsigned int j = 0; j < 4; ++j)
                    m_cFactors.push_back(std::sin(dStep * double(r * (m + j))));
            }
        }
    }
}

unsigned int CFFTTwiddles::log2(unsigned int n)
{
    unsigned int iPower = 0;
    while (n > 1) {
        n >>= 1;
        ++iPower;
    }
    return iPower;
}
