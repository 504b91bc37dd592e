// Legacy sensors on the simulated bus: zeroing, self test, direct commands and
// typed reads, single and buffered readings, the S-parameter correction, and
// results the library had to drop.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"

#include <QtTest>

// Drives connected device objects through their calls and checks three sides of each: the returned
// values, the commands that reached the simulated sensor, and the lines in the message log. Most
// tests start with connect(), whose returned name is the handle for changing the sensor's
// behaviour, such as holding back an answer, staying silent or failing the next command. Some
// tests also change state that outlives the device object, namely the clock's scale and the
// default driver time-out, so cleanup() has to run between tests.
class TestDeviceZrmZOps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unconnectedDeviceFailsSilently();
    void zeroingStartsAndCompletes();
    void zeroingThatNeverEndsTimesOut();
    void zeroingFailureIsReported();
    void selfTestReportAndTimeouts();
    void selfTestFailureIsReported();
    void selfTestReportIsCutToItsBuffer();
    void commandIsSentAsWritten();
    void typedReads_data();
    void typedReads();
    void readRemovesOneQuestionMark();
    void singleReadings();
    void fetchWithoutResultIsReported();
    void bufferedReadings();
    void bufferedReadingTakesAtMost20000Values();
    void sParameterState();
    void sParameterChangeRestoresTheState();
    void sParameterChangeRefused();
    void sParameterDeviceList();
    void resultOverrunReachesTheLogAndTheRegisters();

private:
    std::string connect(CTestDevice& cDevice, const std::string& sSerial);

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

void TestDeviceZrmZOps::init()
{
    m_cLog.take();
}

void TestDeviceZrmZOps::cleanup()
{
    // The scale belongs to the clock and not to a device, so a test that speeds time up would
    // otherwise pass its speed on to the next one.
    CClock::reset();
    m_cBus.cleanup();
}

// Plugs a ZRM-Z11, connects the device and drops the messages of the connection, so that a test's
// first take() begins with its own lines. The name it returns identifies the sensor on the bus for
// set(), release(), commands() and unplug().
std::string TestDeviceZrmZOps::connect(CTestDevice& cDevice, const std::string& sSerial)
{
    const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", sSerial);
    m_cLog.take();
    return sName;
}

void TestDeviceZrmZOps::unconnectedDeviceFailsSilently()
{
    CDeviceZrmZ cDevice;
    // The type is set but no sensor is connected, so the calls below fail for want of a connection
    // and not of a type.
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    m_cLog.take();
    bool bFlag = false;
    int iDevice = 0;
    QString sText;
    QVariant vValue;
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_STRING;
    double dValue = 0.0;
    QList<double> cValues;
    QVERIFY(!cDevice.device_initzero());
    QVERIFY(!cDevice.device_iszerocomplete(&bFlag));
    QVERIFY(!cDevice.device_zero());
    QVERIFY(!cDevice.device_selftest(sText));
    QVERIFY(!cDevice.device_reset());
    QVERIFY(!cDevice.device_send_command(QStringLiteral("*RST"), QString()));
    QVERIFY(!cDevice.device_read(QStringLiteral("SENS:FREQ?"), QString(), vValue, eType));
    QVERIFY(!cDevice.device_meas(&dValue, nullptr, nullptr));
    QVERIFY(!cDevice.device_buf_read(&cValues, nullptr, nullptr));
    QVERIFY(!cDevice.isMeasurementComplete());
    QVERIFY(!cDevice.isSParaEnabled(bFlag, iDevice));
    QVERIFY(!cDevice.isSParaChangeable(bFlag, 0));
    // Failures for want of a connection are told by the return value alone, unlike driver errors
    // on a connected device, which are logged with the name of the call.
    QVERIFY(m_cLog.take().isEmpty());
}

