// The binding, opening and identifying instruments, closing, probing and
// scanning, against the simulated VISA library.
#include "SimVisaTest.h"

#include <memory>

namespace {

// Has no interface number before INSTR. The canOpen() tests depend on that, because the second
// search inserts one.
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";
const char* const s_pszLan = "TCPIP0::127.0.0.5::inst0::INSTR";

// Builds one section of the simulator's definition text. It ends with a line feed, so callers can
// append more keys to the section or join several sections. The uneven blanks around K28 matter:
// openIdentifies() expects "B1, K28 ,K30" to be read back as "B1,K28,K30".
QString sensorAt(const QString& sResource, const QString& sIdn)
{
    return QStringLiteral("[%1]\nidn = %2\nopt = B1, K28 ,K30\n").arg(sResource, sIdn);
}

QString sensor(const QString& sIdn)
{
    return sensorAt(QLatin1String(s_pszSensor), sIdn);
}

// A listener on 127.0.0.5 that stands for an instrument's port.
struct CLoopbackPort
{
    // No port is given, so the system picks a free one and several of these objects can listen
    // side by side. Ask port() for the number afterwards.
    CLoopbackPort() { QVERIFY(cServer.listen(QHostAddress(QStringLiteral("127.0.0.5")))); }
    quint16 port() const { return cServer.serverPort(); }
    // Returns at once if a connection is already waiting, else blocks without a time limit until
    // one comes. Call it just where the code under test must have connected.
    bool wasContacted() { return cServer.hasPendingConnections() || cServer.waitForNewConnection(-1); }
    QTcpServer cServer;
};

} // namespace

// Runs VisaDevice against simulated instruments. A test describes the instruments with define(),
// plants faults with control(), calls the device and then compares three things: the return
// values, the captured trace lines and the simulator's own record of sessions and commands. Port
// checks are met by real listeners on the loopback address. Binding, port mapper port and command
// line belong to the process and not to one object, so they have to be set before the call that
// uses them.
class TestVisaDevice : public SimVisaTest
{
    Q_OBJECT

private slots:
    // Binding.
    void firstObjectBindsAndLastReleases();
    void failedResourceManagerIsReportedToTheFirstObjectOnly();

    // Opening and identifying.
    void openIdentifies_data();
    // Qt Test runs this once for each row of openIdentifies_data(). The two are paired by name, so
    // rename them together.
    void openIdentifies();
    void openSendsIdentificationQueries_data();
    void openSendsIdentificationQueries();
    void openConfiguresSession();
    void openFailureClosesSession_data();
    void openFailureClosesSession();
    void openRefusesSecondOpen();

    // Network paths.
    void rawSocketChecksItsPortAndEndsLines();
    void instrChecksPortMapper();
    void portCheckSkippedOnlyWithExactOption_data();
    void portCheckSkippedOnlyWithExactOption();
    void socketWithoutPortFails();
    void hostWithBlanksOrControlsIsRefused_data();
    void hostWithBlanksOrControlsIsRefused();
    void hostNameIsResolved();

    void closeGoesToLocal();
    void isOpenOtherInstance();

    // Probing and scanning.
    void canOpenRetriesWithInterfaceNumber_data();
    void canOpenRetriesWithInterfaceNumber();
    void canOpenProbesLanPort();
    void canOpenReportsSearchException();
    void scanFindsMakersInstruments();
    void scanGpib();
    void scanFailures();
};

void TestVisaDevice::firstObjectBindsAndLastReleases()
{
    {
        VisaDevice cFirst;
        QCOMPARE(cFirst.getLastErrText(), QString());
        // Constructing the object is enough to bind: the resource-manager session is there before
        // anything is opened.
        QCOMPARE(libraryState("rm_sessions"), 1);
        // The file information is not valid here although the binding worked, so it cannot serve
        // as a test for a loaded library.
        QVERIFY(!VisaDevice::s_cVisaFileInfo.m_bValid);
        QVERIFY(m_cTrace.debug().contains("Initializing VISA device driver..."));

        // Drops the message of the first binding, so that its absence below says something about
        // the second object.
        m_cTrace.clear();
        VisaDevice cSecond;
        QCOMPARE(libraryState("rm_sessions"), 1);
        QVERIFY(!m_cTrace.debug().contains("Initializing VISA device driver..."));
    }
    // Both objects died with the block, and the last one closed the session they shared.
    QCOMPARE(libraryState("rm_sessions"), 0);

    // The next first object binds again.
    VisaDevice cAgain;
    QCOMPARE(libraryState("rm_sessions"), 1);
    // The instrument is defined after cAgain has bound and is still found by open(), so the
    // definition may come later than the object.
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    QVERIFY(cAgain.open(s_pszSensor, false));
}

