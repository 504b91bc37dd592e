// The trace worker on real device objects: the trace loop with its codes,
// single mode, trigger test and pause, and the automatic adjustment end to
// end on pulse trains of the simulated VISA sensor, with faults injected.
#include "CLegacyBus.h"
#include "CMeasTrace.h"
#include "TraceWorkerTest.h"

#include <QElapsedTimer>

#include <deque>
#include <memory>

namespace {

// A worker whose device answers each trace measurement with the next code
// of a script (a trace of iPoints for code 0); the rest runs on the device.
class CScriptedTrace : public CMeasTrace
{
public:
    using CMeasTrace::CMeasTrace;
    // One scripted answer of acquire(): the code it returns and the number of points it reports,
    // set independently so that code 0 can come with a short trace.
    struct Step
    {
        int iCode;
        int iPoints;
    };
    // Fill this before startRun(): acquire() takes from the front without a lock.
    std::deque<Step> cSteps;
    // Atomic because the worker counts while codes() polls it from the test's thread. Calls after
    // the end of the script count too.
    std::atomic<int> iCalls{0};

protected:
    // Replaces the measurement alone. Only the start time, point count and elapsed time of the
    // record are written, the samples are not. Once the script is used up it keeps returning 4,
    // which the row "4" of codes_data() shows to be silent, so extra passes do not disturb the
    // counts.
    int acquire(CDeviceZrmZ::TrcData& cData, CPrecisionTimer& cTimer) override
    {
        ++iCalls;
        if (cSteps.empty())
            return 4;
        const Step cStep = cSteps.front();
        cSteps.pop_front();
        // A fixed time, so that codes() can check that no_trigger carries the start time of the
        // record.
        cData.cStartTime = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
        cData.iPoints = cStep.iPoints;
        cData.dTime = cTimer.elapsed();
        return cStep.iCode;
    }
};

// The receiving end of the worker's mailbox. take() returns whether a trace was waiting and
// empties the mailbox: a second call without a new trace returns false, as the single mode test
// checks.
struct Trace
{
    std::unique_ptr<CDeviceZrmZ::TrcData> pData = std::make_unique<CDeviceZrmZ::TrcData>();
    CWidgetTrace::TPulseMeasData cPulse {};
    CFqxMeasData cFqx;
    // Starts at a value no measurement gives, so that a time left unwritten shows when it is
    // compared with the record's.
    double dTime = -1.0;
    bool take(CMeasTrace& cMeas) { return cMeas.getData(*pData, cPulse, cFqx, &dTime); }
};

} // namespace

// Most tests here follow one order: select the sensor, hand over a configuration, start the run,
// wait on the spies, stop, and wait for the thread to finish. The worker connects the device
// itself in its run and leaves it disconnected. Signals still queued after the thread ends count
// only once events have been processed, so tests that expect exact counts do that first.
class TestMeasTrace : public CTraceWorkerTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void peers_data();
    void peers();
    void codes_data();
    void codes();
    void singleModeOneTracePerArmAndConfiguration();
    void configurationAbandonsATriggerWait();
    void triggerChangeNeedsMoreThanAThousandth();
    void requestsBeforeTheStartAreDropped();
    void pauseBeforeEachTrace();
    void round_data();
    void round();

    void adjustment_data();
    void adjustment();
    void adjustmentThroughTheLoop();
    void failedAdjustmentEndsTheRun();
    void stopDuringAnAdjustmentReturnsAtOnce();

private:
    // Used by the legacy row of peers() alone, but cleaned after each test.
    CLegacyBus m_cBus;
};

// Qt Test calls only the init() of the most derived class, so the base set-up, which defines the
// three-antenna sensor and sets the measuring time to 0, has to be called by name.
void TestMeasTrace::init()
{
    CTraceWorkerTest::init();
}

// The legacy bus is cleaned before the simulated VISA sensors. CTraceWorkerTest has no cleanup()
// of its own, so the call goes to the class above it.
void TestMeasTrace::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

