// The ACLR worker against the simulated frequency-selective sensor: the
// measurement's result codes and what each does to the run, the bounded
// result queue with its class-wide slots, the configuration copy, and the
// simulated sensor of the database.
#include "CFQXAclrMeas.h"
#include "FqxMeasTest.h"

#include <atomic>
#include <thread>

namespace {

// Sets only what the tests depend on and leaves the other members at their defaults, such as the
// filter, which a later test expects to be FQX_FILTER_AUTO.
FqxAclrConfig aclrConfig(double dBandwidth = 5e6)
{
    FqxAclrConfig cConfig;
    cConfig.frequency = 1e9;
    cConfig.bandwidth = dBandwidth;
    return cConfig;
}

// Builds an entry with five values, the number that the worker demands of a measurement. The first
// one serves as a mark by which a test recognises the entry again.
FqxAclrData result(double dChannel)
{
    FqxAclrData cData;
    cData.values = {dChannel, 1e-6, 1e-6, 1e-8, 1e-8};
    return cData;
}

} // namespace

// Some tests start a run with start() and follow its signals through CMeasSpies; others call
// addData() and getData() directly, without a run. Results travel through a queue whose free and
// used slots are counted by the semaphores freeSpace and usedSpace. These belong to the class and
// not to one worker, so entries left behind would take slots from the next test. For this reason
// tests empty the queue with takeAll() or clearBuffer().
class TestFqxAclrMeas : public CFqxMeasTest
{
    Q_OBJECT

private slots:
    void resultCodes_data();
    void resultCodes();
    void countsTheEntryBeingTaken();
    void fullQueueBlocksThePutUntilATake();
    void reconfigurationEmptiesTheQueue();
    void filterAndBandwidthAlwaysFromTheConfiguration();
    void stopWithAFullQueueEndsTheRun();
    void simulatedSensorEndsAfterOneError();
    void everyThirdResultOverloaded();

private:
    // Sets the worker up and starts its run.
    static void start(CFQXAclrMeas& cMeas, FqxAclrConfig cConfig = aclrConfig())
    {
        // The configuration must be in place before the run begins. The null pointer means that no
        // panel record is given.
        cMeas.SetupACLR(cConfig, nullptr);
        cMeas.startRun();
    }
    // Takes entries, oldest first, until getData() reports an empty queue, which also frees their
    // slots. Returns the first value of each entry.
    static QList<double> takeAll(CFQXAclrMeas& cMeas)
    {
        QList<double> lstChannel;
        FqxAclrData cData;
        CFqxMeasData cState;
        int iCount = 0;
        while (cMeas.getData(cData, cState, iCount))
            lstChannel << cData.values.value(0);
        return lstChannel;
    }
};

void TestFqxAclrMeas::resultCodes_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<bool>("bStopped"); // the test stops the run; otherwise it ends itself
    QTest::addColumn<bool>("bSomeErrors");
    QTest::addColumn<bool>("bResults");
    QTest::addColumn<QString>("sLogged");

    QTest::newRow("0 results") << QString() << true << false << true << QString();
    // The measurement outlasts the time-out of 1 s: reported, the run goes on.
    QTest::newRow("2 time-out") << "aclr.meastime = 5" << true << true << false
                                << "ACLR measurement did not complete in time and was aborted.";
    // The same slow measurement as in the time-out row, but with the long time-out: the stop cuts
    // it short, and that counts as no error.
    QTest::newRow("4 stopped") << "aclr.meastime = 5" << true << false << false << QString();
    // A result of four values fails the measurement and ends the run.
    QTest::newRow("1 failure") << "aclr.fields = 4" << false << true << false
                               << "Measurement result does not contain 5 values.";
}

