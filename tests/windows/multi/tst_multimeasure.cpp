// Measuring in the two multi-sensor windows: the math channels, the drain of
// the worker's queue into tiles and feeds, the repaint gate, and whole runs
// on the simulated sensor, USB and LAN sensors of the simulated VISA library.
#include "CClock.h"
#include "CMeasMulti.h"
#include "CMeasOTAMulti.h"
#include "CScreenshot.h"
#include "CVisaSensorTest.h"
#include "MultiDlg.h"
#include "MultiDlgTestSteps.h"
#include "MultiMath.h"
#include "OTAMultiDlg.h"
#include "QtNumericEdit.h"

#include <QComboBox>
#include <QSignalSpy>

#include <cmath>
#include <limits>

// Forwards into MultiDlg's members so that the tests drive the window without its poll timer or a
// running thread. The accessors that return a non-const reference let a test change the window's
// state in place, and worker() and grid() dereference their pointers, so both objects have to
// exist.
struct MultiDlgTestAccess
{
    static QVector<MultiDlg::tSensorChannel>& channels(MultiDlg& d) { return d.m_vecChannels; }
    static QVector<CWidgetMulti::tMeasData>& tiles(MultiDlg& d) { return d.m_vecTiles; }
    static int& current(MultiDlg& d) { return d.m_iCurChannel; }
    static CMeasMulti& worker(MultiDlg& d) { return *d.m_pMeas; }
    static const QTimer& poll(MultiDlg& d) { return d.m_cPollTimer; }
    static const QVector<quint64>& identEnds(MultiDlg& d) { return d.m_vecIdentEndNs; }
    static CWidgetMulti& grid(MultiDlg& d) { return *d.m_pReadout; }
    static void update(MultiDlg& d) { d.gui_update_settings(); }
    // Writes the three parallel arrays at math channel m, counted from 0. The operands count
    // differently: iA is 0 for off and otherwise the channel number, iB is the channel index from
    // 0. So (0, 1, 1, 2) is channel 1 over channel 2, and (1, 3, 0, 0) is channel 3 plus channel
    // 1.
    static void setMath(MultiDlg& d, int m, int iA, int iB, int iOp)
    {
        d.m_iMathA[m] = iA;
        d.m_iMathB[m] = iB;
        d.m_iMathOp[m] = iOp;
    }
    static void started(MultiDlg& d) { d.meas_started(); }
    // Takes the worker's queued records at once on the test's thread, so that a test decides when
    // a drain happens and can look at the tiles directly after it.
    static void drain(MultiDlg& d) { d.meas_hasdata(); }
    static void next(MultiDlg& d) { d.gui_next_sensor(); }
};

struct OTAMultiDlgTestAccess
{
    static QVector<OTAMultiDlg::tOTASensorChannel>& channels(OTAMultiDlg& d) { return d.m_vecChannels; }
    static QVector<CWidgetOTAMulti::COTAMeasData>& tiles(OTAMultiDlg& d) { return d.m_vecTiles; }
    static QVector<OTAMultiDlg::tOTAMath>& math(OTAMultiDlg& d) { return d.m_vecMath; }
    static int& current(OTAMultiDlg& d) { return d.m_iCurChannel; }
    static CMeasOTAMulti& worker(OTAMultiDlg& d) { return *d.m_pMeas; }
    static void update(OTAMultiDlg& d) { d.gui_update_settings(); }
    static void drain(OTAMultiDlg& d) { d.meas_hasdata(); }
    static void next(OTAMultiDlg& d) { d.gui_next_sensor(); }
    static CWidgetOTAMulti& grid(OTAMultiDlg& d) { return *d.m_pReadout; }
};

// Reads the records the grid holds, which are separate from the window's own tiles. Comparing the
// two shows whether a change has only been stored or has also been passed on for display.
struct CWidgetMultiTestAccess
{
    static const QVector<CWidgetMulti::tMeasData>& records(CWidgetMulti& w) { return w.m_lstRecords; }
};

struct CWidgetOTAMultiTestAccess
{
    static const QVector<CWidgetOTAMulti::COTAMeasData>& records(CWidgetOTAMulti& w) { return w.m_lstRecords; }
};

using MultiDlgTestSteps::assign;
using MultiDlgTestSteps::scan;
using MultiDlgTestSteps::scanAndAssign;

namespace {

typedef MultiDlgTestAccess M;
typedef OTAMultiDlgTestAccess O;

// Stands for a missing value. NaN compares unequal to everything, itself included, so a check for
// it has to use std::isnan.
const double s_dNaN = std::numeric_limits<double>::quiet_NaN();

// iChannel counts from 0, so 0 is the channel named "Ch 1". The average count of 16 and the
// aperture of 0.02 are fixed because a test looks for them again on the tile.
CMultiChannelRecord multiRecord(int iChannel, double dAvg, double dTime)
{
    CMultiChannelRecord cRecord;
    cRecord.iChannel = iChannel;
    cRecord.dAvg = dAvg;
    cRecord.lAvgCount = 16;
    cRecord.dAperture = 0.02;
    cRecord.dTime = dTime;
    return cRecord;
}

// The feeds sent, "name=value".
QStringList feeds(const QSignalSpy& cSpy)
{
    // Keeps the order in which the signals came, which the tests compare as well. QString::number
    // writes six significant digits by default, so rounding errors of a sum or a ratio do not
    // reach the text: 1e-3 + 3e-3 reads "0.004".
    QStringList cFeeds;
    for (const QList<QVariant>& cArgs : cSpy)
        cFeeds << cArgs[0].toString() + QLatin1Char('=') + QString::number(cArgs[1].toDouble());
    return cFeeds;
}

// The first argument alone, which is the feed's name both in the signal that announces a feed and
// in the one that sends a value.
QStringList names(const QSignalSpy& cSpy)
{
    QStringList cNames;
    for (const QList<QVariant>& cArgs : cSpy)
        cNames << cArgs[0].toString();
    return cNames;
}

} // namespace

