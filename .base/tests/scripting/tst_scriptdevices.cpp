// The device functions of "lma" against an instrument and sensors of the
// simulated VISA library and a legacy sensor on the simulated bus.
#include "CLegacyBus.h"
#include "CScriptRun.h"
#include "CVisaSensorTest.h"

namespace {

const char* const s_pszInstrument = "TCPIP0::127.0.0.9::inst0::INSTR";
// 0.0015 and -2.5 as big-endian doubles.
const char* const s_pszTwoDoubles = "\\x3f\\x58\\x93\\x74\\xbc\\x6a\\x7e\\xfa\\xc0\\x04\\x00\\x00\\x00\\x00\\x00\\x00";

// The address is kept as a C string for set() and commands(); scripts and expected lines need it
// as a QString.
QString instrument()
{
    return QLatin1String(s_pszInstrument);
}

// A script that defines the instrument as device 1 first.
QString withInstrument(const QString& sScript)
{
    return QStringLiteral("lma.defineDevice(1, '%1');\n").arg(instrument()) + sScript;
}

QString opened()
{
    // The line a successful definition leaves in the output. Runs that use withInstrument() have
    // it first in their expected lists.
    return QStringLiteral("VISA device '%1' opened with ID=1.").arg(instrument());
}

} // namespace

class TestScriptDevices : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defineDevice_data();
    void defineDevice();
    void sharedChecks_data();
    void sharedChecks();
    void scpiWithAndWithoutEcho();
    void questionMarkInArgumentMakesAQuery();
    void checkErrorDrainsTheQueue();
    void syncOnAnInstrument_data();
    void syncOnAnInstrument();
    void doubleBlocks_data();
    void doubleBlocks();
    void deviceTimeouts();
    void lastExecTime();

private:
    // The bus lives as long as the test object, so init() plugs the legacy sensor in before each
    // test and cleanup() clears the bus after it.
    CLegacyBus m_cBus;
};

void TestScriptDevices::init()
{
    CVisaSensorTest::init();
    control(QStringLiteral("define\n[%1]\nidn = ACME,BOX100,17,1.0\n").arg(instrument()));
    m_cBus.plug("ZRM-Z11", "112007");
}

void TestScriptDevices::cleanup()
{
    m_cBus.cleanup();
    CVisaSensorTest::cleanup();
}

