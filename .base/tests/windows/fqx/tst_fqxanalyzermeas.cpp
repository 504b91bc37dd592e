// The I/Q analyzer worker against the simulated frequency-selective sensor:
// one capture per taken result, captures without trigger that keep the run
// going, a new configuration during a waiting capture, the trigger level the
// sensor corrected, and a refused set-up.
#include "CFQXAnalyzerMeas.h"
#include "CQueuedSignalSpy.h"
#include "CTriggerLevelCheck.h"
#include "FqxMeasTest.h"

#include <cmath>

namespace {

// With the analyzer's own signals.
struct Spies : CMeasSpies
{
    // The two extra spies listen to the same worker as the base spies. In each test the worker is
    // declared before them, so it is destroyed after them.
    explicit Spies(CFQXAnalyzerMeas& cMeas)
        : CMeasSpies(cMeas), cNoTrigger(&cMeas, &CFQXAnalyzerMeas::no_trigger),
          cTrigger(&cMeas, &CFQXAnalyzerMeas::trigger_changed)
    {
    }
    CQueuedSignalSpy cNoTrigger, cTrigger;
};

// A normal-mode capture on the internal trigger at -20 dBm.
FqxSigCheckConfig analyzerConfig()
{
    // Fields left unset keep the defaults of FqxSigCheckConfig. The first test sees their effect
    // together with these: source 0 reaches the sensor as TRIG:SOUR INT, the untouched slope as
    // TRIG:SLOP POS and the hysteresis as TRIG:HYST 0.1.
    FqxSigCheckConfig cConfig;
    cConfig.frequency = 1e9;
    cConfig.recordLength = 1024;
    cConfig.iqData = true;
    cConfig.triggerEnabled = true;
    cConfig.triggerMode = 2;
    cConfig.triggerSource = 0;
    cConfig.triggerLevel = -20.0;
    cConfig.triggerHysteresis = 0.1;
    return cConfig;
}

// Converts dBm to the watts in which the simulated sensor takes its limits: -20 dBm gives 10^((-20
// - 30) / 10) = 1e-5 W. The 15 digits matter, because correctedTriggerLevel compares to 1e-6 dB,
// finer than the six digits QString::number writes by default.
QString watts(double dDbm)
{
    return QString::number(std::pow(10.0, (dDbm - 30.0) / 10.0), 'g', 15);
}

} // namespace

class TestFqxAnalyzerMeas : public CFqxMeasTest
{
    Q_OBJECT

private slots:
    void oneCapturePerTakenResult();
    void noTriggerKeepsTheRunGoing();
    void newConfigurationEndsTheWaitAndIsAppliedNext();
    void correctedTriggerLevel_data();
    void correctedTriggerLevel();
    void movedLimitsCount();
    void refusedSetupEndsTheRun();
    void failedCaptureEndsTheRun();

private:
    // Sets the worker up and starts its run.
    static void start(CFQXAnalyzerMeas& cMeas, FqxSigCheckConfig cConfig = analyzerConfig())
    {
        cMeas.SetupSignalAnalyzer(cConfig, 0, nullptr);
        cMeas.startRun();
    }
    // Reading the transcript also empties it, so each call counts only the captures since the last
    // one. Take a copy of the commands first if other lines of them are needed.
    int captures() { return commands(s_pszFqx).filter(QStringLiteral("SENS:TRAC:IQ:DATA?")).size(); }
};

