// Blocks read into a buffered stream, and raw bytes by asynchronous reads,
// against the simulated VISA library.
#include "BufferedIO.h"
#include "SimVisaTest.h"

#include <QDir>


namespace {

const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

// Bytes 0, 1, 2, ... 255, 0, 1, ... as the simulated "pattern:" block holds them.
QByteArray pattern(int iSize)
{
    // The array starts uninitialized, as the loop sets every byte.
    QByteArray cData(iSize, Qt::Uninitialized);
    for (int i = 0; i < iSize; ++i)
        cData[i] = char(i & 0xFF);
    return cData;
}

// The whole stream from its start.
QByteArray streamBytes(BufferedIO& cBuffer)
{
    // The buffer is sized by the stream's length, and the restart is needed because the stream is
    // read from its current position.
    QByteArray cData(int(cBuffer.streamLength()), '\0');
    // The marker text matches no expected stream, so a failed read shows up in the comparison and
    // is not mistaken for an empty stream.
    if (!cBuffer.restartAtBeginning() || !cBuffer.readBytes(unsigned(cData.size()), cData.data()))
        return QByteArray("<unreadable>");
    return cData;
}

} // namespace

// init() opens a new device on one simulated sensor for every data row. A test then sets the
// answer to "DATA?", sends that query with Write() and lets ReadBin() or RAsynch() fetch the
// answer. Faults are injected through set(), and the checks cover the bytes received, the traced
// lines, the sizes asked for in the reads, and the session settings left behind.
class TestVisaStream : public SimVisaTest
{
    Q_OBJECT

private slots:
    void init();

    void readBinIntoStream_data();
    void readBinIntoStream();
    void readBinPreconditions();
    void readBinProgressAgainstLimit();

    void rAsynchReadsInChunks_data();
    void rAsynchReadsInChunks();
    void rAsynchWaitFails();

private:
    void set(const QString& sSetting) { control(QStringLiteral("set %1 %2").arg(s_pszSensor, sSetting)); }
    // The simulated session of the device, for attributes set from outside.
    ViSession sessionId() { return sessionLine(s_pszSensor).section(' ', 1, 1).toUInt(); }

    QScopedPointer<VisaDevice> m_pDevice;
};

void TestVisaStream::init()
{
    // Qt Test calls init() before each data row. The base class goes first, as the sensor is then
    // defined in the simulator it provides.
    SimVisaTest::init();
    define(QStringLiteral("[%1]\nidn = VALDMARK,ZRM18S,100937,2.1.0\n").arg(s_pszSensor));
    m_pDevice.reset(new VisaDevice);
    QVERIFY(m_pDevice->open(s_pszSensor, false));
    // Lines traced while opening are dropped, so the tests can compare the trace as a whole.
    m_cTrace.clear();
}

