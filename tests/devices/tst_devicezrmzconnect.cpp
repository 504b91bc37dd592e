// Legacy sensors on the simulated bus: the sensor list, connection and its
// failure report, the driver's error report, disconnection and reset, and the
// device-change notification.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CLogCapture.h"

#include <QThread>
#include <QtTest>

#include <future>

namespace {

// Records in which thread DeviceChanged arrives.
class CChangeReceiver : public QObject
{
    Q_OBJECT

public:
    // Gains one entry for each call of the slot, in order of arrival. The pointers are only
    // compared with the current thread, never dereferenced.
    QList<QThread*> cThreads;

public slots:
    // Runs in the thread that delivers the call. With Qt's automatic connection, a signal emitted
    // from another thread is queued to the thread this object lives in, so the list needs no lock.
    void onDeviceChanged(const QString&) { cThreads << QThread::currentThread(); }
};

} // namespace

// Qt Test calls the private slots as test functions, with init() before and cleanup() after each
// one, and once for each data row. The bus and the log capture live as long as the object, so
// whatever a test leaves in them has to be cleared between tests.
class TestDeviceZrmZConnect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listWithoutSensorsIsEmpty();
    void listNeedsItsFirstList();
    void listFiltersByType_data();
    void listFiltersByType();
    void listWaitsForTheCountToSettle();
    void listFailsWhileTheCountKeepsChanging();
    void usageTextOfTheDriver();

    void connectReadsInformationAndLimits();
    void connectedDeviceKeepsTypeAndSerial();
    void secondConnectKeepsTheSession();
    void failedConnectReportsTheTrace();
    void disconnectClosesTheSession();
    void destructionClosesTheSession();
    void resetRestoresTheTimeoutAndLimits();

    void reportErrorsLogsStatusAndQueue();
    void reportErrorsNeedsASession();
    void debugLogsTheStates();
    void driverVersions();

    void deviceChangeArrivesInTheReceiversThread();
    void deviceChangeStaysWithTheLastReceiver();
    void concurrentFailedConnectsKeepTheirTraces();

private:
    // Returns the serial numbers, or a single text that names what went wrong.
    QStringList listedSerials(const QString& sFilter = QString());

    CLegacyBus m_cBus;
    CLogCapture m_cLog;
};

void TestDeviceZrmZConnect::initTestCase()
{
    CClock::reset();
}

void TestDeviceZrmZConnect::init()
{
    // Many tests compare the whole log with an exact list, so lines from earlier work must not be
    // left over.
    m_cLog.take();
}

void TestDeviceZrmZConnect::cleanup()
{
    // Some tests switch the clock to manual and return without switching it back. Qt Test calls
    // cleanup() after a failed check too, so the next test does not inherit a clock that stands
    // still.
    CClock::reset();
    m_cBus.cleanup();
}

// Two tests call this from a worker thread. It reports trouble through its return value, because
// the bare return inside QVERIFY does not fit a function that returns a list.
QStringList TestDeviceZrmZConnect::listedSerials(const QString& sFilter)
{
    CDeviceZrmZ cDevice;
    QStringList cResources;
    QStringList cTypes;
    QStringList cSerials;
    // An empty list is a valid answer, so a failure needs a text of its own.
    if (!cDevice.GetAvailableSensors(sFilter, &cResources, &cTypes, &cSerials))
        return {QStringLiteral("failed")};
    // The three lists are parallel: one index means the same sensor in each of them, which holds
    // only while their sizes agree.
    if (cResources.size() != cTypes.size() || cResources.size() != cSerials.size())
        return {QStringLiteral("lists of different sizes")};
    return cSerials;
}

void TestDeviceZrmZConnect::listWithoutSensorsIsEmpty()
{
    CDeviceZrmZ cDevice;
    // The old entries show that the call clears the lists it is given, even when it finds nothing
    // to put in them. The null for the serial numbers shows that this list may be left out.
    QStringList cResources({QStringLiteral("old")});
    QStringList cTypes({QStringLiteral("old")});
    QVERIFY(cDevice.GetAvailableSensors(QString(), &cResources, &cTypes, nullptr));
    QVERIFY(cResources.isEmpty());
    QVERIFY(cTypes.isEmpty());
}

