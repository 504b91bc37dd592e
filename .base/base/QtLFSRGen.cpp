/*
 * Steps the register by shifting right and feeding the parity of the tapped bits into bit 31.
 */
#include "QtLFSRGen.h"

#include <cstdlib>

namespace {

unsigned int parity(unsigned int iWord)
{
    iWord ^= iWord >> 16;
    iWord ^= iWord >> 8;
    iWord ^= iWord >> 4;
    // Bit n of 0x6996 is the parity of n: for 7, with three ones, bit 7 is 1.
    return (0x6996u >> (iWord & 0xFu)) & 1u;
}

} // namespace

void QtLFSRGen::setSeed(unsigned int iSeed)
{
    m_iSeed = m_iState = iSeed;
}

void QtLFSRGen::createRandomSeed()
{
    setSeed(static_cast<unsigned int>(std::rand()));
}

void QtLFSRGen::setNumeratorPolynom(unsigned int iPolynom)
{
    m_iNumerator = iPolynom;
    reset();
}

void QtLFSRGen::setDenominatorPolynom(unsigned int iPolynom)
{
    m_iDenominator = iPolynom;
    reset();
}

unsigned int QtLFSRGen::step(unsigned int iState) const
{
    return (iState >> 1) | (parity(iState & m_iNumerator) << 31);
}

unsigned int QtLFSRGen::getValue()
{
    unsigned int iState = step(m_iState);
    unsigned int iResult = 0;
    for (int k = 0; k < 32; ++k) {
        // With the default mask of 1, round k sets just bit 31 - k.
        iResult |= (iState & m_iDenominator & 0x7FFFFFFFu) << (31 - k);
        iState = step(iState);
    }
    m_iState = iState;
    return iResult;
}
