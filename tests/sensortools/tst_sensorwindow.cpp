// The sensor window against real device objects: connecting a selected
// sensor (legacy sensors on the simulated USB bus, sensors of the simulated
// VISA library, the simulated sensor), its page and telegrams, the
// extended information, the legacy usage and the self test.
#include "CLegacyBus.h"
#include "CMessageBoxes.h"
#include "CScreenshot.h"
#include "CSensorWindowHost.h"
#include "CVisaSensorTest.h"

#include <QTcpServer>
#include <QtTest>


namespace {

// The escaped \\n reaches set() as a backslash and an n, so the whole text stays one line of the
// control command. The Technology value carries markup so that visaSensorOverUsb() can check that
// the page shows it escaped.
const char* const s_pszUsbInfo =
    "info = Type:ZRM18S\\nSerial:100937\\nTechnology:<b>x</b>\\nSW Build:16.01.00\\nFPGA Build:2.05\\n"
    "MinPower:-70\\nMaxPower:20\\nMinFreq:10e6\\nMaxFreq:8e9\\nCal. Abs.:2026-03-04\\n"
    "Antenna 1 Type:Patch\\nAntenna 2 Type:not fitted 5G\\nUptime:12:30:05";

// Keeps the events that start with "info ", in their order, and cuts off those five characters:
// "info fqx=0" becomes "fqx=0". Events such as "started" or "message ..." are dropped, so tests
// that care about them compare takeEvents() itself.
QStringList telegrams(const QStringList& cEvents)
{
    QStringList cTelegrams;
    for (const QString& s : cEvents) {
        if (s.startsWith(QLatin1String("info ")))
            cTelegrams << s.mid(5);
    }
    return cTelegrams;
}

} // namespace

// Each test builds its own window host, while the simulated sensors belong to the fixture. Qt Test
// calls cleanup() after each test function and data row, also after a failed one, so a sensor
// removed or set to fail in one test need not be restored there.
class TestSensorWindow : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void firstCallConnectsThenSameSensorDoesNothing();
    void legacySensor();
    void visaSensorOverUsb();
    void lanSensorSendsItsNetworkSettings();
    void simulatedSensor();
    void unknownTypeIsRefused();
    void unreachableAndFailedDisconnect();
    void legacySensorInUseElsewhere();
    void oldFirmwareWarns();
    void sensorOfItsDefaultsShowsOneStory_data();
    void sensorOfItsDefaultsShowsOneStory();

    void extendedInformation();
    void legacyUsage();
    void selfTestPasses();
    void selfTestFails();
    void selfTestWhoseDisconnectFails();
    void destroyingTheWindowDuringASelfTest();

    void cleanup();

private:
    // Writes of one successful call, as the sensor received them.
    int writesOf(const std::function<void()>& fCall);

    // As a member it outlives the windows that the tests hold as locals, so a plugged sensor is
    // still there when such a window is destroyed.
    CLegacyBus m_cBus;
};

