/*
 * Checks how the driver lists simulated sensors, reports plugging and decides when the library
 * driver is open. Sensors come and go through the fixture, and a callback passes notifications to
 * the tests through a semaphore. An installed callback and an open session each keep the library
 * driver open; it closes when neither is left, while listing and hub calls open it just for the
 * call. There is no init() here, so each test plugs what it needs.
 */
#include "DriverTest.h"

#include <QSemaphore>
#include <QtTest>

namespace {

// Counts notifications, so a test can wait for one with a time limit instead of polling.
QSemaphore s_cChanges;
quintptr s_iSeenContext = 0;

void onDeviceChanged(quintptr iContext)
{
    // Stored before release(), so a test that has acquired the semaphore sees the context of that
    // call.
    s_iSeenContext = iContext;
    s_cChanges.release();
}

// Returns the count, or 999 when the call fails. A failure thus shows up in the caller's
// comparison, since QCOMPARE cannot be used in a function that returns a value.
quint32 sensorCount()
{
    quint32 iCount = 999;
    if (vkzrmz_GetSensorCount(0, &iCount) != 0)
        return 999;
    return iCount;
}

} // namespace

// Listing the sensors of the simulated bus and the device-change notification.
class TestSensorList : public CDriverTest
{
    Q_OBJECT

private slots:
    // Runs after every test function, also one that stopped at a failed check. The callback goes
    // first, so that unplugging does not notify a receiver left over from the test.
    void cleanup()
    {
        vkzrmz_status_setDeviceChangedCallback(nullptr, 0);
        m_pFixture->cleanup();
    }

    void countFollowsHotPlugAndLeavesTheDriverClosed()
    {
        // Counts are taken relative to this value, so sensors that are already listed do not
        // disturb the test.
        const quint32 iBefore = sensorCount();
        m_pFixture->plug();
        m_pFixture->plug();
        QCOMPARE(sensorCount(), iBefore + 2);
        quint16 bOpen = 1;
        QCOMPARE(vkzrmz_status_driverOpenState(&bOpen), 0);
        QCOMPARE(bOpen, quint16(0));

        char szName[128] = {}, szType[128] = {}, szSerial[128] = {};
        QStringList cSerials;
        // Sensor indexes start at 1 and run up to the count; 0 and count + 1 are refused below.
        for (qint32 i = 1; i <= qint32(iBefore + 2); ++i) {
            QCOMPARE(vkzrmz_GetSensorInfo(0, i, szName, szType, szSerial), 0);
            cSerials << QString(szSerial);
        }
        cSerials.removeDuplicates();
        // Duplicates were removed first, so an unchanged size means that every serial number is
        // unique.
        QCOMPARE(cSerials.size(), int(iBefore + 2));
        QVERIFY(!cSerials.contains(QString()));
        QCOMPARE(vkzrmz_GetSensorInfo(0, qint32(iBefore + 3), szName, szType, szSerial), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_GetSensorInfo(0, 0, szName, nullptr, nullptr), VKZRMZ_ERROR_PARAMETER2);

        // Unplugged sensors leave the list.
        m_pFixture->cleanup();
        QCOMPARE(sensorCount(), iBefore);
    }