void TestDeviceZrmZConnect::listNeedsItsFirstList()
{
    CDeviceZrmZ cDevice;
    QStringList cTypes({QStringLiteral("old")});
    // The resource list is the one that must be given. Without it the call fails before it touches
    // the others, so the old type is still there afterwards.
    QVERIFY(!cDevice.GetAvailableSensors(QString(), nullptr, &cTypes, nullptr));
    QCOMPARE(cTypes, QStringList({QStringLiteral("old")}));
}

void TestDeviceZrmZConnect::listFiltersByType_data()
{
    // The expected serial numbers have to be in sorted order, since the test sorts what it gets
    // before it compares.
    QTest::addColumn<QString>("sFilter");
    QTest::addColumn<QStringList>("cSerials");
    QTest::newRow("no filter") << QString() << QStringList({"110001", "810001"});
    // The filter matches anywhere in the type: "Z8" occurs in "ZRM-Z81" but not in "ZRM-Z11".
    QTest::newRow("part of the type") << "Z8" << QStringList({"810001"});
    QTest::newRow("whole type") << "ZRM-Z11" << QStringList({"110001"});
    QTest::newRow("letter case counts") << "zrm" << QStringList();
    QTest::newRow("no such type") << "Z99" << QStringList();
}

void TestDeviceZrmZConnect::listFiltersByType()
{
    QFETCH(QString, sFilter);
    QFETCH(QStringList, cSerials);
    // This runs again for every data row. The same serial numbers can be plugged each time because
    // cleanup() empties the bus between rows.
    m_cBus.plug("ZRM-Z11", "110001");
    m_cBus.plug("ZRM-Z81", "810001");
    QStringList cListed = listedSerials(sFilter);
    // Sorting keeps the order in which the bus reports its sensors out of the comparison.
    cListed.sort();
    QCOMPARE(cListed, cSerials);

    CDeviceZrmZ cDevice;
    QStringList cResources;
    QStringList cTypes;
    // Both sensors are still plugged, and the filter must drop the other one from each list. The
    // resource name ends in the serial number of the sensor that is left.
    QVERIFY(cDevice.GetAvailableSensors(QStringLiteral("Z81"), &cResources, &cTypes, nullptr));
    QCOMPARE(cResources, QStringList({QStringLiteral("USB::0x1d7e::0x0023::810001")}));
    QCOMPARE(cTypes, QStringList({QStringLiteral("ZRM-Z81")}));
}