void TestFqxAclrMeas::resultCodes()
{
    QFETCH(QString, sFault);
    QFETCH(bool, bStopped);
    QFETCH(bool, bSomeErrors);
    QFETCH(bool, bResults);
    QFETCH(QString, sLogged);

    if (!sFault.isEmpty())
        set(s_pszFqx, sFault);
    // The tag is a plain char pointer; the wrapper makes this a comparison of text and not of
    // addresses.
    const bool bTimeout = QTest::currentDataTag() == QLatin1String("2 time-out");
    // At 0.01 the time-out of 120 s lasts 1.2 s of real time, far longer than the 10 ms before the
    // stop. The stopped row therefore never runs into it. At 0.001 the 1 s of the time-out row
    // passes in 1 ms.
    CClock::setScale(bTimeout || bResults ? 0.001 : 0.01);
    CFqxDevice cDevice;
    cDevice.SetDefaultMeasTimeout(bTimeout ? 1.0 : 120.0);
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    cMeas.SetFastMode(true);
    CMeasSpies cSpies(cMeas);
    // Drops the commands sent so far, so that the check for SYST:LED at the end sees only this
    // run.
    commands(s_pszFqx);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 1, 10000);
    // A second error proves that the run went on after the first time-out.
    if (bTimeout)
        QTRY_VERIFY_WITH_TIMEOUT(cSpies.cErrors.count() >= 2, 10000);
    if (bResults) {
        FqxAclrData cData;
        CFqxMeasData cState;
        int iCount = 0;
        // getData takes the result: asked once per try (QTRY would ask again after its success).
        QVERIFY(QTest::qWaitFor([&] { return cMeas.getData(cData, cState, iCount); }, 10000));
        QCOMPARE(cData.values, (QVector<double>{0.001, 1e-06, 1.2e-06, 1e-08, 1.1e-08}));
        QVERIFY(cState.valid);
        QVERIFY(cData.timestamp > 0.0);
    }
    if (bStopped) {
        // Neither a result nor a time-out may have ended the run.
        QVERIFY(cMeas.isRunning());
        QTest::qWait(10);
        cMeas.stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 20000);
    QCOMPARE(cSpies.cErrors.count() > 0, bSomeErrors);
    // The failing row reports once and ends. The time-out row repeats its error until the stop, so
    // its count is open.
    if (!bTimeout && bSomeErrors)
        QCOMPARE(cSpies.cErrors.count(), 1);
    // Results are fetched from the queue; the data signal stays silent.
    QCOMPARE(cSpies.cData.count(), 0);
    if (!sLogged.isEmpty())
        QVERIFY2(m_cLog.take().join(QLatin1Char('\n')).contains(sLogged), qPrintable(sLogged));
    // Every run ends with the sensor let go.
    QVERIFY(commands(s_pszFqx).filter(QRegularExpression(QStringLiteral("^SYST:LED"))).size() > 0);
    // Frees the slots that results of this run still hold.
    takeAll(cMeas);
}

void TestFqxAclrMeas::countsTheEntryBeingTaken()
{
    CDeviceVisa cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    for (double dChannel : {1.0, 2.0, 3.0})
        QVERIFY(cMeas.addData(result(dChannel), CFqxMeasData()));
    FqxAclrData cData;
    CFqxMeasData cState;
    int iCount = 0;
    // The count includes the entry being taken: the first take reports 3 and returns channel 4 - 3
    // = 1, so the order is first in, first out.
    for (int iExpected : {3, 2, 1}) {
        QVERIFY(cMeas.getData(cData, cState, iCount));
        QCOMPARE(iCount, iExpected);
        QCOMPARE(cData.values.value(0), double(4 - iExpected));
    }
    // Marks in the outputs show that a failed take changes neither the data nor the count.
    cData = result(9.0);
    iCount = 7;
    QVERIFY(!cMeas.getData(cData, cState, iCount));
    QCOMPARE(iCount, 7);
    QCOMPARE(cData.values.value(0), 9.0);
}

void TestFqxAclrMeas::fullQueueBlocksThePutUntilATake()
{
    CDeviceVisa cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    for (int i = 0; i < CFQXAclrMeas::s_iQueueSize; ++i)
        cMeas.addData(result(i), CFqxMeasData());
    QCOMPARE(CFQXAclrMeas::freeSpace.available(), 0);
    std::atomic<bool> bDone{false};
    // One put more than there are slots blocks its caller, so it needs a thread of its own while
    // this one makes room.
    std::thread cPut([&]() {
        cMeas.addData(result(-1.0), CFqxMeasData());
        bDone = true;
    });
    QTest::qWait(50);
    // Only noted here and checked after the join: a failed check returns at once, and destroying a
    // thread that is not joined ends the program.
    const bool bBlocked = !bDone;
    FqxAclrData cData;
    CFqxMeasData cState;
    int iCount = 0;
    QVERIFY(cMeas.getData(cData, cState, iCount));
    QCOMPARE(iCount, CFQXAclrMeas::s_iQueueSize);
    QTRY_VERIFY(bDone.load());
    cPut.join();
    QVERIFY(bBlocked);
    // The blocked put has refilled the queue by now, so clearing must give back every slot.
    cMeas.clearBuffer();
    QCOMPARE(CFQXAclrMeas::freeSpace.available(), CFQXAclrMeas::s_iQueueSize);
    QCOMPARE(CFQXAclrMeas::usedSpace.available(), 0);
}

