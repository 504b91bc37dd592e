// The statistics worker, and with it the worker frame, on real device
// objects: a sensor of the simulated VISA library, a legacy sensor on the
// simulated bus and the simulated sensor, with faults injected.
#include "CHeldDevice.h"
#include "CLegacyBus.h"
#include "CMeasCcdf.h"
#include "CMeasSpies.h"
#include "CVisaSensorTest.h"

#include <QElapsedTimer>

#include <cmath>

namespace {

// The reference level moves with the offset and so keeps its distance to the sensor's limits,
// which move too. Changing the offset alone therefore does not make a set-up fail.
CDeviceZrmZ::StatConfig statConfig(double dOffset = 0.0)
{
    CDeviceZrmZ::StatConfig c;
    c.dFreq = 1e9;
    c.dOffset = dOffset;
    c.lSamples = 1000000;
    c.dRefLevel = dOffset - 30.0;
    c.dRange = 50.0;
    return c;
}

// With the statistics worker's own signal.
struct Spies : CMeasSpies
{
    // The tests that use it build it before startRun, so signals of the very first pass are
    // counted as well.
    explicit Spies(CMeasCcdf& cMeas) : CMeasSpies(cMeas), cReference(&cMeas, &CMeasCcdf::reference_changed) {}
    CQueuedSignalSpy cReference;
};

} // namespace

// The tests share one pattern: a device, a worker on it, spies, a start, waits that keep the event
// loop running, then a stop and a wait for the end of the thread. The 20 s limits are upper bounds
// for a slow machine and cost nothing when the condition comes true early.
class TestMeasCcdf : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void faults_data();
    void faults();
    void failedDisconnectIsReported();
    void sensorInUseEndsQuietly();
    void referenceChangeNeedsMoreThanAThousandth();
    void noMeasurementWhileAResultWaits();
    void zeroingBothWays();
    void zeroBeforeStartIsDropped();
    void stopDuringASetupReturnsAtOnce();
    void destructorEndsAfterTheDisconnect();

private:
    // The configuration goes in before the start, so the first pass already has a set-up to apply.
    static void start(CMeasCcdf& cMeas)
    {
        cMeas.SetupStatistics(statConfig());
        cMeas.startRun();
    }
    // A distribution of the simulated VISA sensor every time it is asked.
    void answerDistributions();
    // Returns false when the thread still runs after 20 s, so each caller has to check the result.
    static bool finished(CMeasCcdf& cMeas) { return QTest::qWaitFor([&]() { return cMeas.isFinished(); }, 20000); }

    CLegacyBus m_cBus;
};

void TestMeasCcdf::init()
{
    CVisaSensorTest::init();
}

void TestMeasCcdf::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

void TestMeasCcdf::answerDistributions()
{
    // The sensor keeps the 500 points it is set to.
    QStringList lstValues;
    // A falling curve from 100 down to about 0.004 (100 * 0.98^499). The number of values has to
    // match the points the sensor is set to.
    for (int i = 0; i < 500; ++i)
        lstValues << QString::number(100.0 * std::pow(0.98, i));
    // Each measurement of the sensor ends at once.
    set(s_pszUsb, "cav.meastime = 0");
    set(s_pszUsb, "answer STAT:OPER:COND? = 0");
    set(s_pszUsb, "answer FETCH? = " + lstValues.join(';'));
}

void TestMeasCcdf::faults_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<double>("dRefLevel");
    QTest::addColumn<bool>("bRunsOn");  // the run measures until stopped
    QTest::addColumn<bool>("bResults"); // results arrive
    QTest::addColumn<int>("iApplied");
    QTest::addColumn<QString>("sLogged");

    // -30 is accepted; the rows with -90 lie below -80, the lower limit that the reference change
    // test finds for the VISA sensor at offset 0.
    const double dGood = -30.0;
    // One applied set-up is expected although the run makes several passes: an unchanged
    // configuration is not applied again.
    QTest::newRow("VISA results") << "ZRM18S" << QString() << dGood << true << true << 1 << QString();
    // An empty last column skips the check of the log, so here the error signal alone is demanded.
    QTest::newRow("VISA refused open") << "ZRM18S" << "fail viOpen = VI_ERROR_RSRC_NFOUND" << dGood << false << false
                                       << 0 << QString();
    QTest::newRow("VISA old firmware") << "ZRM18S" << "info = Type:ZRM18S\\nSW Build:01.00.00" << dGood << false
                                       << false << 0 << "Firmware version is";
    QTest::newRow("VISA refused set-up") << "ZRM18S" << QString() << -90.0 << false << false << 0
                                         << "Reference level out of range.";
    // The sensor's own measurement outlasts every time-out, however slowly the test runs.
    QTest::newRow("VISA failing measurement") << "ZRM18S" << "cav.meastime = 1e6" << dGood << true << false << 1
                                              << QString();
    QTest::newRow("simulated results") << "ZRM-Z00" << QString() << dGood << true << true << 1 << QString();
    QTest::newRow("simulated refused set-up") << "ZRM-Z00" << QString() << -90.0 << false << false << 0
                                              << "Reference level out of range.";
    QTest::newRow("legacy refused set-up") << "ZRM-Z81" << QString() << -90.0 << false << false << 0
                                           << "Reference level out of range.";
}