void TestMeasTrace::peers_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<bool>("bPulse"); // the sensor analyses pulses
    QTest::newRow("VISA") << "ZRM18S" << "100937" << true;
    QTest::newRow("frequency-selective") << "FQX6" << "100200" << false;
    QTest::newRow("simulated") << "ZRM-Z00" << "1" << true;
    QTest::newRow("legacy") << "ZRM-Z81" << "130001" << true;
}

void TestMeasTrace::peers()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    QFETCH(bool, bPulse);
    // The legacy sensor has to be plugged into its bus before the worker looks for it; the other
    // three rows need nothing here.
    if (sType == QLatin1String("ZRM-Z81")) {
        m_cBus.plug("ZRM-Z81", sSerial.toStdString());
    }
    CDeviceVisa cDevice;
    select(cDevice, sType, sSerial);
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(500);
    // Requested for each sensor, also the frequency-selective one, so an invalid pulse result
    // there comes from the sensor and not from the configuration.
    cConfig.bPulseAnalysis = true;
    CFqxSettings cFqx;
    cMeas.SetupTrace(cConfig, 0, &cFqx);
    cMeas.startRun();
    // Ends early if the run finishes by itself, so that a failed connection shows at once as "no
    // trace" and not after 20 s.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1 || cMeas.isFinished(); }, 20000));
    Trace cTrace;
    QVERIFY2(cTrace.take(cMeas), "no trace");
    QCOMPARE(cTrace.pData->iPoints, 500);
    QCOMPARE(cTrace.dTime, cTrace.pData->dTime);
    QCOMPARE(cSpies.cApplied.size(), 1);
    // The pulse results of the record reach the mailbox as the chart takes them.
    QCOMPARE(cTrace.cPulse.bValid, bPulse);
    if (bPulse) {
        QCOMPARE(cTrace.cPulse.dPulsePeriod, cTrace.pData->dPulsePeriod);
        QCOMPARE(cTrace.cPulse.dPulseDuration, cTrace.pData->dPulseWidth);
        // The two structures name this value differently: the record's fall overshoot is the
        // mailbox's fall undershoot.
        QCOMPARE(cTrace.cPulse.dFallUndershoot, cTrace.pData->dFallOvershoot);
    }
    // The frequency-selective sensor's read-back comes with its trace.
    QCOMPARE(cTrace.cFqx.valid, sType == QLatin1String("FQX6"));
    // The first trace was taken above, and a second one shows that the run goes on by itself in
    // mode 2.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 2; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCOMPARE(cSpies.cErrors.size(), 0);
    QVERIFY(!cDevice.CheckConnected());
}

// Each row gives one code and its effect. bEnds tells whether the run finishes without stop(). The
// three counts are for the scripted code alone; codes() adds the good trace that follows it.
void TestMeasTrace::codes_data()
{
    QTest::addColumn<int>("iCode");
    QTest::addColumn<int>("iPoints");
    QTest::addColumn<bool>("bEnds");
    QTest::addColumn<int>("iErrors");
    QTest::addColumn<int>("iNoTrigger");
    QTest::addColumn<int>("iData");
    QTest::addColumn<QString>("sError");

    const QString sNone;
    QTest::newRow("0") << 0 << 500 << false << 0 << 0 << 1 << sNone;
    // A short trace is reported as an error and not passed on, yet the run continues. This is the
    // one row with an error text, since the worker itself writes it; the scripted acquire() sets
    // none for the other codes.
    QTest::newRow("0 with 499 of 500") << 0 << 499 << false << 1 << 0 << 0
                                       << "Invalid number of data points received from sensor.\nRequested 500, Received 499";
    // Codes 1, 7 and -1 report one error and end the run.
    QTest::newRow("1") << 1 << 0 << true << 1 << 0 << 0 << sNone;
    QTest::newRow("7") << 7 << 0 << true << 1 << 0 << 0 << sNone;
    QTest::newRow("-1") << -1 << 0 << true << 1 << 0 << 0 << sNone;
    // Codes 2 and 5 also report one error, but the next trace is still measured.
    QTest::newRow("2") << 2 << 0 << false << 1 << 0 << 0 << sNone;
    QTest::newRow("5") << 5 << 0 << false << 1 << 0 << 0 << sNone;
    // A missing trigger has its own signal and is no error. Codes 4 and 6 below pass without any
    // signal.
    QTest::newRow("3") << 3 << 0 << false << 0 << 1 << 0 << sNone;
    QTest::newRow("4") << 4 << 0 << false << 0 << 0 << 0 << sNone;
    QTest::newRow("6") << 6 << 0 << false << 0 << 0 << 0 << sNone;
}