void TestVisaDevice::failedResourceManagerIsReportedToTheFirstObjectOnly()
{
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    // Has to be planted before the first object exists, because the constructor makes this call.
    // "times 1" limits the fault to a single call.
    control("library fail viOpenDefaultRM = VI_ERROR_SYSTEM_ERROR times 1");
    VisaDevice cFirst;
    VisaDevice cSecond;
    // Kept in a variable because getLastErrText() hands the text out once and the checks need it
    // several times.
    const QString sText = cFirst.getLastErrText();
    QVERIFY2(sText.startsWith("Function call to viOpenDefaultRM() failed: ") && sText.endsWith("Unknown system error."),
             qPrintable(sText));
    QCOMPARE(cSecond.getLastErrText(), QString());
    QCOMPARE(m_cTrace.errors(), QStringList());

    // The fault was used up by cFirst, yet opening still fails: a second object does not repeat
    // the binding while the first is alive.
    QVERIFY(!cSecond.open(s_pszSensor, false));
    const QStringList pszErrors = m_cTrace.errors();
    // A general line, the status text and a hint, in this order. The status text is checked by its
    // prefix alone.
    QCOMPARE(pszErrors.size(), 3);
    QCOMPARE(pszErrors.at(0), QString("viOpen(): Cannot open instrument connection."));
    QVERIFY(pszErrors.at(1).startsWith("ERROR: "));
    QCOMPARE(pszErrors.at(2), QString("Check resource string or VISA installation."));
    QVERIFY(!cSecond.canOpen(s_pszSensor));
}

void TestVisaDevice::openIdentifies_data()
{
    QTest::addColumn<QString>("sIdn");
    QTest::addColumn<bool>("bNoCheck");
    QTest::addColumn<bool>("bOpened");
    QTest::addColumn<int>("iType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sFirmware");
    QTest::addColumn<QString>("sOptions");
    QTest::addColumn<QString>("sError");

    // The serial field holds "1424.6721.02/100937". The part before the slash contains points, so
    // it is taken as a stock number and 100937 is the serial.
    QTest::newRow("stock number / serial") << "VALDMARK,ZRM18S,1424.6721.02/100937,2.1.0" << false << true
                                           << int(VisaDevice::DEV_ZRM) << "100937" << "2.1.0" << "B1,K28,K30" << "";
    QTest::newRow("serial alone") << "VALDMARK,ZRM18S,100937,2.1.0" << false << true << int(VisaDevice::DEV_ZRM)
                                  << "100937" << "2.1.0" << "B1,K28,K30" << "";
    // In "12345/678" there is no point before the slash, so the first part, 12345, is the serial.
    QTest::newRow("no point before slash") << "VALDMARK,ZRM8S,12345/678,1.0.0" << false << true
                                           << int(VisaDevice::DEV_ZRM) << "12345" << "1.0.0" << "B1,K28,K30" << "";
    // For this model the point drops out of the serial, 10.093 giving 10093, and the firmware ends
    // at the minus sign: "4.70-12.3 beta" gives 4.70.
    QTest::newRow("HEQ500 serial and firmware") << "Valdmark,HEQ500,10.093,4.70-12.3 beta" << false << true
                                                << int(VisaDevice::DEV_HEQ500) << "10093" << "4.70" << "B1,K28,K30"
                                                << "";
    QTest::newRow("firmware between minus signs") << "VALDMARK,FQX6,200001,V1-3.20.1.5 SP2-x" << false << true
                                                  << int(VisaDevice::DEV_FQX6) << "200001" << "3.20.1.5"
                                                  << "B1,K28,K30" << "";
    // The model sent has one letter more than the type it is given, and a second maker name is
    // accepted too.
    QTest::newRow("DUVRO, KOQA takes KOQ") << "DUVRO,KOQA,1,1.0" << false << true << int(VisaDevice::DEV_KOQ) << "1"
                                           << "1.0" << "B1,K28,K30" << "";
    // The maker is written in lower case with a word after it and still passes.
    QTest::newRow("TIWP takes TIW") << "valdmark gmbh,TIWP,1,1.0" << false << true << int(VisaDevice::DEV_TIW) << "1"
                                    << "1.0" << "B1,K28,K30" << "";
    // A refused maker leaves type, serial and options unset, but the firmware field is already
    // filled in.
    QTest::newRow("foreign maker") << "Acme,ZRM18S,1,1.0" << false << false << int(VisaDevice::DEV_UNKNOWN) << ""
                                   << "1.0" << "" << "This device is not a Valdmark instrument.";
    // With bNoCheck the same kind of foreign maker is let through. The type stays unknown, and so
    // an open device need not have a known type.
    QTest::newRow("foreign maker unchecked") << "Acme,Widget,1,1.0" << true << true << int(VisaDevice::DEV_UNKNOWN)
                                             << "" << "1.0" << "" << "";
    // bNoCheck also skips the details for the own maker: a serial field of "1/2" is not evaluated
    // and no options are stored.
    QTest::newRow("own maker unchecked") << "VALDMARK,ZRM18S,1/2,1.0" << true << true
                                         << int(VisaDevice::DEV_UNKNOWN) << "" << "1.0" << "" << "";
    // Here the options are already filled in when the model is refused, while the serial is still
    // empty. Callers can thus find some identification after a failed open().
    QTest::newRow("model not in the table") << "VALDMARK,NOPE1,1,1.0" << false << false
                                            << int(VisaDevice::DEV_UNKNOWN) << "" << "1.0" << "B1,K28,K30"
                                            << "The device 'NOPE1' is not supported.";
}