    void deviceChangeReachesTheReceiver()
    {
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(onDeviceChanged, 42), 0);
        quint16 bOpen = 0;
        vkzrmz_status_driverOpenState(&bOpen);
        // Installing the callback opens the library driver even though no session exists.
        QCOMPARE(bOpen, quint16(1));
        // Drops notifications counted earlier, so the next acquire can succeed only through a new
        // one.
        s_cChanges.acquire(s_cChanges.available());
        m_pFixture->plug();
        QVERIFY(s_cChanges.tryAcquire(1, 5000));
        QCOMPARE(s_iSeenContext, quintptr(42));

        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(nullptr, 0), 0);
        vkzrmz_status_driverOpenState(&bOpen);
        QCOMPARE(bOpen, quint16(0));
    }

    void removingTheCallbackKeepsAnOpenSessionsDriver()
    {
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(onDeviceChanged, 1), 0);
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(nullptr, 0), 0);
        quint16 bOpen = 0;
        vkzrmz_status_driverOpenState(&bOpen);
        // The session still needs the library driver, so removing the callback must not close it.
        QCOMPARE(bOpen, quint16(1));
    }

    // Closing the last session must not close the library driver under an
    // installed callback: that would end the notifications.
    void closingTheLastSessionKeepsTheCallbacksDriver()
    {
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(onDeviceChanged, 7), 0);
        const std::string sName = m_pFixture->plug();
        quint32 iSession = 0;
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(vkzrmz_close(qint32(iSession)), 0);
        QCOMPARE(driverOpen(), quint16(1));
        // Closing session 0 returns 0 as well and leaves the callback's driver open.
        QCOMPARE(vkzrmz_close(0), 0);
        QCOMPARE(driverOpen(), quint16(1));

        s_cChanges.acquire(s_cChanges.available());
        m_pFixture->plug();
        QVERIFY(s_cChanges.tryAcquire(1, 5000));
        QCOMPARE(s_iSeenContext, quintptr(7));
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(nullptr, 0), 0);
        QCOMPARE(driverOpen(), quint16(0));
    }

    // The information calls read the last listing until the last session
    // closes; then they list the sensors again.
    void lastSessionCloseFreesTheList()
    {
        const std::string sFirst = m_pFixture->plug();
        const quint32 iCount = sensorCount();
        // Plugged after the listing, so index iCount + 1 is unknown to it. With no other sensors,
        // iCount is 1 and index 2 is refused until both sessions are closed; the next call then
        // lists again and finds it.
        const std::string sSecond = m_pFixture->plug();
        quint32 iFirst = 0, iSecond = 0;
        QCOMPARE(m_pFixture->open(sFirst, &iFirst), 0);
        QCOMPARE(m_pFixture->open(sSecond, &iSecond), 0);
        char szSerial[128] = {};
        QCOMPARE(vkzrmz_GetSensorInfo(0, qint32(iCount + 1), nullptr, nullptr, szSerial), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_close(qint32(iFirst)), 0);
        QCOMPARE(vkzrmz_GetSensorInfo(0, qint32(iCount + 1), nullptr, nullptr, szSerial), VKZRMZ_ERROR_PARAMETER2);
        QCOMPARE(vkzrmz_close(qint32(iSecond)), 0);
        QCOMPARE(vkzrmz_GetSensorInfo(0, qint32(iCount + 1), nullptr, nullptr, szSerial), 0);
        QVERIFY(szSerial[0] != '\0');
        QCOMPARE(driverOpen(), quint16(0));
    }

    // VkZrmLib answers the hub calls with its first-parameter error here; the
    // calls clear their outputs and open the library driver only for the call.
    void hubCallsPassTheLibrarysAnswerOn()
    {
        quint32 iPresent = 7;
        QCOMPARE(vkzrmz_GetDeviceStatusZ5(0, &iPresent), s_iHubAnswer);
        QCOMPARE(iPresent, 0u);
        QCOMPARE(driverOpen(), quint16(0));

        char szName[128] = "x", szType[128] = "x", szSerial[128] = "x";
        // The outputs start with wrong values, so the checks show that they are cleared even
        // though the call fails.
        quint16 bPresent = 7;
        QCOMPARE(vkzrmz_GetDeviceInfoZ5(0, 1, szName, szType, szSerial, &bPresent), s_iHubAnswer);
        QCOMPARE(QString(szName) + szType + szSerial, QString());
        QCOMPARE(bPresent, quint16(0));
        QCOMPARE(vkzrmz_GetDeviceInfoZ5(0, 1, nullptr, nullptr, nullptr, nullptr), s_iHubAnswer);
        QCOMPARE(driverOpen(), quint16(0));

        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(onDeviceChanged, 0), 0);
        QCOMPARE(vkzrmz_GetDeviceStatusZ5(0, &iPresent), s_iHubAnswer);
        // With a callback installed, the hub call finds the library driver open and leaves it
        // open.
        QCOMPARE(driverOpen(), quint16(1));
    }

    void hubSessionPorts_data()
    {
        QTest::addColumn<quint32>("iPort");
        QTest::addColumn<qint32>("iStatus");
        // Ports 0 to 3 and the letters A to D in either case are accepted and get as far as the
        // library's answer.
        for (quint32 iPort : { 0u, 3u, quint32('A'), quint32('b'), quint32('D') })
            QTest::addRow("port %u", iPort) << iPort << s_iHubAnswer;
        // These lie just outside the accepted values: @ comes right before A. 0x141 has the low
        // byte of A, so a port cut to eight bits would be accepted by mistake.
        for (quint32 iPort : { 4u, 5u, quint32('E'), quint32('e'), quint32('@'), 0x141u })
            QTest::addRow("port %u", iPort) << iPort << VKZRMZ_LIBRARY_INVALID_RESOURCE;
    }

    void hubSessionPorts()
    {
        QFETCH(quint32, iPort);
        QFETCH(qint32, iStatus);
        quint32 iSession = 9;
        QCOMPARE(vkzrmz_initZ5(iPort, 1, 0, &iSession), iStatus);
        QCOMPARE(iSession, 0u);
        // A failed open must leave no session behind, besides clearing the returned number.
        QCOMPARE(OpenSessionCount(), 0);
    }

private:
    // The literal does not fit a positive qint32, so the cast gives the negative status that the
    // calls return.
    static constexpr qint32 s_iHubAnswer = qint32(0xC0000011);

    static quint16 driverOpen()
    {
        // Neither 0 nor 1, so a status call that writes nothing cannot pass for an open or closed
        // driver.
        quint16 bOpen = 2;
        vkzrmz_status_driverOpenState(&bOpen);
        return bOpen;
    }
};

QTEST_GUILESS_MAIN(TestSensorList)
#include "tst_sensorlist.moc"