void TestMeasTrace::codes()
{
    QFETCH(int, iCode);
    QFETCH(int, iPoints);
    QFETCH(bool, bEnds);
    QFETCH(int, iErrors);
    QFETCH(int, iNoTrigger);
    QFETCH(int, iData);
    QFETCH(QString, sError);
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM-Z00"), QStringLiteral("1"));
    CScriptedTrace cMeas(nullptr, &cDevice);
    // The code, then a good trace that shows the run went on.
    cMeas.cSteps = { { iCode, iPoints }, { 0, 500 } };
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(500);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    if (bEnds) {
        QVERIFY(finished(cMeas));
    } else {
        Trace cTrace;
        // iCalls rises as the second call begins, before its trace is handed over, so the signals
        // are counted only after the run has finished. Each poll also empties the mailbox.
        QVERIFY(QTest::qWaitFor([&]() { cTrace.take(cMeas); return cMeas.iCalls >= 2; }, 20000));
        cMeas.stop();
        QVERIFY(finished(cMeas));
    }
    // Delivers the signals that the worker queued before it ended.
    QCoreApplication::processEvents();
    QCOMPARE(cSpies.cErrors.size(), iErrors);
    QCOMPARE(cSpies.cNoTrigger.size(), iNoTrigger);
    // A run that goes on adds the good trace of the second step: code 3 gives 0 + 1 = 1, code 0
    // gives 1 + 1 = 2, and code 1, which ends the run, gives 0.
    QCOMPARE(cSpies.cData.size(), iData + (bEnds ? 0 : 1));
    if (iNoTrigger > 0)
        QCOMPARE(cSpies.cNoTrigger.first().at(0).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));
    // A start value that getError() has to overwrite even when there is no error text.
    QString sText = QStringLiteral("untouched");
    cMeas.getError(sText);
    QCOMPARE(sText, sError);
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasTrace::singleModeOneTracePerArmAndConfiguration()
{
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM-Z00"), QStringLiteral("1"));
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // Mode 3 is the single mode; the default of config(), 2, measures continuously.
    CDeviceZrmZ::TrcConfig cConfig = config(200, 3);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    Trace cTrace;
    // Waits for exactly iCount signals, so a surplus trace makes the wait fail, and then empties
    // the mailbox for the next step.
    const auto traceFollows = [&](int iCount) {
        return QTest::qWaitFor([&]() { return cSpies.cData.size() == iCount; }, 20000) && cTrace.take(cMeas);
    };
    QVERIFY(traceFollows(1));
    // Many passes later no second trace was measured.
    QTest::qWait(50);
    QCOMPARE(cSpies.cData.size(), 1);
    QVERIFY(!cTrace.take(cMeas));
    // Arms the worker for one more trace.
    cMeas.trigger();
    QVERIFY(traceFollows(2));
    QTest::qWait(50);
    QCOMPARE(cSpies.cData.size(), 2);
    // The same configuration handed over again arms it too, although no value has changed.
    cMeas.SetupTrace(cConfig, 0, nullptr);
    QVERIFY(traceFollows(3));
    QTest::qWait(50);
    QCOMPARE(cSpies.cData.size(), 3);
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasTrace::configurationAbandonsATriggerWait()
{
    // The wait for a trigger lasts 12 s of real time at most, far longer than
    // the test takes to hand over the next configuration on a loaded machine.
    CClock::setScale(0.1);
    set(s_pszUsb, QStringLiteral("trace.trigger = never"));
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    cDevice.SetDefaultMeasTimeout(120.0);
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(200);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    // settings_applied comes before the measurement, so it marks the point after which the device
    // starts to wait for its trigger.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cApplied.size() == 1; }, 20000));
    // The device waits for a trigger; the new configuration cuts the wait short.
    QTest::qWait(20);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cApplied.size() == 2; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    // An abandoned wait is neither an error nor a missing trigger, and it leaves no trace.
    QCOMPARE(cSpies.cErrors.size(), 0);
    QCOMPARE(cSpies.cNoTrigger.size(), 0);
    QCOMPARE(cSpies.cData.size(), 0);
}

void TestMeasTrace::triggerChangeNeedsMoreThanAThousandth()
{
    // The sensor keeps 0 dBm as its level and both limits.
    set(s_pszUsb, QStringLiteral("answer TRIG:LEV? = 0.001"));
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // The requested levels are compared with the 0 dBm the sensor keeps (0.001 W is 1 mW). A
    // difference of 0.001 is not reported, 0.0011 is, so the limit itself still counts as equal;
    // -0.0011 shows that the sign does not matter.
    const struct
    {
        double dLevel;
        bool bReported;
    } acSteps[] = { { 0.0, false }, { 0.0011, true }, { 0.001, false }, { -0.0011, true } };
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    cConfig.dTrigLevel = acSteps[0].dLevel;
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    Trace cTrace;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            cConfig.dTrigLevel = acSteps[i].dLevel;
            cMeas.SetupTrace(cConfig, 0, nullptr);
        }
        // The spy counts over the whole run, so each step looks only at what it adds.
        const int iBefore = cSpies.cTriggerChanged.size();
        // Takes traces while it waits, so that the mailbox does not stay full. The check that
        // follows relies on trigger_changed being sent no later than settings_applied.
        QVERIFY(QTest::qWaitFor([&]() { cTrace.take(cMeas); return cSpies.cApplied.size() == i + 1; }, 20000));
        QCOMPARE(cSpies.cTriggerChanged.size() - iBefore, acSteps[i].bReported ? 1 : 0);
    }
    // The signal carries what the sensor kept, its level and both limits, and not the -0.0011 that
    // was requested.
    const QList<QVariant> lstLast = cSpies.cTriggerChanged.last();
    QCOMPARE(lstLast.at(0).toDouble(), 0.0);
    QCOMPARE(lstLast.at(1).toDouble(), 0.0);
    QCOMPARE(lstLast.at(2).toDouble(), 0.0);
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasTrace::requestsBeforeTheStartAreDropped()
{
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM-Z00"), QStringLiteral("1"));
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    // Of the calls made before startRun() only the configuration survives; the requests for
    // zeroing, adjustment and a trigger are dropped.
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.zero();
    cMeas.RequestAutoSet();
    cMeas.trigger();
    cMeas.startRun();
    Trace cTrace;
    // The first trace that can be taken ends the wait; it proves that the configuration was kept.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 2 || (cSpies.cData.size() == 1 && cTrace.take(cMeas)); },
                            20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cSpies.cZeroBegin.size(), 0);
    QCOMPARE(cSpies.cAutoSet.size(), 0);
    QCOMPARE(cSpies.cAutoSetFailed.size(), 0);
}

