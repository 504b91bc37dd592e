// SCPI text traffic, definite-length blocks in and out, the error queue, the
// status byte and the time-out, against the simulated VISA library.
#include "SimVisaTest.h"

#include <functional>

namespace {

const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";
const char* const s_pszIdn = "VALDMARK,ZRM18S,100937,2.1.0";
// The LAN sensor is defined, controlled and examined under this name, even though openOverSocket()
// opens it by its SOCKET address.
const char* const s_pszLan = "TCPIP0::127.0.0.5::inst0::INSTR";

// Collects the first argument of every recorded ProgressUpdate signal in the order of emission.
QList<int> percents(const QSignalSpy& cSpy)
{
    QList<int> cPercents;
    for (const QList<QVariant>& cSignal : cSpy)
        cPercents << cSignal.at(0).toInt();
    return cPercents;
}

// Copies the data, so the result stays valid when the vector changes, and can be compared with a
// QByteArray.
QByteArray bytes(const QVector<unsigned char>& cData)
{
    return QByteArray(reinterpret_cast<const char*>(cData.constData()), cData.size());
}

// Bytes 0, 1, 2, ... 255, 0, 1, ... as the simulated "pattern:" block holds them.
QByteArray pattern(int iSize)
{
    // The bytes start undefined; the loop below writes each of them.
    QByteArray cData(iSize, Qt::Uninitialized);
    for (int i = 0; i < iSize; ++i)
        cData[i] = char(i & 0xFF);
    return cData;
}

} // namespace

// The call under test as a data column: it takes the device and returns the call's success.
typedef std::function<bool(VisaDevice&)> VisaCall;
// Lets Qt Test store the function in a column and fetch it again. The macro must stand outside any
// namespace and ahead of that use.
Q_DECLARE_METATYPE(VisaCall)

class TestVisaIo : public SimVisaTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every data row, so each starts with a fresh device
    // and empty logs.
    void init();

    void closedObjectRefusesTraffic_data();
    void closedObjectRefusesTraffic();

    // Text.
    void emptyCommands();
    void answerIsTrimmedAndLogged();
    void socketAppendsOneLineFeed_data();
    void socketAppendsOneLineFeed();
    void longAnswerIsReadWhole();
    void oversizedAnswerIsDiscarded();
    void writeChecksOpcAnswer_data();
    void writeChecksOpcAnswer();
    void failedSendIsTraced();

    // Blocks in.
    void readBinReadsBlock();
    void readBinKeepsLineFeedsInData();
    void readBinRefusesTooSmallBuffer();
    void readBinRefusesMalformedBlock_data();
    void readBinRefusesMalformedBlock();
    void readBinFailureClearsAndRestores();

    // Blocks out.
    void writeBinSendsBlocksWithEndOnLast();
    void writeBinEmptyInput();
    void writeBinShortWrite();
    void writeBinReportsInstrumentErrors();
    void writeBinOverGpib();

    // Error queue, status byte, time-out.
    void checkErrCollectsReportedErrors();
    void checkErrStopsAfterTwentyQueries();
    void checkErrFailures_data();
    void checkErrFailures();
    void readStatusByte();
    void timeoutGetAndSet();
    void traceViErrorLogsDescription();

private:
    // Valid once init() has run.
    VisaDevice& device() { return *m_pDevice; }
    // One "key = value" setting of the open sensor.
    void set(const QString& sSetting) { control(QStringLiteral("set %1 %2").arg(s_pszSensor, sSetting)); }
    // Opens a LAN sensor as a raw socket on a loopback port; it answers
    // "MEAS?" with 2.5 and "DATA?" with a block of 3000 bytes.
    void openOverSocket(VisaDevice& cDevice)
    {
        // listen() without a port number lets the system choose a free one, which then goes into
        // both the definition and the address. The listener lives until this helper returns, so it
        // is there while open() runs.
        QTcpServer cSocketPort;
        QVERIFY(cSocketPort.listen(QHostAddress(QStringLiteral("127.0.0.5"))));
        define(QStringLiteral("[%1]\nidn = %2\nsocket = %3\nanswer MEAS? = 2.5\nblock DATA? = pattern:3000\n"
                               "block BIG? = pattern:5242880\n")
                   .arg(s_pszLan, s_pszIdn)
                   .arg(cSocketPort.serverPort()));
        QVERIFY(cDevice.open(QStringLiteral("TCPIP0::127.0.0.5::%1::SOCKET").arg(cSocketPort.serverPort()), false));
        // Removes what open() sent, so writes() shows only the commands of the test.
        control(QStringLiteral("transcript %1 clear").arg(s_pszLan));
    }

    // Owns the device that init() opens. It lives until the next init() replaces it or the test
    // object ends.
    QScopedPointer<VisaDevice> m_pDevice;
};

