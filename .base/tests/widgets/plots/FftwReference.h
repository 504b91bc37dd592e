/*
 * Gives the plot tests an independent FFT result and repeatable input to compare the program's
 * transforms with. A plan owns one FFTW buffer: load copies the samples in, execute transforms
 * them in place and run copies the result out. fftwTransform builds a plan for one signal and
 * drops it again.
 */
#pragma once

#include "ComplexSample.h"

#include <fftw3.h>

#include <QVector>

#include <cstring>
#include <random>

// The reference transform: an FFTW plan over one buffer, unnormalised in both
// directions (forward with the negative exponent).
class CFftwPlan
{
public:
    CFftwPlan(int n, bool bInverse) : m_n(n)
    {
        m_pBuffer = fftw_alloc_complex(static_cast<size_t>(n));
        // Input and output are the same buffer. FFTW_ESTIMATE plans without trial runs, so the
        // buffer needs no content yet.
        m_cPlan = fftw_plan_dft_1d(n, m_pBuffer, m_pBuffer, bInverse ? FFTW_BACKWARD : FFTW_FORWARD,
                                   FFTW_ESTIMATE);
    }
    ~CFftwPlan()
    {
        fftw_destroy_plan(m_cPlan);
        fftw_free(m_pBuffer);
    }
    CFftwPlan(const CFftwPlan &) = delete;
    CFftwPlan &operator=(const CFftwPlan &) = delete;

    QVector<complex> run(const QVector<complex> &cIn)
    {
        load(cIn.constData());
        execute();
        QVector<complex> cOut(m_n);
        std::memcpy(static_cast<void *>(cOut.data()), m_pBuffer, sizeof(fftw_complex) * m_n);
        return cOut;
    }
    // Reads exactly m_n samples, so pIn must hold that many, each laid out as two doubles.
    void load(const complex *pIn) { std::memcpy(m_pBuffer, pIn, sizeof(fftw_complex) * m_n); }
    void execute() { fftw_execute(m_cPlan); }

private:
    int m_n;
    fftw_complex *m_pBuffer;
    fftw_plan m_cPlan;
};

inline QVector<complex> fftwTransform(const QVector<complex> &cIn, bool bInverse = false)
{
    CFftwPlan cPlan(cIn.size(), bInverse);
    return cPlan.run(cIn);
}

// Complex samples with parts uniform in [-1, 1), reproducible from the seed.
inline QVector<complex> randomSignal(int n, unsigned int iSeed)
{
    std::mt19937 cGen(iSeed);
    std::uniform_real_distribution<double> cDist(-1.0, 1.0);
    QVector<complex> c(n);
    for (complex &v : c) {
        v.re = cDist(cGen);
        v.im = cDist(cGen);
    }
    return c;
}