void TestMeasTrace::pauseBeforeEachTrace()
{
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasTrace cMeas(nullptr, &cDevice);
    // The program clock when each trace arrives.
    QVector<quint64> cArrivals;
    // Guards cArrivals, which the worker's thread fills while the test polls its size.
    QMutex cArrivalMutex;
    // The direct connection runs the lambda in the emitting thread, so the time is that of the
    // signal itself and not of its later delivery to the test.
    QObject::connect(&cMeas, &CMeasTrace::data_available, &cMeas, [&]() {
        QMutexLocker cLock(&cArrivalMutex);
        cArrivals << CClock::nowNs();
    }, Qt::DirectConnection);
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    cMeas.SetupTrace(cConfig, 200, nullptr);
    cMeas.startRun();
    Trace cTrace;
    QVERIFY(QTest::qWaitFor([&]() {
        cTrace.take(cMeas);
        QMutexLocker cLock(&cArrivalMutex);
        return cArrivals.size() >= 3;
    }, 20000));
    cMeas.stop();
    // With the worker finished nothing is appended any more, so the arrivals are read below
    // without the lock.
    QVERIFY(finished(cMeas));
    // Each trace waits 200 ms after the pass that decided to measure, which
    // follows the 25 ms sleep of the pass before.
    for (int i = 1; i < cArrivals.size(); ++i)
        QVERIFY2(cArrivals[i] - cArrivals[i - 1] >= 225000000ull, qPrintable(QString::number(cArrivals[i] - cArrivals[i - 1])));
}

