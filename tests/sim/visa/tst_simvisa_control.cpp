/*
 * Tests what the simulated VISA library adds to VISA itself: describing instruments in text,
 * changing them while sessions are open, recording their traffic and making calls fail, throw or
 * come up short. Control requests go in as text through SimVisaApi, and their effect is then
 * observed through ordinary VISA calls, the transcript or the state reply. The library's state
 * outlives a single test, so the tests after the first call define(), which clears it and installs
 * a known USB and LAN instrument; cleanup() closes the resource manager session. The first test
 * relies on the instruments present at load.
 */
#include "SimVisaApi.h"

#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

const char* const s_pszUsb = "USB0::0x1D7E::0x0138::100937::0::INSTR";
const char* const s_pszLan = "TCPIP0::127.0.0.5::inst0::INSTR";

// The leading word is the control request; error messages count lines from the one after it. The
// order of the two sections is the order listed() is expected to return.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::0::INSTR]\n"
                                     "idn = VALDMARK,ZRM18S,1424.0005K02/100937,2.1.0\n"
                                     "block TRACe:DATA? = bytes:HELLO\n"
                                     "[TCPIP0::127.0.0.5::inst0::INSTR]\n"
                                     "idn = DUVRO,ZRM8SN,101010,1.0.0\n";

// The control function, resolved like a VISA function.
struct ControlEntry {
    // Meets the demands of SimVisaApi::resolve(), giving a test the raw function and its own
    // choice of buffer size.
    typedef LumetraSimVisaControlFn Pointer;
    static constexpr const char* s_pszName = s_pszSimVisaControl;
};

} // namespace

// The instrument description file, the control requests, the transcript and
// fault injection.
class TestSimVisaControl : public QObject
{
    Q_OBJECT

private:
    // Clearing first removes instruments and injected failures of earlier tests, as the callers
    // assume fresh ones. An empty reply means success.
    void define(const QString& sText = s_pszInstruments)
    {
        QCOMPARE(m_cApi.reply("clear"), QString());
        QCOMPARE(m_cApi.reply(sText), QString());
        QCOMPARE(m_cApi.openDefaultRM(&m_iRm), VI_SUCCESS);
    }

    // Needs the resource manager session that define() opens. Gives VI_NULL when the open is
    // refused; the reason is in the status.
    ViSession openSession(const char* pszResource, ViStatus* pStatus = nullptr)
    {
        ViSession iSession = VI_NULL;
        const ViStatus iStatus = m_cApi.open(m_iRm, pszResource, VI_NO_LOCK, 0, &iSession);
        if (pStatus)
            *pStatus = iStatus;
        return iSession;
    }

    // The first name comes with the find list, the others one by one until viFindNext stops
    // succeeding. Without a match there is no list to close, so the method returns early with no
    // names.
    QStringList listed()
    {
        QStringList cNames;
        ViFindList iList = VI_NULL;
        ViUInt32 iCount = 0;
        char szName[VI_FIND_BUFLEN];
        if (m_cApi.findRsrc(m_iRm, "?*", &iList, &iCount, szName) != VI_SUCCESS)
            return cNames;
        cNames << szName;
        while (m_cApi.findNext(iList, szName) == VI_SUCCESS)
            cNames << szName;
        m_cApi.close(iList);
        return cNames;
    }

    QString set(const QString& sResource, const QString& sAssignment)
    {
        return m_cApi.reply("set " + sResource + " " + sAssignment);
    }

    SimVisaApi m_cApi;
    ViSession m_iRm = VI_NULL;

private slots:
    void initTestCase()
    {
        // When this fails, Qt Test skips all test functions, which would otherwise call null
        // pointers.
        QVERIFY(m_cApi.isLoaded());
    }

    void cleanup()
    {
        // Runs after each test function and data row. Closing a resource manager session also
        // closes the sessions opened through it, as VISA lays down, so the tests can leave theirs
        // open.
        m_cApi.close(m_iRm);
        m_iRm = VI_NULL;
    }

