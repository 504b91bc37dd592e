// The sensor scan through the sensor window: legacy sensors on the simulated
// USB bus and entries of the list of VISA connections, announced to a host
// that plays the main window.
#include "CClock.h"
#include "CLegacyBus.h"
#include "CSensorWindowHost.h"

#include <QtTest>


Q_DECLARE_METATYPE(QList<CInstrConfig>)

namespace {

// A legacy sensor to plug: type as the sensor reports it, product id, serial number.
struct Plug
{
    std::string sType;
    std::string sProduct;
    std::string sSerial;
};

QStringList adds(const QStringList& cEvents)
{
    QStringList cAdds;
    for (const QString& s : cEvents) {
        if (s.startsWith(QLatin1String("addSensor ")))
            cAdds << s.mid(10);
    }
    return cAdds;
}

// Stops the program clock until released; releases it at the latest when it
// goes, so that a failing test does not leave a scan thread asleep.
class CManualClock
{
public:
    CManualClock() { CClock::setManual(true); }
    ~CManualClock() { release(); }
    void release() { CClock::setManual(false); }
};

} // namespace

Q_DECLARE_METATYPE(QVector<Plug>)

class TestSensorScan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingAttachedOffersTheSimulatedSensor();
    void scanTable_data();
    void scanTable();
    void addManual_data();
    void addManual();
    void reannounceKeepsUnpluggedSensorsAndFreesNoRunFlag();
    void scanWhileScanningAndReannounceDuringAScan();
    void destroyingTheWindowDuringAScan();
    void deviceAndListChangeDuringOneScan();
    void scanAskedForDuringAReannounce();

private:
    void plug(const Plug& cPlug);

    CLegacyBus m_cBus;
    QVector<std::string> m_asPlugged;
};

void TestSensorScan::init()
{
    CClock::setScale(0.001);
}

void TestSensorScan::cleanup()
{
    CClock::reset();
    for (const std::string& sName : m_asPlugged)
        CSimSensors::control("unplug " + sName);
    m_asPlugged.clear();
    m_cBus.cleanup();
}

void TestSensorScan::plug(const Plug& cPlug)
{
    const std::string sName = "s" + std::to_string(m_asPlugged.size() + 1);
    CSimSensors::control("plug " + sName + " serial=" + cPlug.sSerial + " type=\"" + cPlug.sType + "\" product="
                         + cPlug.sProduct + " dialogue=driver");
    m_asPlugged << sName;
}

void TestSensorScan::nothingAttachedOffersTheSimulatedSensor()
{
    CSensorWindowHost cHost;
    cHost.takeEmitted();
    QVERIFY(cHost.scanAndWait());
    QCOMPARE(cHost.takeEvents(), QStringList({ "started", "clearSensorList",
                                               "message Scanning complete. 0 sensor(s) found.",
                                               "addSensor ZRM-Z00,000000,,", "scan_finished", "stopped",
                                               "message Scanning finished.", "post_scan" }));
    // In the scan thread the information line comes between the count and the simulated sensor.
    QStringList cEmitted;
    for (const QString& s : cHost.takeEmitted()) {
        if (s.startsWith(QLatin1String("scan ")) || s.contains(QLatin1String("No sensors found")))
            cEmitted << s;
    }
    QCOMPARE(cEmitted, QStringList({ "scan clear", "scan message Scanning complete. 0 sensor(s) found.",
                                     "log No sensors found. Enabling sensor simulation as ZRM-Z00.",
                                     "scan add ZRM-Z00,000000,,", "scan ok" }));
    QString sError;
    cHost.window().findChild<CScan*>()->getError(sError);
    QCOMPARE(sError, QString());
}

