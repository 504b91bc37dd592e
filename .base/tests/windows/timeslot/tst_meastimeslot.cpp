// The timeslot worker on real device objects: a sensor of the simulated VISA
// library, a legacy sensor on the simulated bus and the simulated sensor,
// with faults injected; and its power conversion.
#include "CLegacyBus.h"
#include "CMeasSpies.h"
#include "CMeasTimeslot.h"
#include "CVisaSensorTest.h"

#include <algorithm>
#include <cmath>

namespace {

// A valid configuration for all three kinds of sensor. The tests change the trigger level or the
// number of slots and leave the rest, so an outcome can be traced to that one value.
CDeviceZrmZ::TslConfig tslConfig(double dTrigLevel = -10.0)
{
    CDeviceZrmZ::TslConfig c;
    c.dFreq = 1e9;
    c.dTrigLevel = dTrigLevel;
    c.dTrigHyst = 1.0;
    c.iTrigSlope = 1;
    c.iTrigSource = 4;
    c.iAvgCount = 1;
    c.iSlots = 8;
    c.dSlotWidth = 576.563e-6;
    c.dExclStart = 2e-6;
    c.dExclEnd = 2e-6;
    return c;
}

// With the timeslot worker's own signals.
struct Spies : CMeasSpies
{
    explicit Spies(CMeasTimeslot& cMeas)
        : CMeasSpies(cMeas), cNoTrigger(&cMeas, &CMeasTimeslot::no_trigger),
          cTrigger(&cMeas, &CMeasTimeslot::trigger_changed)
    {
    }
    CQueuedSignalSpy cNoTrigger, cTrigger;
};

// Refused is the one outcome where the run ends by itself; with the other three the worker goes on
// until it is stopped.
enum EReport { Results, Errors, NoTrigger, Refused };

} // namespace

// Lets the enum travel through the test table as a QVariant. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(EReport)

class TestMeasTimeslot : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runs_data();
    void runs();
    void refusedSetupIsRetriedAtTheNextStart();
    void triggerChangeNeedsMoreThanAThousandth();
    void zeroWhileAResultWaitsIsServedFirst();
    void zeroBeforeStartIsDropped();
    void emptyMailboxLeavesTheArgument();
    void stopDuringAMeasurementKeepsItsResult();
    void lin2log_data();
    void lin2log();

private:
    static void start(CMeasTimeslot& cMeas)
    {
        cMeas.SetupTimeslot(tslConfig());
        cMeas.startRun();
    }
    // Keeps the event loop running for up to 20 s while it waits, and returns false if the thread
    // has not ended by then.
    static bool finished(CMeasTimeslot& cMeas)
    {
        return QTest::qWaitFor([&]() { return cMeas.isFinished(); }, 20000);
    }
    // A device on one of the three kinds of sensor; sSettings are the plug
    // keys of a legacy sensor.
    void select(CDeviceVisa& cDevice, const QString& sType, const QString& sSettings = QString());

    CLegacyBus m_cBus;
};

void TestMeasTimeslot::init()
{
    CVisaSensorTest::init();
    // Each measurement of the VISA sensor ends at once.
    set(s_pszUsb, "cav.meastime = 0");
}

void TestMeasTimeslot::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

// Leaves the device configured but not connected; the worker connects it during its run. For the
// legacy type the sensor must be plugged in first, with the same type and serial number that the
// device is then told to look for.
void TestMeasTimeslot::select(CDeviceVisa& cDevice, const QString& sType, const QString& sSettings)
{
    QString sSerial = QStringLiteral("100937");
    double dTimeout = 1.0;
    if (sType == QLatin1String("ZRM-Z81")) {
        sSerial = QStringLiteral("130001");
        m_cBus.plug("ZRM-Z81", sSerial.toStdString(), sSettings.toStdString());
        // The simulated bus measures in real time, and a poll without pause
        // would starve its dispatcher.
        CClock::setScale(1.0);
        // A legacy sensor with settings has a fault, and its test waits for time-outs, so these
        // are short. A healthy one gets a long limit that a slow machine does not reach.
        dTimeout = sSettings.isEmpty() ? 10.0 : 0.2;
    }
    cDevice.SetSensorType(sType);
    cDevice.SetSensorSerial(sSerial);
    cDevice.SetDefaultMeasTimeout(dTimeout);
}

