// The program's own transforms against FFTW on random and known signals.
#include "CFFT.h"
#include "CFFTSimple.h"
#include "FftwReference.h"

#include <QtTest>

#include <cmath>

using Samples = QVector<complex>;
Q_DECLARE_METATYPE(CFFT::eWinType)

namespace {

// The input must not be empty, as the sum is divided by its length.
double rms(const Samples &c)
{
    double dSum = 0.0;
    for (const complex &v : c)
        dSum += v.re * v.re + v.im * v.im;
    return std::sqrt(dSum / c.size());
}

// The sum of the squared magnitudes, got back from the RMS: squared and multiplied by the count.
double energy(const Samples &c)
{
    return rms(c) * rms(c) * c.size();
}

// The largest deviation of any part, relative to the RMS of the reference.
double relativeError(const Samples &cActual, const Samples &cReference)
{
    double d = 0.0;
    for (int k = 0; k < cActual.size(); ++k)
        d = qMax(d, qMax(std::fabs(cActual[k].re - cReference[k].re), std::fabs(cActual[k].im - cReference[k].im)));
    return d / rms(cReference);
}

// CFFTSimple works in place on pairs of doubles, so c is taken by value and the caller's signal
// stays as it is. The length counts complex samples, not doubles. Sign 1 is the forward direction,
// -1 the inverse divided by n.
Samples simpleFFT(Samples c, int iSign)
{
    CFFTSimple::FFT(reinterpret_cast<double *>(c.data()), static_cast<unsigned long>(c.size()), iSign);
    return c;
}

// A refused transform gives an empty result, which the callers' checks on peak or energy then
// fail.
Samples cfftForward(const Samples &cIn)
{
    Samples cOut(cIn.size());
    if (!CFFT::Forward(cIn.constData(), cOut.data(), static_cast<unsigned int>(cIn.size())))
        return Samples();
    return cOut;
}

// The spectrum of this tone has the magnitude n * dAmplitude in bin iBin modulo n.
Samples tone(int n, int iBin, double dAmplitude)
{
    Samples c(n);
    for (int k = 0; k < n; ++k) {
        const double dPhase = 2.0 * M_PI * iBin * k / n;
        c[k] = complex(dAmplitude * std::cos(dPhase), dAmplitude * std::sin(dPhase));
    }
    return c;
}

int peakIndex(const Samples &c)
{
    int iPeak = 0;
    // Starting below 0 lets even a zero sample count as the first peak. Among equal magnitudes the
    // lowest index wins.
    double dPeak = -1.0;
    for (int k = 0; k < c.size(); ++k) {
        const double d = std::hypot(c[k].re, c[k].im);
        if (d > dPeak) {
            dPeak = d;
            iPeak = k;
        }
    }
    return iPeak;
}

double magnitude(const complex &c)
{
    return std::hypot(c.re, c.im);
}

// Prints the expression and its value on failure; a NaN fails too, as it is not <= the limit. The
// value appears twice in the macro, so it must have no side effects.
#define VERIFY_BELOW(value, limit) QVERIFY2((value) <= (limit), qPrintable(QString("%1 = %2").arg(#value).arg(value)))

} // namespace

class TestFFTReference : public QObject
{
    Q_OBJECT

private:
    // Rows for the powers of two from 2 up to 2^iMaxPower; 16 ends at 65536.
    static void addSizes(int iMaxPower)
    {
        QTest::addColumn<int>("n");
        for (int iPower = 1; iPower <= iMaxPower; ++iPower)
            QTest::newRow(qPrintable(QString::number(1 << iPower))) << (1 << iPower);
    }

private slots:
    void randomSignals_data() { addSizes(16); }
    void randomSignals()
    {
        QFETCH(int, n);
        const unsigned int un = static_cast<unsigned int>(n);
        const Samples cIn = randomSignal(n, 1000u + static_cast<unsigned int>(n));
        const Samples cRefForward = fftwTransform(cIn);
        const Samples cRefInverse = fftwTransform(cIn, true);

        Samples cOut(n);
        QVERIFY(CFFT::Forward(cIn.constData(), cOut.data(), un));
        VERIFY_BELOW(relativeError(cOut, cRefForward), 1e-12);
        // Asked for without scaling, because FFTW does not divide by n either.
        QVERIFY(CFFT::Inverse(cIn.constData(), cOut.data(), un, false));
        VERIFY_BELOW(relativeError(cOut, cRefInverse), 1e-12);

        QVERIFY(CFFT::ForwardShifted(cIn.constData(), cOut.data(), un));
        Samples cRotated(n);
        // Builds the shifted order from the reference: for n = 8, bin 0 goes to 4 and bin 7 to 3.
        for (int k = 0; k < n; ++k)
            cRotated[(k + n / 2) % n] = cRefForward[k];
        VERIFY_BELOW(relativeError(cOut, cRotated), 1e-12);

        // The constant 6.28318 costs a few 1e-5 here.
        VERIFY_BELOW(relativeError(simpleFFT(cIn, 1), cRefForward), 1e-4);
        // The inverse of CFFTSimple divides by n, so the reference is divided likewise before the
        // comparison.
        Samples cRefScaled = cRefInverse;
        for (complex &c : cRefScaled)
            c = c * (1.0 / n);
        VERIFY_BELOW(relativeError(simpleFFT(cIn, -1), cRefScaled), 1e-4);
        // Forward and back must return the input much more closely than either direction has to
        // match FFTW.
        VERIFY_BELOW(relativeError(simpleFFT(simpleFFT(cIn, 1), -1), cIn), 1e-10);
    }