// Each test builds its own windows. Many of them put records into the worker's queue by hand and
// drain it without a thread, while the later ones start real runs and wait on signals with a time
// limit.
class TestMultiMeasure : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function, and before each row of one that has a data
    // table. It takes the place of the base's init, so the base's has to be called by name, and it
    // comes before the sensors are set up.
    void init()
    {
        CVisaSensorTest::init();
        control(MultiDlgTestSteps::twoOtaSensors());
    }
    void cleanup() { CVisaSensorTest::cleanup(); }

    void mathTable_data();
    void mathTable();
    void otaMathTable_data();
    void otaMathTable();

    void mathChannelFollowsItsOperands();
    void mathChannelOffPutsTheEmptyTile();
    void invalidChannelStopsTheDrain();
    void unassignedChannelIsDropped();
    void repaintOnlyAfter200Ms();
    void feedsAnnouncedInOrder();
    void otaTilesFeedsAndMath();
    void mathTilesBlankWithTheirChannels();

    void customCommands();
    void customCommandsReachTheWorker();

    void multiMeasuresEndToEnd();
    void identifyWaitsForABusyWorker_data();
    void identifyWaitsForABusyWorker();
    void otaMeasuresEndToEnd();
    void startWhileRunningAndStopWhileIdle();
    void startBeforeTheEndIsHandled();
    void pollStartsWithTheThread();

private:
    // Three simulated sensors on channels 1 to 3.
    static void threeSimulated(MultiDlg& cMulti)
    {
        // Serials 100, 101 and 102 land on channel indexes 0, 1 and 2, so tile 1 shows serial 101.
        // The channels from index 3 on stay without a sensor, which some tests rely on.
        scanAndAssign<MultiDlg, M>(cMulti, {{"ZRM-Z00", "100", "", ""}, {"ZRM-Z00", "101", "", ""}, {"ZRM-Z00", "102", "", ""}});
    }
};

// Operation 0 is the sum, 1 the difference, 2 the ratio, 3 the reflection coefficient and 4 the
// SWR. In rows without a value dResult is a filler that is not compared, but the unit still is: a
// result without a value must have an empty unit.
void TestMultiMeasure::mathTable_data()
{
    QTest::addColumn<int>("iOp");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("bValue");
    QTest::addColumn<double>("dResult");
    QTest::addColumn<QString>("sUnit");
    QTest::addColumn<QString>("sLabel");
    QTest::newRow("sum") << 0 << 1e-3 << 2e-3 << true << 3e-3 << "W" << "1+2";
    QTest::newRow("sum not above 0") << 0 << 0.0 << 0.0 << false << 0.0 << "" << "1+2";
    QTest::newRow("sum of NaN") << 0 << s_dNaN << 2e-3 << false << 0.0 << "" << "1+2";
    // The difference is given as a magnitude: 1e-3 - 3e-3 is -2e-3 and comes out as 2e-3. Equal
    // operands leave 0, which counts as no value, as it does for the sum.
    QTest::newRow("diff") << 1 << 1e-3 << 3e-3 << true << 2e-3 << "W" << "1-2";
    QTest::newRow("diff of equals") << 1 << 2e-3 << 2e-3 << false << 0.0 << "" << "1-2";
    // The ratio is a magnitude too: -2e-3 / 4e-3 is -0.5 and comes out as 0.5.
    QTest::newRow("ratio") << 2 << -2e-3 << 4e-3 << true << 0.5 << "PREL" << "1/2";
    QTest::newRow("ratio over 0 W") << 2 << 2e-3 << 0.0 << false << 0.0 << "" << "1/2";
    QTest::newRow("ratio of NaN") << 2 << 2e-3 << s_dNaN << false << 0.0 << "" << "1/2";
    // The operands are powers, x forward and y reflected, so the coefficient is the root of their
    // ratio: sqrt(1e-3 / 4e-3) = 0.5. With x at 0 there is nothing to divide by and no value.
    QTest::newRow("rcoeff") << 3 << 4e-3 << 1e-3 << true << 0.5 << "" << "RC 1,2";
    QTest::newRow("rcoeff at x 0") << 3 << 0.0 << 1e-3 << false << 0.0 << "" << "RC 1,2";
    // SWR is (1 + r) / (1 - r) with the r of the row for the coefficient: 1.5 / 0.5 = 3. Equal
    // powers make r = 1 and the divisor 0, and a reflected power above the forward one makes it
    // negative (r = 2 gives 3 / -1), so neither has a value.
    QTest::newRow("swr 3") << 4 << 4e-3 << 1e-3 << true << 3.0 << "" << "SWR 1,2";
    QTest::newRow("swr equal") << 4 << 1e-3 << 1e-3 << false << 0.0 << "" << "SWR 1,2";
    QTest::newRow("swr at x 0") << 4 << 0.0 << 1e-3 << false << 0.0 << "" << "SWR 1,2";
    QTest::newRow("swr reflected above forward") << 4 << 1e-3 << 4e-3 << false << 0.0 << "" << "SWR 1,2";
    QTest::newRow("other passes x") << 7 << 5e-3 << 1e-3 << true << 5e-3 << "W" << "???";
}

void TestMultiMeasure::mathTable()
{
    QFETCH(int, iOp);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, bValue);
    QFETCH(double, dResult);
    const MultiMath::Result cResult = MultiMath::multiChannel(iOp, x, y);
    QCOMPARE(cResult.bValue, bValue);
    // The number counts only when there is one; the unit and the label are compared in every row.
    // QTEST fetches the expected value from the named column itself, which is why those two have
    // no QFETCH.
    if (bValue)
        QCOMPARE(cResult.dValue, dResult);
    QTEST(cResult.sUnit, "sUnit");
    QTEST(MultiMath::multiLabel(iOp, 1, 2), "sLabel");
}