void TestScriptDevices::defineDevice_data()
{
    QTest::addColumn<QString>("sSelected");
    QTest::addColumn<QString>("sScript");
    QTest::addColumn<QStringList>("cOutput");
    const QString sTwice = QStringLiteral("lma.print(lma.defineDevice(2, '%1'));\n").arg(instrument());
    QTest::newRow("instrument") << "" << withInstrument("") << QStringList { opened() };
    // For number 0 the text is not looked at: the address leads nowhere, yet the selected sensor
    // is opened.
    QTest::newRow("selected sensor, any text") << "ZRM18S,100937"
                                               << "lma.print(lma.defineDevice(0, 'TCPIP0::nowhere::INSTR'));"
                                               << QStringList { "Sensor ZRM18S,100937 opened as device 0.", "true" };
    QTest::newRow("selected sensor on the network") << "ZRM18SN,101010,127.0.0.5" << "lma.defineDevice(0, '');"
                                                    << QStringList { "Sensor ZRM18SN,101010 opened as device 0." };
    // Blanks around the fields are removed, and a third field does not matter for this sensor.
    QTest::newRow("legacy sensor") << "" << "lma.defineDevice(2, ' ZRM-Z11 , 112007 , ignored');"
                                   << QStringList { "Sensor ZRM-Z11,112007 opened as device 2." };
    QTest::newRow("negative number") << "" << "lma.print(lma.defineDevice(-1, 'ZRM-Z11,112007'));"
                                     << QStringList { "error: Invalid device ID specified. Expected positive number or zero.",
                                                      "false" };
    // The sensor itself could be opened; the number is what clashes, and the first definition
    // keeps it.
    QTest::newRow("number in use") << "" << withInstrument("lma.defineDevice(1, 'ZRM-Z11,112007');")
                                   << QStringList { opened(), "error: The device ID 1 is already used." };
    QTest::newRow("instrument under two numbers") << "" << withInstrument(sTwice)
                                                  << QStringList { opened(),
                                                                   "error: The VISA device " + instrument()
                                                                       + " is already used with a different device ID.",
                                                                   "false" };
    // The second text differs only by its blanks. The comparison works on the cleaned fields, so
    // the sensor is recognised as already open under number 2.
    QTest::newRow("sensor under two numbers")
        << "" << "lma.defineDevice(2, 'ZRM-Z11,112007'); lma.defineDevice(3, 'ZRM-Z11, 112007 ');"
        << QStringList { "Sensor ZRM-Z11,112007 opened as device 2.",
                         "error: The sensor 112007 is already used with a different device ID." };
    QTest::newRow("unknown type") << "" << "lma.defineDevice(2, 'ZRM-Z99,112007');"
                                  << QStringList { "error: Invalid sensor type 'ZRM-Z99'." };
    QTest::newRow("empty type") << "" << "lma.defineDevice(2, ' ,112007,ZRM-Z');"
                                << QStringList { "error: Invalid sensor type ''." };
    // The text names a sensor that is plugged in, but number 0 goes by the selection alone. With
    // nothing selected the type in the message is empty.
    QTest::newRow("number 0 without a selection") << "" << "lma.defineDevice(0, 'ZRM-Z11,112007');"
                                                  << QStringList { "error: Invalid sensor type ''." };
    // A text without commas is not quoted back as a type; the message shows an empty one.
    QTest::newRow("number 3, host only") << "" << "lma.defineDevice(3, 'ZRM-Z-sensor.lan');"
                                         << QStringList { "error: Invalid sensor type ''." };
    QTest::newRow("sensor not plugged") << "" << "lma.defineDevice(2, 'ZRM-Z11,999999');"
                                        << QStringList { "error: Cannot open sensor connection." };
    QTest::newRow("open refused") << "" << "lma.print(lma.defineDevice(4, 'TCPIP0::127.0.0.77::inst0::INSTR'));"
                                  << QStringList { "error: Cannot open VISA device 'TCPIP0::127.0.0.77::inst0::INSTR'.",
                                                   "false" };
}

void TestScriptDevices::defineDevice()
{
    QFETCH(QString, sSelected);
    QFETCH(QString, sScript);
    QFETCH(QStringList, cOutput);
    CScriptRun cRun;
    // Splitting an empty selection gives one empty field, and value() returns an empty string past
    // the end, so rows with fewer than three fields work too.
    const QStringList cSelected = sSelected.split(QLatin1Char(','));
    cRun.thread().setSensor(cSelected.value(0), cSelected.value(1), cSelected.value(2));
    QCOMPARE(cRun.output(sScript), cOutput);
    // The exact list checks that no session is left after the run, in the rows with a refused
    // definition as well.
    QCOMPARE(m_cSim.reply(QStringLiteral("state")).split('\n').filter(QRegularExpression("^sessions=")),
             QStringList { "sessions=0" });
}