void TestVisaDevice::openIdentifies()
{
    QFETCH(QString, sIdn);
    QFETCH(bool, bNoCheck);
    QFETCH(bool, bOpened);
    QFETCH(int, iType);
    QFETCH(QString, sSerial);
    QFETCH(QString, sFirmware);
    QFETCH(QString, sOptions);
    QFETCH(QString, sError);

    define(sensor(sIdn));
    VisaDevice cDevice;
    QCOMPARE(cDevice.open(s_pszSensor, bNoCheck), bOpened);
    QCOMPARE(cDevice.isOpen(), bOpened);
    // A refused instrument had a session while it was being identified; it must be closed again,
    // or the count would be 1.
    QCOMPARE(libraryState("sessions"), bOpened ? 1 : 0);
    QCOMPARE(cDevice.getInstrType(), iType);
    QCOMPARE(cDevice.getInstrIDN(), sIdn);
    // Maker and model are kept exactly as sent, whether or not the instrument was accepted.
    QCOMPARE(cDevice.getInstrCompany(), sIdn.section(',', 0, 0));
    QCOMPARE(cDevice.getInstrModel(), sIdn.section(',', 1, 1));
    QCOMPARE(cDevice.getInstrSerial(), sSerial);
    QCOMPARE(cDevice.getInstrFirmware(), sFirmware);
    QCOMPARE(cDevice.getInstrOptions(), sOptions);
    QCOMPARE(cDevice.getResourceString(), QString(s_pszSensor));
    // An empty sError means that no error line at all may appear; otherwise it has to be the
    // single one.
    QCOMPARE(m_cTrace.errors(), sError.isEmpty() ? QStringList() : QStringList(sError));
}

void TestVisaDevice::openSendsIdentificationQueries_data()
{
    QTest::addColumn<QString>("sModel");
    QTest::addColumn<QList<QByteArray>>("cWrites");
    QTest::newRow("sensor") << "ZRM18S" << QList<QByteArray>{ "*IDN?", "*CLS", "*OPT?" };
    // Neither the options query nor the *CLS before it is sent to this model.
    QTest::newRow("GIV2550 is not asked for options") << "GIV2550" << QList<QByteArray>{ "*IDN?" };
    // The extra query goes out between *IDN? and *CLS, and the model name sent has a letter after
    // the 100.
    QTest::newRow("KYDO100 baseband") << "KYDO100A"
                                      << QList<QByteArray>{ "*IDN?", "DIAG:BGIN? 'BBGEN'", "*CLS", "*OPT?" };
}

void TestVisaDevice::openSendsIdentificationQueries()
{
    QFETCH(QString, sModel);
    QFETCH(QList<QByteArray>, cWrites);
    // The answer line joins the same simulated instrument. It plays no part for models that are
    // not asked the question.
    define(sensor("VALDMARK," + sModel + ",1,1.0") + "answer DIAG:BGIN? = 'BBGEN' ok\n");
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszSensor, false));
    QCOMPARE(writes(s_pszSensor), cWrites);
    for (const auto& cWrite : m_cSim.transcript(s_pszSensor))
        QVERIFY(cWrite.first); // every command is one message with END
}

void TestVisaDevice::openConfiguresSession()
{
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszSensor, false));
    // Compares the end of the line, so what the simulator prints before the timeout is left open.
    // The termination character is off because END closes a message here; the raw socket test
    // expects the opposite.
    QVERIFY2(sessionLine(s_pszSensor).endsWith(
                 "tmo=5000 send_end=1 termchar=0 termchar_en=0 rd_buf=4096 wr_buf=2048 rd_mode=1 wr_mode=1"),
             qPrintable(sessionLine(s_pszSensor)));
    unsigned short iType = 0;
    QVERIFY(cDevice.getInterfaceType(&iType));
    QCOMPARE(iType, VI_INTF_USB);
    QCOMPARE(cDevice.getInterfaceName(), QString("USB0"));
    // A USB resource has no host, which shows as an empty string.
    QCOMPARE(cDevice.getHostName(), QString());
}

