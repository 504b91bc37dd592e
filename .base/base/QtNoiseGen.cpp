/*
 * Turns words of the shift register into uniform, Gaussian, pink and sine-shaped noise. The
 * generators share that one register, so a call to one of them moves the sequence of the others.
 * Most of them build on doubleRand(), while the Gaussian one reads the register directly and the
 * pink one filters Gaussian samples through a state kept between calls. The self test restarts the
 * register from its seed and so also changes where the caller's sequence goes on.
 */
#include "QtNoiseGen.h"

#include "CPrecisionTimer.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QVector>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double s_dTwoPi = 6.283185307179586;

bool fuzzyEqual(double d1, double d2)
{
    return d1 == d2 || qFuzzyCompare(d1, d2);
}

} // namespace

QtNoiseGen::QtNoiseGen()
{
    // A zero register would stay zero for ever.
    const unsigned int iSeed = static_cast<unsigned int>(CPrecisionTimer().getNsCount());
    m_cLFSR.setSeed(iSeed != 0 ? iSeed : 1);
}

double QtNoiseGen::doubleRand()
{
    quint64 iMantissa = 0;
    // Thirteen words give 4 bits each, which fills the 52 mantissa bits of a double.
    for (int i = 0; i < 13; ++i)
        iMantissa |= quint64(m_cLFSR.getValue() & 0xFu) << (4 * i);
    const bool bLowHalf = (m_cLFSR.getValue() & 1u) != 0;
    // A zero mantissa stands for the two ends of the range, which the bit pattern below cannot
    // produce.
    if (iMantissa == 0)
        return bLowHalf ? 1.0 : 0.0;
    // Biased exponent 1022 and fraction m: 0.5 * (1 + m / 2^52), inside (0.5, 1).
    const quint64 iBits = (quint64(1022) << 52) | iMantissa;
    double dValue;
    std::memcpy(&dValue, &iBits, sizeof dValue);
    // Subtracting 0.5 moves the value from (0.5, 1) to (0, 0.5), so the extra bit chooses the
    // half.
    return bLowHalf ? dValue - 0.5 : dValue;
}

int QtNoiseGen::intRand(int iMin, int iMax, int iStep)
{
    if (iStep == 0)
        return 0;
    // Integer division drops a partial last step: 10 to 20 in steps of 3 gives 3 steps, hence 10,
    // 13, 16 or 19.
    const int iSteps = (iMax - iMin) / iStep;
    return int(iSteps * doubleRand() + 0.5) * iStep + iMin;
}

double QtNoiseGen::whiteGaussNoise()
{
    const unsigned int iA = m_cLFSR.getValue();
    const unsigned int iB = m_cLFSR.getValue();
    // The value runs from 1/1001 to 1000/1001, so the logarithm below never gets 0. It also limits
    // a sample to about 3.72 sigma from the mean.
    const double dU1 = double(iA % 1000 + 1) / 1001.0;
    const double dU2 = double(iB % 1000 + 1) / 1001.0;
    const double dRadius = std::sqrt(-2.0 * std::log(1.0 - dU1)) * m_dGaussSigma;
    return std::cos(dU2 * 6.28) * dRadius + m_dGaussMean;
}

double QtNoiseGen::pinkGaussNoise()
{
    return pinkFilter(whiteGaussNoise());
}

double QtNoiseGen::pinkFilter(double dWhite)
{
    struct Section
    {
        double dDecay;
        double dGain;
    };
    static constexpr Section s_aSections[6] = {
        {0.99886, 0.0555179}, {0.99332, 0.0750759}, {0.969, 0.153852},
        {0.8665, 0.3104856},  {0.55, 0.5329522},    {-0.7616, -0.016898},
    };
    double dOut = 0.0;
    for (int i = 0; i < 6; ++i) {
        // Each section feeds back its own last value, so the output depends on all earlier calls.
        // Restarting the register does not clear these states.
        m_dPink[i] = s_aSections[i].dDecay * m_dPink[i] + s_aSections[i].dGain * dWhite;
        dOut += m_dPink[i];
    }
    // Element 6 still holds the share of the previous white sample here; it may be replaced only
    // after this sum.
    dOut += m_dPink[6] + 0.5362 * dWhite;
    m_dPink[6] = 0.115926 * dWhite;
    return dOut;
}

