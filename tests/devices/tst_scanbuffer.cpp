/*
 * Checks scan samples, whole scans and the scan history against values worked out by hand, and the
 * history also against a plain model that merges everything anew. Small helpers build scans from
 * lists of averages and turn results back into lists that can be compared. In the random test the
 * same calls go to Buffer and to ReferenceBuffer, and their averages and envelopes must then agree
 * bit for bit. The conversion to dBm depends on the process-wide
 * CPrgSettings::s_cPrgSettings.iTracePConv, so a test sets it before it converts and cleanup()
 * puts it back to 0 afterwards.
 */
#include "CPrgSettings.h"
#include "CSample.h"
#include "CScanBuffer.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

typedef CSingleScan<CSample> Scan;
typedef CScanBuffer<CSample> Buffer;

// QTest carries table columns as QVariant, so addColumn() and QFETCH need both types declared as
// metatypes.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(CSample)

namespace {

// The null pointers stand for peak and random; the constructor then fills both kinds from the
// average, as scanConstruction() checks. Tests built on this helper therefore see three equal
// kinds in each point.
Scan scanOf(const std::vector<double>& cAverage)
{
    return Scan(int(cAverage.size()), cAverage.data(), nullptr, nullptr);
}

// iCount must not be negative, because the cast to size_t would turn it into a huge vector size.
Scan constantScan(int iCount, double dValue)
{
    return scanOf(std::vector<double>(size_t(iCount), dValue));
}

// The floats are widened to double without rounding back to the decimal text. An expected value
// such as 0.1 must hence be written as 0.1f, or it differs in the last digits.
std::vector<double> averages(const Scan& cScan)
{
    std::vector<double> cValues;
    for (const CSample& cSample : cScan.samples)
        cValues.push_back(cSample.average);
    return cValues;
}

// The order here is average, random, peak. The Scan constructor takes average, peak, random, and
// the kind index counts average 0, peak 1, random 2, so arguments cannot be copied from one to the
// other.
CSample sample(float fAverage, float fRandom, float fPeak)
{
    CSample cSample;
    cSample.average = fAverage;
    cSample.random = fRandom;
    cSample.peak = fPeak;
    return cSample;
}

// Two NaN count as equal here, which == alone would deny, and 0 equals -0. Where the sign of a
// zero matters, sameBits() is the check to use.
bool same(const CSample& a, const CSample& b)
{
    const auto eq = [](float x, float y) { return (qIsNaN(x) && qIsNaN(y)) || x == y; };
    return eq(a.average, b.average) && eq(a.random, b.random) && eq(a.peak, b.peak);
}

// The tolerance is relative above a magnitude of 1 and absolute below it: an expected -80 allows
// 8e-4, an expected 0 allows 1e-5. A NaN result fails, as its comparison is false.
bool near(double dActual, double dExpected)
{
    return qAbs(dActual - dExpected) <= 1e-5 * qMax(1.0, qAbs(dExpected));
}

// Stricter than same(): 0 and -0 differ, and a NaN must have the same bits. The counts are
// compared first so that memcmp never reads past the shorter scan.
bool sameBits(const Scan& a, const Scan& b)
{
    return a.count() == b.count()
           && std::memcmp(a.samples.constData(), b.samples.constData(), size_t(a.count()) * sizeof(CSample)) == 0;
}

// The history kept and merged the straightforward way: every envelope merged
// over all scans, newest first, and the averages from explicit scan arithmetic.
struct ReferenceBuffer
{
    int maxScans = 256;
    // Oldest scan first, newest last. All scans in the list have the same point count, because
    // addScan() starts over when a different one arrives.
    QList<Scan> scans;
    Scan meanScan;
    Scan expAverageScan;

