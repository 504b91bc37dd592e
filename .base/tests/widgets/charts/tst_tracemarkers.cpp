/*
 * Checks where the trace chart places its reference marker and four delta markers on a scan, and
 * the interpolation and level searches beneath that. Positions are written in samples and turned
 * into seconds by at(), so expected values can be read off the shape made by pulse(). A marker
 * test fills a zeroed record through fixedRef() and delta(), passes it to MkrSettingsChanged() and
 * reads the outcome from the chart's own tMarker. Scan data has to be set first, because without a
 * scan the results stay as they were passed in.
 */
#include "TraceProbe.h"

#include <QtTest>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

typedef CDlgMarkers::CMarkerSettings Settings;

// 128 points over 10/1024 s from 0: sample k stands at k * 5/65536 s, and
// times of whole samples map back to their index exactly.
const int c_iPoints = 128;
const double c_dTDiv = 1.0 / 1024;
const double c_dStep = 10 * c_dTDiv / c_iPoints;
// Has two uses: as an expected position it means the time is not compared, and as a marker offset
// it is bad input that must give an invalid marker.
const double c_dNaN = std::numeric_limits<double>::quiet_NaN();

// Serves for offsets as well as positions, because the scan starts at time 0: at(-5) is five
// samples back.
double at(double dSample)
{
    return dSample * c_dStep;
}

// A pulse in W: a baseline of 1 mW, a rising edge 20..23, a plateau of 10 mW
// over 24..39, a falling edge 40..43, and a second peak of 5 mW at 61.
std::vector<double> pulse()
{
    std::vector<double> v(c_iPoints, 0.001);
    // The falling edge mirrors the rising one, so an edge level occurs on both sides: 6 mW at 22
    // and again at 41.
    const double adRise[] = {0.002, 0.004, 0.006, 0.008};
    for (int i = 0; i < 4; ++i) {
        v[20 + i] = adRise[i];
        v[43 - i] = adRise[i];
    }
    for (int i = 24; i < 40; ++i)
        v[i] = 0.01;
    v[60] = 0.003;
    v[61] = 0.005;
    v[62] = 0.003;
    return v;
}

// Only the first trace gets data. The time base and start must agree with those behind at(), or
// the sample numbers in the tests would no longer name samples of the scan.
void setUpChart(CTraceProbe &cChart)
{
    cChart.SetTDiv(c_dTDiv);
    cChart.SetTStart(0.0);
    const std::vector<double> v = pulse();
    cChart.SetTraceData(c_iPoints, v.data(), nullptr, nullptr);
}

void fixedRef(Settings &t, double dSample)
{
    t.bRefEnabled = true;
    t.dRefTime = at(dSample);
}

// iMarker counts from 1 while the arrays count from 0. iRef is 0 for the reference marker or 1 to
// 4 for another delta marker. dValue is an offset in seconds in fixed time mode and a level in dB
// otherwise; dExcl is a time to skip before a search begins.
void delta(Settings &t, int iMarker, int iRef, CDlgMarkers::MrkMode eMode, double dValue, double dExcl = 0.0)
{
    const int i = iMarker - 1;
    t.bDeltaEnabled[i] = true;
    t.iDeltaRef[i] = iRef;
    t.eDeltaMode[i] = eMode;
    if (eMode == CDlgMarkers::MRK_FIXED_TIME)
        t.dDeltaTime[i] = dValue;
    else
        t.dDeltaLevel[i] = dValue;
    t.dDeltaExclTime[i] = dExcl;
}

// Within the precision of the single-precision samples.
bool near(double a, double b)
{
    // The relative part absorbs float rounding, and the small absolute part lets values around 0
    // match, such as a reference at sample 0.
    return std::fabs(a - b) <= 1e-6 * std::max(std::fabs(a), std::fabs(b)) + 1e-15;
}

} // namespace

class TestTraceMarkers : public QObject
{
    Q_OBJECT

private slots:
    void markerTable();
    void interpolation_data();
    void interpolation();
    void averagedScans_data();
    void averagedScans();
    void noDataKeepsResults();
    void markerMeasWithZeroReference();
    void markerMeas();
};

