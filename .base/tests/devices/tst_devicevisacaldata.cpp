// The calibration data block of a new-generation sensor against the simulated
// VISA library: reading it on the open session, writing it on a session that
// is opened when needed and always closed, and the blocks and lengths refused.
#include "CVisaSensorTest.h"

#include <cstdlib>

namespace {

// Since 7 and 256 share no factor, the bytes run through 256 different values before they repeat,
// so a lost or shifted piece of a block shows in a comparison. Index 36 gives 252, and index 37
// gives 259, cut to 3 by the mask.
QByteArray pattern(int iSize)
{
    QByteArray cData(iSize, '\0');
    for (int i = 0; i < iSize; ++i)
        cData[i] = char((i * 7) & 0xFF);
    return cData;
}

} // namespace

// Tests come in two kinds. Those for reads and refused arguments expect the session to stay open,
// while those where an upload is tried expect it to be closed afterwards, whether the upload
// worked or not.
class TestDeviceVisaCalData : public CVisaSensorTest
{
    Q_OBJECT

private slots:
    void emptyBlockOfLengthZero();
    void refusedReads_data();
    void refusedReads();
    void roundTrip();
    void writeOpensAClosedSessionAndClosesIt();
    void failedUploadCloses();
    void refusedWrites_data();
    void refusedWrites();

private:
    // Connecting itself sends commands and writes log lines. Both records are emptied here, so a
    // later exact comparison sees only what the operation under test did. The result still has to
    // be checked by the caller.
    bool connectUsb(CDeviceVisa& cDevice)
    {
        const bool bConnected = connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937"));
        commands(s_pszUsb);
        m_cLog.take();
        return bConnected;
    }
    // The sensor's block as it holds it.
    QByteArray held()
    {
        // A device of its own does the reading, so the result does not depend on the state the
        // tested device was left in. A failure returns a marker text, which cannot be confused
        // with an empty block: for that one the pointer stays null, the length is 0 and the result
        // equals QByteArray().
        CDeviceVisa cDevice;
        const char* pData = nullptr;
        int nLength = 0;
        if (!connectTo(cDevice, QStringLiteral("ZRM18S"), QStringLiteral("100937")) || !cDevice.readCalData(&pData, nLength))
            return "<not read>";
        const QByteArray cData(pData, nLength);
        // The caller owns the buffer that readCalData hands out and releases it with free.
        // QByteArray has made its own copy by then, and freeing the null pointer of an empty block
        // does nothing.
        std::free(const_cast<char*>(pData));
        cDevice.device_disconnect();
        return cData;
    }
};

void TestDeviceVisaCalData::emptyBlockOfLengthZero()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectUsb(cDevice));
    const char szUntouched[] = "untouched";
    const char* pData = szUntouched;
    // Starts at -1 so that the 0 expected below must have been written by the call. Length 0 is a
    // success: the data query is not sent and the pointer is left alone, so there is nothing to
    // free.
    int nLength = -1;
    QVERIFY(cDevice.readCalData(&pData, nLength));
    QCOMPARE(nLength, 0);
    QCOMPARE(pData, szUntouched);
    QCOMPARE(commands(s_pszUsb), QStringList { "CAL:USER:DATA:LENG?" });
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::readCalData()"));
}

void TestDeviceVisaCalData::refusedReads_data()
{
    QTest::addColumn<QStringList>("cKeys");
    QTest::addColumn<QString>("sError");
    QTest::newRow("no length") << QStringList { "fail viRead = VI_ERROR_TMO times 1" }
                               << "Cannot read length of calibration data block.";
    // 16 MiB are 16 * 1024 * 1024 = 16777216 bytes, so this answer is one byte more. It is refused
    // on the length alone, before a block is requested.
    QTest::newRow("16 MiB and one byte") << QStringList { "answer CAL:USER:DATA:LENG? = 16777217" }
                                         << "Invalid calibration data block length read from sensor.";
    QTest::newRow("negative length") << QStringList { "answer CAL:USER:DATA:LENG? = -5" }
                                     << "Invalid calibration data block length read from sensor.";
    // The first write, the length query, passes and the second, the data request, fails. The
    // stored three bytes are needed, because with length 0 the read would end successfully before
    // its second write.
    QTest::newRow("request fails") << QStringList { "cal.data = bytes:abc", "fail viWrite = VI_ERROR_TMO after 1 times 1" }
                                   << "Cannot request calibration data.";
    QTest::newRow("malformed block") << QStringList { "cal.data = bytes:abc", "malformed = mark" }
                                     << "Calibration data could not be read from the sensor.";
    // The sensor announces 1 byte and then delivers 300. The block may not exceed the announced
    // length, which is the size the caller was promised.
    QTest::newRow("block beyond the length") << QStringList { "answer CAL:USER:DATA:LENG? = 1", "block CAL:USER:DATA? = pattern:300" }
                                             << "Calibration data could not be read from the sensor.";
    // The reverse mismatch: 5 bytes are announced and a well-formed block without content follows.
    // Unlike an announced length of 0, this is an error.
    QTest::newRow("empty block") << QStringList { "answer CAL:USER:DATA:LENG? = 5", "block CAL:USER:DATA? = bytes:" }
                                 << "Empty calibration data block received from sensor.";
}