void TestDeviceZrmZConnect::listWaitsForTheCountToSettle()
{
    // With a manual clock the list's waits end only when this thread advances it. The call
    // therefore has to run in another thread, or it would block the one that moves time.
    CClock::setManual(true);
    std::future<QStringList> cListed = std::async(std::launch::async, [this] { return listedSerials(); });
    // A sensor arrives during the first wait; every later count agrees.
    CClock::waitForSleepers(1);
    m_cBus.plug("ZRM-Z21", "210001");
    // Each round gives the worker a millisecond of real time and then moves the program clock by
    // 50 ms. The loop does not assume how many waits the list needs; it ends when the result is
    // there.
    while (cListed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        CClock::advanceMs(50);
    QCOMPARE(cListed.get(), QStringList({QStringLiteral("210001")}));
}

void TestDeviceZrmZConnect::listFailsWhileTheCountKeepsChanging()
{
    CClock::setManual(true);
    std::future<QStringList> cListed = std::async(std::launch::async, [this] { return listedSerials(); });
    // A wait of 50 ms takes two steps of 25 ms, each after a new sensor:
    // whatever the timing, a sensor arrives between any two counts.
    int iSerial = 210100;
    while (cListed.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        // The number is raised before use, so the sensors are 210101, 210102 and so on, and no
        // serial number occurs twice. The loop ends only when the list gives up counting.
        m_cBus.plug("ZRM-Z21", std::to_string(++iSerial));
        CClock::advanceMs(25);
    }
    QCOMPARE(cListed.get(), QStringList({QStringLiteral("failed")}));
}

void TestDeviceZrmZConnect::usageTextOfTheDriver()
{
    CDeviceZrmZ cDevice;
    QCOMPARE(cDevice.getSensorUsage(), QStringLiteral("No USB sensors in use."));
}

void TestDeviceZrmZConnect::connectReadsInformationAndLimits()
{
    CTestDevice cDevice;
    // The doubled backslashes pass a backslash and an "n" to the bus, not a line break. The text
    // read back from the sensor below has real line breaks in those places.
    m_cBus.plug("ZRM-Z11", "110002", "info=Type:ZRM-Z11\\nMinPower:1e-10\\nMaxPower:0.1\\nMinFreq:1e6\\nMaxFreq:18e9");
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    cDevice.SetSensorSerial(QStringLiteral("110002"));
    // Before connecting: the limits of the database.
    QCOMPARE(cDevice.getCacheMinLevel(), -67.0);
    QCOMPARE(cDevice.getCacheMaxFreq(), 8000e6);
    // Drops what choosing the type and serial number may have logged, so that the final comparison
    // sees the lines of the connection alone.
    m_cLog.take();

    // Starts as true, so that the false checked below must have been written by the call.
    bool bInUse = true;
    QVERIFY(cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(cDevice.CheckConnected());
    QCOMPARE(cDevice.m_sSensorInfo,
             QStringLiteral("Type:ZRM-Z11\nMinPower:1e-10\nMaxPower:0.1\nMinFreq:1e6\nMaxFreq:18e9"));
    // The sensor gives its power limits in watts and the device keeps levels in dBm:
    // 10*log10(1e-10) + 30 = -70, and 10*log10(0.1) + 30 = 20. These replace the limits that held
    // before connecting.
    QCOMPARE(cDevice.getCacheMinLevel(), -70.0);
    QCOMPARE(cDevice.getCacheMaxLevel(), 20.0);
    QCOMPARE(cDevice.getCacheMinFreq(), 1e6);
    QCOMPARE(cDevice.getCacheMaxFreq(), 18e9);
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Opening sensor ZRM-Z11, 110002 as legacy device...")}));
}

void TestDeviceZrmZConnect::connectedDeviceKeepsTypeAndSerial()
{
    CDeviceZrmZ cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110003");
    const double dMaxFreq = cDevice.getCacheMaxFreq();
    m_cLog.take();
    // Both setters refuse while a session is open. They log the same sentence, although it speaks
    // of the type only, so two equal lines are expected.
    QVERIFY(!cDevice.SetSensorType(QStringLiteral("ZRM-Z21")));
    cDevice.SetSensorSerial(QStringLiteral("999999"));
    const QString sRefused = QStringLiteral("Cannot change device type. Device is still connected.");
    QCOMPARE(m_cLog.take(), QStringList({sRefused, sRefused}));
    QCOMPARE(cDevice.GetSensorType(), QStringLiteral("ZRM-Z11"));
    QCOMPARE(cDevice.GetSensorSerial(), QStringLiteral("110003"));
    // Choosing a type also sets the limits, so an unchanged maximum frequency shows that the
    // refused call stopped before that.
    QCOMPARE(cDevice.getCacheMaxFreq(), dMaxFreq);
    QVERIFY(cDevice.CheckConnected());
}

void TestDeviceZrmZConnect::secondConnectKeepsTheSession()
{
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110004");
    const int iSession = cDevice.m_iSession;
    m_cLog.take();
    bool bInUse = true;
    // The second call fails because this object already has a session, not because someone else
    // uses the sensor, so the flag must come back false.
    QVERIFY(!cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(m_cLog.take().contains(QStringLiteral("Device is already connected.")));
    QCOMPARE(cDevice.m_iSession, iSession);
    QString sValue;
    // An equal session number alone would not show that the session still works, so a command is
    // sent through it.
    QVERIFY(cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("8")));
}

void TestDeviceZrmZConnect::failedConnectReportsTheTrace()
{
    CTestDevice cDevice;
    // No sensor with this serial number is attached.
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    cDevice.SetSensorSerial(QStringLiteral("404404"));
    m_cLog.take();
    bool bInUse = true;
    QVERIFY(!cDevice.device_connect(bInUse));
    QVERIFY(!bInUse);
    QVERIFY(!cDevice.CheckConnected());
    QVERIFY(cDevice.m_sSensorInfo.isEmpty());
    // The recorded call and the log name different driver functions: the record holds
    // vkzrmz_lma_init(), while the head line of the trace names vkzrmz_init with its arguments.
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_lma_init()"));

    const QStringList cLines = m_cLog.take();
    // The code must have at least four upper-case hex digits, but its value is left open. The
    // entry itself ends in a line break, which the pattern asks for before its end.
    const int iHead = cLines.indexOf(QRegularExpression(
        QStringLiteral("^VXIPnP function vkzrmz_init\\('USB::0x1d7e::0x000c::404404',0,0,\\*ses=0000\\) "
                       "returned error code '0x[0-9A-F]{4,}'\n$")));
    QVERIFY2(iHead >= 0, qPrintable(cLines.join(QLatin1Char('|'))));
    // value() gives an empty string when the index is past the end, so a log that is too short
    // fails the comparison instead of stopping the program.
    QCOMPARE(cLines.value(iHead + 1), QStringLiteral("VXIPnP Driver Error Trace:"));
    // The steps of the driver's memory trace, then the end line.
    QVERIFY(cLines.indexOf(QStringLiteral("--- End of Trace ---")) > iHead + 2);
    QVERIFY(cLines.mid(iHead + 2).filter(QStringLiteral("\t: ")).size() >= 1);
}

void TestDeviceZrmZConnect::disconnectClosesTheSession()
{
    CTestDevice cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110005");
    // An old failure text and a measuring mode other than 0 are planted here, so that the checks
    // below show that disconnecting clears them.
    cDevice.m_sErrInfo = QStringLiteral("old failure");
    cDevice.m_iMeasMode = 1;
    m_cLog.take();
    QVERIFY(cDevice.device_disconnect());
    QVERIFY(!cDevice.CheckConnected());
    QVERIFY(cDevice.m_sErrInfo.isEmpty());
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QCOMPARE(cDevice.m_sCurrentCall, QStringLiteral("vkzrmz_close()"));
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Closing sensor connection to ZRM-Z11, 110005.")}));

    // Not connected any more: the closing line, and false.
    QVERIFY(!cDevice.device_disconnect());
    // The closing line is logged before the outcome is known, so it appears for the failed call as
    // well. Only the return value tells the two apart.
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Closing sensor connection to ZRM-Z11, 110005.")}));
}

void TestDeviceZrmZConnect::destructionClosesTheSession()
{
    m_cBus.plug("ZRM-Z11", "110006");
    {
        CDeviceZrmZ cDevice;
        QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
        cDevice.SetSensorSerial(QStringLiteral("110006"));
        bool bInUse = false;
        QVERIFY(cDevice.device_connect(bInUse));
        // Takes away the lines of the connection. What is left after the closing brace was logged
        // by the destructor.
        m_cLog.take();
    }
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("Closing sensor connection to ZRM-Z11, 110006.")}));
    // The session is closed: another object can open the sensor.
    CDeviceZrmZ cOther;
    QVERIFY(cOther.SetSensorType(QStringLiteral("ZRM-Z11")));
    cOther.SetSensorSerial(QStringLiteral("110006"));
    bool bInUse = false;
    QVERIFY(cOther.device_connect(bInUse));
    m_cLog.take();
    {
        // A legacy device that never connected closes nothing and logs nothing,
        // nor one whose session has been closed already.
        CDeviceZrmZ cUnconnected;
        // Choosing a type makes this a legacy device; an object without one is simulated.
        QVERIFY(cUnconnected.SetSensorType(QStringLiteral("ZRM-Z21")));
        QVERIFY(cOther.device_disconnect());
        m_cLog.take();
    }
    QCOMPARE(m_cLog.take(), QStringList());
}

