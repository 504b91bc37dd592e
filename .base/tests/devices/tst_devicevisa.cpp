// The device object of the new generation against the simulated VISA library:
// resource strings, connect and disconnect, the firmware check, reset, the
// LED, zeroing, self test and free command access.
#include "CVisaSensorTest.h"

#include <QTcpServer>

namespace {

// What connect sends after the connection's own identification.
const QStringList s_pszConnect = { "*RST", "*CLS", "FORM ASC", "INIT:CONT OFF", "SYST:LED:MODE USER",
                                   "SYST:LED:COL #H00FFFFFF", "SYST:INFO?", "SENS:FREQ? MIN", "SENS:FREQ? MAX" };
// These three writes go out before the first entry of s_pszConnect, so *RST is write number 4 of a
// connect. The rows with failing writes count on that.
const QStringList s_pszOpen = { "*IDN?", "*CLS", "*OPT?" };

} // namespace

// Each test drives a device object and then compares what the simulated sensor received and what
// was logged. Both commands() and m_cLog.take() empty what they return, so a bare call to either
// discards earlier entries and the next comparison sees only the step under test. Slots ending in
// _data supply the rows for the slot of the same name.
class TestDeviceVisa : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void startsDisconnected();
    void resourceStrings_data();
    void resourceStrings();
    void connectRefusesInvalidAddresses_data();
    void connectRefusesInvalidAddresses();
    void canConnectProbesTheResource();

    void connectAndDisconnectTranscripts_data();
    void connectAndDisconnectTranscripts();
    void connectOfTheFrequencySelectiveSensorReadsItsOptions_data();
    void connectOfTheFrequencySelectiveSensorReadsItsOptions();
    void failedConnectGivesTheSensorBackAndCloses_data();
    void failedConnectGivesTheSensorBackAndCloses();
    void secondConnectWhileConnectedFails();
    void disconnectFromAVanishedSensorLetsGo();
    void disconnectWithoutConnection();

    void firmwareCheck_data();
    void firmwareCheck();
    void resetKeepsTheSession();
    void ledCommands_data();
    void ledCommands();

    void zeroing();
    void zeroingThatOutlastsTheTimeout();
    void zeroingWithSensorError();
    void selfTest();
    void commandsAndReads();
    void binaryBlock();
    void singleReadingsAreRefused();
    void measurementComplete_data();
    void measurementComplete();
};

// Covers calls on an object that has a sensor type but was never connected: they report failure
// instead of reaching for a session.
void TestDeviceVisa::startsDisconnected()
{
    CVisaTestDevice cDevice;
    QVERIFY(!cDevice.m_cVisa.isOpen());
    QVERIFY(!cDevice.m_bIqCapable);
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    QVERIFY(!cDevice.CheckConnected());
    QVERIFY(!cDevice.device_disconnect());
    // The old text shows that a self test without a connection still clears the caller's report.
    QString sReport = QStringLiteral("old");
    QVERIFY(!cDevice.device_selftest(sReport));
    QCOMPARE(sReport, QString());
}

// The host name decides the form: empty gives the USB resource with the serial number, anything
// else gives a TCPIP resource in which the serial number does not appear. An IPv6 address is put
// in brackets because its colons would otherwise read as separators of the resource string.
void TestDeviceVisa::resourceStrings_data()
{
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QString>("sResource");
    QTest::newRow("USB") << QString() << "USB0::0x1D7E::0X0138::100937::INSTR";
    QTest::newRow("LAN name") << "sensor-7.lab" << "TCPIP0::sensor-7.lab::INSTR";
    QTest::newRow("LAN IPv4") << "192.168.1.20" << "TCPIP0::192.168.1.20::INSTR";
    QTest::newRow("LAN IPv6") << "fe80::1" << "TCPIP0::[fe80::1]::INSTR";
}

void TestDeviceVisa::resourceStrings()
{
    QFETCH(QString, sHost);
    QFETCH(QString, sResource);
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    cDevice.setHostName(sHost);
    QCOMPARE(cDevice.getResourceString(), sResource);
    // An empty host name is the USB form again.
    cDevice.setHostName(QString());
    QCOMPARE(cDevice.getResourceString(), QStringLiteral("USB0::0x1D7E::0X0138::100937::INSTR"));
}