void TestVisaDevice::openFailureClosesSession_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<QString>("sFirstError");
    // The faults hit one step of open() after another: opening the session, setting buffers and
    // attributes, then identification. The second column is a prefix of the first error line, so
    // "ERROR: " leaves the status text open. A fault of "throw" raises an exception that open()
    // has to turn into a traced error.
    QTest::newRow("open refused") << "fail viOpen = VI_ERROR_RSRC_BUSY"
                                  << "viOpen(): Cannot open instrument connection.";
    QTest::newRow("open raises") << "fail viOpen = throw" << "Exception in viOpen()";
    QTest::newRow("buffer refused") << "fail viSetBuf = VI_ERROR_NSUP_OPER" << "ERROR: ";
    QTest::newRow("attribute raises") << "fail viSetAttribute = throw" << "Exception in viSetAttribute() / viSetBuf()";
    QTest::newRow("identification times out") << "fail viRead = VI_ERROR_TMO" << "ERROR: ";
    QTest::newRow("identification not sent") << "fail viWrite = VI_ERROR_IO" << "ERROR: ";
}

void TestVisaDevice::openFailureClosesSession()
{
    QFETCH(QString, sFault);
    QFETCH(QString, sFirstError);
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    // The fault is tied to this one instrument, unlike the "library" form used for faults in any
    // search or in the resource manager.
    control(QStringLiteral("set %1 %2").arg(s_pszSensor, sFault));
    VisaDevice cDevice;
    QVERIFY(!cDevice.open(s_pszSensor, false));
    QVERIFY(!cDevice.isOpen());
    QCOMPARE(cDevice.getInstrType(), int(VisaDevice::DEV_UNKNOWN));
    // Holds for late failures too: a session that viOpen() had already given out must not be left
    // over.
    QCOMPARE(libraryState("sessions"), 0);
    const QStringList pszErrors = m_cTrace.errors();
    QVERIFY(!pszErrors.isEmpty());
    QVERIFY2(pszErrors.first().startsWith(sFirstError), qPrintable(pszErrors.join('|')));

    // The object stays usable.
    control(QStringLiteral("set %1 %2").arg(s_pszSensor, sFault.section('=', 0, 0) + "= none"));
    // The fault is lifted by reusing its text up to the equals sign: "fail viRead = VI_ERROR_TMO"
    // becomes "fail viRead = none". The same object then has to open without being built anew.
    QVERIFY(cDevice.open(s_pszSensor, false));
}

void TestVisaDevice::openRefusesSecondOpen()
{
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszSensor, false));
    m_cTrace.clear();
    QVERIFY(!cDevice.open(s_pszSensor, false));
    QCOMPARE(m_cTrace.errors(), QStringList("Device is already open."));
    QVERIFY(cDevice.isOpen());
    // The refused call must leave the first session as it was, neither closing it nor adding
    // another.
    QCOMPARE(libraryState("sessions"), 1);
}

void TestVisaDevice::rawSocketChecksItsPortAndEndsLines()
{
    CLoopbackPort cSocketPort;
    // The instrument is defined under its INSTR name and gets the socket port as an extra key. It
    // is opened by its SOCKET name below, but its commands and session are still looked up under
    // the INSTR name.
    define(sensorAt(s_pszLan, "DUVRO,ZRM8SN,101010,1.0.0") + QStringLiteral("socket = %1\n").arg(cSocketPort.port()));
    const QString sResource = QStringLiteral("TCPIP0::127.0.0.5::%1::SOCKET").arg(cSocketPort.port());
    VisaDevice cDevice;
    QVERIFY(cDevice.open(sResource, false));
    // For a raw socket the port checked is the one in the resource string, not that of the port
    // mapper.
    QVERIFY(cSocketPort.wasContacted());
    QVERIFY(m_cTrace.all().contains(QStringLiteral("Using socket connection to port %1.").arg(cSocketPort.port())));
    const QStringList pszDebug = m_cTrace.debug();
    QVERIFY(pszDebug.contains(QStringLiteral("Connecting to host '127.0.0.5:%1'...").arg(cSocketPort.port())));
    QVERIFY(pszDebug.contains("Connected"));
    QVERIFY(pszDebug.contains(QStringLiteral("Port %1 is accessible.").arg(cSocketPort.port())));
    // A raw socket carries no END mark, so a line feed closes each command, and the session reads
    // up to character 10, the line feed.
    QCOMPARE(writes(s_pszLan), (QList<QByteArray>{ "*IDN?\n", "*CLS\n", "*OPT?\n" }));
    QVERIFY(sessionLine(s_pszLan).contains("termchar=10 termchar_en=1"));

    // A raw socket is not sent to local.
    QVERIFY(cDevice.close());
    QCOMPARE(m_cSim.stateValue(s_pszLan, "local"), QString("0"));
}

