/*
 * Tests the static functions of CFFT: transforms, reordering, scaling, windows and low-pass taps.
 * Small helpers build input signals and expected results, and directTransform supplies an answer
 * that does not depend on the fast algorithm. The tests cover refused arguments, results known by
 * hand, agreement between the in-place and out-of-place forms, accuracy, and use from several
 * threads. No application object is needed, since nothing here touches a widget.
 */
#include "CFFT.h"

#include <QVector>
#include <QtTest>

#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using Samples = QVector<complex>;
using Doubles = QList<double>;
using Transform = std::function<bool(const complex *, complex *, unsigned int)>;
// QTest::addColumn and QFETCH carry values as QVariant, which needs the type to be declared.
Q_DECLARE_METATYPE(Transform)
Q_DECLARE_METATYPE(CFFT::eWinType)

namespace {

// Fills output buffers before a call that must be refused; a changed value shows that the call
// wrote to them.
const complex c_cUntouched(-7.0, 7.0);

// A complex tone of amplitude 1. Its forward transform is n in bin iBin modulo n and 0 elsewhere;
// a negative iBin turns the other way, so -1 lands in bin n - 1.
Samples tone(int n, int iBin)
{
    Samples c(n);
    for (int k = 0; k < n; ++k)
        c[k] = complex(std::cos(2.0 * M_PI * iBin * k / n), std::sin(2.0 * M_PI * iBin * k / n));
    return c;
}

// The larger deviation of the two parts over all samples. b must be at least as long as a.
double largestDifference(const Samples &a, const Samples &b)
{
    double d = 0.0;
    for (int k = 0; k < a.size(); ++k)
        d = qMax(d, qMax(std::fabs(a[k].re - b[k].re), std::fabs(a[k].im - b[k].im)));
    return d;
}

// The expected spectrum of a tone: dValue at one index, default samples elsewhere.
Samples single(int n, int iIndex, double dValue)
{
    Samples c(n);
    c[iIndex] = complex(dValue, 0.0);
    return c;
}

// Lists of different length never match; otherwise each pair may differ by dTolerance at most.
bool nearly(const Doubles &a, const Doubles &b, double dTolerance = 1e-15)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k) {
        if (std::fabs(a[k] - b[k]) > dTolerance)
            return false;
    }
    return true;
}

// The same length and seed give the same samples again, so a test can rebuild its input instead of
// keeping it.
Samples noise(int n, unsigned uSeed)
{
    std::mt19937 cGen(uSeed);
    std::uniform_real_distribution<double> cValue(-1.0, 1.0);
    Samples c(n);
    for (complex &v : c)
        v = complex(cValue(cGen), cValue(cGen));
    return c;
}

// The transform by its definition in long double, each twiddle from the
// exact angle (m k mod n).
Samples directTransform(const Samples &cIn, bool bInverse)
{
    const int n = cIn.size();
    const long double dSign = bInverse ? 1.0L : -1.0L;
    const long double dPi = 3.141592653589793238462643383279502884L;
    // One turn is tabulated in n steps. The sign sits in the sine table alone, since the cosine is
    // the same for both directions.
    std::vector<long double> cCos(static_cast<size_t>(n)), cSin(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        cCos[size_t(r)] = std::cos(2.0L * dPi * r / n);
        cSin[size_t(r)] = dSign * std::sin(2.0L * dPi * r / n);
    }
    Samples cOut(n);
    for (int m = 0; m < n; ++m) {
        long double dRe = 0.0L, dIm = 0.0L;
        for (int k = 0; k < n; ++k) {
            // Whole turns do not change a twiddle, so the product is reduced to a table index: for
            // n = 8, m = 3 and k = 5, 15 becomes 7. The product is formed in long long because m *
            // k can outgrow int at larger lengths.
            const size_t r = size_t((long long)m * k % n);
            dRe += cIn[k].re * cCos[r] - cIn[k].im * cSin[r];
            dIm += cIn[k].re * cSin[r] + cIn[k].im * cCos[r];
        }
        // Rounded to double only after the whole sum. Neither direction is divided by n.
        cOut[m] = complex(double(dRe), double(dIm));
    }
    return cOut;
}

// Divides by the number of samples, so c must not be empty.
double rms(const Samples &c)
{
    double dSum = 0.0;
    for (const complex &v : c)
        dSum += v.re * v.re + v.im * v.im;
    return std::sqrt(dSum / c.size());
}

