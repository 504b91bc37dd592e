// The firmware update, network settings and calibration data block of the
// simulated power sensors: the verdict after the transfer's own error check,
// the reboot on the simulated clock, string data and blocks, and the keys.
#include "SimVisaFixture.h"

#include <QtTest>

namespace {

// Has to match the section header in s_pszInstruments character for character, because the tests
// use it to open sessions, set keys and read state.
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

// With these times a taken image puts the sensor away from about 1000 ms to 3000 ms after the
// transfer. The tests step 1500 ms and then 2000 ms, so they look once inside that window and once
// about 500 ms past its end. Change the times and the steps together.
const char* const s_pszInstruments = "define\n"
                                     "[USB0::0x1D7E::0x0138::100937::INSTR]\n"
                                     "model = sensor\n"
                                     "idn = VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"
                                     "fwup.flash = 1000\n"
                                     "fwup.reboot = 2000\n";

} // namespace

class TestSimVisaFirmware : public SimVisaFixture
{
    Q_OBJECT

public:
    TestSimVisaFirmware()
        : SimVisaFixture(s_pszInstruments)
    {
    }

private:
    // An empty reply means the key was accepted. QCOMPARE returns only from this helper on a
    // mismatch, so the calling test records the failure but runs on.
    void setKey(const QString& sAssignment)
    {
        QCOMPARE(m_cApi.reply(QStringLiteral("set %1 %2").arg(QLatin1String(s_pszSensor), sAssignment)), QString());
    }
    // Looks for the sensor the way a client would, through a resource search. The count must be
    // exactly 1, so a second instrument with the same two IDs in s_pszInstruments would make this
    // false. The find list is closed only after a successful search.
    bool listed()
    {
        ViFindList iList = VI_NULL;
        ViUInt32 iCount = 0;
        ViChar szDesc[256] = {};
        const ViStatus iStatus = m_cApi.findRsrc(m_iRm, "USB?*::0x1D7E::0x0138::?*", &iList, &iCount, szDesc);
        if (iStatus == VI_SUCCESS)
            m_cApi.close(iList);
        return iStatus == VI_SUCCESS && iCount == 1;
    }

private slots:
    // An empty cVerdict stands for a query that gets no answer. The "no answer" row still expects
    // a reboot: silence about the verdict does not mean that the image was refused.
    void verdicts_data()
    {
        QTest::addColumn<QString>("sAcknowledge");
        QTest::addColumn<QByteArray>("cVerdict");
        QTest::addColumn<bool>("bReboots");
        QTest::newRow("taken") << "0" << QByteArray("0,\"No error\"\n") << true;
        QTest::newRow("rejected") << "-300" << QByteArray("-300,\"Firmware image rejected\"\n") << false;
        QTest::newRow("no answer") << "none" << QByteArray() << true;
    }
    void verdicts()
    {
        QFETCH(QString, sAcknowledge);
        QFETCH(QByteArray, cVerdict);
        QFETCH(bool, bReboots);
        setKey(QStringLiteral("fwup.ack = ") + sAcknowledge);
        const ViSession iSession = openSession(s_pszSensor);
        // The block header reads as one length digit, then 7 bytes: A, B, C, newline, semicolon,
        // D, E. The newline and semicolon inside must count as data and neither end the message
        // nor split it into commands; only the last newline ends it.
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:FWUP #17ABC\n;DE\n"), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "fwup_bytes"), QString("7"));
        // The first error query after the transfer answers "No error" even in the "rejected" row.
        // The verdict comes with the second query, and the third shows that it is delivered only
        // once, so the order of these three queries matters.
        QCOMPARE(m_cApi.query(iSession, ":SYST:ERR?"), QByteArray("0,\"No error\"\n"));
        ViStatus iStatus = VI_SUCCESS;
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?", &iStatus), cVerdict);
        QCOMPARE(iStatus, cVerdict.isEmpty() ? VI_ERROR_TMO : VI_SUCCESS);
        QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("0,\"No error\"\n"));