void TestFqxAnalyzerMeas::oneCapturePerTakenResult()
{
    CFqxDevice cDevice;
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // Drops what was sent before the run, so that the list read below holds this run's commands
    // only.
    commands(s_pszFqx);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 1, 10000);
    const QStringList lstSetup = commands(s_pszFqx);
    for (const char* pszCommand : {"TRIG:SOUR INT", "TRIG:SLOP POS", "TRIG:HYST 0.1", "SENS:TRAC:IQ:DATA:FORM IQP",
                                   "SENS:TRAC:IQ:RLEN 1024"})
        QVERIFY2(lstSetup.contains(QLatin1String(pszCommand)), pszCommand);
    // The set-up and the first capture come from one reading of the transcript; a second reading
    // here would find neither.
    QCOMPARE(lstSetup.filter(QStringLiteral("SENS:TRAC:IQ:DATA?")).size(), 1);

    // Passes of 25 ms go by without a capture while the result waits.
    CClock::setScale(1.0);
    // At full scale 150 ms leave room for about six passes of 25 ms. At the usual small scale the
    // pause would not show passes of a known length.
    QTest::qWait(150);
    QCOMPARE(captures(), 0);
    QCOMPARE(cSpies.cData.count(), 1);
    CClock::setScale(0.001);

    FqxSigCheckData cData;
    CFqxMeasData cState;
    // A start value that no capture delivers, so the comparison below shows that getData wrote the
    // time.
    double dTime = -1.0;
    QVERIFY(cMeas.getData(cData, cState, &dTime));
    QCOMPARE(cData.iqSamples.size(), 1024);
    QCOMPARE(cData.sampleRate, 1e6);
    QVERIFY(cState.valid);
    QCOMPARE(dTime, cData.timestamp);
    // The first getData emptied the mailbox, so a second one finds nothing. Taking the result is
    // also what lets the next capture start, which the wait below relies on.
    QVERIFY(!cMeas.getData(cData, cState, &dTime));
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 2, 10000);
    stopAndJoin(cMeas, cSpies);
    QCOMPARE(cSpies.cErrors.count(), 0);
    // Two captures but one set-up: the configuration is applied when it is new, not again for each
    // capture.
    QCOMPARE(cSpies.cApplied.count(), 1);
    QCOMPARE(cSpies.cNoTrigger.count(), 0);
}

void TestFqxAnalyzerMeas::noTriggerKeepsTheRunGoing()
{
    set(s_pszFqx, "iq.meastime = never");
    CFqxDevice cDevice;
    // A short time-out, because the simulated trigger never comes and each wait has to run out
    // before no_trigger is sent.
    cDevice.SetDefaultMeasTimeout(1.0);
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    FqxSigCheckConfig cConfig = analyzerConfig();
    cMeas.SetupSignalAnalyzer(cConfig, 0, nullptr);
    // Taken before the run starts, as the lower bound for the time that the signal carries.
    const QDateTime cBefore = QDateTime::currentDateTime();
    cMeas.startRun();
    // A second signal can only come from a further capture, so two of them show that the first one
    // did not end the run.
    QTRY_VERIFY_WITH_TIMEOUT(cSpies.cNoTrigger.count() >= 2, 20000);
    QVERIFY(cMeas.isRunning());
    const QDateTime cArmed = cSpies.cNoTrigger.at(0).at(0).toDateTime();
    QVERIFY2(cArmed.isValid() && cArmed >= cBefore.addSecs(-1), qPrintable(cArmed.toString(Qt::ISODateWithMs)));
    QVERIFY(m_cLog.take().contains(QStringLiteral("No trigger occured.")));
    // The text must be replaced by an empty one. Starting from an empty string would not show that
    // getError wrote anything.
    QString sError = QStringLiteral("unset");
    cMeas.getError(sError);
    QVERIFY(sError.isEmpty());
    stopAndJoin(cMeas, cSpies);
    QCOMPARE(cSpies.cErrors.count(), 0);
    QCOMPARE(cSpies.cData.count(), 0);
}

