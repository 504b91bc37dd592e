#include "CClock.h"
#include "QtInstrumentScan.h"
#include "RpcBytes.h"
#include "Tracer.h"
#include "VxiPeer.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <mutex>

namespace {

// The pattern of the list of VISA connections.
const QRegExp s_cSensorPattern(QStringLiteral("^([Zz][Rr][Mm][0-9]{0,3}[SsAaTtWw]{0,1}[Nn].*|[Ff][Qq][Xx][0-9]{0,3}.*)"),
                               Qt::CaseInsensitive);

class LogCapture
{
public:
    LogCapture()
    {
        m_cTracer.SetTraceTimeEnabled(false);
        m_cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelDebug);
        m_cTracer.GetTraceData();
    }
    ~LogCapture() { m_cTracer.SetTraceTimeEnabled(true); }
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

// Answers each GETPORT call that reaches 127.0.0.2 with iReplies valid replies (VXI-11 port
// 5000), sent in turn from the given loopback addresses, iPerPass of them per pass of the
// event loop, and steps the program clock by iNsPerReply for each.
class ReplyFlood
{
public:
    ReplyFlood(const QList<QHostAddress>& cFrom, int iReplies, int iPerPass, qint64 iNsPerReply)
        : m_iReplies(iReplies), m_iPerPass(iPerPass), m_iNsPerReply(iNsPerReply)
    {
        m_bBound = m_cEntry.bind(QHostAddress("127.0.0.2"), 0);
        for (const QHostAddress& cAddress : cFrom) {
            m_cSenders.emplace_back(new QUdpSocket);
            m_bBound = m_bBound && m_cSenders.back()->bind(cAddress, 0);
        }
        m_cTimer.setInterval(0);
        QObject::connect(&m_cEntry, &QUdpSocket::readyRead, &m_cTimer, [this] { takeCall(); });
        QObject::connect(&m_cTimer, &QTimer::timeout, &m_cTimer, [this] { sendPass(); });
    }
    bool isBound() const { return m_bBound; }
    quint16 port() const { return m_cEntry.localPort(); }
    QList<quint32> xids() const { return m_cXids; }
    int sent() const { return m_iSent; }
    bool isSending() const { return m_cTimer.isActive(); }
    void stop() { m_cTimer.stop(); }

private:
    void takeCall()
    {
        while (m_cEntry.hasPendingDatagrams()) {
            const QNetworkDatagram cCall = m_cEntry.receiveDatagram();
            m_cXids.append(rpcWord(cCall.data(), 0));
            m_cTo = cCall.senderAddress();
            m_iToPort = quint16(cCall.senderPort());
            m_iSent = 0;
            m_cTimer.start();
        }
    }
    void sendPass()
    {
        const QByteArray cReply = rpcReplyHeader(m_cXids.last()) + rpcWords({5000});
        for (int i = 0; i < m_iPerPass && m_iSent < m_iReplies; ++i) {
            m_cSenders.at(size_t(m_iSent) % m_cSenders.size())->writeDatagram(cReply, m_cTo, m_iToPort);
            ++m_iSent;
            if (m_iNsPerReply > 0)
                CClock::advance(m_iNsPerReply);
        }
        if (m_iSent >= m_iReplies)
            m_cTimer.stop();
    }

    const int m_iReplies;
    const int m_iPerPass;
    const qint64 m_iNsPerReply;
    bool m_bBound = false;
    QUdpSocket m_cEntry;
    std::vector<std::unique_ptr<QUdpSocket>> m_cSenders;
    QTimer m_cTimer;
    QList<quint32> m_cXids;
    QHostAddress m_cTo;
    quint16 m_iToPort = 0;
    int m_iSent = 0;
};

// What the look-up seam was asked, from the threads the look-ups run on; it
// outlives a test whose last look-up was left running.
struct LookupCalls
{
    std::mutex cMutex;
    QList<quint64> cStartsNs;
    QList<quint64> cEndsNs;
    void started()
    {
        const std::lock_guard<std::mutex> cLock(cMutex);
        cStartsNs.append(CClock::nowNs());
    }
    void ended()
    {
        const std::lock_guard<std::mutex> cLock(cMutex);
        cEndsNs.append(CClock::nowNs());
    }
    // All that started have ended.
    bool settled()
    {
        const std::lock_guard<std::mutex> cLock(cMutex);
        return cStartsNs.size() == cEndsNs.size();
    }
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
    void replyFlood_endsAtTheDeadline();
    void manyHosts_firstOnesAreCandidates();
    void transactionId_differsBetweenSearches();
    void slowLookups_endAtTheStageBound();
    void oneEndlessLookup_givenUpAtTheStageBound();
    void silentHosts_identificationEndsAtItsBound();

private:
    // Points the search at the flood; every name looked up is "host-<last field>".
    void useFlood(const ReplyFlood& cFlood, int* pLookups);
    // Points the search at the peer, binding 127.0.0.1 and 127.0.0.10, names by host.
    void usePeer(const VxiPeer& cPeer, const QStringList& cNames);
    // Points the search at the peer from 127.0.0.1; each look-up takes iLookupMs
    // and names the host "host-<last field>.lab".
    std::shared_ptr<LookupCalls> useSlowLookups(const VxiPeer& cPeer, qint64 iLookupMs);
    // Waits for the end signal; the number of end signals seen.
    static int waitForEnd(QtInstrumentScan& cScan, QSignalSpy& cNew, QSignalSpy& cNone);