// The order matters: the sensor must be defined before it is opened, and the transcript and trace
// are cleared last, because opening fills them.
void TestVisaIo::init()
{
    // This slot takes the place of the base class's init(), so that one has to be called by hand.
    SimVisaTest::init();
    define(QStringLiteral("[%1]\nidn = %2\nopt = K1\n").arg(s_pszSensor, s_pszIdn));
    m_pDevice.reset(new VisaDevice);
    QVERIFY(m_pDevice->open(s_pszSensor, false));
    control(QStringLiteral("transcript %1 clear").arg(s_pszSensor));
    m_cTrace.clear();
}

void TestVisaIo::closedObjectRefusesTraffic_data()
{
    typedef VisaCall Call;
    QTest::addColumn<Call>("fCall");
    // Each lambda is wrapped in Call because the column holds that type and a bare lambda has a
    // type of its own.
    QTest::newRow("Read") << Call([](VisaDevice& c) { QString s; return c.Read("*IDN?", s); });
    QTest::newRow("Write") << Call([](VisaDevice& c) { return c.Write("*RST"); });
    QTest::newRow("WriteBin") << Call([](VisaDevice& c) { return c.WriteBin(QVector<char>(3, 'x')); });
    QTest::newRow("ReadBin") << Call([](VisaDevice& c) { QVector<unsigned char> v; return c.ReadBin(v, 10); });
    QTest::newRow("checkErr") << Call([](VisaDevice& c) { return c.checkErr(); });
}

void TestVisaIo::closedObjectRefusesTraffic()
{
    QFETCH(VisaCall, fCall);
    // Never opened, unlike the device of init(). Each call must fail with this single error.
    VisaDevice cClosed;
    m_cTrace.clear();
    QVERIFY(!fCall(cClosed));
    QCOMPARE(m_cTrace.errors(), QStringList("Device is not open."));
}

void TestVisaIo::emptyCommands()
{
    // An empty command succeeds and is logged, but nothing is sent.
    QVERIFY(device().Write(""));
    QVERIFY(writes(s_pszSensor).isEmpty());
    QCOMPARE(m_cTrace.debug(), QStringList("VISA >> "));

    QVERIFY(device().Write("*IDN?"));
    QString sAnswer;
    // Read with an empty command sends nothing and only fetches the answer to the Write before it,
    // so the transcript holds a single write.
    QVERIFY(device().Read("", sAnswer));
    QCOMPARE(sAnswer, QString(s_pszIdn));
    QCOMPARE(writes(s_pszSensor), QList<QByteArray>{ "*IDN?" });
}

void TestVisaIo::answerIsTrimmedAndLogged()
{
    set("answer MEAS? = bytes:1.5\\r");
    set("answer LIST? = bytes:\\ta\\nb\\r\\n\\n");

    // The first answer ends with a carriage return; the second has a tab in front and line ends
    // behind. Both ends are trimmed, while the line feed between a and b stays.
    QString sAnswer;
    QVERIFY(device().Read("MEAS?", sAnswer));
    QCOMPARE(sAnswer, QString("1.5"));
    QVERIFY(device().Read("LIST?", sAnswer));
    QCOMPARE(sAnswer, QString("a\nb"));
    // In the log the inner line feed appears as a backslash and an n, so one answer stays on one
    // line.
    QCOMPARE(m_cTrace.debug(), (QStringList{ "VISA >> MEAS?", "VISA << 1.5", "VISA >> LIST?", "VISA << a\\nb" }));

    m_cTrace.clear();
    // The third argument makes Read quiet: neither the command nor the answer is traced.
    QVERIFY(device().Read("MEAS?", sAnswer, true));
    QCOMPARE(m_cTrace.all(), QStringList());
}

void TestVisaIo::socketAppendsOneLineFeed_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::newRow("without line feed") << "MEAS?";
    QTest::newRow("with line feed") << "MEAS?\n";
}

