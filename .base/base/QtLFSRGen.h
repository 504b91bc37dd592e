#pragma once

// A 32-bit linear feedback shift register that yields 32-bit pseudo-random
// words. The sequence is fixed by the seed and the two polynomials, so reset()
// repeats it exactly.
class QtLFSRGen
{
public:
    QtLFSRGen() = default;

    void reset() { m_iState = m_iSeed; }
    void setSeed(unsigned int iSeed);
    unsigned int getSeed() const { return m_iSeed; }
    // Seeds from the C library's rand().
    void createRandomSeed();

    // Feedback taps; setting them restarts the register from the seed.
    void setNumeratorPolynom(unsigned int iPolynom);
    unsigned int getNumeratorPolynom() const { return m_iNumerator; }
    // Output mask; setting it restarts the register from the seed.
    void setDenominatorPolynom(unsigned int iPolynom);
    unsigned int getDenominatorPolynom() const { return m_iDenominator; }

    // The next word; advances the register by 33 steps.
    unsigned int getValue();

private:
    unsigned int step(unsigned int iState) const;

    unsigned int m_iSeed = 1;
    unsigned int m_iNumerator = 0xE0000401u;
    unsigned int m_iDenominator = 1;
    unsigned int m_iState = 1;
};