// Host and serial number are pasted into a resource string whose parts are separated by "::", so
// text holding a separator would name a different resource. The expected message repeats the
// refused text unchanged, even the line break of "sensor\n7" and the empty serial number.
void TestDeviceVisa::connectRefusesInvalidAddresses_data()
{
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QString>("sError");
    const QString sBadHost = QStringLiteral("Invalid host name '%1': a host name is a DNS name or an IPv4 or IPv6 address.");
    const QString sBadSerial = QStringLiteral("Invalid serial number '%1': a serial number holds letters and digits only.");
    QTest::newRow("another resource in the host") << "100937" << "127.0.0.5::inst1" << sBadHost.arg("127.0.0.5::inst1");
    QTest::newRow("blank in the host") << "100937" << "sensor 7" << sBadHost.arg("sensor 7");
    QTest::newRow("control character in the host") << "100937" << "sensor\n7" << sBadHost.arg("sensor\n7");
    QTest::newRow("wildcard serial") << "*" << QString() << sBadSerial.arg("*");
    QTest::newRow("empty serial") << QString() << QString() << sBadSerial.arg(QString());
    QTest::newRow("serial with another resource") << "1::INSTR" << QString() << sBadSerial.arg("1::INSTR");
}

// An invalid address must stop everything that depends on it: connecting fails with the message in
// the log, the resource string is empty, the probe says no, and the simulated USB sensor receives
// nothing.
void TestDeviceVisa::connectRefusesInvalidAddresses()
{
    QFETCH(QString, sSerial);
    QFETCH(QString, sHost);
    QFETCH(QString, sError);
    CDeviceVisa cDevice;
    QVERIFY(!connectTo(cDevice, QStringLiteral("ZRM18S"), sSerial, sHost));
    QVERIFY(m_cLog.take().contains(sError));
    QCOMPARE(cDevice.getResourceString(), QString());
    QVERIFY(!cDevice.device_can_connect());
    QVERIFY(commands(s_pszUsb).isEmpty());
}

// Probing needs no earlier connect, only the type and the serial number or host name. The unknown
// serial number 999999 shows that the answer depends on the sensor being there and not just on a
// well-formed resource.
void TestDeviceVisa::canConnectProbesTheResource()
{
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    QVERIFY(cDevice.device_can_connect());
    QVERIFY(m_cLog.take().contains(QStringLiteral("CDeviceVisa::device_can_connect() - USB0::0x1D7E::0X0138::100937::INSTR")));
    cDevice.SetSensorSerial(QStringLiteral("999999"));
    QVERIFY(!cDevice.device_can_connect());

    // A LAN sensor is probed at its port mapper.
    QTcpServer cPortMapper;
    QVERIFY(cPortMapper.listen(QHostAddress(QStringLiteral("127.0.0.5"))));
    // listen() without a port takes any free one, so the VISA layer has to be told which port to
    // probe.
    VisaDevice::setPortMapperPort(cPortMapper.serverPort());
    cDevice.setHostName(QStringLiteral("127.0.0.5"));
    QVERIFY(cDevice.device_can_connect());
    cPortMapper.close();
    QVERIFY(!cDevice.device_can_connect());
    // The port is set through the class and not through cDevice, so it outlives this test; 111 is
    // the standard port mapper port.
    VisaDevice::setPortMapperPort(111);
}

void TestDeviceVisa::connectAndDisconnectTranscripts_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QString>("sResource");
    QTest::newRow("USB") << "ZRM18S" << "100937" << QString() << s_pszUsb;
    QTest::newRow("LAN") << "ZRM18SN" << "101010" << "127.0.0.5" << s_pszLan;
}