// Only sum, difference and ratio exist here, so operation 3 already passes x through, whereas the
// multi channel table has the reflection coefficient there. The label comes in two halves, the
// first one carrying the operator.
void TestMultiMeasure::otaMathTable_data()
{
    QTest::addColumn<int>("iOp");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("bValue");
    QTest::addColumn<double>("dResult");
    QTest::addColumn<QString>("sFirst");
    QTest::addColumn<QString>("sSecond");
    QTest::newRow("sum") << 0 << 1e-3 << 2e-3 << true << 3e-3 << " Ch1 A1 +" << " Ch2 A3";
    QTest::newRow("diff of equals") << 1 << 1e-3 << 1e-3 << false << 0.0 << " Ch1 A1 -" << " Ch2 A3";
    QTest::newRow("ratio over 0 W") << 2 << 1e-3 << 0.0 << false << 0.0 << " Ch1 A1 /" << " Ch2 A3";
    QTest::newRow("other passes x") << 3 << 1e-3 << 5e-3 << true << 1e-3 << "???" << "???";
}

void TestMultiMeasure::otaMathTable()
{
    QFETCH(int, iOp);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, bValue);
    QFETCH(double, dResult);
    const MultiMath::Result cResult = MultiMath::otaChannel(iOp, x, y);
    QCOMPARE(cResult.bValue, bValue);
    if (bValue)
        QCOMPARE(cResult.dValue, dResult);
    // Sensor and antenna numbers are passed as shown, counted from 1: sensor 1 antenna 1 for the
    // first half, sensor 2 antenna 3 for the second.
    QTEST(MultiMath::otaFirstLabel(iOp, 1, 1), "sFirst");
    QTEST(MultiMath::otaSecondLabel(iOp, 2, 3), "sSecond");
}

void TestMultiMeasure::mathChannelFollowsItsOperands()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    M::setMath(cMulti, 0, 1, 1, 2); // channel 1 over channel 2
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    CMeasMulti& cWorker = M::worker(cMulti);
    // The records go straight into the queue of a worker that was never started, so the drain
    // below finds exactly these three, in this order.
    cWorker.addData(multiRecord(0, 2e-3, 0.1));
    cWorker.addData(multiRecord(1, 4e-3, 0.2));
    cWorker.addData(multiRecord(2, 9e-3, 0.3));
    M::drain(cMulti);
    // The tiles hold the 16 channels at indexes 0 to 15 and the math channels after them, so math
    // channel 1 is tile 16 and math channel 2 is tile 17.
    const CWidgetMulti::tMeasData& cMath = M::tiles(cMulti)[16];
    // 2e-3 over 4e-3. The math feed is sent directly after the operand that completed it, ahead of
    // the feed of channel 3, which was queued later.
    QCOMPARE(cMath.dValue, 0.5);
    QCOMPARE(cMath.sUnit, QStringLiteral("PREL"));
    QCOMPARE(cMath.sAlias, QStringLiteral("1/2"));
    QVERIFY(cMath.bMath && cMath.bShow && cMath.bAvailable);
    // Channel 2 has no value yet at channel 1's result: no math feed then.
    QCOMPARE(feeds(cFeeds), QStringList({"Multi:Ch 1:W=0.002", "Multi:Ch 2:W=0.004", "Multi:Math 1:1=0.5",
                                         "Multi:Ch 3:W=0.009"}));
    QCOMPARE(cFeeds[2][2].toDouble(), 0.2); // the time of the result that triggered it
    const CWidgetMulti::tMeasData& cTile = M::tiles(cMulti)[1];
    QCOMPARE(cTile.sName, QStringLiteral("2"));
    QCOMPARE(cTile.iAvCount, 16);
    QCOMPARE(cTile.dAperture, 0.02);
    QCOMPARE(cTile.sType, QStringLiteral("ZRM-Z00"));
    QCOMPARE(cTile.sSerial, QStringLiteral("101"));

    // SWR 3 at y = x / 4; equal operands give no value and no feed.
    M::setMath(cMulti, 0, 1, 1, 4);
    cFeeds.clear();
    // Channel 1 still holds 2e-3 from the drain before, so this result alone already gives
    // sqrt(0.25) = 0.5 and an SWR of 3. The next record repeats channel 1 and computes the same
    // again, which makes the math feed the last one.
    cWorker.addData(multiRecord(1, 0.5e-3, 0.4));
    cWorker.addData(multiRecord(0, 2e-3, 0.5));
    M::drain(cMulti);
    QCOMPARE(feeds(cFeeds).last(), QStringLiteral("Multi:Math 1:1=3"));
    QCOMPARE(M::tiles(cMulti)[16].sAlias, QStringLiteral("SWR 1,2"));
    QVERIFY(M::tiles(cMulti)[16].sUnit.isEmpty());
    cFeeds.clear();
    // Now both operands are 2e-3, r is 1 and the SWR has no value: the tile goes back to NaN
    // instead of keeping the 3, and only the channel's own feed is sent.
    cWorker.addData(multiRecord(1, 2e-3, 0.6));
    M::drain(cMulti);
    QCOMPARE(feeds(cFeeds), QStringList({"Multi:Ch 2:W=0.002"}));
    QVERIFY(std::isnan(M::tiles(cMulti)[16].dValue));
    QVERIFY(M::tiles(cMulti)[16].sUnit.isEmpty());

    // A math channel over a channel without a sensor is shown invalid, without value.
    M::setMath(cMulti, 1, 1, 5, 0);
    cWorker.addData(multiRecord(0, 2e-3, 0.7));
    M::drain(cMulti);
    QVERIFY(!M::tiles(cMulti)[17].bAvailable && M::tiles(cMulti)[17].bShow);
    QVERIFY(std::isnan(M::tiles(cMulti)[17].dValue));
    QCOMPARE(M::tiles(cMulti)[17].sAlias, QStringLiteral("1+6"));
}