void TestVisaIo::socketAppendsOneLineFeed()
{
    QFETCH(QString, sCommand);
    VisaDevice cDevice;
    openOverSocket(cDevice);

    QString sAnswer;
    QVERIFY(cDevice.Read(sCommand, sAnswer));
    QCOMPARE(sAnswer, QString("2.5"));
    QVERIFY(cDevice.checkErr());
    // Both rows put the same bytes on the line: the line feed is added if missing and not doubled
    // if present. The query of checkErr() gets one too.
    QCOMPARE(writes(s_pszLan), (QList<QByteArray>{ "MEAS?\n", ":SYST:ERR?\n" }));
}

void TestVisaIo::longAnswerIsReadWhole()
{
    const QString sLong(40000, 'A');
    set("answer LONG? = " + sLong);
    QString sAnswer;
    QVERIFY(device().Read("LONG?", sAnswer));
    QCOMPARE(sAnswer, sLong);
    // Its rest does not reach the next answer.
    QVERIFY(device().Read("*IDN?", sAnswer));
    QCOMPARE(sAnswer, QString(s_pszIdn));
}

void TestVisaIo::oversizedAnswerIsDiscarded()
{
    set("block HUGE? = pattern:17000000");
    // A failed Read must leave the caller's string as it was.
    QString sAnswer = "before";
    QVERIFY(!device().Read("HUGE?", sAnswer));
    QCOMPARE(sAnswer, QString("before"));
    // The limit is 16 * 1024 * 1024 = 16777216 bytes, and the block has 17000000. Clearing the
    // device drops the rest, so the next query reads its own answer.
    QCOMPARE(m_cTrace.errors(),
             QStringList("The answer to 'HUGE?' is longer than 16777216 bytes. The device was cleared."));
    QVERIFY(device().Read("*IDN?", sAnswer));
    QCOMPARE(sAnswer, QString(s_pszIdn));
}

void TestVisaIo::writeChecksOpcAnswer_data()
{
    QTest::addColumn<QString>("sCommand");
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<bool>("bDone");
    QTest::newRow("1") << "*OPC?" << "1" << true;
    // The query is recognised in lower case and behind another command.
    QTest::newRow("lower case query") << "INIT;*opc?" << "1" << true;
    QTest::newRow("0") << "*OPC?" << "0" << false;
    QTest::newRow("empty") << "*OPC?" << "" << false;
    // The whole answer must be 1; a first character of 1 is not enough.
    QTest::newRow("10") << "*OPC?" << "10" << false;
}

void TestVisaIo::writeChecksOpcAnswer()
{
    QFETCH(QString, sCommand);
    QFETCH(QString, sAnswer);
    QFETCH(bool, bDone);
    set("accept = INIT");
    set("answer *OPC? = " + sAnswer);
    // Write fetches the answer itself when the command holds the query, and its result depends on
    // that answer.
    QCOMPARE(device().Write(sCommand), bDone);
    // On success the answer is logged at debug level like other traffic; otherwise it follows the
    // error message at error level.
    if (bDone)
        QCOMPARE(m_cTrace.debug(), QStringList({ "VISA >> " + sCommand, "VISA << 1" }));
    else
        QCOMPARE(m_cTrace.errors(), QStringList({ "ERROR : R Unexpected Result from *OPC?", "VISA << " + sAnswer }));
    // The answer was taken: the next query reads its own.
    QString sIdn;
    QVERIFY(device().Read("*IDN?", sIdn));
    QCOMPARE(sIdn, QString(s_pszIdn));
}

void TestVisaIo::failedSendIsTraced()
{
    set("fail viWrite = VI_ERROR_IO");
    QString sAnswer;
    // A quiet Read returns the failure but traces nothing; the same call without the flag gives
    // one error.
    QVERIFY(!device().Read("*IDN?", sAnswer, true));
    QCOMPARE(m_cTrace.all(), QStringList());
    QVERIFY(!device().Read("*IDN?", sAnswer));
    QCOMPARE(m_cTrace.errors().size(), 1);
    QVERIFY(m_cTrace.errors().first().startsWith("ERROR: "));
    m_cTrace.clear();
    // Write traces a failed send also when quiet.
    QVERIFY(!device().Write("*RST", true));
    QCOMPARE(m_cTrace.errors().size(), 1);
}