// Covers both ways to zero: device_zero() starts the zeroing and waits for its end, while
// device_initzero() just starts it and leaves it to the caller to poll device_iszerocomplete().
void TestDeviceZrmZOps::zeroingStartsAndCompletes()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112001");
    QVERIFY(cDevice.device_zero());
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({QStringLiteral("CAL:ZERO:AUTO ONCE")}));

    // The sensor holds back the receipt that ends the zeroing until it is released.
    m_cBus.sensors().set(sName, "hold=CAL:ZERO:AUTO");
    QVERIFY(cDevice.device_initzero());
    // Starts as true so that the first poll has to set it to false. The return value tells whether
    // the question could be asked, the flag whether the zeroing has ended.
    bool bComplete = true;
    QVERIFY(cDevice.device_iszerocomplete(&bComplete));
    QVERIFY(!bComplete);
    m_cBus.sensors().release(sName);
    // The receipt arrives some time after the release, so the poll is repeated until the flag is
    // set or the macro's time runs out.
    QTRY_VERIFY(cDevice.device_iszerocomplete(&bComplete) && bComplete);
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_chan_isZeroComplete()"));
}

void TestDeviceZrmZOps::zeroingThatNeverEndsTimesOut()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112002");
    m_cBus.sensors().set(sName, "hold=CAL:ZERO:AUTO");
    // 20 s of polls every 100 ms on a clock that runs a thousand times faster.
    CClock::setScale(0.001);
    const quint64 iStartNs = CClock::nowNs();
    QVERIFY(!cDevice.device_zero());
    // The difference is in nanoseconds of the scaled clock; divided by 1000000 it is milliseconds,
    // so 20000 stands for the full 20 s. In real time that is about 20 ms.
    QVERIFY((CClock::nowNs() - iStartNs) / 1000000 >= 20000);
    // Running out of time is told by the return value alone.
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZOps::zeroingFailureIsReported()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112003");
    // The sensor is gone: the command cannot be sent.
    m_cBus.unplug(sName);
    QVERIFY(!cDevice.device_initzero());
    const QStringList cLines = m_cLog.take();
    // The order is fixed: what failed, then the method and driver function it failed in, then the
    // driver's return code.
    QCOMPARE(cLines.value(0), QStringLiteral(" Sensor zeroing FAILED."));
    QCOMPARE(cLines.value(1), QStringLiteral("Driver error occured in CDeviceZrmZ::device_initzero(), "
                                             "vkzrmz_chan_zero()"));
    QVERIFY(cLines.value(2).startsWith(QStringLiteral("vkzrmz return code: '")));
    // The blocking form reports nothing.
    QVERIFY(!cDevice.device_zero());
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZOps::selfTestReportAndTimeouts()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112004");
    // A default of 6000 ms, other than the 5000 ms that the next test expects, shows that the self
    // test puts back the configured time-out and not a fixed one.
    CDeviceZrmZ::SetDefaultUSBTimeout(6000);
    QString sResult = QStringLiteral("old");
    QVERIFY(cDevice.device_selftest(sResult));
    // The old content is replaced by a heading followed by the sensor's answer.
    QCOMPARE(sResult, QStringLiteral("\nSensor Self Test Result\n-----------------------\nSelf test passed"));
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({QStringLiteral("TEST:SENS?")}));
    QCOMPARE(CLegacyBus::driverTimeout(), 6000u);
}

void TestDeviceZrmZOps::selfTestFailureIsReported()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112005");
    // A sensor that does not answer: the driver gives up after the raised time-out.
    m_cBus.sensors().set(sName, "silent=on");
    CClock::setScale(0.001);
    const quint64 iStartNs = CClock::nowNs();
    QString sResult = QStringLiteral("old");
    QVERIFY(!cDevice.device_selftest(sResult));
    // The clock runs a thousand times faster, so waiting out the 20 s raised time-out takes about
    // 20 ms of real time.
    QVERIFY((CClock::nowNs() - iStartNs) / 1000000 >= 20000);
    // A failed test empties the result, so no earlier report can be mistaken for a new one.
    QVERIFY(sResult.isEmpty());
    const QStringList cLines = m_cLog.take();
    QCOMPARE(cLines.value(0), QStringLiteral(" Sensor self test FAILED."));
    QCOMPARE(cLines.value(1), QStringLiteral("Driver error occured in CDeviceZrmZ::device_selftest(), "
                                             "vkzrmz_chan_selfTest()"));
    // The time-out is put back after a failure too. The 6000 ms of the previous test must not have
    // lasted until here.
    QCOMPARE(CLegacyBus::driverTimeout(), 5000u);
}

