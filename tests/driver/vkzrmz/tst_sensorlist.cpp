/*
 * Lists the sensors on the simulated bus and checks the notification of a device change. The tests
 * plug sensors in and out and compare counts, details and the open state of the driver, which
 * opens for a registered callback as well as for a session. The callback hands its context to the
 * test through a static variable guarded by a semaphore.
 */
#include "CClock.h"
#include "DriverFixture.h"

#include <QSemaphore>
#include <QtTest>

namespace {

// Counts the notifications, so a test can wait for one that arrives on another thread.
QSemaphore s_cChanges;
quintptr s_iSeenContext = 0;

void onDeviceChanged(quintptr iContext)
{
    // Stored before the release, so a test that has acquired the semaphore sees the context that
    // belongs to it.
    s_iSeenContext = iContext;
    s_cChanges.release();
}

quint32 sensorCount()
{
    // 999 stands for failure, whether the call returned an error or did not write the count.
    quint32 iCount = 999;
    if (vkzrmz_GetSensorCount(0, &iCount) != 0)
        return 999;
    return iCount;
}

} // namespace

// Listing the sensors of the simulated bus and the device-change notification.
class TestSensorList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CClock::setScale(0.1);
        m_pFixture = std::make_unique<CDriverFixture>();
    }
    void cleanup()
    {
        // Taken out before the sensors are unplugged, so their removal does not call back into a
        // finished test.
        vkzrmz_status_setDeviceChangedCallback(nullptr, 0);
        m_pFixture->cleanup();
    }
    void cleanupTestCase() { m_pFixture.reset(); }

    void countFollowsHotPlugAndLeavesTheDriverClosed()
    {
        // Counts are compared with this start value, as the bus may already hold sensors.
        const quint32 iBefore = sensorCount();
        m_pFixture->plug();
        m_pFixture->plug();
        QCOMPARE(sensorCount(), iBefore + 2);
        quint16 bOpen = 1;
        QCOMPARE(vkzrmz_status_driverOpenState(&bOpen), 0);
        QCOMPARE(bOpen, quint16(0));

        char szName[128] = {}, szType[128] = {}, szSerial[128] = {};
        QStringList cSerials;
        // The index runs from 1 to the count; 0 and count + 1 are refused below.
        for (qint32 i = 1; i <= qint32(iBefore + 2); ++i) {
            QCOMPARE(vkzrmz_GetSensorInfo(0, i, szName, szType, szSerial), 0);
            cSerials << QString(szSerial);
        }
        cSerials.removeDuplicates();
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
        QCOMPARE(bOpen, quint16(1));
        // Uses up earlier notifications, so the wait below is met by the plugging that follows.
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
        // The open session needs the driver as well, so removing the callback must not close it.
        QCOMPARE(m_pFixture->open(sName, &iSession), 0);
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(onDeviceChanged, 1), 0);
        QCOMPARE(vkzrmz_status_setDeviceChangedCallback(nullptr, 0), 0);
        quint16 bOpen = 0;
        vkzrmz_status_driverOpenState(&bOpen);
        QCOMPARE(bOpen, quint16(1));
    }

private:
    std::unique_ptr<CDriverFixture> m_pFixture;
};

QTEST_GUILESS_MAIN(TestSensorList)
#include "tst_sensorlist.moc"