void TestSensorScan::scanTable_data()
{
    QTest::addColumn<QVector<Plug>>("cPlugs");
    QTest::addColumn<QList<CInstrConfig>>("cEntries");
    QTest::addColumn<QStringList>("cAdds");
    QTest::addColumn<QStringList>("cLogLines");

    using H = CSensorWindowHost;
    QTest::newRow("legacy type with extra blanks")
        << QVector<Plug>({ { "  ZRM-Z11   ", "0x000c", "110001" } }) << QList<CInstrConfig>()
        << QStringList({ "ZRM-Z11,110001,," })
        << QStringList({ " > ZRM-Z11, 110001", "Scanning complete. 1 sensor(s) found." });
    QTest::newRow("unknown legacy type")
        << QVector<Plug>({ { "ZRM-Z99", "0x000c", "990001" } }) << QList<CInstrConfig>()
        << QStringList({ "ZRM-Z00,000000,," }) << QStringList({ " > ZRM-Z99, 990001  *NOT SUPPORTED*" });
    QTest::newRow("enabled and disabled VISA entries")
        << QVector<Plug>({ { "ZRM-Z81", "0x0023", "810001" } })
        << QList<CInstrConfig>({ H::entry(0, "127.0.0.5", "ZRM18SN", "101010", true),
                                 H::entry(0, "127.0.0.6", "ZRM18SN", "101011", false),
                                 H::entry(1, "ZRM18S-100937", "ZRM18S", "100937", true),
                                 H::entry(2, "", "ZRM18S", "100938", true) })
        << QStringList({ "ZRM-Z81,810001,,", "ZRM18SN,101010,127.0.0.5,", "ZRM18S,100937,,Bench",
                         "ZRM18S,100938,," })
        << QStringList({ "Scanning complete. 4 sensor(s) found." });
}

void TestSensorScan::scanTable()
{
    QFETCH(QVector<Plug>, cPlugs);
    QFETCH(QList<CInstrConfig>, cEntries);
    QFETCH(QStringList, cAdds);
    QFETCH(QStringList, cLogLines);
    for (const Plug& cPlug : cPlugs)
        plug(cPlug);
    CSensorWindowHost cHost;
    // A remembered sensor whose host is the USB-TMC entry's name gives that entry its alias.
    cHost.sensorDb().SetSensorDbEntry(0, "ZRM18S", "999999", "ZRM18S-100937", "Bench", false);
    cHost.instrList() = cEntries;
    cHost.takeEmitted();
    QVERIFY(cHost.scanAndWait());
    QCOMPARE(adds(cHost.takeEvents()), cAdds);
    QStringList cLog = cHost.takeEmitted();
    for (QString& s : cLog)
        s.remove(QRegularExpression("^(log|scan message) "));
    for (const QString& sLine : cLogLines)
        QVERIFY2(cLog.contains(sLine), qPrintable(sLine + " not in " + cLog.join(" | ")));
    // The scan opens no sensor, so it closes none.
    QVERIFY2(cLog.filter("Closing sensor").isEmpty(), qPrintable(cLog.join(" | ")));

    // Announced sensors are remembered and active; a disabled entry is not.
    for (const QString& sAdd : cAdds) {
        const QStringList cFields = sAdd.split(',');
        bool bFound = false;
        for (int i = 0; i < CSensorDb::s_iEntries && !bFound; ++i) {
            QString sType, sSerial, sHost, sAlias;
            bool bActive = false;
            cHost.sensorDb().GetSensorDbEntry(i, sType, sSerial, sHost, sAlias, bActive);
            bFound = sType == cFields[0] && sSerial == cFields[1] && bActive;
        }
        QVERIFY2(bFound, qPrintable(sAdd));
    }
    QCOMPARE(cHost.sensorDb().GetAliasFromDb("ZRM18SN", "101011", QString()), QString());
}

void TestSensorScan::addManual_data()
{
    QTest::addColumn<QString>("sType");
    QTest::addColumn<QString>("sSerial");
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<QStringList>("cAdds");
    QTest::addColumn<QString>("sLogLine");
    QTest::newRow("known") << "ZRM18SN" << "101010" << "127.0.0.5" << QStringList({ "ZRM18SN,101010,127.0.0.5," })
                           << " Sensor ZRM18SN  101010 (added)";
    QTest::newRow("unknown") << "ZRM-Z99" << "1" << "" << QStringList() << " Sensor ZRM-Z99  1 (not supported)";
    QTest::newRow("simulated sensor without serial")
        << "ZRM-Z00" << "" << "" << QStringList({ "ZRM-Z00,000000,," }) << " Sensor ZRM-Z00  000000 (added)";
    QTest::newRow("other type without serial")
        << "ZRM-Z11" << "" << "" << QStringList({ "ZRM-Z11,000000,," }) << " Sensor ZRM-Z11  000000 (added)";
}

