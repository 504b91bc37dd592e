// Statistics and timeslot of the simulated sensor: the checks of both
// set-ups, the split of long acquisitions, the level axis, the scaling of a
// delivered curve and the simulated curves and slots.
#include "CClock.h"
#include "CLogCapture.h"
#include "CSimStatistics.h"
#include "CStatisticsRules.h"
#include "CTestDevice.h"
#include "QtNoiseGen.h"
#include "StatisticsChecks.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A configuration that passes the checks; each test changes just the fields it is about. The
// frequency is the device's own lower limit, so it stays valid if the limits change. The
// const_cast is needed because the getter is not const.
CDeviceZrmZ::StatConfig statConfig(const CDeviceZrmZ& cDevice)
{
    CDeviceZrmZ::StatConfig c;
    c.dFreq = const_cast<CDeviceZrmZ&>(cDevice).getCacheMinFreq();
    c.dRefLevel = -30.0;
    c.dRange = 50.0;
    c.lSamples = 100000;
    return c;
}

// The timeslot counterpart: 8 slots of 10 ms, averaged 4 times. Check rows that set one field rely
// on the other fields being valid, or another message would appear first.
CDeviceZrmZ::TslConfig tslConfig(const CDeviceZrmZ& cDevice)
{
    CDeviceZrmZ::TslConfig c;
    c.dFreq = const_cast<CDeviceZrmZ&>(cDevice).getCacheMinFreq();
    c.iSlots = 8;
    c.dSlotWidth = 0.01;
    c.iAvgCount = 4;
    return c;
}

} // namespace

// The checks run from data tables in which a function changes one valid configuration and a text
// gives the expected log message, empty if the set-up must succeed. The remaining tests call the
// rules and the simulation directly, or measure through the device.
class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statisticsChecks_data();
    void statisticsChecks();
    void timeslotChecks_data();
    void timeslotChecks();
    void sampleSplit_data();
    void sampleSplit();
    void levelAxisOfOnePointIsTheReference();
    void deliveredValuesAreScaledByMode_data();
    void deliveredValuesAreScaledByMode();
    void simulatedCurvesAreDistributions_data();
    void simulatedCurvesAreDistributions();
    void simulatedStatisticsThroughTheDevice();
    void simulatedTimeslotHasCarriersInSlotsTwoToFour();

private:
    CLogCapture m_cLog;
    // One device serves all tests of the class, so its measuring mode carries over from one to the
    // next. Tests that judge the mode set it to 0 first.
    CTestDevice m_cDevice;
};

// The clock is static state, so it is reset before the scale is set. The log is emptied last,
// after updateLimits(), because the check tests compare the whole log and not just a part of it.
void TestStatistics::init()
{
    CClock::reset();
    CClock::setScale(1e-4);
    m_cDevice.updateLimits();
    m_cLog.take();
}

// Puts the clock back so that the scale set in init() does not outlast the test.
void TestStatistics::cleanup()
{
    CClock::reset();
}

void TestStatistics::statisticsChecks_data()
{
    // Must come first: it also brings the columns fChange and sError, which the rows below fill.
    addStatisticsCheckRows();
    QTest::newRow("defaults") << StatChange([](CDeviceZrmZ::StatConfig&) {}) << QString();
    QTest::newRow("reference 25 - offset 5") << StatChange([](CDeviceZrmZ::StatConfig& c) {
        c.dRefLevel = 25;
        c.dOffset = 5;
    }) << QString();
    QTest::newRow("offset 200.5") << StatChange([](CDeviceZrmZ::StatConfig& c) { c.dOffset = 200.5; })
                                  << QStringLiteral("Offset out of range.");
    // NaN compares false with every limit, so a check that asks only for below or above would let
    // it through. This row keeps the check written so that NaN is refused.
    QTest::newRow("frequency NaN") << StatChange([](CDeviceZrmZ::StatConfig& c) {
        c.dFreq = std::numeric_limits<double>::quiet_NaN();
    }) << QStringLiteral("Frequency out of range.");
}

void TestStatistics::statisticsChecks()
{
    QFETCH(StatChange, fChange);
    QFETCH(QString, sError);
    CDeviceZrmZ::StatConfig cConfig = statConfig(m_cDevice);
    fChange(cConfig);
    // 0 differs from the mode that a successful set-up selects, so the last comparison can tell a
    // changed mode from a kept one.
    m_cDevice.m_iMeasMode = 0;
    QCOMPARE(m_cDevice.SetupStatistics(cConfig), sError.isEmpty());
    // The whole log is compared: a refusal gives exactly one message, and success gives none.
    QCOMPARE(m_cLog.take(), sError.isEmpty() ? QStringList() : QStringList{sError});
    // A refused configuration leaves the mode.
    QCOMPARE(m_cDevice.m_iMeasMode, sError.isEmpty() ? CStatisticsRules::s_iModeCcdf : 0);
}