void TestMultiMeasure::mathChannelOffPutsTheEmptyTile()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    M::setMath(cMulti, 0, 1, 1, 0);
    M::worker(cMulti).addData(multiRecord(0, 2e-3, 0.1));
    M::worker(cMulti).addData(multiRecord(1, 2e-3, 0.2));
    M::drain(cMulti);
    QVERIFY(M::tiles(cMulti)[16].bShow);
    M::setMath(cMulti, 0, 0, 1, 0); // "OFF"
    // The drain writes the tile anew, so the switch to off shows only with a further result.
    // Channel 3 is no operand of this math channel, and its result is enough.
    M::worker(cMulti).addData(multiRecord(2, 1e-3, 0.3));
    M::drain(cMulti);
    const CWidgetMulti::tMeasData& cMath = M::tiles(cMulti)[16];
    QVERIFY(cMath.bMath && !cMath.bShow && !cMath.bAvailable);
    QCOMPARE(cMath.sName, QStringLiteral("M 1"));
    // The empty tile differs from one that waits for a value: its count is -1 and its value 0.0
    // rather than NaN, and it is not shown.
    QCOMPARE(cMath.iAvCount, -1);
    QCOMPARE(cMath.dValue, 0.0);
    QVERIFY(cMath.sAlias.isEmpty() && cMath.sUnit.isEmpty());
}

void TestMultiMeasure::invalidChannelStopsTheDrain()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QSignalSpy cMessages(&cMulti, &MultiDlg::send_message);
    CMeasMulti& cWorker = M::worker(cMulti);
    cWorker.addData(multiRecord(0, 1e-3, 0.1));
    // Index 16 is one past the last channel, 15. It sits between two valid records so that the
    // test can tell what is handled before it from what is left after it.
    cWorker.addData(multiRecord(16, 1e-3, 0.2));
    cWorker.addData(multiRecord(1, 1e-3, 0.3));
    // Empties the captured log, so that the message looked for below can only come from this
    // drain.
    m_cLog.take();
    M::drain(cMulti);
    QCOMPARE(M::tiles(cMulti)[0].dValue, 1e-3);
    QVERIFY(std::isnan(M::tiles(cMulti)[1].dValue) || M::tiles(cMulti)[1].dValue != 1e-3);
    QCOMPARE(cMessages.size(), 1);
    QCOMPARE(cMessages[0][0].toString(), QStringLiteral("Measurement error. See log for details."));
    QVERIFY(m_cLog.take().contains(QStringLiteral("MultiDlg::meas_hasdata() - Invalid channel index.")));
    // The rest stays queued for the next tick.
    CMultiChannelRecord cLeft;
    double dTime = 0.0;
    int iCount = 0;
    // The next record out is that of channel index 1: the drain took the invalid one out of the
    // queue before it stopped, so the same record cannot stop the next drain again.
    QVERIFY(cWorker.getData(cLeft, dTime, iCount));
    QCOMPARE(cLeft.iChannel, 1);
}

void TestMultiMeasure::unassignedChannelIsDropped()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    // A copy rather than a reference, since the tile itself is what the drain might change.
    // Channel index 5 has no sensor, so its record must reach neither the tile nor a feed.
    const CWidgetMulti::tMeasData cBefore = M::tiles(cMulti)[5];
    M::worker(cMulti).addData(multiRecord(5, 1e-3, 0.1));
    M::drain(cMulti);
    QVERIFY(cFeeds.isEmpty());
    QCOMPARE(M::tiles(cMulti)[5].bShow, cBefore.bShow);
    QVERIFY(M::tiles(cMulti)[5].dValue != 1e-3);
}

void TestMultiMeasure::repaintOnlyAfter200Ms()
{
    // With the clock set by hand, the time between two drains is exactly what advanceMs adds, and
    // the limit can be tested to the millisecond.
    CClock::setManual(true);
    MultiDlg cMulti;
    threeSimulated(cMulti);
    // Sets the moment the repaint gate counts from. At 199 ms the drain stores the value but
    // leaves the grid alone, at 200 ms the grid gets it, and at 300 ms, only 100 ms after that
    // repaint, the next value has to wait again.
    M::started(cMulti);
    const auto fShown = [&cMulti]() { return CWidgetMultiTestAccess::records(M::grid(cMulti))[0].dValue; };
    M::worker(cMulti).addData(multiRecord(0, 1e-3, 0.1));
    CClock::advanceMs(199);
    M::drain(cMulti);
    QCOMPARE(M::tiles(cMulti)[0].dValue, 1e-3); // in memory at once
    QVERIFY(fShown() != 1e-3);
    CClock::advanceMs(1);
    // The queue is empty by now. The grid is still brought up to date, so a value held back by the
    // gate shows without a new result having to arrive.
    M::drain(cMulti);
    QCOMPARE(fShown(), 1e-3);
    M::worker(cMulti).addData(multiRecord(0, 2e-3, 0.2));
    CClock::advanceMs(100);
    M::drain(cMulti);
    QCOMPARE(fShown(), 1e-3);
}

void TestMultiMeasure::feedsAnnouncedInOrder()
{
    MultiDlg cMulti;
    QSignalSpy cNames(&cMulti, &MultiDlg::datasink_configure);
    // No sensor is assigned here, and the feeds are announced all the same: 16 channels first,
    // then 4 math channels.
    cMulti.req_datasink_channels();
    QStringList cExpected;
    for (int i = 1; i <= 16; ++i)
        cExpected << QStringLiteral("Multi:Ch %1:W").arg(i);
    for (int m = 1; m <= 4; ++m)
        cExpected << QStringLiteral("Multi:Math %1:1").arg(m);
    QCOMPARE(names(cNames), cExpected);

    OTAMultiDlg cOta;
    QSignalSpy cOtaNames(&cOta, &OTAMultiDlg::datasink_configure);
    cOta.req_datasink_channels();
    cExpected.clear();
    // Four sensors with three antennas each, the antenna counting fastest, and then the four math
    // channels: 16 names in all.
    for (int i = 1; i <= 4; ++i) {
        for (int k = 1; k <= 3; ++k)
            cExpected << QStringLiteral("OTA Multi:Ch %1 Ant %2:W").arg(i).arg(k);
    }
    for (int m = 1; m <= 4; ++m)
        cExpected << QStringLiteral("OTA Multi:Math %1:1").arg(m);
    QCOMPARE(names(cOtaNames), cExpected);
}