void TestVisaDevice::instrChecksPortMapper()
{
    CLoopbackPort cPortMapper;
    CLoopbackPort cSocketPort;
    // Puts a listener in place of the real port mapper. It is a static setting and must come
    // before open(), which does the port check.
    VisaDevice::setPortMapperPort(cPortMapper.port());
    define(sensorAt(s_pszLan, "DUVRO,ZRM8SN,101010,1.0.0") + "hostname = sensor-a.lan\n"
           + QStringLiteral("socket = %1\n").arg(cSocketPort.port()));
    VisaDevice cDevice;
    QVERIFY(cDevice.open(s_pszLan, false));
    QVERIFY(cPortMapper.wasContacted());
    // No line feed here: an INSTR resource marks the end of a message without one.
    QCOMPARE(writes(s_pszLan).first(), QByteArray("*IDN?"));
    // The name comes from the instrument's "hostname" key, not from the address in the resource
    // string.
    QCOMPARE(cDevice.getHostName(), QString("sensor-a.lan"));
    unsigned short iType = 0;
    QVERIFY(cDevice.getInterfaceType(&iType));
    QCOMPARE(iType, VI_INTF_TCPIP);
    QCOMPARE(cDevice.getInterfaceName(), QString("TCPIP0"));
    // Needed before the next open(), which an open device would refuse.
    QVERIFY(cDevice.close());

    // A last field "socket" in lower case is no raw socket: the port mapper is checked.
    control(QStringLiteral("transcript %1 clear").arg(s_pszLan));
    // The result of open() is left aside; what counts is how the lower-case name is treated.
    cDevice.open(QStringLiteral("TCPIP0::127.0.0.5::%1::socket").arg(cSocketPort.port()), false);
    QVERIFY(cPortMapper.wasContacted());
    QVERIFY(!cSocketPort.cServer.hasPendingConnections());
    // The command has no line feed, so the device did not take the resource for a raw socket.
    // value(0) gives an empty array if nothing was written, where first() would need an entry.
    QCOMPARE(writes(s_pszLan).value(0), QByteArray("*IDN?"));
}

void TestVisaDevice::portCheckSkippedOnlyWithExactOption_data()
{
    QTest::addColumn<QStringList>("pszArguments");
    QTest::addColumn<bool>("bOpened");
    // The first argument is the program name, as in a real command line.
    QTest::newRow("no option") << QStringList{ "lumetra" } << false;
    QTest::newRow("option") << QStringList{ "lumetra", "--no-portcheck" } << true;
    // The option is compared with its case, so this spelling leaves the check on.
    QTest::newRow("option in upper case") << QStringList{ "lumetra", "--NO-PORTCHECK" } << false;
}

void TestVisaDevice::portCheckSkippedOnlyWithExactOption()
{
    QFETCH(QStringList, pszArguments);
    QFETCH(bool, bOpened);
    CClock::setScale(0.001);
    const quint16 iPort = closedPort();
    VisaDevice::setPortMapperPort(iPort);
    VisaDevice::setCommandLine(pszArguments);
    define(sensorAt(s_pszLan, "DUVRO,ZRM8SN,101010,1.0.0"));
    VisaDevice cDevice;
    m_cTrace.clear();
    QCOMPARE(cDevice.open(s_pszLan, false), bOpened);
    // Looks for the attempt itself and leaves the port number open.
    const bool bChecked = !m_cTrace.debug().filter("Connecting to host '127.0.0.5:").isEmpty();
    // With the option no connection is tried at all; it does not merely ignore a failed check.
    QCOMPARE(bChecked, !bOpened);
    if (!bOpened) {
        // A closed port is traced as a warning, not as an error.
        QCOMPARE(m_cTrace.warnings(),
                 QStringList(QStringLiteral("Port %1 is not accessible. Check your firewall settings.").arg(iPort)));
        QCOMPARE(libraryState("sessions"), 0);
        // The check comes before the instrument is spoken to, so not even *IDN? was sent.
        QVERIFY(writes(s_pszLan).isEmpty());
    }
}

