// The trace window measuring: the configuration its controls give, runs on
// sensors of the simulated VISA library, the simulated bus and the simulated
// sensor, the feeds of each trace, overrange, missing trigger and trigger
// take-over, the automatic adjustment, the scale and time-base slots, and the
// printout, data file and graphics exports.
#include "CDlgAutopulse.h"
#include "CFileDialogs.h"
#include "CLegacyBus.h"
#include "CQueuedSignalSpy.h"
#include "CScreenshot.h"
#include "CToolRun.h"
#include "CVisaSensorTest.h"
#include "QtNumericEdit.h"
#include "TraceDlgProbe.h"
#include "TraceTimeBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The window with its trace hand-over opened.
class CTestTraceDlg : public TraceDlg
{
public:
    using TraceDlg::showTrace;
    using TraceDlg::TraceDlg;
};

// The tolerance is absolute plus relative, with b as the expected value: for 5e-5 it is 1e-12 +
// 5e-14. The absolute part keeps a comparison with 0 possible, which the fuzzy QCOMPARE of doubles
// fails on the smallest rounding error. A NaN on either side gives false.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 + 1e-9 * std::fabs(b);
}

// A pulse of 1 mW over the middle fifth of a 500-point trace, 1 uW around it.
std::unique_ptr<CDeviceZrmZ::TrcData> pulseTrace()
{
    // Every call allocates a new trace, so a test may change its own, as overrangeKeepsTheChart
    // does, without touching that of another.
    auto pTrace = std::make_unique<CDeviceZrmZ::TrcData>();
    pTrace->iPoints = 500;
    for (int i = 0; i < pTrace->iPoints; ++i) {
        // Indices 200 to 299 are the pulse. On a 100 us trace one point is 0.2 us, so the pulse
        // runs from 40 us to 60 us; with the trigger at 50 us that is -10 us to +10 us, the edges
        // pulseResults() reports.
        const double dLevel = i >= 200 && i < 300 ? 1e-3 : 1e-6;
        pTrace->adAvg[i] = dLevel;
        pTrace->adPeak[i] = 1.41 * dLevel;
        pTrace->adRandom[i] = dLevel;
    }
    pTrace->dFloor = -70.0;
    pTrace->lDurationMs = 7;
    return pTrace;
}

// Valid pulse results of that trace.
CWidgetTrace::TPulseMeasData pulseResults()
{
    // The braces zero whatever is not set below, so no result holds a random value that could be
    // sent as a feed.
    CWidgetTrace::TPulseMeasData c {};
    c.bValid = true;
    // The figures agree with each other: 2e-5 s of 1e-4 s is a duty cycle of 20 %, and a fifth of
    // the 1 mW top power gives the 2e-4 W average.
    c.dDutyCycle = 20.0;
    c.dPulseDuration = 2e-5;
    c.dPulsePeriod = 1e-4;
    c.dRiseTime = 1e-7;
    c.dRisingEdge = -1e-5;
    c.dFallTime = 2e-7;
    c.dFallingEdge = 1e-5;
    c.dPeakPower = 1.41e-3;
    // 1 mW is exactly 0 dBm, the value feedsInSendOrder expects in the top power feed.
    c.dTopPower = 1e-3;
    c.dAvgPower = 2e-4;
    c.dBasePower = 1e-6;
    return c;
}

// Gives the feed names in the order they were emitted, so that comparing with a list checks the
// order as well as the set.
QStringList names(const QSignalSpy& cFeeds)
{
    return texts(cFeeds);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row, with init() before and
// cleanup() after each row. The tests build their own window and share only the temporary folder,
// the bus and what the base class holds.
class TestTraceDlgRun : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configuration_data();
    void configuration();
    void commandsReachTheSensor();
    void frequencyIsLimitedToTheSensors();
    void flowEndToEnd_data();
    void flowEndToEnd();
    void zeroingAndErrors();
    void feedsInSendOrder_data();
    void feedsInSendOrder();
    void overrangeKeepsTheChart();
    void waitingTriggerAndNewConfiguration();
    void triggerTakeOverSendsNothing();
    void autoSetResult_data();
    void autoSetResult();
    void autoSetOnThePulseTrain();
    void timeBaseSlots();
    void scaleSlots();
    void printout();
    void printoutDuringRun();
    void dataFile();
    void clipboardAndImageFile();
    void liveScreenshot();

private:
    // The caller owns the window; the tests put it into a unique_ptr at once, so it is deleted
    // even when a failed check returns early.
    CTestTraceDlg* window();
    template <class T>
    static T* control(TraceDlg& cDlg, const char* pszName)
    {
        // Object name and type must both match, otherwise findChild gives null. A base type
        // matches too, which lets the tests ask for any control as a QWidget when only its enabled
        // state matters.
        return cDlg.getSettingsWidget()->findChild<T*>(QLatin1String(pszName));
    }
    static QtNumericEdit* field(TraceDlg& cDlg, const char* pszName) { return control<QtNumericEdit>(cDlg, pszName); }
    static CChartProbe* chart(TraceDlg& cDlg) { return CChartProbe::of(cDlg); }
    // Reads the configuration out of the measurement object, so a test sees what the controls led
    // to and not just what they show. It works without a run.
    static CDeviceZrmZ::TrcConfig config(TraceDlg& cDlg) { return CConfigPeek::of(*cDlg.measurement()); }
    // One run until the sensor has taken the configuration; its commands.
    QStringList configured(TraceDlg& cDlg);
    // A marker reference at the trigger and delta marker 2 at 1 us after it.
    static void placeMarkers(TraceDlg& cDlg);

    // Holds the settings file name that window() uses; the folder is removed with the test object.
    QTemporaryDir m_cDir;
    CLegacyBus m_cBus;
};

void TestTraceDlgRun::initTestCase()
{
    // Done once, ahead of every test, because chart() relies on the probe standing in the windows
    // that are built later.
    CChartProbe::install();
}

void TestTraceDlgRun::init()
{
    // Qt Test finds this slot by its name. As it takes the place of the one in the base class, the
    // base set-up happens only because it is called here.
    CVisaSensorTest::init();
}