// Halves are rounded away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
void TestMeasTrace::round_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("dRounded");
    QTest::newRow("2.5") << 2.5 << 3.0;
    QTest::newRow("-2.5") << -2.5 << -3.0;
    // A result of -0.0 would pass as well, since the comparison does not tell the two zeros apart.
    QTest::newRow("-0.4") << -0.4 << 0.0;
    QTest::newRow("2.49") << 2.49 << 2.0;
    QTest::newRow("-7.6") << -7.6 << -8.0;
}

void TestMeasTrace::round()
{
    QFETCH(double, x);
    QFETCH(double, dRounded);
    QCOMPARE(CMeasTrace::_round(x), dRounded);
}

// The expected codes of AutoAdjust(): 1 for a stable frequency, 2 for usable levels without one, 3
// for CW, 4 for noise and 0 for a failure. The keys of a row are set on top of the pulse train
// that adjustment() prepares. The log line shows which branch was reached, as several branches
// share a code.
void TestMeasTrace::adjustment_data()
{
    QTest::addColumn<QStringList>("lstKeys");
    QTest::addColumn<int>("iCode");
    QTest::addColumn<int>("iErrors");
    QTest::addColumn<QString>("sLogged");

    const QStringList lstTrain = { "trace.period = 1e-4" };
    QTest::newRow("10 kHz train") << lstTrain << 1 << 0 << "FFT frequency peak is stable.";
    QTest::newRow("CW") << QStringList({ "trace.signal = cw" }) << 3 << 0 << "Signal identified as CW.";
    QTest::newRow("noise") << QStringList({ "trace.signal = cw", "trace.level = 1e-9" }) << 4 << 0
                           << "Signal identified as noise.";
    // One pulse of 1 us in each trace: a high peak, a mean below -30 dBm.
    QTest::newRow("short pulse") << QStringList({ "trace.period = 1", "trace.duty = 1e-6", "trace.level = 3e-5",
                                                  "trace.base = 1e-10" })
                                 << 4 << 0 << "Signal identified as noise.";
    // The periods of 40 us and 70 us alternate between 25 kHz and about 14.3 kHz, so no single
    // frequency settles.
    QTest::newRow("changing period") << QStringList({ "trace.period = 4e-5,7e-5" }) << 2 << 0
                                     << "No stable frequency found but level range is OK.";
    // The number in trace.setupfail picks the set-up that is refused, counted from 1. Failures in
    // the level search are only logged; a set-up refused from the FFT passes on also sends
    // meas_error, hence the 1 in the error column of the later rows.
    QTest::newRow("level search set-up refused") << (lstTrain + QStringList({ "trace.setupfail = 1" })) << 0 << 0
                                                 << "Trace setup failed.";
    QTest::newRow("level search measurement fails") << (lstTrain + QStringList({ "trace.datafail = 1" })) << 0 << 0
                                                    << "Trace measurement failed.";
    // Three level traces, then the FFT passes.
    QTest::newRow("later FFT set-up refused") << (lstTrain + QStringList({ "trace.setupfail = 5" })) << 2 << 1
                                              << "No stable frequency found but level range is OK.";
    // Set-up 4 is the first FFT pass after the three level traces. Without any finished pass the
    // result is noise, while a refusal one pass later, at 5, still gives code 2.
    QTest::newRow("first FFT set-up refused") << (lstTrain + QStringList({ "trace.setupfail = 4" })) << 4 << 1
                                              << "Giving up. Signal might be noise...";
    // Set-up 6 is the final analysis, after two FFT passes. Its 0.195122 ms hold two periods of
    // 10.25 kHz, the frequency found for the 10 kHz train.
    QTest::newRow("final set-up refused") << (lstTrain + QStringList({ "trace.setupfail = 6" })) << 0 << 1
                                          << "[0.195122 ms, 512 points, Final analysis] Acquiring trace...";
}