void TestVisaDevice::socketWithoutPortFails()
{
    VisaDevice cDevice;
    // The host is followed directly by SOCKET. The single error line shows that open() gives up
    // before it tries the library, whose failure would add lines of its own.
    QVERIFY(!cDevice.open("TCPIP0::127.0.0.5::SOCKET", false));
    QCOMPARE(m_cTrace.errors(), QStringList("No port specified with SOCKET connection type."));
}

void TestVisaDevice::hostWithBlanksOrControlsIsRefused_data()
{
    QTest::addColumn<QString>("sResource");
    QTest::addColumn<QString>("sShown");
    // The blank is refused, not trimmed, and shows inside the quotes of the message. canOpen()
    // differs: it accepts blanks around the host.
    QTest::newRow("trailing blank") << "TCPIP0::127.0.0.5 ::inst0::INSTR" << "127.0.0.5 ";
    QTest::newRow("inner blank") << "TCPIP::sensor a::INSTR" << "sensor a";
    // In the expected text the tab is written as backslash, x, 09. The 0 after it belongs to the
    // host: "\x09" and then "0.5".
    QTest::newRow("tab") << "TCPIP0::127.0.\t0.5::inst0::INSTR" << "127.0.\\x090.5";
    // The line feed is escaped as well, which keeps the message on one line, and the text after it
    // still counts as part of the host name.
    QTest::newRow("line feed") << "TCPIP0::127.0.0.5\n--no-portcheck::inst0::INSTR" << "127.0.0.5\\x0a--no-portcheck";
}

void TestVisaDevice::hostWithBlanksOrControlsIsRefused()
{
    QFETCH(QString, sResource);
    QFETCH(QString, sShown);
    VisaDevice cDevice;
    QVERIFY(!cDevice.open(sResource, false));
    QCOMPARE(m_cTrace.errors(),
             QStringList("Invalid host name '" + sShown + "': a host name holds no blanks or control characters."));
    // The name is refused before the port check, so no connection is tried.
    QVERIFY(m_cTrace.debug().filter("Connecting to host").isEmpty());
}

void TestVisaDevice::hostNameIsResolved()
{
    CLoopbackPort cPortMapper;
    // With the port check off, the trace line below shows that the name is resolved regardless.
    VisaDevice::setCommandLine({ "lumetra", "--no-portcheck" });
    define("[TCPIP0::localhost::inst0::INSTR]\nidn = VALDMARK,ZRM8SN,7,1.0\n");
    VisaDevice cDevice;
    QVERIFY(cDevice.open("TCPIP0::localhost::inst0::INSTR", false));
    QVERIFY(m_cTrace.debug().contains("Resolving host 'localhost'"));
}

void TestVisaDevice::closeGoesToLocal()
{
    define(sensor("VALDMARK,ZRM18S,1424.6721.02/100937,2.1.0"));
    VisaDevice cDevice;
    m_cTrace.clear();
    // Closing a device that was never opened succeeds and traces nothing.
    QVERIFY(cDevice.close());
    QCOMPARE(m_cTrace.all(), QStringList());

    QVERIFY(cDevice.open(s_pszSensor, false));
    m_cTrace.clear();
    QVERIFY(cDevice.close());
    QVERIFY(!cDevice.isOpen());
    // Names the model and the bare serial, without the stock number that was sent in front of it.
    QCOMPARE(m_cTrace.all(), QStringList("Device ZRM18S, 100937 closed."));
    QCOMPARE(m_cSim.stateValue(s_pszSensor, "local"), QString("1"));
    // One device clear goes with the return to local.
    QCOMPARE(m_cSim.stateValue(s_pszSensor, "clears"), QString("1"));
    QCOMPARE(libraryState("sessions"), 0);
    QCOMPARE(cDevice.getInstrModel(), QString("ZRM18S")); // the identification stays readable
}

void TestVisaDevice::isOpenOtherInstance()
{
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    VisaDevice cFirst;
    VisaDevice cSecond;
    QVERIFY(cFirst.open(s_pszSensor, false));
    // Asks about the other objects in this process, so cSecond sees the instrument that cFirst
    // holds.
    QVERIFY(cSecond.isOpenOtherInstance("ZRM18S", "100937"));
    // An object does not count itself, although it is the one that is open.
    QVERIFY(!cFirst.isOpenOtherInstance("ZRM18S", "100937"));
    QVERIFY(!cSecond.isOpenOtherInstance("ZRM18S", "100938"));
    // An empty serial matches nothing; it is not a wildcard for the model.
    QVERIFY(!cSecond.isOpenOtherInstance("ZRM18S", ""));
    QVERIFY(cFirst.close());
    // A closed object no longer counts, even though its model and serial stay readable.
    QVERIFY(!cSecond.isOpenOtherInstance("ZRM18S", "100937"));
}

