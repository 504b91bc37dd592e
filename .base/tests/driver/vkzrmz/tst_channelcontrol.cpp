/*
 * Makes driver calls against a simulated sensor and checks the returned status, the SCPI commands
 * the sensor received, and what landed in the caller's variables or in the channel record. Each
 * test function starts with a fresh sensor opened as session 1 and an empty command list, so a
 * comparison sees only the commands its own calls caused. Settings such as hold, fail-next, info
 * and uptime must be made before the call whose answer they shape. The base class's cleanup() then
 * closes the sessions, unplugs the sensor and resets the timeout, so no test depends on another.
 */
#include "DriverTest.h"

#include <QtTest>

#include <functional>

// The per-channel control and information calls against a simulated sensor.
class TestChannelControl : public CDriverTest
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so rows never share a sensor. plugAndOpen() aborts unless
    // the session number is 1, which is why the tests can write session 1 as a literal.
    void init() { m_sName = m_pFixture->plugAndOpen(); }

    void modeSequencing_data()
    {
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("arrayMode");
        // Mode 1 has no function of its own: it selects the same POWer:AVG as mode 0 and differs
        // only by switching the buffer on, after the function.
        QTest::newRow("buffered average: function first")
            << 1 << 0 << QStringList({ "SENS:FUNC \"POWer:AVG\"", "SENS:POW:AVG:BUFF:STAT ON" }) << 0;
        QTest::newRow("trace: buffer off first")
            << 4 << 0 << QStringList({ "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"XTIMe:POWer\"" }) << 0;
        QTest::newRow("ccdf is an array mode")
            << 6 << 0 << QStringList({ "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"XPOWer:CCDFunction\"" }) << 1;
        QTest::newRow("pdf is an array mode")
            << 7 << 0 << QStringList({ "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"XPOWer:PDFunction\"" }) << 1;
        // The function list in the command table has no entry with value 5, so the second command
        // cannot be built. The first has been sent by then, and the sensor stays with its buffer
        // off.
        QTest::newRow("mode 5: buffer already off when the value check fails")
            << 5 << VKZRMZ_ERROR_INVALID_VALUE << QStringList({ "SENS:POW:AVG:BUFF:STAT OFF" }) << 0;
        QTest::newRow("mode 8") << 8 << VKZRMZ_ERROR_INVALID_VALUE << QStringList({ "SENS:POW:AVG:BUFF:STAT OFF" })
                                << 0;
    }
    void modeSequencing()
    {
        QFETCH(qint32, mode);
        QFETCH(qint32, status);
        QFETCH(QStringList, sent);
        QFETCH(int, arrayMode);
        // Starts the flag at the opposite of the expected value, so a call that leaves it alone
        // fails. For modes 5 and 8 it starts at 1 and must end at 0: the flag is rewritten even
        // when the call returns an error.
        channelRecord(1, 1)->bArrayMode = quint16(1 - arrayMode);
        QCOMPARE(vkzrmz_chan_mode(1, 1, mode), status);
        QCOMPARE(sensors().commands(m_sName), sent);
        QCOMPARE(int(channelRecord(1, 1)->bArrayMode), arrayMode);
    }

    void modeChecksStatusOnlyAfterBothWrites()
    {
        // The sensor answers the first of the two writes with an error. The function command must
        // still go out, and only then does the call report the instrument error.
        sensors().set(m_sName, "fail-next=SENS:POW:AVG:BUFF:STAT,0x86");
        QCOMPARE(vkzrmz_chan_mode(1, 1, 0), VKZRMZ_ERROR_INSTRUMENT_ERROR);
        QCOMPARE(sensors().commands(m_sName),
                 QStringList({ "SENS:POW:AVG:BUFF:STAT OFF", "SENS:FUNC \"POWer:AVG\"" }));
    }

    void modeStopsAtAFailedFirstWrite()
    {
        // Shortens the wait for the receipt that is held back below; the fixture's cleanup() sets
        // 25000 again.
        vkzrmz_setTimeout(100);
        // A missing receipt, unlike one that carries an error, ends the sequence: the function
        // command is never sent.
        sensors().set(m_sName, "hold=SENS:POW:AVG:BUFF:STAT");
        QCOMPARE(vkzrmz_chan_mode(1, 1, 3), VKZRMZ_ERROR_TIMEOUT);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:POW:AVG:BUFF:STAT OFF" }));
    }

    void badSessionOrChannel_data()
    {
        QTest::addColumn<qint32>("session");
        QTest::addColumn<qint32>("channel");
        QTest::newRow("session not open") << 2 << 1;
        QTest::newRow("session 0") << 0 << 1;
        // Session 1 is open here, but its only sensor is on channel 1.
        QTest::newRow("channel without sensor") << 1 << 2;
        QTest::newRow("channel 33") << 1 << 33;
    }
    void badSessionOrChannel()
    {
        QFETCH(qint32, session);
        QFETCH(qint32, channel);
        char szBuffer[16] = {};
        // Both outputs start at 7, a value the checks below expect to find again, so a refused
        // call that still writes its output is noticed.
        quint16 bFlag = 7;
        quint32 iCount = 7;
        // All the calls run before the first status is checked. A bad session gives the same
        // status as a bad channel, so callers cannot tell the two apart by it.
        const qint32 aiStatus[] = {
            vkzrmz_chan_mode(session, channel, 0),
            vkzrmz_chan_initiate(session, channel),
            vkzrmz_chan_setSamplingFrequency(session, channel, 1),
            vkzrmz_chan_zero(session, channel),
            vkzrmz_chan_isZeroComplete(session, channel, &bFlag),
            vkzrmz_chan_selfTest(session, channel, szBuffer, sizeof(szBuffer)),
            vkzrmz_chan_info(session, channel, "Serial", sizeof(szBuffer), szBuffer),
            vkzrmz_chan_infoHeader(session, channel, 0, sizeof(szBuffer), szBuffer),
            vkzrmz_chan_infosCount(session, channel, &iCount),
        };
        for (qint32 iStatus : aiStatus)
            QCOMPARE(iStatus, VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(bFlag, quint16(7));
        QCOMPARE(iCount, 7u);
        // The sensor of session 1 must not notice calls that were refused.
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void measEnabledArmsThePulseAnalysis()
    {
        // The argument is not a plain 0 or 1: 0x100 arms the analysis too, and 0 disarms it.
        QCOMPARE(vkzrmz_scope_meas_setMeasEnabled(1, 1, 0x100), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:TRAC:MEAS:STAT ON", "SENS:TRAC:MEAS:AUTO ON" }));
        CChannelRecord* pChannel = channelRecord(1, 1);
        QCOMPARE(pChannel->bTraceMeasArmed, quint16(1));
        // The sampling period is the highest pulse row the simulated sensor has.
        QCOMPARE(pChannel->iLastTraceMeasParameter, 26u);
        // Without this the list would still hold the two ON commands.
        sensors().clear(m_sName);
        QCOMPARE(vkzrmz_scope_meas_setMeasEnabled(1, 1, 0), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SENS:TRAC:MEAS:STAT OFF", "SENS:TRAC:MEAS:AUTO OFF" }));
        QCOMPARE(pChannel->bTraceMeasArmed, quint16(0));
        QCOMPARE(pChannel->iLastTraceMeasParameter, 0u);
        QCOMPARE(vkzrmz_scope_meas_setMeasEnabled(1, 2, 1), VKZRMZ_ERROR_PARAMETER2);
    }

    // Value 3 is in the command table's zeroing list as ONCE, yet this call refuses it before
    // anything is sent. Value 5 is accepted and goes out under its list name, UFR.
    void zeroAdvancedRefusesOtherModes()
    {
        QCOMPARE(vkzrmz_chan_zeroAdvanced(1, 1, 3), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_chan_zeroAdvanced(1, 1, 6), VKZRMZ_ERROR_PARAMETER2);
        QVERIFY(sensors().commands(m_sName).isEmpty());
        QCOMPARE(vkzrmz_chan_zeroAdvanced(1, 1, 5), 0);
        QCOMPARE(sensors().commands(m_sName), QStringList({ "CAL:ZERO:AUTO UFR" }));
    }

    void zeroingCompletesWithTheReceipt()
    {
        // Keeps the receipt back so that the state between start and end of zeroing can be seen;
        // chan_zero must return 0 without waiting for it.
        sensors().set(m_sName, "hold=CAL:ZERO:AUTO");
        QCOMPARE(vkzrmz_chan_zero(1, 1), 0);
        // 7 is neither answer, so the 0 checked below must have been written by the call.
        quint16 bComplete = 7;
        QCOMPARE(vkzrmz_chan_isZeroComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(0));
        // The receipt is sent here, and the very next query must already report completion.
        sensors().release(m_sName);
        QCOMPARE(vkzrmz_chan_isZeroComplete(1, 1, &bComplete), 0);
        QCOMPARE(bComplete, quint16(1));
        // A null output pointer is accepted and still gives status 0.
        QCOMPARE(vkzrmz_chan_isZeroComplete(1, 1, nullptr), 0);
    }

    void selfTestCutsToTheCallersBuffer()
    {
        // Filled without a terminator, so the one that ends "Self " must come from the call: five
        // characters plus the terminator fill the six bytes. The cut is not reported, as the
        // status stays 0.
        char szReport[6] = { 'x', 'x', 'x', 'x', 'x', 'x' };
        QCOMPARE(vkzrmz_chan_selfTest(1, 1, szReport, sizeof(szReport)), 0);
        QCOMPARE(QByteArray(szReport), QByteArray("Self "));
        // Without a buffer: the size the report needs.
        QCOMPARE(vkzrmz_chan_selfTest(1, 1, nullptr, 0), qint32(sizeof("Self test passed")));
        // Asking for the size is no shortcut: it runs the self test on the sensor a second time.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "TEST:SENS?", "TEST:SENS?" }));
    }

    void infoSizeRules_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("key in another case") << QByteArray("serial") << 16 << 0 << QByteArray("100123");
        // The status is 0 when the value fits, else the size it needs with its terminator.
        // "100123" needs 6 + 1 = 7 bytes, so size 7 fits, while size 6 keeps "10012" and returns
        // 7.
        QTest::newRow("exact fit") << QByteArray("Serial") << 7 << 0 << QByteArray("100123");
        QTest::newRow("one short: cut and terminated") << QByteArray("Serial") << 6 << 7 << QByteArray("10012");
        QTest::newRow("size 1 writes only the terminator") << QByteArray("Serial") << 1 << 7 << QByteArray("");
        QTest::newRow("size 0 writes nothing") << QByteArray("Serial") << 0 << 7 << QByteArray("untouched");
        QTest::newRow("key with a blank") << QByteArray("stock number") << 32 << 0 << QByteArray("1234.5678.02");
        // The same rule for the whole text: 12 characters and the terminator fill size 13, and the
        // 180 returned is the size that the full text needs.
        QTest::newRow("empty key: the whole text, cut") << QByteArray("") << 13 << 180
                                                        << QByteArray("Manufacturer");
        QTest::newRow("key not in the list") << QByteArray("Colour") << 16 << VKZRMZ_ERROR_PARAMETER2
                                             << QByteArray("untouched");
        QTest::newRow("listed key the sensor lacks") << QByteArray("Coupling") << 16 << VKZRMZ_ERROR_PARAMETER2
                                                     << QByteArray("untouched");
        QTest::newRow("negative size") << QByteArray("Serial") << -1 << VKZRMZ_ERROR_PARAMETER4
                                       << QByteArray("untouched");
    }
    void infoSizeRules()
    {
        QFETCH(QByteArray, key);
        QFETCH(qint32, size);
        QFETCH(qint32, status);
        QFETCH(QByteArray, written);
        // The prefill shows whether a call wrote at all, which tells size 0 from size 1. No row
        // may pass a size above these 32 bytes.
        char szBuffer[32] = "untouched";
        QCOMPARE(vkzrmz_chan_info(1, 1, key.constData(), size, szBuffer), status);
        QCOMPARE(QByteArray(szBuffer), written);
    }

    // A null key is not the same as an empty one, which asks for the whole text; it is refused
    // before any query is sent.
    void infoRefusesANullKey()
    {
        char szBuffer[8] = {};
        QCOMPARE(vkzrmz_chan_info(1, 1, nullptr, sizeof(szBuffer), szBuffer), VKZRMZ_ERROR_PARAMETER2);
        QVERIFY(sensors().commands(m_sName).isEmpty());
    }

    void uptimeAsksForItsEntryAlone()
    {
        sensors().set(m_sName, "uptime=7201");
        char szBuffer[16] = {};
        QCOMPARE(vkzrmz_chan_info(1, 1, "UPTIME", sizeof(szBuffer), szBuffer), 0);
        QCOMPARE(QByteArray(szBuffer), QByteArray("7201"));
        // The entry's name goes into the query, in contrast to the plain SYST:INFO? that fetches
        // the whole text.
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SYST:INFO? \"UPTIME\"" }));
    }

    void infoHeaderLines_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<qint32>("index");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<QByteArray>("written");
        // The doubled backslash puts a backslash and an n into the setting; the expected lines
        // show that the sensor sends a line feed for the pair.
        const QByteArray cInfo("Type:ZRM-Z11\\nSerial:42\\nLast:x");
        QTest::newRow("first line whole") << cInfo << 0 << 32 << 0 << QByteArray("Type:ZRM-Z11");
        QTest::newRow("middle line") << cInfo << 1 << 32 << 0 << QByteArray("Serial:42");
        QTest::newRow("last line without line feed") << cInfo << 2 << 32 << 0 << QByteArray("Last:x");
        // "Type:ZRM-Z11" has 12 characters, so 13 is returned as the size needed, and size 5 keeps
        // four of them.
        QTest::newRow("cut line") << cInfo << 0 << 5 << 13 << QByteArray("Type");
        QTest::newRow("past the last line") << cInfo << 3 << 32 << VKZRMZ_ERROR_PARAMETER3
                                            << QByteArray("untouched");
        QTest::newRow("negative index") << cInfo << -1 << 32 << VKZRMZ_ERROR_PARAMETER3 << QByteArray("untouched");
        QTest::newRow("negative size") << cInfo << 0 << -1 << VKZRMZ_ERROR_PARAMETER4 << QByteArray("untouched");
        // A text that ends in a line feed has one more, empty line: index 1 is valid here rather
        // than past the end.
        QTest::newRow("empty line after the last line feed")
            << QByteArray("Type:ZRM-Z11\\n") << 1 << 32 << 0 << QByteArray("");
    }
    void infoHeaderLines()
    {
        QFETCH(QByteArray, info);
        QFETCH(qint32, index);
        QFETCH(qint32, size);
        QFETCH(qint32, status);
        QFETCH(QByteArray, written);
        sensors().set(m_sName, "info=" + info.toStdString());
        char szBuffer[32] = "untouched";
        QCOMPARE(vkzrmz_chan_infoHeader(1, 1, index, size, szBuffer), status);
        QCOMPARE(QByteArray(szBuffer), written);
    }

    // The count is of line feeds, not of lines. "A:1", "B:2" and an unended "C:3" give 2, although
    // infoHeader still reads such a last line at index 2.
    void infosCountCountsLineFeeds_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<quint32>("count");
        QTest::newRow("every line ended") << QByteArray("A:1\\nB:2\\nC:3\\n") << 3u;
        QTest::newRow("last line without line feed") << QByteArray("A:1\\nB:2\\nC:3") << 2u;
        QTest::newRow("one line, unended") << QByteArray("A:1") << 0u;
    }
    void infosCountCountsLineFeeds()
    {
        QFETCH(QByteArray, info);
        QFETCH(quint32, count);
        sensors().set(m_sName, "info=" + info.toStdString());
        // Starts at a value no row expects, so that even a count of 0 has to be written.
        quint32 iCount = 99;
        QCOMPARE(vkzrmz_chan_infosCount(1, 1, &iCount), 0);
        QCOMPARE(iCount, count);
    }

    void longInfoIsAskedAgainWithTheSizeNeeded()
    {
        // The text comes to 4 + 3000 + 1 + 8 = 3013 characters, which the 4096 bytes below hold
        // whole, hence status 0. The two equal queries are the first read and its repetition.
        const std::string sValue(3000, 'v');
        sensors().set(m_sName, "info=Big:" + sValue + "\\nSerial:9");
        std::vector<char> cBuffer(4096, 'x');
        QCOMPARE(vkzrmz_chan_info(1, 1, "", qint32(cBuffer.size()), cBuffer.data()), 0);
        QCOMPARE(QByteArray(cBuffer.data()), QByteArray::fromStdString("Big:" + sValue + "\nSerial:9"));
        QCOMPARE(sensors().commands(m_sName), QStringList({ "SYST:INFO?", "SYST:INFO?" }));
    }
};

QTEST_GUILESS_MAIN(TestChannelControl)
#include "tst_channelcontrol.moc"
