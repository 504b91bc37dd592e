/*
 * Pins the output of the shift register QtLFSRGen and of the QtNoiseGen functions that draw from
 * it. With a fixed seed the whole chain from register words through uniform numbers to gaussian
 * and pink noise is repeatable, so samples can be compared with stored numbers. Draws advance the
 * register and the pink filter keeps its past, so the order and number of calls are part of what
 * is tested. Tests of ranges draw many samples and look at the set or the extremes.
 */
#include "QtLFSRGen.h"
#include "QtNoiseGen.h"
#include "Tracer.h"

#include <QSet>
#include <QtTest>

#include <cmath>

using WordList = QList<unsigned int>;
using DoubleList = QList<double>;

class TestNoiseGen : public QObject
{
    Q_OBJECT

private:
    Tracer m_cTracer;

    // A generator on a fixed seed, so that its output is known.
    static void seed(QtNoiseGen& cGen, unsigned int iSeed) { cGen.lfsr().setSeed(iSeed); }

    // Gives one string per log entry, with the level in front of the text, so that one comparison
    // covers both.
    QStringList loggedTexts()
    {
        QStringList psz;
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            psz << QString::number(cEntry.iLevel) + cEntry.sText;
        return psz;
    }

private slots:
    void initTestCase() { m_cTracer.SetTraceTimeEnabled(false); }
    void init()
    {
        m_cTracer.SetTrcFlags(15);
        m_cTracer.GetTraceData();
    }

    void registerSequence_data()
    {
        QTest::addColumn<unsigned int>("iSeed");
        QTest::addColumn<unsigned int>("iNumerator");
        QTest::addColumn<unsigned int>("iDenominator");
        QTest::addColumn<WordList>("cWords");
        QTest::newRow("initial polynomials, seed 1")
            << 1u << 0xE0000401u << 1u
            << WordList{0x00000001u, 0x3333393bu, 0x7708f70eu, 0x3e94109cu, 0x216c6175u, 0x01285c5du};
        QTest::newRow("other polynomials")
            << 0xDEADBEEFu << 0x80200003u << 5u << WordList{0xefffeff6u, 0xbffdc099u, 0xccd9efbau, 0x7ddeea9du};
        // With a register of zero there is no set bit to feed back, so the output stays 0 for
        // good. Later tests use seed 0 to get a generator that is stuck on purpose.
        QTest::newRow("zero register stays zero") << 0u << 0xE0000401u << 1u << WordList{0u, 0u, 0u};
    }

    void registerSequence()
    {
        QFETCH(unsigned int, iSeed);
        QFETCH(unsigned int, iNumerator);
        QFETCH(unsigned int, iDenominator);
        QFETCH(WordList, cWords);

        QtLFSRGen cGen;
        QCOMPARE(cGen.getSeed(), 1u);
        QCOMPARE(cGen.getNumeratorPolynom(), 0xE0000401u);
        QCOMPARE(cGen.getDenominatorPolynom(), 1u);
        cGen.setSeed(iSeed);
        cGen.setNumeratorPolynom(iNumerator);
        // Moves the register away from its start, so that the restart by the next call has
        // something to undo.
        cGen.getValue();
        // Setting a polynomial restarts the register from the seed.
        cGen.setDenominatorPolynom(iDenominator);
        // The second round follows reset() and must repeat the first word for word, which shows
        // that reset returns to the seed and keeps the polynomials.
        for (int iRound = 0; iRound < 2; ++iRound) {
            WordList cGot;
            for (int i = 0; i < cWords.size(); ++i)
                cGot << cGen.getValue();
            QCOMPARE(cGot, cWords);
            cGen.reset();
        }
    }

    void doubleRandIsFixedBySeed()
    {
        QtNoiseGen cGen;
        seed(cGen, 1);
        const DoubleList cExpected{0.0628584378123006, 0.07265536185470178, 0.9274293358038578, 0.7899150666090049};
        DoubleList cGot;
        for (int i = 0; i < cExpected.size(); ++i)
            cGot << cGen.doubleRand();
        QCOMPARE(cGot, cExpected);

        // Each draw consumes exactly 14 register words.
        QtLFSRGen cTwin;
        for (int i = 0; i < 14 * cExpected.size(); ++i)
            cTwin.getValue();
        QCOMPARE(cGen.lfsr().getValue(), cTwin.getValue());
    }