// Each case: a marker record on the pulse; the expected reference and delta
// results, times in samples (NaN: the time is not checked).
void TestTraceMarkers::markerTable()
{
    typedef CDlgMarkers M;
    struct Case
    {
        const char *pszName;
        std::function<void(Settings &)> fnRecord;
        bool bRefValid;
        double dRefSample;
        std::array<bool, 4> abValid;
        // A number here is compared even where abValid is false, since an invalid marker can still
        // have a computed time.
        std::array<double, 4> adSample;
    };
    const double X = c_dNaN;
    const Case acCases[] = {
        {"chain 1 to 4 to reference",
         [](Settings &t) {
             fixedRef(t, 30);
             // Delta 1 depends on the higher-numbered delta 4, so resolving the markers in number
             // order is not enough: delta 4 is 30 + 10 = 40, then delta 1 is 40 + 10 = 50.
             delta(t, 4, 0, M::MRK_FIXED_TIME, at(10));
             delta(t, 1, 4, M::MRK_FIXED_TIME, at(10));
         },
         true, 30, {true, false, false, true}, {50, X, X, 40}},
        {"chain 4 to 1 to reference",
         [](Settings &t) {
             fixedRef(t, 30);
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(10));
             delta(t, 4, 1, M::MRK_FIXED_TIME, at(-5));
         },
         true, 30, {true, false, false, true}, {40, X, X, 35}},
        {"self and circular relations",
         [](Settings &t) {
             fixedRef(t, 30);
             // Delta 2 relates to itself, and deltas 3 and 4 to each other, so none of them has a
             // position to start from. Delta 1 must still resolve to 30 + 1 = 31.
             delta(t, 2, 2, M::MRK_FIXED_TIME, at(1));
             delta(t, 3, 4, M::MRK_FIXED_TIME, at(1));
             delta(t, 4, 3, M::MRK_FIXED_TIME, at(1));
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(1));
         },
         true, 30, {true, false, false, false}, {31, X, X, X}},
        {"reference off in Fixed Time",
         [](Settings &t) {
             fixedRef(t, 30);
             t.bRefEnabled = false;
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(1));
         },
         false, 30, {false, false, false, false}, {X, X, X, X}},
        {"reference off in Auto Peak",
         [](Settings &t) {
             // Auto peak places the reference although bRefEnabled is false. The maximum is first
             // reached at 24, so delta 1 lands at 25.
             t.bRefAutoPeak = true;
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(1));
         },
         true, 24, {true, false, false, false}, {25, X, X, X}},
        {"reference trace out of range",
         [](Settings &t) {
             fixedRef(t, 30);
             t.iRefTrace = 3;
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(1));
         },
         false, 0, {false, false, false, false}, {X, X, X, X}},
        {"delta level 0 dB finds the related position",
         [](Settings &t) {
             // Midway between 4 mW at 21 and 6 mW at 22 the level is 5 mW, so the forward search
             // meets it at its own start.
             fixedRef(t, 21.5);
             delta(t, 1, 0, M::MRK_DELTA_LEVEL_FWD, 0.0);
             delta(t, 2, 0, M::MRK_DELTA_LEVEL_BACK, 0.0);
         },
         // Backwards the pair around the position lies after the start sample.
         true, 21.5, {true, false, false, false}, {21.5, X, X, X}},
        {"delta level on the far edge",
         [](Settings &t) {
             // The reference level is 6 mW. Skipping 3 samples starts the forward search at 25,
             // beyond the rising edge, and the level is next met at 41. Half of it, 3 mW, lies
             // between 2 mW at 20 and 4 mW at 21, hence 20.5.
             fixedRef(t, 22);
             delta(t, 1, 0, M::MRK_DELTA_LEVEL_FWD, 0.0, at(3));
             delta(t, 2, 0, M::MRK_DELTA_LEVEL_BACK, -10.0 * std::log10(2.0));
         },
         true, 22, {true, true, false, false}, {41, 20.5, X, X}},
        {"exact-level crossing takes sample j",
         [](Settings &t) {
             fixedRef(t, 21);
             delta(t, 1, 0, M::MRK_DELTA_LEVEL_FWD, 0.0);
         },
         true, 21, {true, false, false, false}, {21, X, X, X}},
        {"backward from sample 0, forward from the last",
         [](Settings &t) {
             fixedRef(t, 0);
             delta(t, 1, 0, M::MRK_DELTA_LEVEL_BACK, 3.0);
             // Puts delta 3 on the last sample, where a forward search has nothing left to look
             // at.
             delta(t, 2, 0, M::MRK_FIXED_TIME, at(127));
             delta(t, 3, 2, M::MRK_DELTA_LEVEL_FWD, 3.0);
             delta(t, 4, 0, M::MRK_NEXT_PEAK_BACK, 0.0);
         },
         true, 0, {false, true, false, false}, {X, 127, X, X}},
        {"next peak on a plateau",
         [](Settings &t) {
             fixedRef(t, 10);
             delta(t, 1, 0, M::MRK_NEXT_PEAK_FWD, 3.0);
             // Stands at 10 + 40 = 50, between the plateau and the second peak, as the start for
             // the searches of deltas 3 and 4.
             delta(t, 2, 0, M::MRK_FIXED_TIME, at(40));
             delta(t, 3, 2, M::MRK_NEXT_PEAK_BACK, 1.0);
             delta(t, 4, 2, M::MRK_NEXT_PEAK_FWD, 1.0);
         },
         // The first sample of the plateau in each direction; forwards the second peak.
         true, 10, {true, true, true, true}, {24, 50, 39, 61}},
        {"next peak from the top follows the slope",
         [](Settings &t) {
             t.bRefAutoPeak = true;
             // The start already lies on the plateau, which must not count as the next peak. Delta
             // 2 skips 30 samples to 54 and is checked only for being valid.
             delta(t, 1, 0, M::MRK_NEXT_PEAK_FWD, -9.0);
             delta(t, 2, 0, M::MRK_NEXT_PEAK_FWD, -9.0, at(30));
         },
         true, 24, {true, true, false, false}, {61, X, X, X}},
        {"next peak below the minimum",
         [](Settings &t) {
             fixedRef(t, 70);
             delta(t, 1, 0, M::MRK_NEXT_PEAK_FWD, 10.0);
         },
         true, 70, {false, false, false, false}, {X, X, X, X}},
        {"fixed time past the scan",
         [](Settings &t) {
             fixedRef(t, 100);
             // 100 + 28 = 128 is one past the last sample, so the marker is invalid, yet its time
             // is expected to be stored.
             delta(t, 1, 0, M::MRK_FIXED_TIME, at(28));
             delta(t, 2, 0, M::MRK_FIXED_TIME, c_dNaN);
         },
         true, 100, {false, false, false, false}, {128, X, X, X}},
        {"fixed reference before sample 0",
         [](Settings &t) { fixedRef(t, -0.5); },
         true, -0.5, {false, false, false, false}, {X, X, X, X}},
        {"mode and trace out of range",
         [](Settings &t) {
             fixedRef(t, 30);
             // Each of the three markers has one bad field: mode 5, trace -1 and related marker 7.
             delta(t, 1, 0, CDlgMarkers::MrkMode(5), 0.0);
             delta(t, 2, 0, M::MRK_FIXED_TIME, 0.0);
             t.iDeltaTrace[1] = -1;
             delta(t, 3, 7, M::MRK_FIXED_TIME, 0.0);
         },
         true, 30, {false, false, false, false}, {X, X, X, X}},
    };
    for (const Case &c : acCases) {
        CTraceProbe cChart;
        setUpChart(cChart);
        // Zeroed, so markers that a case does not mention are off and the trace indexes point at
        // the first trace.
        Settings t{};
        c.fnRecord(t);
        t.bDeltaValid[0] = t.bRefValid = true; // stale results are recomputed
        cChart.MkrSettingsChanged(t);
        const Settings &r = cChart.tMarker;
        const QByteArray cName(c.pszName);
        QVERIFY2(r.bRefValid == c.bRefValid, cName);
        if (c.bRefValid)
            QVERIFY2(near(r.dRefPosTime, at(c.dRefSample)), cName);
        for (int i = 0; i < 4; ++i) {
            const QByteArray cWhere = cName + " delta " + QByteArray::number(i + 1);
            QVERIFY2(r.bDeltaValid[i] == c.abValid[i], cWhere);
            if (!std::isnan(c.adSample[i]))
                QVERIFY2(near(r.dDeltaPosTime[i], at(c.adSample[i])), cWhere + " at " +
                                                                         QByteArray::number(r.dDeltaPosTime[i] / c_dStep));
        }
    }
}