void TestVisaDevice::canOpenRetriesWithInterfaceNumber_data()
{
    QTest::addColumn<QString>("sListed");
    QTest::addColumn<QString>("sAsked");
    QTest::addColumn<bool>("bFound");
    QTest::addColumn<QStringList>("pszSearched");
    // The same instrument as s_pszSensor, with interface number 0 as an extra field before INSTR.
    const QString sWithInterface = "USB0::0x1D7E::0x0138::100937::0::INSTR";
    // The last column holds the search strings in the order they are tried. A hit on the first one
    // ends the search.
    QTest::newRow("found at once") << s_pszSensor << s_pszSensor << true << QStringList{ s_pszSensor };
    QTest::newRow("found with interface 0")
        << sWithInterface << s_pszSensor << true << QStringList{ s_pszSensor, sWithInterface };
    // The second search keeps the spelling of what was asked, "0X0138" included, and still finds
    // the entry listed in lower case.
    QTest::newRow("upper-case id from the sensor database")
        << sWithInterface << "USB0::0x1D7E::0X0138::100937::INSTR" << true
        << QStringList{ "USB0::0x1D7E::0X0138::100937::INSTR", "USB0::0x1D7E::0X0138::100937::0::INSTR" };
    QTest::newRow("missing") << sWithInterface << "USB0::0x1D7E::0x0138::999::INSTR" << false
                             << QStringList{ "USB0::0x1D7E::0x0138::999::INSTR", "USB0::0x1D7E::0x0138::999::0::INSTR" };
    // The string already holds interface 0, so nothing is inserted and both searches use the same
    // text. The field is recognised in lower case too.
    QTest::newRow("interface 0 asked: same search again")
        << s_pszSensor << "usb0::0x1d7e::0x0138::999::0::instr" << false
        << QStringList{ "usb0::0x1d7e::0x0138::999::0::instr", "usb0::0x1d7e::0x0138::999::0::instr" };
}

void TestVisaDevice::canOpenRetriesWithInterfaceNumber()
{
    QFETCH(QString, sListed);
    QFETCH(QString, sAsked);
    QFETCH(bool, bFound);
    QFETCH(QStringList, pszSearched);
    define(sensorAt(sListed, "VALDMARK,ZRM18S,100937,2.1.0"));
    VisaDevice cDevice;
    m_cTrace.clear();
    QCOMPARE(cDevice.canOpen(sAsked), bFound);
    const QStringList pszLines = m_cTrace.all();
    // One trace line per search, so the count shows whether the second one took place.
    QCOMPARE(pszLines.size(), pszSearched.size());
    for (int i = 0; i < pszSearched.size(); ++i)
        QVERIFY2(pszLines.at(i).startsWith("viFindRsrc(" + pszSearched.at(i) + ") - RetCnt="), qPrintable(pszLines.at(i)));
    // Not found: VI_ERROR_RSRC_NFOUND as a signed number.
    QVERIFY2(pszLines.last().endsWith(bFound ? "Status=0x00000000" : "Status=0xBFFF0011"), qPrintable(pszLines.last()));
    // Search lists have to be closed after a hit as well as after a miss.
    QCOMPARE(libraryState("find_lists"), 0);
    QCOMPARE(libraryState("sessions"), 0);
}

void TestVisaDevice::canOpenProbesLanPort()
{
    CLoopbackPort cPortMapper;
    VisaDevice::setPortMapperPort(cPortMapper.port());
    VisaDevice cDevice;
    m_cTrace.clear();
    // No instrument is defined, so the answer rests on the port alone. The blanks around the host
    // are dropped before connecting, as the trace line below shows.
    QVERIFY(cDevice.canOpen("TCPIP0:: 127.0.0.5 ::inst0::INSTR"));
    QVERIFY(cPortMapper.wasContacted());
    QCOMPARE(m_cTrace.all(), QStringList(QStringLiteral("Trying to connect 127.0.0.5:%1...").arg(cPortMapper.port())));

    CClock::setScale(0.001);
    // Same device and a resource of the same kind, but the port is now closed, which turns the
    // answer to false.
    VisaDevice::setPortMapperPort(closedPort());
    QVERIFY(!cDevice.canOpen(s_pszLan));
}

