#pragma once

#include "QtLFSRGen.h"

// Noise for simulated sensors, drawn from a shift register that is seeded from
// the precision timer, so that two runs give different noise.
class QtNoiseGen
{
public:
    QtNoiseGen();

    // Uniform in [0, 1]; consumes 14 register words.
    double doubleRand();
    // iMin plus a random multiple of iStep up to iMax; 0 when iStep is 0.
    int intRand(int iMin, int iMax, int iStep);
    // Box-Muller on inputs quantised to 1000 steps.
    double whiteGaussNoise();
    double pinkGaussNoise();
    // One step of the pink-noise filter over its state.
    double pinkFilter(double dWhite);
    // Between the uniform minimum and maximum in whole steps.
    double whiteUniformNoise();
    // Offset plus amplitude times the sine of a uniform random phase.
    double whiteUNoise();

    void setGaussMean(double dMean) { m_dGaussMean = dMean; }
    // Values of 0 and below are ignored.
    void setGaussSigma(double dSigma);
    void setUniformRange(double dMin, double dMax, double dStep);
    void setUParams(double dOffset, double dAmplitude);

    // Self-test of the generators; logs its progress and its first failure.
    bool test();

    // The register, for seeding and restarting the sequence.
    QtLFSRGen& lfsr() { return m_cLFSR; }

private:
    double m_dUniformMin = 0.0;
    double m_dUniformMax = 1.0;
    double m_dUniformStep = 1e-6;
    double m_dUOffset = 0.0;
    double m_dUAmplitude = 1.0;
    double m_dGaussMean = 0.0;
    double m_dGaussSigma = 1.0;
    double m_dPink[7] = {};
    QtLFSRGen m_cLFSR;
};