void TestSensorScan::addManual()
{
    QFETCH(QString, sType);
    QFETCH(QString, sSerial);
    QFETCH(QString, sHost);
    QFETCH(QStringList, cAdds);
    QFETCH(QString, sLogLine);
    CSensorWindowHost cHost;
    cHost.takeEmitted();
    cHost.window().scan(sType, sSerial, sHost);
    // Announced at once, without a new list and without started().
    QStringList cExpected;
    for (const QString& sAdd : cAdds)
        cExpected << "addSensor " + sAdd;
    cExpected << "scan_finished" << "stopped" << "message Scanning finished." << "post_scan";
    QCOMPARE(cHost.takeEvents(), cExpected);
    const QStringList lstLog = cHost.takeLogLines();
    QVERIFY(lstLog.contains(sLogLine));
    QVERIFY2(lstLog.filter("Closing sensor").isEmpty(), qPrintable(lstLog.join(" | ")));
}

void TestSensorScan::reannounceKeepsUnpluggedSensorsAndFreesNoRunFlag()
{
    CSensorWindowHost cHost;
    // Before any scan: the enabled VISA entries only.
    cHost.instrList() << CSensorWindowHost::entry(0, "127.0.0.5", "ZRM18SN", "101010", true);
    cHost.window().slot_LANSensorsChanged();
    QCOMPARE(cHost.takeEvents(), QStringList({ "clearSensorList", "addSensor ZRM18SN,101010,127.0.0.5,",
                                               "scan_finished", "message Scanning finished.", "post_scan" }));

    plug({ "ZRM-Z11", "0x000c", "110001" });
    QVERIFY(cHost.scanAndWait());
    cHost.takeEvents();
    CSimSensors::control("unplug " + m_asPlugged.takeLast());
    cHost.instrList().clear();
    cHost.takeEmitted();
    cHost.window().slot_LANSensorsChanged();
    QCOMPARE(cHost.takeEvents(), QStringList({ "clearSensorList", "addSensor ZRM-Z11,110001,,", "scan_finished",
                                               "message Scanning finished.", "post_scan" }));
    // No line of the scan's in the log.
    for (const QString& sLine : cHost.takeLogLines())
        QVERIFY2(!sLine.startsWith(" > ") && !sLine.startsWith("Searching") && !sLine.startsWith("No sensors"),
                 qPrintable(sLine));
}

void TestSensorScan::scanWhileScanningAndReannounceDuringAScan()
{
    CSensorWindowHost cHost;
    CManualClock cClock;
    cHost.window().scan();
    // The scan thread waits for the driver's count to settle.
    QVERIFY(CClock::waitForSleepers(1, 5000));
    cHost.window().scan();
    cHost.window().slot_LANSensorsChanged();
    QCoreApplication::processEvents();
    QCOMPARE(cHost.events(), QStringList({ "started", "clearSensorList" }));
    cClock.release();
    QTRY_VERIFY(cHost.events().count("post_scan") == 2);
    const QStringList cEvents = cHost.takeEvents();
    // One scan, then the re-announce, which takes no run flag.
    QCOMPARE(cEvents.count("started"), 1);
    QCOMPARE(cEvents.count("stopped"), 1);
    QCOMPARE(cEvents.count("clearSensorList"), 2);
    QCOMPARE(cEvents.mid(cEvents.indexOf("post_scan") + 1),
             QStringList({ "clearSensorList", "addSensor ZRM-Z00,000000,,", "scan_finished",
                           "message Scanning finished.", "post_scan" }));
}

void TestSensorScan::destroyingTheWindowDuringAScan()
{
    auto* pcHost = new CSensorWindowHost;
    QVERIFY(CSensorWindowHost::destroyWhileRunning(pcHost, [pcHost] { pcHost->window().scan(); }));
}