void TestVisaStream::readBinIntoStream_data()
{
    QTest::addColumn<QString>("sAnswer");   // the "answer DATA?" setting; the simulator adds a line feed
    QTest::addColumn<qint64>("lLimit");
    QTest::addColumn<QString>("sFault");    // one more setting, or empty
    QTest::addColumn<bool>("bOk");
    QTest::addColumn<QByteArray>("cStream"); // the stream afterwards, "old" when untouched
    QTest::addColumn<QStringList>("pszLines"); // Info and Error lines
    QTest::addColumn<QString>("sReadSizes");

    // Sixteen characters with the value 12, the longest text accepted between brackets; a leading
    // zero in the second of the rows that use it makes seventeen.
    const QString s16 = QStringLiteral("0000000000000012");
    // The reads are "#", the digit count, the length, the data and the closing line feed, which
    // gives 1,1,1,5,1. The stream gets "IQF" in front of the data, and the old contents are gone.
    QTest::newRow("standard form") << "bytes:#15hello" << qint64(100) << "" << true << QByteArray("IQFhello")
                                   << QStringList{ "Instrument sends 5 bytes.", "Reading of 5 bytes completed." }
                                   << "1,1,1,5,1";
    // Between brackets the length is read one character at a time until ")": "#", "(", "1", "2"
    // and ")" make five reads of one byte before the 12 data bytes.
    QTest::newRow("large form") << "bytes:#(12)abcdefghijkl" << qint64(100) << "" << true
                                << QByteArray("IQFabcdefghijkl")
                                << QStringList{ "Instrument sends 12 bytes.", "Reading of 12 bytes completed." }
                                << "1,1,1,1,1,12,1";
    QTest::newRow("16 characters in brackets")
        << "bytes:#(" + s16 + ")abcdefghijkl" << qint64(100) << "" << true << QByteArray("IQFabcdefghijkl")
        << QStringList{ "Instrument sends 12 bytes.", "Reading of 12 bytes completed." } << "";
    // After seventeen characters without a closing bracket the read gives up, although the value
    // would be the same 12.
    QTest::newRow("17 characters in brackets")
        << "bytes:#(0" + s16 + ")abcdefghijkl" << qint64(100) << "" << false << QByteArray("old")
        << QStringList{ "Invalid header length information. Expected closing bracket. Received '0" + s16 + "'." }
        << "";
    QTest::newRow("digit count not a digit")
        << "bytes:#A5hello" << qint64(100) << "" << false << QByteArray("old")
        << QStringList{ "Invalid header length. Received 'A' but expected numeric data." } << "1,1";
    // "#0" counts as a block of zero bytes. No data read is made, only the one for the line feed,
    // and the stream is left with the bare "IQF".
    QTest::newRow("#0") << "bytes:#0" << qint64(100) << "" << true << QByteArray("IQF")
                        << QStringList{ "Instrument sends 0 bytes.", "Reading of 0 bytes completed." } << "1,1,1";
    QTest::newRow("negative in brackets")
        << "bytes:#(-5)hello" << qint64(100) << "" << false << QByteArray("old")
        << QStringList{ "Invalid binary data length information '-5'." } << "1,1,1,1,1";
    // The digit count 3 takes "-12" in a single read, and the sign is noticed only when the text
    // is converted.
    QTest::newRow("minus among the digits")
        << "bytes:#3-12hello" << qint64(100) << "" << false << QByteArray("old")
        << QStringList{ "Invalid binary data length information '-12'." } << "1,1,3";
    QTest::newRow("empty brackets") << "bytes:#()x" << qint64(100) << "" << false << QByteArray("old")
                                    << QStringList{ "Invalid binary data length information ''." } << "";
    QTest::newRow("no mark") << "bytes:15hello" << qint64(100) << "" << false << QByteArray("old")
                             << QStringList{ "Invalid character in binary data header. Expected '#'." } << "1";
    // The limit is inclusive: 5 bytes pass a limit of 5, and the next row shows a limit of 4
    // refusing them.
    QTest::newRow("length at the limit") << "bytes:#15hello" << qint64(5) << "" << true << QByteArray("IQFhello")
                                         << QStringList{ "Instrument sends 5 bytes.", "Reading of 5 bytes completed." }
                                         << "";
    // The refusal comes after the header and before any data, so the sizes end at 1,1,1 and the
    // old stream survives. The last line names the status of the preceding read, a success code
    // even though it is printed as an error.
    QTest::newRow("length one above the limit")
        << "bytes:#15hello" << qint64(4) << "" << false << QByteArray("old")
        << QStringList{ "Instrument sends 5 bytes.", "Data buffer too small.",
                        "ERROR: VI_SUCCESS_MAX_CNT: The read transferred the number of bytes asked for." }
        << "1,1,1";
    QTest::newRow("5000 bytes in one read")
        << "pattern:5000" << qint64(5000) << "" << true << "IQF" + pattern(5000)
        << QStringList{ "Instrument sends 5000 bytes.", "Reading of 5000 bytes completed." } << "1,1,4,5000,1";
    // 5242880 has seven digits, hence the read of 7. The data is split into 4194304 and 1048576
    // bytes.
    QTest::newRow("5 MiB in reads of at most 4 MiB")
        << "pattern:5242880" << qint64(5242880) << "" << true << "IQF" + pattern(5242880)
        << QStringList{ "Instrument sends 5242880 bytes.", "Reading of 5242880 bytes completed." }
        << "1,1,7,4194304,1048576,1";
    // The header announces 5 bytes but only "HE" and the line feed arrive, which is 3 of 5. By
    // then the stream has been started anew, so it keeps what came.
    QTest::newRow("block cut short") << "bytes:HELLO" << qint64(100) << "malformed = short" << false
                                     << QByteArray("IQFHE\n")
                                     << QStringList{ "Instrument sends 5 bytes.", "Binary data ended after 3 of 5 bytes." }
                                     << "1,1,1,5";
    // Four reads pass: "#", the digit count, the length and the first 4 MiB. The fifth fails, its
    // size is still recorded, and the first part stays in the stream.
    QTest::newRow("failing data read")
        << "pattern:5242880" << qint64(5242880) << "fail viRead = VI_ERROR_IO after 4 times 1" << false
        << "IQF" + pattern(4194304)
        << QStringList{ "Instrument sends 5242880 bytes.", "Reading failed.", "ERROR: VI_ERROR_IO: An input or output error occurred." }
        << "1,1,7,4194304,1048576";
    // Only "#" gets through. The stream is not touched before the header is complete, so the old
    // contents remain.
    QTest::newRow("failing header read")
        << "bytes:#15hello" << qint64(100) << "fail viRead = VI_ERROR_TMO after 1 times 1" << false
        << QByteArray("old")
        << QStringList{ "Cannot read header length.", "ERROR: VI_ERROR_TMO: The time-out expired before the operation completed." } << "";
}

