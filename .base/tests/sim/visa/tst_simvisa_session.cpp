/*
 * Checks what a simulated instrument does with messages written, read and cleared through a VISA
 * session, and how attributes, events and threads behave around that. A typical case opens a
 * session by name, sends bytes, reads the answer with its completion status, then looks behind the
 * session with stateValue() or transcript(), keyed by resource name. Counters and error queue
 * belong to the instrument, so exact values such as three status-byte reads hold only while a case
 * starts from newly defined instruments. INSTR sessions mark the end of a message with END; the
 * raw socket has only bytes and line feeds.
 */
#include "SimVisaFixture.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

const char* const s_pszUsb = "USB0::0x1D7E::0x0138::100937::INSTR";
const char* const s_pszLan = "TCPIP0::127.0.0.5::inst0::INSTR";
// Reaches the same simulated instrument as s_pszLan, through its socket port, so both report the
// same host name.
const char* const s_pszSocket = "TCPIP0::127.0.0.5::5025::SOCKET";
const char* const s_pszGpib = "GPIB0::12::INSTR";

// idn and opt become the answers to *IDN? and *OPT?. A block key makes a query answer with a
// length header and data, either the bytes given or a pattern counting up from 0. accept names a
// command to take without an error; a header the instrument does not know queues -113. Capitals
// mark the short form, so TRAC:DATA? is enough for TRACe:DATA?. The LAN instrument has no opt key
// and answers *OPT? with 0.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::INSTR]\n"
                                     "idn = VALDMARK,ZRM18S,1424.0005K02/100937,2.1.0\n"
                                     "opt = K1,K2\n"
                                     "block TRACe:DATA? = bytes:HELLO\n"
                                     "block CALibration:DATA? = pattern:4096\n"
                                     "accept = MMEMory:DATA\n"
                                     "[TCPIP0::127.0.0.5::inst0::INSTR]\n"
                                     "idn = DUVRO,ZRM8SN,101010,1.0.0\n"
                                     "hostname = sensor-a.lan\n"
                                     "socket = 5025\n"
                                     "[GPIB0::12::INSTR]\n"
                                     "idn = VALDMARK,UXE100A,200200,3.20.1.5\n";

} // namespace

Q_DECLARE_METATYPE(ViAttr)

// Reads, writes and attributes of sessions on simulated instruments.
class TestSimVisaSession : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaSession()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // The value travels as ViAttrState and not in the attribute's own width, so 256 for the
    // one-byte termination character reaches the library uncut and can be refused there.
    ViStatus setAttr(ViSession iSession, ViAttr iAttribute, ViAttrState iValue)
    {
        return m_cApi.setAttribute(iSession, iAttribute, iValue);
    }