    // A scan with its end signals counted.
    struct Search
    {
        QtInstrumentScan cScan;
        QSignalSpy cNew { &cScan, &QtInstrumentScan::newVxiInstrs };
        QSignalSpy cNone { &cScan, &QtInstrumentScan::noVxiInstrs };
        // Runs one search to its end; the number of end signals seen.
        int run(const QRegExp& cFilter)
        {
            cScan.scanLanForInstr(cFilter);
            return waitForEnd(cScan, cNew, cNone);
        }
    };
};

void TestInstrumentScan::initTestCase()
{
    CClock::setScale(0.1);
}

void TestInstrumentScan::cleanup()
{
    QtInstrumentScan::resetNetworkSeams();
    CClock::setManual(false);
}

void TestInstrumentScan::useFlood(const ReplyFlood& cFlood, int* pLookups)
{
    QVERIFY(cFlood.isBound());
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1")});
    QtInstrumentScan::setLocalPort(0);
    QtInstrumentScan::setTarget(QHostAddress("127.0.0.2"), cFlood.port());
    QtInstrumentScan::setReverseLookup([pLookups](const QString& sAddress) {
        ++*pLookups;
        return "host-" + sAddress.section('.', 3) + ".lab";
    });
}

void TestInstrumentScan::usePeer(const VxiPeer& cPeer, const QStringList& cNames)
{
    QVERIFY(cPeer.targetPort() != 0);
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1"), QHostAddress("127.0.0.10")});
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
    while (cScan.isScanning() && cTimer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Anything still queued that might end the search twice.
    QTest::qWait(50);
    return cNew.count() + cNone.count();
}

void TestInstrumentScan::namedHosts_twoInstrumentsOnceEach()
{
    VxiHostScript cZrm;
    VxiHostScript cPrinter;
    VxiHostScript cUnnamed;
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
    QCOMPARE(cDebug.filter("RPC reply ACCEPTED from zrm18sn-100001").size(), 1);
    QCOMPARE(cDebug.filter("RPC reply REJECTED from zrm18sn-100001").size(), 1);
    QCOMPARE(cDebug.filter("RPC reply REJECTED from printer").size(), 2);

    // The list of VISA connections' form: appended to what it holds.
    QList<ClsInstr> cInstrs{ClsInstr()};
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
    QVERIFY(CClock::nowNs() - uStart >= 5000000000ull);
    QVERIFY(cLog.texts(Tracer::LevelDebug).contains("CINSSC  : No VXI-11 instrument replied!"));
}

void TestInstrumentScan::failedSteps_nextHostStillVisited()
{
    QList<VxiHostScript> cHosts;
    for (int i = 0; i < 6; ++i)
        cHosts.append(VxiHostScript());
    cHosts[0].bRefuse = true;
    cHosts[1].uErrorCall = 10;  // create_link
    cHosts[2].uSilentCall = 12; // device_read
    cHosts[3].uErrorCall = 23;  // destroy_link
    cHosts[4].cIdn = "ACME,Printer 9000,1,1\n";
    cHosts[5].cIdn = "V&K,ZRM6SN,100006,1.1\n";
    VxiPeer cPeer(cHosts);
    usePeer(cPeer, {});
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
    QCOMPARE(cFound.at(0).sName, QString("127.0.0.7"));
    QCOMPARE(cFound.at(0).sModel, QString("ZRM6SN"));

    const QStringList cWarnings = cLog.texts(Tracer::LevelWarning);
    QCOMPARE(cWarnings.filter("Cannot connect to host 127.0.0.2:").size(), 1);
    QCOMPARE(cWarnings.filter("Cannot create VXI-11 link to host 127.0.0.3:").size(), 1);
    QVERIFY(cWarnings.contains("Cannot read from VXI-11 host 127.0.0.4"));
    QCOMPARE(cWarnings.size(), 3); // the failed destroy_link drops silently
    const QStringList cDebug = cLog.texts(Tracer::LevelDebug);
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
    cScan.scanLanForInstr(QString());
    QCOMPARE(cLog.texts(Tracer::LevelWarning).size(), 1);
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QList<ClsInstr> cList;
    QCOMPARE(cScan.getInstrList(cList), 1);
}

// 100,000 replies from one host over 10 s of the program clock: the stage ends at its
// 5 s deadline all the same, and the host's name is looked up once.
void TestInstrumentScan::replyFlood_endsAtTheDeadline()
{
    CClock::setManual(true);
    const int iReplies = 100000;
    ReplyFlood cFlood({QHostAddress("127.0.0.3")}, iReplies, 4, 100000);
    int iLookups = 0;
    useFlood(cFlood, &iLookups);

    LogCapture cLog;
    QtInstrumentScan cScan;
    quint64 uEndNs = 0;
    const auto ended = [&] { uEndNs = CClock::nowNs(); };
    connect(&cScan, &QtInstrumentScan::noVxiInstrs, this, ended);
    connect(&cScan, &QtInstrumentScan::newUdpRpcReplys, this, ended);
    const quint64 uStartNs = CClock::nowNs();
    // The filter admits no name: nothing is visited over TCP.
    cScan.scanLanForInstr(QStringLiteral("ZRM*"));
    QElapsedTimer cTimer;
    cTimer.start();
    while ((cScan.isScanning() || cFlood.isSending()) && cTimer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QVERIFY(!cScan.isScanning());
    QCOMPARE(cFlood.sent(), iReplies);
    QVERIFY(uEndNs != 0);
    QVERIFY2(uEndNs - uStartNs <= 6000000000ull, qPrintable(QString::number((uEndNs - uStartNs) / 1000000)));
    QCOMPARE(iLookups, 1);
    const QStringList cDebug = cLog.texts(Tracer::LevelDebug);
    QCOMPARE(cDebug.filter("RPC reply REJECTED from host-3").size(), 2);
}

// Of 300 answering hosts the first 256 are candidates, each looked up once; the rest are
// named once in the log.
void TestInstrumentScan::manyHosts_firstOnesAreCandidates()
{
    QList<QHostAddress> cHosts;
    QStringList cUnvisited;
    for (int i = 0; i < 300; ++i) {
        cHosts.append(QHostAddress(QStringLiteral("127.0.%1.%2").arg(10 + i / 100).arg(i % 100 + 1)));
        if (i >= QtInstrumentScan::s_iMaxCandidates && cUnvisited.size() < 16)
            cUnvisited.append(cHosts.last().toString());
    }
    ReplyFlood cFlood(cHosts, cHosts.size(), 1, 0);
    int iLookups = 0;
    useFlood(cFlood, &iLookups);

    LogCapture cLog;
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    cScan.scanLanForInstr(QStringLiteral("ZRM*"));
    QCOMPARE(waitForEnd(cScan, cNew, cNone), 1);
    QCOMPARE(cFlood.sent(), 300);
    QCOMPARE(iLookups, QtInstrumentScan::s_iMaxCandidates);
    QCOMPARE(cLog.texts(Tracer::LevelDebug).filter("RPC reply REJECTED from host-").size(),
             QtInstrumentScan::s_iMaxCandidates);
    QCOMPARE(cLog.texts(Tracer::LevelWarning),
             QStringList({"LAN search: more than 256 hosts answered; 44 replies from further hosts are ignored: "
                          + cUnvisited.join(", ") + ", ..."}));
}

void TestInstrumentScan::transactionId_differsBetweenSearches()
{
    ReplyFlood cFlood({QHostAddress("127.0.0.3")}, 1, 1, 0);
    int iLookups = 0;
    useFlood(cFlood, &iLookups);
    QtInstrumentScan cScan;
    QSignalSpy cNew(&cScan, &QtInstrumentScan::newVxiInstrs);
    QSignalSpy cNone(&cScan, &QtInstrumentScan::noVxiInstrs);
    for (int i = 1; i <= 2; ++i) {
        cScan.scanLanForInstr(QStringLiteral("ZRM*"));
        QCOMPARE(waitForEnd(cScan, cNew, cNone), i);
        // The reply carried the id of its search.
        QCOMPARE(iLookups, i);
    }
    QCOMPARE(cFlood.xids().size(), 2);
    QVERIFY(cFlood.xids().at(0) != cFlood.xids().at(1));
}

std::shared_ptr<LookupCalls> TestInstrumentScan::useSlowLookups(const VxiPeer& cPeer, qint64 iLookupMs)
{
    usePeer(cPeer, {});
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1")});
    const auto pCalls = std::make_shared<LookupCalls>();
    QtInstrumentScan::setReverseLookup([pCalls, iLookupMs](const QString& sAddress) {
        pCalls->started();
        CClock::sleepMs(iLookupMs);
        pCalls->ended();
        return "host-" + sAddress.section('.', 3) + ".lab";
    });
    return pCalls;
}

// Look-ups of 2 s each: those of the search end by its 5 s, and the hosts left keep
// their address text (so the filter does not drop them before they are asked).
void TestInstrumentScan::slowLookups_endAtTheStageBound()
{
    const int iHosts = 8;
    QList<VxiHostScript> cHosts;
    for (int i = 0; i < iHosts; ++i)
        cHosts.append(VxiHostScript());
    VxiPeer cPeer(cHosts);
    const auto pCalls = useSlowLookups(cPeer, 2000);

    LogCapture cLog;
    Search cSearch;
    QCOMPARE(cSearch.run(s_cSensorPattern), 1);
    QTRY_VERIFY(pCalls->settled());

    // Each look-up takes 2 s: at most three start within 5 s, and those that end
    // within them name their hosts.
    const QList<quint64> cStartsNs = pCalls->cStartsNs;
    QVERIFY(!cStartsNs.isEmpty());
    QVERIFY2(cStartsNs.size() <= 3, qPrintable(QString::number(cStartsNs.size())));
    QVERIFY(cStartsNs.last() - cStartsNs.first() < 5000000000ull);
    int iNamed = 0;
    for (const quint64 uEndNs : qAsConst(pCalls->cEndsNs))
        iNamed += uEndNs - cStartsNs.first() < 5000000000ull ? 1 : 0;
    QVERIFY(iNamed >= 1);
    const int iLeft = iHosts - iNamed;
    QList<QtInstrumentScan::StuVxiInstr> cFound;
    QCOMPARE(cSearch.cScan.getInstrList(cFound), iLeft);
    for (int i = 0; i < iLeft; ++i) {
        const QString sAddress = VxiPeer::hostAddress(iNamed + i);
        QCOMPARE(cFound.at(i).sName, sAddress);
        QCOMPARE(cFound.at(i).sResource, "TCPIP::" + sAddress + "::INSTR");
        QCOMPARE(cFound.at(i).sModel, QString("ZRM18SN"));
    }
    QVERIFY(cLog.texts(Tracer::LevelInfo)
                .contains(QString("LAN search: host names not looked up after 5 s; %1 hosts keep their addresses.")
                              .arg(iLeft)));
}

// One look-up that would take four times the stage: it is given up at the
// stage's bound, its host keeps its address text like those not asked, and the
// search goes on to identify them all.
void TestInstrumentScan::oneEndlessLookup_givenUpAtTheStageBound()
{
    const int iHosts = 3;
    QList<VxiHostScript> cHosts;
    for (int i = 0; i < iHosts; ++i)
        cHosts.append(VxiHostScript());
    VxiPeer cPeer(cHosts);
    const auto pCalls = useSlowLookups(cPeer, 20000);

    LogCapture cLog;
    Search cSearch;
    quint64 uEndNs = 0;
    connect(&cSearch.cScan, &QtInstrumentScan::newVxiInstrs, this, [&] { uEndNs = CClock::nowNs(); });
    const quint64 uStartNs = CClock::nowNs();
    QCOMPARE(cSearch.run(s_cSensorPattern), 1);
    {
        const std::lock_guard<std::mutex> cLock(pCalls->cMutex);
        QCOMPARE(pCalls->cStartsNs.size(), 1);
        QVERIFY(pCalls->cEndsNs.isEmpty());
        // Given up 5 s after the stage began, which lies between the search's
        // start and the look-up's own; the identification of three hosts on
        // loopback is quick.
        QVERIFY(uEndNs > pCalls->cStartsNs.first());
        const quint64 uSearchNs = uEndNs - uStartNs;
        QVERIFY2(uSearchNs >= 5000000000ull && uSearchNs < 15000000000ull,
                 qPrintable(QString::number(uSearchNs / 1000000)));
    }
    QList<QtInstrumentScan::StuVxiInstr> cFound;
    QCOMPARE(cSearch.cScan.getInstrList(cFound), iHosts);
    for (int i = 0; i < iHosts; ++i) {
        QCOMPARE(cFound.at(i).sName, VxiPeer::hostAddress(i));
        QCOMPARE(cFound.at(i).sModel, QString("ZRM18SN"));
    }
    QVERIFY(cLog.texts(Tracer::LevelInfo)
                .contains(QString("LAN search: host names not looked up after 5 s; %1 hosts keep their addresses.")
                              .arg(iHosts)));
    // The look-up left running ends on its own.
    QTRY_VERIFY_WITH_TIMEOUT(pCalls->settled(), 10000);
}

// Hosts that accept the connection and never answer cost 3 s each: the identification
// ends by its 30 s, names the hosts it did not ask, and a host that answers within the
// bound is found all the same.
void TestInstrumentScan::silentHosts_identificationEndsAtItsBound()
{
    const int iHosts = 16;
    const int iLateGood = 5;
    QList<VxiHostScript> cHosts;
    for (int i = 0; i < iHosts; ++i) {
        cHosts.append(VxiHostScript());
        if (i != 0 && i != iLateGood)
            cHosts.last().uSilentCall = 10; // create_link
    }
    cHosts[iLateGood].cIdn = "V&K,ZRM6SN,100006,1.1\n";
    VxiPeer cPeer(cHosts);
    usePeer(cPeer, {});
    QtInstrumentScan::setLocalAddresses({QHostAddress("127.0.0.1")});
    // The last look-up comes right before the identification.
    quint64 uStartNs = 0;
    QtInstrumentScan::setReverseLookup([&uStartNs](const QString& sAddress) {
        uStartNs = CClock::nowNs();
        return sAddress;
    });

    LogCapture cLog;
    Search cSearch;
    quint64 uEndNs = 0;
    connect(&cSearch.cScan, &QtInstrumentScan::newVxiInstrs, this, [&] { uEndNs = CClock::nowNs(); });
    QCOMPARE(cSearch.run(s_cSensorPattern), 1);
    QCOMPARE(cSearch.cNew.count(), 1);

    // More silent hosts than 30 s hold: the stage runs to its bound and no step beyond.
    QVERIFY(uStartNs != 0 && uEndNs > uStartNs);
    const quint64 uStageNs = uEndNs - uStartNs;
    QVERIFY2(uStageNs >= 30000000000ull && uStageNs < 33000000000ull, qPrintable(QString::number(uStageNs / 1000000)));
    QList<QtInstrumentScan::StuVxiInstr> cFound;
    QCOMPARE(cSearch.cScan.getInstrList(cFound), 2);
    QCOMPARE(cFound.at(0).sName, VxiPeer::hostAddress(0));
    QCOMPARE(cFound.at(1).sName, VxiPeer::hostAddress(iLateGood));
    QCOMPARE(cFound.at(1).sModel, QString("ZRM6SN"));

    // The hosts asked and those not asked: each named once, the last ones not asked.
    const QStringList cWarnings = cLog.texts(Tracer::LevelWarning);
    const QStringList cNotIdentified = cWarnings.filter("not identified");
    QCOMPARE(cNotIdentified.size(), 1);
    const QRegularExpression cForm("^LAN search: (\\d+) hosts not identified within 30 s: (.*)$");
    const QRegularExpressionMatch cMatch = cForm.match(cNotIdentified.at(0));
    QVERIFY2(cMatch.hasMatch(), qPrintable(cNotIdentified.at(0)));
    const QStringList cNotAsked = cMatch.captured(2).split(", ");
    QCOMPARE(cMatch.captured(1).toInt(), cNotAsked.size());
    const int iAsked = iHosts - cNotAsked.size();
    QVERIFY(iAsked > iLateGood);
    for (int i = 0; i < iHosts; ++i) {
        const QString sAddress = VxiPeer::hostAddress(i);
        const bool bAsked = i < iAsked;
        QCOMPARE(cNotAsked.contains(sAddress), !bAsked);
        const bool bWarned = !cWarnings.filter(QRegularExpression("^Cannot create VXI-11 link to host "
                                                                  + QRegularExpression::escape(sAddress) + ":"))
                                  .isEmpty();
        QCOMPARE(bWarned, bAsked && i != 0 && i != iLateGood);
    }
}

QTEST_GUILESS_MAIN(TestInstrumentScan)
#include "tst_instrumentscan.moc"