namespace {

// The announcements of an event record, each from its clearSensorList to its
// scan_finished; false when a list began inside another.
bool splitLists(const QStringList& cEvents, QList<QStringList>* pcLists)
{
    bool bOpen = false;
    for (const QString& s : cEvents) {
        if (s == QLatin1String("clearSensorList")) {
            if (bOpen)
                return false;
            bOpen = true;
            pcLists->append(QStringList());
        } else if (s == QLatin1String("scan_finished")) {
            bOpen = false;
        } else if (bOpen && s.startsWith(QLatin1String("addSensor "))) {
            pcLists->last() << s.mid(10);
        }
    }
    return !bOpen;
}

} // namespace

void TestSensorScan::deviceAndListChangeDuringOneScan()
{
    CSensorWindowHost cHost;
    SensorDlg& cWindow = cHost.window();
    // As the main window: a device change during a run starts a scan once it has stopped.
    bool bDeviceChanged = false;
    connect(&cWindow, &BaseDlg::stopped, &cHost, [&] {
        if (bDeviceChanged) {
            bDeviceChanged = false;
            cWindow.scan();
        }
    });
    {
        CManualClock cClock;
        cWindow.scan();
        QVERIFY(CClock::waitForSleepers(1, 5000));
        bDeviceChanged = true;
        cHost.instrList() << CSensorWindowHost::entry(0, "127.0.0.5", "ZRM18SN", "101010", true);
        cWindow.slot_LANSensorsChanged();
    }
    QVERIFY(QTest::qWaitFor([&] { return cHost.events().count("post_scan") == 3; }, 20000));
    QTest::qWait(20);
    const QStringList cEvents = cHost.takeEvents();
    QCOMPARE(cEvents.count("started"), 2);
    QCOMPARE(cEvents.count("stopped"), 2);
    // Each list whole: the first scan's, the second's, then the re-announce,
    // which waits until no scan thread writes the lists.
    QList<QStringList> cLists;
    QVERIFY2(splitLists(cEvents, &cLists), qPrintable(cEvents.join('|')));
    QCOMPARE(cLists, QList<QStringList>({{"ZRM-Z00,000000,,"},
                                         {"ZRM18SN,101010,127.0.0.5,"},
                                         {"ZRM18SN,101010,127.0.0.5,"}}));
    QVERIFY2(cEvents.lastIndexOf("stopped") < cEvents.lastIndexOf("clearSensorList"), qPrintable(cEvents.join('|')));
    // The run flag is free: the next scan starts and ends.
    QVERIFY(cHost.scanAndWait());
    QCOMPARE(cHost.takeEvents().count("stopped"), 1);
}

void TestSensorScan::scanAskedForDuringAReannounce()
{
    CSensorWindowHost cHost;
    SensorDlg& cWindow = cHost.window();
    CScan* pcScan = cWindow.findChild<CScan*>();
    // A receiver of the re-announce's end starts a scan and lets events run
    // until no scan thread runs any more, and once more for what it sent.
    bool bStarted = false;
    connect(&cWindow, &SensorDlg::run_post_scan_actions, &cHost, [&] {
        if (bStarted)
            return;
        bStarted = true;
        cWindow.scan();
        QVERIFY(QTest::qWaitFor([&] { return !pcScan->isRunning(); }, 10000));
        QCoreApplication::processEvents();
    });
    cWindow.slot_LANSensorsChanged();
    QVERIFY(bStarted);
    // The scan still ends with its own announcement and frees the run flag.
    QVERIFY(QTest::qWaitFor([&] { return cHost.events().count("stopped") == 1; }, 20000));
    QTest::qWait(20);
    const QStringList cEvents = cHost.takeEvents();
    QCOMPARE(cEvents.count("started"), 1);
    QCOMPARE(cEvents.count("stopped"), 1);
    QCOMPARE(cEvents.count("scan_finished"), 2);
    QList<QStringList> cLists;
    QVERIFY2(splitLists(cEvents, &cLists), qPrintable(cEvents.join('|')));
    QCOMPARE(cLists.size(), 2);
    QVERIFY(cHost.scanAndWait());
}

QTEST_MAIN(TestSensorScan)
#include "tst_sensorscan.moc"
