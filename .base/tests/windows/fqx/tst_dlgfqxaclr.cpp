// The ACLR window offscreen: the poll's feeds, refresh throttle and overrange
// on queued results, the info lines, the bar order, the vertical scale with
// its reference buttons, the settings and the debug commands.
#include "CDlgFQXAclr.h"
#include "CFQXAclrMeas.h"
#include "CScreenshot.h"
#include "CWidgetBase.h"
#include "FqxPeek.h"

#include <QComboBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Converts watts to dBm as the expected bars need it. The absolute value admits negative powers,
// and the tiny summand keeps the logarithm finite: 1e-3 W gives 0 dBm and 0 W gives -290 dBm.
double dBm(double dW)
{
    return 10.0 * std::log10(std::fabs(dW) + 1e-32) + 30.0;
}

// Five values in W that tell their index apart: 1e-3 * 10^-i.
FqxAclrData result(double dTime, bool bOverload = false, int iValues = 5)
{
    FqxAclrData cData;
    // The factor with the time tells results apart as well: value 0 is 1.25 mW for a result at
    // 0.25 s and 1.30 mW at 0.30 s, about 0.17 dB apart and far above the tolerance of
    // compareBars(). Fewer than five values make a result the window must drop.
    for (int i = 0; i < iValues; ++i)
        cData.values << 1e-3 * std::pow(10.0, -i) * (1.0 + dTime);
    cData.overload = bOverload;
    cData.timestamp = dTime;
    return cData;
}

// The worker state that goes with a queued result. The tracked frequency is filled in even with
// tracking off, so a frequency line that appears without the flag would be noticed.
CFqxMeasData state(double dAttenuation = 0.0, bool bTracking = false)
{
    CFqxMeasData cState;
    cState.valid = true;
    cState.attenuation = dAttenuation;
    cState.resBandwidth = 5e6;
    cState.freqTracking = bTracking;
    cState.trackedFrequency = 1.5e9;
    return cState;
}

} // namespace

// Tests the window without starting a measurement. queue() puts results into the worker's queue,
// poll() runs one tick of the window, and the tests then look at the signals sent and, through the
// peek structs, at the chart. A test thus decides exactly which results a tick finds, and the time
// stamps it gives them, not the real clock, drive the refresh limit.
class TestDlgFqxAclr : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void feedsInOrderAndOneRefresh();
    void refreshNeedsMoreThan200Ms();
    void overrangeRefreshStopsThePoll();
    void fourValueResultIsDropped();
    void attenuationRoundsToWholeDecibels_data();
    void attenuationRoundsToWholeDecibels();
    void feedNames();
    void referenceButtonsStopAtTheLimits();
    void settingsRoundTrip();
    void offsetsAndDebugCommands();
    void identity();

private:
    std::unique_ptr<CDlgFQXAclr> window()
    {
        auto pDlg = std::make_unique<CDlgFQXAclr>();
        pDlg->resize(520, 420);
        return pDlg;
    }
    // The results enter the queue in list order, and all of them carry the same state.
    static void queue(CDlgFQXAclr& cDlg, const QList<FqxAclrData>& lstResults, const CFqxMeasData& cState = state())
    {
        for (const FqxAclrData& cResult : lstResults)
            cDlg.meas()->addData(cResult, cState);
    }
    // Calls the slot by its name, so it need not be public. Window and test share a thread, so the
    // slot runs at once and its effects can be checked right after the call.
    static void poll(CDlgFQXAclr& cDlg) { QMetaObject::invokeMethod(&cDlg, "meas_hasdata"); }
    // The bars in dBm of a result, in the chart's order.
    static QList<double> barsOf(const FqxAclrData& cResult)
    {
        QList<double> lstBars;
        // Index 0 is the channel, 1 and 2 are the adjacent and 3 and 4 the alternate channels, low
        // before high. The chart therefore reads Alt L, Adj L, Channel, Adj H, Alt H from left to
        // right.
        for (int i : {3, 1, 0, 2, 4})
            lstBars << dBm(cResult.values[i]);
        return lstBars;
    }
    static void compareBars(const QList<double>& lstActual, const QList<double>& lstExpected)
    {
        // A failing check leaves this helper and not the test that called it. The size comes first
        // because the loop below indexes both lists.
        QCOMPARE(lstActual.size(), lstExpected.size());
        for (int i = 0; i < lstActual.size(); ++i)
            QVERIFY2(std::fabs(lstActual[i] - lstExpected[i]) < 1e-9, qPrintable(QString::number(i)));
    }
    static const QList<double> s_lstStart;
};

