// The steps of the automatic trace adjustment, called on arrays: levels,
// spectrum peak and its first maximum, trigger level, display range, the
// longest run below the trigger and the arrays analysed.
#include "CTraceAutoAdjust.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

double watt(double dBm)
{
    return std::pow(10.0, (dBm - 30.0) / 10.0);
}

} // namespace

class TestTraceAutoAdjust : public QObject
{
    Q_OBJECT

private slots:
    void levelsOfAbsoluteValues();
    void finalValues_data();
    void finalValues();
    void peakBinFromThreeLowestOfATie();
    void firstMaximum_data();
    void firstMaximum();
    void spectrumFindsThePeriod();
    void longestRunBelow_data();
    void longestRunBelow();
    void arraysOfAThreeAntennaTrace();
};

void TestTraceAutoAdjust::levelsOfAbsoluteValues()
{
    const double adValues[] = { watt(0.0), -watt(10.0), watt(-20.0), watt(-10.0) };
    CTraceAutoAdjust::Levels cLevels;
    QVERIFY(CTraceAutoAdjust::levels(adValues, 4, cLevels));
    QVERIFY(qAbs(cLevels.dMax - 10.0) < 1e-9);
    QVERIFY(qAbs(cLevels.dMin + 20.0) < 1e-9);
    QVERIFY(qAbs(cLevels.dAv - CTraceAutoAdjust::dBm((watt(0) + watt(10) + watt(-20) + watt(-10)) / 4)) < 1e-9);
    // No points: no levels (the mean would divide by 0).
    QVERIFY(!CTraceAutoAdjust::levels(adValues, 0, cLevels));
    QCOMPARE(CTraceAutoAdjust::dBm(0.0), -290.0);
}

void TestTraceAutoAdjust::finalValues_data()
{
    QTest::addColumn<double>("dMax");
    QTest::addColumn<double>("dMin");
    QTest::addColumn<double>("dOffset");
    QTest::addColumn<double>("dLowest");
    QTest::addColumn<double>("dLower");
    QTest::addColumn<double>("dUpper");
    QTest::addColumn<double>("dTrigger");

    // -5.9 is cut toward zero.
    QTest::newRow("7.2/-31.5") << 7.2 << -31.5 << 0.0 << -40.0 << -60.0 << 20.0 << -5.0;
    // The bottom above -20 dBm counts as it is, then the offset.
    QTest::newRow("bottom -10, offset 10") << 20.0 << -10.0 << 10.0 << -40.0 << -30.0 << 30.0 << 10.0;
    // A trigger below the sensor's lowest is raised to it plus the offset.
    QTest::newRow("raised") << -25.0 << -60.0 << 5.0 << -20.0 << -80.0 << -20.0 << -15.0;
    // Whole tens stay.
    QTest::newRow("whole tens") << 7.0 << -20.0 << 0.0 << -40.0 << -40.0 << 10.0 << -6.0;
}

void TestTraceAutoAdjust::finalValues()
{
    QFETCH(double, dMax);
    QFETCH(double, dMin);
    QFETCH(double, dOffset);
    QFETCH(double, dLowest);
    QFETCH(double, dLower);
    QFETCH(double, dUpper);
    QFETCH(double, dTrigger);
    double dLow = 0.0;
    double dHigh = 0.0;
    CTraceAutoAdjust::displayRange(dMax, dMin, dLow, dHigh);
    QCOMPARE(dLow, dLower);
    QCOMPARE(dHigh, dUpper);
    QCOMPARE(CTraceAutoAdjust::triggerLevel(dMax, dMin, dOffset, dLowest), dTrigger);
}

void TestTraceAutoAdjust::peakBinFromThreeLowestOfATie()
{
    std::vector<double> adMagnitudes(16, 1.0);
    // Bins 0 to 2 never count, nor bins from half on.
    adMagnitudes[0] = adMagnitudes[1] = adMagnitudes[2] = 100.0;
    adMagnitudes[8] = adMagnitudes[12] = 100.0;
    QCOMPARE(CTraceAutoAdjust::peakBin(adMagnitudes), 3);
    adMagnitudes[5] = 7.0;
    adMagnitudes[6] = 7.0;
    QCOMPARE(CTraceAutoAdjust::peakBin(adMagnitudes), 5);
}

void TestTraceAutoAdjust::firstMaximum_data()
{
    QTest::addColumn<QVector<double>>("adMagnitudes");
    QTest::addColumn<int>("iPeak");
    QTest::addColumn<int>("iStart");
    QTest::addColumn<int>("iEnd");
    QTest::addColumn<double>("dPosition");

    // 16 bins: 4 to 7 are searched.
    QTest::newRow("one run") << QVector<double>({ 0, 0, 0, 0, 1, 10, 9.6, 2, 0, 0, 0, 0, 0, 0, 0, 0 }) << 5 << 5 << 7
                             << 6.0;
    QTest::newRow("first of two runs") << QVector<double>({ 0, 0, 0, 0, 9.6, 1, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0 }) << 6
                                       << 4 << 5 << 4.5;
    // Above the threshold up to half the bins: the end is the start.
    QTest::newRow("runs to the middle") << QVector<double>({ 0, 0, 0, 0, 1, 1, 9.7, 10, 0, 0, 0, 0, 0, 0, 0, 0 }) << 7
                                        << 6 << 6 << 6.0;
    // The peak at bin 3 alone: no start from 4 on, the peak's position.
    QTest::newRow("no start") << QVector<double>({ 0, 0, 0, 10, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0 }) << 3 << -1 << -1
                              << 3.0;
}