void TestMultiMeasure::otaTilesFeedsAndMath()
{
    OTAMultiDlg cOta;
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    assign<OTAMultiDlg, O>(cOta, 1, 2);
    O::channels(cOta)[0].iAntMask = 0x5; // antenna 2 off
    // The second operand's numbers are indexes from 0: 1 is sensor 2 and 2 is antenna 3. The last
    // 0 is the sum.
    O::math(cOta)[0] = {1, 0, 1, 2, 0};   // sensor 1 antenna 1 + sensor 2 antenna 3
    QSignalSpy cFeeds(&cOta, &OTAMultiDlg::datasink_send_data);
    COTAChannelRecord cFirst;
    cFirst.iChannel = 0;
    cFirst.dAvg1 = 1e-3;
    cFirst.dAvg2 = 2e-3;
    // Sensor 1 sends a single feed for two different reasons: antenna 2 has a value but is masked
    // off, and antenna 3 is on but has no value.
    cFirst.dAvg3 = s_dNaN;
    cFirst.dTime = 0.1;
    COTAChannelRecord cSecond = cFirst;
    cSecond.iChannel = 1;
    cSecond.dAvg3 = 3e-3;
    cSecond.dTime = 0.2;
    O::worker(cOta).addData(cFirst);
    O::worker(cOta).addData(cSecond);
    O::drain(cOta);
    QCOMPARE(feeds(cFeeds), QStringList({"OTA Multi:Ch 1 Ant 1:W=0.001", "OTA Multi:Ch 2 Ant 1:W=0.001",
                                         "OTA Multi:Ch 2 Ant 2:W=0.002", "OTA Multi:Ch 2 Ant 3:W=0.003",
                                         "OTA Multi:Math 1:1=0.004"}));
    // The four sensor tiles come first, so math channel 1 is tile 4. Its result sits in the middle
    // one of the three antenna values, and the mask 2, bit 1 alone, shows just that one. The two
    // halves of the label go into the type and serial fields.
    const CWidgetOTAMulti::COTAMeasData& cMath = O::tiles(cOta)[4];
    QCOMPARE(cMath.ucAntMask, quint8(2));
    QVERIFY(std::isnan(cMath.dAntValue[0]) && std::isnan(cMath.dAntValue[2]));
    QCOMPARE(cMath.dAntValue[1], 4e-3);
    QCOMPARE(cMath.sUnit, QStringLiteral("W"));
    QCOMPARE(cMath.sType, QStringLiteral(" Ch1 A1 +"));
    QCOMPARE(cMath.sSerial, QStringLiteral(" Ch2 A3"));
    QCOMPARE(cMath.sName, QStringLiteral("Math 1"));
    QCOMPARE(O::tiles(cOta)[0].ucAntMask, quint8(0x5));
    // Off math channels stay hidden.
    QVERIFY(!O::tiles(cOta)[5].bShow);
}