void TestVisaIo::readBinReadsBlock()
{
    set("block DATA? = bytes:HELLO");
    set("block TRACE? = pattern:5242880");
    QSignalSpy cProgress(&device(), &VisaDevice::ProgressUpdate);
    // The vector starts longer than the data, to show that it ends with exactly 5 bytes. The limit
    // 5 equals the data length, so a block that just fits is accepted.
    QVector<unsigned char> cData(10, 'x');
    QVERIFY(device().Write("DATA?"));
    m_cTrace.clear();
    QVERIFY(device().ReadBin(cData, 5));
    QCOMPARE(bytes(cData), QByteArray("HELLO"));
    // The block begins with #15: the mark, a 1 for one length digit, and the length 5. The limit
    // and the data length are both 5, so one read is enough.
    QCOMPARE(m_cTrace.texts(Tracer::LevelInfo),
             (QStringList{ "The header length is 1 bytes.", "Instrument sends 5 bytes.",
                           "Reading with binary block size of 5 bytes.", "Reading of 5 bytes completed." }));
    QCOMPARE(percents(cProgress).first(), 0);
    QCOMPARE(percents(cProgress).last(), 100);
    QVERIFY(sessionLine(s_pszSensor).contains("termchar_en=0"));

    // A block of 5 MiB comes in a read of 4 MiB and one of the rest. On a
    // standing clock no progress comes between the first and the last
    // signal; on a clock that runs a million times faster, more than 100 ms
    // pass at every read.
    for (const bool bFast : { false, true }) {
        QVERIFY(device().Write("TRACE?"));
        // Cleared after the command is sent, so that only the reads of ReadBin are looked at
        // below.
        control(QStringLiteral("transcript %1 clear").arg(s_pszSensor));
        m_cTrace.clear();
        cProgress.clear();
        if (bFast)
            CClock::setScale(1e-6);
        else
            CClock::setManual(true);
        // The last argument makes ReadBin quiet; progress signals still come.
        QVERIFY(device().ReadBin(cData, 6000000, true));
        // The normal clock returns ahead of the comparisons, because a failed one leaves the
        // function at once.
        CClock::reset();
        QCOMPARE(bytes(cData), pattern(5242880));
        QCOMPARE(m_cTrace.all(), QStringList());
        // One byte for the mark, one for the digit count 7, seven for 5242880, then 4194304 and
        // the remaining 1048576 bytes of data, and one byte behind the block.
        QCOMPARE(m_cSim.stateValue(s_pszSensor, "read_sizes"), QString("1,1,7,4194304,1048576,1"));
        // After the first data read 4194304 of 5242880 bytes are in, which is 80 percent. The fast
        // clock gives a signal after each of the two reads besides the first and last ones.
        QCOMPARE(percents(cProgress), bFast ? (QList<int>{ 0, 80, 100, 100 }) : (QList<int>{ 0, 100 }));
    }
}

void TestVisaIo::readBinKeepsLineFeedsInData()
{
    // A raw socket ends reads at line feeds; a block's data must not.
    VisaDevice cDevice;
    openOverSocket(cDevice);
    QVERIFY(cDevice.Write("DATA?"));
    QVector<unsigned char> cData;
    QVERIFY(cDevice.ReadBin(cData, 3000));
    // The data holds the value 10 first at offset 10 and again every 256 bytes. A read that
    // stopped there would end after 11 of the 3000 bytes.
    QCOMPARE(bytes(cData), pattern(3000));
    // ReadBin must leave the line feed switched on again as end character, as the text answers of
    // a socket need it.
    QVERIFY(sessionLine(s_pszLan).contains("termchar=10 termchar_en=1"));
}

void TestVisaIo::readBinRefusesTooSmallBuffer()
{
    set("block DATA? = bytes:HELLO");
    QVERIFY(device().Write("DATA?"));
    // What the vector held before is gone.
    QVector<unsigned char> cData(7, 'x');
    m_cTrace.clear();
    // The limit passed to the call counts, not the vector's size: 5 bytes exceed 4, although the
    // vector had room for 7.
    QVERIFY(!device().ReadBin(cData, 4));
    QCOMPARE(m_cTrace.errors(),
             (QStringList{ "Data buffer too small.", "Buffer size is 4 bytes. Data length is 5 bytes." }));
    QVERIFY(cData.isEmpty());
    QString sAnswer;
    // The refused block must not be left over as the start of the next answer.
    QVERIFY(device().Read("*IDN?", sAnswer));
    QCOMPARE(sAnswer, QString(s_pszIdn));
}

