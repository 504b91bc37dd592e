// The device object without hardware: construction, time-outs, conversions,
// failure texts, identity and capability queries, and the simulated sensor's
// answers with its waits on the manual clock.
#include "CClock.h"
#include "CDeviceZrmZ.h"
#include "CLogCapture.h"
#include "CTestDevice.h"

#include <QtTest>

#include <functional>
#include <future>

namespace {

// One type for all operations under test, so that they can stand in a data column whatever
// arguments the device method takes.
typedef std::function<bool(CDeviceZrmZ&)> DeviceOperation;

} // namespace

// Has to stand at global scope, outside the unnamed namespace. It lets addColumn and QFETCH carry
// the function through QVariant.
Q_DECLARE_METATYPE(DeviceOperation)

class TestDeviceZrmZ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void constructionSelectsTheSimulatedSensor();
    void usbTimeoutTakesOnlyItsRange_data();
    void usbTimeoutTakesOnlyItsRange();
    void measurementTimeoutTakesOnlyItsRange_data();
    void measurementTimeoutTakesOnlyItsRange();
    void conversions();
    void errorMessageLogsTheTextsAndForgetsTheInfo();
    void sensorTypeFallsBackToTheSimulatedSensor_data();
    void sensorTypeFallsBackToTheSimulatedSensor();
    void serialNumberLeavesTheLimits();
    void capabilitiesOfTheDatabase();
    void traceOffsetFallsBackToSamplePeriods();

    void simulatedWaits_data();
    void simulatedWaits();
    void simulatedConnectionAndInformation();
    void simulatedInformationItems_data();
    void simulatedInformationItems();
    void simulatedSensorTakesNoCommandsOrReadings();

private:
    CLogCapture m_cLog;
};

// Runs before each test function and data row. Taking the log drops lines left by an earlier test,
// so that the comparisons can be exact.
void TestDeviceZrmZ::init()
{
    CClock::reset();
    m_cLog.take();
}

// Runs after a failed test as well, so neither a manual clock nor a changed time-out reaches the
// next test.
void TestDeviceZrmZ::cleanup()
{
    CClock::reset();
    // The USB time-out is static and outlives the device objects. 5000 is the start value that the
    // tests rely on, and it lies within the range the setter takes.
    CDeviceZrmZ::SetDefaultUSBTimeout(5000);
}

void TestDeviceZrmZ::constructionSelectsTheSimulatedSensor()
{
    // CTestDevice is used where a test reads members such as m_dMeasTimeout; the tests that need
    // only the public methods take CDeviceZrmZ itself.
    CTestDevice cDevice;
    QVERIFY(cDevice.IsSimulation());
    QVERIFY(!cDevice.IsDeviceSupported());
    QCOMPARE(cDevice.GetSensorType(), QStringLiteral("ZRM-Z00"));
    QCOMPARE(cDevice.GetSensorSerial(), QStringLiteral("000000"));
    // The simulated sensor never counts as connected here, not even after device_connect, as
    // simulatedConnectionAndInformation checks.
    QVERIFY(!cDevice.CheckConnected());
    QCOMPARE(cDevice.m_dMeasTimeout, 2.0);
    // The limits of the simulated sensor's database row.
    QCOMPARE(cDevice.getCacheMinFreq(), 10e6);
    QCOMPARE(cDevice.getCacheMaxFreq(), 18000e6);
    QCOMPARE(cDevice.getCacheMinLevel(), -70.0);
    QCOMPARE(cDevice.getCacheMaxLevel(), 23.0);
    QCOMPARE(CDeviceZrmZ::DefaultUSBTimeout(), 5000L);
}

void TestDeviceZrmZ::usbTimeoutTakesOnlyItsRange_data()
{
    QTest::addColumn<long>("lValue");
    QTest::addColumn<long>("lStored");
    // A value out of range is ignored, not moved to the nearest limit: 999 leaves the 5000 in
    // place and does not become 1000.
    QTest::newRow("below") << 999L << 5000L;
    QTest::newRow("lowest") << 1000L << 1000L;
    QTest::newRow("highest") << 30000L << 30000L;
    QTest::newRow("above") << 30001L << 5000L;
    QTest::newRow("negative") << -1L << 5000L;
}