void TestFqxAclrMeas::reconfigurationEmptiesTheQueue()
{
    CFqxDevice cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    cMeas.SetFastMode(true);
    CMeasSpies cSpies(cMeas);
    // Left over from before the start: dropped when the run connects.
    cMeas.addData(result(7.0), CFqxMeasData());
    FqxAclrConfig cConfig = aclrConfig();
    start(cMeas, cConfig);
    // Waits until results with the old values are queued, so that the reconfiguration has
    // something to drop.
    QTRY_VERIFY_WITH_TIMEOUT(CFQXAclrMeas::usedSpace.available() >= 3, 10000);
    set(s_pszFqx, "aclr.values = 0.002,1e-06,1e-06,1e-08,1e-08");
    // The new values are set before this call, so each measurement after the second set-up already
    // returns 0.002.
    cMeas.SetupACLR(cConfig, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cApplied.count(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(CFQXAclrMeas::usedSpace.available() >= 1, 10000);
    stopAndJoin(cMeas, cSpies);
    const QList<double> lstChannel = takeAll(cMeas);
    QVERIFY(!lstChannel.isEmpty());
    // Neither the leftover 7.0 nor a result from before the second set-up may remain.
    for (double dChannel : lstChannel)
        QCOMPARE(dChannel, 0.002);
}

void TestFqxAclrMeas::filterAndBandwidthAlwaysFromTheConfiguration()
{
    CDeviceVisa cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    // Filter and bandwidth differ from the configuration on purpose, to show which side wins; the
    // attenuation must come from the panel.
    CFqxSettings cPanel;
    cPanel.attenuation = CFqxSettings::ATT_30DB;
    cPanel.filter = FQX_FILTER_LTE;
    cPanel.resBandwidth = 1e6;
    FqxAclrConfig cConfig = aclrConfig(5e6);
    cMeas.SetupACLR(cConfig, &cPanel);
    CFqxSettings cHeld = cMeas.fqxSettings();
    QCOMPARE(cHeld.attenuation, qint32(CFqxSettings::ATT_30DB));
    QCOMPARE(cHeld.filter, FQX_FILTER_AUTO);
    QCOMPARE(cHeld.resBandwidth, 5e6);
    // Without a record the copy stays; filter and bandwidth still follow.
    cConfig = aclrConfig(2e5);
    cConfig.filter = FQX_FILTER_FLAT;
    cConfig.extraCommands = QStringLiteral("SENS:AVER:TYPE LIN");
    cMeas.SetupACLR(cConfig, nullptr);
    cHeld = cMeas.fqxSettings();
    QCOMPARE(cHeld.attenuation, qint32(CFqxSettings::ATT_30DB));
    QCOMPARE(cHeld.filter, FQX_FILTER_FLAT);
    QCOMPARE(cHeld.resBandwidth, 2e5);
    QCOMPARE(cMeas.configuration().extraCommands, QStringLiteral("SENS:AVER:TYPE LIN"));
}

void TestFqxAclrMeas::stopWithAFullQueueEndsTheRun()
{
    CFqxDevice cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    cMeas.SetFastMode(true);
    CMeasSpies cSpies(cMeas);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(CFQXAclrMeas::freeSpace.available(), 0, 120000);
    // The worker now waits in its put.
    QTest::qWait(30);
    QVERIFY(cMeas.isRunning());
    // The stop has to wake a worker that sleeps in its put, because no one takes an entry here.
    stopAndJoin(cMeas, cSpies);
    QCOMPARE(cSpies.cErrors.count(), 0);
    // The put that was cut short adds no entry, and the stop itself does not empty the queue.
    QCOMPARE(CFQXAclrMeas::usedSpace.available(), CFQXAclrMeas::s_iQueueSize);
    cMeas.clearBuffer();
}

void TestFqxAclrMeas::simulatedSensorEndsAfterOneError()
{
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM-Z00"));
    cDevice.SetSensorSerial(QStringLiteral("000000"));
    // Makes sure that this type and serial number really select the simulated sensor.
    QVERIFY(cDevice.IsSimulation());
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    cMeas.SetFastMode(true);
    CMeasSpies cSpies(cMeas);
    start(cMeas);
    QTRY_COMPARE_WITH_TIMEOUT(cSpies.cFinished.count(), 1, 10000);
    // Exactly one error: the worker ends the run and does not try again.
    QCOMPARE(cSpies.cErrors.count(), 1);
    QVERIFY(takeAll(cMeas).isEmpty());
}

void TestFqxAclrMeas::everyThirdResultOverloaded()
{
    set(s_pszFqx, "overload.every = 3");
    CFqxDevice cDevice;
    CFQXAclrMeas cMeas(nullptr, &cDevice);
    cMeas.SetFastMode(true);
    CMeasSpies cSpies(cMeas);
    start(cMeas);
    // Seven entries contain two overloaded ones, the third and the sixth, so the pattern is seen
    // to repeat.
    QTRY_VERIFY_WITH_TIMEOUT(CFQXAclrMeas::usedSpace.available() >= 7, 10000);
    stopAndJoin(cMeas, cSpies);
    QList<bool> lstOverload;
    FqxAclrData cData;
    CFqxMeasData cState;
    int iCount = 0;
    while (cMeas.getData(cData, cState, iCount))
        lstOverload << cData.overload;
    // The index starts at 0: i = 2 gives 3 % 3 == 0 and expects an overload, i = 3 gives 1 and
    // expects none.
    for (int i = 0; i < lstOverload.size(); ++i)
        QCOMPARE(lstOverload[i], (i + 1) % 3 == 0);
    // An overload is a mark on the result and not an error of the run.
    QCOMPARE(cSpies.cErrors.count(), 0);
}

// The worker shows no window, so the application object without a user interface is enough.
QTEST_GUILESS_MAIN(TestFqxAclrMeas)
#include "tst_fqxaclrmeas.moc"