void TestVisaDevice::canOpenReportsSearchException()
{
    define(sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    control("library fail viFindRsrc = throw");
    VisaDevice cDevice;
    // The exception must end in a traced error and false, not leave canOpen().
    QVERIFY(!cDevice.canOpen(s_pszSensor));
    QCOMPARE(m_cTrace.errors(), QStringList("Exception in viFindRsrc()"));
}

void TestVisaDevice::scanFindsMakersInstruments()
{
    // Four instruments, of which two may be returned. The third has the maker's USB id but another
    // maker in its identification; the fourth identifies itself correctly but has a foreign USB id
    // and is not even searched for.
    define(sensorAt("USB0::0x1D7E::0x0138::100937::INSTR", "VALDMARK,ZRM18S,100937,2.1.0")
           + sensorAt("USB0::0x1D7E::0x00E2::100001::INSTR", "VALDMARK,ZRM8S,100001,2.1.0")
           + sensorAt("USB0::0x1D7E::0x0042::5::INSTR", "Acme,Widget,5,1.0")
           + sensorAt("USB0::0x0957::0x0138::7::INSTR", "VALDMARK,ZRM18S,7,2.1.0"));
    VisaDevice cDevice;
    // Has to exist before the scan, as a spy records just what is emitted after it.
    QSignalSpy cProgress(&cDevice, &VisaDevice::ProgressUpdate);
    QList<VisaDevice*> cFound;
    QVERIFY(cDevice.scanLocalInstr(cFound, VisaDevice::RC_USBTMC));
    // The caller owns the objects in the list. They are taken over before the size is compared,
    // because a failing QCOMPARE leaves the function at once. value() gives null for a missing
    // entry, which unique_ptr accepts.
    const std::unique_ptr<VisaDevice> pFirst(cFound.value(0));
    const std::unique_ptr<VisaDevice> pSecond(cFound.value(1));
    QCOMPARE(cFound.size(), 2);

    QStringList pszSerials;
    for (const VisaDevice* pFound : qAsConst(cFound)) {
        // The scan hands out closed devices whose identification can still be read.
        QVERIFY(!pFound->isOpen());
        pszSerials << pFound->getInstrSerial();
    }
    // Sorted because the order in which instruments are found is not part of the check.
    pszSerials.sort();
    QCOMPARE(pszSerials, (QStringList{ "100001", "100937" }));

    QList<int> cPercents;
    for (const QList<QVariant>& cSignal : qAsConst(cProgress))
        cPercents << cSignal.at(0).toInt();
    // After 0 and 10 the three resources found bring steps of 33, to 43 and 76, and 100 comes
    // twice. The refused instrument takes its share of the progress too.
    QCOMPARE(cPercents, (QList<int>{ 0, 10, 43, 76, 100, 100 }));
    QVERIFY(m_cTrace.all().contains("Scanning for local USB-TMC devices..."));
    // Counts what the search returned, before identification drops the third instrument.
    QVERIFY(m_cTrace.all().contains("3 resource(s) found."));
    QCOMPARE(libraryState("find_lists"), 0);
    QCOMPARE(libraryState("sessions"), 0);
}

void TestVisaDevice::scanGpib()
{
    // The USB sensor is defined as well, to show that a GPIB scan leaves it out.
    define(sensorAt("GPIB0::20::INSTR", "VALDMARK,PUJ,100123,1.0") + sensor("VALDMARK,ZRM18S,100937,2.1.0"));
    VisaDevice cDevice;
    QList<VisaDevice*> cFound;
    QVERIFY(cDevice.scanLocalInstr(cFound, VisaDevice::RC_GPIB));
    const std::unique_ptr<VisaDevice> pFound(cFound.value(0));
    QCOMPARE(cFound.size(), 1);
    QCOMPARE(pFound->getInstrType(), int(VisaDevice::DEV_PUJ));
    QVERIFY(m_cTrace.all().contains("Scanning for local GPIB devices..."));
}

void TestVisaDevice::scanFailures()
{
    VisaDevice cDevice;
    QList<VisaDevice*> cFound;
    // The cast makes a value the scan does not know; it is refused with an error and no search.
    QVERIFY(!cDevice.scanLocalInstr(cFound, VisaDevice::E_RC_TYPE(2)));
    QCOMPARE(m_cTrace.errors(), QStringList("Invalid remte control interface type."));

    QSignalSpy cProgress(&cDevice, &VisaDevice::ProgressUpdate);
    QVERIFY(!cDevice.scanLocalInstr(cFound, VisaDevice::RC_GPIB));
    QVERIFY(m_cTrace.all().contains("No USB-TMC devices found."));
    // With nothing found the progress stops after its first signal, so a listener cannot rely on a
    // final 100.
    QCOMPARE(cProgress.size(), 1);
    QVERIFY(cFound.isEmpty());
}

// Starts without a GUI, but with the QCoreApplication that Qt's network classes need for the
// listeners.
QTEST_GUILESS_MAIN(TestVisaDevice)
#include "tst_visadevice.moc"