void TestVisaStream::readBinIntoStream()
{
    QFETCH(QString, sAnswer);
    QFETCH(qint64, lLimit);
    QFETCH(QString, sFault);
    QFETCH(bool, bOk);
    QFETCH(QByteArray, cStream);
    QFETCH(QStringList, pszLines);
    QFETCH(QString, sReadSizes);

    // The "block" setting lets the simulator build the header itself and can be spoiled; "answer"
    // sends the bytes just as the row spells them, header included.
    if (sAnswer.startsWith("pattern:") || sFault.startsWith("malformed"))
        set("block DATA? = " + sAnswer);
    else
        set("answer DATA? = " + sAnswer);
    // The termination character is on before, and must be on again after.
    QCOMPARE(m_cSim.setAttribute(sessionId(), VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(false, false));
    // Known contents tell a stream that was left alone from one that was emptied.
    QVERIFY(cBuffer.write("old"));
    // A spoiled block is made so when it is answered, a failing call when it is read.
    const bool bSpoilsBlock = sFault.startsWith("malformed");
    if (bSpoilsBlock)
        set(sFault);
    QVERIFY(m_pDevice->Write("DATA?"));
    control(QStringLiteral("transcript %1 clear").arg(s_pszSensor));
    if (!sFault.isEmpty() && !bSpoilsBlock)
        set(sFault);
    m_cTrace.clear();

    QCOMPARE(m_pDevice->ReadBin(&cBuffer, lLimit), bOk);
    QCOMPARE(m_cTrace.texts(Tracer::LevelInfo | Tracer::LevelError), pszLines);
    QCOMPARE(streamBytes(cBuffer), cStream);
    // Rows without sizes skip only this comparison; the upper bound below holds for them too.
    if (!sReadSizes.isEmpty())
        QCOMPARE(m_cSim.stateValue(s_pszSensor, "read_sizes"), sReadSizes);
    // No read asks for more than 4 MiB.
    for (const QString& sSize : m_cSim.stateValue(s_pszSensor, "read_sizes").split(',', Qt::SkipEmptyParts))
        QVERIFY(sSize.toInt() >= 0 && sSize.toInt() <= 4194304);
    // Binary data may contain the termination character, so its setting matters to a block read;
    // whatever ReadBin() does with it, the session must end with it enabled, after failures as
    // well.
    QVERIFY2(sessionLine(s_pszSensor).contains("termchar_en=1"), qPrintable(sessionLine(s_pszSensor)));
}

void TestVisaStream::readBinPreconditions()
{
    QVERIFY(!m_pDevice->ReadBin(nullptr, 10));
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(false, false));
    // Never opened, so ReadBin() has no session to read from.
    VisaDevice cClosed;
    QVERIFY(!cClosed.ReadBin(&cBuffer, 10));
    QCOMPARE(m_cTrace.errors(), (QStringList{ "Invalid temporary data buffer.", "Device is not open." }));

    // A stream that takes no writes.
    set("answer DATA? = bytes:#15hello");
    QVERIFY(m_pDevice->Write("DATA?"));
    BufferedIO cUnarmed;
    // Opened for reading only, so the stream cannot take the header that ReadBin() writes ahead of
    // the data.
    QVERIFY(cUnarmed.initBuffer(new QFile(QDir::temp().filePath("never-written.bin")), BufferedIO::FlagRead));
    m_cTrace.clear();
    QVERIFY(!m_pDevice->ReadBin(&cUnarmed, 10));
    QCOMPARE(m_cTrace.errors().last(), QString("Cannot initialize temporary data buffer."));
}

