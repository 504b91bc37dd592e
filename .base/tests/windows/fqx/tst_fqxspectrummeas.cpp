// The signal-check spectrum worker against the simulated frequency-selective
// sensor: the capture's result codes and what each does to the run, a new
// configuration during a waiting capture, and the one-place mailbox.
#include "CFQXSpectrumMeas.h"
#include "FqxMeasTest.h"

#include <algorithm>
#include <cmath>

namespace {

// No trigger fields are set, unlike in the analyzer's test. The record length of 512 is also the
// number of spectrum bins that the tests expect.
FqxSigCheckConfig spectrumConfig()
{
    FqxSigCheckConfig cConfig;
    cConfig.frequency = 1e9;
    cConfig.recordLength = 512;
    return cConfig;
}

} // namespace

class TestFqxSpectrumMeas : public CFqxMeasTest
{
    Q_OBJECT

private slots:
    void resultCodes_data();
    void resultCodes();
    void newConfigurationCutsAWaitingCaptureShort();
    void noCaptureWhileAResultWaits();
    void nullSettingsKeepTheCopy();
    void toneAtItsOffset_data();
    void toneAtItsOffset();

private:
    // Sets the worker up and starts its run.
    static void start(CFQXSpectrumMeas& cMeas, FqxSigCheckConfig cConfig = spectrumConfig())
    {
        // The configuration has to be in place before the run starts, since the worker applies it
        // at the start.
        cMeas.SetupTrace(cConfig, 0, nullptr);
        cMeas.startRun();
    }
    // Occurrences of the spectrum query in the transcript since the last call.
    int captures()
    {
        return commands(s_pszFqx).filter(QStringLiteral("SPEC:ABS:DATA?")).size();
    }
};

// Each row is named after the capture's result code. The columns bStopped and bData steer the
// test: data is awaited and then the run stopped, a waiting capture is stopped, or the run is left
// to end by itself.
void TestFqxSpectrumMeas::resultCodes_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<bool>("bStopped"); // the test stops the run; otherwise it ends itself
    QTest::addColumn<int>("iErrors");
    QTest::addColumn<bool>("bData");
    QTest::addColumn<QString>("sLogged");

    // 0: a spectrum arrives and the run goes on until stopped.
    QTest::newRow("0 result") << QString() << true << 0 << true << QString();
    // 1: a block of the wrong length ends the run.
    QTest::newRow("1 failure") << "block [SENSe]:TRACe:IQ:FFT:SPECtrum:ABSolute:DATA? = bytes:\\x00\\x00\\x80\\x3f"
                               << false << 1 << false << "Binary data block has invalid length.";
    // 3: no trigger within the measurement time-out ends the run.
    QTest::newRow("3 no trigger") << "iq.meastime = never" << false << 1 << false << QString();
    // 4: a stop during the wait reports nothing.
    QTest::newRow("4 stopped") << "iq.meastime = never" << true << 0 << false << QString();
}