    // Runs first, before any request has changed the instruments.
    void fileNamedByTheEnvironmentIsReadAtStart()
    {
        QCOMPARE(m_cApi.openDefaultRM(&m_iRm), VI_SUCCESS);
        QCOMPARE(listed(), QStringList({ s_pszUsb, s_pszLan }));
        // The socket is absent from the list above but can still be opened, and it answers as the
        // LAN instrument at the same address.
        const ViSession iSocket = openSession("TCPIP0::127.0.0.5::5025::SOCKET");
        QVERIFY(iSocket != VI_NULL);
        QCOMPARE(m_cApi.writeBytes(iSocket, "*IDN?\n"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSocket, 100), QByteArray("DUVRO,ZRM8SN,101010,1.0.0\n"));
        const ViSession iUsb = openSession(s_pszUsb);
        // Two queries in one message give one answer joined by a semicolon. In #15HELLO the 1 says
        // that one digit of length follows, and the 5 counts the bytes of HELLO.
        QCOMPARE(m_cApi.query(iUsb, "*OPT?;TRAC:DATA?"), QByteArray("K1,K2;#15HELLO\n"));
        char szHost[VI_FIND_BUFLEN];
        QCOMPARE(m_cApi.getAttribute(iSocket, VI_ATTR_TCPIP_HOSTNAME, szHost), VI_SUCCESS);
        QCOMPARE(QString(szHost), QString("sensor-a.lan"));
    }