void TestFqxAnalyzerMeas::newConfigurationEndsTheWaitAndIsAppliedNext()
{
    set(s_pszFqx, "iq.meastime = never");
    // The scale stretches the wait enough to interrupt it: 120 s at 0.01 last about 1.2 s, against
    // 0.12 s at 0.001. If the time-out ran out first, no_trigger would be sent and the last check
    // would fail.
    CClock::setScale(0.01);
    CFqxDevice cDevice;
    cDevice.SetDefaultMeasTimeout(120.0);
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    FqxSigCheckConfig cConfig = analyzerConfig();
    start(cMeas, cConfig);
    // The set-up has to be applied first and the 20 ms let the capture begin. Only then does the
    // new configuration meet a waiting capture instead of replacing one that was not yet used.
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    QTest::qWait(20);
    // Empties the transcript, so the commands found later belong to the second set-up.
    commands(s_pszFqx);
    cConfig.frequency = 2e9;
    // Slope 0 is the negative edge and reaches the sensor as TRIG:SLOP NEG; the default used
    // before gives POS.
    cConfig.triggerSlope = 0;
    cMeas.SetupSignalAnalyzer(cConfig, 0, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 2, 10000);
    const QStringList lstAgain = commands(s_pszFqx);
    QVERIFY2(lstAgain.contains(QStringLiteral("SENS:FREQ 2e+09")), qPrintable(lstAgain.join(" | ")));
    QVERIFY2(lstAgain.contains(QStringLiteral("TRIG:SLOP NEG")), qPrintable(lstAgain.join(" | ")));
    QVERIFY(cMeas.isRunning());
    stopAndJoin(cMeas, cSpies);
    // The wait that was cut short reports nothing.
    QCOMPARE(cSpies.cErrors.count(), 0);
    QCOMPARE(cSpies.cData.count(), 0);
    QCOMPARE(cSpies.cNoTrigger.count(), 0);
}

void TestFqxAnalyzerMeas::correctedTriggerLevel_data()
{
    QTest::addColumn<double>("dHighest"); // dBm, the sensor's upper trigger limit
    QTest::addColumn<bool>("bChanged");

    // The configured level is -20 dBm and the upper limit caps it. A cap of -20.0009 moves it by
    // 0.0009 dB, which is not reported; -20.0011 moves it by 0.0011 dB, which is beyond the 0.001
    // dB allowed.
    QTest::newRow("within the limits") << 23.0 << false;
    QTest::newRow("kept within 0.001 dB") << -20.0009 << false;
    QTest::newRow("corrected by 0.0011 dB") << -20.0011 << true;
    QTest::newRow("corrected by 5 dB") << -25.0 << true;
}

void TestFqxAnalyzerMeas::correctedTriggerLevel()
{
    QFETCH(double, dHighest);
    QFETCH(bool, bChanged);

    set(s_pszFqx, "trigger.max = " + watts(dHighest));
    CFqxDevice cDevice;
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    QCOMPARE(cSpies.cTrigger.count(), bChanged ? 1 : 0);
    if (bChanged) {
        // The signal carries the level now in force, then the lower and the upper limit, all in
        // dBm. A capped level equals the upper limit, so the first and third values agree; the
        // lower limit stays at -40 dBm.
        const QList<QVariant> lstArgs = cSpies.cTrigger.at(0);
        QVERIFY(qAbs(lstArgs.at(0).toDouble() - dHighest) < 1e-6);
        QVERIFY(qAbs(lstArgs.at(1).toDouble() - -40.0) < 1e-6);
        QVERIFY(qAbs(lstArgs.at(2).toDouble() - dHighest) < 1e-6);
    }
    // The level is logged once per set-up, whether it was corrected or not.
    QVERIFY(m_cLog.take().filter(QStringLiteral("Current sensor trigger level is")).size() == 1);
    stopAndJoin(cMeas, cSpies);
    QCOMPARE(cSpies.cErrors.count(), 0);
}