double QtNoiseGen::whiteUniformNoise()
{
    const double dStep = std::fabs(m_dUniformStep);
    // The extra step makes the maximum reachable: for 0 to 1 in steps of 0.25 the span is 1.25,
    // and a draw of 0.9 gives index 4, which is 1.0.
    const double dSpan = std::fabs(m_dUniformMax - m_dUniformMin) + dStep;
    // Keeps the division below away from a step of zero.
    if (dSpan <= 1e-12 || dStep <= 1e-12)
        return m_dUniformMin;
    double dRand;
    // A draw of 1.0 would give the index one past the maximum, 5 in the example above, so it is
    // drawn again.
    do {
        dRand = doubleRand();
    } while (qFuzzyCompare(dRand, 1.0));
    return m_dUniformMin + dStep * int(dSpan * dRand / dStep);
}

double QtNoiseGen::whiteUNoise()
{
    return m_dUOffset + std::sin(s_dTwoPi * doubleRand()) * std::fabs(m_dUAmplitude);
}

void QtNoiseGen::setGaussSigma(double dSigma)
{
    if (dSigma > 0.0)
        m_dGaussSigma = dSigma;
}

void QtNoiseGen::setUniformRange(double dMin, double dMax, double dStep)
{
    m_dUniformMin = dMin;
    m_dUniformMax = dMax;
    m_dUniformStep = dStep;
}

void QtNoiseGen::setUParams(double dOffset, double dAmplitude)
{
    m_dUOffset = dOffset;
    m_dUAmplitude = dAmplitude;
}

bool QtNoiseGen::test()
{
    constexpr int iSamples = 4095;

    const auto draw = [this](const std::function<double()>& fnNext) {
        // Every series starts from the seed, which is what lets repeats() expect two equal series.
        m_cLFSR.reset();
        QVector<double> cValues(iSamples);
        for (double& dValue : cValues)
            dValue = fnNext();
        return cValues;
    };
    const auto repeats = [&](const std::function<double()>& fnNext) {
        const QVector<double> cFirst = draw(fnNext);
        const QVector<double> cSecond = draw(fnNext);
        for (int i = 0; i < iSamples; ++i) {
            if (!fuzzyEqual(cFirst[i], cSecond[i]))
                return false;
        }
        return true;
    };
    const auto pass = [](const QString& sLine) {
        Tracer::Info(sLine);
        // Lets the program repaint and handle other events between the tests, while user input is
        // held back.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    Tracer::Debug(QStringLiteral("Random generator test..."));

    if (!repeats([this] { return double(m_cLFSR.getValue()); }))
        return Tracer::Error(QStringLiteral("RAND - Err 1000"));
    pass(QStringLiteral("Test 1: low level - PASS"));

    if (!repeats([this] { return double(qRound(doubleRand() * 1000.0)); }))
        return Tracer::Error(QStringLiteral("RAND - Err 2000"));
    pass(QStringLiteral("Test 2: integer generator - PASS"));

    for (double dValue : draw([this] { return double(qRound(doubleRand() * 10.0)); })) {
        if (dValue > 10.0)
            return Tracer::Error(QStringLiteral("RAND - Err 3000"));
    }
    pass(QStringLiteral("Test 3: integer range - PASS"));

    if (!repeats([this] { return doubleRand(); }))
        return Tracer::Error(QStringLiteral("RAND - Err 4000"));
    pass(QStringLiteral("Test 4: double generator - PASS"));

    // The check draws with its own mean and sigma; the caller's stay in force.
    const double dMean = m_dGaussMean;
    const double dSigma = m_dGaussSigma;
    m_dGaussMean = 100.0;
    m_dGaussSigma = 5.0;
    const QVector<double> cGauss = draw([this] { return whiteGaussNoise(); });
    // Restored before the checks, so that an early return cannot leave the test values in force.
    m_dGaussMean = dMean;
    m_dGaussSigma = dSigma;

    double dSum = 0.0;
    for (double dValue : cGauss)
        dSum += dValue;
    const double dSampleMean = dSum / iSamples;
    double dSquares = 0.0;
    for (double dValue : cGauss)
        dSquares += (dValue - dSampleMean) * (dValue - dSampleMean);
    const double dSampleSigma = std::sqrt(dSquares / (iSamples - 1));
    // The mean of 4095 samples with sigma 5 scatters by about 0.08, so 0.5 leaves ample room for
    // chance.
    if (std::fabs(dSampleMean - 100.0) > 0.5)
        return Tracer::Error(QStringLiteral("RAND - Err 6000 (x=%1)").arg(dSampleMean));
    if (std::fabs(dSampleSigma - 5.0) > 0.5)
        return Tracer::Error(QStringLiteral("RAND - Err 6001 (s=%1)").arg(dSampleSigma));
    pass(QStringLiteral("Test 5: gaussian noise generator - PASS"));
    return true;
}