// Follows one whole session over USB and over LAN. Both must send the same commands, because only
// the resource string differs between them.
void TestDeviceVisa::connectAndDisconnectTranscripts()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    QFETCH(QString, sHost);
    QFETCH(QString, sResource);
    const QByteArray cResource = sResource.toLatin1();
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, sType, sSerial, sHost));
    QVERIFY(cDevice.CheckConnected());
    QCOMPARE(commands(cResource), s_pszOpen + s_pszConnect);
    // Connecting also puts the sensor into remote state, which shows in the simulator and not in
    // the command list.
    QCOMPARE(m_cSim.stateValue(sResource, "remote"), QString("1"));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Opening sensor %1, %2 as VISA device...").arg(sType, sSerial)));
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QVERIFY(!cDevice.m_sSensorInfo.isEmpty());
    QVERIFY(!cDevice.m_bIqCapable);

    QVERIFY(cDevice.device_disconnect());
    QVERIFY(!cDevice.CheckConnected());
    // The connect commands were already taken above, so this is all that disconnecting sends:
    // control of the LED goes back to the sensor before the session closes.
    QCOMPARE(commands(cResource), QStringList { "SYST:LED:MODE SENS" });
    QCOMPARE(m_cSim.stateValue(sResource, "sessions"), QString("0"));
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::device_disconnect()"));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Closing sensor connection to %1, %2.").arg(sType, sSerial)));
}

// The I/Q capability hangs on option K1 of the FQX6 and is matched without regard to case. K5
// alone does not enable it.
void TestDeviceVisa::connectOfTheFrequencySelectiveSensorReadsItsOptions_data()
{
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<bool>("bIq");
    QTest::newRow("with I/Q") << "FQX6-K1" << true;
    QTest::newRow("lower case") << "fqx6-k1,K5" << true;
    QTest::newRow("without") << "FQX6-K5" << false;
}

void TestDeviceVisa::connectOfTheFrequencySelectiveSensorReadsItsOptions()
{
    QFETCH(QString, sOptions);
    QFETCH(bool, bIq);
    set(s_pszFqx, "opt = " + sOptions);
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("FQX6"), QStringLiteral("100200")));
    QCOMPARE(cDevice.m_bIqCapable, bIq);
    // The options are asked for twice: once while the connection identifies the sensor, and again
    // at the very end for this sensor type. The ZRM sensors do not get the second query.
    QCOMPARE(commands(s_pszFqx), s_pszOpen + s_pszConnect + QStringList { "*OPT?" });
    QVERIFY(m_cLog.take().contains(QStringLiteral("FQX sensor has I/Q analysis %1.").arg(bIq ? "enabled" : "disabled")));
}

// Write 4 is *RST, 6 is FORM ASC, 8 is SYST:LED:MODE USER and 9 is the LED colour. A failing write
// does not reach the sensor, so each list ends just before it. Only the last row adds
// SYST:LED:MODE SENS, because only there had the LED already been taken over and must be given
// back.
void TestDeviceVisa::failedConnectGivesTheSensorBackAndCloses_data()
{
    QTest::addColumn<int>("iFailingWrite");
    QTest::addColumn<QStringList>("pszSent");
    // The writes of the connection's identification come first.
    QTest::newRow("reset") << 4 << s_pszOpen;
    QTest::newRow("format") << 6 << s_pszOpen + QStringList { "*RST", "*CLS" };
    QTest::newRow("LED mode") << 8 << s_pszOpen + s_pszConnect.mid(0, 4);
    QTest::newRow("LED colour") << 9 << s_pszOpen + s_pszConnect.mid(0, 5) + QStringList { "SYST:LED:MODE SENS" };
}