void TestMeasTimeslot::runs_data()
{
    // iSlots is the number asked for and iResultSlots the number delivered; they differ where the
    // sensor ignores the request.
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<int>("iSlots");
    QTest::addColumn<EReport>("eReport");
    QTest::addColumn<int>("iResultSlots");

    QTest::newRow("VISA results") << "ZRM18S" << QString() << 8 << Results << 8;
    // Two values cannot fill eight slots, so the measurement must fail instead of delivering a
    // partly filled result.
    QTest::newRow("VISA wrong value count") << "ZRM18S" << "answer FETCH? = bytes:1e-3,1e-3" << 8 << Errors << 0;
    QTest::newRow("VISA no trigger") << "ZRM18S" << "tsl.trigger = never" << 8 << NoTrigger << 0;
    QTest::newRow("VISA refused set-up") << "ZRM18S" << QString() << 0 << Refused << 0;
    // 16 slots are the most the legacy sensor accepts: the row with 17 is refused. At the other
    // end, the rows with 0 are refused.
    QTest::newRow("legacy results") << "ZRM-Z81" << QString() << 16 << Results << 16;
    QTest::newRow("legacy no trigger") << "ZRM-Z81" << "trigger-imm-only=1" << 8 << NoTrigger << 0;
    QTest::newRow("legacy refused set-up") << "ZRM-Z81" << QString() << 17 << Refused << 0;
    // The simulated sensor always delivers 16 slots.
    QTest::newRow("simulated results") << "ZRM-Z00" << QString() << 4 << Results << 16;
    QTest::newRow("simulated refused set-up") << "ZRM-Z00" << QString() << 0 << Refused << 0;
}

void TestMeasTimeslot::runs()
{
    QFETCH(QString, sType);
    QFETCH(QString, sFault);
    QFETCH(int, iSlots);
    QFETCH(EReport, eReport);
    QFETCH(int, iResultSlots);

    // The fault column is used in two ways: as a setting of the VISA simulation, or as plug keys
    // that select() hands to the legacy sensor.
    const bool bLegacy = sType == QLatin1String("ZRM-Z81");
    if (!sFault.isEmpty() && !bLegacy)
        set(s_pszUsb, sFault);
    CDeviceVisa cDevice;
    select(cDevice, sType, bLegacy ? sFault : QString());
    CMeasTimeslot cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.iSlots = iSlots;
    cMeas.SetupTimeslot(cConfig);
    // Drops earlier log lines, so the texts checked at the end come from this run.
    m_cLog.take();
    cMeas.startRun();
    if (eReport != Refused) {
        // Two reports, then stop: a failure or a missing trigger does not end the run.
        QVERIFY(QTest::qWaitFor([&]() {
            // Errors and missing triggers repeat without help, so two of them show that the run
            // goes on. A single result is enough, since the next one has to wait until it is
            // taken.
            return cSpies.cErrors.size() + cSpies.cNoTrigger.size() >= 2 || cSpies.cData.size() == 1;
        }, 20000));
        if (eReport == Results) {
            CDeviceZrmZ::TslData cData;
            QVERIFY(cMeas.getData(cData));
            QCOMPARE(cData.iSlots, iResultSlots);
            QCOMPARE(cData.cAvg.size(), iResultSlots);
            QCOMPARE(cData.cPeak.size(), iResultSlots);
            // Asks for power in at least one slot, as the others may be silent.
            QVERIFY(*std::max_element(cData.cAvg.begin(), cData.cAvg.end()) > 0.0);
            // Every one of these types delivers the peak of each slot.
            for (int i = 0; i < iResultSlots; ++i)
                QVERIFY2(cData.cPeak.at(i) > cData.cAvg.at(i), qPrintable(QString::number(i)));
            QVERIFY(cData.dTime > 0.0);
            // A taken result is not delivered again; the worker may already
            // have measured the next one, which is newer.
            CDeviceZrmZ::TslData cNext;
            if (cMeas.getData(cNext))
                QVERIFY(cNext.dTime > cData.dTime);
            // The second result can come because the first was taken above; it shows that the
            // worker goes on measuring.
            QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() >= 2; }, 20000));
        }
        QVERIFY(cMeas.isRunning());
        cMeas.stop();
    }
    QVERIFY(finished(cMeas));
    // Delivers signals that the ended worker left in the queue, so that the counts below are
    // complete.
    QCoreApplication::processEvents();
    const QStringList lstLog = m_cLog.take();
    QCOMPARE(cSpies.cData.isEmpty(), eReport != Results);
    // A refused set-up counts as an error, but a missing trigger does not: it has a signal of its
    // own.
    QCOMPARE(cSpies.cErrors.isEmpty(), eReport == Results || eReport == NoTrigger);
    QCOMPARE(cSpies.cNoTrigger.isEmpty(), eReport != NoTrigger);
    // One applied set-up for several measurements: the configuration is sent again when it
    // changes, not at each pass.
    QCOMPARE(cSpies.cApplied.size(), eReport == Refused ? 0 : 1);
    if (eReport == Refused)
        QVERIFY2(lstLog.join('\n').contains(QLatin1String("Number of slots out of range.")), qPrintable(lstLog.join('\n')));
    // Here a whole log entry has to equal the text, while the check for the refused set-up accepts
    // it as part of an entry.
    if (eReport == Errors)
        QVERIFY2(lstLog.contains(QStringLiteral("Timeslot measurement failed.")), qPrintable(lstLog.join('\n')));
    // The worker keeps no text of its own.
    QString sError = QStringLiteral("untouched");
    // The argument is replaced by an empty text even though there was nothing to report.
    cMeas.getError(sError);
    QCOMPARE(sError, QString());
    QVERIFY(!cDevice.CheckConnected());
}