    // maxScans stays as it is, since it is a setting and not part of the history.
    void clear()
    {
        scans.clear();
        meanScan = Scan();
        expAverageScan = Scan();
    }
    // At most one scan leaves for each one that enters. A maxScans lowered below the present size
    // therefore stops the growth but does not shrink the list.
    void addScan(const Scan& cScan)
    {
        Scan cRemoved;
        bool bRemoved = false;
        // The check for an empty list matters when maxScans is 0, where takeFirst() would
        // otherwise run on nothing.
        if (scans.size() >= maxScans && !scans.isEmpty()) {
            cRemoved = scans.takeFirst();
            bRemoved = true;
        }
        // This comes after the removal on purpose. With a history of one scan the list is empty by
        // now, its count reads as 0, and the averages start again from the new scan instead of
        // being blended with the one that left.
        if ((scans.isEmpty() ? 0 : scans.first().count()) != cScan.count()) {
            clear();
            scans.append(cScan);
            meanScan = cScan;
            expAverageScan = cScan;
            return;
        }
        scans.append(cScan);
        const int n = scans.size();
        // The weights are 32/33 and 1/33. Scans of 1 and then 34 give 32/33 + 34/33 = 2. The
        // digits and the order of the operations decide the last bits, which the random test
        // compares.
        expAverageScan = expAverageScan * 0.9696969696969697 + cScan * 0.030303030303030276;
        // With a full history the count stays n, so the mean moves by the difference of the two
        // scans over n: the mean of 1, 2, 3 is 2, and replacing 1 by 4 gives 2 + 3/3 = 3. While
        // the history grows, the old mean is weighted with (n - 1)/n instead.
        if (bRemoved)
            meanScan = meanScan + (cScan - cRemoved) * (1.0 / n);
        else
            meanScan = meanScan * (double(n - 1) / n) + cScan * (1.0 / n);
    }
    // Both averages restart from the scan that is kept, as if it had been the first one added. An
    // empty history stays empty, and the check below keeps last() from being called on it.
    void trimToNewest()
    {
        while (scans.size() >= 2)
            scans.removeFirst();
        meanScan = scans.isEmpty() ? Scan() : scans.last();
        expAverageScan = meanScan;
    }
    // The result starts as a copy of the newest scan and takes in the older ones, one by one. The
    // order shows in the result: a merge keeps its own value against NaN, so the newest scan
    // decides there. With a single scan the loop does not run.
    template <typename TMerge>
    Scan merged(TMerge fMerge) const
    {
        if (scans.isEmpty())
            return Scan();
        Scan cResult = scans.last();
        for (int i = scans.size() - 2; i >= 0; --i)
            cResult.combine(scans.at(i), fMerge);
        return cResult;
    }
    Scan maxHold() const { return merged([](CSample& a, const CSample& b) { a.getMax(b); }); }
    Scan minHold() const { return merged([](CSample& a, const CSample& b) { a.getMin(b); }); }
    // The envelope is built in W and converted once at the end. With iTracePConv 0 it follows the
    // magnitudes: of -1e-2 and -1e-3 it holds -1e-2, which converts to 10 dBm. Otherwise the plain
    // maximum is used.
    Scan maxHoldLog(double dMinDbm, bool bNoPeakFix) const
    {
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        const Scan cLinear = bClip ? maxHold() : merged([](CSample& a, const CSample& b) { a.getAbsMax(b); });
        // toLog() returns a reference to a result that later conversions reuse, so a copy is made
        // here. Without it the next call would change what the caller holds.
        return cLinear.isEmpty() ? Scan() : Scan(cLinear.toLog(dMinDbm, bNoPeakFix));
    }
    // Works as maxHoldLog() does, with the smallest magnitude or the plain minimum, again chosen
    // by iTracePConv at the time of the call.
    Scan minHoldLog(double dMinDbm, bool bNoPeakFix) const
    {
        const bool bClip = CPrgSettings::s_cPrgSettings.iTracePConv != 0;
        const Scan cLinear = bClip ? minHold() : merged([](CSample& a, const CSample& b) { a.getAbsMin(b); });
        return cLinear.isEmpty() ? Scan() : Scan(cLinear.toLog(dMinDbm, bNoPeakFix));
    }
};

// Noisy powers with the values where envelopes and conversions differ: ties of
// either sign, zeros of both signs, NaN, negatives and powers too small to convert.
float randomPower(std::mt19937& cGen, int iSpice)
{
    std::uniform_real_distribution<float> cUniform(0.0f, 1.0f);
    const float r = cUniform(cGen);
    // iSpice is a chance in percent: at 0 no special value is taken, because r is not negative.
    if (r * 100.0f < float(iSpice)) {
        static const float s_afSpecial[] = {0.0f, -0.0f, 1e-3f, -1e-3f, 1e-13f, -1e-14f, 5e-4f, -5e-4f,
                                            std::numeric_limits<float>::quiet_NaN()};
        // The bounds 0 and 8 are both included and match the nine entries of the table, so they
        // must change with it.
        return s_afSpecial[std::uniform_int_distribution<int>(0, 8)(cGen)];
    }
    // The offset keeps ordinary powers above zero, at about 1e-6 to 1e-3 W. Negative values, zeros
    // and NaN come from the table alone.
    return 1e-6f + cUniform(cGen) * 1e-3f;
}

} // namespace