// One body serves all rows: it sets the fault, starts the run, stops it where the row says so, and
// waits for the finished signal. The checks on counters, mailbox, log and transcript come after
// that, when the run no longer changes them.
void TestFqxSpectrumMeas::resultCodes()
{
    QFETCH(QString, sFault);
    QFETCH(bool, bStopped);
    QFETCH(int, iErrors);
    QFETCH(bool, bData);
    QFETCH(QString, sLogged);

    if (!sFault.isEmpty())
        set(s_pszFqx, sFault);
    // A stop must come while the capture still waits.
    CClock::setScale(bStopped && !bData ? 0.01 : 0.001);
    CFqxDevice cDevice;
    // For the stopped wait, 120 s at scale 0.01 last about 1.2 s, far longer than the 20 ms before
    // the stop. A row that ends itself needs only a short time-out, or the 20 s wait for the
    // finished signal could run out.
    cDevice.SetDefaultMeasTimeout(bStopped ? 120.0 : 1.0);
    CFQXSpectrumMeas cMeas(nullptr, &cDevice);
    CMeasSpies cSpies(cMeas);
    commands(s_pszFqx);
    start(cMeas);
    // Rows that end by themselves wait for nothing here; the finished signal below is enough for
    // them.
    if (bData)
        QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 1, 10000);
    else if (bStopped)
        QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    if (bStopped) {
        QTest::qWait(20);
        cMeas.stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 20000);
    QCOMPARE(cSpies.cErrors.count(), iErrors);
    // The set-up succeeds in each row, so even the failing ones apply their configuration once.
    // What differs is the capture after it.
    QCOMPARE(cSpies.cApplied.count(), 1);

    FqxSigCheckData cData;
    CFqxMeasData cState;
    double dTime = -1.0;
    // The mailbox is read after the run has finished: a result not yet taken outlives the run.
    QCOMPARE(cMeas.getData(cData, cState, &dTime), bData);
    if (bData) {
        QCOMPARE(cData.spectrum.size(), 512);
        QCOMPARE(cData.sampleRate, 1e6);
        QVERIFY(cState.valid);
        QCOMPARE(dTime, cData.timestamp);
        QVERIFY(dTime > 0.0);
    } else {
        // A getData that finds nothing leaves the time as the caller set it.
        QCOMPARE(dTime, -1.0);
    }
    if (!sLogged.isEmpty())
        QVERIFY2(m_cLog.take().join(QLatin1Char('\n')).contains(sLogged), qPrintable(sLogged));
    // The capture is aborted before the sensor is let go.
    const QStringList lstEnd = commands(s_pszFqx);
    // The last abort is the one that counts. An earlier one would not show that the capture was
    // aborted before the sensor was let go.
    const int iAbort = lstEnd.lastIndexOf(QStringLiteral("ABOR"));
    QVERIFY2(iAbort >= 0, qPrintable(lstEnd.join(" | ")));
    QVERIFY2(lstEnd.mid(iAbort).contains(QStringLiteral("SYST:LED:MODE SENS")), qPrintable(lstEnd.mid(iAbort).join(" | ")));
}

void TestFqxSpectrumMeas::newConfigurationCutsAWaitingCaptureShort()
{
    set(s_pszFqx, "iq.meastime = never");
    CClock::setScale(0.01);
    CFqxDevice cDevice;
    cDevice.SetDefaultMeasTimeout(120.0);
    CFQXSpectrumMeas cMeas(nullptr, &cDevice);
    CMeasSpies cSpies(cMeas);
    FqxSigCheckConfig cConfig = spectrumConfig();
    start(cMeas, cConfig);
    // The first configuration must be applied and the capture waiting before the second arrives,
    // else there is no wait to cut short.
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    QTest::qWait(20);
    cConfig.frequency = 2e9;
    cMeas.SetupTrace(cConfig, 0, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 2, 10000);
    QVERIFY(cMeas.isRunning());
    // The first set-up used 1e9 Hz, so this command can only come from the second one, although
    // the transcript covers both.
    QVERIFY(commands(s_pszFqx).contains(QStringLiteral("SENS:FREQ 2e+09")));
    stopAndJoin(cMeas, cSpies);
    QCOMPARE(cSpies.cErrors.count(), 0);
    QCOMPARE(cSpies.cData.count(), 0);
}

void TestFqxSpectrumMeas::noCaptureWhileAResultWaits()
{
    CFqxDevice cDevice;
    CFQXSpectrumMeas cMeas(nullptr, &cDevice);
    CMeasSpies cSpies(cMeas);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 1, 10000);
    // Reading the transcript empties it, so the count is kept and the captures of the pause are
    // added. The sum of 1 covers the run so far, whenever the query was logged.
    int iCaptures = captures();
    // Many passes of 25 ms go by without a capture while the result waits.
    CClock::setScale(1.0);
    // About six passes of 25 ms at full scale.
    QTest::qWait(150);
    iCaptures += captures();
    QCOMPARE(iCaptures, 1);
    QCOMPARE(cSpies.cData.count(), 1);
    CClock::setScale(0.001);
    FqxSigCheckData cData;
    CFqxMeasData cState;
    QVERIFY(cMeas.getData(cData, cState, nullptr));
    // The place is free after the first getData. That lets the run capture again, which the second
    // data signal shows.
    QVERIFY(!cMeas.getData(cData, cState, nullptr));
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 2, 10000);
    stopAndJoin(cMeas, cSpies);
}