void TestDeviceZrmZ::usbTimeoutTakesOnlyItsRange()
{
    QFETCH(long, lValue);
    QFETCH(long, lStored);
    CDeviceZrmZ::SetDefaultUSBTimeout(lValue);
    QCOMPARE(CDeviceZrmZ::DefaultUSBTimeout(), lStored);
    // The refusal is silent; the caller can notice it only by reading the value back.
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZ::measurementTimeoutTakesOnlyItsRange_data()
{
    QTest::addColumn<double>("dValue");
    QTest::addColumn<double>("dStored");
    // The limits 1 and 120 belong to the range. A value outside leaves the 2.0 from construction.
    QTest::newRow("below") << 0.5 << 2.0;
    QTest::newRow("lowest") << 1.0 << 1.0;
    QTest::newRow("highest") << 120.0 << 120.0;
    QTest::newRow("above") << 120.5 << 2.0;
}

void TestDeviceZrmZ::measurementTimeoutTakesOnlyItsRange()
{
    QFETCH(double, dValue);
    QFETCH(double, dStored);
    CTestDevice cDevice;
    cDevice.SetDefaultMeasTimeout(dValue);
    QCOMPARE(cDevice.m_dMeasTimeout, dStored);
    // The method name is recorded for refused values too, since this check runs for every row.
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceZrmZ::SetDefaultMeasTimeout()"));
}

void TestDeviceZrmZ::conversions()
{
    CDeviceZrmZ cDevice;
    QCOMPARE(cDevice.ConvertdBm2W(0.0), 0.001);
    QCOMPARE(cDevice.ConvertdBm2W(30.0), 1.0);
    // QCOMPARE compares doubles relative to their size, so against 0.0 the result has to be
    // exactly 0.
    QCOMPARE(cDevice.ConvertW2dBm(0.001), 0.0);
    // A negative power is converted by its magnitude: 1 W is 1000 mW, which gives 30 dBm.
    QCOMPARE(cDevice.ConvertW2dBm(-1.0), 30.0);
    // No logarithm of 0: the lower level limit in dBm.
    QCOMPARE(cDevice.ConvertW2dBm(0.0), cDevice.getCacheMinLevel());
}

void TestDeviceZrmZ::errorMessageLogsTheTextsAndForgetsTheInfo()
{
    CTestDevice cDevice;
    // With no method recorded nothing is logged. The clear is explicit so that the check does not
    // depend on what construction leaves in the member.
    cDevice.m_sCurrentMethod.clear();
    cDevice.GetErrMsg();
    QVERIFY(m_cLog.take().isEmpty());

    cDevice.m_sCurrentMethod = QStringLiteral("Firmware check");
    cDevice.m_sCurrentCall = QStringLiteral("N/A");
    // The blanks and the line feed around the text are there to be trimmed in the log line.
    cDevice.m_sErrInfo = QStringLiteral("  too old \n");
    cDevice.GetErrMsg();
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral(" Method: Firmware check"), QStringLiteral(" Function: N/A"),
                                         QStringLiteral(" Info: too old")}));
    QVERIFY(cDevice.m_sErrInfo.isEmpty());
    // The first call has used up the info, while method and call stay. The repeat therefore logs
    // two lines and no empty info line.
    cDevice.GetErrMsg();
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral(" Method: Firmware check"), QStringLiteral(" Function: N/A")}));
}

void TestDeviceZrmZ::sensorTypeFallsBackToTheSimulatedSensor_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<bool>("bFound");
    QTest::addColumn<QString>("sSelected");
    QTest::addColumn<double>("dMaxFreq");
    QTest::newRow("legacy") << "ZRM-Z11" << true << "ZRM-Z11" << 8000e6;
    // The result tells whether the name was found, not whether the sensor is a real one: the
    // simulated sensor's own name gives true.
    QTest::newRow("simulated sensor's own name") << "ZRM-Z00" << true << "ZRM-Z00" << 18000e6;
    QTest::newRow("unknown") << "ZRM-Q99" << false << "ZRM-Z00" << 18000e6;
    // Names are matched with their letter case, so this one counts as unknown.
    QTest::newRow("other letter case") << "zrm-z11" << false << "ZRM-Z00" << 18000e6;
    QTest::newRow("empty") << "" << false << "ZRM-Z00" << 18000e6;
}

void TestDeviceZrmZ::sensorTypeFallsBackToTheSimulatedSensor()
{
    QFETCH(QString, sType);
    QFETCH(bool, bFound);
    QFETCH(QString, sSelected);
    QFETCH(double, dMaxFreq);
    CTestDevice cDevice;
    // Start from another type, so that the limits must be refreshed.
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z85")));
    QCOMPARE(cDevice.getCacheMaxFreq(), 40000e6);
    // On an unknown name the device does not keep the former type. It goes to ZRM-Z00, and the
    // frequency limit must follow from 40 GHz to 18 GHz.
    QCOMPARE(cDevice.SetSensorType(sType), bFound);
    QCOMPARE(cDevice.GetSensorType(), sSelected);
    QCOMPARE(cDevice.IsSimulation(), sSelected == QLatin1String("ZRM-Z00"));
    QCOMPARE(cDevice.getCacheMaxFreq(), dMaxFreq);
    QVERIFY(m_cLog.take().filter(QStringLiteral("Cannot")).isEmpty());
}