// QTest calls the private slots by itself, and a slot ending in _data fills the table for the test
// of the same name. Each test makes its own buffers, so the power mode is the one thing they
// share.
class TestScanBuffer : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each test and after each row of a table, also when a check failed. A test that
    // does not set the mode can thus rely on magnitudes being converted.
    void cleanup() { CPrgSettings::s_cPrgSettings.iTracePConv = 0; }

    // Reading with an index outside 0 to 2 gives the average, while writing with such an index
    // changes nothing.
    void sampleKinds()
    {
        CSample cSample;
        QVERIFY(same(cSample, sample(0, 0, 0)));
        cSample.setAv(0.1);
        cSample.setPk(2.0);
        cSample.setRnd(3.0);
        QCOMPARE(cSample.average, 0.1f);
        QCOMPARE(cSample.valueFromIndex(0), double(0.1f));
        QCOMPARE(cSample.valueFromIndex(1), 2.0);
        QCOMPARE(cSample.valueFromIndex(2), 3.0);
        QCOMPARE(cSample.valueFromIndex(7), double(0.1f));
        QCOMPARE(cSample.valueFromIndex(-1), double(0.1f));
        // Both writes must be ignored; the comparison below would show a 9 in any of the kinds.
        cSample.setFromIndex(3, 9.0);
        cSample.setFromIndex(-1, 9.0);
        QVERIFY(same(cSample, sample(0.1f, 3, 2)));
        // Index 2 is random and index 1 is peak, so 5 and 6 land in the second and third argument
        // of sample().
        cSample.setFromIndex(2, 5.0);
        cSample.setFromIndex(1, 6.0);
        QVERIFY(same(cSample, sample(0.1f, 5, 6)));
    }

    // Each row gives the sample that is changed, the one merged into it and the expected outcome.
    // The three kinds are merged independently, so one row covers three cases.
    void sampleMerges_data()
    {
        const float fNaN = std::numeric_limits<float>::quiet_NaN();
        QTest::addColumn<QString>("sOperation");
        QTest::addColumn<CSample>("cOwn");
        QTest::addColumn<CSample>("cOther");
        QTest::addColumn<CSample>("cExpected");
        QTest::newRow("max") << "max" << sample(1, 5, -2) << sample(2, 4, -1) << sample(2, 5, -1);
        QTest::newRow("min") << "min" << sample(1, 5, -2) << sample(2, 4, -1) << sample(1, 4, -2);
        // The magnitude decides but the sign is kept: -3 wins over 2, and -4 over 1. For 2 against
        // -2 neither is larger, so the own value stays.
        QTest::newRow("abs max") << "absmax" << sample(-3, 1, 2) << sample(2, -4, -2) << sample(-3, -4, 2);
        QTest::newRow("abs min") << "absmin" << sample(-3, 1, 2) << sample(2, -4, -2) << sample(2, 1, 2);
        // NaN loses every comparison, so the own value stays on either side: an own NaN is not
        // replaced by 5, and an own 1 is not replaced by NaN.
        QTest::newRow("max keeps on NaN") << "max" << sample(fNaN, 1, 1) << sample(5, fNaN, 1) << sample(fNaN, 1, 1);
        QTest::newRow("min keeps on NaN") << "min" << sample(fNaN, 1, 1) << sample(-5, fNaN, 1) << sample(fNaN, 1, 1);
        QTest::newRow("abs max keeps on NaN") << "absmax" << sample(1, fNaN, 0) << sample(fNaN, 9, 0) << sample(1, fNaN, 0);
        QTest::newRow("abs min keeps equal magnitude") << "absmin" << sample(-1, 1, 0) << sample(1, -1, -0.0f)
                                                       << sample(-1, 1, 0);
    }
    void sampleMerges()
    {
        QFETCH(QString, sOperation);
        QFETCH(CSample, cOwn);
        QFETCH(CSample, cOther);
        QFETCH(CSample, cExpected);
        // The last branch takes any other name, so a new operation needs a branch of its own or
        // its rows would run getAbsMin().
        if (sOperation == "max")
            cOwn.getMax(cOther);
        else if (sOperation == "min")
            cOwn.getMin(cOther);
        else if (sOperation == "absmax")
            cOwn.getAbsMax(cOther);
        else
            cOwn.getAbsMin(cOther);
        QVERIFY(same(cOwn, cExpected));
    }

    // The peak is lifted to the larger of average and random: -20 becomes -5 when random is the
    // higher one, and -1 when the average is.
    void fixLogPeakRaisesThePeak()
    {
        CSample cSample = sample(-10, -5, -20);
        cSample.fixLogPeak();
        QVERIFY(same(cSample, sample(-10, -5, -5)));
        cSample = sample(-1, -5, -20);
        cSample.fixLogPeak();
        QVERIFY(same(cSample, sample(-1, -5, -1)));
    }

    void scanConstruction()
    {
        // One element more than the limit, so that the array is long enough for each count tried
        // below, including the one that must be refused.
        const std::vector<double> cMany(Scan::s_iMaxPoints + 1, 1.0);
        QVERIFY(Scan(0, cMany.data(), nullptr, nullptr).isEmpty());
        QVERIFY(Scan(-5, cMany.data(), nullptr, nullptr).isEmpty());
        QVERIFY(Scan(Scan::s_iMaxPoints + 1, cMany.data(), nullptr, nullptr).isEmpty());
        // The average array is required. Peak and random alone do not make a scan.
        QVERIFY(Scan(3, nullptr, cMany.data(), cMany.data()).isEmpty());
        QCOMPARE(Scan(Scan::s_iMaxPoints, cMany.data(), nullptr, nullptr).count(), Scan::s_iMaxPoints);

        const double adAverage[] = {1.0, 0.1};
        const double adPeak[] = {3.0, 4.0};
        const double adRandom[] = {5.0, 6.0};
        const Scan cAll(2, adAverage, adPeak, adRandom);
        QVERIFY(same(cAll.at(0), sample(1, 5, 3)));
        QVERIFY(same(cAll.at(1), sample(0.1f, 6, 4)));
        const Scan cAverageOnly(2, adAverage, nullptr, nullptr);
        // A missing peak or random array is replaced by the averages, not by zeros.
        QVERIFY(same(cAverageOnly.at(1), sample(0.1f, 0.1f, 0.1f)));
        // Reads before the start and past the end give a default sample, whose kinds are all 0.
        QVERIFY(same(cAll.at(-1), CSample()));
        QVERIFY(same(cAll.at(2), CSample()));
    }

    // Of two equal maxima the first counts, so index 1 is found and not 2. Kind 1 searches the
    // peaks, where the 10 at index 3 wins.
    void indexOfMax()
    {
        const double adAverage[] = {1, 3, 3, 2};
        const double adPeak[] = {9, 3, 3, 10};
        const Scan cScan(4, adAverage, adPeak, nullptr);
        double dValue = 0;
        QCOMPARE(cScan.indexOfMax(0, &dValue), 1);
        QCOMPARE(dValue, 3.0);
        QCOMPARE(cScan.indexOfMax(1, &dValue), 3);
        QCOMPARE(dValue, 10.0);
        // A lone negative value must be found, which fails if the search starts from a maximum of
        // 0.
        QCOMPARE(constantScan(1, -4).indexOfMax(0, &dValue), 0);
        QCOMPARE(dValue, -4.0);
        // An empty scan gives -1 and leaves the output value untouched, which the 42 makes
        // visible.
        dValue = 42;
        QCOMPARE(Scan().indexOfMax(0, &dValue), -1);
        QCOMPARE(dValue, 42.0);
    }

    // A crossing lies between a point and its neighbour in the search direction, and the result is
    // the index of the point on the start side. A level equal to that point counts, one equal to
    // the far point does not: level 1 in 0, 1, 2 from index 0 passes over the pair 0-1 and is
    // found at index 1.
    void crossings_data()
    {
        QTest::addColumn<std::vector<double>>("cValues");
        QTest::addColumn<bool>("bForward");
        QTest::addColumn<int>("iStart");
        QTest::addColumn<double>("dLevel");
        QTest::addColumn<int>("iResult");
        const std::vector<double> cRising = {0, 1, 2};
        QTest::newRow("forward, level on the start side") << cRising << true << 0 << 1.0 << 1;
        QTest::newRow("forward, between") << cRising << true << 0 << 0.5 << 0;
        QTest::newRow("forward, falling") << std::vector<double>{2, 1, 0} << true << 0 << 1.0 << 1;
        QTest::newRow("forward, none") << cRising << true << 0 << 5.0 << -1;
        // Index 2 is the last point and has no successor to form a pair with, so nothing is found.
        QTest::newRow("forward, start at the last pair's end") << cRising << true << 2 << 1.5 << -1;
        // A start before the scan is moved up to 0, without stepping through the indexes in
        // between.
        QTest::newRow("forward, far before the start") << cRising << true << -2000000000 << 0.5 << 0;
        QTest::newRow("backward, level on the start side") << cRising << false << 2 << 1.0 << 1;
        QTest::newRow("backward, falling") << std::vector<double>{2, 1, 0} << false << 2 << 0.5 << 2;
        QTest::newRow("backward, start below 1") << cRising << false << 0 << 0.5 << -1;
        // Points past the end read as 0. Going down from 1000, the first pair that encloses level
        // 1 is 0 at index 3 and 2 at index 2, so the result is 3.
        QTest::newRow("backward, beyond the end reads zeros") << cRising << false << 1000 << 1.0 << 3;
        QTest::newRow("backward, none") << cRising << false << 2 << -1.0 << -1;
    }
    void crossings()
    {
        QFETCH(std::vector<double>, cValues);
        QFETCH(bool, bForward);
        QFETCH(int, iStart);
        QFETCH(double, dLevel);
        QFETCH(int, iResult);
        const Scan cScan = scanOf(cValues);
        QCOMPARE(bForward ? cScan.findCrossingForward(0, iStart, dLevel) : cScan.findCrossingBackward(0, iStart, dLevel),
                 iResult);
    }

    // The expected values follow 10 * log10(W) + 30, so 1e-3 W is 0 dBm and 1e-6 W is -30 dBm. The
    // floor is -80 dBm in all rows.
    void toLog_data()
    {
        QTest::addColumn<int>("iMode");
        QTest::addColumn<std::vector<double>>("cWatts");
        QTest::addColumn<std::vector<double>>("cDbm");
        // 1e-12 W would be -90 dBm and is raised to -80, the negative power has no logarithm and
        // gets -80 too, and 1e-11 W lies exactly on the floor.
        QTest::newRow("clip") << 1 << std::vector<double>{1e-3, 1e-12, -1e-3, 1e-11} << std::vector<double>{0, -80, -80, -80};
        // A scan of zeros is passed through as 0 and not set to the floor; the absolute mode below
        // does the same.
        QTest::newRow("clip, all zero stays zero") << 1 << std::vector<double>{0, 0} << std::vector<double>{0, 0};
        QTest::newRow("absolute") << 0 << std::vector<double>{-1e-3, 1e-2} << std::vector<double>{0, 10};
        QTest::newRow("absolute, zero takes the next later")
            << 0 << std::vector<double>{1e-3, 0, 1e-6} << std::vector<double>{0, -30, -30};
        // 1e-13 is too small to convert and is treated like a zero. The first three points all
        // take the next usable value, where the magnitude 1e-4 gives -10 dBm.
        QTest::newRow("absolute, zero run takes the next later")
            << 0 << std::vector<double>{0, 1e-13, 0, -1e-4, 1e-3} << std::vector<double>{-10, -10, -10, -10, 0};
        // No later value exists for the last two points, so they go back to 1e-6 and its -30 dBm.
        QTest::newRow("absolute, zero at the end takes the nearest earlier")
            << 0 << std::vector<double>{1e-3, 1e-6, 0, 0} << std::vector<double>{0, -30, -30, -30};
        QTest::newRow("absolute, all zero stays zero") << 0 << std::vector<double>{0, -0.0} << std::vector<double>{0, 0};
        // The scan is not all zero, yet no point can lend a value, so the floor is used for both.
        QTest::newRow("absolute, nothing usable") << 0 << std::vector<double>{1e-13, 0} << std::vector<double>{-80, -80};
    }
    void toLog()
    {
        QFETCH(int, iMode);
        QFETCH(std::vector<double>, cWatts);
        QFETCH(std::vector<double>, cDbm);
        CPrgSettings::s_cPrgSettings.iTracePConv = iMode;
        const std::vector<double> cResult = averages(scanOf(cWatts).toLog(-80.0, true));
        // Must come before the loop, which indexes the result by the size of the expected list.
        QCOMPARE(cResult.size(), cDbm.size());
        for (size_t i = 0; i < cDbm.size(); ++i)
            QVERIFY2(near(cResult[i], cDbm[i]), qPrintable(QString("point %1: %2").arg(i).arg(cResult[i])));
    }

    // Runs in the magnitude mode that cleanup() leaves. In dBm point 0 has average 0, peak -20 and
    // random 10; in point 1 the zero peak and zero random take the values of point 0.
    void toLogKindsAndPeakFix()
    {
        const double adAverage[] = {1e-3, 1e-3};
        const double adPeak[] = {1e-5, 0};
        const double adRandom[] = {1e-2, 0};
        const Scan cScan(2, adAverage, adPeak, adRandom);
        // Peak and random are each converted on their own values.
        const Scan cPlain = cScan.toLog(-80, true);
        QVERIFY(near(cPlain.at(0).peak, -20) && near(cPlain.at(1).peak, -20));
        QVERIFY(near(cPlain.at(0).random, 10) && near(cPlain.at(1).random, 10));
        // A reference to the shared result, not a copy. Every check on it has to come before the
        // next conversion, which overwrites it.
        const Scan& cFixed = cScan.toLog(-80, false);
        for (const CSample& cSample : cFixed.samples)
            QVERIFY(cSample.peak >= cSample.average && cSample.peak >= cSample.random);
        // Random is 10 dBm, above the average and the converted peak, so the fix lifts the peak to
        // 10. Converted once more as if it were 10 W, that value gives 10 * log10(10) + 30 = 40.
        QCOMPARE(cFixed.at(0).peak, cFixed.at(0).random);
        // Converting the shared result again reads its own values before they change.
        QVERIFY(near(cFixed.toLog(-80, true).at(0).random, 40));
        // Both calls return the same object, even for different scans. A caller that needs two
        // results at once must copy the first.
        QCOMPARE(&cScan.toLog(-80, true), &constantScan(1, 1).toLog(-80, true));
    }

    // The expected products are computed in float, because 3 * 0.1 in double has other digits than
    // the stored samples.
    void arithmeticInSinglePrecision()
    {
        const Scan cScan = scanOf({1.0, 2.0, 3.0});
        const Scan cShort = scanOf({0.5});
        QCOMPARE(averages(cScan * 0.1), (std::vector<double>{0.1f, 2 * 0.1f, 3 * 0.1f}));
        // The left operand sets the length of the result. Points without a partner keep their
        // value, and surplus points on the right are ignored, as the next two checks show.
        QCOMPARE(averages(cScan + cShort), (std::vector<double>{1.5, 2, 3}));
        QCOMPARE(averages(cShort - cScan), (std::vector<double>{-0.5}));
        Scan cMax = cShort;
        cMax.getMax(cScan);
        QCOMPARE(averages(cMax), (std::vector<double>{1}));
        Scan cMin = cScan;
        // -0.5 is closer to zero than 1 and replaces it with its sign, 2 stays against -9, and 3
        // has no partner.
        cMin.getAbsMin(scanOf({-0.5, -9}));
        QCOMPARE(averages(cMin), (std::vector<double>{-0.5, 2, 3}));
    }

    // Of the scans 1 to 4 the first is dropped at a length of 3, which leaves 2, 3, 4 with a mean
    // of 3. at() counts from the newest scan, so at(0) is 4 and at(2) is 2.
    void historyAndMovingAverage()
    {
        Buffer cBuffer;
        QCOMPARE(cBuffer.maxScans, 256);
        cBuffer.maxScans = 3;
        for (int i = 1; i <= 4; ++i)
            cBuffer.addScan(constantScan(100, i));
        QCOMPARE(cBuffer.scans.size(), 3);
        QCOMPARE(cBuffer.pointCount(), 100);
        QCOMPARE(cBuffer.at(0).at(0).average, 4.0f);
        QCOMPARE(cBuffer.at(2).at(99).average, 2.0f);
        QVERIFY(cBuffer.at(3).isEmpty());
        QCOMPARE(cBuffer.meanScan.count(), 100);
        for (const CSample& cSample : cBuffer.meanScan.samples)
            QVERIFY(near(cSample.average, 3.0) && near(cSample.peak, 3.0) && near(cSample.random, 3.0));

        // A different point count cannot be averaged with the old scans, so the history restarts
        // with this scan alone.
        cBuffer.addScan(constantScan(200, 7));
        QCOMPARE(cBuffer.scans.size(), 1);
        QCOMPARE(cBuffer.pointCount(), 200);
        QCOMPARE(averages(cBuffer.meanScan), averages(constantScan(200, 7)));
        QCOMPARE(averages(cBuffer.expAverageScan), averages(constantScan(200, 7)));
    }

    void loweredMaxScansKeepsTheCount()
    {
        Buffer cBuffer;
        for (int i = 1; i <= 5; ++i)
            cBuffer.addScan(constantScan(10, i));
        // Adding 6 removes just the 1. Five scans stay, and their mean is (2 + 3 + 4 + 5 + 6) / 5
        // = 4.
        cBuffer.maxScans = 2;
        cBuffer.addScan(constantScan(10, 6));
        QCOMPARE(cBuffer.scans.size(), 5);
        QVERIFY(near(cBuffer.meanScan.at(0).average, 4.0)); // the mean of 2 to 6
    }

    void singleScanHistory_data()
    {
        QTest::addColumn<int>("iMaxScans");
        QTest::newRow("one") << 1;
        QTest::newRow("zero counts as one") << 0;
    }
    // The second scan replaces the first, and both averages must be exactly 5, with nothing of the
    // earlier 1 blended in.
    void singleScanHistory()
    {
        QFETCH(int, iMaxScans);
        Buffer cBuffer;
        cBuffer.maxScans = iMaxScans;
        cBuffer.addScan(constantScan(4, 1));
        cBuffer.addScan(constantScan(4, 5));
        QCOMPARE(cBuffer.scans.size(), 1);
        QCOMPARE(averages(cBuffer.meanScan), averages(constantScan(4, 5)));
        QCOMPARE(averages(cBuffer.expAverageScan), averages(constantScan(4, 5)));
    }

    // 1 * 32/33 + 34 * 1/33 = 66/33 = 2.
    void exponentialAverage()
    {
        Buffer cBuffer;
        cBuffer.addScan(constantScan(8, 1));
        cBuffer.addScan(constantScan(8, 34));
        for (const CSample& cSample : cBuffer.expAverageScan.samples)
            QVERIFY(near(cSample.average, 2.0) && near(cSample.peak, 2.0));
    }

    void envelopesAreCachedUntilTheNextScan()
    {
        Buffer cBuffer;
        cBuffer.addScan(scanOf({1, 5, 3}));
        cBuffer.addScan(scanOf({4, 2, 3}));
        cBuffer.addScan(scanOf({2, 2, 9}));
        QCOMPARE(averages(cBuffer.maxHold()), (std::vector<double>{4, 5, 9}));
        QCOMPARE(averages(cBuffer.minHold()), (std::vector<double>{1, 2, 3}));
        // A second request answers from the cache.
        cBuffer.maxHoldScan.samples[0].average = 99;
        QCOMPARE(cBuffer.maxHold().at(0).average, 99.0f);
        // The next scan must discard the 99 planted in the cache. The maximum returns to the 4, 5,
        // 9 of the real scans, while the zeros become the new minimum.
        cBuffer.addScan(scanOf({0, 0, 0}));
        QCOMPARE(averages(cBuffer.maxHold()), (std::vector<double>{4, 5, 9}));
        QCOMPARE(averages(cBuffer.minHold()), (std::vector<double>{0, 0, 0}));
    }

    void logEnvelopesFollowThePowerMode_data()
    {
        QTest::addColumn<int>("iMode");
        QTest::addColumn<std::vector<double>>("cMax");
        QTest::addColumn<std::vector<double>>("cMin");
        // Point 0 holds 1e-3 and 1e-4, giving 0 and -10 dBm. Point 1 is negative in both scans and
        // falls to the floor.
        QTest::newRow("clip") << 1 << std::vector<double>{0, -80} << std::vector<double>{-10, -80};
        // Point 1 now counts by magnitude: 1e-2 gives 10 dBm as the maximum and 1e-3 gives 0 dBm
        // as the minimum.
        QTest::newRow("absolute") << 0 << std::vector<double>{0, 10} << std::vector<double>{-10, 0};
    }
    void logEnvelopesFollowThePowerMode()
    {
        QFETCH(int, iMode);
        QFETCH(std::vector<double>, cMax);
        QFETCH(std::vector<double>, cMin);
        CPrgSettings::s_cPrgSettings.iTracePConv = iMode;
        Buffer cBuffer;
        cBuffer.addScan(scanOf({1e-3, -1e-2}));
        cBuffer.addScan(scanOf({1e-4, -1e-3}));
        const std::vector<double> cMaxDbm = averages(cBuffer.maxHoldLog(-80, false));
        const std::vector<double> cMinDbm = averages(cBuffer.minHoldLog(-80, false));
        for (size_t i = 0; i < 2; ++i) {
            QVERIFY2(near(cMaxDbm[i], cMax[i]), qPrintable(QString::number(cMaxDbm[i])));
            QVERIFY2(near(cMinDbm[i], cMin[i]), qPrintable(QString::number(cMinDbm[i])));
        }
        // The power envelopes stay in W.
        QCOMPARE(cBuffer.maxHold().at(0).average, 1e-3f);
    }

    void trimToNewest()
    {
        Buffer cBuffer;
        cBuffer.addScan(scanOf({1, 8}));
        cBuffer.addScan(scanOf({5, 2}));
        cBuffer.addScan(scanOf({1e-3, 3}));
        // Fills the dBm envelope before the trim. Point 0 is 5 W here, about 37 dBm, so a result
        // kept across the trim would fail the last check, which expects 0 dBm.
        cBuffer.maxHoldLog(-80, false);
        cBuffer.trimToNewest();
        QCOMPARE(cBuffer.scans.size(), 1);
        // 1e-3 is written as a widened float, because averages() returns the stored single
        // precision value.
        const std::vector<double> cNewest = {double(1e-3f), 3};
        QCOMPARE(averages(cBuffer.maxHold()), cNewest);
        QCOMPARE(averages(cBuffer.minHold()), cNewest);
        QCOMPARE(averages(cBuffer.meanScan), cNewest);
        QCOMPARE(averages(cBuffer.expAverageScan), cNewest);
        QVERIFY(near(cBuffer.maxHoldLog(-80, false).at(0).average, 0.0));

        Buffer cEmpty;
        cEmpty.trimToNewest();
        QVERIFY(cEmpty.meanScan.isEmpty() && cEmpty.maxHold().isEmpty());
    }

    // Random histories against the straightforward merge, bit for bit: scans
    // that enter and leave, requests skipped for a while, a power mode or
    // conversion settings changed between scans, a lowered history length,
    // trims, clears and restarts by a new point count.
    void envelopesMatchTheFullMerge_data()
    {
        QTest::addColumn<int>("iSeed");
        QTest::addColumn<int>("iSpice");
        QTest::addColumn<int>("iMaxScans");
        QTest::addColumn<int>("iUpset");    // chance in percent of each clear, trim and size change
        QTest::addColumn<int>("iNegative"); // chance in percent that a scan keeps its negative values
        QTest::addColumn<int>("iSkip");     // chance in percent that nothing is read after a scan
        QTest::addColumn<int>("iPoints");   // samples of a scan, but for the size changes
        QTest::newRow("plain noise, long history") << 1 << 0 << 40 << 2 << 100 << 30 << 37;
        QTest::newRow("rare special values") << 2 << 2 << 24 << 2 << 100 << 30 << 37;
        QTest::newRow("many special values") << 3 << 30 << 12 << 2 << 100 << 30 << 37;
        QTest::newRow("short history") << 4 << 10 << 2 << 2 << 100 << 30 << 37;
        QTest::newRow("single scan history") << 5 << 10 << 1 << 2 << 100 << 30 << 37;
        QTest::newRow("only special values") << 6 << 100 << 8 << 2 << 100 << 30 << 37;
        // With iUpset 0 no clear, trim or size change interrupts the run, so the history can fill
        // up and then replace a scan at each step.
        QTest::newRow("full history of many scans") << 7 << 0 << 100 << 0 << 100 << 30 << 37;
        QTest::newRow("full history, special values") << 8 << 5 << 70 << 0 << 100 << 30 << 37;
        QTest::newRow("full odd-length history, rare upsets") << 9 << 3 << 37 << 1 << 100 << 30 << 37;
        QTest::newRow("full history, many special values") << 10 << 40 << 33 << 0 << 100 << 30 << 37;
        // The magnitude envelopes are the plain ones while no value is negative.
        QTest::newRow("negative scans come and go") << 11 << 20 << 20 << 0 << 4 << 30 << 37;
        QTest::newRow("negative scans come and go, long history") << 12 << 5 << 40 << 0 << 2 << 30 << 37;
        QTest::newRow("negative scans come and go, rare reads") << 13 << 10 << 16 << 2 << 10 << 90 << 37;
        // Scans that the buffer goes through in several parts.
        QTest::newRow("long scans") << 14 << 5 << 20 << 1 << 4 << 30 << 701;
    }
    // Every change must reach both buffers in the same step and order, or the comparison loses its
    // meaning. The seed comes from the row, so a failing step can be reached again by running that
    // row.
    void envelopesMatchTheFullMerge()
    {
        QFETCH(int, iSeed);
        QFETCH(int, iSpice);
        QFETCH(int, iMaxScans);
        QFETCH(int, iUpset);
        QFETCH(int, iNegative);
        QFETCH(int, iSkip);
        QFETCH(int, iPoints);
        const int iUsualPoints = iPoints;
        std::mt19937 cGen{static_cast<unsigned>(iSeed)};
        // Draws 0 to 99, so 0 percent never happens and 100 always does. Each call uses up a
        // random number, so adding or moving one changes all that follows in the run.
        const auto chance = [&cGen](int iPercent) { return std::uniform_int_distribution<int>(0, 99)(cGen) < iPercent; };
        Buffer cBuffer;
        ReferenceBuffer cReference;
        cBuffer.maxScans = cReference.maxScans = iMaxScans;
        double dMinDbm = -80.0;
        bool bNoPeakFix = false;
        for (int iStep = 0; iStep < 600; ++iStep) {
            if (chance(iUpset)) {
                cBuffer.clear();
                cReference.clear();
            } else if (chance(iUpset)) {
                cBuffer.trimToNewest();
                cReference.trimToNewest();
            } else if (chance(1)) {
                // The limit is lowered to half of the row's value and not raised again; scans
                // already held beyond it must stay.
                cBuffer.maxScans = cReference.maxScans = qMax(1, iMaxScans / 2);
            }
            // Switches between the usual length and 5 points. The scan added next then restarts
            // the history in both buffers.
            if (chance(iUpset))
                iPoints = iPoints == iUsualPoints ? 5 : iUsualPoints;
            if (chance(5))
                CPrgSettings::s_cPrgSettings.iTracePConv = 1 - CPrgSettings::s_cPrgSettings.iTracePConv;
            // A new floor without a new scan must still lead to a newly converted envelope; the
            // same holds for the mode above and the peak setting below.
            if (chance(5))
                dMinDbm = dMinDbm == -80.0 ? -50.0 : -80.0;
            if (chance(5))
                bNoPeakFix = !bNoPeakFix;
            // Runs of one value keep the holder of an extreme in the history longer.
            const bool bFlat = chance(20);
            const float fFlat = randomPower(cGen, iSpice);
            // Scans without negative values keep -0.
            const bool bNegative = iNegative >= 100 || chance(iNegative);
            // Negative values are turned positive, but -0 and NaN pass unchanged, as neither is
            // less than 0.
            const auto kept = [bNegative](float f) { return bNegative || !(f < 0.0f) ? f : -f; };
            Scan cScan;
            cScan.samples.resize(iPoints);
            for (CSample& cSample : cScan.samples) {
                cSample.average = kept(bFlat ? fFlat : randomPower(cGen, iSpice));
                cSample.random = kept(randomPower(cGen, iSpice));
                cSample.peak = kept(bFlat ? fFlat : randomPower(cGen, iSpice));
            }
            // The scan that leaves comes back now and then, as a repeating signal does.
            if (chance(25) && cReference.scans.size() >= cReference.maxScans
                && cReference.scans.first().count() == iPoints)
                cScan = cReference.scans.first();
            // cScan may equal the scan that this call removes, so an extreme can leave and enter
            // in the same step.
            cBuffer.addScan(cScan);
            cReference.addScan(cScan);
            const QByteArray cAt = QByteArray("step ") + QByteArray::number(iStep);
            // The averages are compared at every step, also when the envelopes are skipped below.
            QVERIFY2(sameBits(cBuffer.meanScan, cReference.meanScan), cAt);
            QVERIFY2(sameBits(cBuffer.expAverageScan, cReference.expAverageScan), cAt);
            // Nothing is requested in this step, so the next request has to catch up with several
            // scans at once.
            if (chance(iSkip))
                continue;
            // Each envelope is requested by a chance of its own, so one may be current while
            // another lags behind.
            if (chance(80))
                QVERIFY2(sameBits(cBuffer.maxHold(), cReference.maxHold()), cAt + " max");
            if (chance(80))
                QVERIFY2(sameBits(cBuffer.minHold(), cReference.minHold()), cAt + " min");
            if (chance(80))
                QVERIFY2(sameBits(cBuffer.maxHoldLog(dMinDbm, bNoPeakFix), cReference.maxHoldLog(dMinDbm, bNoPeakFix)),
                         cAt + " max dBm");
            if (chance(80))
                QVERIFY2(sameBits(cBuffer.minHoldLog(dMinDbm, bNoPeakFix), cReference.minHoldLog(dMinDbm, bNoPeakFix)),
                         cAt + " min dBm");
        }
    }

    // A negative value that enters and leaves the history while no other
    // value changes: the dBm envelopes follow the magnitudes while it is
    // there and the plain envelopes again once it has left.
    void logEnvelopesAfterANegativeLeft()
    {
        Buffer cBuffer;
        ReferenceBuffer cReference;
        // With room for two scans, the negative one enters in step 2 and leaves in step 4, when
        // the history holds two equal positive scans.
        cBuffer.maxScans = cReference.maxScans = 2;
        std::vector<double> cPowers(100, 1e-3);
        cPowers[0] = 5e-4;
        const Scan cPositive = scanOf(cPowers);
        cPowers[0] = -1e-2;
        const Scan cNegative = scanOf(cPowers);
        const Scan cScans[] = {cPositive, cNegative, cPositive, cPositive};
        for (const Scan& cScan : cScans) {
            cBuffer.addScan(cScan);
            cReference.addScan(cScan);
            QVERIFY(sameBits(cBuffer.maxHoldLog(-80, false), cReference.maxHoldLog(-80, false)));
            QVERIFY(sameBits(cBuffer.minHoldLog(-80, false), cReference.minHoldLog(-80, false)));
        }
        // After the negative value has left, point 0 is 5e-4 W again, about -3 dBm. While it was
        // there, its magnitude of 1e-2 W gave 10 dBm.
        QVERIFY(near(cBuffer.maxHoldLog(-80, false).at(0).average, 10 * std::log10(5e-4) + 30));
    }

    void readsOutsideTheHistory()
    {
        Buffer cBuffer;
        cBuffer.addScan(constantScan(3, 1));
        QVERIFY(cBuffer.at(-1).isEmpty());
        QVERIFY(cBuffer.at(1).isEmpty());
        // Reads on both sides return the same empty scan, so the reference does not point into the
        // history.
        QCOMPARE(&cBuffer.at(-1), &cBuffer.at(1));
        // clear() empties the history, averages and envelopes but must keep the chosen length.
        cBuffer.maxScans = 7;
        cBuffer.clear();
        QCOMPARE(cBuffer.maxScans, 7);
        QCOMPARE(cBuffer.pointCount(), 0);
        QVERIFY(cBuffer.meanScan.isEmpty() && cBuffer.expAverageScan.isEmpty() && cBuffer.maxHold().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestScanBuffer)
#include "tst_scanbuffer.moc"