void TestDeviceZrmZOps::selfTestReportIsCutToItsBuffer()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112017");
    m_cBus.sensors().set(sName, "text=TEST:SENS," + std::string(5000, 'x'));
    QString sResult;
    QVERIFY(cDevice.device_selftest(sResult));
    const QString sTitle = QStringLiteral("\nSensor Self Test Result\n-----------------------\n");
    // Of 5000 characters 4095 arrive, which with a terminating zero makes 4096. The heading is
    // added outside this limit, and a cut report still counts as success.
    QCOMPARE(sResult, sTitle + QString(4095, QLatin1Char('x')));
}

void TestDeviceZrmZOps::commandIsSentAsWritten()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112006");
    // Command and parameter are sent as one text with a blank between them; the recorded call
    // shows the parameter in angle brackets instead.
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("16")));
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({QStringLiteral("SENS:AVER:COUN 16")}));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_WriteCustomCommand( 'SENS:AVER:COUN <16>' )"));
    m_cLog.take();
    // A value the sensor refuses: the driver's texts.
    QVERIFY(!cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("0")));
    QVERIFY(!m_cLog.take().filter(QStringLiteral("vkzrmz return code: ")).isEmpty());
}

// Each row gives a query, the type it must be reported as and the debug line that names the
// driver's own type. Whole numbers and enumerations share one type and one line.
void TestDeviceZrmZOps::typedReads_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::addColumn<QString>("sParameter");
    QTest::addColumn<int>("iType");
    QTest::addColumn<QVariant>("vValue");
    QTest::addColumn<QString>("sDebug");
    QTest::newRow("integer") << "SENS:AVER:COUN?" << "" << int(CDeviceZrmZ::DT_INTEGER) << QVariant(4)
                             << "Received DATA_LONGPARAM / DATA_BITFIELDPARAM from Zrm driver layer.";
    QTest::newRow("enumeration") << "SENS:AVER:STAT?" << "" << int(CDeviceZrmZ::DT_INTEGER) << QVariant(1)
                                 << "Received DATA_LONGPARAM / DATA_BITFIELDPARAM from Zrm driver layer.";
    // The driver delivers single precision, so the expected value is 0.02f widened to double,
    // about 0.01999999955, and not the double 0.02.
    QTest::newRow("real") << "SENS:POW:AVG:APER?" << "" << int(CDeviceZrmZ::DT_FLOAT)
                          << QVariant(double(0.02f)) << "Received DATA_FLOATPARAM from Zrm driver layer.";
    // The quotation marks are part of the parameter. The answer stays text although it looks like
    // a number.
    QTest::newRow("text with parameter") << "SYST:INFO?" << "\"Uptime\"" << int(CDeviceZrmZ::DT_STRING)
                                         << QVariant(QStringLiteral("3600"))
                                         << "Received DATA_STRING from Zrm driver layer.";
}

void TestDeviceZrmZOps::typedReads()
{
    QFETCH(QString, sCommand);
    QFETCH(QString, sParameter);
    QFETCH(int, iType);
    QFETCH(QVariant, vValue);
    QFETCH(QString, sDebug);
    CTestDevice cDevice;
    connect(cDevice, "112007");
    QVariant vRead;
    // Starts outside the values compared below, so the type must have been set by the read.
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::EZrmDataType(-1);
    QVERIFY(cDevice.device_read(sCommand, sParameter, vRead, eType));
    QCOMPARE(int(eType), iType);
    QCOMPARE(vRead, vValue);
    // The line is searched for and not compared with the whole log, which may hold others.
    QVERIFY(m_cLog.take().contains(sDebug));
}