    // Blank lines and comments count towards the reported line, as the first and fourth rows show.
    // The expected texts need only be the beginning of the message.
    void malformedDescriptionsAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<QString>("sError");
        QTest::newRow("unknown key") << "[GPIB0::1::INSTR]\n\ncolour = blue\n" << "line 3: unknown key 'colour'";
        QTest::newRow("key outside a section") << "idn = x\n" << "line 1: key outside an instrument section";
        QTest::newRow("no assignment") << "[GPIB0::1::INSTR]\nidn\n" << "line 2: 'idn' is not \"key = value\"";
        QTest::newRow("bad resource") << "# comment\n[GPIB0::99::INSTR]\n" << "line 2: a GPIB resource needs a primary address 0 to 30 in 'GPIB0::99::INSTR'";
        QTest::newRow("open section") << "[GPIB0::1::INSTR\n" << "line 1: section '[GPIB0::1::INSTR' is not [<resource string>]";
        // Both spellings mean one device: 0x1D7E is 7550, 1 equals 0x0001, and a missing board or
        // interface number counts as 0.
        QTest::newRow("same instrument twice") << "[USB0::0x1D7E::1::7::INSTR]\n[USB::7550::0x0001::7::0::INSTR]\n"
                                               << "line 2: 'USB::7550::0x0001::7::0::INSTR' names the same instrument as 'USB0::0x1D7E::1::7::INSTR'";
        QTest::newRow("unknown model") << "[GPIB0::1::INSTR]\nidn = x\nmodel = oscilloscope\n" << "line 3: unknown instrument model 'oscilloscope'";
        QTest::newRow("bad status") << "[GPIB0::1::INSTR]\nfail viRead = VI_ERROR_NONSENSE\n"
                                    << "line 2: 'VI_ERROR_NONSENSE' is no failing status (a VI_ name or a number) for viRead";
        // 0 is VI_SUCCESS, so it cannot serve as an error.
        QTest::newRow("success is no failure") << "[GPIB0::1::INSTR]\nfail viRead = 0\n" << "line 2: '0' is no failing status";
        QTest::newRow("bad rule") << "[GPIB0::1::INSTR]\nfail viRead = VI_ERROR_TMO twice\n" << "line 2: failure rule 'VI_ERROR_TMO twice'";
        QTest::newRow("no such call") << "[GPIB0::1::INSTR]\nfail viPeek = VI_ERROR_TMO\n" << "line 2: a failure cannot be injected into 'viPeek'";
        QTest::newRow("short read of nothing") << "[GPIB0::1::INSTR]\nshort viRead = 0\n" << "line 2: short rule '0' for viRead";
        // viOpen transfers no data, so there is no count that could be shortened.
        QTest::newRow("short open") << "[GPIB0::1::INSTR]\nshort viOpen = 4\n" << "line 2: a short count cannot be injected into 'viOpen'";
        QTest::newRow("socket on USB") << "[USB0::1::1::1::INSTR]\nsocket = 5025\n" << "line 2: socket is a key of TCPIP INSTR resources only";
        QTest::newRow("socket port") << "[TCPIP0::127.0.0.9::INSTR]\nsocket = 70000\n" << "line 2: socket port '70000' is not 1 to 65535";
        QTest::newRow("block data") << "[GPIB0::1::INSTR]\nblock X? = 12\n" << "line 2: block data '12' is neither";
        QTest::newRow("block escape") << "[GPIB0::1::INSTR]\nblock X? = bytes:a\\q\n" << "line 2: malformed escape";
        QTest::newRow("block too large") << "[GPIB0::1::INSTR]\nblock X? = pattern:99999999999\n" << "line 2: block data";
        QTest::newRow("command pattern") << "[GPIB0::1::INSTR]\nanswer SYST:[ERR? = 1\n" << "line 2: malformed command pattern 'SYST:[ERR?'";
        QTest::newRow("error entry") << "[GPIB0::1::INSTR]\nerrors = -100 Command error\n" << "line 2: error entry '-100 Command error'";
        QTest::newRow("presence") << "[GPIB0::1::INSTR]\npresent = maybe\n" << "line 2: present takes yes or no, not 'maybe'";
        QTest::newRow("malformed kind") << "[GPIB0::1::INSTR]\nmalformed = badly\n" << "line 2: malformed takes none, mark, length or short";
    }

    void malformedDescriptionsAreRefusedWithTheirLine()
    {
        QFETCH(QString, sText);
        QFETCH(QString, sError);
        define();
        QString sReply;
        // The good pair from define() is in place, so the list below would expose a description
        // applied in part, such as GPIB0::1 left behind.
        QVERIFY(!m_cApi.control("define\n" + sText, &sReply));
        QVERIFY2(sReply.startsWith(sError), qPrintable(sReply));
        // Nothing was lost.
        QCOMPARE(listed(), QStringList({ s_pszUsb, s_pszLan }));
    }

    void loadReplacesEverythingOrNothing()
    {
        define();
        QTemporaryDir cDir;
        const QString sGood = cDir.filePath("good.ini");
        const QString sBad = cDir.filePath("bad.ini");
        QFile cGood(sGood);
        QVERIFY(cGood.open(QIODevice::WriteOnly));
        cGood.write("[GPIB0::7::INSTR]\nidn = VALDMARK,UXE100A,1,1\n");
        cGood.close();
        QFile cBad(sBad);
        QVERIFY(cBad.open(QIODevice::WriteOnly));
        // The first two lines are acceptable and only the third is not, so a loader that applied
        // sections as it read them would leave GPIB0::8 in the list.
        cBad.write("[GPIB0::8::INSTR]\nidn = x\nfail viRead = none later\n");
        cBad.close();

        QString sReply;
        QVERIFY(!m_cApi.control("load " + sBad, &sReply));
        QCOMPARE(sReply, sBad + ": line 3: failure rule 'none later' for viRead is not \"<status> [after <n>] [times <n>]\"");
        QVERIFY(!m_cApi.control("load " + cDir.filePath("missing.ini"), &sReply));
        QCOMPARE(sReply, "cannot read the instrument file '" + cDir.filePath("missing.ini") + "'");
        QCOMPARE(listed(), QStringList({ s_pszUsb, s_pszLan }));

        const ViSession iOld = openSession(s_pszUsb);
        QCOMPARE(m_cApi.reply("load " + sGood), QString());
        QCOMPARE(listed(), QStringList({ "GPIB0::7::INSTR" }));
        QCOMPARE(m_cApi.writeBytes(iOld, "*CLS"), VI_ERROR_CONN_LOST);
    }

    void defineAddsAndReplaces()
    {
        define();
        const ViSession iOld = openSession(s_pszLan);
        // The short LAN name falls back on board 0 and inst0 and thus hits the existing
        // instrument, which is replaced and now listed under the new spelling. An instrument
        // without an idn is accepted too.
        QCOMPARE(m_cApi.reply("define\n[TCPIP::127.0.0.5::INSTR]\nidn = NEW\n[GPIB0::4::INSTR]\n"), QString());
        QCOMPARE(listed(), QStringList({ s_pszUsb, "TCPIP::127.0.0.5::INSTR", "GPIB0::4::INSTR" }));
        QCOMPARE(m_cApi.writeBytes(iOld, "*CLS"), VI_ERROR_CONN_LOST);
        QCOMPARE(m_cApi.query(openSession(s_pszLan), "*IDN?"), QByteArray("NEW\n"));
    }

    void requestsNameWhatIsWrong_data()
    {
        QTest::addColumn<QString>("sRequest");
        QTest::addColumn<QString>("sError");
        QTest::newRow("unknown request") << "reboot" << "unknown control request 'reboot'";
        QTest::newRow("unknown instrument") << "state GPIB0::9::INSTR" << "no simulated instrument 'GPIB0::9::INSTR'";
        QTest::newRow("bad name") << "state GPIB0::x" << "a GPIB resource needs a primary address 0 to 30 in 'GPIB0::x'";
        QTest::newRow("set without value") << QString("set %1 idn").arg(s_pszUsb) << "'idn' is not \"<key> = <value>\"";
        QTest::newRow("set unknown key") << QString("set %1 speed = 3").arg(s_pszUsb) << "unknown key 'speed'";
        QTest::newRow("library key") << "library idn = x" << "the library takes only \"fail <call> = <rule>\" or \"record = <count|all>\", not 'idn'";
        // viRead belongs to a session, so its failures are set on the instrument; the library key
        // covers calls such as viOpenDefaultRM and viFindRsrc.
        QTest::newRow("library call") << "library fail viRead = VI_ERROR_TMO" << "a failure cannot be injected into 'viRead'";
        QTest::newRow("transcript word") << QString("transcript %1 erase").arg(s_pszUsb) << "unknown control request";
        QTest::newRow("load without path") << "load" << "load needs the path of an instrument file";
    }

    void requestsNameWhatIsWrong()
    {
        QFETCH(QString, sRequest);
        QFETCH(QString, sError);
        define();
        QString sReply;
        QVERIFY(!m_cApi.control(sRequest, &sReply));
        QVERIFY2(sReply.startsWith(sError), qPrintable(sReply));
    }

    void settingsChangeARunningInstrument()
    {
        define();
        // Opened before the settings change, so the answers show that a running session follows
        // them without being reopened.
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(set(s_pszUsb, "idn = VALDMARK,ZRM8S,5,9.9"), QString());
        QCOMPARE(set(s_pszUsb, "opt = B1, K28 ,K30"), QString());
        QCOMPARE(m_cApi.query(iSession, "*IDN?;*OPT?"), QByteArray("VALDMARK,ZRM8S,5,9.9;B1, K28 ,K30\n"));
        // Canned answers take precedence over the model's own commands.
        QCOMPARE(set(s_pszUsb, "answer *OPC? = 0"), QString());
        // A canned answer repeats on each query: the same error comes back twice below instead of
        // being taken off a queue.
        QCOMPARE(set(s_pszUsb, "answer SYSTem:ERRor? = -100,\"Command error\""), QString());
        QCOMPARE(set(s_pszUsb, "answer DIAGnostic:BGIN? = bytes:passed\\r\\x00"), QString());
        QCOMPARE(set(s_pszUsb, "accept = SYSTem:COMMunicate:GPIB:LTERminator|INIT"), QString());
        // Short forms such as SYST:ERR? match the mixed-case pattern, and the argument 'BBGEN'
        // does not prevent the match. The length is explicit because of the zero byte: 2 + 21 + 21
        // for the first three answers with their semicolons, 6 for passed and 3 for the last bytes
        // make 53.
        QCOMPARE(m_cApi.query(iSession, "*OPC?;SYST:ERR?;SYST:ERR?;DIAG:BGIN? 'BBGEN'"),
                 QByteArray("0;-100,\"Command error\";-100,\"Command error\";passed\r\0\n", 53));
        QCOMPARE(m_cApi.writeBytes(iSession, ":SYST:COMM:GPIB:LTER EOI;INIT"), VI_SUCCESS);
        // Commands named by the accept key, separated there by a bar, raise no error in the
        // instrument.
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "errors"), QString("0"));
        // Another model keeps the canned commands but starts afresh itself.
        QCOMPARE(set(s_pszUsb, "model = generic"), QString());
        // *OPT? gives 0 because the option list went with the old model, while the canned 0 for
        // *OPC? survived.
        QCOMPARE(m_cApi.query(iSession, "*OPT?;*OPC?"), QByteArray("0;0\n"));
    }

    void transcriptKeepsEveryWriteWithItsEnd()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        QByteArray cAllBytes;
        // All byte values take part, so zero bytes and line breaks must survive the escaping of
        // the transcript.
        for (int i = 0; i < 256; ++i)
            cAllBytes += char(i);
        // With END switched off, the header and its data form one message sent in two writes;
        // #3256 announces 256 bytes in three digits. The record keeps the writes apart, with flags
        // false and true.
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "MMEM:DATA 'x',#3256"), VI_SUCCESS);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, cAllBytes), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "*CLS\n"), VI_SUCCESS);
        const QList<QPair<bool, QByteArray>> cWrites = m_cApi.transcript(s_pszUsb);
        QCOMPARE(cWrites.size(), 3);
        QCOMPARE(cWrites[0], qMakePair(false, QByteArray("MMEM:DATA 'x',#3256")));
        QCOMPARE(cWrites[1], qMakePair(true, cAllBytes));
        QCOMPARE(cWrites[2], qMakePair(true, QByteArray("*CLS\n")));
        // The raw reply holds the line break of the command as the four characters \x0A; the real
        // one ends the transcript line.
        QVERIFY(m_cApi.reply(QString("transcript ") + s_pszUsb).endsWith("1 *CLS\\x0A\n"));
        QCOMPARE(m_cApi.reply(QString("transcript %1 clear").arg(s_pszUsb)), QString());
        QCOMPARE(m_cApi.transcript(s_pszUsb).size(), 0);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "writes"), QString("0"));
        // No answer is waiting, but the record notes the size that was asked for, 7, and not what
        // arrived.
        m_cApi.readBytes(iSession, 7);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "read_sizes"), QString("7"));
        QCOMPARE(m_cApi.reply(QString("transcript %1 clear").arg(s_pszUsb)), QString());
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "read_sizes"), QString());
    }

    // The record keeps the newest writes and read counts only, 1000 unless the
    // "record" key asks for another number or all, so that a long run stays
    // within its memory; "writes" counts them all. "library record" sets what
    // instruments defined from then on keep; their own key still holds.
    void recordKeepsTheNewestWrites_data()
    {
        // An empty text in the first two columns leaves the key unset. 1200 equals the number of
        // writes, so nothing is dropped in those rows.
        QTest::addColumn<QString>("sLibraryRecord");
        QTest::addColumn<QString>("sRecord");
        QTest::addColumn<int>("iKept");
        QTest::newRow("default") << QString() << QString() << 1000;
        QTest::newRow("three") << QString() << "3" << 3;
        QTest::newRow("none") << QString() << "0" << 0;
        QTest::newRow("all") << QString() << "all" << 1200;
        QTest::newRow("library all") << "all" << QString() << 1200;
        QTest::newRow("library three") << "3" << QString() << 3;
        QTest::newRow("library three, own key all") << "3" << "all" << 1200;
    }
    void recordKeepsTheNewestWrites()
    {
        QFETCH(QString, sLibraryRecord);
        QFETCH(QString, sRecord);
        QFETCH(int, iKept);
        // Has to precede define(), as it affects only instruments defined afterwards; the clear
        // request inside define() leaves it in force.
        if (!sLibraryRecord.isEmpty())
            QCOMPARE(m_cApi.reply("library record = " + sLibraryRecord), QString());
        define();
        // Instruments defined earlier keep what they had.
        QCOMPARE(m_cApi.reply("library record = 1000"), QString());
        if (!sRecord.isEmpty())
            QCOMPARE(set(s_pszUsb, "record = " + sRecord), QString());
        const ViSession iSession = openSession(s_pszUsb);
        const int iWrites = 1200;
        for (int i = 0; i < iWrites; ++i) {
            QCOMPARE(m_cApi.writeBytes(iSession, QByteArray("*CLS;*ESE ") + QByteArray::number(i) + "\n"), VI_SUCCESS);
            m_cApi.readBytes(iSession, 1 + i % 9);
        }
        const QList<QPair<bool, QByteArray>> cWrites = m_cApi.transcript(s_pszUsb);
        QCOMPARE(cWrites.size(), iKept);
        if (iKept > 0) {
            // With 1000 kept of 1200 the oldest is number 200, with 3 it is 1197.
            QCOMPARE(cWrites.first().second, QByteArray("*CLS;*ESE ") + QByteArray::number(iWrites - iKept) + "\n");
            QCOMPARE(cWrites.last().second, QByteArray("*CLS;*ESE ") + QByteArray::number(iWrites - 1) + "\n");
        }
        const QString sSizes = m_cApi.stateValue(s_pszUsb, "read_sizes");
        // Splitting an empty string yields one empty element, so that case is counted as 0
        // separately.
        QCOMPARE(sSizes.isEmpty() ? 0 : sSizes.split(',').size(), iKept);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "writes"), QString::number(iWrites));
        // A smaller bound drops the oldest of what is kept at once.
        QCOMPARE(set(s_pszUsb, "record = 2"), QString());
        QCOMPARE(m_cApi.transcript(s_pszUsb).size(), std::min(iKept, 2));
        QVERIFY(set(s_pszUsb, "record = some").contains("record takes a count of writes or all, not 'some'"));
        QVERIFY(m_cApi.reply("library record = -1").contains("record takes a count of writes or all, not '-1'"));
    }

    void injectedFailuresFollowTheirCounts_data()
    {
        QTest::addColumn<QString>("sRule");
        QTest::addColumn<QList<bool>>("cFails");
        QTest::newRow("every call") << "VI_ERROR_IO" << QList<bool>{ true, true, true, true };
        QTest::newRow("once") << "VI_ERROR_IO times 1" << QList<bool>{ true, false, false, false };
        QTest::newRow("after two") << "VI_ERROR_IO after 2" << QList<bool>{ false, false, true, true };
        // 0xBFFF003E is the numeric form of VI_ERROR_IO. The first call passes, the second and
        // third fail, and the fourth passes again.
        QTest::newRow("after one, twice") << "0xBFFF003E after 1 times 2" << QList<bool>{ false, true, true, false };
        QTest::newRow("cleared") << "none" << QList<bool>{ false, false, false, false };
    }

    void injectedFailuresFollowTheirCounts()
    {
        QFETCH(QString, sRule);
        QFETCH(QList<bool>, cFails);
        define();
        const ViSession iSession = openSession(s_pszUsb);
        // The rule set here must be replaced by the next one, not added to it; otherwise the
        // cleared row would still time out.
        QCOMPARE(set(s_pszUsb, "fail viWrite = VI_ERROR_TMO"), QString());
        QCOMPARE(set(s_pszUsb, "fail viWrite = " + sRule), QString());
        for (int i = 0; i < cFails.size(); ++i) {
            ViUInt32 iDone = 99;
            const ViStatus iStatus = m_cApi.writeBytes(iSession, "*CLS", &iDone);
            QCOMPARE(iStatus, cFails[i] ? VI_ERROR_IO : VI_SUCCESS);
            QCOMPARE(iDone, ViUInt32(cFails[i] ? 0 : 4));
        }
    }

    void readFailureKeepsTheAnswer()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(set(s_pszUsb, "fail viRead = VI_ERROR_TMO times 1"), QString());
        ViStatus iStatus = VI_SUCCESS;
        // The write succeeds and the injected timeout hits the read, so the answer stays queued
        // for the next read.
        QCOMPARE(m_cApi.query(iSession, "*OPC?", &iStatus), QByteArray());
        QCOMPARE(iStatus, VI_ERROR_TMO);
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("1\n"));
        QCOMPARE(iStatus, VI_SUCCESS);
    }

    void openCanBeRefused()
    {
        define();
        QCOMPARE(set(s_pszUsb, "fail viOpen = VI_ERROR_RSRC_BUSY times 1"), QString());
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(openSession(s_pszUsb, &iStatus), VI_NULL);
        QCOMPARE(iStatus, VI_ERROR_RSRC_BUSY);
        QVERIFY(openSession(s_pszUsb, &iStatus) != VI_NULL);
        QCOMPARE(iStatus, VI_SUCCESS);
    }

    void callsCanRaiseExceptions()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(set(s_pszUsb, "fail viSetAttribute = throw times 1"), QString());
        // Without a count this rule stays in force, so it must be set after the session is open.
        QCOMPARE(set(s_pszUsb, "fail viOpen = throw"), QString());
        QVERIFY_EXCEPTION_THROWN(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, 5000), std::runtime_error);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
        QVERIFY_EXCEPTION_THROWN(openSession(s_pszUsb), std::runtime_error);
        // The library stays usable after the exception left it.
        QCOMPARE(m_cApi.query(iSession, "*OPC?"), QByteArray("1\n"));
        // One session remains, the first: the open that threw left none behind.
        QVERIFY(m_cApi.reply("state").contains("sessions=1"));
    }

    void cpuCountsTimeInsideTheCalls()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        bool bNumber = false;
        const qint64 iBefore = m_cApi.reply("cpu").toLongLong(&bNumber);
        QVERIFY(bNumber);
        // The calls take CPU time, however little: the count grows with them and only with them.
        for (int i = 0; i < 200; ++i)
            QCOMPARE(m_cApi.query(iSession, "*IDN?").isEmpty(), false);
        const qint64 iAfter = m_cApi.reply("cpu").toLongLong();
        QVERIFY2(iAfter > iBefore, qPrintable(QStringLiteral("%1 -> %2").arg(iBefore).arg(iAfter)));
        // Two cpu requests in a row give the same number, so control requests do not count
        // themselves.
        QCOMPARE(m_cApi.reply("cpu").toLongLong(), iAfter);
    }

    void shortCountsCarryFewerBytes()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(set(s_pszUsb, "short viWrite = 3"), QString());
        ViUInt32 iDone = 0;
        // A short count is not an error: the status is success and only the count, 3 of 5, tells
        // that bytes are missing.
        QCOMPARE(m_cApi.writeBytes(iSession, "*IDN?", &iDone), VI_SUCCESS);
        QCOMPARE(iDone, ViUInt32(3));
        // The cut write carries no END, so the instrument still waits.
        QCOMPARE(m_cApi.transcript(s_pszUsb).value(0), qMakePair(false, QByteArray("*ID")));
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "input"), QString("3"));
        QCOMPARE(set(s_pszUsb, "short viWrite = none"), QString());
        // Completes the waiting *ID to *IDN?, whose answer the reads below take in pieces.
        QCOMPARE(m_cApi.writeBytes(iSession, "N?"), VI_SUCCESS);

        QCOMPARE(set(s_pszUsb, "short viRead = 4"), QString());
        ViStatus iStatus = VI_ERROR_SYSTEM_ERROR;
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("VALD"));
        QCOMPARE(iStatus, VI_SUCCESS);
        // The 2 bytes asked for lie below the limit of 4, so the rule has no effect and the read
        // ends with the usual status for a full buffer.
        QCOMPARE(m_cApi.readBytes(iSession, 2, &iStatus), QByteArray("MA"));
        QCOMPARE(iStatus, VI_SUCCESS_MAX_CNT);

        // Counted like a failure rule: one full read, two cut ones, then full again.
        QCOMPARE(set(s_pszUsb, "short viRead = 2 after 1 times 2"), QString());
        // Six bytes of the identification are gone by now and ten more are read here, so the
        // answer does not run out and the sizes show the rule alone.
        QList<int> cSizes;
        for (int i = 0; i < 4; ++i)
            cSizes << m_cApi.readBytes(iSession, 3, &iStatus).size();
        QCOMPARE(cSizes, QList<int>({ 3, 2, 2, 3 }));
    }

    void blockAnswersCanBeMalformed_data()
    {
        QTest::addColumn<QString>("sKind");
        QTest::addColumn<QByteArray>("cAnswer");
        QTest::newRow("mark") << "mark" << QByteArray("X15HELLO\n");
        QTest::newRow("length") << "length" << QByteArray("#3xyyHELLO\n");
        // The header still promises 5 bytes, but only 2 come before the line break.
        QTest::newRow("short") << "short" << QByteArray("#15HE\n");
        QTest::newRow("none") << "none" << QByteArray("#15HELLO\n");
    }

    void blockAnswersCanBeMalformed()
    {
        QFETCH(QString, sKind);
        QFETCH(QByteArray, cAnswer);
        define();
        // Set first so that the none row has something to undo.
        QCOMPARE(set(s_pszUsb, "malformed = mark"), QString());
        QCOMPARE(set(s_pszUsb, "malformed = " + sKind), QString());
        QCOMPARE(m_cApi.query(openSession(s_pszUsb), "TRAC:DATA?"), cAnswer);
    }

    void instrumentVanishesAndComesBack()
    {
        define();
        const ViSession iOld = openSession(s_pszUsb);
        // Leaves an answer unread, which must not reach the session opened after the instrument's
        // return.
        QCOMPARE(m_cApi.writeBytes(iOld, "*IDN?"), VI_SUCCESS);
        QCOMPARE(set(s_pszUsb, "present = no"), QString());
        QCOMPARE(listed(), QStringList({ s_pszLan }));
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(openSession(s_pszUsb, &iStatus), VI_NULL);
        QCOMPARE(iStatus, VI_ERROR_RSRC_NFOUND);
        m_cApi.readBytes(iOld, 100, &iStatus);
        QCOMPARE(iStatus, VI_ERROR_CONN_LOST);
        QCOMPARE(m_cApi.clear(iOld), VI_ERROR_CONN_LOST);

        QCOMPARE(set(s_pszUsb, "present = yes"), QString());
        QCOMPARE(listed(), QStringList({ s_pszUsb, s_pszLan }));
        // The old session stays broken; a new one reads no answer of before.
        QCOMPARE(m_cApi.writeBytes(iOld, "*CLS"), VI_ERROR_CONN_LOST);
        const ViSession iNew = openSession(s_pszUsb);
        // A timeout means that nothing is queued for the new session.
        m_cApi.readBytes(iNew, 100, &iStatus);
        QCOMPARE(iStatus, VI_ERROR_TMO);
        QCOMPARE(m_cApi.query(iNew, "*OPC?"), QByteArray("1\n"));
        // A session with a lost connection can still be closed in the normal way.
        QCOMPARE(m_cApi.close(iOld), VI_SUCCESS);
    }

    void removedInstrumentIsGone()
    {
        define();
        const ViSession iSession = openSession(s_pszLan);
        QCOMPARE(m_cApi.reply(QString("remove ") + s_pszLan), QString());
        QCOMPARE(listed(), QStringList({ s_pszUsb }));
        QCOMPARE(m_cApi.writeBytes(iSession, "*CLS"), VI_ERROR_CONN_LOST);
        QCOMPARE(m_cApi.reply(QString("state ") + s_pszLan), QString("FAILED: no simulated instrument '%1'").arg(s_pszLan));
        // Coming back is for instruments still defined.
        QString sReply;
        QVERIFY(!m_cApi.control(QString("set %1 present = yes").arg(s_pszLan), &sReply));
    }

    void libraryCallsCanFail()
    {
        define();
        QCOMPARE(m_cApi.reply("library fail viOpenDefaultRM = VI_ERROR_SYSTEM_ERROR times 1"), QString());
        QCOMPARE(m_cApi.reply("library fail viFindRsrc = VI_ERROR_TMO"), QString());
        // The odd start value shows that a failed call writes VI_NULL to the handle.
        ViSession iRm = 77;
        QCOMPARE(m_cApi.openDefaultRM(&iRm), VI_ERROR_SYSTEM_ERROR);
        QCOMPARE(iRm, VI_NULL);
        QCOMPARE(m_cApi.openDefaultRM(&iRm), VI_SUCCESS);
        ViUInt32 iCount = 0;
        QCOMPARE(m_cApi.findRsrc(iRm, "?*", nullptr, &iCount, nullptr), VI_ERROR_TMO);
        // Clearing the instruments clears the library's faults too.
        QCOMPARE(m_cApi.reply("clear"), QString());
        // Not found instead of a timeout: the failure rule is gone, and so are the instruments.
        QCOMPARE(m_cApi.findRsrc(iRm, "?*", nullptr, &iCount, nullptr), VI_ERROR_RSRC_NFOUND);
        m_cApi.close(iRm);
    }

    void stateDescribesSessions()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TMO_VALUE, 5000), VI_SUCCESS);
        QCOMPARE(m_cApi.setAttribute(iSession, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "sessions"), QString("1"));
        // The timeout and termchar_en were set above; termchar=10, the line feed, was not set and
        // is the default. The session number is the handle itself.
        QVERIFY(m_cApi.reply(QString("state ") + s_pszUsb)
                    .contains(QString("session %1 class=INSTR tmo=5000 send_end=1 termchar=10 termchar_en=1 ").arg(iSession)));
        // Without a resource name, state sums up the whole library, starting with these three
        // counts.
        QVERIFY(m_cApi.reply("state").startsWith("instruments=2\nrm_sessions=1\nsessions=1\n"));
    }

    void longReplyAsksForALargerBuffer()
    {
        define();
        const ViSession iSession = openSession(s_pszUsb);
        const QByteArray cLong(3000, 'x');
        QCOMPARE(m_cApi.writeBytes(iSession, cLong), VI_SUCCESS);
        char szReply[16];
        const QByteArray cRequest = QByteArray("transcript ") + s_pszUsb;
        auto pfControl = m_cApi.resolve<ControlEntry>();
        // The result is the full length and not the copied one: 2 for flag and space, 3000 data
        // bytes and a line break.
        QCOMPARE(pfControl(cRequest.constData(), szReply, sizeof szReply), 3003);
        // 15 characters and the terminator fill the 16 bytes: flag, space and 13 of the x.
        QCOMPARE(QByteArray(szReply), QByteArray("1 xxxxxxxxxxxxx"));
        QCOMPARE(m_cApi.transcript(s_pszUsb).value(0).second, cLong);
    }
};

QTEST_GUILESS_MAIN(TestSimVisaControl)
#include "tst_simvisa_control.moc"