void TestDeviceZrmZConnect::resetRestoresTheTimeoutAndLimits()
{
    CTestDevice cDevice;
    const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110007");
    // The new value is set after connecting, so the driver gets it from the reset and not from the
    // connection.
    CDeviceZrmZ::SetDefaultUSBTimeout(7000);
    cDevice.m_iMeasMode = 6;
    QVERIFY(cDevice.device_reset());
    QCOMPARE(cDevice.m_iMeasMode, 0);
    QVERIFY(m_cBus.sensors().commands(sName).contains(QStringLiteral("*RST")));
    QCOMPARE(CLegacyBus::driverTimeout(), 7000u);

    // A failing reset also restores the time-out and refreshes the limits.
    m_cBus.sensors().set(sName, "fail-next=*RST,0x89");
    // The sensor now reports another minimum: 10*log10(1e-9) + 30 = -60. The device can show that
    // value only if it reads the information again although the reset failed.
    m_cBus.sensors().set(sName, "info=MinPower:1e-9");
    m_cLog.take();
    QVERIFY(!cDevice.device_reset());
    QCOMPARE(CLegacyBus::driverTimeout(), 7000u);
    QCOMPARE(cDevice.getCacheMinLevel(), -60.0);
    const QStringList cLines = m_cLog.take();
    QVERIFY2(cLines.contains(QStringLiteral("Sensor reset FAILED.")), qPrintable(cLines.join(QLatin1Char('|'))));
    QVERIFY(cLines.contains(
        QStringLiteral("Driver error occured in CDeviceZrmZ::device_reset(), vkzrmz_chan_reset()")));
}