void TestDeviceZrmZ::serialNumberLeavesTheLimits()
{
    CTestDevice cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    // A marker: it is still there afterwards only if SetSensorSerial does not record its own name.
    cDevice.m_sCurrentMethod = QStringLiteral("before");
    cDevice.SetSensorSerial(QStringLiteral("123456"));
    QCOMPARE(cDevice.GetSensorSerial(), QStringLiteral("123456"));
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("before"));
    // The limits belong to the type, so a new serial number leaves the 8 GHz of the ZRM-Z11.
    QCOMPARE(cDevice.getCacheMaxFreq(), 8000e6);
}

void TestDeviceZrmZ::capabilitiesOfTheDatabase()
{
    CDeviceZrmZ cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z81")));
    QVERIFY(!cDevice.GetNewSensorGeneration());
    QVERIFY(!cDevice.IsFreqSelective());
    QCOMPARE(cDevice.GetUsbId(), QStringLiteral("0x0023"));
    QCOMPARE(cDevice.GetMinFirmware(), 1.2);
    QCOMPARE(cDevice.sensorMinLev(), -60.0);
    QCOMPARE(cDevice.GetMinTrigLev(), -20.0);
    // The same object changes its type, so each answer must follow the current type and not the
    // one asked before.
    QVERIFY(cDevice.SetSensorType(QStringLiteral("FQX6")));
    QVERIFY(cDevice.GetNewSensorGeneration());
    QVERIFY(cDevice.IsFreqSelective());
    QCOMPARE(cDevice.GetMinFirmware(), 0.0);
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    // "NOHRES" set: no high resolution.
    QVERIFY(!cDevice.GetTraceHighResOk());
    QCOMPARE(cDevice.GetTraceMinTime(), 1000e-6);
    QCOMPARE(cDevice.GetTraceVidBw(), -1);
}

void TestDeviceZrmZ::traceOffsetFallsBackToSamplePeriods()
{
    CDeviceZrmZ cDevice;
    // Both expected values fit 4096 divided by the first argument, times the second, with a minus
    // sign: 4096 / 1024 = 4 periods of 0.001 give -0.004, and 4096 / 4096 = 1 period of 0.002
    // gives -0.002.
    QCOMPARE(cDevice.GetTraceMinOfs(1024, 0.001), -0.004);
    QCOMPARE(cDevice.GetTraceMinOfs(4096, 0.002), -0.002);
}

void TestDeviceZrmZ::simulatedWaits_data()
{
    QTest::addColumn<DeviceOperation>("fOperation");
    QTest::addColumn<int>("iWaitMs");
    QTest::newRow("start zeroing") << DeviceOperation(
        [](CDeviceZrmZ& c) { return c.device_initzero(); }) << 100;
    // The output is folded into the result, so the row fails also if the call succeeds but reports
    // zeroing as unfinished.
    QTest::newRow("zeroing state") << DeviceOperation([](CDeviceZrmZ& c) {
        bool bComplete = false;
        return c.device_iszerocomplete(&bComplete) && bComplete;
    }) << 50;
    QTest::newRow("zero") << DeviceOperation([](CDeviceZrmZ& c) { return c.device_zero(); })
                          << 4000;
    QTest::newRow("self test") << DeviceOperation([](CDeviceZrmZ& c) {
        QString sResult;
        return c.device_selftest(sResult) && sResult == QLatin1String("[No data available in simulation mode]");
    }) << 6000;
    QTest::newRow("reset") << DeviceOperation([](CDeviceZrmZ& c) { return c.device_reset(); })
                           << 1000;
}

void TestDeviceZrmZ::simulatedWaits()
{
    QFETCH(DeviceOperation, fOperation);
    QFETCH(int, iWaitMs);
    // Declared before the future, whose destructor waits for the thread, so the device outlives
    // the operation that uses it.
    CDeviceZrmZ cDevice;
    // Must come before the operation starts, or its wait would run on real time.
    CClock::setManual(true);
    // A thread of its own is needed, because the operation blocks until this thread moves the
    // clock.
    std::future<bool> cResult = std::async(std::launch::async, [&] { return fOperation(cDevice); });
    // Without this the clock could be advanced before the operation sleeps, and its wait would
    // then begin at the later time and not end.
    CClock::waitForSleepers(1);
    // Stops one millisecond short, for example at 99 of 100 ms. Together with the last step below
    // this pins the wait to the exact millisecond.
    CClock::advanceMs(iWaitMs - 1);
    // The clock has not reached the end of the wait: the operation still sleeps.
    QCOMPARE(cResult.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
    CClock::advanceMs(1);
    QVERIFY(cResult.get());
}

void TestDeviceZrmZ::simulatedConnectionAndInformation()
{
    CTestDevice cDevice;
    // Starts as true to show that connecting writes the flag.
    bool bInUse = true;
    QVERIFY(cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(!cDevice.CheckConnected());
    QVERIFY(cDevice.device_firmwarecheck());
    QString sInfo;
    QVERIFY(cDevice.device_read_info(sInfo));
    QCOMPARE(sInfo, QStringLiteral("[No data available in simulation mode]"));
    QVERIFY(cDevice.device_disconnect());
    // Only opening and closing are logged; the firmware check and reading the information between
    // them add no line.
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Opening sensor ZRM-Z00, 000000 as legacy device..."),
                                         QStringLiteral("Closing sensor connection to ZRM-Z00, 000000.")}));
}

