/*
 * Runs the LAN search for instruments against simulated hosts and checks what it finds, how it
 * ends and what it logs. usePeer() redirects the search's static network settings to a VxiPeer and
 * replaces the name lookup; cleanup() restores them after each test. A test then starts a scan,
 * lets waitForEnd() run the event loop until the search is over, and expects exactly one end
 * signal, either newVxiInstrs or noVxiInstrs. LogCapture supplies the log texts, which show why a
 * host was dropped.
 */
#include "CClock.h"
#include "QtInstrumentScan.h"
#include "Tracer.h"
#include "VxiPeer.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The pattern of the list of VISA connections.
const QRegExp s_cSensorPattern(QStringLiteral("^([Zz][Rr][Mm][0-9]{0,3}[SsAaTtWw]{0,1}[Nn].*|[Ff][Qq][Xx][0-9]{0,3}.*)"),
                               Qt::CaseInsensitive);

// Collects the trace for one test. Tests create it before the scan, so the levels are switched on
// by the time the search logs its first line.
class LogCapture
{
public:
    LogCapture()
    {
        m_cTracer.SetTraceTimeEnabled(false);
        m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelDebug);
        // Discards what was logged before this test, which would otherwise be counted with its own
        // entries.
        m_cTracer.GetTraceData();
    }
    ~LogCapture() { m_cTracer.SetTraceTimeEnabled(true); }
    // Returns the texts whose level is in iMask. Fetched entries are kept, so asking for debug
    // lines after info lines still finds those already fetched by the first call.
    QStringList texts(int iMask)
    {
        for (const Tracer::TraceEntry& cEntry : m_cTracer.GetTraceData())
            m_cEntries.append(cEntry);
        QStringList cTexts;
        for (const Tracer::TraceEntry& cEntry : qAsConst(m_cEntries)) {
            if (cEntry.iLevel & iMask)
                cTexts << cEntry.sText.mid(1);
        }
        return cTexts;
    }

private:
    Tracer m_cTracer;
    QList<Tracer::TraceEntry> m_cEntries;
};

} // namespace

// The LAN search against VXI-11 hosts on loopback; the program clock runs ten times faster.
class TestInstrumentScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void namedHosts_twoInstrumentsOnceEach();
    void allPortZero_endsEarly();
    void silence_endsAtTimeout();
    void failedSteps_nextHostStillVisited();
    void secondSearchDuringSearch_isIgnored();

private:
    // Points the search at the peer, binding 127.0.0.1 and 127.0.0.10, names by host.
    void usePeer(const VxiPeer& cPeer, const QStringList& cNames);
    // Waits for the end signal; the number of end signals seen.
    static int waitForEnd(QtInstrumentScan& cScan, QSignalSpy& cNew, QSignalSpy& cNone);
};

void TestInstrumentScan::initTestCase()
{
    // The search's 5000 ms time-out passes in about 500 ms of real time.
    CClock::setScale(0.1);
}

void TestInstrumentScan::cleanup()
{
    // The settings are static and would otherwise carry over into the next test.
    QtInstrumentScan::resetNetworkSeams();
}

void TestInstrumentScan::usePeer(const VxiPeer& cPeer, const QStringList& cNames)
{
    // Port 0 means that the peer could not bind its GETPORT socket.
    QVERIFY(cPeer.targetPort() != 0);
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1"), QHostAddress("127.0.0.10")});
    // With port 0 the system picks a free local port.
    QtInstrumentScan::setLocalPort(0);
    QtInstrumentScan::setTarget(cPeer.target(), cPeer.targetPort());
    QtInstrumentScan::setReverseLookup([cNames](const QString& sAddress) {
        const int iHost = sAddress.section('.', 3).toInt() - 2;
        return cNames.value(iHost).isEmpty() ? sAddress : cNames.value(iHost);
    });
}