void TestDeviceVisaCalData::refusedReads()
{
    QFETCH(QStringList, cKeys);
    QFETCH(QString, sError);
    CVisaTestDevice cDevice;
    QVERIFY(connectUsb(cDevice));
    for (const QString& sKey : cKeys)
        set(s_pszUsb, sKey);
    // Both outputs start with values that a refused read has to leave as they are. A caller
    // therefore has nothing to free after a failure, and can try again on the session, which stays
    // open.
    const char* pData = nullptr;
    int nLength = -1;
    QVERIFY(!cDevice.readCalData(&pData, nLength));
    QCOMPARE(m_cLog.take().last(), sError);
    QCOMPARE(pData, nullptr);
    QCOMPARE(nLength, -1);
    QVERIFY(cDevice.CheckConnected());
}

void TestDeviceVisaCalData::roundTrip()
{
    const QByteArray cData = pattern(3000);
    CVisaTestDevice cDevice;
    QVERIFY(connectUsb(cDevice));
    QVERIFY(cDevice.writeCalData(cData.constData(), cData.size()));
    QCOMPARE(cDevice.m_sCurrentMethod, QStringLiteral("CDeviceVisa::writeCalData()"));
    QVERIFY(m_cLog.take().contains(QStringLiteral("Sending 3000 bytes to sensor...")));
    // Closed also when it was open before.
    QVERIFY(!cDevice.CheckConnected());
    // Asks the simulator for its own count of open sessions, so a device that merely forgot its
    // handle without closing it would fail here.
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("sessions")), QStringLiteral("0"));

    // The write has closed the session, and readCalData works on an open one, so the device has to
    // connect again first.
    QVERIFY(connectUsb(cDevice));
    const char* pData = nullptr;
    int nLength = 0;
    QVERIFY(cDevice.readCalData(&pData, nLength));
    QCOMPARE(QByteArray(pData, nLength), cData);
    std::free(const_cast<char*>(pData));
    QCOMPARE(commands(s_pszUsb), (QStringList { "CAL:USER:DATA:LENG?", "CAL:USER:DATA?" }));
}

void TestDeviceVisaCalData::writeOpensAClosedSessionAndClosesIt()
{
    // Only type and serial number are set and no connect is made, so writeCalData has to find and
    // open the sensor from these two.
    CVisaTestDevice cDevice;
    cDevice.SetSensorType(QStringLiteral("ZRM18S"));
    cDevice.SetSensorSerial(QStringLiteral("100937"));
    // Line feed, semicolon, quote and hash sign all have a meaning in command text. They must
    // arrive as plain data, which works only if the receiver goes by the byte count. The explicit
    // 6 keeps the array at these bytes, without a terminating zero.
    const QByteArray cData("\n;\"#12", 6);
    QVERIFY(cDevice.writeCalData(cData.constData(), cData.size()));
    QVERIFY(!cDevice.CheckConnected());
    const auto cWrites = m_cSim.transcript(QLatin1String(s_pszUsb));
    QVERIFY(cWrites.size() >= 4);
    // The fourth write carries the data; the three before it belong to opening the session. In the
    // header "#16" the 1 says that one digit follows, and the 6 is the number of bytes. Ten bytes
    // would need "#210".
    QCOMPARE(cWrites.at(3).second, QByteArray("CAL:USER:DATA #16") + cData);
    QVERIFY(cWrites.at(3).first);
    QCOMPARE(m_cSim.stateValue(QLatin1String(s_pszUsb), QStringLiteral("errors")), QStringLiteral("0"));
    QCOMPARE(held(), cData);
}

void TestDeviceVisaCalData::failedUploadCloses()
{
    CVisaTestDevice cDevice;
    QVERIFY(connectUsb(cDevice));
    set(s_pszUsb, QStringLiteral("fail viWrite = VI_ERROR_TMO"));
    const QByteArray cData = pattern(10);
    QVERIFY(!cDevice.writeCalData(cData.constData(), cData.size()));
    QCOMPARE(m_cLog.take().last(), QStringLiteral("Calibration data upload failed."));
    QVERIFY(!cDevice.CheckConnected());
    set(s_pszUsb, QStringLiteral("fail viWrite = none"));
    // The write failure was set without a count and lasts until it is lifted. Otherwise held()
    // could not send its queries and would return its marker. The empty result shows that none of
    // the ten bytes was stored.
    QCOMPARE(held(), QByteArray());
}

void TestDeviceVisaCalData::refusedWrites_data()
{
    QTest::addColumn<bool>("bData");
    QTest::addColumn<int>("nLength");
    QTest::addColumn<QString>("sError");
    QTest::newRow("no data") << false << 5 << "No calibration data given.";
    QTest::newRow("length 0") << true << 0 << "Invalid calibration data length 0: at least one byte is sent.";
    QTest::newRow("negative length") << true << -1 << "Invalid calibration data length -1: at least one byte is sent.";
}

void TestDeviceVisaCalData::refusedWrites()
{
    QFETCH(bool, bData);
    QFETCH(int, nLength);
    QFETCH(QString, sError);
    CVisaTestDevice cDevice;
    QVERIFY(connectUsb(cDevice));
    // The null pointer comes with a plausible length of 5, and the bad lengths come with real
    // data, so each row has a single reason for being refused.
    QVERIFY(!cDevice.writeCalData(bData ? "abcde" : nullptr, nLength));
    QCOMPARE(m_cLog.take(), QStringList { sError });
    // Arguments are checked before the session is touched: a single log line, no command, and a
    // connection that stays open. This differs from a failed upload, which closes it.
    QCOMPARE(commands(s_pszUsb), QStringList());
    QVERIFY(cDevice.CheckConnected());
}

// The main function runs without a GUI. The test class is declared in this source file, so the
// generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestDeviceVisaCalData)
#include "tst_devicevisacaldata.moc"