void TestTraceDlgRun::cleanup()
{
    // Qt Test calls this after a failed test as well, so a device plugged for one row of
    // flowEndToEnd is not left to the tests that follow.
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

CTestTraceDlg* TestTraceDlgRun::window()
{
    auto* pDlg = new CTestTraceDlg;
    pDlg->resize(800, 600);
    // The file does not exist, so reading from it yields the defaults whatever settings the user
    // of the machine has stored. The settings object ends with this function, so its pointer is
    // good for the call below only.
    QSettings cEmpty(m_cDir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    pDlg->readSettings(&cEmpty);
    // The value is in hertz in spite of the name of the method: configuration() finds 1e9
    // unchanged in the dFreq of the configuration.
    pDlg->setFreqGHz(1e9);
    return pDlg;
}

QStringList TestTraceDlgRun::configured(TraceDlg& cDlg)
{
    // The helper gets the way to fetch the commands, not a list, as they exist only once the run
    // it starts has reached the sensor. The lambda reads the log of the simulated USB sensor, so
    // this suits windows set to that sensor.
    return configuredCommands(cDlg, [this]() { return commands(s_pszUsb); });
}

void TestTraceDlgRun::placeMarkers(TraceDlg& cDlg)
{
    CMarkerTypes::CMarkerSettings c {};
    c.bRefEnabled = true;
    c.dRefTime = 0.0;
    // Index 1 is the second delta marker, so its feeds are named D2. The other delta markers stay
    // off, which is why feedsInSendOrder expects no feeds of D1, D3 or D4.
    c.bDeltaEnabled[1] = true;
    c.eDeltaMode[1] = CMarkerTypes::MRK_FIXED_TIME;
    c.dDeltaTime[1] = 1e-6;
    cDlg.chart()->MkrSettingsChanged(c);
}

void TestTraceDlgRun::configuration_data()
{
    // The columns up to iOutput are the sensor type and the list indices set in the controls;
    // those from iSentMode on are what must come out. The sent mode is the index plus one, so
    // index 3, free run, is sent as 4.
    QTest::addColumn<QString>("sType");
    QTest::addColumn<int>("iMode");
    QTest::addColumn<int>("iSource");
    // Entry n of the averaging list stands for 2 to the power of n: index 4 is sent as 16 and
    // index 6 as 64.
    QTest::addColumn<int>("iAveraging");
    QTest::addColumn<int>("iOutput");
    QTest::addColumn<int>("iSentMode");
    QTest::addColumn<int>("iSentSource");
    QTest::addColumn<int>("iSentAveraging");
    QTest::addColumn<bool>("bSentPulse");
    QTest::addColumn<bool>("bLevelControls");
    QTest::addColumn<bool>("bArm");
    // The list stands at 64, yet a count of 1 is expected, because free run does not average.
    QTest::newRow("free run") << "ZRM18S" << 3 << 0 << 6 << 0 << 4 << 0 << 1 << true << false << false;
    // The pulse analysis box is ticked for every row, but a single trace must go out without it.
    // This is also the one mode in which the arm button is enabled.
    QTest::newRow("single: no pulse analysis") << "ZRM18S" << 2 << 0 << 6 << 0 << 3 << 0 << 64 << false << true << true;
    QTest::newRow("normal with pulse analysis") << "ZRM18S" << 1 << 0 << 6 << 0 << 2 << 0 << 64 << true << true
                                                << false;
    QTest::newRow("real time") << "ZRM18S" << 0 << 0 << 0 << 0 << 1 << 0 << 1 << true << true << false;
    // With a source other than the first the level controls are locked, as an external trigger has
    // no power level, dropout or hysteresis to set.
    QTest::newRow("external") << "ZRM18S" << 0 << 1 << 4 << 0 << 1 << 1 << 16 << true << false << false;
    QTest::newRow("SMB 10 k, new generation") << "ZRM18S" << 0 << 3 << 4 << 2 << 1 << 3 << 16 << true << false
                                              << false;
    // For this type both SMB entries, index 2 and index 3 in the next row, are sent as source 1,
    // while the ZRM18S row above gets its index 3 unchanged.
    QTest::newRow("SMB 50 R, legacy") << "ZRM-Z81" << 0 << 2 << 4 << 0 << 1 << 1 << 16 << true << false << false;
    QTest::newRow("SMB 10 k, legacy") << "ZRM-Z81" << 0 << 3 << 4 << 0 << 1 << 1 << 16 << true << false << false;
}

void TestTraceDlgRun::configuration()
{
    QFETCH(QString, sType);
    QFETCH(int, iMode);
    QFETCH(int, iSource);
    QFETCH(int, iAveraging);
    QFETCH(int, iOutput);
    QFETCH(int, iSentMode);
    QFETCH(int, iSentSource);
    QFETCH(int, iSentAveraging);
    QFETCH(bool, bSentPulse);
    QFETCH(bool, bLevelControls);
    QFETCH(bool, bArm);
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    TraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(sType, QStringLiteral("100937"), QString()));
    // The two options must arrive without their prefix, in this order and joined by a semicolon,
    // as checked below with A;B.
    QStringList lstOptions {"trace.cmd=A", "trace.cmd=B"};
    cDlg.setDebugOptions(lstOptions);
    cDlg.setTrcPoints(1000);
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(true);
    control<QPushButton>(cDlg, "tb_trgslope_fall")->click();
    control<QComboBox>(cDlg, "cb_averaging")->setCurrentIndex(iAveraging);
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(iSource);
    control<QComboBox>(cDlg, "cb_trgout")->setCurrentIndex(iOutput);
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(iMode);
    field(cDlg, "le_trigpos")->setVal(2e-5);
    field(cDlg, "le_trigofs")->setVal(3e-6);
    field(cDlg, "le_holdoff")->setVal(4e-6);

    // No run is started: the slots of the controls have to update the configuration at once, so it
    // can be read right after the last field is set.
    const CDeviceZrmZ::TrcConfig c = config(cDlg);
    QCOMPARE(c.iTrigMode, iSentMode);
    QCOMPARE(c.iTrigSource, iSentSource);
    QCOMPARE(c.iAvgCount, iSentAveraging);
    QCOMPARE(c.bPulseAnalysis, bSentPulse);
    QCOMPARE(c.iTrigMaster, iOutput);
    // 0 is the falling slope, chosen by the click above; timeBaseSlots also checks 1 for the
    // rising one.
    QCOMPARE(c.iTrigSlope, 0);
    // The trigger position counts from the left edge to the trigger, the offset from the trigger
    // to the start of the trace, so 20 us becomes -20 us.
    QCOMPARE(c.dTraceOffset, -2e-5);
    QCOMPARE(c.dTrigDelay, 3e-6);
    QCOMPARE(c.dTrigHoldoff, 4e-6);
    // The screen has ten divisions, so the trace time is ten times the time per division.
    QCOMPARE(c.dTraceTime, 10 * field(cDlg, "le_xdiv")->getDoubleValue());
    QCOMPARE(c.iPoints, 1000);
    QCOMPARE(c.dFreq, 1e9);
    QCOMPARE(c.sCommands, QStringLiteral("A;B"));
    QCOMPARE(c.dRefDuration, 50.0);
    QCOMPARE(c.dRefHigh, 90.0);
    // A free run waits for no trigger, so source, slope, holdoff and averaging must be locked in
    // it. The level controls and the arm button follow rules of their own and have their own
    // columns.
    const bool bFreeRun = iSentMode == 4;
    for (const char* pszName : {"cb_trgsrc", "tb_trgslope_rise", "tb_trgslope_fall", "le_holdoff", "cb_averaging"})
        QVERIFY2(control<QWidget>(cDlg, pszName)->isEnabled() == !bFreeRun, pszName);
    for (const char* pszName : {"le_dropout", "le_triglev", "le_hystheresis"})
        QVERIFY2(control<QWidget>(cDlg, pszName)->isEnabled() == bLevelControls, pszName);
    QCOMPARE(control<QWidget>(cDlg, "pb_trig")->isEnabled(), bArm);
    // The chart follows: its start at minus the trigger position, the level without the offset.
    QCOMPARE(chart(cDlg)->dTStart, -2e-5);
    QCOMPARE(chart(cDlg)->bViewPulseMeas, bSentPulse);
}

void TestTraceDlgRun::commandsReachTheSensor()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    TraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QStringList lstOptions {"trace.cmd=SYST:BEEP", "trace.cmd=*CLS"};
    cDlg.setDebugOptions(lstOptions);
    // Index 6 is 64 averages. It is set so that a count of 64 among the commands would show that
    // free run had taken it over.
    control<QComboBox>(cDlg, "cb_averaging")->setCurrentIndex(6);
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(3);
    QStringList lstSent = configured(cDlg);
    // Line ends are cut off so that the exact comparisons below match the bare command text.
    for (QString& sCommand : lstSent)
        sCommand = sCommand.trimmed();
    // indexOf gives -1 for a missing command and 0 for the first one, so the check for more than 0
    // also demands that something was sent before it. value() gives an empty string past the end
    // of the list, where at() would stop the test program.
    const int iBeep = lstSent.indexOf(QStringLiteral("SYST:BEEP"));
    QVERIFY2(iBeep > 0 && lstSent.value(iBeep + 1) == QLatin1String("*CLS"), qPrintable(lstSent.join('|')));
    // After the set-up: the trace settings were sent before.
    QVERIFY2(lstSent.indexOf(QRegularExpression(QStringLiteral("^SENS:TRAC:TIME .*"))) < iBeep,
             qPrintable(lstSent.join('|')));
    // Free run averages nothing whatever the list shows.
    QVERIFY2(!lstSent.filter(QRegularExpression(QStringLiteral("AVER:COUN 64"))).size(), qPrintable(lstSent.join('|')));
}