    void toneOnBin_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("bin");
        QTest::newRow("8, bin 3") << 8 << 3;
        QTest::newRow("1024, bin 100") << 1024 << 100;
        QTest::newRow("4096, bin -7") << 4096 << -7;
        QTest::newRow("65536, bin 32767") << 65536 << 32767;
    }
    void toneOnBin()
    {
        QFETCH(int, n);
        QFETCH(int, bin);
        const Samples cIn = tone(n, bin, 1.0);
        // Negative bins count from the end: -7 at n = 4096 is bin 4089.
        const int iExpected = (bin + n) % n;
        const Samples cFFT = cfftForward(cIn);
        const Samples cSimple = simpleFFT(cIn, 1);
        const Samples cRef = fftwTransform(cIn);
        // The peak is checked first, and a failure leaves the test. An empty result has its peak
        // at 0, which is not expected in these rows, so the indexing below is not reached.
        QCOMPARE(peakIndex(cFFT), iExpected);
        QCOMPARE(peakIndex(cSimple), iExpected);
        QCOMPARE(peakIndex(cRef), iExpected);
        VERIFY_BELOW(std::fabs(magnitude(cFFT[iExpected]) - n) / n, 1e-12);
        VERIFY_BELOW(std::fabs(magnitude(cSimple[iExpected]) - n) / n, 1e-4);
    }

    // Energy of the transform = n x energy of the signal.
    void energyIdentity_data() { addSizes(16); }
    void energyIdentity()
    {
        QFETCH(int, n);
        const Samples cIn = randomSignal(n, 77u);
        // The factor n comes from the forward transform being unnormalised.
        const double dExpected = n * energy(cIn);
        VERIFY_BELOW(std::fabs(energy(cfftForward(cIn)) - dExpected) / dExpected, 1e-12);
        VERIFY_BELOW(std::fabs(energy(simpleFFT(cIn, 1)) - dExpected) / dExpected, 1e-4);
    }

    void windowCoherentGain_data()
    {
        QTest::addColumn<CFFT::eWinType>("type");
        QTest::addColumn<int>("n");
        for (int iType = 0; iType <= 8; ++iType) {
            for (int n : {8, 256, 4096})
                QTest::addRow("type %d, n %d", iType, n) << static_cast<CFFT::eWinType>(iType) << n;
        }
    }
    void windowCoherentGain()
    {
        QFETCH(CFFT::eWinType, type);
        QFETCH(int, n);
        const unsigned int un = static_cast<unsigned int>(n);
        // The first coefficient of the type's row is expected to be the mean of the window, its
        // coherent gain. For Hann, 0, 0.5, 1, 0.5 has the mean 0.5.
        const double dA0 = CFFT::pdWinCoeff[type][0];
        const QList<double> cCoeff = CFFT::GetWindowCoeff(un, type);
        double dSum = 0.0;
        for (double d : cCoeff)
            dSum += d;
        VERIFY_BELOW(std::fabs(dSum / n - dA0), 1e-12);

        const double dAmplitude = 0.37;
        // Off bin 0 at all three lengths: 3, 65 and 1025.
        const int iBin = n / 4 + 1;
        Samples cSignal = tone(n, iBin, dAmplitude);
        QVERIFY(CFFT::Window(cSignal.data(), un, type));
        // A windowed tone peaks at n times the gain times its amplitude: 256 * 0.5 * 0.37 = 47.36
        // for a gain of 0.5.
        const double dExpected = n * dA0 * dAmplitude;
        // FFTW sees the same windowed signal, which separates an error in the window from one in
        // the program's transform.
        for (const Samples &cSpectrum : {cfftForward(cSignal), fftwTransform(cSignal)}) {
            QCOMPARE(peakIndex(cSpectrum), iBin);
            VERIFY_BELOW(std::fabs(magnitude(cSpectrum[iBin]) - dExpected) / dExpected, 1e-12);
        }
    }
};

QTEST_APPLESS_MAIN(TestFFTReference)
#include "tst_fftreference.moc"