void TestDeviceZrmZConnect::reportErrorsLogsStatusAndQueue()
{
    CTestDevice cDevice;
    const std::string sName = m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110008");
    m_cLog.take();
    // Nothing in the error list: nothing logged.
    cDevice.ReportErrors(0);
    QVERIFY(m_cLog.take().isEmpty());

    // The sensor refuses a command; its error lands in the session's list.
    m_cBus.sensors().set(sName, "fail-next=SENS:AVER:COUN,0x81");
    // The failing command reports its errors itself, so the three lines are in the log without a
    // call of ReportErrors here: where it happened, the return code, and the error queue.
    QVERIFY(!cDevice.device_send_command(QStringLiteral("SENS:AVER:COUN"), QStringLiteral("8")));
    const QStringList cLines = m_cLog.take();
    QCOMPARE(cLines.value(0), QStringLiteral("Driver error occured in CDeviceZrmZ::device_send_command(), "
                                             "vkzrmz_WriteCustomCommand( 'SENS:AVER:COUN <8>' )"));
    QVERIFY(cLines.value(1).startsWith(QStringLiteral("vkzrmz return code: '")));
    // The compared text is the frame with nothing between the quotes, 22 characters long. A longer
    // line means that the driver supplied a text for the code.
    QVERIFY(cLines.value(1).size() > int(qstrlen("vkzrmz return code: ''")));
    QVERIFY2(cLines.size() >= 3 && cLines.value(2).startsWith(QStringLiteral("vkzrmz error queue: '")),
             qPrintable(cLines.join(QLatin1Char('|'))));
    // The list was emptied.
    cDevice.ReportErrors(0);
    // The report inside the failed command took the entries out of the list, so a second report
    // with status 0 has nothing to say.
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZConnect::reportErrorsNeedsASession()
{
    CDeviceZrmZ cDevice;
    QVERIFY(cDevice.SetSensorType(QStringLiteral("ZRM-Z11")));
    m_cLog.take();
    // The status is an error, yet nothing is logged: without a session there is none to report on.
    cDevice.ReportErrors(VKZRMZ_ERROR_TIMEOUT);
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZConnect::debugLogsTheStates()
{
    CDeviceZrmZ cDevice;
    m_cBus.plugAndConnect(cDevice, "ZRM-Z11", "110009");
    m_cLog.take();
    cDevice.debug();
    QCOMPARE(m_cLog.take(), QStringList({QStringLiteral("MEAS state : 0"), QStringLiteral("TRIGGER state : 0")}));
    // No type is chosen, so this object is simulated, and debug() writes no state lines for it.
    CDeviceZrmZ cSimulated;
    m_cLog.take();
    cSimulated.debug();
    QVERIFY(m_cLog.take().isEmpty());
}

void TestDeviceZrmZConnect::driverVersions()
{
    QString sLibrary;
    QString sDriver;
    // The call is static and needs neither an object nor a session.
    CDeviceZrmZ::GetDriverVersionNumbers(sLibrary, sDriver);
    QCOMPARE(sLibrary, QStringLiteral("0.0"));
    QVERIFY(!sDriver.isEmpty());
}

void TestDeviceZrmZConnect::deviceChangeArrivesInTheReceiversThread()
{
    CDeviceZrmZ cDevice;
    CChangeReceiver cReceiver;
    connect(&cDevice, &CDeviceZrmZ::DeviceChanged, &cReceiver, &CChangeReceiver::onDeviceChanged);
    QCOMPARE(cDevice.NotifyDeviceChanges(), 0);
    m_cBus.plug("ZRM-Z11", "110010");
    // A queued call is delivered only while this thread runs its event loop. QTRY_VERIFY does so
    // while it waits.
    QTRY_VERIFY(!cReceiver.cThreads.isEmpty());
    QCOMPARE(cReceiver.cThreads.first(), QThread::currentThread());
    QCOMPARE(cDevice.DisableNotifyDeviceChanges(), 0);
    cReceiver.cThreads.clear();
    // Unplugging one sensor and plugging another are both changes that would be notified if the
    // callback were still active. The wait that follows runs the event loop, so a late call would
    // be seen.
    m_cBus.cleanup();
    m_cBus.plug("ZRM-Z11", "110011");
    QTest::qWait(50);
    QVERIFY(cReceiver.cThreads.isEmpty());
}

void TestDeviceZrmZConnect::deviceChangeStaysWithTheLastReceiver()
{
    CChangeReceiver cReceiver;
    // Held by a pointer so that it can be destroyed before the second object, which was declared
    // after it.
    auto pFirst = std::make_unique<CDeviceZrmZ>();
    CDeviceZrmZ cSecond;
    connect(pFirst.get(), &CDeviceZrmZ::DeviceChanged, &cReceiver, &CChangeReceiver::onDeviceChanged);
    connect(&cSecond, &CDeviceZrmZ::DeviceChanged, &cReceiver, &CChangeReceiver::onDeviceChanged);
    QCOMPARE(pFirst->NotifyDeviceChanges(), 0);
    // Registering again moves the notification to this object; the last caller receives the
    // changes.
    QCOMPARE(cSecond.NotifyDeviceChanges(), 0);
    // The first object is no receiver any more: destroying it leaves the callback installed.
    pFirst.reset();
    m_cBus.plug("ZRM-Z11", "110012");
    QTRY_VERIFY(!cReceiver.cThreads.isEmpty());
    cSecond.DisableNotifyDeviceChanges();
}

void TestDeviceZrmZConnect::concurrentFailedConnectsKeepTheirTraces()
{
    // Connections from several threads take turns with the driver's one memory
    // trace (the sanitizer build sees them use it at once).
    auto fConnect = [](const QString& sSerial) {
        // A new object for each attempt, so every round goes through a complete failed connection.
        for (int i = 0; i < 10; ++i) {
            CDeviceZrmZ cDevice;
            cDevice.SetSensorType(QStringLiteral("ZRM-Z11"));
            cDevice.SetSensorSerial(sSerial);
            bool bInUse = false;
            // No such sensor is plugged, so a successful connection is the error here. The result
            // goes back as a bool, to be checked in the test's own thread.
            if (cDevice.device_connect(bInUse))
                return false;
        }
        return true;
    };
    std::future<bool> cFirst = std::async(std::launch::async, fConnect, QStringLiteral("404001"));
    std::future<bool> cSecond = std::async(std::launch::async, fConnect, QStringLiteral("404002"));
    // Both results are fetched before the log is read, so all the traces are complete by then.
    QVERIFY(cFirst.get());
    QVERIFY(cSecond.get());
    const QStringList cLines = m_cLog.take();
    // Two threads with ten attempts each must leave 2 * 10 = 20 end lines.
    QCOMPARE(cLines.filter(QStringLiteral("--- End of Trace ---")).size(), 20);
}

QTEST_GUILESS_MAIN(TestDeviceZrmZConnect)
#include "tst_devicezrmzconnect.moc"