void TestFqxAnalyzerMeas::movedLimitsCount()
{
    // The sensor's limits read before and after a set-up, as the worker does.
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    const struct
    {
        // A limit counts as moved beyond 0.001 dB. From -40 dBm, -40.0005 is off by 0.0005 dB and
        // is ignored, while -40.002 is off by 0.002 dB; 22.99 against 23 dBm is off by 0.01 dB.
        const char* pszKey;
        double dDbm;
        bool bChanged;
    } acCases[] = {
        {"trigger.min", -40.0005, false},
        {"trigger.min", -40.002, true},
        {"trigger.max", 22.99, true},
    };
    // Each pass first puts both limits back, to 1e-7 W (-40 dBm) and 23 dBm, so that a limit moved
    // by one case does not count in the next.
    for (const auto& cCase : acCases) {
        set(s_pszFqx, QStringLiteral("trigger.min = 1e-7"));
        set(s_pszFqx, QStringLiteral("trigger.max = %1").arg(watts(23.0)));
        CTriggerLevelCheck cCheck;
        // The reference has to be noted before the limit moves; compare then reads the sensor
        // again and measures against it.
        cCheck.note(cDevice, -30.0); // the level the sensor holds
        set(s_pszFqx, QStringLiteral("%1 = %2").arg(QLatin1String(cCase.pszKey), watts(cCase.dDbm)));
        double adNow[3] = {0.0, 0.0, 0.0};
        // Starts as the opposite of what is expected, so the check passes only if compare sets it.
        bool bChanged = !cCase.bChanged;
        QVERIFY(cCheck.compare(cDevice, adNow, bChanged));
        QVERIFY2(bChanged == cCase.bChanged, cCase.pszKey);
    }
    QVERIFY(cDevice.device_disconnect());
    // Values that cannot be read are no change.
    CTriggerLevelCheck cCheck;
    double adNow[3] = {1.0, 1.0, 1.0};
    bool bChanged = true;
    QVERIFY(!cCheck.compare(cDevice, adNow, bChanged));
    QVERIFY(!bChanged);
}

void TestFqxAnalyzerMeas::refusedSetupEndsTheRun()
{
    CFqxDevice cDevice;
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    FqxSigCheckConfig cConfig = analyzerConfig();
    cConfig.frequency = 1.0; // below the sensor's range
    commands(s_pszFqx);
    start(cMeas, cConfig);
    // The run ends by itself, without a stop from the test. The refusal comes before the
    // configuration counts as applied, hence one error and neither an applied signal nor data.
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 10000);
    QCOMPARE(cSpies.cErrors.count(), 1);
    QCOMPARE(cSpies.cApplied.count(), 0);
    QCOMPARE(cSpies.cData.count(), 0);
    QCOMPARE(cSpies.cTrigger.count(), 0);
    const QStringList lstRun = commands(s_pszFqx);
    QVERIFY(lstRun.filter(QStringLiteral("IQ:DATA?")).isEmpty());
    // Even a run that never captured sends the abort.
    QVERIFY2(lstRun.contains(QStringLiteral("ABOR")), qPrintable(lstRun.join(" | ")));
    QVERIFY(m_cLog.takeErrors().join('\n').contains(QStringLiteral("Frequency out of range")));
}

void TestFqxAnalyzerMeas::failedCaptureEndsTheRun()
{
    set(s_pszFqx, "block [SENSe]:TRACe:IQ:DATA? = bytes:\\x00\\x00\\x80\\x3f");
    CFqxDevice cDevice;
    CFQXAnalyzerMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // The set-up succeeds here. The fault replaces only the reply to the data query, with four
    // bytes where 1024 I/Q samples are due, so the error comes from the capture.
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 10000);
    QCOMPARE(cSpies.cErrors.count(), 1);
    QCOMPARE(cSpies.cData.count(), 0);
    QVERIFY(m_cLog.takeErrors().join('\n').contains(QStringLiteral("Binary data block has invalid length.")));
}

// The spies receive queued signals, so the test needs a Qt event loop but no windows.
QTEST_GUILESS_MAIN(TestFqxAnalyzerMeas)
#include "tst_fqxanalyzermeas.moc"