// The bars of a new window in chart order, with the channel in the middle. Finding them unchanged
// proves that no refresh has taken place.
const QList<double> TestDlgFqxAclr::s_lstStart = {-50.0, -50.0, -30.0, -50.0, -50.0};

void TestDlgFqxAclr::cleanup()
{
    // Runs after each test, when the test's window is already destroyed. The semaphores are static
    // and so shared by all windows of the program; a slot still taken here would carry over into
    // the next test.
    QCOMPARE(CFQXAclrMeas::freeSpace.available(), CFQXAclrMeas::s_iQueueSize);
}

void TestDlgFqxAclr::feedsInOrderAndOneRefresh()
{
    auto pDlg = window();
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXAclr::datasink_send_data);
    compareBars(TimeslotPeek::bars(*pDlg->chart()), s_lstStart);
    // The refresh limit is 0.2 s. The result at 0.10 s is too early, the one at 0.25 s refreshes,
    // and the one at 0.30 s comes only 0.05 s after that refresh.
    const QList<FqxAclrData> lstResults = {result(0.10), result(0.25), result(0.30)};
    queue(*pDlg, lstResults);
    poll(*pDlg);
    // Three results with five feeds each: the throttle holds back the drawing but not the feeds.
    QCOMPARE(cFeeds.count(), 15);
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < 5; ++i) {
            // Feed i of result r is signal 5 * r + i; feed 2 of the second result, for example, is
            // signal 7.
            const QList<QVariant>& lstArgs = cFeeds.at(5 * r + i);
            QCOMPARE(lstArgs.at(0).toString(), QLatin1String(CDlgFQXAclr::s_apszFeeds[i]));
            // The feeds carry the values in watts as measured, while the bars below are in dBm.
            QCOMPARE(lstArgs.at(1).toDouble(), lstResults[r].values[i]);
            QCOMPARE(lstArgs.at(2).toDouble(), lstResults[r].timestamp);
        }
    }
    // Refreshed once, with the result at 0.25 s.
    compareBars(TimeslotPeek::bars(*pDlg->chart()), barsOf(lstResults[1]));
    QVERIFY(saveScreenshot(*pDlg, QStringLiteral("fqx_aclr")).isEmpty());
}

void TestDlgFqxAclr::refreshNeedsMoreThan200Ms()
{
    auto pDlg = window();
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXAclr::datasink_send_data);
    // 200.5 ms is not yet enough and 201 ms below is, so the limit takes effect in whole
    // milliseconds. The feeds go out in both cases.
    queue(*pDlg, {result(0.2005)});
    poll(*pDlg);
    QCOMPARE(cFeeds.count(), 5);
    compareBars(TimeslotPeek::bars(*pDlg->chart()), s_lstStart);
    queue(*pDlg, {result(0.201)});
    poll(*pDlg);
    compareBars(TimeslotPeek::bars(*pDlg->chart()), barsOf(result(0.201)));
}

void TestDlgFqxAclr::overrangeRefreshStopsThePoll()
{
    auto pDlg = window();
    CWidgetTimeslot& cChart = *pDlg->chart();
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXAclr::datasink_send_data);
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXAclr::send_message);
    // The first result refreshes and sends its five feeds. The second is due for a refresh too,
    // 0.25 s later, but carries the overrange: it brings up the warning, sends no feeds and ends
    // the tick, so the third stays in the queue.
    queue(*pDlg, {result(0.25), result(0.50, true), result(0.55)});
    poll(*pDlg);
    QCOMPARE(cFeeds.count(), 5);
    QCOMPARE(TimeslotPeek::centre(cChart), QStringLiteral("! Level Overrange !"));
    QCOMPARE(cMessages.count(), 1);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("Level overrange. Reduce power immediately!"));
    // The overrange result must not be drawn; the bars are still those of 0.25 s.
    compareBars(TimeslotPeek::bars(cChart), barsOf(result(0.25)));
    QCOMPARE(CFQXAclrMeas::usedSpace.available(), 1);
    // The rest waits for the next tick; it is no refresh result.
    poll(*pDlg);
    // The result at 0.55 s lies 0.05 s after the overrange refresh, so it sends its feeds but
    // leaves the warning standing.
    QCOMPARE(cFeeds.count(), 10);
    QCOMPARE(TimeslotPeek::centre(cChart), QStringLiteral("! Level Overrange !"));
    // The next normal refresh clears the warning before drawing.
    queue(*pDlg, {result(0.75)});
    // 0.75 s is 0.25 s after the overrange refresh at 0.50 s, so the next refresh is due.
    poll(*pDlg);
    QCOMPARE(TimeslotPeek::centre(cChart), QString());
    compareBars(TimeslotPeek::bars(cChart), barsOf(result(0.75)));
}