void TestMeasTrace::adjustment()
{
    QFETCH(QStringList, lstKeys);
    QFETCH(int, iCode);
    QFETCH(int, iErrors);
    QFETCH(QString, sLogged);
    // The period of 0 is a start value; rows with a period of their own replace it through the
    // keys below.
    pulseTrain(s_pszUsb, QStringLiteral("0"));
    for (const QString& sKey : lstKeys)
        set(s_pszUsb, sKey);
    CDeviceVisa cDevice;
    // AutoAdjust() is called directly in the test's thread, without a run, so the test has to
    // connect the device itself and disconnect it at the end.
    QVERIFY(connect(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    CMeasTrace cMeas(nullptr, &cDevice);
    // A plain spy is enough here, since the signal is sent in the test's own thread.
    QSignalSpy cErrors(&cMeas, &CMeasTrace::meas_error);
    CDeviceZrmZ::TrcConfig cConfig = config();
    cMeas.SetupTrace(cConfig, 0, nullptr);
    // Empties the log, so that the search below sees only lines of the adjustment.
    m_cLog.take();
    CMeasTrace::AutoSetConfig cResult;
    // Set to a value other than 0, so that a drop-out time reset by the adjustment differs from
    // one left untouched.
    cResult.dDropoutTime = 1.0;
    const int iResult = cMeas.AutoAdjust(cResult);
    const QString sLog = m_cLog.take().join('\n');
    QVERIFY2(sLog.contains(sLogged), qPrintable(sLog));
    QCOMPARE(iResult, iCode);
    QCOMPARE(cErrors.size(), iErrors);
    QString sText;
    cMeas.getError(sText);
    QCOMPARE(sText, iErrors > 0 ? QStringLiteral("Failed to setup trace (free running).\n") : QString());
    if (iCode != 1 && iCode != 2)
        QCOMPARE(cResult.dDropoutTime, 0.0);
    if (iCode == 1) {
        // The trace time covers two periods, so 0.195122 ms gives 10250 Hz, 250 Hz off the 10 kHz
        // of the train and within the limit.
        const double dFrequency = 2.0 / cResult.dTraceTime;
        QVERIFY2(qAbs(dFrequency - 1e4) < 500.0, qPrintable(QString::number(dFrequency)));
        QCOMPARE(cResult.dLevelMin, -50.0);
        QCOMPARE(cResult.dLevelMax, 10.0);
        QCOMPARE(cResult.dTrigLevel, -8.0);
        // A quarter of each period at the top: 0.8 of the 75 us between the pulses.
        QVERIFY2(qAbs(cResult.dDropoutTime - 60e-6) < 5e-6, qPrintable(QString::number(cResult.dDropoutTime)));
    }
    if (iCode == 2) {
        // Without a stable frequency the trace time is only bounded: two periods at 100 kHz are 20
        // us, two at 1 kHz are 2 ms.
        QVERIFY(cResult.dTraceTime >= 2.0 / 1e5 && cResult.dTraceTime <= 2.0 / 1e3);
        QCOMPARE(cResult.dDropoutTime >= 0.0, true);
    }
    cDevice.device_disconnect();
}

void TestMeasTrace::adjustmentThroughTheLoop()
{
    pulseTrain(s_pszUsb, QStringLiteral("1e-4"));
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    cConfig.dOffset = 10.0;
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    // A configuration waiting when the adjustment starts is dropped. The worker
    // is held in its pause between two passes while both requests are made, so
    // that the next pass sees them together.
    CClock::setManual(true);
    // With the clock stopped the worker cannot leave its pause, so once one sleeper is seen both
    // requests and the emptying of the mailbox fall between the same two passes.
    QVERIFY(CClock::waitForSleepers(1, 20000));
    cMeas.RequestAutoSet();
    cMeas.SetupTrace(cConfig, 0, nullptr);
    Trace cTrace;
    QVERIFY(cTrace.take(cMeas));
    CClock::setManual(false);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cAutoSet.size() == 1; }, 20000));
    // After it nothing is measured until the next configuration.
    QTest::qWait(50);
    QCOMPARE(cSpies.cData.size(), 1);
    QCOMPARE(cSpies.cApplied.size(), 1);
    // The arguments in order: lowest and highest level, trigger level, trace time, whether the
    // signal is CW, and drop-out time.
    const QList<QVariant> lstArgs = cSpies.cAutoSet.first();
    // The levels without the offset, the trigger with it.
    QCOMPARE(lstArgs.at(0).toDouble(), -50.0);
    QCOMPARE(lstArgs.at(1).toDouble(), 10.0);
    // The -8 dBm that adjustment() finds for this signal plus the offset of 10 dB.
    QCOMPARE(lstArgs.at(2).toDouble(), 2.0);
    QVERIFY(qAbs(2.0 / lstArgs.at(3).toDouble() - 1e4) < 500.0);
    QCOMPARE(lstArgs.at(4).toBool(), false);
    QVERIFY(lstArgs.at(5).toDouble() > 0.0);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 2; }, 20000));
    // CW: the fixed values.
    set(s_pszUsb, QStringLiteral("trace.signal = cw"));
    cMeas.RequestAutoSet();
    QVERIFY(cTrace.take(cMeas));
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cAutoSet.size() == 2; }, 20000));
    QCOMPARE(cSpies.cAutoSet.last(), QList<QVariant>({ -80.0, 20.0, -10.0, 0.001, true, 0.0 }));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCOMPARE(cSpies.cAutoSetFailed.size(), 0);
}