void TestDeviceZrmZOps::readRemovesOneQuestionMark()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112008");
    QVariant vValue;
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_STRING;
    QVERIFY(cDevice.device_read(QStringLiteral("SENS:FREQ?"), QString(), vValue, eType));
    // The question mark is taken off before the call is recorded, and the empty angle brackets
    // stand for the missing parameter.
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_ReadCustomString( 'SENS:FREQ <>' )"));
    QVERIFY(cDevice.device_read(QStringLiteral("SENS:FREQ"), QString(), vValue, eType));
    // With or without the question mark, the sensor receives the same query.
    QCOMPARE(m_cBus.sensors().commands(sName), QStringList({"SENS:FREQ?", "SENS:FREQ?"}));
    QCOMPARE(eType, CDeviceZrmZ::DT_FLOAT);
    QCOMPARE(vValue.toDouble(), 1e9);
    // Two question marks: the driver does not know the command.
    m_cLog.take();
    // One mark is taken off and one stays in the name, which the driver then rejects. The value
    // left from the read before must become invalid.
    QVERIFY(!cDevice.device_read(QStringLiteral("SENS:FREQ??"), QString(), vValue, eType));
    QVERIFY(!vValue.isValid());
    QVERIFY(!m_cLog.take().filter(QStringLiteral("vkzrmz return code: ")).isEmpty());
}

void TestDeviceZrmZOps::singleReadings()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112009");
    m_cBus.sensors().set(sName, "level=0.002");
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:STAT"), QStringLiteral("OFF")));
    double dValue = 0.0;
    double dAux = 7.0;
    // One auxiliary destination only: the plain reading, the destination untouched.
    QVERIFY(cDevice.device_meas(&dValue, &dAux, nullptr));
    // The reading comes in single precision and is widened to double, so it is compared as float;
    // 0.002 as a double would differ in the later digits.
    QCOMPARE(float(dValue), 0.002f);
    QCOMPARE(dAux, 7.0);
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_readMeasurement( 5000 ms )"));
    QVERIFY(cDevice.isMeasurementComplete());
    // Fetching returns the reading taken above without starting another one.
    QVERIFY(cDevice.device_fetch(&dValue, nullptr, nullptr));
    QCOMPARE(float(dValue), 0.002f);

    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AUX"), QStringLiteral("MINMAX")));
    double dAux2 = 0.0;
    QVERIFY(cDevice.device_meas(&dValue, &dAux, &dAux2));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_readMeasurementAux( 5000 ms )"));
    // In this mode the two auxiliary values are the minimum and maximum, which the simulated
    // sensor puts at 0.9 and 1.1 times the level: 0.0018 and 0.0022 for 0.002.
    QCOMPARE(float(dAux), 0.0018f);
    QCOMPARE(float(dAux2), 0.0022f);
    QVERIFY(cDevice.device_fetch(&dValue, &dAux, &dAux2));
    QCOMPARE(float(dAux2), 0.0022f);
    // The auxiliary destinations may be null, but without one for the main value the call is
    // refused.
    QVERIFY(!cDevice.device_meas(nullptr, nullptr, nullptr));
}

void TestDeviceZrmZOps::fetchWithoutResultIsReported()
{
    CTestDevice cDevice;
    connect(cDevice, "112010");
    double dValue = 5.0;
    // Nothing has been measured since connecting, so there is no result to fetch. The 5.0 must
    // give way to 0.0, so that it cannot pass for a reading.
    QVERIFY(!cDevice.device_fetch(&dValue, nullptr, nullptr));
    QCOMPARE(dValue, 0.0);
    const QStringList cLines = m_cLog.take();
    QCOMPARE(cLines.value(0), QStringLiteral("Driver error occured in CDeviceZrmZ::device_fetch(), "
                                             "vkzrmz_meass_fetchMeasurement( )"));
    QVERIFY(!cDevice.isMeasurementComplete());
}