void TestDlgFqxAclr::fourValueResultIsDropped()
{
    auto pDlg = window();
    QSignalSpy cFeeds(pDlg.get(), &CDlgFQXAclr::datasink_send_data);
    // The short result takes the refresh turn of its period, so the next does not refresh.
    queue(*pDlg, {result(0.30, false, 4), result(0.35)});
    poll(*pDlg);
    QCOMPARE(cFeeds.count(), 5);
    // The first feed already carries the time stamp of the second result, so nothing of the short
    // one went out.
    QCOMPARE(cFeeds.at(0).at(2).toDouble(), 0.35);
    compareBars(TimeslotPeek::bars(*pDlg->chart()), s_lstStart);
}

void TestDlgFqxAclr::attenuationRoundsToWholeDecibels_data()
{
    QTest::addColumn<double>("dAttenuation");
    QTest::addColumn<bool>("bTracking");
    QTest::addColumn<QStringList>("lstLines");

    // Built with the formatter of the widgets, so the test does not depend on how the number is
    // written. The bandwidth is the 5 MHz that state() sets.
    const QString sFilter = "FLT|" + CWidgetBase::ValueToString(5e6, "Hz", 3, true);
    QTest::newRow("9.6") << 9.6 << false << QStringList{"ATT|10 dB", sFilter};
    QTest::newRow("9.4") << 9.4 << false << QStringList{"ATT|9 dB", sFilter};
    // The frequency line comes last and only while tracking is on.
    QTest::newRow("tracking") << 30.0 << true
                              << QStringList{"ATT|30 dB", sFilter,
                                             "FT|" + CWidgetBase::ValueToString(1.5e9, "Hz", 6, true)};
}

void TestDlgFqxAclr::attenuationRoundsToWholeDecibels()
{
    QFETCH(double, dAttenuation);
    QFETCH(bool, bTracking);
    QFETCH(QStringList, lstLines);

    auto pDlg = window();
    // A result at 0.25 s is past the refresh limit, which it has to be here, as the info lines
    // change with a refresh.
    queue(*pDlg, {result(0.25)}, state(dAttenuation, bTracking));
    poll(*pDlg);
    QCOMPARE(TimeslotPeek::info(*pDlg->chart()), lstLines);
}

void TestDlgFqxAclr::feedNames()
{
    auto pDlg = window();
    QSignalSpy cNames(pDlg.get(), &CDlgFQXAclr::datasink_configure);
    // The answer comes as one datasink_configure signal for each feed, sent before the call
    // returns.
    pDlg->req_datasink_channels();
    QStringList lstNames;
    for (const QList<QVariant>& lstArgs : cNames)
        lstNames << lstArgs.at(0).toString();
    // The names follow the index of the values, the channel first, and not the order of the bars.
    QCOMPARE(lstNames, (QStringList{"ACLR:Channel:W", "ACLR:Adj L:W", "ACLR:Adj H:W", "ACLR:Alt L:W", "ACLR:Alt H:W"}));
}