void TestTraceDlgRun::frequencyIsLimitedToTheSensors()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    TraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The sensor's range (50 MHz to 8 GHz) is known once it has been reached.
    configured(cDlg);
    // Connected after the run, so that the start and stop messages do not get into the list
    // compared at the end.
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    cDlg.setFreqGHz(1e6);
    QCOMPARE(config(cDlg).dFreq, 50e6);
    cDlg.setFreqGHz(20e9);
    QCOMPARE(config(cDlg).dFreq, 8e9);
    cDlg.setFreqGHz(2e9);
    QCOMPARE(config(cDlg).dFreq, 2e9);
    // Three frequencies were set but only two messages are expected: 2 GHz lies within the range
    // and is taken without a word.
    QCOMPARE(texts(cMessages), QStringList({"Correction frequency limit reached. Using minimum value.",
                                            "Correction frequency limit reached. Using maximum value."}));
}

void TestTraceDlgRun::flowEndToEnd_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::newRow("ZRM18S, simulated VISA") << "ZRM18S" << "100937";
    QTest::newRow("ZRM-Z81, simulated bus") << "ZRM-Z81" << "130011";
    QTest::newRow("ZRM-Z00, simulated sensor") << "ZRM-Z00" << "1";
}

// The same steps run for three ways to reach a sensor. Announcing needs no run; the feeds do, and
// the controls tied to a run must be released and locked again around it.
void TestTraceDlgRun::flowEndToEnd()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    // Only this row uses the simulated bus, so only here a device has to be plugged, under the
    // type and serial number the row hands to setSensor.
    if (sType == QLatin1String("ZRM-Z81")) {
        m_cBus.plug("ZRM-Z81", "130011");
        CClock::reset();
    }
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    TraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(sType, sSerial, QString()));
    QSignalSpy cAnnounced(&cDlg, &TraceDlg::datasink_configure);
    cDlg.req_datasink_channels();
    // The feeds are announced whether or not a gate or a marker is on, hence all four delta
    // markers. The order is not that of sending: Rising Edge follows Rise Time here but comes
    // after Period Time in feedsInSendOrder.
    QCOMPARE(names(cAnnounced),
             QStringList({"Trace:Gate Pav:W", "Trace:Gate Ppk:W", "Trace:Mkr Ref P:W", "Trace:Mkr D1 dP:1",
                          "Trace:Mkr D1 dT:s", "Trace:Mkr D2 dP:1", "Trace:Mkr D2 dT:s", "Trace:Mkr D3 dP:1",
                          "Trace:Mkr D3 dT:s", "Trace:Mkr D4 dP:1", "Trace:Mkr D4 dT:s", "Trace:Rise Time:s",
                          "Trace:Rising Edge:s", "Trace:Fall Time:s", "Trace:Falling Edge:s", "Trace:Pulse Width:s",
                          "Trace:Period Time:s", "Trace:Pulse Ptop:dBm", "Trace:Pulse Ppk:dBm"}));
    // A gate over the trace and markers, so that each trace feeds.
    chart(cDlg)->bCsrVEn = true;
    // The gate edges are times relative to the trigger, here 20 us before and after it, written
    // straight into the chart probe.
    chart(cDlg)->dCsrV[0] = -2e-5;
    chart(cDlg)->dCsrV[1] = 2e-5;
    placeMarkers(cDlg);
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    QSignalSpy cStarted(&cDlg, &TraceDlg::started);
    QSignalSpy cFeeds(&cDlg, &TraceDlg::datasink_send_data);
    cDlg.start();
    QVERIFY(control<QWidget>(cDlg, "pb_zero")->isEnabled());
    // The wait keeps the event loop running, through which the traces of the worker reach the
    // window. One trace can give up to five gate and marker feeds, two of the gate, one of the
    // reference and two of delta marker 2, so four may already come from the first.
    QVERIFY2(QTest::qWaitFor([&]() { return cFeeds.size() >= 4; }, 20000), qPrintable(m_cLog.take().join('\n')));
    QVERIFY(chart(cDlg)->hasData());
    QVERIFY(chart(cDlg)->bStarted);
    QVERIFY(control<QWidget>(cDlg, "pb_autoset")->isEnabled());
    QCOMPARE(names(cFeeds).mid(0, 2), QStringList({"Trace:Gate Pav:W", "Trace:Gate Ppk:W"}));
    cDlg.stop();
    // The zero button is locked by stop() itself and can be checked at once. The autoset button
    // follows only when the run has really ended, which is why it is polled after runEnded().
    QVERIFY(!control<QWidget>(cDlg, "pb_zero")->isEnabled());
    QVERIFY(runEnded(cDlg));
    QTRY_VERIFY(!control<QWidget>(cDlg, "pb_autoset")->isEnabled());
    QVERIFY(!chart(cDlg)->bStarted);
    QCOMPARE(cStarted.size(), 1);
    // Only the first and the last message are compared, as others may come in between while the
    // sensor runs.
    QCOMPARE(texts(cMessages).first(), QStringLiteral("Trace measurement started."));
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Trace measurement stopped."));
}