void TestSensorWindow::cleanup()
{
    // The base class's cleanup() does not run by itself once this class declares its own, so it
    // has to be called here as well.
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

// The first commands() call discards what the sensor received earlier, so the result counts the
// writes of fCall alone. Callers use the count to hit the last write: with 12 writes, a failure
// "after 11 times 1" lets 11 pass and makes the twelfth time out.
int TestSensorWindow::writesOf(const std::function<void()>& fCall)
{
    commands(s_pszUsb);
    fCall();
    return commands(s_pszUsb).size();
}

void TestSensorWindow::firstCallConnectsThenSameSensorDoesNothing()
{
    // The window's device already stands for the simulated sensor; the first call connects all the same.
    CSensorWindowHost cHost;
    QVERIFY(cHost.window().setSensor("ZRM-Z00", "000000", ""));
    QCOMPARE(telegrams(cHost.takeEvents()).first(), QString("_INIT_="));
    // Drops the log of the first call, because the loop below accepts nothing but the entry line
    // of the second one.
    cHost.takeLogLines();

    QVERIFY(cHost.window().setSensor("ZRM-Z00", "000000", ""));
    QCOMPARE(cHost.takeEvents(), QStringList());
    // Any further line would mean that the call went on past its check for the same sensor. The
    // flags in the expected text also show that it was neither a first nor a forced call.
    for (const QString& sLine : cHost.takeLogLines())
        QVERIFY2(sLine.startsWith("SensorDlg::setSensor(bFirstCall=0,bForce=0)"), qPrintable(sLine));
}

void TestSensorWindow::legacySensor()
{
    // This sensor gives its power limits in watts, whereas the VISA sensors give dBm. The page has
    // to convert them: 1e-10 W is 1e-7 mW, so 10 * log10(1e-7) = -70 dBm, and 0.1 W is 100 mW, so
    // 20 dBm.
    m_cBus.plug("ZRM-Z11", "110001",
                "info=\"Type:ZRM-Z11\\nSerial:110001\\nSW Build:4.10\\nMinPower:1e-10\\nMaxPower:0.1\\n"
                "MinFreq:10e6\\nMaxFreq:8e9\\nCal. Abs.:2025-11-30\"");
    CSensorWindowHost cHost;
    CScriptedMessageBoxes cBoxes;
    QVERIFY(cHost.window().setSensor("ZRM-Z11", "110001", ""));
    // The information text has no FPGA build, hence "N/A". The "spara" telegram ends in a comma
    // because the list after its three numbers is empty.
    const QStringList cExpected = { "_INIT_=", "type=ZRM-Z11", "serial=110001", "firmware=4.10", "fpga=N/A",
                                    "spara=0,0,0,", "fqx=0", "fqxiq=0" };
    QCOMPARE(telegrams(cHost.takeEvents()), cExpected);
    cHost.window().show_properties();
    const QString sPage = cHost.window().pageText();
    QVERIFY(sPage.startsWith("<h2> ZRM-Z11, 110001</h2>"));
    QVERIFY(sPage.contains("<td width=\"70%\"> -70.0 dBm to 20.0 dBm </td>"));
    QVERIFY(sPage.contains("<td width=\"70%\"> 10.000 MHz to 8.000 GHz </td>"));
    QVERIFY(sPage.contains("<td width=\"70%\"> Off  (N/A) </td>"));
    QCOMPARE(cBoxes.requests().size(), 0);

    // Same sensor: nothing; forced: all telegrams again; another host: another selection.
    QVERIFY(cHost.window().setSensor("ZRM-Z11", "110001", ""));
    QCOMPARE(cHost.takeEvents(), QStringList());
    cHost.window().slot_RefreshSensor();
    QCOMPARE(telegrams(cHost.takeEvents()), cExpected);
    // The result is not checked. What counts is that events appear at all, since the host is part
    // of what makes two selections the same.
    cHost.window().setSensor("ZRM-Z11", "110001", "127.0.0.9");
    QVERIFY(!cHost.takeEvents().isEmpty());
}

void TestSensorWindow::visaSensorOverUsb()
{
    set(s_pszUsb, QString::fromLatin1(s_pszUsbInfo));
    set(s_pszUsb, "spd.list = 1:Cable\\n2:Attenuator");
    set(s_pszUsb, "spd.select = 2");
    set(s_pszUsb, "spd.state = 1");
    CSensorWindowHost cHost;
    QVERIFY(cHost.window().setSensor("ZRM18S", "100937", ""));
    const QStringList cTelegrams = telegrams(cHost.takeEvents());
    // The list comparison fixes the order as well as the content, and "_INIT_=" has to come first.
    QCOMPARE(cTelegrams.mid(0, 5),
             QStringList({ "_INIT_=", "type=ZRM18S", "serial=100937", "firmware=16.01.00", "fpga=2.05" }));
    // The pattern leaves the two flags and the selected number open within their ranges and
    // accepts leading zeros in the list, but it insists on both entries, in order and separated by
    // "|".
    QVERIFY2(cTelegrams.at(5).contains(QRegularExpression("^spara=[01],[01],[12],0*1:Cable\\|0*2:Attenuator$")),
             qPrintable(cTelegrams.at(5)));
    QCOMPARE(cTelegrams.mid(6), QStringList({ "fqx=0", "fqxiq=0", "ota=33" }));

    // Read without calling show_properties() first: a successful setSensor() has already filled
    // the page.
    const QString sPage = cHost.window().pageText();
    QVERIFY(sPage.contains("<td width=\"70%\"> -70.0 dBm to 20.0 dBm </td>"));
    QVERIFY(sPage.contains("<td width=\"70%\"> 16.01.00 (2.05) </td>"));
    QVERIFY(sPage.contains("&lt;b&gt;x&lt;/b&gt;"));
    QVERIFY(sPage.contains("2 </td> <td width=\"70%\"> Attenuator </td>"));
    cHost.window().resize(640, 420);
    // saveScreenshot() returns an error text, which is empty on success, so the text itself serves
    // as the failure message.
    const QString sShot = saveScreenshot(cHost.window(), "sensor-window");
    QVERIFY2(sShot.isEmpty(), qPrintable(sShot));
}

void TestSensorWindow::lanSensorSendsItsNetworkSettings()
{
    set(s_pszLan, "info = Type:ZRM18SN\\nSerial:101010\\nSW Build:16.01.00");
    // Reaching a LAN sensor first probes its port mapper.
    QTcpServer cPortMapper;
    // Binding a port below 1024 can need special rights, and the port may be taken, so a failed
    // listen() skips the test instead of failing it. The listener attaches no handler: an accepted
    // TCP connection is all that the probe gets, and the server must live until setSensor() has
    // returned.
    if (!cPortMapper.listen(QHostAddress("127.0.0.5"), 111))
        QSKIP(qPrintable("no port mapper stand-in on 127.0.0.5:111: " + cPortMapper.errorString()));
    CSensorWindowHost cHost;
    QVERIFY2(cHost.window().setSensor("ZRM18SN", "101010", "127.0.0.5"), qPrintable(cHost.takeLogLines().join("\n")));
    const QStringList cTelegrams = telegrams(cHost.takeEvents());
    QStringList cKeys;
    // Compares the text before the first "=", so the test does not depend on the values of the
    // network settings. Only the mode is checked with its value, further down.
    for (const QString& s : cTelegrams)
        cKeys << s.section('=', 0, 0);
    QCOMPARE(cKeys, QStringList({ "_INIT_", "type", "serial", "firmware", "fpga", "spara", "fqx", "fqxiq",
                                  "NetwSensor", "NetwHost", "NetwDomain", "NetwIP", "NetwNetmask", "NetwGateway",
                                  "NetwMode" }));
    QCOMPARE(cTelegrams.last(), QString("NetwMode=0"));
    // The same sensor on USB is another selection.
    QVERIFY(!cHost.window().setSensor("ZRM18SN", "101010", ""));
}

void TestSensorWindow::simulatedSensor()
{
    CSensorWindowHost cHost;
    CScriptedMessageBoxes cBoxes;
    // No setSensor() comes before this: the refresh works on the simulated sensor that a new
    // window stands for. The telegrams carry its type, ZRM-Z00, while the page heading says
    // SIMULATION.
    cHost.window().slot_RefreshSensor();
    QCOMPARE(telegrams(cHost.takeEvents()),
             QStringList({ "_INIT_=", "type=ZRM-Z00", "serial=000000", "firmware=N/A", "fpga=N/A", "spara=0,0,0,",
                           "fqx=0", "fqxiq=0", "ota=7" }));
    QVERIFY(cHost.window().pageText().startsWith("<h2> SIMULATION, 000000</h2>"));
    QCOMPARE(cBoxes.requests().size(), 0);
}

void TestSensorWindow::unknownTypeIsRefused()
{
    CSensorWindowHost cHost;
    // An unknown type is turned down before any telegram goes out, not even "_INIT_=", and the
    // page falls back to its text for no sensor.
    QVERIFY(!cHost.window().setSensor("ZRM-Z99", "1", ""));
    QCOMPARE(cHost.takeEvents(), QStringList());
    cHost.window().show_properties();
    QCOMPARE(cHost.window().pageText(), QString("No sensor information available."));
}

void TestSensorWindow::unreachableAndFailedDisconnect()
{
    CSensorWindowHost cHost;
    // Taking the sensor off the bus makes the connection itself fail, which is logged but raises
    // no event.
    control(QStringLiteral("remove ") + s_pszUsb);
    QVERIFY(!cHost.window().setSensor("ZRM18S", "100937", ""));
    QCOMPARE(cHost.takeEvents(), QStringList());
    QVERIFY(cHost.takeLogLines().contains("Cannot connect to sensor."));

    // Called by hand to bring the removed sensor back. The refresh then reaches it without another
    // setSensor(), so a selection that failed to connect is still the current one.
    init();
    cHost.window().slot_RefreshSensor();
    QVERIFY(!telegrams(cHost.takeEvents()).isEmpty());
    // Measured on a refresh that succeeds, because the failing one below must perform the same
    // writes up to its last.
    const int iWrites = writesOf([&] { cHost.window().slot_RefreshSensor(); });
    QVERIFY(iWrites > 0);
    // The last write of a call is the disconnect's.
    cHost.takeEvents();
    set(s_pszUsb, QStringLiteral("fail viWrite = VI_ERROR_TMO after %1 times 1").arg(iWrites - 1));
    cHost.window().slot_RefreshSensor();
    // The sensor was read successfully by then, yet no telegram goes out: a failed disconnect
    // makes the whole refresh fail, and the sensor information is gone from the page too.
    QCOMPARE(cHost.takeEvents(), QStringList({ "message Failed to disconnect. See log for details." }));
    QVERIFY(cHost.takeLogLines().contains("Failed to disconnect."));
    cHost.window().show_properties();
    QCOMPARE(cHost.window().pageText(), QString("No sensor information available."));
}

// Another application has the legacy sensor open: the device's warning alone,
// no status text and no "Failed to connect.", for the selection and for the
// extended information alike.
void TestSensorWindow::legacySensorInUseElsewhere()
{
    const std::string sName = m_cBus.plug("ZRM-Z11", "110002");
    // Has to be set before the window connects, since the busy state is met when the sensor is
    // opened.
    CSimSensors::control("set " + sName + " in-use=1");
    CSensorWindowHost cHost;
    CScriptedMessageBoxes cBoxes;
    cHost.expectInUseElsewhere("ZRM-Z11", "110002");
    // A failed check inside expectInUseElsewhere() returns from that helper alone, so this
    // function has to ask for the result and stop by itself.
    if (QTest::currentTestFailed())
        return;

    // Free again, it connects.
    CSimSensors::control("set " + sName + " in-use=0");
    cHost.window().slot_RefreshSensor();
    const QStringList cTelegrams = telegrams(cHost.takeEvents());
    QVERIFY2(cTelegrams.contains("type=ZRM-Z11"), qPrintable(cTelegrams.join(" | ")));
}

void TestSensorWindow::oldFirmwareWarns()
{
    set(s_pszUsb, "info = Type:ZRM18S\\nSerial:100937\\nSW Build:15.01.00");
    CSensorWindowHost cHost;
    CScriptedMessageBoxes cBoxes;
    // Old firmware is no reason to refuse the sensor: the call succeeds and the telegrams are
    // sent, with exactly one warning box on top.
    QVERIFY(cHost.window().setSensor("ZRM18S", "100937", ""));
    QVERIFY(telegrams(cHost.takeEvents()).contains("firmware=15.01.00"));
    QCOMPARE(cBoxes.requests().size(), 1);
    const CMessageBoxes::Request& cBox = cBoxes.requests().first();
    QCOMPARE(cBox.eKind, CMessageBoxes::Warning);
    QCOMPARE(cBox.sTitle, QString("V&K Lumetra"));
    QCOMPARE(cBox.sText, QString("The firmware version of the selected sensor\nZRM18S, 100937\nmust be updated to run "
                                 "this application.\n\nYour firmware: '15.01.00'\nRequired: '15.03'"));
}

void TestSensorWindow::sensorOfItsDefaultsShowsOneStory_data()
{
    QTest::addColumn<QString>("sKeys");
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sFirmware");
    QTest::addColumn<QStringList>("lstRanges");
    // As README.md describes them: the model and the identification alone.
    QTest::newRow("sensor") << QString("[USB0::0x1D7E::0x0138::100937::INSTR]\nmodel = sensor\n"
                                       "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n")
                            << "ZRM18S" << "100937" << "16.01.00"
                            << QStringList({ "-70.0 dBm to 23.0 dBm", "10.000 MHz to 18.000 GHz" });
    // Version 1.2.0 lies far below the 15.03 asked of a ZRM18S, yet the test expects no warning
    // box, so the required version has to go by the type.
    QTest::newRow("frequency-selective sensor")
        << QString("[USB0::0x1D7E::0x0196::100200::INSTR]\nmodel = fqx\n"
                   "idn = VALDMARK,FQX6,1425.0001K02/100200,1.2.0\n")
        << "FQX6" << "100200" << "1.2.0" << QStringList({ "-130.0 dBm to 20.0 dBm", "50.000 MHz to 6.000 GHz" });
}

// A simulated sensor given no information text of its own tells in its page
// and telegrams what its identification and limits say, and its firmware is
// new enough for its type.
void TestSensorWindow::sensorOfItsDefaultsShowsOneStory()
{
    QFETCH(QString, sKeys);
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    QFETCH(QString, sFirmware);
    QFETCH(QStringList, lstRanges);
    control("define\n" + sKeys);
    CSensorWindowHost cHost;
    CScriptedMessageBoxes cBoxes;
    QVERIFY(cHost.window().setSensor(sType, sSerial, ""));
    QCOMPARE(telegrams(cHost.takeEvents()).mid(0, 4),
             QStringList({ "_INIT_=", "type=" + sType, "serial=" + sSerial, "firmware=" + sFirmware }));
    const QString sPage = cHost.window().pageText();
    QVERIFY2(sPage.startsWith(QStringLiteral("<h2> %1, %2</h2>").arg(sType, sSerial)), qPrintable(sPage));
    // Matching the whole cell, from its tag to its end, catches extra text. The firmware cell must
    // read "16.01.00" with nothing behind it, unlike the "16.01.00 (2.05)" shown when an FPGA
    // build is known.
    for (const QString& sCell : lstRanges + QStringList(sFirmware))
        QVERIFY2(sPage.contains("<td width=\"70%\"> " + sCell + " </td>"), qPrintable(sCell + " not in " + sPage));
    QCOMPARE(cBoxes.requests().size(), 0);
}

void TestSensorWindow::extendedInformation()
{
    set(s_pszUsb, QString::fromLatin1(s_pszUsbInfo));
    CSensorWindowHost cHost;
    cHost.window().setSensor("ZRM18S", "100937", "");
    cHost.takeEvents();
    cHost.window().read_info();
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "stopped" }));
    const QString sPage = cHost.window().pageText();
    QVERIFY(sPage.startsWith("<h2>Extended Sensor Information</h2><p><table"));
    // Only the first colon parts name from value: "Uptime:12:30:05" has to give "Uptime" and
    // "12:30:05".
    QVERIFY(sPage.contains("<td width=\"30%\"> Uptime </td> <td width=\"70%\"> 12:30:05 </td>"));

    // With the sensor gone, read_info() must still send its "stopped" after "started". The failure
    // shows on the page and in the log, not as a message event.
    control(QStringLiteral("remove ") + s_pszUsb);
    cHost.window().read_info();
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "stopped" }));
    QCOMPARE(cHost.window().pageText(),
             QString("<h2>Extended Sensor Information</h2><p>Cannot connect to sensor.</p>"));
    QVERIFY(cHost.takeLogLines().contains("Failed to connect."));
}