void TestStatistics::timeslotChecks_data()
{
    QTest::addColumn<TslChange>("fChange");
    QTest::addColumn<QString>("sError");
    // 16 is the highest accepted number of slots; 0 and 17 below are the nearest values refused on
    // either side.
    QTest::newRow("16 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 16; }) << QString();
    QTest::newRow("0 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 0; })
                             << QStringLiteral("Number of slots out of range.");
    QTest::newRow("17 slots") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iSlots = 17; })
                              << QStringLiteral("Number of slots out of range.");
    // 0.05 + 0.05 uses up the whole width of 0.1 and would leave nothing of the slot to measure.
    // The message names the start time although both exclusions take part.
    QTest::newRow("exclusions sum to the width") << TslChange([](CDeviceZrmZ::TslConfig& c) {
        c.dSlotWidth = 0.1;
        c.dExclStart = 0.05;
        c.dExclEnd = 0.05;
    }) << QStringLiteral("Exclude time (start) out of range.");
    // An averaging count of 0 is accepted, unlike -1 below.
    QTest::newRow("averaging 0") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iAvgCount = 0; }) << QString();
    QTest::newRow("averaging 65537") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iAvgCount = 65537; })
                                     << QStringLiteral("Average filter count out of range.");
    QTest::newRow("averaging -1") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.iAvgCount = -1; })
                                  << QStringLiteral("Average filter count out of range.");
    QTest::newRow("delay 0.5") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.dTrigDelay = 0.5; }) << QString();
    QTest::newRow("delay 1.5") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.dTrigDelay = 1.5; })
                               << QStringLiteral("Trigger delay out of range.");
    QTest::newRow("hold-off -0.1") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.dTrigHoldoff = -0.1; })
                                   << QStringLiteral("Holdoff time out of range.");
    QTest::newRow("dropout 2") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.dTrigDropout = 2; })
                               << QStringLiteral("Dropout time out of range.");
    QTest::newRow("width 0.2") << TslChange([](CDeviceZrmZ::TslConfig& c) { c.dSlotWidth = 0.2; })
                               << QStringLiteral("Slot width out of range.");
}

void TestStatistics::timeslotChecks()
{
    QFETCH(TslChange, fChange);
    QFETCH(QString, sError);
    // Each row starts from a fresh valid configuration, so changes do not add up from row to row.
    CDeviceZrmZ::TslConfig cConfig = tslConfig(m_cDevice);
    fChange(cConfig);
    m_cDevice.m_iMeasMode = 0;
    QCOMPARE(m_cDevice.SetupTimeslot(cConfig), sError.isEmpty());
    QCOMPARE(m_cLog.take(), sError.isEmpty() ? QStringList() : QStringList{sError});
    // As with the statistics, a refused set-up must leave the mode at the 0 set above.
    QCOMPARE(m_cDevice.m_iMeasMode, sError.isEmpty() ? CStatisticsRules::s_iModeTimeslot : 0);
}

// A sample takes 1.25e-8 s, so 24,000,000 samples fill one acquisition of 0.3 s. Above that the
// number is halved and the averaging count doubled until a part fits, with fractions dropped.
void TestStatistics::sampleSplit_data()
{
    QTest::addColumn<qint64>("lSamples");
    QTest::addColumn<double>("dTime");
    QTest::addColumn<int>("iCount");
    QTest::newRow("24,000,000") << qint64(24000000) << 0.3 << 1;
    QTest::newRow("24,000,001") << qint64(24000001) << 0.15 << 2;
    // Half of 48,000,001 is 24,000,000 after dropping the fraction, which just fits: two
    // acquisitions of 0.3 s.
    QTest::newRow("48,000,001") << qint64(48000001) << 0.3 << 2;
    // One sample more gives 24,000,001 as the half, which is too many. The second halving gives
    // 12,000,000 samples and a count of 4.
    QTest::newRow("48,000,002") << qint64(48000002) << 12000000 * 1.25e-8 << 4;
    // A sixteenth is 24,000,001, still one too many, so the count goes on to 32 with 12,000,000
    // samples each.
    QTest::newRow("384,000,016") << qint64(384000016) << 12000000 * 1.25e-8 << 32;
    QTest::newRow("768,000,000") << qint64(768000000) << 0.3 << 32;
}