void TestTraceDlgRun::zeroingAndErrors()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    TraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("1"), QString()));
    QLabel* pLamp = control<QLabel>(cDlg, "l_zero");
    // The lamp has no state to ask for, so its picture is compared, pixel by pixel, with the one
    // from the resources.
    const auto lamp = [pLamp](const char* pszImage) {
        return pLamp->pixmap(Qt::ReturnByValue).toImage() == QPixmap(QLatin1String(pszImage)).toImage();
    };
    // QSignalSpy records in the thread that emits, which would be a data race for signals of a
    // running measurement; those are therefore watched with the queued spy and only the signals of
    // the window with QSignalSpy.
    CQueuedSignalSpy cData(cDlg.measurement(), &CMeasWorker::data_available);
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 1; }, 20000));
    // Zeroing is asked for after the first trace, when the sensor is known to be connected and
    // running.
    control<QToolButton>(cDlg, "pb_zero")->click();
    QVERIFY(QTest::qWaitFor([&]() { return lamp(":/14points/greenled.png"); }, 20000));
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    // A worker error: the status line and the log window; the lamp, of a
    // sensor not zeroed, stays blue and disabled.
    pLamp->setPixmap(QPixmap(QStringLiteral(":/14points/blueled.png")));
    pLamp->setEnabled(false);
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    QSignalSpy cShowLog(&cDlg, &TraceDlg::showLog);
    // Signals are public functions, so the test can raise the error itself. It does so in its own
    // thread after the run has ended, and the slots of the window are done when the next line
    // checks them.
    emit cDlg.worker()->meas_error();
    QCOMPARE(texts(cMessages), QStringList({"Measurement error. See log for details."}));
    QCOMPARE(cShowLog.size(), 1);
    QVERIFY(lamp(":/14points/blueled.png"));
    QVERIFY(!pLamp->isEnabled());
    // The end of a zeroing turns it green and leaves it as enabled as it was.
    emit cDlg.worker()->zero_end();
    QVERIFY(lamp(":/14points/greenled.png"));
    QVERIFY(!pLamp->isEnabled());
    // A report without a waiting trace.
    cMessages.clear();
    m_cLog.take();
    // The run is over and no trace is waiting to be fetched, so the window must treat the report
    // as an error and not show an old or empty trace. The log was emptied before, so the error
    // found below is from this report.
    emit cDlg.worker()->data_available();
    QCOMPARE(texts(cMessages), QStringList({"Measurement error. See log for details."}));
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("Cannot read data from measurement thread.")));
}

void TestTraceDlgRun::feedsInSendOrder_data()
{
    QTest::addColumn<bool>("bGate");
    QTest::addColumn<bool>("bMarkers");
    QTest::addColumn<double>("dRiseTime");
    QTest::addColumn<double>("dTopPower");
    QTest::addColumn<QStringList>("lstFeeds");
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const QStringList lstPulse {"Trace:Rise Time:s",   "Trace:Fall Time:s",   "Trace:Pulse Width:s",
                                "Trace:Period Time:s", "Trace:Rising Edge:s", "Trace:Falling Edge:s",
                                "Trace:Pulse Ptop:dBm", "Trace:Pulse Ppk:dBm"};
    // The largest set: the two gate feeds, the reference, the two feeds of delta marker 2 and the
    // eight pulse feeds. Gate and markers must come before the pulse results.
    QTest::newRow("everything") << true << true << 1e-7 << 1e-3
                                << QStringList({"Trace:Gate Pav:W", "Trace:Gate Ppk:W", "Trace:Mkr Ref P:W",
                                                "Trace:Mkr D2 dP:1", "Trace:Mkr D2 dT:s"})
                                       + lstPulse;
    QTest::newRow("pulse only") << false << false << 1e-7 << 1e-3 << lstPulse;
    QStringList lstNoRise = lstPulse;
    // Rise Time is the first name in the list. A NaN result must drop its own feed and leave the
    // other seven.
    lstNoRise.removeFirst();
    QTest::newRow("NaN rise time") << false << false << dNaN << 1e-3 << lstNoRise;
    QStringList lstNoTop = lstPulse;
    lstNoTop.removeAll(QStringLiteral("Trace:Pulse Ptop:dBm"));
    // 0 W has no finite value in dBm, as its logarithm is minus infinity, so the top power feed
    // must be left out while the peak power is still sent.
    QTest::newRow("top power 0 W") << false << false << 1e-7 << 0.0 << lstNoTop;
}

void TestTraceDlgRun::feedsInSendOrder()
{
    QFETCH(bool, bGate);
    QFETCH(bool, bMarkers);
    QFETCH(double, dRiseTime);
    QFETCH(double, dTopPower);
    QFETCH(QStringList, lstFeeds);
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    // 10 us per division make a trace of 100 us, and the trigger at 50 us lies in its middle, so
    // the pulse of pulseTrace() spans -10 us to +10 us.
    field(cDlg, "le_xdiv")->setVal(1e-5);
    field(cDlg, "le_trigpos")->setVal(5e-5);
    chart(cDlg)->bCsrVEn = bGate;
    // The gate of 8 us to either side lies wholly inside the pulse, so its average must be the 1
    // mW of the pulse without any of the 1 uW around it.
    chart(cDlg)->dCsrV[0] = -0.8e-5;
    chart(cDlg)->dCsrV[1] = 0.8e-5;
    if (bMarkers)
        placeMarkers(cDlg);
    CWidgetTrace::TPulseMeasData cPulse = pulseResults();
    cPulse.dRiseTime = dRiseTime;
    cPulse.dTopPower = dTopPower;
    QSignalSpy cFeeds(&cDlg, &TraceDlg::datasink_send_data);
    // The trace is handed over directly, without sensor or thread, and the feeds are complete when
    // the call returns. The last argument is the time stamp, which must come back as the third
    // argument of every feed.
    cDlg.showTrace(*pulseTrace(), cPulse, CFqxMeasData {}, 12.5);
    QCOMPARE(names(cFeeds), lstFeeds);
    for (const QList<QVariant>& lstArgs : cFeeds) {
        QCOMPARE(lstArgs.at(2).toDouble(), 12.5);
        const QString sName = lstArgs.at(0).toString();
        const double dValue = lstArgs.at(1).toDouble();
        if (sName == QLatin1String("Trace:Pulse Ptop:dBm"))
            QVERIFY(near(dValue, 0.0) || std::fabs(dValue) < 1e-12);
        if (sName == QLatin1String("Trace:Rise Time:s"))
            QCOMPARE(dValue, 1e-7);
        if (sName == QLatin1String("Trace:Gate Pav:W"))
            QVERIFY(std::fabs(dValue - 1e-3) < 1e-9); // the chart keeps single precision
        // One point of this trace is 100 us / 500 = 0.2 us, and the marker may sit on a
        // neighbouring point, so it can miss its 1 us by up to that much.
        if (sName == QLatin1String("Trace:Mkr D2 dT:s"))
            QVERIFY(std::fabs(dValue - 1e-6) < 2e-7);
    }
    // Invalid pulse results send no pulse feed.
    cFeeds.clear();
    cPulse.bValid = false;
    cDlg.showTrace(*pulseTrace(), cPulse, CFqxMeasData {}, 13.0);
    QVERIFY(names(cFeeds).filter(QStringLiteral("Rise")).isEmpty());
}