private slots:
    void queryIsAnsweredAsOneMessageWithEnd()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViStatus iStatus = VI_ERROR_SYSTEM_ERROR;
        QCOMPARE(m_cApi.query(iSession, "*IDN?", &iStatus), QByteArray("VALDMARK,ZRM18S,1424.0005K02/100937,2.1.0\n"));
        QCOMPARE(iStatus, VI_SUCCESS);
        // Queries of one message share one answer; long and short forms match.
        QCOMPARE(m_cApi.query(iSession, ":SYSTem:ERRor:NEXT?;*OPT?;*OPC?", &iStatus), QByteArray("0,\"No error\";K1,K2;1\n"));
        QCOMPARE(m_cApi.query(iSession, "syst:err?", &iStatus), QByteArray("0,\"No error\"\n"));
        // A command that answers nothing queues nothing.
        QCOMPARE(m_cApi.query(iSession, "*CLS", &iStatus), QByteArray());
        QCOMPARE(iStatus, VI_ERROR_TMO);
    }

    void readEndsAtCountTermCharOrEnd()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPT?"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 3, &iStatus), QByteArray("K1,"));
        QCOMPARE(iStatus, VI_SUCCESS_MAX_CNT);
        QCOMPARE(m_cApi.readBytes(iSession, 3, &iStatus), QByteArray("K2\n"));
        // The answer is six bytes, K1,K2 and a line feed. The first three end on the count with
        // more waiting; the second three also fill the count, but END arrives with the last byte
        // and the status is plain success.
        QCOMPARE(iStatus, VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "read_sizes"), QString("3,3"));

        // The pattern block holds line feeds (byte 10): with the termination
        // character on, a read stops right after the first one.
        QCOMPARE(setAttr(iSession, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "CAL:DATA?"), VI_SUCCESS);
        const QByteArray cFirst = m_cApi.readBytes(iSession, 100, &iStatus);
        QCOMPARE(iStatus, VI_SUCCESS_TERM_CHAR);
        // Of the 100 bytes asked for, 17 come: the header #44096 (four length digits, then 4096)
        // and bytes 0 to 10. The explicit length 11 is needed because the literal begins with a
        // zero byte, where a C string would end.
        QCOMPARE(cFirst, QByteArray("#44096") + QByteArray("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 11));
        QCOMPARE(m_cApi.clear(iSession), VI_SUCCESS);
    }

    void definiteLengthBlocksComeWholeWithTheTerminator()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViStatus iStatus = VI_SUCCESS;
        // #15HELLO reads as one length digit, length 5, five bytes; the line feed after it is not
        // counted in the length.
        QCOMPARE(m_cApi.query(iSession, "TRAC:DATA?", &iStatus), QByteArray("#15HELLO\n"));
        QCOMPARE(iStatus, VI_SUCCESS);

        // 4096 bytes in reads of 1024 with termination off: every data read is
        // full, and the terminator comes alone with END.
        QCOMPARE(m_cApi.writeBytes(iSession, "CAL:DATA?"), VI_SUCCESS);
        // Taking the six header bytes alone lets the data start on a read boundary, so 4096 bytes
        // fill four reads exactly.
        QCOMPARE(m_cApi.readBytes(iSession, 6, &iStatus), QByteArray("#44096"));
        QByteArray cData;
        for (int i = 0; i < 4; ++i) {
            cData += m_cApi.readBytes(iSession, 1024, &iStatus);
            QCOMPARE(iStatus, VI_SUCCESS_MAX_CNT);
        }
        QCOMPARE(cData.size(), 4096);
        // The pattern wraps every 256 bytes, so byte 256 is 0 again and byte 4095 is 255. It holds
        // 16 line feeds, none of which may end a read.
        for (int i = 0; i < cData.size(); ++i)
            QCOMPARE(quint8(cData[i]), quint8(i & 0xFF));
        QCOMPARE(m_cApi.readBytes(iSession, 1024, &iStatus), QByteArray("\n"));
        QCOMPARE(iStatus, VI_SUCCESS);
    }

    void messageWaitsForEndOrLineFeed()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViStatus iStatus = VI_SUCCESS;
        // Without END the instrument cannot tell that a write was the whole message, so "*OP" and
        // "T?" collect into five input bytes.
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "*OP"), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "T?"), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "input"), QString("5"));
        // The time-out must leave the collected input alone, since the line feed that follows
        // completes this same *OPT?.
        m_cApi.readBytes(iSession, 100, &iStatus);
        QCOMPARE(iStatus, VI_ERROR_TMO);
        // A line feed ends the message without END ...
        QCOMPARE(m_cApi.writeBytes(iSession, "\n"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("K1,K2\n"));
        // ... and END ends it without a line feed.
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPC"), VI_SUCCESS);
        // END goes out with the last byte of a write, so it has to be on before the "?" is
        // written.
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "?"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("1\n"));
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "input"), QString("0"));
    }

    void blockArgumentCarriesAnyBytes()
    {
        // As a block write sends it: command and header first, the data in
        // pieces, END with the last piece; the data hold ";", '"' and line feeds.
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
        // #211 announces 11 data bytes: 2 here (a;), 7 in the next write and 2 in the last (de).
        // Only after those does ";" separate commands again, so *OPC? runs while the semicolons,
        // quote and line feeds inside the block stay data.
        QCOMPARE(m_cApi.writeBytes(iSession, "MMEM:DATA 'a.bin',#211a;"), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "\n\"b\n;c "), VI_SUCCESS);
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "de;*OPC?"), VI_SUCCESS);
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("1\n"));
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("0,\"No error\"\n"));

        // Each entry pairs the END flag with the bytes of one write, so the pieces stay visible as
        // sent. The fourth is the SYST:ERR? query just above.
        const QList<QPair<bool, QByteArray>> cWrites = m_cApi.transcript(s_pszUsb);
        QCOMPARE(cWrites.size(), 4);
        QCOMPARE(cWrites[0], qMakePair(false, QByteArray("MMEM:DATA 'a.bin',#211a;")));
        QCOMPARE(cWrites[1], qMakePair(false, QByteArray("\n\"b\n;c ")));
        QCOMPARE(cWrites[2], qMakePair(true, QByteArray("de;*OPC?")));
    }

    void errorQueueKeepsOrderAndOverflows()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.writeBytes(iSession, "FOO;:BAR:BAZ?"), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:ERR?;SYST:ERR?;SYST:ERR?"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 200),
                 QByteArray("-113,\"Undefined header\";-113,\"Undefined header\";0,\"No error\"\n"));

        QCOMPARE(m_cApi.reply(QString("set %1 errors = -222,\"Data out of range\"|-200,\"Execution error\"").arg(s_pszUsb)), QString());
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("-222,\"Data out of range\"\n"));
        // *CLS throws away the -200 entry that is still queued, and leaves the queue empty for the
        // count below.
        QCOMPARE(m_cApi.query(iSession, "*CLS;SYST:ERR?"), QByteArray("0,\"No error\"\n"));

        // The queue holds 32 entries. 40 errors fill it, and its last place goes to -350 to stand
        // for what no longer fits, so 31 of the errors survive.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(m_cApi.writeBytes(iSession, "NOSUCH"), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "errors"), QString("32"));
        QByteArray cLast;
        for (int i = 0; i < 32; ++i)
            cLast = m_cApi.query(iSession, "SYST:ERR?");
        QCOMPARE(cLast, QByteArray("-350,\"Queue overflow\"\n"));
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("0,\"No error\"\n"));
    }

    void deviceClearDropsPendingInputAndOutputOnly()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.writeBytes(iSession, "*IDN?;NOSUCH"), VI_SUCCESS);
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_FALSE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPT"), VI_SUCCESS);
        QCOMPARE(m_cApi.clear(iSession), VI_SUCCESS);
        // If the clear had kept "*OPT", the next write would be joined to it as *OPTSYST:ERR? and
        // the error query below would fail.
        QCOMPARE(setAttr(iSession, VI_ATTR_SEND_END_EN, VI_TRUE), VI_SUCCESS);
        ViStatus iStatus = VI_SUCCESS;
        m_cApi.readBytes(iSession, 100, &iStatus);
        QCOMPARE(iStatus, VI_ERROR_TMO);
        // The cut "*OPT" is gone, the error stays.
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("-113,\"Undefined header\"\n"));
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "clears"), QString("1"));
    }

    void unreadAnswerStaysAheadOfTheNextOne()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPT?"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 2), QByteArray("K1"));
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPC?"), VI_SUCCESS);
        // An INSTR read stops at the end of a message. It asks for 100 bytes but gets the
        // remaining four of the first answer, and the later answer needs a read of its own.
        QCOMPARE(m_cApi.readBytes(iSession, 100), QByteArray(",K2\n"));
        QCOMPARE(m_cApi.readBytes(iSession, 100), QByteArray("1\n"));
    }

    void statusByteShowsErrorsAndAnswers()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViUInt16 iStb = 0xFFFF;
        QCOMPARE(m_cApi.readSTB(iSession, &iStb), VI_SUCCESS);
        QCOMPARE(iStb, ViUInt16(0));
        QCOMPARE(m_cApi.writeBytes(iSession, "NOSUCH;*OPC?"), VI_SUCCESS);
        QCOMPARE(m_cApi.readSTB(iSession, &iStb), VI_SUCCESS);
        // 0x14 is 0x10 for a waiting answer plus 0x04 for an error queue that is not empty.
        QCOMPARE(iStb, ViUInt16(0x14));
        m_cApi.readBytes(iSession, 100);
        QCOMPARE(m_cApi.readSTB(iSession, &iStb), VI_SUCCESS);
        // Reading the answer clears 0x10; 0x04 stays, since the error itself has not been queried
        // and reading the status byte does not change it.
        QCOMPARE(iStb, ViUInt16(0x04));
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "stb_reads"), QString("3"));
    }

    void goToLocalAndRemote()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.writeBytes(iSession, "*CLS"), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "remote"), QString("1"));
        QCOMPARE(m_cApi.gpibControlREN(iSession, VI_GPIB_REN_DEASSERT_GTL), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "remote"), QString("0"));
        QCOMPARE(m_cApi.stateValue(s_pszUsb, "local"), QString("1"));
        QCOMPARE(m_cApi.gpibControlREN(iSession, 7), VI_ERROR_INV_MODE);
    }

    void rawSocketHasNoEnd()
    {
        const ViSession iSession = openSession(s_pszSocket);
        QVERIFY(iSession != VI_NULL);
        ViStatus iStatus = VI_SUCCESS;
        // Without a line feed the instrument has not received a command.
        QCOMPARE(m_cApi.writeBytes(iSession, "*IDN?"), VI_SUCCESS);
        m_cApi.readBytes(iSession, 100, &iStatus);
        QCOMPARE(iStatus, VI_ERROR_TMO);
        // The leading line feed completes the *IDN? that was left waiting, then *OPC? follows as a
        // second message.
        QCOMPARE(m_cApi.writeBytes(iSession, "\n*OPC?\n"), VI_SUCCESS);
        // A read runs across both answers and times out when the bytes run
        // out; with the termination character on it ends after the first.
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("DUVRO,ZRM8SN,101010,1.0.0\n1\n"));
        QCOMPARE(iStatus, VI_ERROR_TMO);
        QCOMPARE(setAttr(iSession, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "*OPC?;*OPC?\n*OPT?\n"), VI_SUCCESS);
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("1;1\n"));
        QCOMPARE(iStatus, VI_SUCCESS_TERM_CHAR);
        QCOMPARE(m_cApi.readBytes(iSession, 100, &iStatus), QByteArray("0\n"));

        ViUInt16 iStb = 0;
        // A plain byte stream has no channel for a status byte or a remote line, so both calls are
        // refused as unsupported, not as a bad session.
        QCOMPARE(m_cApi.readSTB(iSession, &iStb), VI_ERROR_NSUP_OPER);
        QCOMPARE(m_cApi.gpibControlREN(iSession, VI_GPIB_REN_DEASSERT_GTL), VI_ERROR_NSUP_OPER);
    }

    // Columns are the attribute, its width in bytes, the starting value, a value to accept and one
    // to refuse. Refused values lie just outside the type, such as 256 for one byte, or outside
    // the set, such as 2 for a flag, which is not taken as true.
    void attributesStartWithDefaultsAndTakeValidValues_data()
    {
        QTest::addColumn<ViAttr>("iAttribute");
        QTest::addColumn<int>("iSize");
        QTest::addColumn<qulonglong>("lDefault");
        QTest::addColumn<qulonglong>("lValid");
        QTest::addColumn<qulonglong>("lInvalid");
        QTest::newRow("time-out") << VI_ATTR_TMO_VALUE << 4 << 2000ull << 5000ull << 0x100000000ull;
        QTest::newRow("send END") << VI_ATTR_SEND_END_EN << 2 << 1ull << 0ull << 2ull;
        QTest::newRow("termination character") << VI_ATTR_TERMCHAR << 1 << 10ull << 0ull << 256ull;
        QTest::newRow("termination enabled") << VI_ATTR_TERMCHAR_EN << 2 << 0ull << 1ull << 5ull;
        QTest::newRow("read buffer mode") << VI_ATTR_RD_BUF_OPER_MODE << 2 << 2ull << 1ull << 0ull;
        QTest::newRow("write buffer mode") << VI_ATTR_WR_BUF_OPER_MODE << 2 << 2ull << 1ull << 7ull;
    }

    void attributesStartWithDefaultsAndTakeValidValues()
    {
        QFETCH(ViAttr, iAttribute);
        QFETCH(int, iSize);
        QFETCH(qulonglong, lDefault);
        QFETCH(qulonglong, lValid);
        QFETCH(qulonglong, lInvalid);
        const ViSession iSession = openSession(s_pszUsb);
        // The value is written with exactly the attribute's width.
        auto get = [&](qulonglong& lValue) {
            // The value goes to offset 4 of a buffer filled with 0xA5. For a two-byte attribute
            // only bytes 4 and 5 may change; a changed byte elsewhere means the call wrote too
            // much or in the wrong place, and is returned as an error.
            unsigned char cBytes[16];
            std::memset(cBytes, 0xA5, sizeof cBytes);
            const ViStatus iStatus = m_cApi.getAttribute(iSession, iAttribute, cBytes + 4);
            for (int i = 0; i < 16; ++i) {
                if ((i < 4 || i >= 4 + iSize) && cBytes[i] != 0xA5)
                    return VI_ERROR_SYSTEM_ERROR;
            }
            // Only iSize bytes are copied, so the rest must be zero first; the copy puts them at
            // the low end on a little-endian machine.
            lValue = 0;
            std::memcpy(&lValue, cBytes + 4, size_t(iSize));
            return iStatus;
        };
        qulonglong lValue = 0;
        QCOMPARE(get(lValue), VI_SUCCESS);
        QCOMPARE(lValue, lDefault);
        QCOMPARE(setAttr(iSession, iAttribute, lValid), VI_SUCCESS);
        QCOMPARE(get(lValue), VI_SUCCESS);
        QCOMPARE(lValue, lValid);
        QCOMPARE(setAttr(iSession, iAttribute, lInvalid), VI_ERROR_NSUP_ATTR_STATE);
        QCOMPARE(get(lValue), VI_SUCCESS);
        QCOMPARE(lValue, lValid);
    }

    void interfaceAttributesFollowTheResource()
    {
        const ViSession iUsb = openSession(s_pszUsb);
        const ViSession iLan = openSession(s_pszLan);
        const ViSession iSocket = openSession(s_pszSocket);
        const ViSession iGpib = openSession(s_pszGpib);
        ViUInt16 iValue = 0;
        const struct { ViSession iSession; ViUInt16 iType; } cTypes[] = {
            { iUsb, VI_INTF_USB }, { iLan, VI_INTF_TCPIP }, { iSocket, VI_INTF_TCPIP }, { iGpib, VI_INTF_GPIB } };
        for (const auto& cRow : cTypes) {
            QCOMPARE(m_cApi.getAttribute(cRow.iSession, VI_ATTR_INTF_TYPE, &iValue), VI_SUCCESS);
            QCOMPARE(iValue, cRow.iType);
        }
        QCOMPARE(m_cApi.getAttribute(iUsb, VI_ATTR_MANF_ID, &iValue), VI_SUCCESS);
        QCOMPARE(iValue, ViUInt16(0x1D7E));
        QCOMPARE(m_cApi.getAttribute(iUsb, VI_ATTR_MODEL_CODE, &iValue), VI_SUCCESS);
        QCOMPARE(iValue, ViUInt16(0x0138));

        char szText[VI_FIND_BUFLEN];
        // The address and device name come from the resource name, the host name from the hostname
        // key. The socket session shares that key with the LAN one.
        const struct { ViSession iSession; ViAttr iAttribute; const char* pszText; } cTexts[] = {
            { iUsb, VI_ATTR_USB_SERIAL_NUM, "100937" },
            { iUsb, VI_ATTR_RSRC_CLASS, "INSTR" },
            { iLan, VI_ATTR_TCPIP_HOSTNAME, "sensor-a.lan" },
            { iLan, VI_ATTR_TCPIP_ADDR, "127.0.0.5" },
            { iLan, VI_ATTR_TCPIP_DEVICE_NAME, "inst0" },
            { iSocket, VI_ATTR_RSRC_CLASS, "SOCKET" },
            { iSocket, VI_ATTR_RSRC_NAME, s_pszSocket },
            { iSocket, VI_ATTR_TCPIP_HOSTNAME, "sensor-a.lan" },
        };
        for (const auto& cRow : cTexts) {
            QCOMPARE(m_cApi.getAttribute(cRow.iSession, cRow.iAttribute, szText), VI_SUCCESS);
            QCOMPARE(QString(szText), QString(cRow.pszText));
        }
        QCOMPARE(m_cApi.getAttribute(iSocket, VI_ATTR_TCPIP_PORT, &iValue), VI_SUCCESS);
        QCOMPARE(iValue, ViUInt16(5025));

        // Attributes of another interface are not there; interface facts are read-only.
        QCOMPARE(m_cApi.getAttribute(iUsb, VI_ATTR_TCPIP_HOSTNAME, szText), VI_ERROR_NSUP_ATTR);
        QCOMPARE(m_cApi.getAttribute(iLan, VI_ATTR_USB_SERIAL_NUM, szText), VI_ERROR_NSUP_ATTR);
        QCOMPARE(m_cApi.getAttribute(iUsb, 0x3FFF7777u, szText), VI_ERROR_NSUP_ATTR);
        QCOMPARE(setAttr(iUsb, VI_ATTR_INTF_TYPE, VI_INTF_TCPIP), VI_ERROR_ATTR_READONLY);
        QCOMPARE(setAttr(iLan, VI_ATTR_TCPIP_HOSTNAME, 0), VI_ERROR_ATTR_READONLY);
        // Whether the attribute exists is decided before whether it can be written, so the USB
        // session answers differently from the LAN one above.
        QCOMPARE(setAttr(iUsb, VI_ATTR_TCPIP_HOSTNAME, 0), VI_ERROR_NSUP_ATTR);
    }

    void setBufSetsTheBufferSizes()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.setBuf(iSession, VI_WRITE_BUF, 2048), VI_SUCCESS);
        QCOMPARE(m_cApi.setBuf(iSession, VI_READ_BUF, 8192), VI_SUCCESS);
        QCOMPARE(m_cApi.setBuf(iSession, 0x100, 8192), VI_ERROR_INV_MASK);
        ViUInt32 iSize = 0;
        QCOMPARE(m_cApi.getAttribute(iSession, VI_ATTR_WR_BUF_SIZE, &iSize), VI_SUCCESS);
        QCOMPARE(iSize, ViUInt32(2048));
        QCOMPARE(m_cApi.getAttribute(iSession, VI_ATTR_RD_BUF_SIZE, &iSize), VI_SUCCESS);
        QCOMPARE(iSize, ViUInt32(8192));
        QVERIFY(m_cApi.reply(QString("state ") + s_pszUsb).contains("rd_buf=8192 wr_buf=2048"));
    }

    void asynchronousReadCompletesThroughAnEvent()
    {
        const ViSession iSession = openSession(s_pszUsb);
        ViEventType iType = 0;
        ViEvent iEvent = VI_NULL;
        // Waiting for an event type that is not enabled is an error of its own; the same wait
        // after enabling gives a time-out instead.
        QCOMPARE(m_cApi.waitOnEvent(iSession, VI_EVENT_IO_COMPLETION, 2000, &iType, &iEvent), VI_ERROR_NENABLED);
        QCOMPARE(m_cApi.enableEvent(iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE, VI_NULL), VI_SUCCESS);
        QCOMPARE(m_cApi.enableEvent(iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE, VI_NULL), VI_SUCCESS_EVENT_EN);
        QCOMPARE(m_cApi.enableEvent(iSession, VI_EVENT_IO_COMPLETION, VI_HNDLR, VI_NULL), VI_ERROR_HNDLR_NINSTALLED);
        QCOMPARE(m_cApi.waitOnEvent(iSession, VI_EVENT_IO_COMPLETION, 2000, &iType, &iEvent), VI_ERROR_TMO);

        QCOMPARE(m_cApi.writeBytes(iSession, "*OPT?"), VI_SUCCESS);
        ViByte cBuffer[4] = {};
        ViJobId iFirst = 0;
        ViJobId iSecond = 0;
        // The two jobs take the answer K1,K2 in order: three bytes first, then one more into the
        // last place of the buffer. cBuffer must outlive both jobs.
        QCOMPARE(m_cApi.readAsync(iSession, cBuffer, 3, &iFirst), VI_SUCCESS);
        QCOMPARE(m_cApi.readAsync(iSession, cBuffer + 3, 1, &iSecond), VI_SUCCESS);
        QVERIFY(iFirst != iSecond);
        QCOMPARE(m_cApi.waitOnEvent(iSession, VI_EVENT_IO_COMPLETION, 2000, &iType, &iEvent), VI_SUCCESS_QUEUE_NEMPTY);
        QCOMPARE(iType, VI_EVENT_IO_COMPLETION);
        // Each variable has the exact width of its attribute, because the call writes through an
        // untyped pointer.
        ViUInt64 lCount = 0;
        ViStatus iStatus = VI_SUCCESS;
        ViJobId iJob = 0;
        QCOMPARE(m_cApi.getAttribute(iEvent, VI_ATTR_RET_COUNT_64, &lCount), VI_SUCCESS);
        QCOMPARE(m_cApi.getAttribute(iEvent, VI_ATTR_STATUS, &iStatus), VI_SUCCESS);
        QCOMPARE(m_cApi.getAttribute(iEvent, VI_ATTR_JOB_ID, &iJob), VI_SUCCESS);
        QCOMPARE(lCount, ViUInt64(3));
        QCOMPARE(iStatus, VI_SUCCESS_MAX_CNT);
        QCOMPARE(iJob, iFirst);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(cBuffer), 4), QByteArray("K1,K"));
        QCOMPARE(m_cApi.close(iEvent), VI_SUCCESS);
        QCOMPARE(m_cApi.close(iEvent), VI_ERROR_INV_OBJECT);
        // With no place for a handle the event is still taken off the queue and nothing is left to
        // close, as events=0 confirms. Plain success means the queue is now empty.
        QCOMPARE(m_cApi.waitOnEvent(iSession, VI_ALL_ENABLED_EVENTS, 2000, &iType, nullptr), VI_SUCCESS);
        QCOMPARE(m_cApi.reply("state").contains("events=0"), true);

        QCOMPARE(m_cApi.disableEvent(iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE), VI_SUCCESS);
        QCOMPARE(m_cApi.disableEvent(iSession, VI_EVENT_IO_COMPLETION, VI_QUEUE), VI_SUCCESS_EVENT_DIS);
    }

    void closedSessionIsInvalid()
    {
        const ViSession iSession = openSession(s_pszUsb);
        QCOMPARE(m_cApi.close(iSession), VI_SUCCESS);
        QCOMPARE(m_cApi.writeBytes(iSession, "*CLS"), VI_ERROR_INV_OBJECT);
        ViUInt32 iValue = 0;
        QCOMPARE(m_cApi.getAttribute(iSession, VI_ATTR_TMO_VALUE, &iValue), VI_ERROR_INV_OBJECT);
        QCOMPARE(m_cApi.setAttribute(VI_NULL, VI_ATTR_TMO_VALUE, 1000), VI_ERROR_INV_OBJECT);
    }

    void sessionsWorkFromManyThreadsAtOnce()
    {
        // Each worker queries its own instrument; others open, search and close
        // sessions on a shared one meanwhile.
        constexpr int iWorkers = 6;
        // A second definition adds to the instruments already there, which is why the searches
        // below expect the six new USB names plus the first one.
        QString sDefine = "define\n";
        for (int i = 0; i < iWorkers; ++i)
            sDefine += QString("[USB0::0x1D7E::0x0200::%1::INSTR]\nidn = VALDMARK,ZRM8S,%1,1.0\n").arg(500 + i);
        QCOMPARE(m_cApi.reply(sDefine), QString());

        // The check macros only return from the function they stand in and are not meant for
        // worker threads, so failures are counted here and compared after the join.
        std::atomic<int> iFailures{0};
        std::vector<std::thread> cThreads;
        for (int i = 0; i < iWorkers; ++i) {
            // i is captured by value because the loop goes on changing it; the references stay
            // good since all threads are joined before the slot ends.
            cThreads.emplace_back([&, i] {
                ViSession iSession = VI_NULL;
                const QByteArray cName = QString("USB0::0x1D7E::0x0200::%1::INSTR").arg(500 + i).toLatin1();
                if (m_cApi.open(m_iRm, cName.constData(), VI_NO_LOCK, 0, &iSession) != VI_SUCCESS) {
                    ++iFailures;
                    return;
                }
                const QByteArray cExpected = QString("VALDMARK,ZRM8S,%1,1.0\n").arg(500 + i).toLatin1();
                for (int k = 0; k < 300; ++k) {
                    if (m_cApi.query(iSession, "*IDN?") != cExpected)
                        ++iFailures;
                }
                m_cApi.close(iSession);
            });
        }
        for (int i = 0; i < 2; ++i) {
            cThreads.emplace_back([&] {
                for (int k = 0; k < 300; ++k) {
                    ViSession iSession = VI_NULL;
                    ViFindList iList = VI_NULL;
                    ViUInt32 iCount = 0;
                    char szName[VI_FIND_BUFLEN];
                    // The chain stops at the first failure, so iList or iSession may still be
                    // VI_NULL at the close calls, which only warn about that. Seven USB names are
                    // expected, six workers and one from the fixture definition.
                    if (m_cApi.open(m_iRm, s_pszLan, VI_NO_LOCK, 0, &iSession) != VI_SUCCESS
                        || m_cApi.writeBytes(iSession, "*CLS") != VI_SUCCESS
                        || m_cApi.findRsrc(m_iRm, "USB?*", &iList, &iCount, szName) != VI_SUCCESS || iCount != iWorkers + 1)
                        ++iFailures;
                    m_cApi.close(iList);
                    m_cApi.close(iSession);
                }
            });
        }
        // Joining comes first, since the counters are final only then and a std::thread destroyed
        // while joinable ends the program.
        for (std::thread& cThread : cThreads)
            cThread.join();
        QCOMPARE(iFailures.load(), 0);
        // Two threads write *CLS 300 times each, and no write may be lost.
        QCOMPARE(m_cApi.transcript(s_pszLan).size(), 600);
        const QString sState = m_cApi.reply("state");
        QVERIFY2(sState.contains("sessions=0\nfind_lists=0"), qPrintable(sState));
    }
};

QTEST_GUILESS_MAIN(TestSimVisaSession)
#include "tst_simvisa_session.moc"