void TestStatistics::sampleSplit()
{
    QFETCH(qint64, lSamples);
    QFETCH(double, dTime);
    QFETCH(int, iCount);
    const CStatisticsRules::Split cSplit = CStatisticsRules::sampleSplit(lSamples);
    QCOMPARE(cSplit.dTime, dTime);
    QCOMPARE(cSplit.iAverageCount, iCount);
}

void TestStatistics::levelAxisOfOnePointIsTheReference()
{
    // With one point there is no step, and dividing the range by the number of points less one
    // would divide by zero.
    QCOMPARE(CStatisticsRules::levelAxis(-30.0, 50.0, 1), QList<double>{-30.0});
    // Both ends belong to the axis: the step is 50 / (3 - 1) = 25, which gives -30, -5 and 20.
    QCOMPARE(CStatisticsRules::levelAxis(-30.0, 50.0, 3), (QList<double>{-30.0, -5.0, 20.0}));
    QVERIFY(CStatisticsRules::levelAxis(-30.0, 50.0, 0).isEmpty());
}

void TestStatistics::deliveredValuesAreScaledByMode_data()
{
    QTest::addColumn<int>("iMode");
    QTest::addColumn<double>("dValue");
    QTest::addColumn<double>("dScaled");
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    // CCDF and CDF values arrive as fractions and leave as percent. A negative fraction counts as
    // 0, and so does NaN.
    QTest::newRow("CCDF -0.001") << CStatisticsRules::s_iModeCcdf << -0.001 << 0.0;
    QTest::newRow("CCDF 0.25") << CStatisticsRules::s_iModeCcdf << 0.25 << 25.0;
    QTest::newRow("CCDF NaN") << CStatisticsRules::s_iModeCcdf << dNaN << 0.0;
    // The CDF is the complement of the delivered value: 100 - 25 = 75. The value is limited before
    // it is subtracted, so -0.01 below gives 100 and not 101.
    QTest::newRow("CDF 0.25") << CStatisticsRules::s_iModeCdf << 0.25 << 75.0;
    QTest::newRow("CDF -0.01") << CStatisticsRules::s_iModeCdf << -0.01 << 100.0;
    // A density is no fraction of a whole, so it passes unchanged, even when negative.
    QTest::newRow("PDF -0.5") << CStatisticsRules::s_iModePdf << -0.5 << -0.5;
}

void TestStatistics::deliveredValuesAreScaledByMode()
{
    QFETCH(int, iMode);
    QFETCH(double, dValue);
    QFETCH(double, dScaled);
    QCOMPARE(CStatisticsRules::scaled(iMode, dValue), dScaled);
}

void TestStatistics::simulatedCurvesAreDistributions_data()
{
    QTest::addColumn<double>("dRefLevel");
    QTest::addColumn<qint64>("lSamples");
    QTest::newRow("axis over the signal") << -40.0 << qint64(20000);
    // The axis runs from 50 to 90, above all samples, so the curves must stay valid without any
    // sample within the axis.
    QTest::newRow("axis above every sample") << 50.0 << qint64(2000);
    // Without samples, an average or a share divided by their number would be NaN; the finite
    // checks below catch that.
    QTest::newRow("no samples") << -40.0 << qint64(0);
}