// The simulator lets iFailingWrite - 1 writes pass and fails exactly one. For the format row that
// is 5 good writes and a timeout on the sixth.
void TestDeviceVisa::failedConnectGivesTheSensorBackAndCloses()
{
    QFETCH(int, iFailingWrite);
    QFETCH(QStringList, pszSent);
    set(s_pszUsb, QStringLiteral("fail viWrite = VI_ERROR_TMO after %1 times 1").arg(iFailingWrite - 1));
    CVisaTestDevice cDevice;
    QVERIFY(!connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    QVERIFY(!cDevice.CheckConnected());
    QCOMPARE(commands(s_pszUsb), pszSent);
    // An open session left behind would keep the sensor occupied after the failed attempt.
    QCOMPARE(m_cSim.stateValue(s_pszUsb, "sessions"), QString("0"));

    // The address set by the failed attempt is still in the object, so a plain device_connect() is
    // enough and must run the full sequence from the start. Starting with true proves that the
    // call writes the flag.
    bool bInUse = true;
    QVERIFY(cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QCOMPARE(commands(s_pszUsb), s_pszOpen + s_pszConnect);
}

// Connecting again is refused, but the existing session survives. The in-use flag stays false
// because the refusal comes from the object itself and not from another user of the sensor.
void TestDeviceVisa::secondConnectWhileConnectedFails()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    m_cLog.take();
    bool bInUse = true;
    QVERIFY(!cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(m_cLog.take().contains(QStringLiteral("Device is already connected.")));
    QVERIFY(cDevice.CheckConnected());
}

// If the sensor is gone, disconnecting reports failure but still drops the connection. Otherwise
// the object would count as connected and refuse every later connect.
void TestDeviceVisa::disconnectFromAVanishedSensorLetsGo()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    set(s_pszUsb, QStringLiteral("present = no"));
    QVERIFY(!cDevice.device_disconnect());
    QVERIFY(!cDevice.CheckConnected());

    set(s_pszUsb, QStringLiteral("present = yes"));
    // Drops what was recorded so far, so that the comparison below sees only the second connect.
    commands(s_pszUsb);
    bool bInUse = true;
    QVERIFY(cDevice.device_connect(bInUse));
    QCOMPARE(commands(s_pszUsb), s_pszOpen + s_pszConnect);
}

void TestDeviceVisa::disconnectWithoutConnection()
{
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    QVERIFY(!cDevice.device_disconnect());
    QVERIFY(commands(s_pszUsb).isEmpty());
}

void TestDeviceVisa::firmwareCheck_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sInfo");
    QTest::addColumn<bool>("bPasses");
    QTest::addColumn<QString>("sError");
    // ZRM18S asks for 15.03; FQX6 for nothing.
    QTest::newRow("newer") << "ZRM18S" << "SW Build:16.01.00" << true << QString();
    QTest::newRow("equal") << "ZRM18S" << "SW Build:15.03.00" << true << QString();
    QTest::newRow("older") << "ZRM18S" << "SW Build:02.10.19" << false
                           << "Firmware version is 2.1019 but expecting 15.03 or greater.";
    QTest::newRow("new format, newer") << "ZRM18S" << "SW Build:1604.1.2" << true << QString();
    QTest::newRow("new format, older") << "ZRM18S" << "SW Build:0210.5.1" << false
                                       << "Firmware version is 2.1 but expecting 15.03 or greater.";
    QTest::newRow("two parts") << "ZRM18S" << "SW Build:2.1" << false << "Incomplete firmware version string: 2.1";
    QTest::newRow("empty part") << "ZRM18S" << "SW Build:16..1" << false << "Device firmware could not be evaluated.";
    QTest::newRow("new format, no number") << "ZRM18S" << "SW Build:ab12.0.0" << false
                                           << "Device firmware (new string format) could not be evaluated.";
    QTest::newRow("no build") << "ZRM18S" << "Type:ZRM18S" << false << "Cannot read device information 'SW Build'.";
    QTest::newRow("no minimum") << "FQX6" << "SW Build:0.1" << true << QString();
}

void TestDeviceVisa::firmwareCheck()
{
    QFETCH(QString, sType);
    QFETCH(QString, sInfo);
    QFETCH(bool, bPasses);
    QFETCH(QString, sError);
    // The sensor information has to be in the simulator before connecting, because connect reads
    // it with SYST:INFO?.
    const char* pszResource = sType == QLatin1String("FQX6") ? s_pszFqx : s_pszUsb;
    set(pszResource, "info = " + sInfo);
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, sType, sType == QLatin1String("FQX6") ? "100200" : "100937"));
    // Empties the log so that a message found below comes from the check and not from connecting.
    m_cLog.take();
    QCOMPARE(cDevice.device_firmwarecheck(), bPasses);
    if (!bPasses)
        QVERIFY2(m_cLog.take().contains(sError), qPrintable(sError));
}