void TestScriptDevices::sharedChecks_data()
{
    QTest::addColumn<QString>("sCall");
    QTest::addColumn<QStringList>("cOutput");
    const QString sInvalid = QStringLiteral("error: Invalid device ID specified. Expected positive number or zero.");
    const QString sUnknown = QStringLiteral("error: Unknown device ID specified. Use DEVICE instruction first.");
    const QString sTimeout = QStringLiteral("error: Invalid timeout specified. Expected positive number.");
    // The scpi functions have a wording of their own and use it for negative and for unknown
    // numbers alike.
    const QString sScpiId = QStringLiteral("error: Invalid device ID. Expected positive value or zero.");
    QTest::newRow("timeout, negative number") << "lma.setDeviceTimeout(-1, 0)" << QStringList { sInvalid, "false" };
    QTest::newRow("timeout of 0") << "lma.setDeviceTimeout(1, 0)" << QStringList { sTimeout, "false" };
    QTest::newRow("timeout, unknown number") << "lma.setDeviceTimeout(5, 1)" << QStringList { sUnknown, "false" };
    QTest::newRow("sync, negative number") << "lma.sync(-2, 1)" << QStringList { sInvalid, "false" };
    QTest::newRow("sync, negative timeout") << "lma.sync(1, -1)" << QStringList { sTimeout, "false" };
    // NaN is neither below nor above zero, so a plain test for a negative timeout would let it
    // through.
    QTest::newRow("sync, timeout not a number") << "lma.sync(1, NaN)" << QStringList { sTimeout, "false" };
    // The value is far beyond an int once turned into milliseconds; the call still has to succeed
    // instead of overflowing.
    QTest::newRow("timeout beyond the milliseconds of an int") << "lma.setDeviceTimeout(1, 1e300)"
                                                             << QStringList { "VISA device 1 timeout set.", "true" };
    QTest::newRow("sync, unknown number") << "lma.sync(5, 1)" << QStringList { sUnknown, "false" };
    QTest::newRow("scpi, negative number") << "lma.scpi(-1, '*IDN?')" << QStringList { sScpiId, "" };
    QTest::newRow("scpi, unknown number") << "lma.scpi(5, '*IDN?')" << QStringList { sScpiId, "" };
    QTest::newRow("block, unknown number") << "lma.scpiReadDblBlock(5, 'DATA?')" << QStringList { sScpiId, "" };
    // Without a question mark the text is a command, and a block can only be the answer to a
    // query.
    QTest::newRow("block, command") << "lma.scpiReadDblBlock(1, 'DATA')"
                                    << QStringList { "error: This method can only be used as query.", "" };
}

void TestScriptDevices::sharedChecks()
{
    QFETCH(QString, sCall);
    QFETCH(QStringList, cOutput);
    CScriptRun cRun;
    // The call is wrapped in a print, so the last line is its return value: "false", or an empty
    // line for the functions that return text.
    QCOMPARE(cRun.output(withInstrument(QStringLiteral("lma.print(%1);").arg(sCall))), QStringList { opened() } + cOutput);
}

void TestScriptDevices::scpiWithAndWithoutEcho()
{
    CScriptRun cRun;
    // The brackets make an empty return value visible and tell a printed result from an echoed
    // answer, which appears without them.
    const QString sScript = withInstrument(QStringLiteral(
        "lma.print('[' + lma.scpi(1, '*IDN?') + ']');\n"
        "lma.print('[' + lma.scpi(1, '*CLS') + ']');\n"
        "lma.setEchoState(false);\n"
        "lma.print('[' + lma.scpi(1, '*IDN?') + ']');\n"
        "lma.print('[' + lma.scpi(1, '*RST') + ']');\n"));
    // Discards what was logged so far, so the traffic counted below belongs to this script.
    m_cLog.take();
    QCOMPARE(cRun.output(sScript), QStringList({ opened(), "ACME,BOX100,17,1.0", "[ACME,BOX100,17,1.0]", "[]",
                                                 "[ACME,BOX100,17,1.0]", "[]" }));
    const QStringList cTraffic = m_cLog.take().filter(QStringLiteral("VISA >> "));
    QCOMPARE(cTraffic.filter(QStringLiteral("*IDN?")).size(), 2); // the opening query and the echoed one
    QVERIFY(cTraffic.contains(QStringLiteral("VISA >> *CLS")));
    QVERIFY(!cTraffic.contains(QStringLiteral("VISA >> *RST")));
    // The echo state stays for the next script.
    QCOMPARE(cRun.output(withInstrument(QStringLiteral("lma.scpi(1, '*IDN?');"))), QStringList { opened() });
}