void TestMultiMeasure::mathTilesBlankWithTheirChannels()
{
    {
        MultiDlg cMulti;
        threeSimulated(cMulti);
        M::setMath(cMulti, 0, 1, 1, 2); // channel 1 over channel 2
        M::setMath(cMulti, 1, 3, 0, 0); // channel 3 plus channel 1
        M::worker(cMulti).addData(multiRecord(0, 2e-3, 0.1));
        M::worker(cMulti).addData(multiRecord(1, 4e-3, 0.2));
        M::worker(cMulti).addData(multiRecord(2, 1e-3, 0.3));
        M::drain(cMulti);
        QCOMPARE(M::tiles(cMulti)[16].dValue, 0.5);
        QCOMPARE(M::tiles(cMulti)[17].dValue, 3e-3);
        // A channel step shows every channel without a value until its next
        // result: the math channels computed from them too.
        M::next(cMulti);
        typedef const QVector<CWidgetMulti::tMeasData>* Tiles;
        // Looks at the window's tiles and at the grid's records alike: the blanks have to reach
        // the grid with the step itself, without a drain in between.
        for (Tiles pTiles : {Tiles(&M::tiles(cMulti)), &CWidgetMultiTestAccess::records(M::grid(cMulti))}) {
            for (int i = 0; i < 3; ++i)
                QVERIFY2(std::isnan(pTiles->at(i).dValue), qPrintable(QString::number(i)));
            for (int m = 16; m < 18; ++m) {
                const CWidgetMulti::tMeasData& cMath = pTiles->at(m);
                QVERIFY2(std::isnan(cMath.dValue) && cMath.sUnit.isEmpty(), qPrintable(QString::number(m)));
                // Blanked tiles stay visible and keep their label; only the value and the unit go.
                QVERIFY(cMath.bShow && cMath.bMath);
            }
        }
        QCOMPARE(M::tiles(cMulti)[16].sAlias, QStringLiteral("1/2"));
        cMulti.setDisableLCD(false);
        cMulti.resize(640, 480);
        const QString sError = saveScreenshot(cMulti.grab().toImage(), QStringLiteral("multidlg_blanked"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        // The next result of an operand computes the math channel again.
        M::worker(cMulti).addData(multiRecord(1, 1e-3, 0.4));
        M::drain(cMulti);
        QVERIFY(std::isnan(M::tiles(cMulti)[16].dValue)); // channel 1 has no value yet
        M::worker(cMulti).addData(multiRecord(0, 3e-3, 0.5));
        M::drain(cMulti);
        QCOMPARE(M::tiles(cMulti)[16].dValue, 3.0);
        // A new run shows no value of the run before until its own results.
        M::started(cMulti);
        // The three channels and the two math channels in use, checked in both the window and the
        // grid.
        for (int i : {0, 1, 2, 16, 17})
            QVERIFY2(std::isnan(M::tiles(cMulti).at(i).dValue)
                         && std::isnan(CWidgetMultiTestAccess::records(M::grid(cMulti)).at(i).dValue),
                     qPrintable(QString::number(i)));
    }
    OTAMultiDlg cOta;
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    assign<OTAMultiDlg, O>(cOta, 1, 2);
    O::math(cOta)[0] = {1, 0, 1, 2, 0}; // sensor 1 antenna 1 + sensor 2 antenna 3
    COTAChannelRecord cRecord;
    cRecord.dAvg1 = 1e-3;
    cRecord.dAvg2 = 2e-3;
    cRecord.dAvg3 = 3e-3;
    for (int i = 0; i < 2; ++i) {
        cRecord.iChannel = i;
        O::worker(cOta).addData(cRecord);
    }
    O::drain(cOta);
    QCOMPARE(O::tiles(cOta)[4].dAntValue[1], 4e-3);
    O::next(cOta);
    typedef const QVector<CWidgetOTAMulti::COTAMeasData>* Tiles;
    for (Tiles pTiles : {Tiles(&O::tiles(cOta)), &CWidgetOTAMultiTestAccess::records(O::grid(cOta))}) {
        const CWidgetOTAMulti::COTAMeasData& cMath = pTiles->at(4);
        QVERIFY(std::isnan(cMath.dAntValue[1]) && cMath.sUnit.isEmpty());
        QVERIFY(std::isnan(pTiles->at(1).dAntValue[2]));
    }
}

void TestMultiMeasure::customCommands()
{
    MultiDlg cMulti;
    // Stands for a command of earlier options. No option below names channel 5, so it has to be
    // gone afterwards: the options replace all commands rather than adding to them.
    M::channels(cMulti)[4].sCustomCmd = QStringLiteral("OLD");
    // The first two entries name the same channel: keys ignore case, and their commands are joined
    // with ";". The blanks around the key are dropped, the double blank shrinks to one and the
    // trailing "=" goes. The entry with "#" is skipped, and the one for another window is passed
    // over without a message.
    QStringList lstOptions = {"multi.cmd1 = SYST:LED  ON =", "MULTI.CMD1=*CLS", "#multi.cmd2=SKIPPED",
                              "multi.cmd17=X",         "multi.cmd0=Y",     "otamulti.cmd2=Z",
                              "contav.cmd1=OTHER"};
    m_cLog.take();
    cMulti.setDebugOptions(lstOptions);
    QCOMPARE(M::channels(cMulti)[0].sCustomCmd, QStringLiteral("SYST:LED ON;*CLS"));
    QVERIFY(M::channels(cMulti)[1].sCustomCmd.isEmpty());
    QVERIFY(M::channels(cMulti)[4].sCustomCmd.isEmpty()); // emptied first
    // 17, 0 and the over-the-air key, which this window meets too.
    QCOMPARE(m_cLog.take().count(QStringLiteral("Invalid channel number used with custom command.")), 3);

    OTAMultiDlg cOta;
    // This window has four channels, so cmd4 is the last valid one. The multi channel key must not
    // reach channel 1 here.
    QStringList lstOta = {"otamulti.cmd4=A", "otamulti.cmd5=B", "multi.cmd1=C"};
    cOta.setDebugOptions(lstOta);
    QCOMPARE(O::channels(cOta)[3].sCustomCmd, QStringLiteral("A"));
    QVERIFY(O::channels(cOta)[0].sCustomCmd.isEmpty());
}

void TestMultiMeasure::customCommandsReachTheWorker()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QStringList lstOptions = {"multi.cmd2=SYST:BEEP"};
    cMulti.setDebugOptions(lstOptions);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.start();
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    // The command shows up in the worker's own configuration once the run has started, at index 1
    // for channel 2.
    QCOMPARE(M::worker(cMulti).getConfig()[1].sCommands, QStringLiteral("SYST:BEEP"));
    // Unchanged while measuring.
    QStringList lstOther = {"multi.cmd2=OTHER"};
    cMulti.setDebugOptions(lstOther);
    QCOMPARE(M::channels(cMulti)[1].sCustomCmd, QStringLiteral("SYST:BEEP"));
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
}

void TestMultiMeasure::multiMeasuresEndToEnd()
{
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM-Z00", "100", "", ""}, {"ZRM18S", "100937", "", ""}, {"ZRM18SN", "101010", "127.0.0.5", ""}});
    for (int i = 0; i < 3; ++i)
        assign<MultiDlg, M>(cMulti, i, i + 1);
    M::setMath(cMulti, 0, 2, 2, 0); // channel 2 + channel 3
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cMessages(&cMulti, &MultiDlg::send_message);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    QSignalSpy cInit(&cMulti, &MultiDlg::datasink_init);
    QWidget* pZero = cMulti.getSettingsWidget()->findChild<QWidget*>(QStringLiteral("pb_zeroall"));
    QWidget* pSensor = cMulti.getSettingsWidget()->findChild<QWidget*>(QStringLiteral("cb_sensor"));
    cMulti.start();
    // The zero button is locked as soon as start() returns, before the thread has reported; the
    // sensor box is checked only once the run has been announced.
    QVERIFY(!pZero->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    QVERIFY(!pSensor->isEnabled());
    QCOMPARE(cInit.size(), 1);
    // Each kind of sensor has to deliver, and the math feed needs results of both channel 2 and
    // channel 3, so all four names together show that the whole path works.
    QTRY_VERIFY_WITH_TIMEOUT(names(cFeeds).contains(QStringLiteral("Multi:Ch 1:W"))
                                 && names(cFeeds).contains(QStringLiteral("Multi:Ch 2:W"))
                                 && names(cFeeds).contains(QStringLiteral("Multi:Ch 3:W"))
                                 && names(cFeeds).contains(QStringLiteral("Multi:Math 1:1")),
                             20000);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(M::tiles(cMulti)[i].dValue > 0.0, qPrintable(QString::number(i)));
    // Identification while measuring: the current channel's sensor blinks for
    // 5000 ms on the program clock, then shows measuring again.
    commands(s_pszUsb);
    // Index 1 is the USB sensor's channel. The settings widget shows the current channel only
    // after the update, and its Identify button acts on that one.
    M::current(cMulti) = 1;
    M::update(cMulti);
    QStringList lstLed;
    QVERIFY2(MultiDlgTestSteps::identifiedThenBack(cMulti.getSettingsWidget(), [&] { return commands(s_pszUsb); }, lstLed),
             qPrintable(lstLed.join('|')));
    cMulti.setDisableLCD(false);
    cMulti.resize(640, 480);
    cMulti.show();
    // Leaves the event loop time to paint the window before the picture is taken.
    QTest::qWait(250);
    const QString sError = saveScreenshot(cMulti.grab().toImage(), QStringLiteral("multidlg_measuring"));
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
    QVERIFY(pZero->isEnabled() && pSensor->isEnabled());
    QCOMPARE(cMessages.first()[0].toString(), QStringLiteral("Multi Channel Measurement started."));
    QCOMPARE(cMessages.last()[0].toString(), QStringLiteral("Multi Channel Measurement stopped."));
    QVERIFY(!cMulti.isRunning());
}

// The program clock stands still while it lives.
struct CStandingClock
{
    // Held in an object because a failing QVERIFY or QCOMPARE returns from the test at once: the
    // destructor lets the clock run again on that way out too, and a worker asleep on it can wake.
    CStandingClock() { CClock::setManual(true); }
    ~CStandingClock() { CClock::setManual(false); }
};

// A worker held at the end of its pass by a standing program clock serves an
// identify request only after the window has polled twice, by when a mark
// timed from the click (5000 ms at the tests' scale, 5 ms) would have ended:
// the sensor is marked all the same, for 5000 ms of the program clock from
// when the worker marked it. The mark also ends when a settings edit comes
// after the end is due but before the worker has served it, the edit's
// reconfiguration replacing the end's request, also when a new Identify
// came between them.
void TestMultiMeasure::identifyWaitsForABusyWorker_data()
{
    QTest::addColumn<bool>("bEditBeforeTheEnd");
    QTest::addColumn<bool>("bIdentifyAgain");
    QTest::newRow("ended by its time") << false << false;
    QTest::newRow("settings edited before the end is served") << true << false;
    QTest::newRow("identify and settings edit before the end is served") << true << true;
}

void TestMultiMeasure::identifyWaitsForABusyWorker()
{
    using namespace MultiDlgTestSteps;
    QFETCH(bool, bEditBeforeTheEnd);
    QFETCH(bool, bIdentifyAgain);
    MultiDlg cMulti;
    scan(cMulti, {{"ZRM18S", "100937", "", ""}});
    assign<MultiDlg, M>(cMulti, 0, 1);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    cMulti.start();
    QTRY_VERIFY_WITH_TIMEOUT(!cFeeds.isEmpty(), 20000);
    {
        CStandingClock cStanding;
        // Waits until the worker sleeps on the standing clock. From here on it makes a pass only
        // when the test moves the clock, so the order of click, poll and pass is fixed.
        QVERIFY(CClock::waitForSleepers(1, 20000));
        commands(s_pszUsb);
        QSignalSpy cPolls(&M::poll(cMulti), SIGNAL(timeout()));
        child<QToolButton>(cMulti.getSettingsWidget(), "pb_ident")->click();
        // Two polls of the window go by while the worker is held, and no LED command may have been
        // sent by then.
        QTRY_VERIFY_WITH_TIMEOUT(cPolls.size() >= 2, 20000);
        QCOMPARE(commands(s_pszUsb).filter(QStringLiteral("SYST:LED")), QStringList());

        // Each look at the commands lets the worker make one more pass.
        const auto fStepped = [&] {
            CClock::advanceMs(1);
            return commands(s_pszUsb);
        };
        QStringList lstLed;
        QVERIFY2(ledCommandsUntil(fStepped, lstLed,
                                  [](const QStringList& lst) { return lst.indexOf(blinkCommand()) >= 0; }),
                 qPrintable(lstLed.join('|')));
        QTRY_VERIFY_WITH_TIMEOUT(!M::identEnds(cMulti).isEmpty(), 20000);
        // The window took the mark a step or two after the worker sent it.
        const qint64 iLeftNs = qint64(M::identEnds(cMulti).first() - CClock::nowNs());
        QVERIFY2(iLeftNs > 4900000000 && iLeftNs <= 5000000000, qPrintable(QString::number(iLeftNs)));
        if (bEditBeforeTheEnd) {
            // The worker passes once more and is held again before the window
            // polls, finds the end due and asks for the plain state.
            CClock::advance(iLeftNs);
            QVERIFY(CClock::waitForSleepers(1, 20000));
            // The window drops the end time from its list when it asks for the plain state. The
            // worker is held again, so the request is still waiting, and the commands so far must
            // not show the LED back to plain.
            QTRY_VERIFY_WITH_TIMEOUT(M::identEnds(cMulti).isEmpty(), 20000);
            lstLed << commands(s_pszUsb).filter(QStringLiteral("SYST:LED:COL"));
            QVERIFY2(!blinkedThenPlain(lstLed), qPrintable(lstLed.join('|')));
            if (bIdentifyAgain)
                child<QToolButton>(cMulti.getSettingsWidget(), "pb_ident")->click();
            child<QtNumericEdit>(cMulti.getSettingsWidget(), "le_offset")->setVal(1.5);
            // The edit is in the worker's configuration at once, although the worker has made no
            // pass since; this is the state in which the edit takes the place of the waiting
            // request.
            QCOMPARE(M::worker(cMulti).getConfig()[0].dOffset, 1.5);
        } else {
            // Stops 1 ms (1000000 ns) short of the end. The spy is cleared so that two fresh polls
            // see this moment, and the sensor must still be marked after them; the last
            // millisecond then makes the end due.
            CClock::advance(iLeftNs - 1000000);
            cPolls.clear();
            QTRY_VERIFY_WITH_TIMEOUT(cPolls.size() >= 2, 20000);
            QVERIFY(M::worker(cMulti).getConfig()[0].bIdentify);
            CClock::advanceMs(1);
        }
        QVERIFY2(ledCommandsUntil(fStepped, lstLed, blinkedThenPlain), qPrintable(lstLed.join('|')));
        QVERIFY(!M::worker(cMulti).getConfig()[0].bIdentify);
    }
    // Only after the block above, when the clock runs again: a worker held by the standing clock
    // would not get to its stop.
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
}

void TestMultiMeasure::otaMeasuresEndToEnd()
{
    OTAMultiDlg cOta;
    scan(cOta, {{"ZRMM3", "300001", "", ""}, {"ZRMM3", "300002", "", ""}});
    assign<OTAMultiDlg, O>(cOta, 0, 1);
    assign<OTAMultiDlg, O>(cOta, 1, 2);
    QSignalSpy cStarted(&cOta, &BaseDlg::started);
    QSignalSpy cStopped(&cOta, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cOta, &OTAMultiDlg::datasink_send_data);
    cOta.start();
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(names(cFeeds).contains(QStringLiteral("OTA Multi:Ch 1 Ant 1:W"))
                                 && names(cFeeds).contains(QStringLiteral("OTA Multi:Ch 2 Ant 3:W")),
                             20000);
    // Antenna 3 of channel 2 is expected at 6e-5 W, with 5 % to either side.
    QVERIFY(std::fabs(O::tiles(cOta)[1].dAntValue[2] - 6e-5) < 3e-6); // the sensor adds some noise
    cOta.setDisableLCD(false);
    cOta.resize(640, 480);
    cOta.show();
    QTest::qWait(250);
    const QString sError = saveScreenshot(cOta.grab().toImage(), QStringLiteral("otamultidlg_measuring"));
    QVERIFY2(sError.isEmpty(), qPrintable(sError));
    cOta.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
}

void TestMultiMeasure::startWhileRunningAndStopWhileIdle()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    cMulti.stop(); // idle: nothing
    // Gives a wrongly queued signal the chance to arrive; without it the check would pass before
    // the event loop had run.
    QTest::qWait(20);
    QCOMPARE(cStopped.size(), 0);
    cMulti.start();
    cMulti.start();
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
    // The second start() must not lead to a second announcement, not even a late one, so the count
    // is taken again after the stop.
    QTest::qWait(20);
    QCOMPARE(cStarted.size(), 1);
}

// A start that follows the end of the worker's thread before the window has
// handled that end: the end is the earlier run's, and the new run goes on
// draining and feeding until it ends itself, with one stopped for it.
void TestMultiMeasure::startBeforeTheEndIsHandled()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    QWidget* pSensor = cMulti.getSettingsWidget()->findChild<QWidget*>(QStringLiteral("cb_sensor"));
    cMulti.start();
    QTRY_VERIFY_WITH_TIMEOUT(!cFeeds.isEmpty(), 10000);
    cMulti.stop();
    // Blocks this thread without running its event loop: the worker's thread is over, but the
    // window has not yet been told. The start that follows falls into just this gap.
    QVERIFY(M::worker(cMulti).wait(10000));
    cMulti.start();
    QVERIFY(cMulti.isRunning());
    // Now the event loop runs and the end of the earlier run gets handled. The feeds are cleared
    // after it, so the more than 10 counted next show that the new run's draining went on.
    QTest::qWait(50);
    cFeeds.clear();
    QTRY_VERIFY_WITH_TIMEOUT(cFeeds.size() > 10, 10000);
    QVERIFY(cStopped.isEmpty());
    QVERIFY(!pSensor->isEnabled());
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
    QVERIFY(pSensor->isEnabled());
}