void TestDeviceZrmZOps::bufferedReadings()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112011");
    m_cBus.sensors().set(sName, "level=0.001");
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:STAT"), QStringLiteral("OFF")));
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:POW:AVG:BUFF:SIZE"), QStringLiteral("5")));
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:POW:AVG:BUFF:STAT"), QStringLiteral("ON")));
    // The entry from before must be replaced and not added to: five values are expected, not six.
    QList<double> cValues({9.0});
    QVERIFY(cDevice.device_buf_read(&cValues, nullptr, nullptr));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_readBufferMeasurement( )"));
    QCOMPARE(cValues.size(), 5);
    // The buffered values are not all alike: the fifth is 1.04 times the level, 0.00104 for 0.001,
    // so a buffer filled with the plain level would fail.
    QCOMPARE(float(cValues.at(4)), 0.001f * 1.04f);
    QList<double> cFetched;
    QVERIFY(cDevice.device_buf_fetch(&cFetched, nullptr, nullptr));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_fetchBufferMeasurement( )"));
    QCOMPARE(cFetched, cValues);
    QVERIFY(!cDevice.device_buf_fetch(nullptr, nullptr, nullptr));

    // With auxiliary values.
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AUX"), QStringLiteral("MINMAX")));
    // Both lists start with one entry, which must go, so that they end up as long as the list of
    // main values.
    QList<double> cAux1({1.0});
    QList<double> cAux2({1.0});
    QVERIFY(cDevice.device_buf_read(&cValues, &cAux1, &cAux2));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_readBufferMeasurementAux( )"));
    QCOMPARE(cValues.size(), 5);
    QCOMPARE(cAux1.size(), 5);
    QCOMPARE(cAux2.size(), 5);
    // The factors 0.9 and 1.1 apply to the value at the same index and not to the set level:
    // 0.00104 gives 0.000936 and 0.001144.
    QCOMPARE(float(cAux1.at(4)), float(cValues.at(4)) * 0.9f);
    QCOMPARE(float(cAux2.at(4)), float(cValues.at(4)) * 1.1f);
    QVERIFY(cDevice.device_buf_fetch(&cFetched, &cAux1, &cAux2));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_meass_fetchBufferMeasurementAux( )"));
    QCOMPARE(cAux2.size(), 5);
}

void TestDeviceZrmZOps::bufferedReadingTakesAtMost20000Values()
{
    CTestDevice cDevice;
    connect(cDevice, "112016");
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:STAT"), QStringLiteral("OFF")));
    // One more than a call hands over. The sensor accepts the size, and reading and fetching both
    // succeed with the first 20000 values instead of failing.
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:POW:AVG:BUFF:SIZE"), QStringLiteral("20001")));
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:POW:AVG:BUFF:STAT"), QStringLiteral("ON")));
    QList<double> cValues;
    QVERIFY(cDevice.device_buf_read(&cValues, nullptr, nullptr));
    QCOMPARE(cValues.size(), 20000);
    QVERIFY(cDevice.device_buf_fetch(&cValues, nullptr, nullptr));
    QCOMPARE(cValues.size(), 20000);
}

void TestDeviceZrmZOps::sParameterState()
{
    CTestDevice cDevice;
    connect(cDevice, "112012");
    // Both start values are the opposite of what is expected, so the call has to write them.
    bool bEnabled = true;
    int iDevice = 5;
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iDevice));
    QVERIFY(!bEnabled);
    QCOMPARE(iDevice, 0);
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:CORR:SPD:SEL"), QStringLiteral("2")));
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:CORR:SPD:STAT"), QStringLiteral("ON")));
    // The two commands above log lines of their own, which would spoil the exact comparison below.
    m_cLog.take();
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iDevice));
    QVERIFY(bEnabled);
    QCOMPARE(iDevice, 2);
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled() : enabled=1"),
                                         QStringLiteral("vkzrmz_corr_getSParamDevice() : err=0x00000000, index=2")}));
}

// Whether the state can be changed is found out by trying: the call reads the state, sets the
// other one and, if the sensor took it, sets the old one again. Starting from off, the sensor sees
// the query, ON and OFF.
void TestDeviceZrmZOps::sParameterChangeRestoresTheState()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112013");
    bool bChangeable = false;
    QVERIFY(cDevice.isSParaChangeable(bChangeable, 0));
    QVERIFY(bChangeable);
    QCOMPARE(m_cBus.sensors().commands(sName),
             QStringList({"SENS:CORR:SPD:STAT?", "SENS:CORR:SPD:STAT ON", "SENS:CORR:SPD:STAT OFF"}));
    // Statuses in hexadecimal, padded to four characters.
    QCOMPARE(m_cLog.take(),
             QStringList({QStringLiteral("vkzrmz_corr_getSParamDeviceEnabled() : err=0x00000000, enable=0"),
                          QStringLiteral("vkzrmz_corr_setSParamDeviceEnabled() : err=0x00000000")}));
    bool bEnabled = true;
    int iDevice = 0;
    // Asks for the state afresh, to show that the trial has left the correction switched off.
    QVERIFY(cDevice.isSParaEnabled(bEnabled, iDevice));
    QVERIFY(!bEnabled);
}