void TestTraceDlgRun::overrangeKeepsTheChart()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    chart(cDlg)->bCsrVEn = true;
    chart(cDlg)->dCsrV[0] = -0.8e-5;
    chart(cDlg)->dCsrV[1] = 0.8e-5;
    field(cDlg, "le_xdiv")->setVal(1e-5);
    // A good trace first, shown before the spies are connected: it gives the chart something to
    // keep, and its feeds do not count below.
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 1.0);
    QSignalSpy cFeeds(&cDlg, &TraceDlg::datasink_send_data);
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    auto pOver = pulseTrace();
    pOver->bOverrange = true;
    pOver->adAvg[0] = 1.0;
    // The overrange trace must bring the warning in the chart and one message, but no feed, since
    // its values are not valid measurements.
    cDlg.showTrace(*pOver, pulseResults(), CFqxMeasData {}, 2.0);
    QCOMPARE(chart(cDlg)->sCenterText, QStringLiteral("! Level Overrange !"));
    QCOMPARE(texts(cMessages), QStringList({"Level overrange. Reduce power immediately!"}));
    QVERIFY(cFeeds.isEmpty());
    QVERIFY(chart(cDlg)->hasData());
    double dAvg = 0.0;
    double dPeak = 0.0;
    QVERIFY(chart(cDlg)->GetGateMeas(dAvg, dPeak));
    QVERIFY(std::fabs(dAvg - 1e-3) < 1e-9);
    // The next good trace has to take the warning away by itself and start the feeds again;
    // nothing else resets them.
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 3.0);
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    QVERIFY(!cFeeds.isEmpty());
}

void TestTraceDlgRun::waitingTriggerAndNewConfiguration()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    // Three seconds in the past, so that a chart that took the current time instead of the arm
    // time it is given would fail the comparison.
    const QDateTime cArmed = QDateTime::currentDateTime().addSecs(-3);
    cDlg.meas_no_trigger(cArmed);
    QVERIFY(chart(cDlg)->bTrigWaiting);
    QCOMPARE(chart(cDlg)->dtTrigWaitStart, cArmed);
    // A trace ends the wait; a configuration the worker applied clears the chart.
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 1.0);
    QVERIFY(!chart(cDlg)->bTrigWaiting);
    QVERIFY(chart(cDlg)->hasData());
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    emit cDlg.worker()->settings_applied();
    QVERIFY(!chart(cDlg)->hasData());
    QCOMPARE(texts(cMessages), QStringList({"Settings changed."}));

    // The real sensor that never triggers: the chart waits from the arm time.
    set(s_pszUsb, "trace.trigger = never");
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Index 1 is the Normal mode. The sensor set to never trigger can then only report that it
    // waits.
    control<QComboBox>(cDlg, "cb_trgmode")->setCurrentIndex(1);
    cDlg.setMTimo(200);
    CQueuedSignalSpy cNoTrigger(cDlg.measurement(), &CMeasTrace::no_trigger);
    cDlg.start();
    // The window and the spy get the signal separately, so both are waited for; with the chart
    // alone, the list read in the next line might still be empty.
    QVERIFY(QTest::qWaitFor([&]() { return chart(cDlg)->bTrigWaiting && !cNoTrigger.isEmpty(); }, 20000));
    QCOMPARE(chart(cDlg)->dtTrigWaitStart, cNoTrigger.first().at(0).toDateTime());
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    QTRY_VERIFY(!chart(cDlg)->bTrigWaiting);
}

void TestTraceDlgRun::triggerTakeOverSendsNothing()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // The offset makes the two scales differ: the field shows levels with it, the chart without
    // it. So -20 dBm in the field is -25 in the chart, and the lower limit of -40 is -45.
    cDlg.setOffset(5.0);
    CQueuedSignalSpy cSetups(cDlg.measurement(), &CMeasWorker::settings_applied);
    const CDeviceZrmZ::TrcConfig cBefore = config(cDlg);
    m_cLog.take();
    cDlg.meas_trigger_changed(-20.0, -40.0, 10.0);
    QCOMPARE(m_cLog.take(), QStringList({"New trigger level [-40.00 dBm ... 10.00 dBm] is -20.00 dBm"}));
    QtNumericEdit* pLevel = field(cDlg, "le_triglev");
    QCOMPARE(pLevel->getMinVal(), -40.0);
    QCOMPARE(pLevel->getMaxVal(), 10.0);
    QCOMPARE(pLevel->getDoubleValue(), -20.0);
    QCOMPARE(chart(cDlg)->dTrigLevdBm, -25.0);
    QCOMPARE(chart(cDlg)->dMinTrgLev, -45.0);
    // The level came from the sensor. If the field passed it on like an entry of the user, it
    // would go back to the sensor as a new setting, so the configuration must stay as it was.
    QCOMPARE(config(cDlg).dTrigLevel, cBefore.dTrigLevel);
}

void TestTraceDlgRun::autoSetResult_data()
{
    QTest::addColumn<bool>("bNoPeriod");
    QTest::addColumn<bool>("bLinear");
    QTest::addColumn<int>("iMode");
    QTest::addColumn<double>("dDropout");
    QTest::newRow("period found") << false << false << 1 << 2e-5;
    // Without a period the trigger falls back to mode index 0, Auto, with no dropout time; with
    // one it becomes Normal with the dropout found.
    QTest::newRow("no period") << true << false << 0 << 0.0;
    QTest::newRow("linear scale") << false << true << 1 << 2e-5;
}

void TestTraceDlgRun::autoSetResult()
{
    QFETCH(bool, bNoPeriod);
    QFETCH(bool, bLinear);
    QFETCH(int, iMode);
    QFETCH(double, dDropout);
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Source, slope and trigger offset are moved away from the values expected afterwards, so the
    // checks prove that the adjustment sets them and does not merely find them.
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(1);
    control<QPushButton>(cDlg, "tb_trgslope_fall")->click();
    field(cDlg, "le_trigofs")->setVal(1e-4);
    if (bLinear)
        cDlg.chart()->SetLinearMode(true);
    chart(cDlg)->SetCenterText(QStringLiteral("Auto Adjusting..."));
    // The arguments in order: lowest and highest level, trigger level, time span, whether no
    // period was found, and dropout time. A span of 200 us is 20 us per division; the next step up
    // is 50 us, and one of ten such divisions puts the trigger at a fraction of 0.1.
    cDlg.autoset_finished(-50.0, 10.0, -8.0, 2e-4, bNoPeriod, 2e-5);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgmode")->currentIndex(), iMode);
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgsrc")->currentIndex(), 0);
    QVERIFY(control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("8"));
    QCOMPARE(field(cDlg, "le_hystheresis")->getDoubleValue(), 0.5);
    QCOMPARE(field(cDlg, "le_holdoff")->getDoubleValue(), 0.0);
    QVERIFY(near(field(cDlg, "le_dropout")->getDoubleValue(), dDropout));
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -8.0);
    QCOMPARE(field(cDlg, "le_trigofs")->getDoubleValue(), 0.0);
    // One step above span / 10, the trigger one division in.
    QVERIFY(near(field(cDlg, "le_xdiv")->getDoubleValue(), 50e-6));
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), 50e-6));
    QVERIFY(near(cDlg.triggerFraction(), 0.1));
    if (bLinear) {
        // In watts 10 dBm is 1e-2 and -50 dBm is 1e-8; a tenth of the difference is the linear
        // scale. In dBm the same levels give (10 + 50) / 10 = 6 dB per division.
        QVERIFY(near(field(cDlg, "le_refpos")->getDoubleValue(), 1e-2));
        QVERIFY(near(field(cDlg, "le_ydiv")->getDoubleValue(), (1e-2 - 1e-8) / 10));
    } else {
        QCOMPARE(field(cDlg, "le_refpos")->getDoubleValue(), 10.0);
        QCOMPARE(field(cDlg, "le_ydiv")->getDoubleValue(), 6.0);
        QCOMPARE(chart(cDlg)->dYMax, 10.0);
        QCOMPARE(chart(cDlg)->dYMin, -50.0);
    }
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    const CDeviceZrmZ::TrcConfig c = config(cDlg);
    QCOMPARE(c.iAvgCount, 8);
    QVERIFY(near(c.dTraceOffset, -50e-6));
}