int TestInstrumentScan::waitForEnd(QtInstrumentScan& cScan, QSignalSpy& cNew, QSignalSpy& cNone)
{
    QElapsedTimer cTimer;
    cTimer.start();
    // The limit is real time, not program time, so a search that hangs ends the loop after ten
    // seconds.
    while (cScan.isScanning() && cTimer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Anything still queued that might end the search twice.
    QTest::qWait(50);
    return cNew.count() + cNone.count();
}

void TestInstrumentScan::namedHosts_twoInstrumentsOnceEach()
{
    // All three hosts would identify as matching instruments. The printer is left out because of
    // its name alone, while the unnamed host is judged by its *IDN answer.
    VxiHostScript cZrm;
    VxiHostScript cPrinter;
    VxiHostScript cUnnamed;
    // Blanks around the fields are to be trimmed, and the serial number is the part after the
    // slash: 12.34 / 100005 gives 100005.
    cUnnamed.cIdn = "V&K, FQX8 , 12.34 / 100005 ,2.0\n";
    cUnnamed.bSplitReplies = true;
    VxiPeer cPeer({cZrm, cPrinter, cUnnamed});
    usePeer(cPeer, {"zrm18sn-100001.lab", "printer", ""});

    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    cScan.scanLanForInstr(s_cSensorPattern);
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QCOMPARE(cNew.count(), 1);

    QList<QtInstrumentScan::StuVxiInstr> cFound;
    QCOMPARE(cScan.getInstrList(cFound), 2);
    // The domain part .lab is cut from the name, in the resource string as well.
    QCOMPARE(cFound.at(0).sName, QString("zrm18sn-100001"));
    QCOMPARE(cFound.at(0).sResource, QString("TCPIP::zrm18sn-100001::INSTR"));
    QCOMPARE(cFound.at(0).cAddress, QHostAddress("127.0.0.2"));
    QCOMPARE(cFound.at(0).sModel, QString("ZRM18SN"));
    QCOMPARE(cFound.at(0).sSerial, QString("100001"));
    QCOMPARE(cFound.at(1).sResource, QString("TCPIP::127.0.0.4::INSTR"));
    QCOMPARE(cFound.at(1).sModel, QString("FQX8"));
    QCOMPARE(cFound.at(1).sSerial, QString("100005"));
    QCOMPARE(cFound.at(1).sFirmware, QString("2.0"));

    const QStringList cInfo = cLog.texts(Tracer::LevelInfo);
    QCOMPARE(cInfo.filter("Binding to IPv4 address").size(), 2);
    QVERIFY(cInfo.contains("LAN search discovered 2 instruments."));
    QVERIFY(cInfo.contains("Instrument found. Host is 127.0.0.2. Instrument is V&K,ZRM18SN,100001"));
    const QStringList cDebug = cLog.texts(Tracer::LevelDebug);
    // The search calls from two local addresses, so each host replies twice. The first reply of
    // the sensor is accepted and its repetition rejected; both replies of the printer are
    // rejected.
    QCOMPARE(cDebug.filter("RPC reply ACCEPTED from zrm18sn-100001").size(), 1);
    QCOMPARE(cDebug.filter("RPC reply REJECTED from zrm18sn-100001").size(), 1);
    QCOMPARE(cDebug.filter("RPC reply REJECTED from printer").size(), 2);

    // The list of VISA connections' form: appended to what it holds.
    QList<ClsInstr> cInstrs{ClsInstr()};
    // The result counts the instruments found, not the length of the list: one element was there
    // before, so the list grows to three.
    QCOMPARE(cScan.getInstrList(cInstrs), 2);
    QCOMPARE(cInstrs.size(), 3);
    QCOMPARE(cInstrs.at(1).m_sModel, QString("ZRM18SN"));
    QCOMPARE(cInstrs.at(1).m_sResource, QString("TCPIP::zrm18sn-100001::INSTR"));
    QCOMPARE(cInstrs.at(1).m_sInterface, QString("TCPIP"));
    QCOMPARE(cInstrs.at(2).m_sFirmware, QString("2.0"));
    QVERIFY(cInstrs.at(2).m_sSpare.isEmpty() && !cInstrs.at(2).m_bSpare);
    // The other form replaces.
    QCOMPARE(cScan.getInstrList(cFound), 2);
    QCOMPARE(cFound.size(), 2);
}

void TestInstrumentScan::allPortZero_endsEarly()
{
    // Four hosts whose GETPORT replies are each unusable in a different way: port 0, too short, a
    // foreign transaction id, a failed status.
    VxiHostScript cHost;
    cHost.bPortZero = true;
    VxiHostScript cShort;
    cShort.bShortDatagram = true;
    VxiHostScript cOther;
    cOther.bOtherId = true;
    VxiHostScript cFailed;
    cFailed.bFailedStatus = true;
    VxiPeer cPeer({cHost, cShort, cOther, cFailed});
    usePeer(cPeer, {});

    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    const quint64 uStart = CClock::nowNs();
    cScan.scanLanForInstr(s_cSensorPattern);
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QCOMPARE(cNone.count(), 1);
    // Both times come from the program clock in nanoseconds, so 4000000000 is four program
    // seconds, one less than the time-out.
    QVERIFY2(CClock::nowNs() - uStart < 4000000000ull, "ended before the 5000 ms time-out");
    QVERIFY(cLog.texts(Tracer::LevelInfo).contains("LAN search did not discover any instruments."));
    QList<ClsInstr> cList;
    QCOMPARE(cScan.getInstrList(cList), 0);
}

void TestInstrumentScan::silence_endsAtTimeout()
{
    VxiHostScript cHost;
    cHost.bSilent = true;
    VxiPeer cPeer({cHost});
    usePeer(cPeer, {});

    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    const quint64 uStart = CClock::nowNs();
    cScan.scanLanForInstr(QString());
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QCOMPARE(cNone.count(), 1);
    // With no reply at all the search has to wait out the full 5000 ms of program time.
    QVERIFY(CClock::nowNs() - uStart >= 5000000000ull);
    QVERIFY(cLog.texts(Tracer::LevelDebug).contains("CINSSC  : No VXI-11 instrument replied!"));
}

void TestInstrumentScan::failedSteps_nextHostStillVisited()
{
    QList<VxiHostScript> cHosts;
    for (int i = 0; i < 6; ++i)
        cHosts.append(VxiHostScript());
    // Hosts 0 to 4 each fail at a later step than the one before: connecting, creating the link,
    // reading, destroying the link, matching the model. Only host 5 passes, which proves that the
    // search went on after each failure.
    cHosts[0].bRefuse = true;
    cHosts[1].uErrorCall = 10;  // create_link
    cHosts[2].uSilentCall = 12; // device_read
    cHosts[3].uErrorCall = 23;  // destroy_link
    cHosts[4].cIdn = "ACME,Printer 9000,1,1\n";
    cHosts[5].cIdn = "V&K,ZRM6SN,100006,1.1\n";
    VxiPeer cPeer(cHosts);
    usePeer(cPeer, {});
    // Replaces the two addresses set by usePeer(), so it has to come after that call; each host
    // now replies once.
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1")});

    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    cScan.scanLanForInstr(s_cSensorPattern);
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QCOMPARE(cNew.count(), 1);

    QList<QtInstrumentScan::StuVxiInstr> cFound;
    QCOMPARE(cScan.getInstrList(cFound), 1);
    // Host 5 has the address 127.0.0.(5 + 2). Host 3 sent a valid identification but is missing,
    // because its destroy_link failed.
    QCOMPARE(cFound.at(0).sName, QString("127.0.0.7"));
    QCOMPARE(cFound.at(0).sModel, QString("ZRM6SN"));

    const QStringList cWarnings = cLog.texts(Tracer::LevelWarning);
    QCOMPARE(cWarnings.filter("Cannot connect to host 127.0.0.2:").size(), 1);
    QCOMPARE(cWarnings.filter("Cannot create VXI-11 link to host 127.0.0.3:").size(), 1);
    QVERIFY(cWarnings.contains("Cannot read from VXI-11 host 127.0.0.4"));
    QCOMPARE(cWarnings.size(), 3); // the failed destroy_link drops silently
    const QStringList cDebug = cLog.texts(Tracer::LevelDebug);
    // Host 4 answered properly, so it is removed with a debug line and adds nothing to the
    // warnings counted above.
    QVERIFY(cDebug.contains("Removing host 127.0.0.6 from list. Invalid instrument type 'Printer 9000'. Search pattern was '"
                            + s_cSensorPattern.pattern() + "'"));
    QVERIFY(cDebug.contains("*IDN response was 'ACME,Printer 9000,1,1'"));
}

void TestInstrumentScan::secondSearchDuringSearch_isIgnored()
{
    VxiPeer cPeer({VxiHostScript()});
    usePeer(cPeer, {});
    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    cScan.scanLanForInstr(QString());
    // The search is still running, as no events have been processed since the first call. The
    // second call only logs a warning: there is still one end signal, and the host is listed once.
    cScan.scanLanForInstr(QString());
    QCOMPARE(cLog.texts(Tracer::LevelWarning).size(), 1);
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QList<ClsInstr> cList;
    QCOMPARE(cScan.getInstrList(cList), 1);
}

// The search needs an event loop for its sockets but no display.
QTEST_GUILESS_MAIN(TestInstrumentScan)
#include "tst_instrumentscan.moc"