// A reset must leave the session open and bring the object back in step with the sensor:
// measurement mode 0 and sensor information read anew.
void TestDeviceVisa::resetKeepsTheSession()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    // Any mode other than 0 would do; it shows that the reset changes the value.
    cDevice.m_iMeasMode = 6;
    set(s_pszUsb, QStringLiteral("info = SW Build:16.02.00\\nMinPower:-60"));
    QVERIFY(cDevice.device_reset());
    QCOMPARE(cDevice.m_iMeasMode, 0);
    // Reset sends only part of the connect sequence and does not identify the sensor again. The
    // extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(commands(s_pszUsb), (QStringList { "*RST", "*CLS", "SYST:INFO?", "SENS:FREQ? MIN", "SENS:FREQ? MAX" }));
    // The value comes from the MinPower line set after connecting, so it can only be right if the
    // reset replaced the stored information.
    QCOMPARE(cDevice.getCacheMinLevel(), -60.0);
    QVERIFY(cDevice.CheckConnected());

    set(s_pszUsb, QStringLiteral("fail viWrite = VI_ERROR_TMO times 1"));
    QVERIFY(!cDevice.device_reset());
}

// The command holds a leading byte for blinking, 02 or 00, followed by red, green and blue. State
// 3 with blinking gives 02 and 00FF00. States above 6 go dark, and there the blink request is
// dropped as well, so 7 with blinking gives all zeros.
void TestDeviceVisa::ledCommands_data()
{
    QTest::addColumn<int>("iState");
    QTest::addColumn<bool>("bBlink");
    QTest::addColumn<QString>("sCommand");
    QTest::newRow("grey") << 0 << false << "SYST:LED:COL #H00707070";
    QTest::newRow("connected") << 1 << false << "SYST:LED:COL #H00FFFFFF";
    QTest::newRow("zeroing") << 2 << false << "SYST:LED:COL #H000000FF";
    QTest::newRow("measuring, blinking") << 3 << true << "SYST:LED:COL #H0200FF00";
    QTest::newRow("red") << 4 << false << "SYST:LED:COL #H00FF0000";
    QTest::newRow("yellow, blinking") << 5 << true << "SYST:LED:COL #H02FFFF00";
    QTest::newRow("dark") << 6 << false << "SYST:LED:COL #H00000000";
    QTest::newRow("beyond, blinking") << 7 << true << "SYST:LED:COL #H00000000";
    QTest::newRow("far beyond") << 9 << false << "SYST:LED:COL #H00000000";
}

void TestDeviceVisa::ledCommands()
{
    QFETCH(int, iState);
    QFETCH(bool, bBlink);
    QFETCH(QString, sCommand);
    CVisaTestDevice cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    // Without a connection nothing is sent.
    QVERIFY(cDevice.device_set_state(MEAS_STATE(iState), bBlink));
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    // The LED is changed in the middle of other operations, so setting it must not overwrite the
    // name of the method that is running.
    cDevice.m_sCurrentMethod = QStringLiteral("before");
    QVERIFY(cDevice.device_set_state(MEAS_STATE(iState), bBlink));
    QCOMPARE(commands(s_pszUsb), QStringList { sCommand });
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("before"));
}

// The zeroing takes 6000 ms of the simulator's clock, longer than the session's usual timeout of
// 5000 ms. It can only succeed if the timeout is raised while waiting for *OPC?, and the check at
// the end makes sure that it is put back.
void TestDeviceVisa::zeroing()
{
    set(s_pszUsb, QStringLiteral("zero.duration = 6000"));
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    const qint64 iStart = m_cSim.reply(QStringLiteral("clock")).toLongLong();
    QVERIFY(cDevice.device_zero());
    QVERIFY(m_cSim.reply(QStringLiteral("clock")).toLongLong() - iStart >= 6000);
    // The order matters: the LED shows zeroing before the start, the error queue is read only
    // after *OPC? has answered, and the idle colour comes last.
    QCOMPARE(commands(s_pszUsb), (QStringList { "SYST:LED:COL #H000000FF", "CAL:ZERO:AUTO ONCE", "*OPC?", ":SYST:ERR?",
                                               "SYST:LED:COL #H00FFFFFF" }));
    QCOMPARE(sessionTimeout(s_pszUsb), 5000);
    QVERIFY(m_cLog.take().contains(QStringLiteral("CDeviceVisa::device_zero()")));
}