void TestMeasTrace::failedAdjustmentEndsTheRun()
{
    pulseTrain(s_pszUsb, QStringLiteral("1e-4"));
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    // The first probe set-up is refused.
    set(s_pszUsb, QStringLiteral("trace.setupfail = 1"));
    m_cLog.take();
    cMeas.RequestAutoSet();
    Trace cTrace;
    QVERIFY(cTrace.take(cMeas));
    // The run ends without a stop(), which separates a failed adjustment from one that finds only
    // CW or noise levels to use.
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cSpies.cAutoSetFailed.size(), 1);
    QCOMPARE(cSpies.cAutoSet.size(), 0);
    QVERIFY(m_cLog.take().join('\n').contains(QLatin1String("Trace setup failed.")));
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasTrace::stopDuringAnAdjustmentReturnsAtOnce()
{
    pulseTrain(s_pszUsb, QStringLiteral("1e-4"));
    // Each probe takes a while of the sensor's time.
    set(s_pszUsb, QStringLiteral("trace.meastime = 0.02"));
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    cDevice.SetDefaultMeasTimeout(120.0);
    CMeasTrace cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = config(100);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    cMeas.startRun();
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    m_cLog.take();
    cMeas.RequestAutoSet();
    Trace cTrace;
    QVERIFY(cTrace.take(cMeas));
    // Reading the log empties it, so the lines are collected here for the search and for the
    // message at the end.
    QString sSeen;
    QVERIFY(QTest::qWaitFor([&]() {
        sSeen += m_cLog.take().join('\n');
        return sSeen.contains(QLatin1String("Level Analysis"));
    }, 20000));
    // None of the three calls may wait for the adjustment in progress: together they have to
    // return within 100 ms.
    QElapsedTimer cTimer;
    cTimer.start();
    cMeas.stop();
    QString sText;
    cMeas.getError(sText);
    cMeas.SetupTrace(cConfig, 0, nullptr);
    QVERIFY(cTimer.elapsed() < 100);
    // The stop acts after the adjustment, which ends with its result.
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    QVERIFY2(cSpies.cAutoSet.size() == 1, qPrintable(sSeen + m_cLog.take().join('\n')));
}

// A QCoreApplication is enough, as no window is opened; its event loop delivers the workers'
// queued signals. The moc file is included below because the test class is declared in this source
// file.
QTEST_GUILESS_MAIN(TestMeasTrace)
#include "tst_meastrace.moc"