// The poll of the worker's queue runs once the worker's thread does, and no
// record left queued by a run before reaches the tiles or the feeds.
void TestMultiMeasure::pollStartsWithTheThread()
{
    MultiDlg cMulti;
    threeSimulated(cMulti);
    QSignalSpy cStarted(&cMulti, &BaseDlg::started);
    QSignalSpy cStopped(&cMulti, &BaseDlg::stopped);
    QSignalSpy cFeeds(&cMulti, &MultiDlg::datasink_send_data);
    const double dLeft = 5.0; // no simulated sensor measures 5 W
    // Plays the leftover of an earlier run. A value that no sensor here can measure makes it
    // recognisable among the real results.
    M::worker(cMulti).addData(multiRecord(0, dLeft, 0.1));
    cMulti.start();
    QVERIFY(cMulti.isRunning());
    // The thread has been started, but the event loop has not run since, so the window has not
    // handled its start and must not poll yet; a poll now could pick up the leftover record.
    QVERIFY(!M::poll(cMulti).isActive());
    QTRY_COMPARE_WITH_TIMEOUT(cStarted.size(), 1, 10000);
    QVERIFY(M::poll(cMulti).isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!cFeeds.isEmpty(), 10000);
    for (const QList<QVariant>& cArgs : cFeeds)
        QVERIFY2(cArgs[1].toDouble() != dLeft, qPrintable(cArgs[0].toString()));
    QVERIFY(M::tiles(cMulti)[0].dValue != dLeft);
    cMulti.stop();
    QTRY_COMPARE_WITH_TIMEOUT(cStopped.size(), 1, 10000);
    QVERIFY(!M::poll(cMulti).isActive());
}

// Supplies main() with the application object that the windows need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMultiMeasure)
#include "tst_multimeasure.moc"