void TestSensorWindow::legacyUsage()
{
    CSensorWindowHost cHost;
    // Needs no selected sensor and sends no "started" or "stopped", unlike read_info().
    cHost.window().read_sensor_use();
    QVERIFY(cHost.window().pageText().startsWith("<h2>Legacy USB Sensors in Use</h2>"));
    QVERIFY(cHost.window().pageText().endsWith("<p>No USB sensors in use.</p>"));
    QCOMPARE(cHost.takeEvents(), QStringList());
}

void TestSensorWindow::selfTestPasses()
{
    set(s_pszUsb, "selftest = Zero:\\tpass\\nHeater:PASS");
    CSensorWindowHost cHost;
    cHost.window().setSensor("ZRM18S", "100937", "");
    cHost.takeEvents();
    cHost.window().selftest();
    // selftest() returns while the test is still running, so the page can be read in between. Its
    // heading has blanks inside the tag and the result's heading has none, which is how the check
    // further down tells the two pages apart.
    QCOMPARE(cHost.window().pageText(), QString("<h2> Sensor Self Test </h2><p> Running... </p>"));
    // events() leaves the list in place while waiting, so takeEvents() afterwards still sees the
    // full sequence.
    QTRY_VERIFY(cHost.events().contains("stopped"));
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "stopped" }));
    QVERIFY(cHost.window().pageText().startsWith("<h2>Sensor Self Test</h2>"));
    QVERIFY(cHost.window().pageText().contains("<font color=\"green\">PASS</font>"));

    // The simulated sensor takes its 6 s on the program clock.
    cHost.window().setSensor("ZRM-Z00", "000000", "");
    cHost.takeEvents();
    cHost.window().selftest();
    // QTRY_VERIFY gives up after 5 s of real time by default, less than the 6 s of the simulated
    // test, so this passes only if the program clock runs ahead of real time.
    QTRY_VERIFY(cHost.events().contains("stopped"));
    QVERIFY(cHost.window().pageText().contains("[No data available in simulation mode]"));
}