void TestFqxSpectrumMeas::nullSettingsKeepTheCopy()
{
    CFqxDevice cDevice;
    CFQXSpectrumMeas cMeas(nullptr, &cDevice);
    CMeasSpies cSpies(cMeas);
    CFqxSettings cSettings;
    cSettings.attenuation = CFqxSettings::ATT_30DB;
    cSettings.refFrequency = 1e7;
    cSettings.resBandwidth = 1e6;
    FqxSigCheckConfig cConfig = spectrumConfig();
    cMeas.SetupTrace(cConfig, 0, &cSettings);
    // The second call changes the frequency but passes no settings. The run must then combine the
    // new frequency with the attenuation of the first call, so a null pointer means keep, not
    // reset.
    cConfig.frequency = 2e9;
    cMeas.SetupTrace(cConfig, 0, nullptr);
    commands(s_pszFqx);
    cMeas.startRun();
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    const QStringList lstSetup = commands(s_pszFqx);
    QVERIFY2(lstSetup.contains(QStringLiteral("SENS:FREQ 2e+09")), qPrintable(lstSetup.join(" | ")));
    // The pattern is anchored at the start, so only the command itself counts, and exactly one is
    // expected.
    QVERIFY2(lstSetup.filter(QRegularExpression(QStringLiteral("^SENS:INP:ATT 30"))).size() == 1,
             qPrintable(lstSetup.join(" | ")));
    stopAndJoin(cMeas, cSpies);
}

void TestFqxSpectrumMeas::toneAtItsOffset_data()
{
    QTest::addColumn<QString>("sOffset");
    QTest::addColumn<int>("iBin");
    // The tone's power in watts. The test turns it into dBm: 1e-3 W is 0 dBm and 1e-6 W is -30
    // dBm.
    QTest::addColumn<double>("dTone");

    // 512 bins over the sample rate of 1 MHz.
    QTest::newRow("default") << QString() << 64 << 1e-3;
    // A bin is 1 MHz / 512 = 1953.125 Hz wide and bin 0 lies at the centre frequency. 125000 Hz
    // above it is bin 64; -250000 Hz is bin -128, which wraps to 512 - 128 = 384.
    QTest::newRow("below the centre") << "-250000" << 384 << 1e-3;
    QTest::newRow("quieter") << "125000" << 64 << 1e-6;
}

void TestFqxSpectrumMeas::toneAtItsOffset()
{
    QFETCH(QString, sOffset);
    QFETCH(int, iBin);
    QFETCH(double, dTone);

    if (!sOffset.isEmpty())
        set(s_pszFqx, "iq.offset = " + sOffset);
    set(s_pszFqx, QStringLiteral("iq.tone = %1").arg(dTone));
    CFqxDevice cDevice;
    CFQXSpectrumMeas cMeas(nullptr, &cDevice);
    CMeasSpies cSpies(cMeas);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cData.count(), 1, 10000);
    // The result stays in the mailbox after the stop, so it can be taken once the worker is at
    // rest.
    stopAndJoin(cMeas, cSpies);
    FqxSigCheckData cData;
    CFqxMeasData cState;
    QVERIFY(cMeas.getData(cData, cState, nullptr));
    const auto itPeak = std::max_element(cData.spectrum.cbegin(), cData.spectrum.cend());
    QCOMPARE(int(itPeak - cData.spectrum.cbegin()), iBin);
    // The spectrum is in dBm, so the tone's watts are converted first; half a dB is allowed for
    // the peak.
    QVERIFY2(std::fabs(*itPeak - (10.0 * std::log10(dTone) + 30.0)) < 0.5, qPrintable(QString::number(*itPeak)));
}

QTEST_GUILESS_MAIN(TestFqxSpectrumMeas)
#include "tst_fqxspectrummeas.moc"