void TestVisaStream::readBinProgressAgainstLimit()
{
    // 8 MiB against a limit of 16 MiB: on a clock that runs a million times
    // faster each of the two reads of 4 MiB is a progress step, and no step
    // passes 50.
    set("block DATA? = pattern:8388608");
    BufferedIO cBuffer;
    QVERIFY(cBuffer.initBuffer(true, false));
    QVERIFY(m_pDevice->Write("DATA?"));
    // The spy is attached after the query, so it records only signals from the read.
    QSignalSpy cProgress(m_pDevice.data(), &VisaDevice::ProgressUpdate);
    CClock::setScale(1e-6);
    QVERIFY(m_pDevice->ReadBin(&cBuffer, 16777216));
    // Only the read needs the fast clock; what follows runs at normal speed.
    CClock::reset();
    QList<int> cPercents;
    for (const QList<QVariant>& cSignal : cProgress)
        cPercents << cSignal.at(0).toInt();
    // Progress is measured against the limit and not the announced length: 4 of 16 MiB is 25 and 8
    // of 16 is 50. The 100 is the closing signal, sent although the block filled only half of the
    // limit.
    QCOMPARE(cPercents, (QList<int>{ 0, 25, 50, 100 }));
    QByteArray cStart(3 + 4096, '\0');
    // The check of "IQF" leaves the stream just behind it, so the next read starts with the first
    // data byte.
    QVERIFY(cBuffer.resetAndValidateHeader("IQF"));
    QVERIFY(cBuffer.readBytes(4096, cStart.data()));
    QCOMPARE(cStart.left(4096), pattern(4096));
}

void TestVisaStream::rAsynchReadsInChunks_data()
{
    QTest::addColumn<QString>("sAnswer");
    QTest::addColumn<qint64>("lLimit");
    QTest::addColumn<QByteArray>("cExpected");
    QTest::addColumn<QString>("sReadSizes");
    // The answer is a block of 3200 bytes: "#43200", the data, a line feed.
    const QByteArray cBlock = "#43200" + pattern(3200) + "\n";
    // The last read asks only for what the limit leaves: 3000 - 2 * 1024 = 952. RAsynch() does not
    // interpret the header, so it counts towards the limit.
    QTest::newRow("limit 3000") << "pattern:3200" << qint64(3000) << cBlock.left(3000) << "1024,1024,952";
    // The whole answer has 6 + 3200 + 1 = 3207 bytes. Three full reads take 3072 and the fourth
    // gets the last 135, though it asks for 1024; the fifth completes with nothing and ends the
    // loop.
    QTest::newRow("limit 0: up to 1 MiB, ended by a zero-count completion")
        << "pattern:3200" << qint64(0) << cBlock << "1024,1024,1024,1024,1024";
    QTest::newRow("limit 1") << "pattern:3200" << qint64(1) << cBlock.left(1) << "1";
}