void TestSensorWindow::selfTestFails()
{
    CSensorWindowHost cHost;
    cHost.window().setSensor("ZRM18S", "100937", "");
    // Removed after a successful connection, so that the failure falls into the self test and not
    // into setSensor().
    control(QStringLiteral("remove ") + s_pszUsb);
    cHost.takeEvents();
    cHost.takeLogLines();
    cHost.window().selftest();
    QTRY_VERIFY(cHost.events().contains("stopped"));
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "stopped" }));
    // The paragraph for the errors stays empty when the sensor cannot be reached. The reason is
    // left to the log.
    QCOMPARE(cHost.window().pageText(), QString("<h2> Sensor Self Test </h2><p> The self test failed with the "
                                                "following error(s): </p><p></p>"));
    QVERIFY(cHost.takeLogLines().contains("Self test FAILED."));
}

void TestSensorWindow::selfTestWhoseDisconnectFails()
{
    set(s_pszUsb, "selftest = Zero:pass");
    CSensorWindowHost cHost;
    cHost.window().setSensor("ZRM18S", "100937", "");
    // The waiting belongs inside the lambda: the writes go on after selftest() has returned, and
    // the count must include the disconnect at the end.
    const int iWrites = writesOf([&] {
        cHost.window().selftest();
        QTRY_VERIFY(cHost.events().contains("stopped"));
    });
    // Without this the "stopped" of the measured run would satisfy the next wait at once, before
    // the second run had ended.
    cHost.takeEvents();
    set(s_pszUsb, QStringLiteral("fail viWrite = VI_ERROR_TMO after %1 times 1").arg(iWrites - 1));
    cHost.window().selftest();
    QTRY_VERIFY(cHost.events().contains("stopped"));
    // Keeps the event loop going a little longer, so that a second "stopped", one for the test and
    // one for the failed disconnect, would be caught by the comparison.
    QTest::qWait(20);
    // One end, with the failure page although the test itself passed.
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "stopped" }));
    QVERIFY(cHost.window().pageText().contains("The self test failed"));
}

void TestSensorWindow::destroyingTheWindowDuringASelfTest()
{
    // Created on the heap because the host has to go away in the middle of the test, which a local
    // could not do. The simulated sensor suits this: its self test lasts 6 s on the program clock
    // and needs no device.
    auto* pcHost = new CSensorWindowHost;
    pcHost->window().setSensor("ZRM-Z00", "000000", "");
    QVERIFY(CSensorWindowHost::destroyWhileRunning(pcHost, [pcHost] { pcHost->window().selftest(); }));
}

// The tests show real widgets, so they need the full application object that QTEST_MAIN creates.
QTEST_MAIN(TestSensorWindow)
#include "tst_sensorwindow.moc"