void TestDlgFqxAclr::referenceButtonsStopAtTheLimits()
{
    auto pDlg = window();
    QWidget* pPage = pDlg->getSettingsWidget();
    auto* pRef = pPage->findChild<QtNumericEdit*>(QStringLiteral("le_refpos"));
    auto* pDiv = pPage->findChild<QComboBox*>(QStringLiteral("cb_ydiv"));
    // pb_RefLevDown raises the reference level and pb_RefLevUp lowers it, as the cases below show;
    // the variables are named after the effect.
    auto* pRaise = pPage->findChild<QToolButton*>(QStringLiteral("pb_RefLevDown"));
    auto* pLower = pPage->findChild<QToolButton*>(QStringLiteral("pb_RefLevUp"));
    // Leaves the test before a missing control would be used through a null pointer.
    QVERIFY(pRef && pDiv && pRaise && pLower);
    // With this entry the chart spans 100 dB, which the last check in the loop relies on.
    pDiv->setCurrentIndex(3);
    // A click moves the level by 10 dB, but only if the result stays within -150 to 50. From 45 a
    // step up would give 55, so the level stays at 45 and is not set to the limit; from -140 a
    // step down lands exactly on -150 and is accepted.
    const struct
    {
        double dStart;
        QToolButton* pButton;
        double dEnd;
    } acCases[] = {{50.0, pRaise, 50.0}, {45.0, pRaise, 45.0}, {-30.0, pRaise, -20.0},
                   {-145.0, pLower, -145.0}, {-140.0, pLower, -150.0}, {-30.0, pLower, -40.0}};
    for (const auto& c : acCases) {
        pRef->setVal(c.dStart);
        c.pButton->click();
        QCOMPARE(pRef->getDoubleValue(), c.dEnd);
        QCOMPARE(TimeslotPeek::yMax(*pDlg->chart()), c.dEnd);
        QCOMPARE(TimeslotPeek::yMin(*pDlg->chart()), c.dEnd - 100.0);
    }
}

void TestDlgFqxAclr::settingsRoundTrip()
{
    QTemporaryDir cDir;
    const QString sIn = cDir.filePath(QStringLiteral("in.ini"));
    {
        // The scope makes the writer store its values before the window opens the file.
        QSettings cIni(sIn, QSettings::IniFormat);
        cIni.beginGroup(QStringLiteral("FQXACLR"));
        cIni.setValue(QStringLiteral("aclr.val.yref"), -12.5);
        // The box has no entry 7. Reading it leaves the box without a selection, while the chart
        // keeps 10 dB per division.
        cIni.setValue(QStringLiteral("aclr.idx.ydiv"), 7);
        cIni.setValue(QStringLiteral("aclr.val.bw"), 2e6);
    }
    auto pDlg = window();
    QSettings cIn(sIn, QSettings::IniFormat);
    pDlg->readSettings(&cIn);
    QCOMPARE(pDlg->meas()->configuration().bandwidth, 2e6);
    auto* pDiv = pDlg->getSettingsWidget()->findChild<QComboBox*>(QStringLiteral("cb_ydiv"));
    QCOMPARE(pDiv->currentIndex(), -1);
    QCOMPARE(TimeslotPeek::yDiv(*pDlg->chart()), 10.0);
    QCOMPARE(TimeslotPeek::yMax(*pDlg->chart()), -12.5);
    // The lower end follows from the reference level: -12.5 - 100 = -112.5.
    QCOMPARE(TimeslotPeek::yMin(*pDlg->chart()), -112.5);

    // Chooses a valid entry again, so that the index written below is a defined one.
    pDiv->setCurrentIndex(1);
    const QString sOut = cDir.filePath(QStringLiteral("out.ini"));
    {
        QSettings cOut(sOut, QSettings::IniFormat);
        pDlg->writeSettings(&cOut);
    }
    QSettings cOut(sOut, QSettings::IniFormat);
    cOut.beginGroup(QStringLiteral("FQXACLR"));
    // Counting the keys shows that nothing beyond the three values is written.
    QCOMPARE(cOut.childKeys().size(), 3);
    QCOMPARE(cOut.value(QStringLiteral("aclr.val.yref")).toDouble(), -12.5);
    QCOMPARE(cOut.value(QStringLiteral("aclr.idx.ydiv")).toInt(), 1);
    QCOMPARE(cOut.value(QStringLiteral("aclr.val.bw")).toDouble(), 2e6);
    // Missing keys take their defaults; a bandwidth beyond the field is clamped.
    QTemporaryDir cOther;
    QSettings cDefaults(cOther.filePath(QStringLiteral("d.ini")), QSettings::IniFormat);
    // Only the bandwidth is present; 1e12 is cut to the upper limit of 4e8, while scale and
    // reference level fall back to entry 3 and 0 dBm.
    cDefaults.setValue(QStringLiteral("FQXACLR/aclr.val.bw"), 1e12);
    pDlg->readSettings(&cDefaults);
    QCOMPARE(pDiv->currentIndex(), 3);
    QCOMPARE(TimeslotPeek::yMax(*pDlg->chart()), 0.0);
    QCOMPARE(pDlg->meas()->configuration().bandwidth, 4e8);

    // A fixed size keeps the picture of the settings page comparable between runs.
    pDlg->getSettingsWidget()->resize(345, 460);
    QVERIFY(saveScreenshot(*pDlg->getSettingsWidget(), QStringLiteral("fqx_aclr_settings")).isEmpty());
}