void TestTraceDlgRun::autoSetOnThePulseTrain()
{
    // A 10 kHz train of 1 mW pulses over 2 uW.
    set(s_pszUsb, "trace.signal = pulse");
    set(s_pszUsb, "trace.level = 0.001");
    set(s_pszUsb, "trace.base = 2e-6");
    set(s_pszUsb, "trace.period = 1e-4");
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    CQueuedSignalSpy cData(cDlg.measurement(), &CMeasWorker::data_available);
    CQueuedSignalSpy cDone(cDlg.measurement(), &CMeasTrace::autoset_finished);
    // Not running: nothing is asked.
    cDlg.gui_autoset();
    QCOMPARE(chart(cDlg)->sCenterText, QString());
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 1; }, 20000));
    QTRY_VERIFY2(control<QToolButton>(cDlg, "pb_autoset")->isEnabled(), qPrintable(m_cLog.take().join('\n')));
    control<QToolButton>(cDlg, "pb_autoset")->click();
    QCOMPARE(chart(cDlg)->sCenterText, QStringLiteral("Auto Adjusting..."));
    QVERIFY2(QTest::qWaitFor([&]() { return cDone.size() == 1; }, 30000), qPrintable(m_cLog.take().join('\n')));
    // The spy can be served before the slot of the window, so what is still queued is delivered
    // here before the run is stopped and the controls are read.
    QCoreApplication::processEvents();
    // Argument 3 is the time span, the one the time per division is derived from; it varies with
    // the measurement, so the expected value is computed from it.
    const double dSpan = cDone.first().at(3).toDouble();
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    QCOMPARE(control<QComboBox>(cDlg, "cb_trgmode")->currentText(), QStringLiteral("Normal"));
    QCOMPARE(control<QComboBox>(cDlg, "cb_averaging")->currentText(), QStringLiteral("8"));
    QCOMPARE(field(cDlg, "le_hystheresis")->getDoubleValue(), 0.5);
    QVERIFY2(std::fabs(field(cDlg, "le_dropout")->getDoubleValue() - 60e-6) < 5e-6,
             qPrintable(QString::number(field(cDlg, "le_dropout")->getDoubleValue())));
    const double dDiv = field(cDlg, "le_xdiv")->getDoubleValue();
    // The step must lie strictly above a tenth of the span and be the very next one, so the span
    // fits on the screen without being drawn smaller than needed.
    QVERIFY2(dDiv > dSpan / 10 && near(dDiv, TraceTimeBase::slower(dSpan / 10).dDiv), qPrintable(QString::number(dDiv)));
    QVERIFY(near(field(cDlg, "le_trigpos")->getDoubleValue(), dDiv));
    QCOMPARE(field(cDlg, "le_refpos")->getDoubleValue(), 10.0);
    QCOMPARE(field(cDlg, "le_ydiv")->getDoubleValue(), 6.0);
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -8.0);
    QCOMPARE(chart(cDlg)->sCenterText, QString());
}

void TestTraceDlgRun::timeBaseSlots()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    QtNumericEdit* pXDiv = field(cDlg, "le_xdiv");
    QtNumericEdit* pTrigPos = field(cDlg, "le_trigpos");
    pXDiv->setVal(1e-3);
    pTrigPos->setVal(2.5e-3);
    // The fraction is the trigger position over the width of the screen: 2.5 ms / (10 * 1 ms) =
    // 0.25. At 2 ms per division the same fraction is 5 ms.
    QCOMPARE(cDlg.triggerFraction(), 0.25);
    // A new time per division keeps the trigger at its place on the screen.
    pXDiv->setVal(2e-3);
    QVERIFY(near(pTrigPos->getDoubleValue(), 5e-3));
    QVERIFY(near(config(cDlg).dTraceOffset, -5e-3));
    QVERIFY(near(config(cDlg).dTraceTime, 20e-3));
    control<QToolButton>(cDlg, "pb_faster")->click();
    QVERIFY(near(pXDiv->getDoubleValue(), 1e-3));
    QVERIFY(near(pTrigPos->getDoubleValue(), 2.5e-3));
    // The arrows go to the next whole division, not by a fixed amount: at 1 ms per division 2.5 ms
    // goes left to 2 ms, and then right to 3 ms and 4 ms.
    control<QToolButton>(cDlg, "pb_left")->click();
    QVERIFY(near(pTrigPos->getDoubleValue(), 2e-3));
    control<QToolButton>(cDlg, "pb_right")->click();
    control<QToolButton>(cDlg, "pb_right")->click();
    QVERIFY(near(pTrigPos->getDoubleValue(), 4e-3));
    QCOMPARE(cDlg.triggerFraction(), 0.4);

    // The chart's zoom: 100 us per division, the trigger 100 us in.
    cDlg.slotXChanged(-1e-4, 9e-4);
    QVERIFY(near(pXDiv->getDoubleValue(), 1e-4));
    QVERIFY(near(pTrigPos->getDoubleValue(), 1e-4));
    QVERIFY(near(cDlg.triggerFraction(), 0.1));
    QVERIFY(near(chart(cDlg)->dTStart, -1e-4));
    // A span that rounds to 0 ns changes nothing.
    cDlg.slotXChanged(1e-4, 1e-4 + 1e-10);
    QVERIFY(near(pXDiv->getDoubleValue(), 1e-4));
    // A time per division of 0 would make the fraction a division by zero, and NaN or infinity
    // would spread from there into the trace offset.
    QVERIFY(std::isfinite(cDlg.triggerFraction()) && std::isfinite(config(cDlg).dTraceOffset));
    // The value is the time per division, not the whole span: the trigger fraction of 0.1 is kept,
    // and 0.1 * 10 * 200 us gives the 200 us expected.
    cDlg.slotXRangeChanged(2e-4);
    QVERIFY(near(pTrigPos->getDoubleValue(), 2e-4));
    // The chart counts the trigger time the other way round, so the sign changes. 300 us on a
    // screen of 10 * 200 us is the fraction 0.15.
    cDlg.slotTriggerTimeChanged(-3e-4);
    QVERIFY(near(pTrigPos->getDoubleValue(), 3e-4));
    QVERIFY(near(cDlg.triggerFraction(), 0.15));

    // The limits of the steps, told in the status line.
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    // 0.1 s and 1 us per division are the ends of the list of steps. A step beyond an end leaves
    // the field as it is and tells so.
    pXDiv->setVal(0.1);
    control<QToolButton>(cDlg, "pb_slower")->click();
    QCOMPARE(pXDiv->getDoubleValue(), 0.1);
    pXDiv->setVal(1e-6);
    control<QToolButton>(cDlg, "pb_faster")->click();
    QCOMPARE(pXDiv->getDoubleValue(), 1e-6);
    pTrigPos->setVal(-1.0);
    control<QToolButton>(cDlg, "pb_left")->click();
    QCOMPARE(pTrigPos->getDoubleValue(), -1.0);
    // One message for each refused step; setting a field to its limit value gives none.
    QCOMPARE(texts(cMessages),
             QStringList({"Limit reached.", "Lower limit reached.", "Limit reached. Value corrected."}));

    // The trigger dragged in the chart, with the offset.
    cDlg.setOffset(10.0);
    // The slot takes the level with the offset, as the field and the configuration hold it. The
    // chart draws it without: -5 - 10 = -15.
    cDlg.slotTrigLevChanged(-5.0);
    QCOMPARE(field(cDlg, "le_triglev")->getDoubleValue(), -5.0);
    QCOMPARE(config(cDlg).dTrigLevel, -5.0);
    QCOMPARE(chart(cDlg)->dTrigLevdBm, -15.0);
    // The two slope buttons exclude each other, so choosing one must release the other as well as
    // change the configuration.
    control<QPushButton>(cDlg, "tb_trgslope_fall")->click();
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_rise")->isChecked());
    QCOMPARE(config(cDlg).iTrigSlope, 0);
    control<QPushButton>(cDlg, "tb_trgslope_rise")->click();
    QVERIFY(!control<QPushButton>(cDlg, "tb_trgslope_fall")->isChecked());
    QCOMPARE(config(cDlg).iTrigSlope, 1);
}