void TestVisaIo::readBinRefusesMalformedBlock_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<QString>("sError");
    // The vector holds the bytes received, none of what it held before.
    QTest::addColumn<QByteArray>("cLeft");
    // With a wrong mark or length no data is read, so the vector ends empty.
    QTest::newRow("mark") << "mark" << "Invalid character in binary data header. Expected '#'." << QByteArray();
    QTest::newRow("length") << "length" << "Invalid binary data length information 'xyy'." << QByteArray();
    // Three bytes arrive where five were announced: two of the data and the closing line feed,
    // which is kept as data too.
    QTest::newRow("short data") << "short" << "Binary data ended after 3 of 5 bytes." << QByteArray("HE\n");
}

void TestVisaIo::readBinRefusesMalformedBlock()
{
    QFETCH(QString, sFault);
    QFETCH(QString, sError);
    QFETCH(QByteArray, cLeft);
    set("block DATA? = bytes:HELLO");
    set("malformed = " + sFault);
    QVERIFY(device().Write("DATA?"));
    QVector<unsigned char> cData(7, 'x');
    m_cTrace.clear();
    QVERIFY(!device().ReadBin(cData, 100));
    QCOMPARE(m_cTrace.errors(), QStringList(sError));
    QCOMPARE(bytes(cData), cLeft);
    QVERIFY(sessionLine(s_pszSensor).contains("termchar_en=0"));
    QString sAnswer;
    QVERIFY(device().Read("*IDN?", sAnswer));
    QCOMPARE(sAnswer, QString(s_pszIdn));
}

void TestVisaIo::readBinFailureClearsAndRestores()
{
    VisaDevice cDevice;
    openOverSocket(cDevice);
    // Sent before the fault is set, so the fault meets the reads of ReadBin.
    QVERIFY(cDevice.Write("BIG?"));
    // Header mark, digit count, length, a data read of 4 MiB; the second fails.
    control(QStringLiteral("set %1 fail viRead = VI_ERROR_IO after 4 times 1").arg(s_pszLan));
    // The count is taken beforehand because opening may have cleared the device as well; only the
    // difference of one is checked.
    const QString sClears = m_cSim.stateValue(s_pszLan, "clears");
    QVector<unsigned char> cData(5000000, 'x');
    m_cTrace.clear();
    QVERIFY(!cDevice.ReadBin(cData, 6000000));
    QCOMPARE(m_cTrace.errors().value(0), QString("Reading failed."));
    // The first 4 MiB arrived before the failure and stay in the vector; the old content is gone.
    QCOMPARE(bytes(cData), pattern(4194304));
    QCOMPARE(m_cSim.stateValue(s_pszLan, "clears").toInt(), sClears.toInt() + 1);
    // The end character must be switched on again on the failing path as well, or later text reads
    // would run without it.
    QVERIFY(sessionLine(s_pszLan).contains("termchar_en=1"));
}

void TestVisaIo::writeBinSendsBlocksWithEndOnLast()
{
    set("accept = FW:DATA");
    // A command with a block header in front of the data: 5000 bytes in all.
    QByteArray cMessage = "FW:DATA #44986" + pattern(4986);
    // The spy has to exist before WriteBin, since it records only signals sent after its creation.
    QSignalSpy cProgress(&device(), &VisaDevice::ProgressUpdate);
    QVERIFY(device().WriteBin(cMessage));

    const auto cWrites = m_cSim.transcript(s_pszSensor);
    // Three data blocks and the error query that follows them.
    QCOMPARE(cWrites.size(), 4);
    // 5000 bytes are cut into 2048, 2048 and 904.
    QCOMPARE(cWrites.at(0).second, cMessage.left(2048));
    QCOMPARE(cWrites.at(1).second, cMessage.mid(2048, 2048));
    QCOMPARE(cWrites.at(2).second, cMessage.mid(4096));
    // Only the last block carries the end signal, so the instrument takes the three as one
    // message.
    QCOMPARE((QList<bool>{ cWrites.at(0).first, cWrites.at(1).first, cWrites.at(2).first }),
             (QList<bool>{ false, false, true }));
    QCOMPARE(cWrites.at(3).second, QByteArray(":SYST:ERR?"));
    // Percentages are cut, not rounded: 2048 of 5000 is 40.96 and gives 40, 4096 gives 81. The
    // last block gives 100, and a closing 100 follows.
    QCOMPARE(percents(cProgress), (QList<int>{ 0, 40, 81, 100, 100 }));
    // The size is given in units of 1024 bytes: 5000 / 1024 = 4.883.
    QCOMPARE(m_cTrace.texts(Tracer::LevelInfo),
             (QStringList{ "Sending 4.883 kB of binary data...", "Interface type is 'USB'", "3 blocks sent." }));
    // The end signal was off for the first blocks and must be on again for later commands.
    QVERIFY(sessionLine(s_pszSensor).contains("send_end=1"));
}