void TestScriptDevices::questionMarkInArgumentMakesAQuery()
{
    CScriptRun cRun;
    commands(s_pszInstrument);
    m_cLog.take();
    // The first text has no question mark and is only sent. In the second the mark is inside the
    // quoted argument, but it still makes the call wait for an answer.
    const QStringList cOutput = cRun.output(withInstrument(QStringLiteral(
        "lma.scpi(1, 'SYST:BEEP'); lma.print('[' + lma.scpi(1, 'DISP:TEXT \"Ready?\"') + ']');")));
    QCOMPARE(cOutput.size(), 3);
    QVERIFY(cOutput.at(1).startsWith(QStringLiteral("error: "))); // nothing answers a command
    QCOMPARE(cOutput.at(2), QStringLiteral("[]"));
    const QStringList cSent = commands(s_pszInstrument);
    // Opening the instrument sends traffic of its own, so only the last two commands are compared.
    QCOMPARE(cSent.mid(cSent.size() - 2), QStringList({ "SYST:BEEP", "DISP:TEXT \"Ready?\"" }));
    // Only the query waited for an answer, and found none.
    QCOMPARE(m_cLog.takeErrors().filter(QStringLiteral("VI_ERROR_TMO")).size(), 1);
}

void TestScriptDevices::checkErrorDrainsTheQueue()
{
    set(s_pszInstrument, QStringLiteral("errors = -100,\"Command error\"|-222,\"Data out of range\"|-113,\"Undefined header\""));
    CScriptRun cRun;
    commands(s_pszInstrument);
    const QStringList cOutput = cRun.output(withInstrument(
        QStringLiteral("lma.setEchoState(false); lma.print(lma.checkError(1)); lma.print(lma.checkError(1));")));
    QCOMPARE(cOutput, QStringList({ opened(), "false", "true" }));
    // The first call asks four times, for three errors and the closing "no error", and returns
    // false. The second asks once and returns true, which makes five.
    QCOMPARE(commands(s_pszInstrument).filter(QStringLiteral("SYST:ERR?")).size(), 5);
    // With the echo on, every answer is an output line.
    set(s_pszInstrument, QStringLiteral("errors = -100,\"Command error\""));
    QCOMPARE(cRun.output(withInstrument(QStringLiteral("lma.setEchoState(true); lma.print(lma.checkError(1));"))),
             QStringList({ opened(), "-100,\"Command error\"", "0,\"No error\"", "false" }));
}

void TestScriptDevices::syncOnAnInstrument_data()
{
    QTest::addColumn<QString>("sCondition");
    QTest::addColumn<bool>("bComplete");
    QTest::addColumn<bool>("bWaited");
    QTest::newRow("complete") << "0" << true << false;
    QTest::newRow("complete, with more fields") << "0,5" << true << false;
    QTest::newRow("never complete") << "1" << false << true;
    // Text that is no number counts like 0, so the call returns true at once.
    QTest::newRow("not a number") << "READY" << true << false;
}

void TestScriptDevices::syncOnAnInstrument()
{
    QFETCH(QString, sCondition);
    QFETCH(bool, bComplete);
    QFETCH(bool, bWaited);
    set(s_pszInstrument, QStringLiteral("answer STAT:OPER:COND? = ") + sCondition);
    CScriptRun cRun;
    // The script measures the call itself. Only a call that used up its 0.5 s shows d >= 0.5, and
    // the limit of 5 s catches a timeout that is not kept.
    const QStringList cOutput = cRun.output(withInstrument(QStringLiteral(
        "var t = lma.time(); var r = lma.sync(1, 0.5); var d = lma.time() - t;\n"
        "lma.print(r); lma.print(d >= 0.5); lma.print(d < 5);")));
    QCOMPARE(cOutput, QStringList({ opened(), bComplete ? "true" : "false", bWaited ? "true" : "false", "true" }));
}

void TestScriptDevices::doubleBlocks_data()
{
    QTest::addColumn<QString>("sBlock");
    QTest::addColumn<QString>("sMalformed");
    QTest::addColumn<QString>("sResult");
    QTest::addColumn<QString>("sError");
    // The 16 bytes give two numbers, written with three decimals and an exponent and joined by a
    // comma.
    QTest::newRow("two doubles") << QString("bytes:") + s_pszTwoDoubles << "none" << "1.500e-03,-2.500e+00" << "";
    // A block without data is a valid answer: the result is empty and there is no error line,
    // unlike in the rows below.
    QTest::newRow("empty block") << "bytes:" << "none" << "" << "";
    // A double takes 8 bytes, so 12 bytes hold one and a half and the whole block is refused, not
    // just its end.
    QTest::newRow("12 bytes") << "pattern:12" << "none" << ""
                              << "error: Data block seems to have an invalid length.";
    QTest::newRow("block ending early") << "pattern:64" << "short" << "" << "error: ";
}