// Starts and polls separately, with 20000 ms being too long even for the raised timeout.
void TestDeviceVisa::zeroingThatOutlastsTheTimeout()
{
    set(s_pszUsb, QStringLiteral("zero.duration = 20000"));
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    QVERIFY(cDevice.device_initzero());
    commands(s_pszUsb);
    bool bComplete = false;
    QVERIFY(!cDevice.device_iszerocomplete(&bComplete));
    // The call fails and still reports completion, so a caller that polls until the flag is set
    // does not wait forever. The normal timeout must return on this path too.
    QVERIFY(bComplete);
    QCOMPARE(commands(s_pszUsb).first(), QStringLiteral("*OPC?"));
    QCOMPARE(sessionTimeout(s_pszUsb), 5000);
}

// The zeroing itself runs to its end here; the failure comes only from the error queue read
// afterwards, whose entry is logged word for word.
void TestDeviceVisa::zeroingWithSensorError()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    set(s_pszUsb, QStringLiteral("errors = -240,\"Zeroing failed\""));
    m_cLog.take();
    QVERIFY(!cDevice.device_zero());
    QVERIFY(m_cLog.take().contains(QStringLiteral("Instrument reports '-240,\"Zeroing failed\"'")));
    // The LED is back to idle all the same.
    QCOMPARE(commands(s_pszUsb).last(), QStringLiteral("SYST:LED:COL #H00FFFFFF"));
}

// The report is a fixed heading followed by the sensor's answer with its line breaks kept. The
// session timeout must be back at 5000 ms whether the query succeeds or fails.
void TestDeviceVisa::selfTest()
{
    set(s_pszUsb, QStringLiteral("selftest = Heater: passed\\nZero: passed"));
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    QString sReport;
    QVERIFY(cDevice.device_selftest(sReport));
    QCOMPARE(sReport, QStringLiteral("\nSensor Self Test Result\n-----------------------\nHeater: passed\nZero: passed"));
    QCOMPARE(commands(s_pszUsb), QStringList { "TEST:SENS?" });
    QCOMPARE(sessionTimeout(s_pszUsb), 5000);

    // A failed query still builds the report, without an answer.
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO times 1"));
    // The same string is passed again, so the comparison also shows that the earlier result is
    // replaced and not appended to.
    QVERIFY(!cDevice.device_selftest(sReport));
    QCOMPARE(sReport, QStringLiteral("\nSensor Self Test Result\n-----------------------\n"));
    QCOMPARE(sessionTimeout(s_pszUsb), 5000);
}

// Sending a command is followed by reading the error queue, while a successful read sends the
// query alone.
void TestDeviceVisa::commandsAndReads()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    commands(s_pszUsb);
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:FREQ"), QStringLiteral("2e9")));
    // The blank comes also without parameters; the sensor's error fails the call.
    QVERIFY(!cDevice.device_send_command(QStringLiteral("SENS:FREQ"), QString()));
    // The first command costs one error query, which finds the queue empty. The second costs two:
    // one returns the error and the next finds that nothing is left.
    QCOMPARE(commands(s_pszUsb), (QStringList { "SENS:FREQ 2e9", ":SYST:ERR?", "SENS:FREQ ", ":SYST:ERR?", ":SYST:ERR?" }));

    // Value and type start out wrong on purpose. The reply is handed over as text and not
    // converted, so the type must change to DT_STRING.
    QVariant vValue = 5;
    CDeviceZrmZ::EZrmDataType eType = CDeviceZrmZ::DT_FLOAT;
    QVERIFY(cDevice.device_read(QStringLiteral("SENS:FREQ?"), QString(), vValue, eType));
    QCOMPARE(vValue, QVariant(QStringLiteral("2000000000")));
    QCOMPARE(eType, CDeviceZrmZ::DT_STRING);
    QCOMPARE(commands(s_pszUsb), QStringList { "SENS:FREQ? " });

    QVERIFY(!cDevice.device_read(QStringLiteral("NO:SUCH?"), QString(), vValue, eType));
    // A failed read must not leave the previous frequency in the variant, or a caller could take
    // it for the answer.
    QVERIFY(!vValue.isValid());
    QCOMPARE(eType, CDeviceZrmZ::DT_STRING);
}