void TestTraceDlgRun::scaleSlots()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QtNumericEdit* pRef = field(cDlg, "le_refpos");
    QtNumericEdit* pYDiv = field(cDlg, "le_ydiv");
    // Here the argument is the whole range, unlike in slotXRangeChanged: 100 dB over ten divisions
    // are 10 dB each.
    cDlg.slotYRangeChanged(100.0);
    QCOMPARE(pYDiv->getDoubleValue(), 10.0);
    // A range the field does not take: the chart takes the limited value.
    cDlg.slotYRangeChanged(1000.0);
    QCOMPARE(pYDiv->getDoubleValue(), 20.0);
    // 1000 dB would be 100 dB per division, but the field stops at 20. If the chart kept its own
    // value, it would show a scale other than the field says, so its range must be 10 * 20 = 200
    // dB.
    QCOMPARE(chart(cDlg)->dYMax - chart(cDlg)->dYMin, 200.0);
    cDlg.slotYMaxChanged(-30.0);
    QCOMPARE(pRef->getDoubleValue(), -30.0);
    QCOMPARE(chart(cDlg)->dYMax, -30.0);
    pRef->setVal(-20.0);
    QCOMPARE(chart(cDlg)->dYMax, -20.0);
    pYDiv->setVal(5.0);
    // The lower edge is ten divisions below the reference: -20 - 10 * 5 = -70.
    QCOMPARE(chart(cDlg)->dYMin, -70.0);
    control<QToolButton>(cDlg, "pb_RefLevDown")->click();
    // The size of the step is left open: the checks demand only that the reference has moved and
    // that field and chart agree on it.
    QCOMPARE(pRef->getDoubleValue(), chart(cDlg)->dYMax);
    QVERIFY(pRef->getDoubleValue() != -20.0);

    // Linear scale with a 10 dB offset.
    cDlg.setOffset(10.0);
    // The arguments are linear or not, the upper edge and the range: 1e-2 W over ten divisions are
    // 1e-3 W each. Unit and limits of the fields must change before the value is set, or the
    // limits in dBm would apply to watts.
    cDlg.slotScalingModeChanged(true, 1e-2, 1e-2);
    QVERIFY(near(pRef->getMinVal(), 1e-7));
    QVERIFY(near(pRef->getMaxVal(), 1e8));
    QVERIFY(near(pRef->getDoubleValue(), 1e-2));
    QVERIFY(near(pYDiv->getDoubleValue(), 1e-3));
    QVERIFY(pRef->text().endsWith(QLatin1String("W")));
    cDlg.slotScalingModeChanged(false, 0.0, 80.0);
    // The limits lie symmetrically around 10, the offset, which moves both ends of the range the
    // field accepts.
    QCOMPARE(pRef->getMinVal(), -190.0);
    QCOMPARE(pRef->getMaxVal(), 210.0);
    QVERIFY(pRef->text().endsWith(QLatin1String("dBm")));
    QCOMPARE(pYDiv->getDoubleValue(), 8.0);
}