void TestMeasTimeslot::refusedSetupIsRetriedAtTheNextStart()
{
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"));
    CMeasTimeslot cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TslConfig cConfig = tslConfig();
    cConfig.iSlots = 0;
    cMeas.SetupTimeslot(cConfig);
    // The second round hands over no new configuration. It still brings a second error, so the
    // refused one must have stayed pending after the first run.
    for (int iRun = 1; iRun <= 2; ++iRun) {
        cMeas.startRun();
        QVERIFY(finished(cMeas));
        QCoreApplication::processEvents();
        QCOMPARE(cSpies.cErrors.size(), iRun);
        QCOMPARE(cSpies.cApplied.size(), 0);
    }
    // start() replaces the pending configuration with a valid one. The same worker object
    // recovers, and the count of applied set-ups rises to 1 for the first time.
    start(cMeas);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    QCOMPARE(cSpies.cApplied.size(), 1);
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasTimeslot::triggerChangeNeedsMoreThanAThousandth()
{
    // The sensor's trigger range is 1e-7 W to 0.2 W (-40 dBm to 23.01 dBm);
    // it takes levels within it and the device limits the others to it.
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"));
    CMeasTimeslot cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // 2^-10 dB is just below the step that counts, exact in binary.
    const double dJustBelow = 0.0009765625;
    // What counts is the distance between the level asked for and the level set. -50 is limited to
    // -40 and reported, -40.00098 is moved by less than 0.001 and is not, -40.0011 is moved by
    // 0.0011 and is. -10 and 0 lie inside the range and stay as they are.
    const struct
    {
        double dLevel;
        bool bReported;
    } acSteps[] = {{-10.0, false}, {-50.0, true}, {-40.0 - dJustBelow, false}, {-40.0011, true}, {0.0, false}};
    // Started without a configuration: the worker has to stay alive until the first step brings
    // one.
    cMeas.startRun();
    for (const auto& cStep : acSteps) {
        const int iBefore = cSpies.cTrigger.size();
        const int iApplied = cSpies.cApplied.size();
        cMeas.SetupTimeslot(tslConfig(cStep.dLevel));
        CDeviceZrmZ::TslData cData;
        // Takes results while it waits, because one left in the mailbox would keep the loop from
        // passing on to the new set-up.
        QVERIFY(QTest::qWaitFor([&]() { cMeas.getData(cData); return cSpies.cApplied.size() > iApplied; }, 20000));
        QCOMPARE(cSpies.cTrigger.size() - iBefore, cStep.bReported ? 1 : 0);
        if (cStep.bReported) {
            const QList<QVariant> lstLast = cSpies.cTrigger.last();
            // The signal carries the level set and the two ends of the range. Level and lower end
            // are both -40 dBm, and 0.2 W is 200 mW, so the upper end is 10 * log10(200) = 23.01
            // dBm.
            QVERIFY(qAbs(lstLast.at(0).toDouble() + 40.0) < 1e-6);
            QVERIFY(qAbs(lstLast.at(1).toDouble() + 40.0) < 1e-6);
            QVERIFY(qAbs(lstLast.at(2).toDouble() - 10.0 * std::log10(200.0)) < 1e-6);
        }
    }
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasTimeslot::zeroWhileAResultWaitsIsServedFirst()
{
    set(s_pszUsb, "zero.duration = 0");
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM18S"));
    CMeasTimeslot cMeas(nullptr, &cDevice);
    // One list for three signals records their order, which separate spies would not show.
    QStringList lstOrder;
    // With the test object as context the lambda runs in the test's thread through its event loop,
    // so the list needs no lock.
    connect(&cMeas, &CMeasTimeslot::data_available, this, [&]() { lstOrder << QStringLiteral("data"); });
    connect(&cMeas, &CMeasTimeslot::zero_begin, this, [&]() { lstOrder << QStringLiteral("zero"); });
    connect(&cMeas, &CMeasTimeslot::zero_end, this, [&]() { lstOrder << QStringLiteral("zeroed"); });
    start(cMeas);
    QVERIFY(QTest::qWaitFor([&]() { return lstOrder.size() == 1; }, 20000));
    cMeas.zero();
    // The result is not taken yet, so reaching three entries shows that a full mailbox does not
    // hold back the zeroing.
    QVERIFY(QTest::qWaitFor([&]() { return lstOrder.size() == 3; }, 20000));
    // The result still waits: nothing was measured meanwhile.
    QTest::qWait(50);
    QCOMPARE(lstOrder, QStringList({"data", "zero", "zeroed"}));
    CDeviceZrmZ::TslData cData;
    // Frees the mailbox, and the fourth entry must then be the next measurement.
    QVERIFY(cMeas.getData(cData));
    QVERIFY(QTest::qWaitFor([&]() { return lstOrder.size() == 4; }, 20000));
    QCOMPARE(lstOrder.last(), QStringLiteral("data"));
    cMeas.stop();
    QVERIFY(finished(cMeas));
}

void TestMeasTimeslot::zeroBeforeStartIsDropped()
{
    CDeviceVisa cDevice;
    select(cDevice, QStringLiteral("ZRM-Z00"));
    CMeasTimeslot cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    // Asked for while no run exists, the zeroing must not be kept for the next one. By the first
    // result a kept request would have been served, as zeroing goes before measuring.
    cMeas.zero();
    start(cMeas);
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QCOMPARE(cSpies.cZeroBegin.size(), 0);
}

void TestMeasTimeslot::emptyMailboxLeavesTheArgument()
{
    // No sensor type is set and no run started: an empty mailbox is answered without any device.
    CDeviceVisa cDevice;
    CMeasTimeslot cMeas(nullptr, &cDevice);
    CDeviceZrmZ::TslData cData;
    cData.iSlots = 3;
    cData.cAvg = {1.0, 2.0, 3.0};
    cData.dTime = 7.5;
    cData.sError = QStringLiteral("kept");
    // A false return leaves all fields alone, so a caller may pass the variable that holds its
    // last result and keep showing it.
    QVERIFY(!cMeas.getData(cData));
    QCOMPARE(cData.iSlots, 3);
    QCOMPARE(cData.cAvg, (QList<double>{1.0, 2.0, 3.0}));
    QCOMPARE(cData.dTime, 7.5);
    QCOMPARE(cData.sError, QStringLiteral("kept"));
}

void TestMeasTimeslot::stopDuringAMeasurementKeepsItsResult()
{
    // The legacy sensor keeps back its answer to the start of the measurement.
    const std::string sName = m_cBus.plug("ZRM-Z81", "130002");
    CSelectedDevice cDevice(QStringLiteral("ZRM-Z81"), QStringLiteral("130002"));
    // Long enough that the answer held back below does not run into the time-out before it is
    // released.
    cDevice.SetDefaultMeasTimeout(10.0);
    CMeasTimeslot cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    start(cMeas);
    // Waits for the set-up first, so that the hold strikes a measurement.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cApplied.size() == 1; }, 20000));
    CSimSensors::control("set " + sName + " hold=INIT:IMM");
    QVERIFY(QTest::qWaitFor(
        [&]() { return !m_cBus.sensors().commands(sName).filter(QStringLiteral("INIT:IMM")).isEmpty(); }, 5000));
    // Called while the measurement is under way. The worker has to finish it after the release
    // instead of dropping it.
    cMeas.stop();
    CSimSensors::control("release " + sName);
    QVERIFY(finished(cMeas));
    QCoreApplication::processEvents();
    QCOMPARE(cSpies.cData.size(), 1);
    // The result outlives the thread: it can still be fetched after the worker has ended.
    QVERIFY(cMeas.hasResult());
    CDeviceZrmZ::TslData cData;
    QVERIFY(cMeas.getData(cData));
    QCOMPARE(cData.cAvg.size(), 8);
}

void TestMeasTimeslot::lin2log_data()
{
    // The conversion also writes to its input, so each row has a third list with the watts
    // expected there afterwards.
    QTest::addColumn<QList<double>>("lstIn");
    QTest::addColumn<QList<double>>("lstOut");      // dBm
    QTest::addColumn<QList<double>>("lstInAfter");  // W
    // The leading zero has no value before it and takes the first one that follows, the trailing
    // zero the one before it. All become 0.001 W, which is 0 dBm.
    QTest::newRow("zeros take their neighbours") << QList<double>{0, 0.001, 0} << QList<double>{0, 0, 0}
                                                 << QList<double>{0.001, 0.001, 0.001};
    // With no other value to take, zeros become 1e-9 W, which is 1e-6 mW and so -60 dBm.
    QTest::newRow("silence is -60 dBm") << QList<double>{0, 0} << QList<double>{-60, -60}
                                        << QList<double>{1e-9, 1e-9};
    // 1 W gives 30 dBm and 0.01 W gives 10 dBm. The zero between them takes the 1 before it, not
    // the 0.01 after it.
    QTest::newRow("a zero takes the value before it") << QList<double>{1, 0, 0.01, 0} << QList<double>{30, 30, 10, 10}
                                                      << QList<double>{1, 1, 0.01, 0.01};
    // The magnitude of 0.1 W is 100 mW, so 20 dBm, while the input keeps its sign.
    QTest::newRow("negative powers by magnitude") << QList<double>{-0.1} << QList<double>{20} << QList<double>{-0.1};
}

void TestMeasTimeslot::lin2log()
{
    QFETCH(QList<double>, lstIn);
    QFETCH(QList<double>, lstOut);
    QFETCH(QList<double>, lstInAfter);
    QVector<double> adIn = lstIn.toVector();
    // Filled with 123, which no row expects, so an element that was not written fails the
    // comparison.
    QVector<double> adOut(adIn.size(), 123.0);
    CMeasTimeslot::lin2log(adOut.data(), adIn.data(), adIn.size());
    for (int i = 0; i < adIn.size(); ++i) {
        QVERIFY2(qAbs(adOut[i] - lstOut[i]) < 1e-9, qPrintable(QString::number(adOut[i])));
        QCOMPARE(adIn[i], lstInAfter[i]);
    }
    // A count of 0 touches nothing.
    CMeasTimeslot::lin2log(adOut.data(), adIn.data(), 0);
    // A zero is the input that a conversion would change, to 1e-9 with an output of -60, so both
    // numbers staying put shows that a count of 0 does nothing.
    double dIn = 0.0;
    double dOut = 5.0;
    CMeasTimeslot::lin2log(&dOut, &dIn, 0);
    QCOMPARE(dIn, 0.0);
    QCOMPARE(dOut, 5.0);
}

// Runs on a QCoreApplication: the waits need its event loop, but nothing here opens a window.
QTEST_GUILESS_MAIN(TestMeasTimeslot)
#include "tst_meastimeslot.moc"