void TestDeviceZrmZOps::sParameterChangeRefused()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112014");
    // Refuses the next command that sets the state; the query that comes before it is still
    // answered.
    m_cBus.sensors().set(sName, "fail-next=SENS:CORR:SPD:STAT,0x86");
    bool bChangeable = true;
    // The refusal is an answer and not an error: the call succeeds and the flag says no.
    QVERIFY(cDevice.isSParaChangeable(bChangeable, 0));
    QVERIFY(!bChangeable);
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sensor does not allow to change the S-parameter state.")));
    // No attempt to restore.
    QCOMPARE(m_cBus.sensors().commands(sName).size(), 2);
}

void TestDeviceZrmZOps::sParameterDeviceList()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112015");
    m_cBus.sensors().set(sName, "text=\"SENS:CORR:SPD:LIST,Cable 1\\r\\nAttenuator 20 dB\\r\\n\"");
    // The sensor ends each name with a carriage return and a line feed. The one after the last
    // name must not add an empty third entry, and blanks inside a name stay.
    QCOMPARE(cDevice.getSParaDevices(), QStringList({"Cable 1", "Attenuator 20 dB"}));
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_corr_getSParamDevList()"));

    // A sensor without a list: the Info line and no devices.
    m_cBus.sensors().set(sName, "fail-next=SENS:CORR:SPD:LIST?,0x89");
    m_cLog.take();
    QVERIFY(cDevice.getSParaDevices().isEmpty());
    QVERIFY(m_cLog.take().contains(QStringLiteral("vkzrmz_corr_getSParamDevList() not supported by sensor.")));

    // This device was never connected, so the empty list comes from there being no sensor to ask.
    CDeviceZrmZ cSimulated;
    QVERIFY(cSimulated.getSParaDevices().isEmpty());
}

void TestDeviceZrmZOps::resultOverrunReachesTheLogAndTheRegisters()
{
    CTestDevice cDevice;
    const std::string sName = connect(cDevice, "112020");
    // The session lets the test question the driver directly, past the device object, whose own
    // calls would report the error and so change what is examined.
    const qint32 iSession = cDevice.m_iSession;
    // The sensor error register's bit of the device's channel, read without clearing it.
    const auto sensorErrorLatched = [iSession] {
        quint16 bLatched = 0;
        // The call must succeed and the bit be set; a failing call counts as not latched.
        return vkzrmz_status_checkEvent(iSession, 2, 2, 0, &bLatched) == 0 && bLatched == 1;
    };
    // The bit has to be clear at the start, otherwise the wait below would end at once and prove
    // nothing.
    QVERIFY(!sensorErrorLatched());
    // An answer without end: the library drops it at its limit and tells the
    // driver's error callback, which the device's opening registered.
    CSimSensors::control("stream " + sName + " text");
    // The library drops results once its queues are full, which takes the stream some time, hence
    // up to 60 s instead of the usual short wait.
    QTRY_VERIFY_WITH_TIMEOUT(sensorErrorLatched(), 60000);
    // The stream stops before the next command, since further data could overrun the queues again
    // and spoil the recovery checked at the end.
    CSimSensors::control("stream " + sName + " off");

    // The next call reports it, with the library's text, in the message log.
    QVERIFY(!cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("16")));
    const QStringList cLines = m_cLog.take();
    QVERIFY2(cLines.contains(QStringLiteral("vkzrmz error queue: 'Result overrun. The sensor sent more data than the "
                                            "result queues keep; results were dropped.'")),
             qPrintable(cLines.join('\n')));
    // Then the sensor is served as before.
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("16")));
}

QTEST_GUILESS_MAIN(TestDeviceZrmZOps)
#include "tst_devicezrmzops.moc"