void TestTraceDlgRun::printout()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("4711"), QString()));
    // Index 2 and the holdoff of 5e-4 s are looked for below as External SMB and 500 us; the other
    // expected entries are the defaults of a window with empty settings.
    control<QComboBox>(cDlg, "cb_trgsrc")->setCurrentIndex(2);
    field(cDlg, "le_holdoff")->setVal(5e-4);
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 1.0);
    QTemporaryDir cDir;
    const QString sPdf = cDir.filePath(QStringLiteral("report.pdf"));
    QString sText;
    printOnePage(cDlg, sPdf, &sText);
    // A check that fails in a helper returns from the helper only. Without this query the test
    // would go on with a page that was not printed.
    if (QTest::currentTestFailed())
        return;
    for (const char* pszPart : {"Trace Printout", "V&K Lumetra", "Filter", "Averaging:", "64", "ZRM-Z00 4711", "FW",
                                "Trigger", "Mode:", "Auto", "Source:", "External SMB", "Slope:", "Rising Edge",
                                "Level:", "-10 dBm", "Hysteresis:", "0.1 dB", "Holdoff:", "500 us", "Dropout:",
                                "0 us"})
        QVERIFY2(sText.contains(QLatin1String(pszPart)), qPrintable(pszPart + QStringLiteral(" in ") + sText));
    const QString sStem = cDir.filePath(QStringLiteral("page"));
    // The page is drawn at 60 dpi into one PNG. With -singlefile no page number is added to the
    // name, so the file is the stem with .png.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                     QStringLiteral("-singlefile"), sPdf, sStem});
    const QString sProblem = saveScreenshot(QImage(sStem + QStringLiteral(".png")), QStringLiteral("trace-printout"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

void TestTraceDlgRun::printoutDuringRun()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QTemporaryDir cDir;
    QString sText;
    // A sensor that no device has read: its firmware is not known, and the sensor is not asked.
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("109999"), QString()));
    m_cLog.take();
    printOnePage(cDlg, cDir.filePath(QStringLiteral("unknown.pdf")), &sText);
    QVERIFY2(m_cLog.takeErrors().isEmpty(), qPrintable(sText));
    QVERIFY2(sText.contains(QLatin1String("ZRM18S 109999")) && !sText.contains(QLatin1String("16.01.00")),
             qPrintable(sText));
    // One that a device has read (as the sensor window does at its
    // selection): its firmware before any run, without asking the sensor.
    {
        // The reader lives in its own scope and is gone before the window prints, so the firmware
        // version found later must have been kept outside of it, for this sensor.
        CDeviceVisa cReader;
        QVERIFY(connectTo(cReader, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
        QVERIFY(cReader.device_disconnect());
    }
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Reading the commands empties their list. What the reader sent is dropped here, so the empty
    // list expected after printing covers the printout alone.
    commands(s_pszUsb);
    printOnePage(cDlg, cDir.filePath(QStringLiteral("idle.pdf")), &sText);
    QVERIFY2(sText.contains(QLatin1String("ZRM18S 100937")) && sText.contains(QLatin1String("FW 16.01.00")),
             qPrintable(sText));
    QCOMPARE(commands(s_pszUsb), QStringList());
    // While the worker drives the sensor: the firmware it read at its connection.
    cDlg.start();
    QVERIFY(QTest::qWaitFor([&]() { return chart(cDlg)->hasData(); }, 20000));
    printOnePage(cDlg, cDir.filePath(QStringLiteral("running.pdf")), &sText);
    QVERIFY2(sText.contains(QLatin1String("FW 16.01.00")), qPrintable(sText));
    // Printing must neither stop nor wait for the run, so it is still going afterwards.
    QVERIFY(cDlg.isRunning());
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    // It stays with the sensor until another is set up.
    printOnePage(cDlg, cDir.filePath(QStringLiteral("stopped.pdf")), &sText);
    QVERIFY2(sText.contains(QLatin1String("FW 16.01.00")), qPrintable(sText));
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM-Z00"), QStringLiteral("4711"), QString()));
    printOnePage(cDlg, cDir.filePath(QStringLiteral("other.pdf")), &sText);
    // The firmware version belongs to the sensor it was read from, so after the change to another
    // one it must not appear beside the new name.
    QVERIFY2(sText.contains(QLatin1String("ZRM-Z00 4711")) && !sText.contains(QLatin1String("16.01.00")),
             qPrintable(sText));
    QVERIFY(m_cLog.takeErrors().isEmpty());
}

void TestTraceDlgRun::dataFile()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 1.0);
    QTemporaryDir cDir;
    const QString sFile = cDir.filePath(QStringLiteral("trace.csv"));
    // Answers the file dialogs in place of a user, from the names pushed to it; with none pushed
    // the dialog counts as cancelled.
    CScriptedFileDialogs cDialogs;
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    // Cancelled: nothing.
    cDlg.savedata(QStringLiteral(";"));
    QVERIFY(cMessages.isEmpty());
    cDialogs.push(sFile);
    m_cLog.take();
    cDlg.savedata(QStringLiteral(";"));
    QCOMPARE(texts(cMessages), QStringList({"Saving trace data..."}));
    QCOMPARE(cDialogs.requests().last().sTitle, QStringLiteral("Save data as"));
    QVERIFY(m_cLog.takeErrors().isEmpty());
    // The script drops heading and text lines by the first cell: without its dot, minus and e it
    // must be digits only, so 1e-05 becomes 105 and counts. It prints the number of rows left and
    // the largest value of the second column, which float() must be able to read.
    const QString sScript = QStringLiteral(
        "import csv,sys\n"
        "rows=[r for r in csv.reader(open(sys.argv[1]),delimiter=';') if r]\n"
        "nums=[r for r in rows if len(r)>1 and r[0].strip().replace('.','',1).replace('-','',1).replace('e','',1).isdigit()]\n"
        "print(len(nums), max(float(r[1]) for r in nums))\n");
    int iExit = -1;
    const QString sOut = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), sScript, sFile}, &iExit);
    QVERIFY2(iExit == 0, qPrintable(sOut));
    // All 500 points must be in the file. The space after the number keeps 5000 from passing.
    QVERIFY2(sOut.startsWith(QLatin1String("500 ")), qPrintable(sOut));
    // A file that cannot be written is logged as failed.
    cDialogs.push(cDir.filePath(QStringLiteral("missing/trace.csv")));
    cDlg.savedata(QStringLiteral(";"));
    QCOMPARE(m_cLog.takeErrors(), QStringList({"Failed."}));
}

void TestTraceDlgRun::clipboardAndImageFile()
{
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    cDlg.showTrace(*pulseTrace(), pulseResults(), CFqxMeasData {}, 1.0);
    QSignalSpy cMessages(&cDlg, &TraceDlg::send_message);
    // The helper makes its checks inside itself, so whether one failed has to be asked afterwards
    // before going on.
    checkClipboardImages(cDlg, cMessages);
    if (QTest::currentTestFailed())
        return;

    QString sFile;
    // The folder is emptied first, so the count of two files at the end covers exactly the two
    // calls of savetofile. The helper also fills in the name the first one is expected to get.
    const QString sDesktop = emptiedImageFolder(&sFile);
    cDlg.savetofile(false, false, 0, 0);
    QCOMPARE(texts(cMessages).last(), QStringLiteral("Graphics saved to %1.").arg(sFile));
    cDlg.savetofile(true, true, 640, 320);
    for (const QString& sImage : QDir(sDesktop).entryList({QStringLiteral("*.png")})) {
        int iExit = -1;
        const QString sCheck = runTool(QStringLiteral("pngcheck"), {sDesktop + QLatin1Char('/') + sImage}, &iExit);
        QVERIFY2(iExit == 0 && sCheck.startsWith(QStringLiteral("OK")), qPrintable(sCheck));
    }
    // The first call passed no size, so the picture has that of the window, which window() sets to
    // 800 by 600.
    QCOMPARE(QImage(sFile).size(), QSize(800, 600));
    QCOMPARE(QDir(sDesktop).entryList({QStringLiteral("*.png")}).size(), 2);
    QDir(sDesktop).removeRecursively();
}

void TestTraceDlgRun::liveScreenshot()
{
    set(s_pszUsb, "trace.signal = pulse");
    set(s_pszUsb, "trace.period = 1e-4");
    std::unique_ptr<CTestTraceDlg> pDlg(window());
    CTestTraceDlg& cDlg = *pDlg;
    QVERIFY(cDlg.setSensor(QStringLiteral("ZRM18S"), QStringLiteral("100937"), QString()));
    // Pulse analysis with its table, markers on the pulse.
    control<QCheckBox>(cDlg, "cb_enpmeas")->setChecked(true);
    control<QCheckBox>(cDlg, "cb_enmmeas")->setChecked(true);
    auto* pDialog = cDlg.pulseDialog();
    for (const char* pszBox : {"cb_rise", "cb_fall", "cb_width", "cb_period", "cb_toppow", "cb_max"})
        pDialog->findChild<QCheckBox*>(QLatin1String(pszBox))->setChecked(true);
    // The ticked boxes belong to the dialog; apply() takes them over without the dialog being
    // shown.
    pDialog->apply();
    field(cDlg, "le_xdiv")->setVal(2e-5);
    field(cDlg, "le_refpos")->setVal(10.0);
    field(cDlg, "le_ydiv")->setVal(6.0);
    placeMarkers(cDlg);
    CQueuedSignalSpy cData(cDlg.measurement(), &CMeasWorker::data_available);
    cDlg.start();
    // A trace alone is not enough for the picture: the table stays empty until the pulse results
    // are valid, so both are waited for.
    QVERIFY(QTest::qWaitFor([&]() { return cData.size() >= 3 && chart(cDlg)->tPulseMeas.bValid; }, 20000));
    cDlg.stop();
    QVERIFY(runEnded(cDlg));
    // The window is shown only after the run has ended, so the trace cannot change while it is
    // saved. It must be exposed before that, as an unexposed window may not have been painted.
    cDlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDlg));
    const QString sProblem = saveScreenshot(cDlg, QStringLiteral("trace"));
    QVERIFY2(sProblem.isEmpty(), qPrintable(sProblem));
}

// Creates the application object that widgets need and runs the slots. The class is declared in a
// source file, so its generated code has to be included below for Q_OBJECT to link.
QTEST_MAIN(TestTraceDlgRun)
#include "tst_tracedlgrun.moc"