void TestStatistics::simulatedCurvesAreDistributions()
{
    QFETCH(double, dRefLevel);
    QFETCH(qint64, lSamples);
    QtNoiseGen cI, cQ;
    const CSimStatistics::Axis cAxis{dRefLevel, 40.0, 200};
    for (int iMode : {CStatisticsRules::s_iModeCcdf, CStatisticsRules::s_iModeCdf, CStatisticsRules::s_iModePdf}) {
        CDeviceZrmZ::StatData cData;
        CSimStatistics::drawStatistics(cI, cQ, cAxis, lSamples, 1.0, iMode, cData);
        QCOMPARE(cData.cValues.size(), 200);
        QCOMPARE(cData.cLevels.size(), 200);
        QVERIFY(std::isfinite(cData.dAvgPower));
        // The average power is positive exactly when there were samples, and 0 without them.
        QCOMPARE(cData.dAvgPower > 0.0, lSamples > 0);
        for (int i = 0; i < cData.cValues.size(); ++i) {
            const double dValue = cData.cValues.at(i);
            QVERIFY2(std::isfinite(dValue) && dValue >= 0.0, qPrintable(QString::number(dValue)));
            // The CCDF is the share above a level and cannot rise along the axis; the CDF below is
            // the share up to a level and cannot fall. The first point has no neighbour to compare
            // with.
            if (i > 0 && iMode == CStatisticsRules::s_iModeCcdf)
                QVERIFY(dValue <= cData.cValues.at(i - 1));
            if (i > 0 && iMode == CStatisticsRules::s_iModeCdf)
                QVERIFY(dValue >= cData.cValues.at(i - 1));
            // The two cumulative curves are in percent and end at 100. A density has no such upper
            // limit.
            QVERIFY(dValue <= 100.0 || iMode == CStatisticsRules::s_iModePdf);
        }
        // The ends can be judged only where the axis, here from -40 to 0, covers the signal. The
        // PDF is left out because it does not run from one extreme to the other.
        if (lSamples > 0 && dRefLevel < 0.0 && iMode != CStatisticsRules::s_iModePdf) {
            // Over the whole signal the curve runs from one end to the other.
            const double dFirst = cData.cValues.first();
            const double dLast = cData.cValues.last();
            QVERIFY(iMode == CStatisticsRules::s_iModeCcdf ? dFirst > 90.0 && dLast < 10.0
                                                           : dFirst < 10.0 && dLast > 90.0);
        }
    }
}

void TestStatistics::simulatedStatisticsThroughTheDevice()
{
    CDeviceZrmZ::StatConfig cConfig = statConfig(m_cDevice);
    // Function 2 selects the CDF, as the mode below confirms.
    cConfig.iFunction = 2;
    cConfig.dRefLevel = -50.0;
    cConfig.dRange = 60.0;
    QVERIFY(m_cDevice.SetupStatistics(cConfig));
    QCOMPARE(m_cDevice.m_iMeasMode, CStatisticsRules::s_iModeCdf);
    CDeviceZrmZ::StatData cData;
    // Set beforehand to show that a good measurement clears the flag.
    cData.bOverrange = true;
    CPrecisionTimer cTimer;
    QVERIFY(m_cDevice.MeasureStatistics(&cData, cTimer));
    QCOMPARE(cData.cValues.size(), CStatisticsRules::s_iAxisPoints);
    QCOMPARE(cData.cLevels.first(), -50.0);
    // The last level is the reference plus the range: -50 + 60 = 10.
    QCOMPARE(cData.cLevels.last(), 10.0);
    QVERIFY(!cData.bOverrange);
    QCOMPARE(m_cDevice.m_sCurrentCall, QStringLiteral("simulation()"));
    // A null result pointer is refused with false.
    QVERIFY(!m_cDevice.MeasureStatistics(nullptr, cTimer));
}

void TestStatistics::simulatedTimeslotHasCarriersInSlotsTwoToFour()
{
    CDeviceZrmZ::TslConfig cConfig = tslConfig(m_cDevice);
    // The simulation delivers 16 slots whatever number was set up, so the checks below look at 16
    // and not at 3.
    cConfig.iSlots = 3;
    QVERIFY(m_cDevice.SetupTimeslot(cConfig));
    CDeviceZrmZ::TslData cData;
    CPrecisionTimer cTimer;
    QCOMPARE(m_cDevice.MeasureTimeslot(cData, cTimer), 0);
    QCOMPARE(cData.iSlots, 16);
    QCOMPARE(cData.cAvg.size(), 16);
    QCOMPARE(cData.cPeak.size(), 16);
    // The largest average outside the carrier slots, taken by magnitude so that a negative noise
    // value counts as well.
    double dOthers = 0.0;
    for (int i = 0; i < 16; ++i) {
        if (i < 2 || i > 4)
            dOthers = std::max(dOthers, std::fabs(cData.cAvg.at(i)));
        QVERIFY(cData.cPeak.at(i) >= cData.cAvg.at(i));
    }
    // Slots count from 0. A carrier must exceed the strongest other slot by a factor of 100, which
    // is 20 dB in power, so random noise cannot decide the outcome. The carriers also fall from
    // slot 2 to slot 4.
    for (int i = 2; i <= 4; ++i)
        QVERIFY2(cData.cAvg.at(i) > 100.0 * dOthers, qPrintable(QString::number(cData.cAvg.at(i))));
    QVERIFY(cData.cAvg.at(2) > cData.cAvg.at(3) && cData.cAvg.at(3) > cData.cAvg.at(4));
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "tst_statistics.moc"