void TestMeasCcdf::faults()
{
    QFETCH(QString, sType);
    QFETCH(QString, sFault);
    QFETCH(double, dRefLevel);
    QFETCH(bool, bRunsOn);
    QFETCH(bool, bResults);
    QFETCH(int, iApplied);
    QFETCH(QString, sLogged);

    // The device is declared before the worker and so is destroyed after it, also when a failed
    // check leaves the function early.
    CDeviceVisa cDevice;
    QString sSerial = QStringLiteral("100937");
    if (sType == QLatin1String("ZRM-Z81")) {
        sSerial = QStringLiteral("130001");
        m_cBus.plug("ZRM-Z81", sSerial.toStdString());
    } else if (sType == QLatin1String("ZRM18S") && sFault.isEmpty()) {
        answerDistributions();
    }
    // Set after the type-dependent preparation; the rows with a fault get no prepared
    // distribution.
    if (!sFault.isEmpty())
        set(s_pszUsb, sFault);
    cDevice.SetSensorType(sType);
    cDevice.SetSensorSerial(sSerial);
    // A short time-out lets the failing measurement report twice within the wait below.
    cDevice.SetDefaultMeasTimeout(1.0);
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::StatConfig cConfig = statConfig();
    cConfig.dRefLevel = dRefLevel;
    cMeas.SetupStatistics(cConfig);
    // Empties the log, so that the lines taken after the run belong to the run.
    m_cLog.take();
    cMeas.startRun();
    // Errors can repeat by themselves, but a result that waits in the mailbox holds back the next
    // one. One result that is still waiting therefore has to satisfy the condition as well.
    if (bRunsOn) {
        // Two passes' worth of reports, then stop.
        QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() + cSpies.cErrors.size() >= 2
                                               || (cSpies.cData.size() == 1 && cMeas.hasResult()); }, 20000));
        CDeviceZrmZ::StatData cData;
        // Starts at a value no measurement time takes, so the comparison below shows that getData
        // filled it in.
        double dTime = -1.0;
        if (bResults) {
            QVERIFY(cMeas.getData(cData, &dTime));
            QVERIFY(!cData.cValues.isEmpty());
            QCOMPARE(cData.cValues.size(), cData.cLevels.size());
            QCOMPARE(dTime, cData.dTime);
        }
        // Holds for the failing measurement too: an error in one pass does not end the run.
        QVERIFY(cMeas.isRunning());
        cMeas.stop();
    }
    QVERIFY(finished(cMeas));
    // Signals of the worker may still be queued for this thread after the worker has ended; they
    // must be delivered before they are counted.
    QCoreApplication::processEvents();
    const QStringList lstLog = m_cLog.take();
    QCOMPARE(cSpies.cData.size() > 0, bResults);
    QCOMPARE(cSpies.cErrors.size() > 0, !bResults);
    QCOMPARE(cSpies.cApplied.size(), iApplied);
    if (!sLogged.isEmpty())
        QVERIFY2(lstLog.join('\n').contains(sLogged), qPrintable(lstLog.join('\n')));
    // The statistics worker keeps no text of its own.
    QString sError = QStringLiteral("untouched");
    // The text is overwritten with an empty one, not left as it was. The second call shows that
    // asking once changes nothing.
    cMeas.getError(sError);
    QCOMPARE(sError, QString());
    cMeas.getError(sError);
    QCOMPARE(sError, QString());
    // In every row, refused or successful, the worker has let go of the sensor by the time its
    // thread has ended.
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasCcdf::failedDisconnectIsReported()
{
    answerDistributions();
    CSelectedDevice cDevice(QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    start(cMeas);
    // The result is left in the mailbox on purpose: it keeps the worker from measuring and running
    // into the missing sensor early.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    // The sensor goes while a result waits: nothing is measured, so only the
    // disconnect can notice.
    set(s_pszUsb, "present = no");
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    // The single error must come from the disconnect. Even so, the device counts as disconnected
    // afterwards.
    QCOMPARE(cSpies.cErrors.size(), 1);
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasCcdf::sensorInUseEndsQuietly()
{
    CHeldDevice cDevice;
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    start(cMeas);
    // There is no stop() in this test: the worker has to end its run by itself, with the finished
    // signal and no error.
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cSpies.cFinished.size(), 1);
    QCOMPARE(cSpies.cErrors.size(), 0);
    QCOMPARE(cSpies.cApplied.size(), 0);
}

void TestMeasCcdf::referenceChangeNeedsMoreThanAThousandth()
{
    answerDistributions();
    CSelectedDevice cDevice(QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // The first set-up at offset 0 is the base for the steps; only changes after it are counted.
    cMeas.SetupStatistics(statConfig(0.0));
    cMeas.startRun();
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cApplied.size() == 1; }, 20000));
    // Each offset moves the sensor's limits by as much; 2^-10 dB is just
    // below the step that counts, exact in binary.
    const double dJustBelow = 0.0009765625;
    // 2^-10 is 0.00098, under the threshold of 0.001, while the 0.0011 in the steps is over it.
    const struct
    {
        // The third offset lies 0.0011 above the second and about 0.0021 above the first, so it
        // counts whichever of the two the worker compares with.
        double dOffset;
        bool bReported;
    } acSteps[] = {{0.0011, true}, {0.0011 + dJustBelow, false}, {0.0022 + dJustBelow, true}};
    for (const auto& cStep : acSteps) {
        // Both counts are taken before the new set-up is handed over, because the worker may act
        // on it at once.
        const int iBefore = cSpies.cReference.size();
        const int iApplied = cSpies.cApplied.size();
        cMeas.SetupStatistics(statConfig(cStep.dOffset));
        // Free the mailbox so that the loop passes.
        CDeviceZrmZ::StatData cData;
        QVERIFY(QTest::qWaitFor([&]() { cMeas.getData(cData, nullptr); return cSpies.cApplied.size() > iApplied; },
                                20000));
        // Read as soon as the applied signal shows, so this relies on reference_changed arriving
        // no later than that signal.
        QCOMPARE(cSpies.cReference.size() - iBefore, cStep.bReported ? 1 : 0);
    }
    const QList<QVariant> lstLast = cSpies.cReference.last();
    QCOMPARE(lstLast.at(0).toDouble(), 0.0);
    // The range at offset 0 is -80 to 20, and both ends carry the last offset of 0.0031765625:
    // about -79.99682 and 20.00318.
    QVERIFY(qAbs(lstLast.at(1).toDouble() - (-80.0 + 0.0022 + dJustBelow)) < 1e-6);
    QVERIFY(qAbs(lstLast.at(2).toDouble() - (20.0 + 0.0022 + dJustBelow)) < 1e-6);
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasCcdf::noMeasurementWhileAResultWaits()
{
    CSelectedDevice cDevice(QStringLiteral("ZRM-Z00"), QStringLiteral("1"));
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    start(cMeas);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    // Many passes later the one result still waits and no other was measured.
    QTest::qWait(100);
    QCOMPARE(cSpies.cData.size(), 1);
    CDeviceZrmZ::StatData cData;
    double dTime = -1.0;
    // Taking the result empties the mailbox, which is what allows the worker to measure the second
    // one awaited below.
    QVERIFY(cMeas.getData(cData, &dTime));
    QVERIFY(!cMeas.getData(cData, &dTime));
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 2; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasCcdf::zeroingBothWays()
{
    // The simulated VISA sensor zeros; with the calibration refused it fails.
    for (const bool bFails : {false, true}) {
        // Repeated in each round, because the end of the loop clears the simulated sensor.
        answerDistributions();
        set(s_pszUsb, "zero.duration = 0");
        // Replaces the duration of 0 by one that far outlasts the wait for it, so this round must
        // end with zero_error instead of zero_end.
        if (bFails)
            set(s_pszUsb, "zero.duration = 100000");
        CSelectedDevice cDevice(QStringLiteral("ZRM18S"), QStringLiteral("100937"));
        CMeasCcdf cMeas(nullptr, &cDevice);
        Spies cSpies(cMeas);
        start(cMeas);
        // The request has to wait for a running worker with its set-up applied; one made before
        // the start is dropped.
        QVERIFY(QTest::qWaitFor([&]() { return cSpies.cApplied.size() == 1; }, 20000));
        cMeas.zero();
        QVERIFY(QTest::qWaitFor([&]() { return cSpies.cZeroEnd.size() + cSpies.cZeroError.size() == 1; }, 20000));
        cMeas.stop();
        QVERIFY(finished(cMeas));
        // The begin signal comes in both rounds, whether the zeroing then succeeds or not.
        QCOMPARE(cSpies.cZeroBegin.size(), 1);
        QCOMPARE(cSpies.cZeroError.size(), bFails ? 1 : 0);
        // Clears the settings and initialises anew, so the second round meets a fresh sensor as a
        // separate test would.
        control(QStringLiteral("clear"));
        init();
    }
}

void TestMeasCcdf::zeroBeforeStartIsDropped()
{
    CSelectedDevice cDevice(QStringLiteral("ZRM-Z00"), QStringLiteral("1"));
    CMeasCcdf cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    cMeas.zero();
    start(cMeas);
    // Waits for a whole measurement to give a remembered request the chance to show itself before
    // the count is checked.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCOMPARE(cSpies.cZeroBegin.size(), 0);
}

void TestMeasCcdf::stopDuringASetupReturnsAtOnce()
{
    // The legacy sensor keeps back its receipt of the reference level, so the
    // set-up waits on the USB time-out with the worker's mutex held.
    const std::string sName = m_cBus.plug("ZRM-Z81", "130003");
    CSimSensors::control("set " + sName + " hold=SENS:STAT:SCALE:X:RLEV");
    CSelectedDevice cDevice(QStringLiteral("ZRM-Z81"), QStringLiteral("130003"));
    CMeasCcdf cMeas(nullptr, &cDevice);
    start(cMeas);
    // The command in the sensor's list proves that the worker is inside the set-up; stopping
    // earlier would not test the wait.
    QVERIFY(QTest::qWaitFor(
        [&]() { return !m_cBus.sensors().commands(sName).filter(QStringLiteral("RLEV")).isEmpty(); }, 5000));
    QElapsedTimer cElapsed;
    cElapsed.start();
    cMeas.stop();
    // stop() must not wait for the mutex that the set-up holds, or it would block the caller until
    // the time-out.
    QVERIFY(cElapsed.elapsed() < 100);
    // Still running here means that stop() returned before the set-up was over, not after a quick
    // end.
    QVERIFY(cMeas.isRunning());
    // Lets the set-up finish, so the end does not have to wait for the time-out.
    CSimSensors::control("release " + sName);
    QVERIFY(finished(cMeas));
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasCcdf::destructorEndsAfterTheDisconnect()
{
    answerDistributions();
    // Lives outside the inner block so that it can still be asked about its connection once the
    // worker is gone.
    CSelectedDevice cDevice(QStringLiteral("ZRM18S"), QStringLiteral("100937"));
    {
        CMeasCcdf cMeas(nullptr, &cDevice);
        CQueuedSignalSpy cData(&cMeas, &CMeasCcdf::data_available);
        start(cMeas);
        QVERIFY(QTest::qWaitFor([&]() { return cData.size() == 1; }, 20000));
        // Reads off the commands sent so far, so that the check below looks at what the destructor
        // causes.
        commands(s_pszUsb);
    }
    QVERIFY(!cDevice.CheckConnected());
    // No stop() was called: the destructor alone must end the run and wait until the sensor has
    // had its last commands.
    QVERIFY(commands(s_pszUsb).contains(QStringLiteral("SYST:LED:MODE SENS")));
}

// The worker and its signals need an event loop but no widgets, so a QCoreApplication is enough
// and no display is required.
QTEST_GUILESS_MAIN(TestMeasCcdf)
#include "tst_measccdf.moc"
