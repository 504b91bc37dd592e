/*
 * Checks an in-place FFT over interleaved complex blocks, in both directions, against
 * hand-computed spectra, calls that must leave the block alone, and round trips. The tests work on
 * value copies, mostly through one helper that turns a block's length into a point count and
 * passes the sign: 1 for forward, -1 for the inverse. Pseudo-random input comes from a seeded
 * generator, so a failure repeats exactly.
 */
#include "CFFTSimple.h"

#include <QVector>
#include <QtTest>

#include <cmath>

using Block = QVector<double>; // interleaved real and imaginary parts

namespace {

// Expected values must use this same rounded number. A quarter of it falls 1.327e-6 short of a
// right angle, far more than the 1e-15 that workedExamples() allows.
const double c_dC = 6.28318;

// The block is taken by value, so data() detaches it and the caller's input stays intact for later
// comparison.
Block transformed(Block cData, int iSign)
{
    CFFTSimple::FFT(cData.data(), static_cast<unsigned long>(cData.size() / 2), iSign);
    return cData;
}

Block randomBlock(int n, unsigned int iSeed)
{
    Block c(2 * n);
    // Must stay 32 bits wide: the generator relies on wrapping at 2^32, and the division below
    // then maps each state into [-1, 1).
    quint32 x = iSeed;
    for (double &d : c) {
        x = x * 1664525u + 1013904223u;
        d = static_cast<double>(x) / 4294967296.0 * 2.0 - 1.0;
    }
    return c;
}

double largestDifference(const Block &a, const Block &b)
{
    // Walks the length of a, so b must be at least as long; workedExamples() compares the sizes
    // first.
    double d = 0.0;
    for (int k = 0; k < a.size(); ++k)
        d = qMax(d, std::fabs(a.at(k) - b.at(k)));
    return d;
}

} // namespace

class TestFFTSimple : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data()
    {
        QTest::addColumn<Block>("input");
        QTest::addColumn<Block>("expected");
        const double dCos = std::cos(c_dC / 4.0);
        const double dSin = std::sin(c_dC / 4.0);
        QTest::newRow("2 points") << Block{1, 0, 2, 0} << Block{3, 0, -1, 0};
        QTest::newRow("4-point impulse") << Block{1, 0, 0, 0, 0, 0, 0, 0} << Block{1, 0, 1, 0, 1, 0, 1, 0};
        QTest::newRow("4-point shifted impulse")
            << Block{0, 0, 1, 0, 0, 0, 0, 0} << Block{1, 0, dCos, -dSin, -1, 0, -dCos, dSin};
        QTest::newRow("n = 1") << Block{2.5, -1.5} << Block{2.5, -1.5};
        QTest::newRow("n = 0") << Block{} << Block{};
    }
    void workedExamples()
    {
        QFETCH(Block, input);
        QFETCH(Block, expected);
        const Block cResult = transformed(input, 1);
        QCOMPARE(cResult.size(), expected.size());
        QVERIFY2(largestDifference(cResult, expected) < 1e-15, qPrintable(QString::number(largestDifference(cResult, expected))));
    }

    // The stored constant is not 2 pi: the cosine of a quarter turn is not 0.
    void quarterTurnCarriesTheConstant()
    {
        const Block cResult = transformed(Block{0, 0, 1, 0, 0, 0, 0, 0}, 1);
        QVERIFY(std::fabs(cResult.at(2) - 1.327e-6) < 1e-9);
        QVERIFY(std::fabs(cResult.at(3) + 1.0) < 1e-11);
    }

    void zeroCountTouchesNothing()
    {
        Block c{7, 8};
        CFFTSimple::FFT(c.data(), 0, 1);
        CFFTSimple::FFT(c.data(), 0, -1);
        QCOMPARE(c, (Block{7, 8}));
    }

    // A count that is no power of two leaves the block unchanged.
    void countNotAPowerOfTwo()
    {
        const Block cInput = randomBlock(6, 3);
        QCOMPARE(transformed(cInput, 1), cInput);
        QCOMPARE(transformed(cInput, -1), cInput);
    }

    void inverseScales()
    {
        // The inverse of a constant spectrum is the impulse times 1, not n.
        QCOMPARE(transformed(Block{1, 0, 1, 0, 1, 0, 1, 0}, -1), (Block{1, 0, 0, 0, 0, 0, 0, 0}));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("n");
        for (int n : {2, 4, 8, 64, 1024, 16384})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void roundTrip()
    {
        QFETCH(int, n);
        const Block cInput = randomBlock(n, static_cast<unsigned int>(n));
        const Block cBack = transformed(transformed(cInput, 1), -1);
        QVERIFY2(largestDifference(cBack, cInput) < 1e-10, qPrintable(QString::number(largestDifference(cBack, cInput))));
    }
};

QTEST_APPLESS_MAIN(TestFFTSimple)
#include "tst_fftsimple.moc"