// The simulator is given the long form TRACe:DATA? and the device sends the short form TRAC:DATA?,
// which SCPI treats as the same command.
void TestDeviceVisa::binaryBlock()
{
    set(s_pszUsb, QStringLiteral("block TRACe:DATA? = bytes:HELLO"));
    CDeviceVisa cDevice;
    QVector<unsigned char> cData;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    QVERIFY(!cDevice.device_read_dblbin(QStringLiteral("TRAC:DATA?"), cData));
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    QVERIFY(cDevice.device_read_dblbin(QStringLiteral("TRAC:DATA?"), cData));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(cData.constData()), cData.size()), QByteArray("HELLO"));
    set(s_pszUsb, QStringLiteral("malformed = mark"));
    QVERIFY(!cDevice.device_read_dblbin(QStringLiteral("TRAC:DATA?"), cData));
    // The vector still held HELLO from the good read, so a block with a broken header must clear
    // it as well as fail.
    QVERIFY(cData.isEmpty());
}

// These calls fail even on a connected sensor. They still reset their outputs, numbers to 0 and
// lists to empty, and accept null pointers for the values that a caller does not want.
void TestDeviceVisa::singleReadingsAreRefused()
{
    CDeviceVisa cDevice;
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    m_cLog.take();
    double dValue = 7.0;
    QList<double> cValues { 1.0 };
    QVERIFY(!cDevice.device_meas(nullptr, nullptr, nullptr));
    QVERIFY(!cDevice.device_meas(&dValue, nullptr, nullptr));
    QCOMPARE(dValue, 0.0);
    dValue = 7.0;
    QVERIFY(!cDevice.device_fetch(&dValue, nullptr, nullptr));
    QCOMPARE(dValue, 0.0);
    QVERIFY(!cDevice.device_buf_fetch(&cValues, nullptr, nullptr));
    QVERIFY(cValues.isEmpty());
    cValues << 1.0;
    QVERIFY(!cDevice.device_buf_read(&cValues, nullptr, nullptr));
    QVERIFY(cValues.isEmpty());
    // The whole log is compared, so nothing else may be logged. The two device_meas() calls
    // account for one line in it.
    QCOMPARE(m_cLog.take(), (QStringList { "Internal Error: device_meas() not supported with new sensor generation!",
                                           "Internal Error: device_fetch() not supported with new sensor generation!",
                                           "Internal Error: device_buf_fetch() not supported with new sensor generation!",
                                           "Internal Error: device_buf_read() not supported with new sensor generation!" }));
    // The commands were not taken after connecting, so the total must equal the connect sequence:
    // the refused calls send nothing.
    QVERIFY(commands(s_pszUsb).size() == s_pszOpen.size() + s_pszConnect.size());
}

// The sensor answers with its operation condition: 0 means finished and 2 means still measuring. A
// reply that is not a number counts as finished.
void TestDeviceVisa::measurementComplete_data()
{
    QTest::addColumn<QString>("sCondition");
    QTest::addColumn<bool>("bComplete");
    QTest::newRow("idle") << "0" << true;
    QTest::newRow("measuring") << "2" << false;
    QTest::newRow("not a number") << "busy" << true;
}

void TestDeviceVisa::measurementComplete()
{
    QFETCH(QString, sCondition);
    QFETCH(bool, bComplete);
    set(s_pszUsb, "answer STATus:OPERation:CONDition? = " + sCondition);
    CDeviceVisa cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    // Without a connection there is nothing to wait for, so the answer is yes.
    QVERIFY(cDevice.isMeasurementComplete());
    QVERIFY(connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")));
    QCOMPARE(cDevice.isMeasurementComplete(), bComplete);
    set(s_pszUsb, QStringLiteral("fail viRead = VI_ERROR_TMO times 1"));
    // A failed read means not complete, unlike an unreadable reply. Code that polls this method
    // therefore needs its own limit if the sensor stops answering.
    QVERIFY(!cDevice.isMeasurementComplete());
}

QTEST_GUILESS_MAIN(TestDeviceVisa)
#include "tst_devicevisa.moc"