        // Flashing, then the reboot for a taken image.
        m_cApi.reply("clock advance 1500");
        QCOMPARE(listed(), !bReboots);
        // The session opened before the transfer breaks with the reboot, while the "rejected" row
        // keeps using it undisturbed.
        QCOMPARE(m_cApi.query(iSession, "*IDN?", &iStatus).isEmpty(), bReboots);
        QCOMPARE(iStatus, bReboots ? VI_ERROR_CONN_LOST : VI_SUCCESS);
        ViStatus iOpen = VI_SUCCESS;
        const ViSession iDuring = openSession(s_pszSensor, &iOpen);
        QCOMPARE(iOpen, bReboots ? VI_ERROR_RSRC_NFOUND : VI_SUCCESS);
        m_cApi.close(iDuring);
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "present"), QString(bReboots ? "0" : "1"));

        // Back: new sessions only.
        m_cApi.reply("clock advance 2000");
        QVERIFY(listed());
        const ViSession iAfter = openSession(s_pszSensor);
        QCOMPARE(m_cApi.query(iAfter, "SYST:ERR?"), QByteArray("0,\"No error\"\n"));
        // The old session stays lost even though the sensor is listed again; a client has to open
        // a new one, as iAfter does.
        m_cApi.query(iSession, "*IDN?", &iStatus);
        QCOMPARE(iStatus, bReboots ? VI_ERROR_CONN_LOST : VI_SUCCESS);
    }

    // A sensor whose flashing never ends stays reachable; a time sets it right again.
    void flashingThatNeverEnds()
    {
        setKey(QStringLiteral("fwup.flash = never"));
        const ViSession iSession = openSession(s_pszSensor);
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:FWUP #13abc\n"), VI_SUCCESS);
        // One simulated hour, far beyond the 1000 ms that flashing takes otherwise.
        m_cApi.reply("clock advance 3600000");
        QVERIFY(listed());
        QCOMPARE(m_cApi.query(iSession, "*IDN?"), QByteArray("VALDMARK,ZRM18S,1424.0005K02/100937,16.01.00\n"));
        setKey(QStringLiteral("fwup.flash = 1000"));
        // The new time is tried with a second transfer, which then reboots on the usual schedule:
        // gone after 1500 ms, back after 2000 ms more.
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:FWUP #13abc\n"), VI_SUCCESS);
        m_cApi.reply("clock advance 1500");
        QVERIFY(!listed());
        m_cApi.reply("clock advance 2000");
        QVERIFY(listed());
    }

    void blocksAndChecksums()
    {
        const ViSession iSession = openSession(s_pszSensor);
        // One length digit, 9, then the nine digits "123456789". That is the customary check input
        // for CRC-32, whose standard result is the cbf43926 expected below.
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:FWUP #19123456789\n"), VI_SUCCESS);
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "fwup_blocks"), QString("1"));
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "fwup_crc32"), QString("cbf43926"));
        // Neither a block whose length disagrees nor one without a mark is taken.
        for (const char* pszCommand : { "SYST:FWUP 123", "CAL:USER:DATA #0abc", "CAL:USER:DATA \"abc\"" }) {
            QCOMPARE(m_cApi.writeBytes(iSession, QByteArray(pszCommand) + "\n"), VI_SUCCESS);
            QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("-161,\"Invalid block data\"\n"));
        }
        // Refused transfers are not counted, so the one good block is still the only one.
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "fwup_blocks"), QString("1"));

        QCOMPARE(m_cApi.query(iSession, "CAL:USER:DATA:LENG?"), QByteArray("0\n"));
        // The four data bytes are newline, semicolon, double quote and "#", each with a meaning of
        // its own outside a block. They must come back unchanged, after the "4;" of the length
        // query sent in the same message.
        QCOMPARE(m_cApi.writeBytes(iSession, QByteArray("CAL:USER:DATA #14\n;\"#\n")), VI_SUCCESS);
        QCOMPARE(m_cApi.query(iSession, "CAL:USER:DATA:LENG?;CAL:USER:DATA?"), QByteArray("4;#14\n;\"#\n"));
        // The key replaces the data written by command, so the length goes from 4 to 300.
        setKey("cal.data = pattern:300");
        QCOMPARE(m_cApi.query(iSession, "CAL:USER:DATA:LENG?"), QByteArray("300\n"));
        // Three errors were raised above and each was read, so this state value counts what is
        // still queued, not all that ever happened.
        QCOMPARE(m_cApi.stateValue(s_pszSensor, "errors"), QString("0"));
    }

    void networkSettings()
    {
        const ViSession iSession = openSession(s_pszSensor);
        // Either quote character may enclose a string, and doubling it inside gives one: 'it''s
        // "A"' is stored as it's "A".
        QCOMPARE(m_cApi.writeBytes(iSession, "SYST:SENS:NAME 'it''s \"A\"'; SYST:COMM:NETW:HOST \"h\"; "
                                             "SYST:COMM:NETW:IPAD:MODE static\n"),
                 VI_SUCCESS);
        // The name comes back in double quotes with its inner ones doubled, the host name comes
        // back bare, and "static" is reported in its short form STAT.
        QCOMPARE(m_cApi.query(iSession, "SYST:SENS:NAME?;SYST:COMM:NETW:HOST?;SYST:COMM:NETW:IPAD:MODE?"),
                 QByteArray("\"it's \"\"A\"\"\";h;STAT\n"));
        // A reset leaves the address mode alone: it is still STAT, not a default.
        QCOMPARE(m_cApi.query(iSession, "*RST;SYST:COMM:NETW:IPAD:MODE?;SYST:COMM:NETW:IPAD:SUBN:MASK?"),
                 QByteArray("STAT;255.255.255.0\n"));
        // In turn: a string without quotes, a string whose inner quote is not doubled and so ends
        // early, and a mode name that is not accepted.
        for (const char* pszCommand : { "SYST:SENS:NAME bare", "SYST:COMM:NETW:DOM \"a\"b\"", "SYST:COMM:NETW:IPAD:MODE DHCP" }) {
            QCOMPARE(m_cApi.writeBytes(iSession, QByteArray(pszCommand) + "\n"), VI_SUCCESS);
            QCOMPARE(m_cApi.query(iSession, "SYST:ERR?"), QByteArray("-224,\"Illegal parameter value\"\n"));
        }
        // The refused "bare" has not overwritten the name set at the start.
        QCOMPARE(m_cApi.query(iSession, "SYST:SENS:NAME?"), QByteArray("\"it's \"\"A\"\"\"\n"));
    }

    void keysRefused_data()
    {
        QTest::addColumn<QString>("sAssignment");
        QTest::addColumn<QString>("sError");
        QTest::newRow("verdict") << "fwup.ack = rejected" << "fwup.ack takes an error code or none, not 'rejected'";
        QTest::newRow("flash time") << "fwup.flash = 1.5" << "fwup.flash takes milliseconds or never, not '1.5'";
        QTest::newRow("reboot time") << "fwup.reboot = -1" << "fwup.reboot takes milliseconds, not '-1'";
        // "12" has neither prefix, so it is refused as a form before any size matters. The limit
        // in the message is 64 * 1024 * 1024 bytes.
        QTest::newRow("calibration data") << "cal.data = 12"
                                          << "block data '12' is neither \"bytes:<text>\" nor \"pattern:<size>\" up to 67108864 bytes";
    }
    void keysRefused()
    {
        QFETCH(QString, sAssignment);
        QFETCH(QString, sError);
        QString sReply;
        // control() reports the refusal by returning false and puts the plain message in sReply,
        // so the expected texts carry no prefix.
        QVERIFY(!m_cApi.control(QStringLiteral("set %1 %2").arg(QLatin1String(s_pszSensor), sAssignment), &sReply));
        QCOMPARE(sReply, sError);
    }
};

QTEST_GUILESS_MAIN(TestSimVisaFirmware)
#include "tst_simvisa_firmware.moc"