    void doubleRandBounds()
    {
        QtNoiseGen cGen;
        seed(cGen, 0x2468ACE1u);
        // 2^-53 is the smallest result above zero that is allowed. Both 0.0 and 1.0 are within
        // bounds, so code that takes a logarithm or divides has to deal with zero itself; exactly
        // 0.5 must not occur.
        const double dTiny = std::ldexp(1.0, -53);
        bool bLowHalf = false;
        bool bHighHalf = false;
        for (int i = 0; i < 20000; ++i) {
            const double d = cGen.doubleRand();
            QVERIFY(d >= 0.0 && d <= 1.0);
            QVERIFY(d == 0.0 || d >= dTiny);
            QVERIFY(d != 0.5);
            bLowHalf |= d < 0.5;
            bHighHalf |= d > 0.5;
        }
        QVERIFY(bLowHalf && bHighHalf);

        seed(cGen, 0);
        // A stuck register yields exactly 0.0, not a small positive number.
        QCOMPARE(cGen.doubleRand(), 0.0);
    }

    void intRandEdges_data()
    {
        QTest::addColumn<int>("iMin");
        QTest::addColumn<int>("iMax");
        QTest::addColumn<int>("iStep");
        QTest::addColumn<QList<int>>("cValues");
        QList<int> cWide;
        for (int i = 32; i <= 81; ++i)
            cWide << i;
        QTest::newRow("32 to 81") << 32 << 81 << 1 << cWide;
        QTest::newRow("single value") << 5 << 5 << 1 << QList<int>{5};
        QTest::newRow("zero step") << 0 << 10 << 0 << QList<int>{0};
        // The values start at the minimum and go up in whole steps while they fit: 0, 3, 6, 9,
        // because 12 would pass 10. A step of zero gives the minimum alone.
        QTest::newRow("step 3 stops short of the maximum") << 0 << 10 << 3 << QList<int>{0, 3, 6, 9};
        // Minimum and step may run downwards: from 10 by -5 the values are 10, 5 and 0, listed
        // here in sorted order.
        QTest::newRow("downwards") << 10 << 0 << -5 << QList<int>{0, 5, 10};
        QTest::newRow("negative range") << -3 << -1 << 1 << QList<int>{-3, -2, -1};
    }

    void intRandEdges()
    {
        QFETCH(int, iMin);
        QFETCH(int, iMax);
        QFETCH(int, iStep);
        QFETCH(QList<int>, cValues);
        QtNoiseGen cGen;
        seed(cGen, 7);
        QSet<int> cSeen;
        // The widest row has 50 values, so 4000 draws give about 80 hits for each. The fixed seed
        // makes the outcome the same on every run.
        for (int i = 0; i < 4000; ++i)
            cSeen.insert(cGen.intRand(iMin, iMax, iStep));
        QList<int> cSorted = cSeen.values();
        std::sort(cSorted.begin(), cSorted.end());
        QCOMPARE(cSorted, cValues);
    }

    void gaussIsPinnedForAFixedSeed()
    {
        // The angle factor is 6.28, not 2 pi: with 2 pi the first sample
        // would be 0.5276336741642109.
        QtNoiseGen cGen;
        seed(cGen, 0x12345678u);
        const DoubleList cUnit{0.5278801777039484, -0.5212933012474296, -1.743375705745061, -2.1465948209589967};
        for (double dExpected : cUnit)
            QCOMPARE(cGen.whiteGaussNoise(), dExpected);

        // The reset brings back the same two samples as above, now scaled: 100 + 5 * 0.52788 =
        // 102.6394 and 100 - 5 * 0.52129 = 97.3935. This also shows that the sigmas of 0 and -1
        // were ignored and 5 stayed in force.
        cGen.lfsr().reset();
        cGen.setGaussMean(100.0);
        cGen.setGaussSigma(5.0);
        cGen.setGaussSigma(0.0);
        cGen.setGaussSigma(-1.0);
        QCOMPARE(cGen.whiteGaussNoise(), 102.63940088851975);
        QCOMPARE(cGen.whiteGaussNoise(), 97.39353349376285);
    }

    void gaussNeverLeavesItsQuantisedRange()
    {
        QtNoiseGen cGen;
        seed(cGen, 99);
        // The samples are built from quantised random numbers, which limits their size. A true
        // normal distribution would put about 4 of 20000 draws beyond this bound.
        const double dLimit = 3.7171910844924883;
        for (int i = 0; i < 20000; ++i)
            QVERIFY(std::fabs(cGen.whiteGaussNoise()) <= dLimit);
    }