void TestVisaIo::writeBinEmptyInput()
{
    // The two overloads differ on empty input: the QByteArray one succeeds silently, the QVector
    // one fails with an error. Neither sends anything.
    QVERIFY(device().WriteBin(QByteArray()));
    QCOMPARE(m_cTrace.all(), QStringList());
    QVERIFY(!device().WriteBin(QVector<char>()));
    QCOMPARE(m_cTrace.errors(), QStringList("Binary transfer: empty input data."));
    QVERIFY(writes(s_pszSensor).isEmpty());
}

void TestVisaIo::writeBinShortWrite()
{
    set("short viWrite = 1000");
    // The simulated library takes only 1000 bytes of the first 2048. WriteBin stops there, so
    // neither a second block nor an error query is sent.
    QVERIFY(!device().WriteBin(QByteArray(5000, ' ')));
    QCOMPARE(m_cTrace.errors(), QStringList("Incorrect number of bytes transferred."));
    QCOMPARE(writes(s_pszSensor).size(), 1);
    // The block that went out in part is still counted.
    QVERIFY(m_cTrace.texts(Tracer::LevelInfo).contains("1 blocks sent."));
    QVERIFY(sessionLine(s_pszSensor).contains("send_end=1"));
}

void TestVisaIo::writeBinReportsInstrumentErrors()
{
    QSignalSpy cProgress(&device(), &VisaDevice::ProgressUpdate);
    // The transfer itself succeeds; the call fails because the error query after it finds the
    // rejected command. That is why the progress still reaches 100.
    QVERIFY(!device().WriteBin(QByteArray("NO:SUCH:COMMAND")));
    QCOMPARE(device().getLastErrText(), QString("-113,\"Undefined header\"\n"));
    QCOMPARE(percents(cProgress), (QList<int>{ 0, 100 }));
}

void TestVisaIo::writeBinOverGpib()
{
    // The accepted command is given in its long form with the short form in capitals, as SCPI
    // writes it; the device sends the short form.
    define("[GPIB0::20::INSTR]\nidn = VALDMARK,QOD100A,1,1.0\naccept = SYSTem:COMMunicate:GPIB:LTERminator | FW:DATA\n"
           "[GPIB0::21::INSTR]\nidn = VALDMARK,PUJ,1,1.0\n");
    VisaDevice cSource;
    QVERIFY(cSource.open("GPIB0::20::INSTR", false));
    QVERIFY(cSource.WriteBin(QByteArray("FW:DATA #15HELLO")));
    // The transcript is not cleared here, so it starts with the three commands of open(). The
    // terminator is switched to EOI before the data and back to STAN after it, ahead of the error
    // query.
    QCOMPARE(writes("GPIB0::20::INSTR"),
             (QList<QByteArray>{ "*IDN?", "*CLS", "*OPT?", ":SYST:COMM:GPIB:LTER EOI; *OPC?", "FW:DATA #15HELLO",
                                 ":SYST:COMM:GPIB:LTER STAN; *OPC?", ":SYST:ERR?" }));

    VisaDevice cAnalyzer;
    QVERIFY(cAnalyzer.open("GPIB0::21::INSTR", false));
    m_cTrace.clear();
    // This model refuses the transfer over GPIB with an error, while the source above accepts it.
    QVERIFY(!cAnalyzer.WriteBin(QByteArray("FW:DATA #15HELLO")));
    QCOMPARE(m_cTrace.errors(), QStringList("File transfer TO the instrument via GPIB is not supported."));
}