void TestDeviceZrmZ::simulatedInformationItems_data()
{
    QTest::addColumn<QString>("sKey");
    QTest::addColumn<QString>("sValue");
    QTest::newRow("type") << "Type" << "SIMULATION";
    // Keys are matched with their letter case, and a key without a match reads as "N/A".
    QTest::newRow("type in lower case") << "type" << "N/A";
    QTest::newRow("serial") << "Serial" << "000000";
    QTest::newRow("build") << "SW Build" << "N/A";
    // Power values carry their unit in the text, frequencies do not. Both have six decimals.
    QTest::newRow("lower power") << "MinPower" << "-70.000000 dBm";
    QTest::newRow("upper power") << "MaxPower" << "23.000000 dBm";
    QTest::newRow("lower frequency") << "MinFreq" << "10000000.000000";
    QTest::newRow("upper frequency") << "MaxFreq" << "18000000000.000000";
    // A known key may have an empty value, which differs from the "N/A" of an unknown one.
    QTest::newRow("S-parameter mnemonic") << "SPD Mnemonic" << "";
    QTest::newRow("unknown") << "Colour" << "N/A";
}

void TestDeviceZrmZ::simulatedInformationItems()
{
    QFETCH(QString, sKey);
    QFETCH(QString, sValue);
    CDeviceZrmZ cDevice;
    QString sRead;
    // Reading succeeds for unknown keys too, so the caller has to look at the text.
    QVERIFY(cDevice.device_read_info(sKey, sRead));
    QCOMPARE(sRead, sValue);
}

void TestDeviceZrmZ::simulatedSensorTakesNoCommandsOrReadings()
{
    CDeviceZrmZ cDevice;
    // The outputs in this test start with values other than the expected ones, so that a call that
    // leaves them alone is noticed.
    QVariant vValue(5);
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_STRING;
    QVERIFY(!cDevice.device_send_command(QStringLiteral("SENS:FREQ"), QStringLiteral("1e9")));
    QVERIFY(!cDevice.device_read(QStringLiteral("SENS:FREQ?"), QString(), vValue, eType));
    QVERIFY(!vValue.isValid());
    double dValue = 1.0;
    // A refused measurement still sets its value to 0. The two further outputs are optional and
    // are passed as null.
    QVERIFY(!cDevice.device_meas(&dValue, nullptr, nullptr));
    QCOMPARE(dValue, 0.0);
    QVERIFY(!cDevice.device_fetch(&dValue, nullptr, nullptr));
    QList<double> cValues({1.0});
    QVERIFY(!cDevice.device_buf_fetch(&cValues, nullptr, nullptr));
    QVERIFY(cValues.isEmpty());
    QVERIFY(!cDevice.device_buf_read(&cValues, nullptr, nullptr));
    // With no measurement under way the state reads as complete, so a caller waiting for it does
    // not hang.
    QVERIFY(cDevice.isMeasurementComplete());
    double dMin = 1.0;
    double dMax = 1.0;
    // The measurement calls above have set it to 0; it needs a value other than 0 again for the
    // next check.
    dValue = 1.0;
    QVERIFY(!cDevice.getTriggerLimit(&dValue, &dMin, &dMax));
    QCOMPARE(dValue + dMin + dMax, 0.0);
    bool bFlag = true;
    int iDevice = 3;
    // The S-parameter questions succeed, unlike the calls above; the answer "no" is in the flag.
    QVERIFY(cDevice.isSParaEnabled(bFlag, iDevice));
    QVERIFY(!bFlag);
    QCOMPARE(iDevice, 0);
    bFlag = true;
    QVERIFY(cDevice.isSParaChangeable(bFlag, 0));
    QVERIFY(!bFlag);
    QVERIFY(m_cLog.take().filter(QStringLiteral("FAILED")).isEmpty());
}

QTEST_GUILESS_MAIN(TestDeviceZrmZ)
#include "tst_devicezrmz.moc"