void TestTraceMarkers::interpolation_data()
{
    QTest::addColumn<double>("dSample");
    QTest::addColumn<int>("iResult");
    QTest::addColumn<double>("dLevel");
    // Samples 1, 2, 4, 8 W.
    QTest::newRow("on a sample") << 1.0 << 0 << 2.0;
    // From 4 W at sample 2 towards 8 W at sample 3: 4 + 0.25 * 4 = 5.
    QTest::newRow("between samples") << 2.25 << 0 << 5.0;
    // The line through samples 0 and 1 is carried back: 1 - 0.5 * 1 = 0.5.
    QTest::newRow("half before sample 0 extrapolates") << -0.5 << 0 << 0.5;
    QTest::newRow("one interval before") << -1.0 << -1 << c_dNaN;
    // There is no sample 4 to interpolate towards, so the level of sample 3 holds until the end of
    // the scan.
    QTest::newRow("in the last interval") << 3.5 << 0 << 8.0;
    QTest::newRow("at the end") << 4.0 << 1 << c_dNaN;
    QTest::newRow("NaN") << c_dNaN << -1 << c_dNaN;
}

void TestTraceMarkers::interpolation()
{
    QFETCH(double, dSample);
    QFETCH(int, iResult);
    QFETCH(double, dLevel);
    CTraceProbe cChart;
    cChart.SetTDiv(c_dTDiv);
    cChart.SetTStart(0.0);
    const double adValues[] = {1.0, 2.0, 4.0, 8.0};
    CSingleScan<CSample> cScan(4, adValues, nullptr, nullptr);
    // Four points span the same ten divisions, so the interval is 32 times c_dStep and at() does
    // not apply.
    const double dStep = 10 * c_dTDiv / 4;
    // A value that none of the rows expects, which shows that a failed call leaves the output
    // alone.
    double dOut = -7.0;
    QCOMPARE(cChart.GetInterpolatedLevelFromTime(cScan, 0, dSample * dStep, dOut), iResult);
    if (iResult == 0)
        QVERIFY(near(dOut, dLevel));
    else
        QCOMPARE(dOut, -7.0);
    CSingleScan<CSample> cEmpty;
    QCOMPARE(cChart.GetInterpolatedLevelFromTime(cEmpty, 0, 0.0, dOut), -1);
    double dTime = -7.0;
    // The directions 2 and -1 are forced in by casts; both searches must refuse them and leave
    // dTime unwritten.
    QVERIFY(!cChart.SearchForLevel(cScan, 0, 3.0, 0.0, CWidgetTrace::SearchDirection(2), &dTime));
    QVERIFY(!cChart.SearchNextPeak(cScan, 0, 1.0, 0.0, CWidgetTrace::SearchDirection(-1), &dTime));
    QCOMPARE(dTime, -7.0);
}