void TestVisaStream::rAsynchReadsInChunks()
{
    QFETCH(QString, sAnswer);
    QFETCH(qint64, lLimit);
    QFETCH(QByteArray, cExpected);
    QFETCH(QString, sReadSizes);
    set("block DATA? = " + sAnswer);
    QVERIFY(m_pDevice->Write("DATA?"));
    control(QStringLiteral("transcript %1 clear").arg(s_pszSensor));
    // The five characters must be gone afterwards, which shows that the vector is replaced and not
    // appended to.
    QVector<char> cData(5, 'x');
    // A count of -1 cannot be a result, so a call that leaves it unset would be noticed.
    long long lCount = -1;
    m_cTrace.clear();
    QVERIFY(m_pDevice->RAsynch(cData, &lCount, lLimit));
    QCOMPARE(QByteArray(cData.constData(), cData.size()), cExpected);
    QCOMPARE(lCount, qint64(cExpected.size()));
    QCOMPARE(m_cSim.stateValue(s_pszSensor, "read_sizes"), sReadSizes);
    QCOMPARE(m_cTrace.errors(), QStringList());
    // Each completion delivers an event that has to be closed; none may remain open in the
    // library.
    QCOMPARE(libraryState("events"), 0);
    // The completion event is disabled again.
    ViEventType iType = 0;
    ViEvent iEvent = 0;
    // With a timeout of 0 the wait returns at once. VI_ERROR_NENABLED says that the event type is
    // not enabled, whereas an enabled one without events would give a timeout.
    QCOMPARE(m_cSim.waitOnEvent(sessionId(), VI_EVENT_IO_COMPLETION, 0, &iType, &iEvent), VI_ERROR_NENABLED);
}

void TestVisaStream::rAsynchWaitFails()
{
    set("block DATA? = pattern:3200");
    QVERIFY(m_pDevice->Write("DATA?"));
    set("fail viWaitOnEvent = VI_ERROR_TMO after 1");
    QVector<char> cData;
    long long lCount = -1;
    m_cTrace.clear();
    QVERIFY(!m_pDevice->RAsynch(cData, &lCount, 3000));
    // The wait for the first chunk succeeds and the second one fails, so the 1024 bytes already
    // complete are handed over although the call returns false.
    QCOMPARE(lCount, qint64(1024));
    QCOMPARE(cData.size(), 1024);
    QCOMPARE(m_cTrace.errors(), QStringList("Asynchronous read timed out."));
    // The second read is still pending when its wait fails and must be terminated, since it could
    // otherwise go on writing into its buffer.
    QCOMPARE(m_cSim.stateValue(s_pszSensor, "terminates"), QString("1"));
    set("fail viWaitOnEvent = none");
    ViEventType iType = 0;
    ViEvent iEvent = 0;
    QCOMPARE(m_cSim.waitOnEvent(sessionId(), VI_EVENT_IO_COMPLETION, 0, &iType, &iEvent), VI_ERROR_NENABLED);

    // A read that cannot start is traced; a closed device is refused before anything.
    set("fail viReadAsync = VI_ERROR_IO");
    m_cTrace.clear();
    QVERIFY(!m_pDevice->RAsynch(cData, &lCount, 10));
    QCOMPARE(m_cTrace.errors(), QStringList("ERROR: VI_ERROR_IO: An input or output error occurred."));
    VisaDevice cClosed;
    m_cTrace.clear();
    QVERIFY(!cClosed.RAsynch(cData, &lCount, 10));
    // The count is set to 0 even when the closed device is refused, so a caller does not see a
    // value from an earlier read.
    QCOMPARE(lCount, 0LL);
    QCOMPARE(m_cTrace.errors(), QStringList("Device is not open."));
}

QTEST_GUILESS_MAIN(TestVisaStream)
#include "tst_visastream.moc"