void TestDlgFqxAclr::offsetsAndDebugCommands()
{
    auto pDlg = window();
    QSignalSpy cMessages(pDlg.get(), &CDlgFQXAclr::send_message);
    // An offset below the range is set to the limit and reported. The limit itself is a valid
    // value: 200.0 below passes without a second message.
    pDlg->setOffset(-250.0);
    QCOMPARE(pDlg->meas()->configuration().offset, -200.0);
    QCOMPARE(cMessages.at(0).at(0).toString(), QStringLiteral("Offset limit reached (-200.0)."));
    pDlg->setOffset(200.0);
    QCOMPARE(pDlg->meas()->configuration().offset, 200.0);
    QCOMPARE(cMessages.count(), 1);
    // The first and third entries count, as the case of the name does not matter. The entry with
    // the # and the one for another window are skipped. From the third only the text up to the
    // next equals sign is used, with its spaces reduced, which gives B C.
    QStringList lstOptions = {"fqxaclr.cmd=A", "#fqxaclr.cmd=Y", "FQXACLR.CMD=  B   C  =D", "fqxsigcheck.cmd=X"};
    pDlg->setDebugOptions(lstOptions);
    // The commands alone do not reach the worker; setting the offset hands it a new configuration
    // that includes them.
    pDlg->setOffset(0.0);
    QCOMPARE(pDlg->meas()->configuration().extraCommands, QStringLiteral("A;B C"));
    lstOptions = QStringList{"other.cmd=Z"};
    // A new list replaces the earlier commands, so one without a match leaves none.
    pDlg->setDebugOptions(lstOptions);
    pDlg->setOffset(0.0);
    QCOMPARE(pDlg->meas()->configuration().extraCommands, QString());
}

void TestDlgFqxAclr::identity()
{
    auto pDlg = window();
    QCOMPARE(pDlg->getMyName(), QStringLiteral("FQX ACLR"));
    QCOMPARE(pDlg->getIcon().size(), QSize(32, 32));
    QVERIFY(pDlg->hasMenuEntry() && pDlg->hasToolbarButton() && pDlg->isMeasurementWindow() && pDlg->hasSettings());
    QVERIFY(!pDlg->canSaveData() && !pDlg->canPrint() && !pDlg->canCopyToClipboard() && !pDlg->canSaveToFile()
            && !pDlg->isDataSink() && !pDlg->dimGeneralSettings());
    QCOMPARE(pDlg->getSettingsWidget()->objectName(), QStringLiteral("win_fqxaclrsettings"));
    // The arrows of the reference buttons are there.
    auto* pRaise = pDlg->getSettingsWidget()->findChild<QToolButton*>(QStringLiteral("pb_RefLevDown"));
    QVERIFY(!pRaise->icon().isNull());
    // An image that cannot be loaded has the size 0 x 0, so the size check also proves that the
    // resource is there.
    QCOMPARE(QImage(QStringLiteral(":/Icons/General/16pixel/arrow_up.png")).size(), QSize(16, 16));
    QCOMPARE(QImage(QStringLiteral(":/Icons/General/16pixel/arrow_down.png")).size(), QSize(16, 16));
    QVERIFY(pDlg->isEnabled()); // no sensor yet: the simulated one
    QVERIFY(pDlg->setSensor(QStringLiteral("FQX6"), QStringLiteral("100200"), QString()));
    QVERIFY(pDlg->isEnabled());
    QCOMPARE(pDlg->chart()->toolTip(), QStringLiteral("FQX6 100200"));
    QVERIFY(!pDlg->chart()->m_bSimulation);
    // An unknown type is refused, and the window falls back to simulation instead of keeping the
    // sensor it had.
    QVERIFY(!pDlg->setSensor(QStringLiteral("NOSUCH"), QStringLiteral("1"), QString()));
    QVERIFY(pDlg->chart()->m_bSimulation);
}

QTEST_MAIN(TestDlgFqxAclr)
#include "tst_dlgfqxaclr.moc"