void TestTraceMarkers::averagedScans_data()
{
    QTest::addColumn<int>("eView");
    QTest::addColumn<double>("dLevel");
    QTest::newRow("normal") << int(CWidgetTrace::TRC_NORMAL) << 0.003;
    QTest::newRow("moving average") << int(CWidgetTrace::TRC_AVERAGE) << 0.002;
    // The old scan weighs 32 and the new one 1, so (0.032 + 0.003) / 33 is about 0.00106, while
    // the plain moving average weighs both alike.
    QTest::newRow("exp. moving average") << int(CWidgetTrace::TRC_EXP_AVERAGE) << (0.001 * 32 + 0.003) / 33;
}

void TestTraceMarkers::averagedScans()
{
    QFETCH(int, eView);
    QFETCH(double, dLevel);
    CTraceProbe cChart;
    cChart.SetTDiv(c_dTDiv);
    cChart.SetTStart(0.0);
    cChart.SetViewMode(CWidgetTrace::TraceType(eView));
    const std::vector<double> cOld(c_iPoints, 0.001);
    const std::vector<double> cNew(c_iPoints, 0.003);
    cChart.SetTraceData(c_iPoints, cOld.data(), nullptr, nullptr);
    cChart.SetTraceData(c_iPoints, cNew.data(), nullptr, nullptr);
    Settings t{};
    fixedRef(t, 5);
    cChart.MkrSettingsChanged(t);
    QVERIFY(cChart.tMarker.bRefValid);
    QVERIFY(std::fabs(cChart.tMarker.dRefPosLevel - dLevel) <= 1e-6 * dLevel);
}