void TestTraceAutoAdjust::firstMaximum()
{
    QFETCH(QVector<double>, adMagnitudes);
    QFETCH(int, iPeak);
    QFETCH(int, iStart);
    QFETCH(int, iEnd);
    QFETCH(double, dPosition);
    const std::vector<double> adBins(adMagnitudes.begin(), adMagnitudes.end());
    QCOMPARE(CTraceAutoAdjust::peakBin(adBins), iPeak);
    const CTraceAutoAdjust::FirstMaximum cFirst = CTraceAutoAdjust::firstMaximum(adBins, iPeak);
    QCOMPARE(cFirst.iStart, iStart);
    QCOMPARE(cFirst.iEnd, iEnd);
    QCOMPARE(cFirst.dPosition, dPosition);
}

void TestTraceAutoAdjust::spectrumFindsThePeriod()
{
    // 40 periods of a pulse train (a quarter at the top) in 512 points.
    std::vector<double> adTrace(512);
    for (int i = 0; i < 512; ++i)
        adTrace[size_t(i)] = std::fmod(i * 40.0 / 512.0, 1.0) < 0.25 ? 1e-3 : 1e-6;
    const std::vector<double> adMagnitudes = CTraceAutoAdjust::spectrum(adTrace.data(), 512);
    QCOMPARE(int(adMagnitudes.size()), 512);
    const int iPeak = CTraceAutoAdjust::peakBin(adMagnitudes);
    QCOMPARE(iPeak, 40);
    const CTraceAutoAdjust::FirstMaximum cFirst = CTraceAutoAdjust::firstMaximum(adMagnitudes, iPeak);
    QVERIFY(qAbs(cFirst.dPosition - 40.0) <= 1.0);
}

void TestTraceAutoAdjust::longestRunBelow_data()
{
    QTest::addColumn<QVector<double>>("adValues");
    QTest::addColumn<int>("iRun");

    // Threshold 1.
    QTest::newRow("nothing reaches the threshold") << QVector<double>({ 0, 0, 0, 0 }) << 4;
    QTest::newRow("nothing below") << QVector<double>({ 1, 2, 1, 1 }) << 0;
    QTest::newRow("longest ended run") << QVector<double>({ 0, 0, 1, 0, 0, 0, 1, 0 }) << 3;
    QTest::newRow("open run at the end ignored") << QVector<double>({ 0, 1, 0, 0, 0, 0 }) << 1;
    QTest::newRow("open run at the end alone") << QVector<double>({ 1, 1, 0, 0, 0 }) << 3;
    QTest::newRow("at the threshold is not below") << QVector<double>({ 0.5, 1.0, 0.5 }) << 1;
}

void TestTraceAutoAdjust::longestRunBelow()
{
    QFETCH(QVector<double>, adValues);
    QFETCH(int, iRun);
    QCOMPARE(CTraceAutoAdjust::longestRunBelow(adValues.constData(), adValues.size(), 1.0), iRun);
}

void TestTraceAutoAdjust::arraysOfAThreeAntennaTrace()
{
    auto pData = std::make_unique<CDeviceZrmZ::TrcData>();
    CDeviceZrmZ::TrcConfig cConfig;
    const double* pdPeak = nullptr;
    const double* pdMinima = nullptr;
    CTraceAutoAdjust::analysedArrays(cConfig, *pData, pdPeak, pdMinima);
    QCOMPARE(pdPeak, static_cast<const double*>(pData->adPeak));
    QCOMPARE(pdMinima, static_cast<const double*>(pData->adAvg));
    // Three antennas: the first one switched on, for both.
    cConfig.bOTA = true;
    const struct
    {
        quint8 ucMask;
        const double* pdArray;
    } acCases[] = { { 7, pData->adAvg }, { 6, pData->adPeak }, { 4, pData->adRandom }, { 5, pData->adAvg } };
    for (const auto& cCase : acCases) {
        cConfig.ucChannelMask = cCase.ucMask;
        CTraceAutoAdjust::analysedArrays(cConfig, *pData, pdPeak, pdMinima);
        QCOMPARE(pdPeak, cCase.pdArray);
        QCOMPARE(pdMinima, cCase.pdArray);
    }
}

QTEST_GUILESS_MAIN(TestTraceAutoAdjust)
#include "tst_traceautoadjust.moc"