void TestScriptDevices::doubleBlocks()
{
    QFETCH(QString, sBlock);
    QFETCH(QString, sMalformed);
    QFETCH(QString, sResult);
    QFETCH(QString, sError);
    set(s_pszInstrument, QStringLiteral("block CALC:DATA? = ") + sBlock);
    set(s_pszInstrument, QStringLiteral("malformed = ") + sMalformed);
    CScriptRun cRun;
    const QStringList cOutput = cRun.output(
        withInstrument(QStringLiteral("lma.print('[' + lma.scpiReadDblBlock(1, 'CALC:DATA?') + ']');")));
    QCOMPARE(cOutput.first(), opened());
    QCOMPARE(cOutput.last(), "[" + sResult + "]");
    // Without an error there are the opening line and the result. With one, the error line stands
    // between them and the result is empty.
    if (sError.isEmpty())
        QCOMPARE(cOutput.size(), 2);
    else
        QVERIFY2(cOutput.size() == 3 && cOutput.at(1).startsWith(sError), qPrintable(cOutput.join('|')));
}

void TestScriptDevices::deviceTimeouts()
{
    CScriptRun cRun;
    // The script is started and not run to its end, because the timeouts can only be read while
    // the devices are open. The final sleep keeps them open.
    cRun.start(withInstrument(QStringLiteral(
        "lma.defineDevice(2, 'ZRM-Z11,112007');\n"
        "lma.print(lma.setDeviceTimeout(1, 2.5));\n"
        "lma.print(lma.setDeviceTimeout(2, 7.0009));\n"
        "lma.setDeviceTimeout(2, 60);\n"
        "lma.sleep(100000);\n")));
    // The devices are looked at while the script sleeps.
    QStringList cLines;
    // Collects the lines as they come, for about 10 s at most (2000 times 5 ms). The seventh line
    // shows that the last timeout call is done.
    for (int i = 0; i < 2000 && cLines.size() < 7; ++i) {
        cLines += cRun.lines();
        QThread::msleep(5);
    }
    QCOMPARE(cLines, QStringList({ opened(), "Sensor ZRM-Z11,112007 opened as device 2.", "VISA device 1 timeout set.",
                                   "true", "ZRM-Z sensor 2 timeout set.", "true", "ZRM-Z sensor 2 timeout set." }));
    // 2.5 s arrive at the session as milliseconds.
    QCOMPARE(sessionTimeout(s_pszInstrument), 2500);
    // 60 s is beyond what the legacy driver takes: the 7 s stay.
    QCOMPARE(CDeviceZrmZ::DefaultUSBTimeout(), 7000L);
    // 7.0009 s are 7000.9 ms; the fraction is cut off and not rounded up to 7001.
    QCOMPARE(CLegacyBus::driverTimeout(), 7000u);
    // The stop ends the long sleep early. The thread has to be finished before cleanup() clears
    // the bus its sensor is on.
    cRun.thread().stop();
    QVERIFY(cRun.thread().wait(5000));
}

void TestScriptDevices::lastExecTime()
{
    CScriptRun cRun;
    // The time is still 0 after the definition, although opening the instrument sends a query:
    // only the script's own calls count. After the scpi call it is above 0 and not above the
    // script's clock.
    const QStringList cOutput = cRun.output(withInstrument(QStringLiteral(
        "lma.setEchoState(false); lma.print(lma.lastExecTime());\n"
        "lma.scpi(1, '*IDN?'); var d = lma.lastExecTime(); lma.print(d > 0 && d <= lma.time());")));
    QCOMPARE(cOutput, QStringList({ opened(), "0", "true" }));
}

QTEST_GUILESS_MAIN(TestScriptDevices)
#include "tst_scriptdevices.moc"