void TestVisaIo::checkErrCollectsReportedErrors()
{
    set("errors = -100,\"Command error\" | -222,\"Data  out of range\"");
    QVERIFY(!device().checkErr());
    // Each reported error is traced once, and the double blank in the second one is reduced to a
    // single blank.
    QCOMPARE(m_cTrace.texts(Tracer::LevelInfo),
             (QStringList{ "Instrument reports '-100,\"Command error\"'",
                           "Instrument reports '-222,\"Data out of range\"'" }));
    QCOMPARE(device().getLastErrText(), QString("-100,\"Command error\"\n-222,\"Data out of range\"\n"));
    // Reading the error text also empties it, so a second call returns nothing.
    QCOMPARE(device().getLastErrText(), QString());
    QVERIFY(device().checkErr());
    // The first check asks three times, for two errors and the answer that the queue is empty; the
    // second check asks once.
    QCOMPARE(writes(s_pszSensor).size(), 4);
}

void TestVisaIo::checkErrStopsAfterTwentyQueries()
{
    set("answer SYST:ERR? = -350,\"Queue overflow\"");
    // The fixed answer never reports an empty queue, so only the limit of 20 queries ends the
    // loop.
    QVERIFY(!device().checkErr());
    QCOMPARE(writes(s_pszSensor), QList<QByteArray>() << QVector<QByteArray>(20, ":SYST:ERR?").toList());
    // Every one of the 20 answers is kept, each closed by a line feed, even though they are the
    // same.
    QCOMPARE(device().getLastErrText().count('\n'), 20);
}

void TestVisaIo::checkErrFailures_data()
{
    QTest::addColumn<QString>("sFault");
    QTest::addColumn<QString>("sError");
    QTest::newRow("query not sent") << "fail viWrite = VI_ERROR_IO" << ":SYST:ERR? Command failed.";
    QTest::newRow("no answer") << "fail viRead = VI_ERROR_TMO" << "No response from :SYST:ERR?";
}

void TestVisaIo::checkErrFailures()
{
    QFETCH(QString, sFault);
    QFETCH(QString, sError);
    set(sFault);
    QVERIFY(!device().checkErr());
    // The message of checkErr() comes first and the description of the VISA error second. value()
    // gives an empty string if a message is missing, so the check fails without an access outside
    // the list.
    QCOMPARE(m_cTrace.errors().value(0), sError);
    QVERIFY(m_cTrace.errors().value(1).startsWith("ERROR: "));
}

void TestVisaIo::readStatusByte()
{
    // Bit 2 of the status byte, 0x04, tells in SCPI that the error queue is not empty. The other
    // bits are masked out.
    QCOMPARE(device().readSTB() & 0x04, 0);
    set("errors = -100,\"Command error\"");
    QCOMPARE(device().readSTB() & 0x04, 0x04);
    // One status read for each of the two calls: the byte is fetched anew and not remembered.
    QCOMPARE(m_cSim.stateValue(s_pszSensor, "stb_reads"), QString("2"));
}

void TestVisaIo::timeoutGetAndSet()
{
    // The time-out in milliseconds that a device has after open().
    QCOMPARE(device().timeout(), 5000);
    QVERIFY(device().setTimeout(1234));
    QCOMPARE(device().timeout(), 1234);
    QVERIFY(sessionLine(s_pszSensor).contains("tmo=1234"));

    VisaDevice cClosed;
    // Without an open session the setter fails and the getter returns 0.
    QVERIFY(!cClosed.setTimeout(1000));
    QCOMPARE(cClosed.timeout(), 0);
}

void TestVisaIo::traceViErrorLogsDescription()
{
    device().traceViError(VI_ERROR_TMO);
    QCOMPARE(m_cTrace.errors().size(), 1);
    // Only the start and the end of the message are compared; what stands between them is left
    // open.
    QVERIFY2(m_cTrace.errors().first().startsWith("ERROR: ")
                 && m_cTrace.errors().first().endsWith("The time-out expired before the operation completed."),
             qPrintable(m_cTrace.errors().first()));
}

// Needs no display, as it runs with a QCoreApplication. The moc output has to follow the Q_OBJECT
// class defined above.
QTEST_GUILESS_MAIN(TestVisaIo)
#include "tst_visaio.moc"