// 17 significant digits tell any two different doubles apart, so a failure message shows even a
// difference in the last bit.
QByteArray text(const Doubles &c)
{
    QStringList psz;
    for (double d : c)
        psz << QString::number(d, 'g', 17);
    return psz.join(", ").toUtf8();
}

} // namespace

class TestFFT : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<Transform>("transform");
        QTest::addColumn<unsigned int>("n");
        QTest::addColumn<bool>("nullIn");
        QTest::addColumn<bool>("nullOut");
        // The functions are overloaded; each lambda picks the out-of-place form and gives all
        // three one signature, with the inverse scaled.
        const QList<QPair<const char *, Transform>> cTransforms = {
            {"Forward", [](const complex *p, complex *q, unsigned n) { return CFFT::Forward(p, q, n); }},
            {"Inverse", [](const complex *p, complex *q, unsigned n) { return CFFT::Inverse(p, q, n, true); }},
            {"ForwardShifted", [](const complex *p, complex *q, unsigned n) { return CFFT::ForwardShifted(p, q, n); }},
        };
        for (const auto &c : cTransforms) {
            QTest::addRow("%s n 6", c.first) << c.second << 6u << false << false;
            QTest::addRow("%s n 0", c.first) << c.second << 0u << false << false;
            // The null rows use the valid length 8, so that the null pointer is the only reason to
            // refuse.
            QTest::addRow("%s null input", c.first) << c.second << 8u << true << false;
            QTest::addRow("%s null output", c.first) << c.second << 8u << false << true;
        }
    }
    void refusals()
    {
        QFETCH(Transform, transform);
        QFETCH(unsigned int, n);
        QFETCH(bool, nullIn);
        QFETCH(bool, nullOut);
        const Samples cIn = tone(8, 1);
        // Both buffers hold 8 samples, enough for the largest n in the rows. After a refusal the
        // output must still hold its marker values.
        Samples cOut(8, c_cUntouched);
        QVERIFY(!transform(nullIn ? nullptr : cIn.constData(), nullOut ? nullptr : cOut.data(), n));
        QCOMPARE(cOut, Samples(8, c_cUntouched));
    }

    // 6 is not a power of two and 0 is no length at all; neither may change the array.
    void inPlaceRefusals()
    {
        Samples c(6, c_cUntouched);
        QVERIFY(!CFFT::Forward(c.data(), 6));
        QVERIFY(!CFFT::Inverse(c.data(), 6, true));
        QVERIFY(!CFFT::Forward(c.data(), 0));
        QVERIFY(!CFFT::Forward(nullptr, 8));
        QVERIFY(!CFFT::Inverse(nullptr, 8, false));
        QCOMPARE(c, Samples(6, c_cUntouched));
    }

    void knownTransforms_data()
    {
        // Shifting moves bin k to (k + n/2) mod n. Ones give 8 in bin 0, shifted to 4; the tone on
        // bin -1 gives bin 7, shifted to (7 + 4) mod 8 = 3. For two points the sum 3 and the
        // difference -1 swap places, and for n = 1 nothing moves.
        QTest::addColumn<Samples>("input");
        QTest::addColumn<Samples>("forward");
        QTest::addColumn<Samples>("shifted");
        QTest::newRow("n 1") << Samples{complex(2, -3)} << Samples{complex(2, -3)} << Samples{complex(2, -3)};
        QTest::newRow("8 ones") << Samples(8, complex(1, 0)) << single(8, 0, 8) << single(8, 4, 8);
        QTest::newRow("tone on bin 1") << tone(8, 1) << single(8, 1, 8) << single(8, 5, 8);
        QTest::newRow("tone on bin -1") << tone(8, -1) << single(8, 7, 8) << single(8, 3, 8);
        QTest::newRow("2 points") << Samples{complex(1, 0), complex(2, 0)} << Samples{complex(3, 0), complex(-1, 0)}
                                  << Samples{complex(-1, 0), complex(3, 0)};
    }
    void knownTransforms()
    {
        QFETCH(Samples, input);
        QFETCH(Samples, forward);
        QFETCH(Samples, shifted);
        const unsigned int n = static_cast<unsigned int>(input.size());
        Samples cOut(input.size());
        QVERIFY(CFFT::Forward(input.constData(), cOut.data(), n));
        QVERIFY(largestDifference(cOut, forward) < 1e-14);
        QVERIFY(CFFT::ForwardShifted(input.constData(), cOut.data(), n));
        QVERIFY(largestDifference(cOut, shifted) < 1e-14);
        // The in-place form overwrites its data, so it works on a copy.
        Samples cInPlace = input;
        QVERIFY(CFFT::Forward(cInPlace.data(), n));
        QVERIFY(largestDifference(cInPlace, forward) < 1e-14);
    }

    // The in-place forms reorder first and run every pass on the array; the
    // out-of-place forms read the input in bit-reversed order in their first
    // pass (radix-2, radix-8 or radix-4 by the length).
    void inPlaceEqualsOutOfPlace_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {2, 4, 8, 16, 32, 64, 256, 2048, 8192, 65536})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void inPlaceEqualsOutOfPlace()
    {
        QFETCH(int, n);
        const unsigned int un = static_cast<unsigned int>(n);
        Samples cIn(n);
        // 0.37 * k comes first, so the square is formed in double and not in int, where 65535 *
        // 65535 would overflow.
        for (int k = 0; k < cIn.size(); ++k)
            cIn[k] = complex(std::sin(0.37 * k * k), std::cos(1.3 * k));
        for (bool bInverse : {false, true}) {
            Samples cOut(cIn.size());
            Samples cInPlace = cIn;
            if (bInverse) {
                QVERIFY(CFFT::Inverse(cIn.constData(), cOut.data(), un, true));
                QVERIFY(CFFT::Inverse(cInPlace.data(), un, true));
            } else {
                QVERIFY(CFFT::Forward(cIn.constData(), cOut.data(), un));
                QVERIFY(CFFT::Forward(cInPlace.data(), un));
            }
            QCOMPARE(cInPlace, cOut);
            // The third route runs the steps by hand: reorder, passes, then the division by n.
            // Scale belongs to the inverse only, which was asked for scaled results above.
            Samples cSteps(cIn.size());
            CFFT::Rearrange(cIn.constData(), cSteps.data(), un);
            CFFT::Perform(cSteps.data(), un, bInverse);
            if (bInverse)
                CFFT::Scale(cSteps.data(), un);
            QCOMPARE(cSteps, cOut);
        }
    }

    void againstTheDefinition_data()
    {
        QTest::addColumn<int>("n");
        // Stops at 4096 because the direct sum takes n * n steps, nearly 17 million at that
        // length.
        for (int n = 1; n <= 4096; n *= 2)
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void againstTheDefinition()
    {
        QFETCH(int, n);
        const Samples cIn = noise(n, unsigned(n));
        for (bool bInverse : {false, true}) {
            Samples cOut(n);
            // The inverse is left unscaled to match directTransform, which does not divide by n.
            if (bInverse)
                QVERIFY(CFFT::Inverse(cIn.constData(), cOut.data(), unsigned(n), false));
            else
                QVERIFY(CFFT::Forward(cIn.constData(), cOut.data(), unsigned(n)));
            const Samples cExact = directTransform(cIn, bInverse);
            // Relative to the RMS of the exact result, since the size of the values grows with n
            // and one limit has to serve all lengths.
            const double dError = largestDifference(cOut, cExact) / rms(cExact);
            QVERIFY2(dError < 1e-14, qPrintable(QString("%1 inverse %2").arg(dError).arg(bInverse)));
        }
    }

    // Transforms of lengths no test used before, on eight threads at once, so
    // that their tables are first needed by several threads together; each
    // result equals the transform done alone afterwards.
    void concurrentTransforms()
    {
        const std::vector<unsigned int> cSizes = {8192, 16384, 32768, 65536, 131072};
        // One result list per thread, created before the threads start. Each thread appends only
        // to its own list, so no lock is needed and the outer vector never moves.
        std::vector<std::vector<Samples>> cResults(8);
        std::vector<std::thread> cThreads;
        for (size_t t = 0; t < cResults.size(); ++t) {
            // t is captured by value because the loop changes it while the thread runs; the
            // vectors are captured by reference and outlive the threads through the join below.
            cThreads.emplace_back([&, t] {
                for (size_t s = 0; s < cSizes.size(); ++s) {
                    // Each thread starts at another length: thread 3 begins with 65536. With eight
                    // threads and five lengths, threads 0 and 5 both start with 8192 and meet on
                    // the same table.
                    const size_t i = (s + t) % cSizes.size();
                    const Samples cIn = noise(int(cSizes[i]), cSizes[i]);
                    Samples cOut(cIn.size());
                    CFFT::Forward(cIn.constData(), cOut.data(), cSizes[i]);
                    cResults[t].push_back(cOut);
                }
            });
        }
        // All threads must be done before their results are read.
        for (std::thread &c : cThreads)
            c.join();
        for (size_t t = 0; t < cResults.size(); ++t) {
            for (size_t s = 0; s < cSizes.size(); ++s) {
                // Repeats the order in which thread t stored its results; the length also serves
                // as the seed, so the input is the same as well.
                const size_t i = (s + t) % cSizes.size();
                const Samples cIn = noise(int(cSizes[i]), cSizes[i]);
                Samples cAlone(cIn.size());
                CFFT::Forward(cIn.constData(), cAlone.data(), cSizes[i]);
                QCOMPARE(cResults[t][s], cAlone);
            }
        }
    }

    // Forward then scaled inverse returns the input; without scaling it returns 64 times the
    // input. The second limit is wider because the values are that much larger.
    void inverseRoundTrip()
    {
        const Samples cIn = tone(64, 5) ;
        Samples cSpectrum(64), cBack(64);
        QVERIFY(CFFT::Forward(cIn.constData(), cSpectrum.data(), 64));
        QVERIFY(CFFT::Inverse(cSpectrum.constData(), cBack.data(), 64, true));
        QVERIFY(largestDifference(cBack, cIn) < 1e-14);
        QVERIFY(CFFT::Inverse(cSpectrum.constData(), cBack.data(), 64, false));
        Samples cScaled = cIn;
        for (complex &c : cScaled)
            c = c * 64.0;
        QVERIFY(largestDifference(cBack, cScaled) < 1e-12);
    }

    void bitReversedOrder()
    {
        Samples cIn(8);
        // Each sample carries its own index, so the result shows where it came from.
        for (int k = 0; k < 8; ++k)
            cIn[k] = complex(k, -k);
        Samples cOut(8);
        CFFT::Rearrange(cIn.constData(), cOut.data(), 8);
        // Indices with their three bits reversed: 1 = 001 becomes 100 = 4, and 3 = 011 becomes 110
        // = 6.
        const QList<int> cOrder{0, 4, 2, 6, 1, 5, 3, 7};
        for (int k = 0; k < 8; ++k)
            QCOMPARE(cOut[k], complex(cOrder[k], -cOrder[k]));
        CFFT::Rearrange(cIn.data(), 8);
        QCOMPARE(cIn, cOut);
        // the permutation is its own inverse
        CFFT::Rearrange(cIn.data(), 8);
        for (int k = 0; k < 8; ++k)
            QCOMPARE(cIn[k], complex(k, -k));
    }

    // Scale divides by n: (4, -8) becomes (2, -4). With n = 0 there is nothing to divide, and the
    // array stays as it was.
    void scale()
    {
        Samples c{complex(4, -8), complex(2, 6)};
        CFFT::Scale(c.data(), 2);
        QCOMPARE(c, (Samples{complex(2, -4), complex(1, 3)}));
        CFFT::Scale(c.data(), 0);
        QCOMPARE(c, (Samples{complex(2, -4), complex(1, 3)}));
    }

    void windowRows_data()
    {
        // The windows are periodic: Hann over 4 points is 0, 0.5, 1, 0.5 and does not return to 0
        // at the end. The types 9 and 200 lie outside the known ones and give the rectangular
        // window.
        QTest::addColumn<CFFT::eWinType>("type");
        QTest::addColumn<Doubles>("expected");
        QTest::newRow("rectangular") << CFFT::WIN_RECTANGULAR << Doubles{1, 1, 1, 1};
        QTest::newRow("Hann squared") << CFFT::WIN_HANN_SQUARED << Doubles{0, 0.25, 1, 0.25};
        QTest::newRow("Hann") << CFFT::WIN_HANN << Doubles{0, 0.5, 1, 0.5};
        QTest::newRow("Hann doubled") << CFFT::WIN_HANN_DOUBLED << Doubles{0, 1, 2, 1};
        QTest::newRow("Hann rotated") << CFFT::WIN_HANN_ROTATED << Doubles{1, 0.5, 0, 0.5};
        QTest::newRow("type 9") << static_cast<CFFT::eWinType>(9) << Doubles{1, 1, 1, 1};
        QTest::newRow("type 200") << static_cast<CFFT::eWinType>(200) << Doubles{1, 1, 1, 1};
    }
    void windowRows()
    {
        QFETCH(CFFT::eWinType, type);
        QFETCH(Doubles, expected);
        // The list form is checked against the table, then the array form against the list, and
        // last Window against both: (2, -1) must become (2w, -w).
        const Doubles cList = CFFT::GetWindowCoeff(4, type);
        QVERIFY2(nearly(cList, expected), text(cList));
        double pd[4] = {};
        QVERIFY(CFFT::GetWindowCoeff(pd, 4, type));
        QCOMPARE((Doubles{pd[0], pd[1], pd[2], pd[3]}), cList);
        Samples c(4, complex(2, -1));
        QVERIFY(CFFT::Window(c.data(), 4, type));
        for (int k = 0; k < 4; ++k)
            QCOMPARE(c[k], complex(2 * pd[k], -pd[k]));
    }

    // Types 0 to 6 reach 1 at n/2 (the flat top 0.9999944), type 7 reaches 2.
    void windowPeaks()
    {
        const Doubles cPeaks{1, 1, 1, 1, 1, 1, 0.9999944, 2};
        for (int iType = 0; iType < cPeaks.size(); ++iType) {
            const Doubles c = CFFT::GetWindowCoeff(256, static_cast<CFFT::eWinType>(iType));
            QVERIFY2(std::fabs(c[128] - cPeaks[iType]) < 1e-15, qPrintable(QString::number(iType)));
        }
    }

    void emptyWindowLengths()
    {
        // d is a single double, so a write through it would show as a changed value.
        double d = -1.0;
        QVERIFY(CFFT::GetWindowCoeff(&d, 0, CFFT::WIN_HANN));
        // 0x80000000 does not fit a signed int. It counts as an empty length: the call succeeds
        // and writes nothing.
        QVERIFY(CFFT::GetWindowCoeff(&d, 0x80000000u, CFFT::WIN_HANN));
        QCOMPARE(d, -1.0);
        QVERIFY(CFFT::GetWindowCoeff(0, CFFT::WIN_HANN).isEmpty());
        complex c(3, 4);
        // The two Window forms differ at length 0: by type it is refused, with a coefficient array
        // it succeeds without doing anything.
        QVERIFY(!CFFT::Window(&c, 0, CFFT::WIN_HANN));
        QVERIFY(!CFFT::Window(nullptr, 4, CFFT::WIN_HANN));
        QVERIFY(CFFT::Window(&c, 0, &d));
        QVERIFY(!CFFT::Window(nullptr, 1, &d));
        QCOMPARE(c, complex(3, 4));
    }

    // Null arrays refuse instead of writing through them.
    void nullCoefficientArrays()
    {
        complex c(3, 4);
        QVERIFY(!CFFT::GetWindowCoeff(nullptr, 4, CFFT::WIN_HANN));
        QVERIFY(!CFFT::Window(&c, 1, static_cast<double *>(nullptr)));
        QCOMPARE(c, complex(3, 4));
    }

    // Each tap is sin(x) / x times the squared Hann window, with no normalising afterwards. The
    // middle tap is therefore the window's value there, about 0.818 for 5 points, and not 1.
    void lowPass()
    {
        // t = -2, -1, 0, 1, 2 at fc 0.25: x = t * pi / 2
        const Doubles cWindow = CFFT::GetWindowCoeff(5, CFFT::WIN_HANN_SQUARED);
        const Doubles cSinc{std::sin(-M_PI) / -M_PI, 2.0 / M_PI, 1.0, 2.0 / M_PI, std::sin(M_PI) / M_PI};
        Doubles cExpected;
        for (int k = 0; k < 5; ++k)
            cExpected << cSinc[k] * cWindow[k];
        const Doubles cTaps = CFFT::GetLowPassFn(5, 0.25);
        QVERIFY2(nearly(cTaps, cExpected), text(cTaps));
        QCOMPARE(cTaps[0], 0.0);
        QCOMPARE(cTaps[2], cWindow[2]); // sinc 1 at t = 0
        QVERIFY(CFFT::GetLowPassFn(0, 0.25).isEmpty());
    }

    void lowPassEvenLengthAndOneTap()
    {
        // even n: t from -M to +M in (n-2)/(n-1) steps, first tap 0 after the window
        const Doubles cTaps = CFFT::GetLowPassFn(4, 0.1);
        QCOMPARE(cTaps.size(), 4);
        QCOMPARE(cTaps[0], 0.0);
        // For n = 4, t runs -1, -1/3, 1/3, 1. Tap 1 thus has x = -1/3 * 2 pi * 0.1, about -0.209,
        // and the window's factor there is 0.25.
        const double dX = (2.0 / 3.0 - 1.0) * 2.0 * M_PI * 0.1;
        QVERIFY(std::fabs(cTaps[1] - std::sin(dX) / dX * 0.25) < 1e-15);
        // A single tap gets the window's first value, which is 0.
        QCOMPARE(CFFT::GetLowPassFn(1, 0.3), (Doubles{0.0}));
    }
};

QTEST_APPLESS_MAIN(TestFFT)
#include "tst_fft.moc"