void TestTraceMarkers::noDataKeepsResults()
{
    CTraceProbe cChart;
    Settings t{};
    fixedRef(t, 5);
    // Planted results: with no scan set they must come through unchanged, and GetMarkerMeas() must
    // still return false.
    t.bRefValid = true;
    t.dRefPosLevel = 0.5;
    cChart.MkrSettingsChanged(t);
    QVERIFY(cChart.tMarker.bRefValid);
    QCOMPARE(cChart.tMarker.dRefPosLevel, 0.5);
    bool bRef = false;
    double dRef = 0.0;
    bool abValid[4];
    double adRatio[4], adTime[4];
    QVERIFY(!cChart.GetMarkerMeas(bRef, dRef, abValid, adRatio, adTime));
}

void TestTraceMarkers::markerMeasWithZeroReference()
{
    CTraceProbe cChart;
    cChart.SetTDiv(c_dTDiv);
    cChart.SetTStart(0.0);
    const std::vector<double> cZero(c_iPoints, 0.0);
    cChart.SetTraceData(c_iPoints, cZero.data(), nullptr, nullptr);
    Settings t{};
    fixedRef(t, 5);
    delta(t, 1, 0, CDlgMarkers::MRK_FIXED_TIME, at(3));
    cChart.MkrSettingsChanged(t);
    // Both markers have a place on the scan; what cannot be formed is a ratio to a level of 0. The
    // call below therefore succeeds but reports the reference and the deltas as invalid.
    QVERIFY(cChart.tMarker.bRefValid && cChart.tMarker.bDeltaValid[0]);
    bool bRef = true;
    double dRef = -1.0;
    // Starting values that tell cleared from untouched: the flags must turn false, while ratios
    // and times must keep their -1.
    bool abValid[4] = {true, true, true, true};
    double adRatio[4] = {-1, -1, -1, -1};
    double adTime[4] = {-1, -1, -1, -1};
    QVERIFY(cChart.GetMarkerMeas(bRef, dRef, abValid, adRatio, adTime));
    QVERIFY(!bRef);
    QCOMPARE(dRef, 0.0);
    for (int k = 0; k < 4; ++k) {
        QVERIFY(!abValid[k]);
        QCOMPARE(adRatio[k], -1.0);
        QCOMPARE(adTime[k], -1.0);
    }
}

void TestTraceMarkers::markerMeas()
{
    CTraceProbe cChart;
    setUpChart(cChart);
    Settings t{};
    fixedRef(t, 10);                                            // 1 mW
    delta(t, 1, 0, CDlgMarkers::MRK_FIXED_TIME, at(20));        // 10 mW at 30
    delta(t, 2, 1, CDlgMarkers::MRK_FIXED_TIME, at(31));        // 5 mW at 61
    cChart.MkrSettingsChanged(t);
    bool bRef = false;
    double dRef = 0.0;
    bool abValid[4];
    double adRatio[4] = {0, 0, -1, -1};
    double adTime[4] = {0, 0, -1, -1};
    QVERIFY(cChart.GetMarkerMeas(bRef, dRef, abValid, adRatio, adTime));
    QVERIFY(bRef);
    QVERIFY(near(dRef, double(0.001f)));
    QVERIFY(abValid[0] && abValid[1] && !abValid[2] && !abValid[3]);
    // Ratios to the reference marker, whatever marker a delta is related to.
    QVERIFY(std::fabs(adRatio[0] - 10.0) < 1e-5);
    // This value also shows that the ratio is linear: a factor of 10 equals 10 dB, but a factor of
    // 5 is about 7 dB.
    QVERIFY(std::fabs(adRatio[1] - 5.0) < 1e-5);
    // The times are positions on the scan, not distances from the reference: 30 here, not 20.
    QVERIFY(near(adTime[0], at(30)));
    QVERIFY(near(adTime[1], at(61)));
    QCOMPARE(adRatio[2], -1.0);
    QCOMPARE(adTime[3], -1.0);
}

QTEST_MAIN(TestTraceMarkers)
#include "tst_tracemarkers.moc"