    void pinkFilter()
    {
        QtNoiseGen cGen;
        // The three calls work on one filter and depend on their order. Zero into a fresh filter
        // gives zero, the 1.0 gives the sum of the gains, and the next zero shows what the filter
        // has kept.
        QCOMPARE(cGen.pinkFilter(0.0), 0.0);
        QCOMPARE(cGen.pinkFilter(1.0), 1.6471856);
        // The decayed sections plus the one-sample delay of 0.115926.
        QCOMPARE(cGen.pinkFilter(0.0), 0.970066589782);

        // Two generators are needed because a draw changes both the register and the filter. On
        // equal seeds pinkGaussNoise must equal a white sample sent through pinkFilter.
        QtNoiseGen cPink;
        QtNoiseGen cReference;
        seed(cPink, 5);
        seed(cReference, 5);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(cPink.pinkGaussNoise(), cReference.pinkFilter(cReference.whiteGaussNoise()));
    }

    void uniformNoiseSteps_data()
    {
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<double>("dStep");
        QTest::addColumn<DoubleList>("cValues");
        QTest::newRow("upwards") << 2.0 << 3.0 << 0.25 << DoubleList{2.0, 2.25, 2.5, 2.75, 3.0};
        // The sign of the step counts for the number of steps, (2 - 3) / -0.5 = 2, but the values
        // still climb from dMin by 0.5. This differs from intRand, which goes down.
        QTest::newRow("climbs above a lower maximum") << 3.0 << 2.0 << -0.5 << DoubleList{3.0, 3.5, 4.0};
        QTest::newRow("zero step") << 1.5 << 3.0 << 0.0 << DoubleList{1.5};
    }

    void uniformNoiseSteps()
    {
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(double, dStep);
        QFETCH(DoubleList, cValues);
        QtNoiseGen cGen;
        seed(cGen, 11);
        cGen.setUniformRange(dMin, dMax, dStep);
        // Exact comparison of doubles works here because the limits and the steps 0.25 and 0.5
        // have exact binary forms.
        QSet<double> cSeen;
        for (int i = 0; i < 2000; ++i)
            cSeen.insert(cGen.whiteUniformNoise());
        DoubleList cSorted = cSeen.values();
        std::sort(cSorted.begin(), cSorted.end());
        QCOMPARE(cSorted, cValues);
    }

    void sinePhaseNoise()
    {
        QtNoiseGen cGen;
        seed(cGen, 13);
        // The samples are 10 plus a sine of random phase with amplitude 2, so they lie between 8
        // and 12; the negative sign does not alter the range. A sine lingers near its peaks, so
        // 5000 draws come within 0.01 of both ends.
        cGen.setUParams(10.0, -2.0);
        double dLow = 1e9;
        double dHigh = -1e9;
        for (int i = 0; i < 5000; ++i) {
            const double d = cGen.whiteUNoise();
            dLow = std::min(dLow, d);
            dHigh = std::max(dHigh, d);
        }
        QVERIFY(dLow >= 8.0 && dLow < 8.01);
        QVERIFY(dHigh <= 12.0 && dHigh > 11.99);
    }

    void selfTestPasses()
    {
        m_cTracer.SetTrcFlags(31);
        m_cTracer.GetTraceData();
        QtNoiseGen cGen;
        seed(cGen, 0x0badf00du);
        QVERIFY(cGen.test());
        QCOMPARE(loggedTexts(), (QStringList{
                                    QStringLiteral("16 Random generator test..."),
                                    QStringLiteral("1 Test 1: low level - PASS"),
                                    QStringLiteral("1 Test 2: integer generator - PASS"),
                                    QStringLiteral("1 Test 3: integer range - PASS"),
                                    QStringLiteral("1 Test 4: double generator - PASS"),
                                    QStringLiteral("1 Test 5: gaussian noise generator - PASS"),
                                }));

        // The check's own mean and sigma do not stay behind.
        cGen.lfsr().setSeed(0x12345678u);
        // The first sample for this seed with mean 0 and sigma 1, as in
        // gaussIsPinnedForAFixedSeed. Any other mean or sigma left over from the check would
        // change it.
        QCOMPARE(cGen.whiteGaussNoise(), 0.5278801777039484);
    }

    void selfTestReportsAStuckRegister()
    {
        QtNoiseGen cGen;
        seed(cGen, 0);
        QVERIFY(!cGen.test());
        const QStringList pszLogged = loggedTexts();
        // The flags are still 15 here, so the heading at level 16 is not among the five entries.
        // The last one is the error at level 4.
        QCOMPARE(pszLogged.size(), 5);
        const QRegularExpressionMatch cMatch =
            QRegularExpression(QStringLiteral("^4 RAND - Err 6001 \\(s=(.+)\\)$")).match(pszLogged.last());
        QVERIFY2(cMatch.hasMatch(), qPrintable(pszLogged.last()));
        // A register stuck at zero makes all samples equal, so the value reported as s is next to
        // nothing.
        QVERIFY(cMatch.captured(1).toDouble() < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestNoiseGen)
#include "tst_noisegen.moc"
