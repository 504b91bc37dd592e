// The three-antenna trace worker on real device objects: traces of the
// three-antenna sensor and of the simulated sensor, its own texts, and the
// automatic adjustment on the first antenna switched on.
#include "COTATraceMeas.h"
#include "TraceWorkerTest.h"

#include <memory>

// Runs COTATraceMeas in two ways against the simulated bus. The trace test starts the worker's
// thread with a device that is only selected, and picks up results through signal spies. The
// adjustment tests call AutoAdjust directly, so they connect the device first and disconnect it
// themselves. Sensor behaviour is set per test, before the call it is meant to affect.
class TestOTATraceMeas : public CTraceWorkerTest
{
    Q_OBJECT

private slots:
    // Qt Test pairs each _data slot with the test by name, so renaming one without the other loses
    // the rows.
    void traces_data();
    void traces();
    void adjustmentOnTheFirstAntennaOn_data();
    void adjustmentOnTheFirstAntennaOn();
    void refusedProbeSetupHasItsOwnText();
};

void TestOTATraceMeas::traces_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::newRow("ZRMM3") << "ZRMM3" << "100300";
    QTest::newRow("simulated") << "ZRM-Z00" << "1";
}

void TestOTATraceMeas::traces()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    CDeviceVisa cDevice;
    select(cDevice, sType, sSerial);
    COTATraceMeas cMeas(nullptr, &cDevice);
    Spies cSpies(cMeas);
    CDeviceZrmZ::TrcConfig cConfig = otaConfig(7);
    if (sType == QLatin1String("ZRM-Z00"))
        cConfig.dFreq = 1e9;
    cMeas.SetupTrace(cConfig, 0);
    m_cLog.take();
    cMeas.startRun();
    // A worker that gives up also ends the wait, so a failure shows at once instead of after 20
    // seconds.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 1 || cMeas.isFinished(); }, 20000));
    auto pTrace = std::make_unique<CDeviceZrmZ::TrcData>();
    double dTime = -1.0;
    // Taken before getData is checked, so that the failure message can show what the worker
    // logged.
    const QStringList lstLog = m_cLog.take();
    QVERIFY2(cMeas.getData(*pTrace, &dTime), qPrintable(lstLog.join('\n')));
    QCOMPARE(pTrace->iPoints, 500);
    QCOMPARE(dTime, pTrace->dTime);
    // A second trace shows that the worker keeps measuring until it is stopped.
    QVERIFY(QTest::qWaitFor([&]() { return cSpies.cData.size() == 2; }, 20000));
    cMeas.stop();
    QVERIFY(finished(cMeas));
    QVERIFY(lstLog.contains(QStringLiteral("Configuring OTA trace measurement...")));
    QCOMPARE(cSpies.cErrors.size(), 0);
    QCOMPARE(cSpies.cApplied.size(), 1);
    // The worker must leave the device disconnected when it ends.
    QVERIFY(!cDevice.CheckConnected());
}

void TestOTATraceMeas::adjustmentOnTheFirstAntennaOn_data()
{
    QTest::addColumn<int>("iMask");
    // One bit per antenna, the lowest for antenna 1: 7 is all three, 5 is antennas 1 and 3, 4 is
    // antenna 3.
    QTest::newRow("all antennas") << 7;
    // Antenna 2, the second array, is off: antenna 1 is analysed.
    QTest::newRow("antenna 2 off") << 5;
    QTest::newRow("antenna 3 alone") << 4;
}

void TestOTATraceMeas::adjustmentOnTheFirstAntennaOn()
{
    QFETCH(int, iMask);
    pulseTrain(s_pszOta, QStringLiteral("1e-4"));
    CDeviceVisa cDevice;
    QVERIFY(connect(cDevice, QStringLiteral("ZRMM3"), QStringLiteral("100300")));
    COTATraceMeas cMeas(nullptr, &cDevice);
    CDeviceZrmZ::TrcConfig cConfig = otaConfig(quint8(iMask));
    cMeas.SetupTrace(cConfig, 0);
    m_cLog.take();
    COTATraceMeas::AutoSetConfig cResult;
    QCOMPARE(cMeas.AutoAdjust(cResult), 1);
    QVERIFY(m_cLog.take().contains(QStringLiteral("START OF OTA TRACE AUTO ADJUST ------")));
    // Two pulse periods should fill the trace: 2 / 2e-4 s gives 1e4, and the tolerance accepts
    // about 190 to 211 µs.
    QVERIFY(qAbs(2.0 / cResult.dTraceTime - 1e4) < 500.0);
    QVERIFY(cResult.dDropoutTime > 0.0);
    cDevice.device_disconnect();
}

void TestOTATraceMeas::refusedProbeSetupHasItsOwnText()
{
    pulseTrain(s_pszOta, QStringLiteral("1e-4"));
    CDeviceVisa cDevice;
    QVERIFY(connect(cDevice, QStringLiteral("ZRMM3"), QStringLiteral("100300")));
    COTATraceMeas cMeas(nullptr, &cDevice);
    QSignalSpy cErrors(&cMeas, &COTATraceMeas::meas_error);
    CDeviceZrmZ::TrcConfig cConfig = otaConfig(7);
    cMeas.SetupTrace(cConfig, 0);
    COTATraceMeas::AutoSetConfig cResult;
    // The first set-up of the level search.
    set(s_pszOta, QStringLiteral("trace.setupfail = 1"));
    m_cLog.take();
    QCOMPARE(cMeas.AutoAdjust(cResult), 0);
    QVERIFY(m_cLog.takeErrors().contains(QStringLiteral("OTA trace setup failed.")));
    // The second pass of the period search.
    set(s_pszOta, QStringLiteral("trace.setupfail = 5"));
    QCOMPARE(cMeas.AutoAdjust(cResult), 2);
    // The spy covers both calls, so the two failures together emit meas_error just once.
    QCOMPARE(cErrors.size(), 1);
    QString sText;
    cMeas.getError(sText);
    QCOMPARE(sText, QStringLiteral("Failed to setup OTA trace (free running).\n"));
    cDevice.device_disconnect();
}

// No GUI is needed, but the core application provides the event loop for the waits.
QTEST_GUILESS_MAIN(TestOTATraceMeas)
#include "tst_otatracemeas.moc"
