// The limit monitor's TCP server with real loopback sockets: greeting,
// login, events, stop, one client at a time, the access rules, abusive
// input, the one log budget of all peers, lock-outs after failed logins and
// login time-outs, the logins held during a lock-out, a client that has not logged in giving up the slot to a
// new connection, the login time-out, clients that read (also after they
// shut down their sending side) and clients that stop reading, start
// failures and descriptors.
#include "CClientStream.h"
#include "CClock.h"
#include "CHeldLogins.h"
#include "CLogCapture.h"
#include "CMonitorPassword.h"
#include "CPeerLogBudget.h"
#include "MonitorDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

struct MonitorDlgTestAccess {
    static MonitorDlg::ChannelData& channel(MonitorDlg& d, int i) { return d.m_vecChannels[i]; }
    static CDlgServer::ServerSettings& server(MonitorDlg& d) { return d.m_cServerSettings; }
    static QString lineBuffer(MonitorDlg& d) { return QString::fromLatin1(d.m_cLineReader.partial()); }
    static int heldLogins(MonitorDlg& d) { return d.m_cHeldLogins.size(); }
    static void event(MonitorDlg& d, const QString& sText) { d.writeTcpIpEntry(sText); }
    static void refresh(MonitorDlg& d) { d.gui_update_settings(); }
    static bool checkingPassword(MonitorDlg& d) { return d.m_pLoginCheck != nullptr; }
    static void lookAtClientTime(MonitorDlg& d) { d.checkClientTime(); }
    static bool hasClient(MonitorDlg& d) { return d.m_pClient != nullptr; }
    static CClientStream* client(MonitorDlg& d) { return d.m_pClient; }
    static bool inputEnded(MonitorDlg& d) { return d.m_pClient && d.m_pClient->inputEnded(); }
    static bool peerLogPending(MonitorDlg& d) { return d.m_cPeerLog.isPending(); }
    static qint64 unsent(MonitorDlg& d) { return d.unsentBytes(); }
    static int addressesWithFailures(MonitorDlg& d) { return d.m_mapFailures.size(); }
    static bool checkingHeld(MonitorDlg& d) { return d.m_pHeldCheck != nullptr; }
};

namespace {

typedef MonitorDlgTestAccess Access;

const QByteArray s_cGreeting = "\r\n\r\nWelcome to the Valdmark Lumetra\r\nLimit Monitoring Server\r\n\r\n";
const QByteArray s_cLogin = "\r\nLogin: ";
const QByteArray s_cPassword = "\r\nPassword: ";
const QByteArray s_cAccepted = "\r\nConnection accepted. Sending limit violations...\r\n\r\n";
const QByteArray s_cDisplaced = "\r\nAnother client connected before this one logged in. Connection closed by server.\r\n";
const int s_iWaitMs = 5000;

// The monitor on the host with the server switched on, started.
struct Server {
    MonitorDlg cDlg;
    explicit Server(bool bAuth = false, const QString& sHost = "127.0.0.1", int iPort = 0,
                    const QString& sAllow = "127.0.0.1", const QString& sDeny = "all", bool bDenyFirst = true)
    {
        auto& cSettings = Access::server(cDlg);
        cSettings.sHost = sHost;
        cSettings.iPort = iPort;
        cSettings.bAuth = bAuth;
        cSettings.sPassword = CMonitorPassword::makeForm("secret", 1000);
        cSettings.sAllow = sAllow;
        cSettings.sDeny = sDeny;
        cSettings.bDenyFirst = bDenyFirst;
        cDlg.findChild<QCheckBox*>("cb_wrfile")->setChecked(false);
        cDlg.findChild<QCheckBox*>("cb_socket")->setChecked(true);
        cDlg.findChild<QCheckBox*>("cb_enable")->setChecked(true);
        cDlg.slot_datasink_init();
    }
    quint16 port() { return cDlg.findChild<QTcpServer*>()->serverPort(); }
    bool listening() { return cDlg.findChild<QTcpServer*>()->isListening(); }
    QString status() { return cDlg.findChild<QLabel*>("l_server")->text().mid(15); }
    bool waitStatus(const QString& sStatus)
    {
        return QTest::qWaitFor([&] { return status() == sStatus; }, s_iWaitMs);
    }
    // A logged-in client that has ended its side may still read: one that has
    // gone is found by the reset that answers the next event.
    bool waitLeft()
    {
        Access::event(cDlg, "anyone?\n");
        return QTest::qWaitFor(
            [&] {
                Access::lookAtClientTime(cDlg);
                return status() == QStringLiteral("disconnected");
            },
            s_iWaitMs);
    }
};

struct Client {
    QTcpSocket cSocket;
    QByteArray cIn;

    bool open(quint16 uPort, const QString& sFrom = QString(), const QHostAddress& cTo = QHostAddress::LocalHost)
    {
        if (!sFrom.isEmpty() && !cSocket.bind(QHostAddress(sFrom), 0))
            return false;
        cSocket.connectToHost(cTo, uPort);
        return QTest::qWaitFor([&] { return cSocket.state() == QAbstractSocket::ConnectedState; }, s_iWaitMs);
    }
    // What arrived until it ends with cEnd or the connection closed.
    QByteArray readUntil(const QByteArray& cEnd)
    {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                cIn += cSocket.readAll();
                return cIn.endsWith(cEnd) || cSocket.state() == QAbstractSocket::UnconnectedState;
            },
            s_iWaitMs));
        cIn += cSocket.readAll();
        QByteArray cOut;
        cOut.swap(cIn);
        return cOut;
    }
    // Connects from sFrom; waitClosed() then sees the server close it.
    bool knock(quint16 uPort, const QString& sFrom)
    {
        if (!cSocket.bind(QHostAddress(sFrom), 0))
            return false;
        cSocket.connectToHost(QHostAddress::LocalHost, uPort);
        return true;
    }
    bool waitClosed()
    {
        return QTest::qWaitFor([&] { return cSocket.state() == QAbstractSocket::UnconnectedState; }, s_iWaitMs);
    }
    void send(const QByteArray& cBytes)
    {
        cSocket.write(cBytes);
        cSocket.flush();
    }
    QByteArray ask(const QByteArray& cLine, const QByteArray& cEnd)
    {
        send(cLine);
        return readUntil(cEnd);
    }
};

// A peer connects and is closed before it is greeted: refused.
bool refused(quint16 uPort, const QString& sFrom = QString())
{
    Client c;
    return c.open(uPort, sFrom) && c.waitClosed() && c.cSocket.readAll().isEmpty();
}

// A connected client fails iTimes to log in: wrong passwords, or wrong login
// names. The answer to the last is not read.
bool failLogins(Client& c, int iTimes, bool bWrongNames)
{
    for (int i = 0; i < iTimes; ++i) {
        if (bWrongNames) {
            c.send("guest\n");
        } else {
            if (c.ask("kilo\n", s_cPassword) != s_cPassword)
                return false;
            c.send("wrong\n");
        }
        if (i + 1 < iTimes && c.readUntil(s_cLogin) != s_cLogin)
            return false;
    }
    return true;
}

// A client from this machine's address fails iTimes to log in; the login
// prompt after the last is read unless the connection is closed.
bool connectAndFailFromHere(Server& s, Client& c, int iTimes, bool bWrongNames)
{
    return c.open(s.port()) && c.readUntil(s_cLogin) == s_cGreeting + s_cLogin && failLogins(c, iTimes, bWrongNames)
        && (iTimes >= MonitorDlg::s_iFailuresPerConnection || c.readUntil(s_cLogin) == s_cLogin);
}

// Connections from this machine's address fail ten logins in a row, which
// locks it out, and close.
bool lockOutThisMachine(Server& s)
{
    for (int iLeft = MonitorDlg::s_iFailuresPerAddress; iLeft > 0; iLeft -= MonitorDlg::s_iFailuresPerConnection) {
        Client c;
        if (!connectAndFailFromHere(s, c, qMin(iLeft, MonitorDlg::s_iFailuresPerConnection), false))
            return false;
        c.cSocket.disconnectFromHost();
        if (!s.waitStatus("disconnected"))
            return false;
    }
    return true;
}

// The server has read everything its client sent so far.
bool inputTaken(MonitorDlg& d)
{
    CClientStream* pSocket = Access::client(d);
    int iQueued = 0;
    return pSocket && pSocket->bytesAvailable() == 0 && ::ioctl(int(pSocket->socketDescriptor()), FIONREAD, &iQueued) == 0
        && iQueued == 0;
}

int socketOption(CClientStream* pSocket, int iLevel, int iOption)
{
    int iValue = -1;
    socklen_t iSize = sizeof(iValue);
    if (::getsockopt(int(pSocket->socketDescriptor()), iLevel, iOption, &iValue, &iSize) != 0)
        return -1;
    return iValue;
}

int openDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

// The message log's mask: the program's default (no debug lines) or all.
void showDebugLines(bool bShow)
{
    Tracer cTracer;
    cTracer.SetTrcFlags(Tracer::LevelInfo | Tracer::LevelWarning | Tracer::LevelError | Tracer::LevelFile
                        | (bShow ? Tracer::LevelDebug : 0));
}

// The count line of a window of the peer log budget that was over budget.
QString budgetCount(int iDropped)
{
    return QStringLiteral("TCP/IP Server: %1 more lines about peers were not logged; at most %2 are logged in %3 s.")
        .arg(iDropped)
        .arg(CPeerLogBudget::s_iLines)
        .arg(CPeerLogBudget::s_iWindowMs / 1000);
}

// The program clock runs to the end of the log budget's window; the lines
// logged then, once there are any.
QStringList linesAfterTheWindow(CLogCapture& cLog)
{
    CClock::advanceMs(CPeerLogBudget::s_iWindowMs);
    QStringList lstLines;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            lstLines += cLog.take();
            return !lstLines.isEmpty();
        },
        s_iWaitMs));
    return lstLines;
}

// A client of plain system calls: it can be told to keep a small receive
// window and never to read.
struct RawClient {
    int iFd = -1;
    ~RawClient()
    {
        if (iFd >= 0)
            ::close(iFd);
    }
    bool open(quint16 uPort, int iReceiveBuffer)
    {
        iFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (iFd < 0 || ::setsockopt(iFd, SOL_SOCKET, SO_RCVBUF, &iReceiveBuffer, sizeof(iReceiveBuffer)) != 0)
            return false;
        sockaddr_in cAddress = {};
        cAddress.sin_family = AF_INET;
        cAddress.sin_port = htons(uPort);
        cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(iFd, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)) == 0 || errno == EINPROGRESS;
    }
    QByteArray read()
    {
        char aBuffer[4096];
        QByteArray cIn;
        for (ssize_t iRead; (iRead = ::recv(iFd, aBuffer, sizeof(aBuffer), 0)) > 0;)
            cIn.append(aBuffer, int(iRead));
        return cIn;
    }
    bool send(const QByteArray& cBytes) { return ::send(iFd, cBytes.constData(), size_t(cBytes.size()), 0) == cBytes.size(); }
    bool shutdownSending() { return ::shutdown(iFd, SHUT_WR) == 0; }
    // What arrives until it ends with cEnd; false when the server closed first.
    bool readUntil(const QByteArray& cEnd)
    {
        const bool bEnded = QTest::qWaitFor(
            [&] {
                cIn += read();
                return cIn.endsWith(cEnd) || closedByServer();
            },
            s_iWaitMs);
        const bool bFound = bEnded && cIn.endsWith(cEnd);
        cIn.clear();
        return bFound;
    }
    // The server ended the connection: its end of the data or a reset.
    bool closedByServer()
    {
        char cByte = 0;
        const ssize_t iPeek = ::recv(iFd, &cByte, 1, MSG_PEEK | MSG_DONTWAIT);
        return iPeek == 0 || (iPeek < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    QByteArray cIn;
    // The server reset the connection.
    bool wasReset()
    {
        int iError = 0;
        socklen_t iSize = sizeof(iError);
        tcp_info cInfo = {};
        socklen_t iInfoSize = sizeof(cInfo);
        return (::getsockopt(iFd, SOL_SOCKET, SO_ERROR, &iError, &iSize) == 0 && iError == ECONNRESET)
            || (::getsockopt(iFd, IPPROTO_TCP, TCP_INFO, &cInfo, &iInfoSize) == 0 && cInfo.tcpi_state == TCP_CLOSE);
    }
};

// How a peer without the password leaves before it logged in.
enum { LeavesByTimeOut, LeavesByShutdown, LeavesByReset };

bool loopbackIPv6()
{
    QTcpServer cServer;
    return cServer.listen(QHostAddress::LocalHostIPv6, 0);
}

// Keeps every thread of the global pool busy until it is let go: the
// password checks started meanwhile wait.
class CBusyPool
{
public:
    CBusyPool() : m_iThreads(QThreadPool::globalInstance()->maxThreadCount())
    {
        for (int i = 0; i < m_iThreads; ++i)
            QThreadPool::globalInstance()->start([this] { m_cGo.acquire(); });
    }
    ~CBusyPool() { letGo(); }
    void letGo()
    {
        m_cGo.release(m_iThreads);
        m_iThreads = 0;
    }

private:
    int m_iThreads;
    QSemaphore m_cGo;
};

} // namespace

class TestMonitorServer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void greetingEventsAndStop();
    void login();
    void noPasswordNoLogin();
    void oneClientAtATime();
    void accessOnRealSockets_data();
    void accessOnRealSockets();
    void accessRules_data();
    void accessRules();
    void peerAddresses();
    void dualStackListener();
    void ipv6Client();
    void abusiveInput();
    void linesAsTheyCome_data();
    void linesAsTheyCome();
    void floodsOfJunkAndRefusalsShareTheBudget();
    void floodOfInboundLinesIsCounted();
    void peersFromManyAddressesShareTheBudget();
    void loginsAndResetsFromLoopbackAddressesShareTheBudget();
    void partialLineDoesNotJoinTheNextLogin();
    void reconnectsLeaveNoDescriptors();
    void clientThatNeverReads();
    void failedLoginsLockOut_data();
    void failedLoginsLockOut();
    void loginTimeoutsLockOut_data();
    void loginTimeoutsLockOut();
    void floodFromTheClientsAddressCannotKeepItOut_data();
    void floodFromTheClientsAddressCannotKeepItOut();
    void heldWrongPasswordsCountTowardTheNextLockOut();
    void heldPasswordsAreCheckedBeforeLaterFailuresCount_data();
    void heldPasswordsAreCheckedBeforeLaterFailuresCount();
    void silentFloodFromTheClientsAddressCannotKeepItOut_data();
    void silentFloodFromTheClientsAddressCannotKeepItOut();
    void heldPasswordIsNotDisplaced_data();
    void heldPasswordIsNotDisplaced();
    void passwordSentBeforeANewConnectionIsTaken();
    void failuresDuringALockOutDoNotCount();
    void failuresOfManyAddressesAreForgotten();
    void passwordCheckLeavesTheEventLoopRunning();
    void formAskingTooManyRoundsIsRefused();
    void silentClientDroppedAfterTheLoginTimeout();
    void clientThatReadsIsKept_data();
    void clientThatReadsIsKept();
    void clientThatStopsReadingIsDropped();
    void slowReaderWithBacklogIsKept();
    void halfClosedClientKeepsReceiving_data();
    void halfClosedClientKeepsReceiving();
    void startFailures_data();
    void startFailures();

private:
    // A client connected from sFrom sends the name and the right password,
    // which the server holds: its address is locked out.
    bool passwordHeld(Server& s, Client& c, const QString& sFrom);

    CLogCapture m_cLog;
};

bool TestMonitorServer::passwordHeld(Server& s, Client& c, const QString& sFrom)
{
    return c.open(s.port(), sFrom) && c.readUntil(s_cLogin) == s_cGreeting + s_cLogin
        && c.ask("kilo\nsecret\n", s_cPassword) == s_cPassword
        && QTest::qWaitFor([&] { return Access::heldLogins(s.cDlg) == 1; }, s_iWaitMs);
}

void TestMonitorServer::cleanup()
{
    CClock::reset();
    showDebugLines(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_cLog.take();
}

void TestMonitorServer::greetingEventsAndStop()
{
    Server s;
    QVERIFY(s.listening());
    QCOMPARE(s.status(), QStringLiteral("listening"));
    QVERIFY(m_cLog.take().contains("TCP/IP server is listening on 127.0.0.1:0"));
    Client c;
    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
    QCOMPARE(s.status(), QStringLiteral("connected"));
    const QStringList lstLog = m_cLog.take();
    for (const char* pszLine : {"Connection request from IP address '127.0.0.1'",
                                "Incomming TCP/IP connection request accepted.", "Peer address: 127.0.0.1"})
        QVERIFY2(lstLog.contains(pszLine), pszLine);

    // A limit event through the real path, with a character outside Latin-1.
    s.cDlg.slot_datasink_configure("Continuous:Pav:W");
    s.cDlg.selectMeasurement("Continuous");
    auto& cChannel = Access::channel(s.cDlg, 0);
    cChannel.sMeasurand = "Pav /W";
    cChannel.sName = QString::fromUtf8("P\xE2\x82\xAC");
    cChannel.bWarn = true;
    cChannel.dWarnUp = 1.0;
    Access::refresh(s.cDlg);
    s.cDlg.slot_datasink_receive_data("Continuous:Pav:W", 2.5, 0.0);
    const QByteArray cEvent = c.readUntil("\r\n");
    QVERIFY2(cEvent.endsWith("  P?        WARN HIGH     2.5 W\r\n"), cEvent.constData());
    QCOMPARE(cEvent.size(), int(sizeof("12:00:05  P?        WARN HIGH     2.5 W\r\n")) - 1);

    c.send("hello   there \r\n");
    QVERIFY(QTest::qWaitFor([&] { return m_cLog.take().contains("Inbound message: hello there"); }, s_iWaitMs));

    s.cDlg.all_stopped();
    QVERIFY(!s.listening());
    QCOMPARE(c.readUntil("never"), QByteArray("\r\nConnection closed by server.\r\n"));
    QVERIFY(c.waitClosed());
    QVERIFY(m_cLog.take().contains("TCP/IP server is stopped."));
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

void TestMonitorServer::login()
{
    Server s(true);
    Client c;
    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(s.status(), QStringLiteral("authentication"));
    Access::event(s.cDlg, "before the login\n");
    QCOMPARE(c.ask("guest\n", s_cLogin), s_cLogin);
    QCOMPARE(c.ask("Kilo\n", s_cLogin), s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    // The third failure of a connection closes it.
    c.send("Secret\n");
    QVERIFY(c.readUntil("never").isEmpty());
    QVERIFY(c.waitClosed());
    QVERIFY(s.waitStatus("disconnected"));

    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(c.ask("Secret\n", s_cLogin), s_cLogin);
    // After a wrong password the name is asked again.
    QCOMPARE(c.ask("secret\n", s_cLogin), s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(c.ask("  secret \r\n", s_cAccepted), s_cAccepted);
    QCOMPARE(s.status(), QStringLiteral("connected"));
    Access::event(s.cDlg, "after the login\n");
    QCOMPARE(c.readUntil("\r\n"), QByteArray("after the login\r\n"));

    const QStringList lstLog = m_cLog.take();
    QCOMPARE(lstLog.filter("Client authentication: Invalid password").size(), 2);
    QVERIFY(lstLog.contains("Client authentication: successful"));
    for (const QString& sLine : lstLog)
        QVERIFY2(!sLine.contains("ecret") && !sLine.contains("ilo") && !sLine.contains("guest"), qPrintable(sLine));
}

void TestMonitorServer::noPasswordNoLogin()
{
    Server s(true);
    Access::server(s.cDlg).sPassword.clear();
    Client c;
    QVERIFY(c.open(s.port()));
    c.readUntil(s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(c.ask("\n", s_cLogin), s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(c.ask("anything\n", s_cLogin), s_cLogin);
}

void TestMonitorServer::oneClientAtATime()
{
    // The log budget's lines below are counted as the program logs by
    // default, without debug lines.
    showDebugLines(false);
    CClock::setManual(true);
    Server s;
    Client cFirst;
    QVERIFY(cFirst.open(s.port()));
    cFirst.readUntil(s_cGreeting);
    QList<Client*> lstOthers;
    for (int i = 2; i <= 9; ++i) {
        lstOthers << new Client;
        QVERIFY(lstOthers.last()->open(s.port()));
    }
    for (Client* pOther : lstOthers) {
        QVERIFY(pOther->waitClosed());
        QVERIFY(pOther->cSocket.readAll().isEmpty());
    }
    qDeleteAll(lstOthers);
    // Within the budget every refusal is logged.
    const QStringList lstErrors = m_cLog.takeErrors();
    QCOMPARE(lstErrors.size(), 8);
    QCOMPARE(lstErrors.filter("Request rejected because another client is already connected.").size(), 8);
    QCOMPARE(cFirst.cSocket.state(), QAbstractSocket::ConnectedState);
    Access::event(s.cDlg, "still here\n");
    QCOMPARE(cFirst.readUntil("\r\n"), QByteArray("still here\r\n"));
}

void TestMonitorServer::accessOnRealSockets_data()
{
    QTest::addColumn<QString>("sAllow");
    QTest::addColumn<QString>("sDeny");
    QTest::addColumn<bool>("bDenyFirst");
    QTest::addColumn<QString>("sFrom");
    QTest::addColumn<bool>("bAdmitted");
    QTest::newRow("defaults, this machine") << "127.0.0.1" << "all" << true << "127.0.0.1" << true;
    QTest::newRow("defaults, another address") << "127.0.0.1" << "all" << true << "127.0.0.2" << false;
    QTest::newRow("allow-deny, allowed") << "127.0.0" << "127.0.0.7" << false << "127.0.0.5" << true;
    QTest::newRow("allow-deny, denied") << "127.0.0" << "127.0.0.7" << false << "127.0.0.7" << false;
    QTest::newRow("deny-allow, allow wins") << "127.0.0.7" << "127.0.0" << true << "127.0.0.7" << true;
    // An IPv4 address in its IPv6 spelling names that address.
    QTest::newRow("allow-deny, denied in IPv6 spelling")
        << "127.0.0" << "::ffff:127.0.0.7" << false << "127.0.0.7" << false;
}

void TestMonitorServer::accessOnRealSockets()
{
    QFETCH(QString, sAllow);
    QFETCH(QString, sDeny);
    QFETCH(bool, bDenyFirst);
    QFETCH(QString, sFrom);
    QFETCH(bool, bAdmitted);
    Server s(false, "127.0.0.1", 0, sAllow, sDeny, bDenyFirst);
    Client c;
    QVERIFY(c.open(s.port(), sFrom));
    if (bAdmitted) {
        QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
        QVERIFY(m_cLog.take().contains("Peer address: " + sFrom));
        return;
    }
    QVERIFY(c.waitClosed());
    QVERIFY(c.cSocket.readAll().isEmpty());
    QCOMPARE(m_cLog.takeErrors(), QStringList({"Request rejected due to server restrictions."}));
    QCOMPARE(s.status(), QStringLiteral("listening"));
}

void TestMonitorServer::accessRules_data()
{
    QTest::addColumn<QString>("sPattern");
    QTest::addColumn<QString>("sAddress");
    QTest::addColumn<bool>("bMatch");
    QTest::newRow("all") << "all" << "10.0.0.1" << true;
    QTest::newRow("ALL with blanks") << " ALL " << "192.168.1.5" << true;
    QTest::newRow("All for IPv6") << "All" << "::1" << true;
    QTest::newRow("prefix") << "192.168" << "192.168.77.1" << true;
    QTest::newRow("other prefix") << "192.168" << "192.169.1.1" << false;
    QTest::newRow("full address") << "192.168.1.7" << "192.168.1.7" << true;
    QTest::newRow("other full address") << "192.168.1.7" << "192.168.1.70" << false;
    QTest::newRow("leading zeros") << "192.168.001" << "192.168.1.9" << true;
    QTest::newRow("asterisk") << "*" << "192.168.1.5" << false;
    QTest::newRow("dot asterisk") << "192.168.*" << "192.168.1.5" << false;
    QTest::newRow("empty part") << "192..1" << "192.0.1.1" << false;
    QTest::newRow("trailing dot") << "192.168." << "192.168.1.1" << false;
    QTest::newRow("more fields than address") << "1.2.3.4.5" << "1.2.3.4" << false;
    QTest::newRow("field above 255") << "256" << "256.1.1.1" << false;
    QTest::newRow("signed field") << "+1" << "1.1.1.1" << false;
    QTest::newRow("IPv6 peer") << "0" << "::1" << false;
    QTest::newRow("IPv6 entry") << "::1" << "::1" << true;
    QTest::newRow("IPv6 entry spelt out") << " 0:0:0:0:0:0:0:1 " << "::1" << true;
    QTest::newRow("other IPv6 entry") << "::2" << "::1" << false;
    QTest::newRow("IPv6 entry, IPv4 peer") << "::1" << "127.0.0.1" << false;
    QTest::newRow("IPv6 prefix") << "fe80:" << "fe80::1" << false;
    QTest::newRow("IPv4-mapped entry") << "::ffff:10.0.0.5" << "10.0.0.5" << true;
    QTest::newRow("IPv4-mapped entry, other IPv4 peer") << "::ffff:10.0.0.5" << "10.0.0.6" << false;
    QTest::newRow("empty") << "" << "1.1.1.1" << false;
}

void TestMonitorServer::accessRules()
{
    QFETCH(QString, sPattern);
    QFETCH(QString, sAddress);
    QFETCH(bool, bMatch);
    QCOMPARE(MonitorDlg::checkIpAddress(sPattern, sAddress), bMatch);

    // The decision over both lists.
    CDlgServer::ServerSettings cRules;
    QVERIFY(MonitorDlg::admitsPeer(cRules, "127.0.0.1"));
    QVERIFY(!MonitorDlg::admitsPeer(cRules, "10.0.0.1"));
    QVERIFY(!MonitorDlg::admitsPeer(cRules, "::1"));
    cRules.bDenyFirst = false;
    cRules.sAllow = "192.168.1";
    cRules.sDeny = "192.168.1.7";
    QVERIFY(MonitorDlg::admitsPeer(cRules, "192.168.1.5"));
    QVERIFY(!MonitorDlg::admitsPeer(cRules, "192.168.1.7"));
    QVERIFY(!MonitorDlg::admitsPeer(cRules, "10.0.0.1"));
    cRules.sAllow = " , ,10.0.0.1";
    QVERIFY(MonitorDlg::admitsPeer(cRules, "10.0.0.1"));
    m_cLog.take();
    cRules.bDenyFirst = true;
    cRules.sDeny = " all ";
    cRules.sAllow = "10.1,10.0";
    QVERIFY(MonitorDlg::admitsPeer(cRules, "10.0.0.3"));
    QCOMPARE(m_cLog.take(), QStringList({"checking 'ALL'", "DENY match", "checking '10.1'", "checking '10.0'",
                                         "ALLOW match"}));
}

void TestMonitorServer::peerAddresses()
{
    QCOMPARE(MonitorDlg::peerAddressText(QHostAddress("::ffff:127.0.0.5")), QStringLiteral("127.0.0.5"));
    QCOMPARE(MonitorDlg::peerAddressText(QHostAddress("127.0.0.1")), QStringLiteral("127.0.0.1"));
    QCOMPARE(MonitorDlg::peerAddressText(QHostAddress("::1")), QStringLiteral("::1"));
    // A mapped peer cannot slip past a deny entry.
    CDlgServer::ServerSettings cRules;
    cRules.bDenyFirst = false;
    cRules.sAllow = "all";
    cRules.sDeny = "127.0.0.7";
    QVERIFY(!MonitorDlg::admitsPeer(cRules, MonitorDlg::peerAddressText(QHostAddress("::ffff:127.0.0.7"))));
}

void TestMonitorServer::dualStackListener()
{
    Server s(false, "::", 0, "127.0.0.1", "all", true);
    QVERIFY(s.listening());
    Client c;
    QVERIFY(c.open(s.port(), "127.0.0.1"));
    QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
    QVERIFY(m_cLog.take().contains("Connection request from IP address '127.0.0.1'"));
    c.cSocket.disconnectFromHost();
    QVERIFY(s.waitLeft());
    // A denied IPv4 address stays denied through the mapped form.
    Client cDenied;
    QVERIFY(cDenied.open(s.port(), "127.0.0.2"));
    QVERIFY(cDenied.waitClosed());
    QVERIFY(cDenied.cSocket.readAll().isEmpty());
}

void TestMonitorServer::ipv6Client()
{
    if (!loopbackIPv6())
        QSKIP("no IPv6 loopback");
    {
        Server s(false, "::1");
        Client c;
        QVERIFY(c.open(s.port(), QString(), QHostAddress::LocalHostIPv6));
        QVERIFY(c.waitClosed());
        QVERIFY(m_cLog.take().contains("Connection request from IP address '::1'"));
    }
    {
        Server s(false, "::1", 0, "127.0.0.1", "");
        Client c;
        QVERIFY(c.open(s.port(), QString(), QHostAddress::LocalHostIPv6));
        QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
    }
    // The default deny list with the IPv6 loopback allowed.
    Server s(false, "::1", 0, "127.0.0.1, ::1", "all");
    Client c;
    QVERIFY(c.open(s.port(), QString(), QHostAddress::LocalHostIPv6));
    QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
}

void TestMonitorServer::abusiveInput()
{
    // The log budget's lines below are counted as the program logs by
    // default, without debug lines.
    showDebugLines(false);
    Server s(true);
    const auto buffered = [&](int iSize) {
        return QTest::qWaitFor([&] { return Access::lineBuffer(s.cDlg).size() == iSize; }, s_iWaitMs);
    };
    // Each case on a client of its own, which ends by sending the login name.
    const auto withClient = [&](const std::function<void(Client&)>& fCase, const QByteArray& cLast,
                                const QByteArray& cAnswer) {
        Client c;
        QVERIFY(c.open(s.port()));
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        fCase(c);
        QCOMPARE(c.ask(cLast, cAnswer), cAnswer);
        QCOMPARE(c.cSocket.state(), QAbstractSocket::ConnectedState);
        c.cSocket.disconnectFromHost();
        QVERIFY(s.waitStatus("disconnected"));
    };

    // A line of 1024 bytes is a line: a wrong login name.
    withClient([](Client&) {}, QByteArray(1024, 'x') + '\n', s_cLogin);
    // One byte more is dropped up to its end, which gets no answer; the
    // connection stays.
    withClient(
        [&](Client& c) {
            c.send(QByteArray(1025, 'x'));
            QVERIFY(QTest::qWaitFor([&] { return inputTaken(s.cDlg); }, s_iWaitMs));
            QCOMPARE(Access::lineBuffer(s.cDlg), QString());
            QCOMPARE(m_cLog.takeErrors(),
                     QStringList({"TCP/IP Server: Too much inbound data without linefeed. Ignoring packet."}));
        },
        "rest of it\r\nkilo\n", s_cPassword);
    // Also when it comes in pieces.
    withClient(
        [&](Client& c) {
            c.send(QByteArray(1000, 'a'));
            QVERIFY(buffered(1000));
            c.send(QByteArray(24, 'b'));
            QVERIFY(buffered(1024));
            c.send("c");
            QVERIFY(buffered(0));
            c.send(QByteArray(5000, 'd'));
            QVERIFY(QTest::qWaitFor([&] { return inputTaken(s.cDlg); }, s_iWaitMs));
            QCOMPARE(m_cLog.takeErrors(),
                     QStringList({"TCP/IP Server: Too much inbound data without linefeed. Ignoring packet."}));
        },
        "d\nkilo\n", s_cPassword);
    // One byte at a time.
    withClient(
        [&](Client& c) {
            const QByteArray cName = "kilo";
            for (int i = 0; i < cName.size(); ++i) {
                c.send(cName.mid(i, 1));
                QVERIFY(buffered(i + 1));
            }
        },
        "\n", s_cPassword);
}

void TestMonitorServer::linesAsTheyCome_data()
{
    // The pieces are sent one after another, each read by itself.
    QTest::addColumn<QList<QByteArray>>("lstPieces");
    QTest::addColumn<QByteArray>("cAnswers");
    const QByteArray cLoggedIn = s_cPassword + s_cAccepted;
    QTest::newRow("name and password in one piece, LF") << QList<QByteArray>{"kilo\nsecret\n"} << cLoggedIn;
    QTest::newRow("name and password in one piece, CR LF") << QList<QByteArray>{"kilo\r\nsecret\r\n"} << cLoggedIn;
    QTest::newRow("name and password in one piece, CR") << QList<QByteArray>{"kilo\rsecret\r"} << cLoggedIn;
    QTest::newRow("CR LF split between pieces") << QList<QByteArray>{"kilo\r", "\nsecret\r", "\n"} << cLoggedIn;
    QList<QByteArray> lstBytes;
    for (const char cByte : QByteArray("kilo\r\nsecret\r\n"))
        lstBytes << QByteArray(1, cByte);
    QTest::newRow("byte by byte") << lstBytes << cLoggedIn;
    QTest::newRow("blanks around") << QList<QByteArray>{" kilo \t\n  secret \n"} << cLoggedIn;
    // A NUL is a byte of its line, which still ends and is answered.
    QTest::newRow("NUL in the name") << QList<QByteArray>{QByteArray("ki\0lo\n", 6) + "kilo\nsecret\n"}
                                     << s_cLogin + cLoggedIn;
    QTest::newRow("NUL in its own piece") << QList<QByteArray>{"ki", QByteArray(1, '\0'), "lo\n", "kilo\n", "secret\n"}
                                          << s_cLogin + cLoggedIn;
    // Telnet in character mode ends a line with CR NUL, and its first line
    // begins with its option requests, which make it a wrong name.
    QTest::newRow("CR NUL") << QList<QByteArray>{QByteArray("kilo\r\0secret\r\0", 14)} << cLoggedIn;
    QTest::newRow("CR NUL split between pieces")
        << QList<QByteArray>{"kilo\r", QByteArray("\0secret\r", 8), QByteArray(1, '\0')} << cLoggedIn;
    QTest::newRow("telnet in character mode")
        << QList<QByteArray>{QByteArray("\xff\xfd\x03\xff\xfd\x01kilo\r\0kilo\r\0secret\r\0", 26)}
        << s_cLogin + cLoggedIn;
    // An empty line between them is a wrong password.
    QTest::newRow("empty line") << QList<QByteArray>{"kilo\n\nkilo\nsecret\n"} << s_cPassword + s_cLogin + cLoggedIn;
}

void TestMonitorServer::linesAsTheyCome()
{
    QFETCH(QList<QByteArray>, lstPieces);
    QFETCH(QByteArray, cAnswers);
    Server s(true);
    Client c;
    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    for (const QByteArray& cPiece : lstPieces) {
        c.send(cPiece);
        QVERIFY(QTest::qWaitFor([&] { return inputTaken(s.cDlg); }, s_iWaitMs));
    }
    QCOMPARE(c.readUntil(s_cAccepted), cAnswers);
    QCOMPARE(s.status(), QStringLiteral("connected"));
    Access::event(s.cDlg, "event\n");
    QCOMPARE(c.readUntil("\r\n"), QByteArray("event\r\n"));
}

void TestMonitorServer::floodsOfJunkAndRefusalsShareTheBudget()
{
    // The program clock stands still: everything below falls in one window.
    CClock::setManual(true);
    Server s(true);
    m_cLog.take();
    {
        Client cJunk;
        QVERIFY(cJunk.open(s.port()));
        QCOMPARE(cJunk.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        // 1 MB of over-long lines.
        const QByteArray cLine = QByteArray(2047, 'j') + '\n';
        cJunk.send(cLine.repeated(512));
        QVERIFY(QTest::qWaitFor([&] { return cJunk.cSocket.bytesToWrite() == 0; }, s_iWaitMs));
        cJunk.cSocket.disconnectFromHost();
        QVERIFY(s.waitStatus("disconnected"));
    }
    // A new client is greeted, with the lines of its admission, and logs in, so
    // that the clock's run past the login time-out below keeps it.
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    QCOMPARE(cUser.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(cUser.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(cUser.ask("secret\n", s_cAccepted), s_cAccepted);
    QList<Client*> lstRefused;
    for (int i = 0; i < 30; ++i) {
        lstRefused << new Client;
        QVERIFY(lstRefused.last()->open(s.port()));
    }
    for (Client* pRefused : lstRefused)
        QVERIFY(pRefused->waitClosed());
    qDeleteAll(lstRefused);
    // 512 dropped lines, and the lines of 31 requests and 30 refusals follow:
    // the budget's lines, then nothing of them.
    QStringList lstLog = m_cLog.take();
    QCOMPARE(lstLog.size(), CPeerLogBudget::s_iLines);
    QVERIFY(lstLog.contains("Incomming TCP/IP connection request accepted."));
    QVERIFY(!lstLog.filter(QRegularExpression("^TCP/IP Server: Too much inbound data")).isEmpty());

    CClock::advanceMs(CPeerLogBudget::s_iWindowMs - 1);
    QVERIFY(Access::peerLogPending(s.cDlg));
    // The client's own time is looked at meanwhile, whichever comes first.
    Access::lookAtClientTime(s.cDlg);
    CClock::advanceMs(1);
    // The window's own look at the clock logs the count.
    QVERIFY(QTest::qWaitFor([&] { return !Access::peerLogPending(s.cDlg); }, s_iWaitMs));
    lstLog = m_cLog.take();
    QCOMPARE(lstLog.size(), 1);
    const QRegularExpressionMatch cCount =
        QRegularExpression("^TCP/IP Server: (\\d+) more lines about peers were not logged; at most 20 are logged in "
                           "60 s\\.$")
            .match(lstLog.at(0));
    QVERIFY2(cCount.hasMatch(), qPrintable(lstLog.at(0)));
    QVERIFY(cCount.captured(1).toInt() > 512 + 61 - CPeerLogBudget::s_iLines);
    // A new window: the next refusal is logged at once.
    Client cLate;
    QVERIFY(cLate.open(s.port()));
    QVERIFY(cLate.waitClosed());
    QCOMPARE(m_cLog.takeErrors(), QStringList({"Request rejected because another client is already connected."}));
    QCOMPARE(cUser.cSocket.state(), QAbstractSocket::ConnectedState);
}

void TestMonitorServer::floodOfInboundLinesIsCounted()
{
    // The log budget's lines below are counted as the program logs by
    // default, without debug lines.
    showDebugLines(false);
    // All lines fall in one window of the log budget: the clock stands.
    CClock::setManual(true);
    Server s;
    Client c;
    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
    m_cLog.take();
    // More lines than the message-log window keeps, in one segment.
    const int iLines = 300;
    QByteArray cLines;
    for (int i = 0; i < iLines; ++i)
        cLines += "line " + QByteArray::number(i) + '\n';
    c.send(cLines);
    QVERIFY(QTest::qWaitFor([&] { return inputTaken(s.cDlg); }, s_iWaitMs));
    // The client's request, its acceptance and its address took three lines
    // of the budget.
    const QStringList lstLogged = m_cLog.take();
    QCOMPARE(lstLogged.size(), CPeerLogBudget::s_iLines - 3);
    QCOMPARE(lstLogged.first(), QStringLiteral("Inbound message: line 0"));
    const QStringList lstCounts = linesAfterTheWindow(m_cLog);
    QCOMPARE(lstCounts.size(), 1);
    const QRegularExpressionMatch cCount =
        QRegularExpression("^TCP/IP Server: (\\d+) more lines about peers were not logged").match(lstCounts.at(0));
    QVERIFY2(cCount.hasMatch(), qPrintable(lstCounts.at(0)));
    QCOMPARE(cCount.captured(1).toInt() + lstLogged.size(), iLines);
    QCOMPARE(c.cSocket.state(), QAbstractSocket::ConnectedState);
}

void TestMonitorServer::peersFromManyAddressesShareTheBudget()
{
    // As the program logs by default, without debug lines, which then cost
    // nothing; the clock stands.
    showDebugLines(false);
    CClock::setManual(true);
    Server s;
    m_cLog.take();
    // 500 refused peers, each from an address of its own.
    const int iPeers = 500;
    const int iBatch = 50;
    for (int i = 0; i < iPeers; i += iBatch) {
        std::vector<std::unique_ptr<Client>> vecPeers;
        for (int k = i; k < i + iBatch; ++k) {
            vecPeers.push_back(std::make_unique<Client>());
            QVERIFY(vecPeers.back()->knock(s.port(), QStringLiteral("127.0.%1.%2").arg(1 + k / 250).arg(1 + k % 250)));
        }
        for (const auto& pPeer : vecPeers)
            QVERIFY(pPeer->waitClosed());
    }
    const QStringList lstLog = m_cLog.take();
    QCOMPARE(lstLog.size(), CPeerLogBudget::s_iLines);
    QCOMPARE(lstLog.mid(0, 4), QStringList({"Connection request from IP address '127.0.1.1'",
                                            "Request rejected due to server restrictions.",
                                            "Connection request from IP address '127.0.1.2'",
                                            "Request rejected due to server restrictions."}));
    // The client on this machine is still admitted and greeted meanwhile;
    // the lines about it are counted too.
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    QCOMPARE(cUser.readUntil(s_cGreeting), s_cGreeting);
    QVERIFY(m_cLog.take().isEmpty());

    const QStringList lstCount = linesAfterTheWindow(m_cLog);
    // Two lines for each peer and three for the user.
    QCOMPARE(lstCount, QStringList({budgetCount(2 * iPeers + 3 - CPeerLogBudget::s_iLines)}));
}

void TestMonitorServer::loginsAndResetsFromLoopbackAddressesShareTheBudget()
{
    // The access rules' debug lines are shown and share the budget too.
    CClock::setManual(true);
    Server s(true, "127.0.0.1", 0, "127.0.0", "all");
    m_cLog.take();
    const int iPeers = 49;
    const auto address = [](int i) { return QStringLiteral("127.0.0.%1").arg(2 + i); };
    // Peers that reset their connection before the server takes it.
    for (int i = 0; i < iPeers; ++i) {
        const int iFd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(iFd >= 0);
        sockaddr_in cAddress = {};
        cAddress.sin_family = AF_INET;
        cAddress.sin_addr.s_addr = htonl(QHostAddress(address(i)).toIPv4Address());
        QCOMPARE(::bind(iFd, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)), 0);
        cAddress.sin_port = htons(s.port());
        cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(iFd, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)), 0);
        const struct linger cReset = {1, 0};
        QCOMPARE(::setsockopt(iFd, SOL_SOCKET, SO_LINGER, &cReset, sizeof(cReset)), 0);
        ::close(iFd);
    }
    // Then a wrong login from each address, and a reset or a close.
    for (int i = 0; i < iPeers; ++i) {
        Client c;
        QVERIFY(c.open(s.port(), address(i)));
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
        QCOMPARE(c.ask("wrong\n", s_cLogin), s_cLogin);
        if (i % 2) {
            const struct linger cReset = {1, 0};
            QCOMPARE(::setsockopt(int(c.cSocket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &cReset, sizeof(cReset)), 0);
            c.cSocket.abort();
        } else {
            c.cSocket.disconnectFromHost();
        }
        QVERIFY(QTest::qWaitFor([&] { return !Access::hasClient(s.cDlg); }, s_iWaitMs));
    }
    const QStringList lstLog = m_cLog.take();
    for (const QString& sLine : lstLog)
        QVERIFY2(!sLine.contains("''") && sLine != QStringLiteral("Peer address: "), qPrintable(sLine));
    QCOMPARE(lstLog.size(), CPeerLogBudget::s_iLines);
    QCOMPARE(lstLog.first(), QStringLiteral("Connection request from IP address '127.0.0.2'"));
    const QStringList lstCount = linesAfterTheWindow(m_cLog);
    QCOMPARE(lstCount.size(), 1);
    QVERIFY2(lstCount.first().startsWith("TCP/IP Server: "), qPrintable(lstCount.first()));
    QVERIFY2(lstCount.first().endsWith(" more lines about peers were not logged; at most 20 are logged in 60 s."),
             qPrintable(lstCount.first()));
}

void TestMonitorServer::partialLineDoesNotJoinTheNextLogin()
{
    Server s(true);
    {
        Client c;
        QVERIFY(c.open(s.port()));
        c.readUntil(s_cLogin);
        c.send("ki");
        QVERIFY(QTest::qWaitFor([&] { return Access::lineBuffer(s.cDlg) == "ki"; }, s_iWaitMs));
        c.cSocket.disconnectFromHost();
        QVERIFY(s.waitStatus("disconnected"));
    }
    Client c;
    QVERIFY(c.open(s.port()));
    c.readUntil(s_cLogin);
    QCOMPARE(c.ask("lo\n", s_cLogin), s_cLogin);
}

void TestMonitorServer::reconnectsLeaveNoDescriptors()
{
    // The pool threads of earlier password checks, each with descriptors of
    // its own, end first.
    QThreadPool::globalInstance()->waitForDone();
    Server s;
    const int iStart = openDescriptors();
    for (int i = 0; i < 200; ++i) {
        Client c;
        QVERIFY(c.open(s.port()));
        QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
        c.cSocket.disconnectFromHost();
        QVERIFY(s.waitLeft());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(openDescriptors(), iStart);
}

void TestMonitorServer::clientThatNeverReads()
{
    Server s;
    const int iFd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(iFd >= 0);
    const int iBuffer = 4096;
    setsockopt(iFd, SOL_SOCKET, SO_RCVBUF, &iBuffer, sizeof(iBuffer));
    sockaddr_in cAddress = {};
    cAddress.sin_family = AF_INET;
    cAddress.sin_port = htons(s.port());
    cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(iFd, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)), 0);
    QVERIFY(s.waitStatus("connected"));
    const QString sChunk = QString(64 * 1024, 'x') + '\n';
    bool bDropped = false;
    for (int i = 0; i < 1000 && !bDropped; ++i) {
        Access::event(s.cDlg, sChunk);
        QCoreApplication::processEvents();
        bDropped = s.status() == QStringLiteral("disconnected");
    }
    ::close(iFd);
    QVERIFY(bDropped);
    const QStringList lstErrors = m_cLog.takeErrors();
    QCOMPARE(lstErrors.size(), 1);
    QVERIFY2(lstErrors[0].contains("does not read"), qPrintable(lstErrors[0]));
    // The next client is served.
    Client c;
    QVERIFY(c.open(s.port()));
    QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
}

void TestMonitorServer::passwordCheckLeavesTheEventLoopRunning()
{
    // The most rounds a stored form may ask for: the check takes long enough
    // that a timer on the GUI thread fires while it runs, and the client's
    // next input waits for its answer.
    Server s(true);
    Access::server(s.cDlg).sPassword = CMonitorPassword::makeForm("secret", CMonitorPassword::s_iMaxIterations);
    Client c;
    QVERIFY(c.open(s.port()));
    c.readUntil(s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    int iTicksWhileChecking = 0;
    QTimer cTick;
    cTick.setInterval(0);
    connect(&cTick, &QTimer::timeout, this, [&] {
        if (Access::checkingPassword(s.cDlg))
            ++iTicksWhileChecking;
    });
    cTick.start();
    c.send("secret\n");
    QVERIFY(QTest::qWaitFor([&] { return Access::checkingPassword(s.cDlg); }, s_iWaitMs));
    c.send("hello\n");
    QVERIFY(QTest::qWaitFor(
        [&] {
            c.cIn += c.cSocket.readAll();
            return c.cIn.contains(s_cAccepted);
        },
        120000));
    QVERIFY(iTicksWhileChecking > 0);
    QCOMPARE(c.cIn, s_cAccepted);
    QCOMPARE(s.status(), QStringLiteral("connected"));
    // The line sent behind the password is read once the check answered.
    QVERIFY(QTest::qWaitFor([&] { return m_cLog.take().contains("Inbound message: hello"); }, s_iWaitMs));

    // A client that leaves during the check is forgotten; its answer is dropped.
    s.cDlg.all_stopped();
    s.cDlg.slot_datasink_init();
    Client cGone;
    QVERIFY(cGone.open(s.port()));
    cGone.readUntil(s_cLogin);
    QCOMPARE(cGone.ask("kilo\n", s_cPassword), s_cPassword);
    cGone.send("secret\n");
    QVERIFY(QTest::qWaitFor([&] { return Access::checkingPassword(s.cDlg); }, s_iWaitMs));
    cGone.cSocket.abort();
    // Its end is judged once the check answered, which takes as long as the first.
    QVERIFY(QTest::qWaitFor([&] { return s.status() == QStringLiteral("disconnected"); }, 120000));
    QVERIFY(!Access::checkingPassword(s.cDlg));
    m_cLog.take();
    Client cNext;
    QVERIFY(cNext.open(s.port()));
    QCOMPARE(cNext.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(s.status(), QStringLiteral("authentication"));
    QVERIFY(!m_cLog.take().contains("Client authentication: successful"));
}

void TestMonitorServer::formAskingTooManyRoundsIsRefused()
{
    QTemporaryDir cDir;
    QSettings cFile(cDir.filePath("monitor.ini"), QSettings::IniFormat);
    QStringList lstParts = CMonitorPassword::makeForm("secret", 1000).split('$');
    lstParts[1] = QString::number(CMonitorPassword::s_iMaxIterations + 1);
    cFile.setValue("mon.passwd.hash", lstParts.join('$'));
    CDlgServer::ServerSettings cSettings;
    cSettings.read(&cFile);
    QVERIFY(cSettings.sPassword.isEmpty());
    QCOMPARE(m_cLog.take(), QStringList({"Limit monitor: the stored server password (key \"mon.passwd.hash\") asks "
                                         "for 1000001 rounds, more than the 1000000 allowed; no password is set."}));

    // No login succeeds until the password is set again.
    Server s(true);
    Access::server(s.cDlg).sPassword = cSettings.sPassword;
    Client c;
    QVERIFY(c.open(s.port()));
    c.readUntil(s_cLogin);
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(c.ask("secret\n", s_cLogin), s_cLogin);
}

void TestMonitorServer::silentClientDroppedAfterTheLoginTimeout()
{
    CClock::setManual(true);
    Server s(true);
    Client cSilent;
    QVERIFY(cSilent.open(s.port()));
    QCOMPARE(cSilent.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    // Wrong answers do not extend the time.
    QCOMPARE(cSilent.ask("guest\n", s_cLogin), s_cLogin);
    CClock::advanceMs(MonitorDlg::s_iLoginTimeoutMs - 1);
    Access::lookAtClientTime(s.cDlg);
    QVERIFY(Access::hasClient(s.cDlg));
    QCOMPARE(s.status(), QStringLiteral("authentication"));
    m_cLog.take();
    CClock::advanceMs(1);
    // The window's own look at the clock finds it.
    QCOMPARE(cSilent.readUntil("never"), QByteArray("\r\nLogin timed out. Connection closed by server.\r\n"));
    QVERIFY(cSilent.waitClosed());
    QVERIFY(s.waitStatus("disconnected"));
    const QStringList lstLog = m_cLog.take();
    QVERIFY(lstLog.contains("Client at 127.0.0.1 did not log in within 30 s; connection closed."));
    QVERIFY(lstLog.contains("Client disconnected from TCP/IP server."));

    // The slot is free; a client that logs in in time is never timed out.
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    QCOMPARE(cUser.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(cUser.ask("kilo\n", s_cPassword), s_cPassword);
    QCOMPARE(cUser.ask("secret\n", s_cAccepted), s_cAccepted);
    CClock::advanceMs(10 * MonitorDlg::s_iLoginTimeoutMs);
    Access::lookAtClientTime(s.cDlg);
    Access::event(s.cDlg, "still here\n");
    QCOMPARE(cUser.readUntil("\r\n"), QByteArray("still here\r\n"));
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

void TestMonitorServer::failedLoginsLockOut_data()
{
    QTest::addColumn<bool>("bWrongNames");
    QTest::newRow("wrong passwords") << false;
    QTest::newRow("wrong login names") << true;
}

void TestMonitorServer::failedLoginsLockOut()
{
    QFETCH(bool, bWrongNames);
    CClock::setManual(true);
    Server s(true, "127.0.0.1", 0, "127.0.0", "all");
    const auto fail = [&](Client& c, int iTimes) { return failLogins(c, iTimes, bWrongNames); };
    const auto connectFrom = [&](Client& c, const char* pszFrom) {
        return c.open(s.port(), pszFrom) && c.readUntil(s_cLogin) == s_cGreeting + s_cLogin;
    };
    // Three failures close the connection, nothing more is sent.
    for (int i = 0; i < 3; ++i) {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.3"));
        QVERIFY(fail(c, 3));
        QVERIFY(c.readUntil("never").isEmpty());
        QVERIFY(c.waitClosed());
    }
    {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.3"));
        QVERIFY(fail(c, 1));
        QCOMPARE(c.readUntil(s_cLogin), s_cLogin);
    }
    QVERIFY(s.waitStatus("disconnected"));
    m_cLog.take();
    // The tenth in a row locks the address out for 60 s: its passwords, the
    // right one too, wait unchecked until then. Other addresses log in at once.
    {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.4"));
        QCOMPARE(c.ask("kilo\nsecret\n", s_cPassword + s_cAccepted), s_cPassword + s_cAccepted);
    }
    QVERIFY(s.waitLeft());
    {
        Client c;
        QVERIFY(passwordHeld(s, c, "127.0.0.3"));
        CClock::advanceMs(MonitorDlg::s_iLockOutMs - 1);
        Access::lookAtClientTime(s.cDlg);
        QCOMPARE(Access::heldLogins(s.cDlg), 1);
        CClock::advanceMs(1);
        QCOMPARE(c.readUntil(s_cAccepted), s_cAccepted);
    }
    QVERIFY(s.waitLeft());

    // A login resets the count.
    for (int i = 0; i < 3; ++i) {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.6"));
        QVERIFY(fail(c, 3));
        QVERIFY(c.waitClosed());
    }
    {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.6"));
        QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
        QCOMPARE(c.ask("secret\n", s_cAccepted), s_cAccepted);
    }
    QVERIFY(s.waitLeft());
    {
        Client c;
        QVERIFY(connectFrom(c, "127.0.0.6"));
        QVERIFY(fail(c, 3));
        QVERIFY(c.waitClosed());
    }
    QVERIFY(s.waitStatus("disconnected"));
    Client c;
    QVERIFY(connectFrom(c, "127.0.0.6"));
}

void TestMonitorServer::loginTimeoutsLockOut_data()
{
    QTest::addColumn<QByteArray>("cName");
    QTest::addColumn<int>("iLeaves");
    QTest::newRow("time-outs") << QByteArray() << int(LeavesByTimeOut);
    // One that ends its side before it logged in never can: it is dropped at
    // once, as if its time were over.
    QTest::newRow("input ends at the login prompt") << QByteArray() << int(LeavesByShutdown);
    QTest::newRow("input ends at the password prompt") << QByteArray("kilo\n") << int(LeavesByShutdown);
    // One that resets the connection just before its time is over.
    QTest::newRow("reset at the login prompt") << QByteArray() << int(LeavesByReset);
    QTest::newRow("reset at the password prompt") << QByteArray("kilo\n") << int(LeavesByReset);
}

void TestMonitorServer::loginTimeoutsLockOut()
{
    QFETCH(QByteArray, cName);
    QFETCH(int, iLeaves);
    CClock::setManual(true);
    Server s(true, "127.0.0.1", 0, "127.0.0", "all");
    // A peer without the password that reconnects each time it is dropped.
    for (int i = 0; i < MonitorDlg::s_iFailuresPerAddress; ++i) {
        Client c;
        QVERIFY(c.open(s.port(), "127.0.0.3"));
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        if (!cName.isEmpty())
            QCOMPARE(c.ask(cName, s_cPassword), s_cPassword);
        m_cLog.take();
        if (iLeaves == LeavesByShutdown) {
            QCOMPARE(::shutdown(int(c.cSocket.socketDescriptor()), SHUT_WR), 0);
            QVERIFY(c.readUntil("never").isEmpty());
        } else if (iLeaves == LeavesByReset) {
            CClock::advanceMs(MonitorDlg::s_iLoginTimeoutMs - 1);
            const struct linger cReset = {1, 0};
            QCOMPARE(::setsockopt(int(c.cSocket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &cReset, sizeof(cReset)), 0);
            c.cSocket.abort();
        } else {
            CClock::advanceMs(MonitorDlg::s_iLoginTimeoutMs);
            QCOMPARE(c.readUntil("never"), QByteArray("\r\nLogin timed out. Connection closed by server.\r\n"));
        }
        QVERIFY(c.waitClosed());
        QVERIFY(s.waitStatus("disconnected"));
        // Within the log budget.
        if (iLeaves == LeavesByShutdown && i == 0)
            QVERIFY(m_cLog.take().contains("Client at 127.0.0.3 ended its input before logging in; connection closed."));
    }
    m_cLog.take();
    // They locked its address out, like wrong passwords: even the right
    // password waits, until the lock-out is over.
    Client cHeld;
    QVERIFY(passwordHeld(s, cHeld, "127.0.0.3"));
    CClock::advanceMs(MonitorDlg::s_iLockOutMs);
    QCOMPARE(cHeld.readUntil(s_cAccepted), s_cAccepted);
}

void TestMonitorServer::floodFromTheClientsAddressCannotKeepItOut_data()
{
    QTest::addColumn<int>("iBefore");
    QTest::addColumn<int>("iAfter");
    QTest::newRow("client amid the flood") << 3 << 3;
    QTest::newRow("client first, then as many as still leave it held") << 0 << CHeldLogins::s_iMax - 1;
    QTest::newRow("client late in a long flood") << 3 * CHeldLogins::s_iMax << 2;
    QTest::newRow("a flood that pushes the client out") << 2 << CHeldLogins::s_iMax;
}

// A local process floods wrong passwords from the client's own address and
// locks it out; it goes on during the lock-out, reconnecting as soon as its
// password is held. The client connecting at any moment is greeted, never
// refused; its password is held, and it logs in when the lock-out that began
// before the flood stopped is over. One that the flood pushes out is told,
// and its next connection is held the same way.
void TestMonitorServer::floodFromTheClientsAddressCannotKeepItOut()
{
    QFETCH(int, iBefore);
    QFETCH(int, iAfter);
    CClock::setManual(true);
    // Only this machine's address is allowed, as by default.
    Server s(true);
    for (int i = 0; i < 3; ++i) {
        Client c;
        QVERIFY(connectAndFailFromHere(s, c, 3, false));
        QVERIFY(c.waitClosed());
    }
    std::vector<std::unique_ptr<Client>> vecFlood;
    vecFlood.push_back(std::make_unique<Client>());
    QVERIFY(connectAndFailFromHere(s, *vecFlood.back(), 1, false));
    const quint64 uLockedNs = CClock::nowNs();
    // A connection that is greeted and sends the name and a password, which
    // takes it out of the one slot: the password is held.
    const auto sendsHeldPassword = [&](Client& c, const QByteArray& cPassword) {
        return c.open(s.port()) && c.readUntil(s_cLogin) == s_cGreeting + s_cLogin
            && c.ask("kilo\n", s_cPassword) == s_cPassword && (c.send(cPassword + '\n'), true)
            && QTest::qWaitFor([&] { return !Access::hasClient(s.cDlg); }, s_iWaitMs);
    };
    const auto flood = [&](int iTimes) {
        for (int i = 0; i < iTimes; ++i) {
            vecFlood.push_back(std::make_unique<Client>());
            if (!sendsHeldPassword(*vecFlood.back(), "wrong"))
                return false;
            CClock::advanceMs(100);
        }
        return true;
    };
    CClock::advanceMs(20000);
    // The flood's connection at the login prompt yields to the next.
    QVERIFY(flood(iBefore));
    auto pUser = std::make_unique<Client>();
    QVERIFY(sendsHeldPassword(*pUser, "secret"));
    QVERIFY(flood(iAfter));
    const quint64 uStoppedNs = CClock::nowNs();
    if (iAfter >= CHeldLogins::s_iMax) {
        QCOMPARE(pUser->readUntil("never"),
                 QByteArray("\r\nToo many clients wait to log in. Connection closed by server.\r\n"));
        QVERIFY(pUser->waitClosed());
        pUser = std::make_unique<Client>();
        QVERIFY(sendsHeldPassword(*pUser, "secret"));
    }
    QCOMPARE(Access::heldLogins(s.cDlg), qMin(1 + iBefore + iAfter, CHeldLogins::s_iMax));
    // Nothing is checked before the lock-out is over.
    CClock::advanceMs(MonitorDlg::s_iLockOutMs - qint64((CClock::nowNs() - uLockedNs) / 1000000u) - 1);
    Access::lookAtClientTime(s.cDlg);
    QCOMPARE(Access::heldLogins(s.cDlg), qMin(1 + iBefore + iAfter, CHeldLogins::s_iMax));
    QVERIFY(!Access::hasClient(s.cDlg));
    CClock::advanceMs(1);
    QCOMPARE(pUser->readUntil(s_cAccepted), s_cAccepted);
    QVERIFY(CClock::nowNs() - uStoppedNs <= quint64(MonitorDlg::s_iLockOutMs) * 1000000u);
    QCOMPARE(CClock::nowNs() - uLockedNs, quint64(MonitorDlg::s_iLockOutMs) * 1000000u);
    // The flood's connections are all closed.
    for (auto& pFlood : vecFlood)
        QVERIFY(pFlood->waitClosed());
    QCOMPARE(Access::heldLogins(s.cDlg), 0);
    QCOMPARE(s.status(), QStringLiteral("connected"));
    // The flood comes back: refused, and the client stays.
    for (int i = 0; i < 5; ++i)
        QVERIFY(refused(s.port()));
    Access::event(s.cDlg, "still here\n");
    QCOMPARE(pUser->readUntil("\r\n"), QByteArray("still here\r\n"));
}

// The wrong passwords held during a lock-out are checked when it is over and
// count toward the next: a flood is given no more tries per lock-out than
// without holding.
void TestMonitorServer::heldWrongPasswordsCountTowardTheNextLockOut()
{
    CClock::setManual(true);
    Server s(true);
    QVERIFY(lockOutThisMachine(s));
    std::vector<std::unique_ptr<Client>> vecHeld;
    for (int i = 0; i < CHeldLogins::s_iMax; ++i) {
        vecHeld.push_back(std::make_unique<Client>());
        Client& c = *vecHeld.back();
        QVERIFY(c.open(s.port()));
        QCOMPARE(c.ask("kilo\nwrong\n", s_cPassword), s_cGreeting + s_cLogin + s_cPassword);
        QVERIFY(QTest::qWaitFor([&] { return Access::heldLogins(s.cDlg) == int(vecHeld.size()); }, s_iWaitMs));
    }
    m_cLog.take();
    CClock::advanceMs(MonitorDlg::s_iLockOutMs);
    for (auto& pHeld : vecHeld) {
        QCOMPARE(pHeld->readUntil("never"), QByteArray());
        QVERIFY(pHeld->waitClosed());
    }
    QCOMPARE(m_cLog.take().filter("Client authentication: Invalid password").size(), CHeldLogins::s_iMax);
    QVERIFY(s.waitStatus("disconnected"));
    // Two more make ten in a row: even the right password is held again.
    Client c;
    QVERIFY(connectAndFailFromHere(s, c, MonitorDlg::s_iFailuresPerAddress - CHeldLogins::s_iMax, false));
    QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
    c.send("secret\n");
    QVERIFY(QTest::qWaitFor([&] { return Access::heldLogins(s.cDlg) == 1; }, s_iWaitMs));
    CClock::advanceMs(MonitorDlg::s_iLockOutMs - 1);
    Access::lookAtClientTime(s.cDlg);
    QCOMPARE(Access::heldLogins(s.cDlg), 1);
    CClock::advanceMs(1);
    QCOMPARE(c.readUntil(s_cAccepted), s_cAccepted);
}

void TestMonitorServer::heldPasswordsAreCheckedBeforeLaterFailuresCount_data()
{
    QTest::addColumn<bool>("bWrongNames");
    QTest::newRow("silent connections displacing each other") << false;
    QTest::newRow("wrong login names") << true;
}

// As the lock-out ends, the flood fails nine times more while the first held
// password, the flood's, is being checked, and stops. The held passwords
// count first: the client's, held behind the flood's, is taken, and the
// address is not locked out again ahead of it.
void TestMonitorServer::heldPasswordsAreCheckedBeforeLaterFailuresCount()
{
    QFETCH(bool, bWrongNames);
    CClock::setManual(true);
    Server s(true);
    QVERIFY(lockOutThisMachine(s));
    Client cFlood;
    Client cUser;
    for (Client* pClient : {&cFlood, &cUser}) {
        QVERIFY(pClient->open(s.port()));
        QCOMPARE(pClient->ask("kilo\n", s_cPassword), s_cGreeting + s_cLogin + s_cPassword);
        pClient->send(pClient == &cUser ? "secret\n" : "wrong\n");
        QVERIFY(QTest::qWaitFor([&] { return !Access::hasClient(s.cDlg); }, s_iWaitMs));
    }
    QCOMPARE(Access::heldLogins(s.cDlg), 2);
    // The check of the first held password takes a while.
    CBusyPool cPool;
    CClock::advanceMs(MonitorDlg::s_iLockOutMs);
    QVERIFY(QTest::qWaitFor([&] { return Access::checkingHeld(s.cDlg); }, s_iWaitMs));
    // Nine connections, each displacing the one before, or three that send
    // three wrong names each.
    std::vector<std::unique_ptr<Client>> vecFlood;
    const int iFailures = MonitorDlg::s_iFailuresPerAddress - 1;
    for (int i = 0; i < (bWrongNames ? iFailures / MonitorDlg::s_iFailuresPerConnection : iFailures + 1); ++i) {
        vecFlood.push_back(std::make_unique<Client>());
        QVERIFY(vecFlood.back()->open(s.port()));
        QCOMPARE(vecFlood.back()->readUntil(s_cLogin), s_cGreeting + s_cLogin);
        if (bWrongNames) {
            QVERIFY(failLogins(*vecFlood.back(), MonitorDlg::s_iFailuresPerConnection, true));
            QVERIFY(vecFlood.back()->waitClosed());
        }
    }
    const quint64 uStoppedNs = CClock::nowNs();
    CClock::advanceMs(1000);
    cPool.letGo();
    QVERIFY(cFlood.waitClosed());
    CClock::advanceMs(MonitorDlg::s_iLockOutMs - 1000);
    QCOMPARE(cUser.readUntil(s_cAccepted), s_cAccepted);
    QVERIFY(CClock::nowNs() - uStoppedNs <= quint64(MonitorDlg::s_iLockOutMs) * 1000000u);
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

void TestMonitorServer::silentFloodFromTheClientsAddressCannotKeepItOut_data()
{
    QTest::addColumn<int>("iFlood");
    QTest::addColumn<bool>("bLockedOut");
    // The client's connection displaces the flood's last one: that is the
    // flood's iFlood-th failed login.
    QTest::newRow("nine silent connections") << 9 << false;
    QTest::newRow("ten silent connections") << 10 << true;
    QTest::newRow("a flood that goes on") << 25 << true;
}

// A local process connects from the client's own address, says nothing and
// connects again each time it is dropped. Each new connection displaces the
// silent one before it, which counts as its failed login; the tenth locks the
// address out. The client's password is then held, not displaced, and taken
// when the lock-out that began with the flood is over; the flood's later
// connections are greeted and give way to each other meanwhile.
void TestMonitorServer::silentFloodFromTheClientsAddressCannotKeepItOut()
{
    QFETCH(int, iFlood);
    QFETCH(bool, bLockedOut);
    CClock::setManual(true);
    Server s(true);
    const quint64 uFloodNs = CClock::nowNs();
    auto pSilent = std::make_unique<Client>();
    QVERIFY(pSilent->open(s.port()));
    QCOMPARE(pSilent->readUntil(s_cLogin), s_cGreeting + s_cLogin);
    for (int i = 1; i < iFlood; ++i) {
        auto pNext = std::make_unique<Client>();
        QVERIFY(pNext->open(s.port()));
        QCOMPARE(pNext->readUntil(s_cLogin), s_cGreeting + s_cLogin);
        QCOMPARE(pSilent->readUntil(s_cDisplaced), s_cDisplaced);
        QVERIFY(pSilent->waitClosed());
        if (i == 1)
            QVERIFY(m_cLog.take().contains(
                "Client at 127.0.0.1 had not logged in; connection closed for the request from 127.0.0.1."));
        pSilent = std::move(pNext);
    }
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    cUser.send("kilo\nsecret\n");
    QCOMPARE(pSilent->readUntil(s_cDisplaced), s_cDisplaced);
    QVERIFY(pSilent->waitClosed());
    pSilent.reset();
    if (bLockedOut) {
        QVERIFY(QTest::qWaitFor([&] { return Access::heldLogins(s.cDlg) == 1; }, s_iWaitMs));
        // The flood goes on while the password waits: each silent connection
        // is greeted and gives way to the next, never to the held password.
        for (int iMs = 0; iMs < MonitorDlg::s_iLockOutMs - 1; iMs += 10000) {
            CClock::advanceMs(qMin<qint64>(10000, MonitorDlg::s_iLockOutMs - 1 - iMs));
            auto pNext = std::make_unique<Client>();
            QVERIFY(pNext->open(s.port()));
            QCOMPARE(pNext->readUntil(s_cLogin), s_cGreeting + s_cLogin);
            if (pSilent)
                QCOMPARE(pSilent->readUntil(s_cDisplaced), s_cDisplaced);
            pSilent = std::move(pNext);
        }
        Access::lookAtClientTime(s.cDlg);
        QCOMPARE(Access::heldLogins(s.cDlg), 1);
        CClock::advanceMs(1);
    }
    QCOMPARE(cUser.readUntil(s_cAccepted), s_cGreeting + s_cLogin + s_cPassword + s_cAccepted);
    // The login takes the slot from the flood's last connection.
    if (pSilent)
        QCOMPARE(pSilent->readUntil(s_cDisplaced), s_cDisplaced);
    QCOMPARE(CClock::nowNs() - uFloodNs, bLockedOut ? quint64(MonitorDlg::s_iLockOutMs) * 1000000u : 0u);
    // A logged-in client is never displaced.
    for (int i = 0; i < 3; ++i)
        QVERIFY(refused(s.port()));
    Access::event(s.cDlg, "still here\n");
    QCOMPARE(cUser.readUntil("\r\n"), QByteArray("still here\r\n"));
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

void TestMonitorServer::heldPasswordIsNotDisplaced_data()
{
    QTest::addColumn<QString>("sFrom");
    QTest::addColumn<bool>("bLogsIn");
    QTest::newRow("newer connections from its address") << "127.0.0.3" << false;
    QTest::newRow("newer connections from another address") << "127.0.0.4" << false;
    QTest::newRow("a newer client from another address logs in") << "127.0.0.4" << true;
}

// Newer connections are greeted and give way to each other; the held
// password keeps its place, unless a client logs in: there is one at a time.
void TestMonitorServer::heldPasswordIsNotDisplaced()
{
    QFETCH(QString, sFrom);
    QFETCH(bool, bLogsIn);
    CClock::setManual(true);
    Server s(true, "127.0.0.1", 0, "127.0.0", "all");
    for (int i = 0; i < 3; ++i) {
        Client c;
        QVERIFY(c.open(s.port(), "127.0.0.3"));
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        QVERIFY(failLogins(c, 3, true));
        QVERIFY(c.waitClosed());
        QVERIFY(s.waitStatus("disconnected"));
    }
    {
        Client c;
        QVERIFY(c.open(s.port(), "127.0.0.3"));
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        QCOMPARE(c.ask("guest\n", s_cLogin), s_cLogin);
    }
    QVERIFY(s.waitStatus("disconnected"));
    // The tenth failure locked 127.0.0.3 out: the right password waits.
    Client cHeld;
    QVERIFY(passwordHeld(s, cHeld, "127.0.0.3"));
    std::unique_ptr<Client> pNewer;
    for (int i = 0; i < 5; ++i) {
        CClock::advanceMs(MonitorDlg::s_iLockOutMs / 10);
        auto pNext = std::make_unique<Client>();
        QVERIFY(pNext->open(s.port(), sFrom));
        QCOMPARE(pNext->readUntil(s_cLogin), s_cGreeting + s_cLogin);
        if (pNewer)
            QCOMPARE(pNewer->readUntil(s_cDisplaced), s_cDisplaced);
        pNewer = std::move(pNext);
        QCOMPARE(Access::heldLogins(s.cDlg), 1);
    }
    QCOMPARE(cHeld.cSocket.state(), QAbstractSocket::ConnectedState);
    if (bLogsIn) {
        QCOMPARE(pNewer->ask("kilo\nsecret\n", s_cAccepted), s_cPassword + s_cAccepted);
        QCOMPARE(cHeld.readUntil("never"),
                 QByteArray("\r\nAnother client has logged in. Connection closed by server.\r\n"));
        QVERIFY(cHeld.waitClosed());
        QCOMPARE(Access::heldLogins(s.cDlg), 0);
        return;
    }
    // The lock-out ends with the login time of the last newer connection.
    CClock::advanceMs(MonitorDlg::s_iLockOutMs / 2);
    QCOMPARE(cHeld.readUntil(s_cAccepted), s_cAccepted);
    QCOMPARE(pNewer->readUntil("never"), QByteArray("\r\nLogin timed out. Connection closed by server.\r\n"));
}

// A client that sent its name and password in one go keeps the slot against
// a connection that arrives before its input was read.
void TestMonitorServer::passwordSentBeforeANewConnectionIsTaken()
{
    CClock::setManual(true);
    Server s(true);
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    QCOMPARE(cUser.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    cUser.send("kilo\nsecret\n");
    RawClient cOther;
    QVERIFY(cOther.open(s.port(), 65536));
    QCOMPARE(cUser.readUntil(s_cAccepted), s_cPassword + s_cAccepted);
    QVERIFY(QTest::qWaitFor([&] { return cOther.closedByServer(); }, s_iWaitMs));
    QVERIFY(cOther.read().isEmpty());
}

// A flood that goes on failing during a lock-out and then leaves a silent
// connection behind: once that connection's login time is over, the client
// logs in at once, since what failed during the lock-out counts toward no
// further one.
void TestMonitorServer::failuresDuringALockOutDoNotCount()
{
    CClock::setManual(true);
    Server s(true);
    const auto connectAndFail = [&](Client& c, int iTimes) { return connectAndFailFromHere(s, c, iTimes, true); };
    for (int i = 0; i < 4; ++i) {
        Client c;
        QVERIFY(connectAndFail(c, 3));
        QVERIFY(c.waitClosed());
        QVERIFY(s.waitStatus("disconnected"));
    }
    // The tenth failure locked the address out; the flood goes on.
    CClock::advanceMs(20000);
    for (int i = 0; i < 4; ++i) {
        Client c;
        QVERIFY(connectAndFail(c, 3));
        QVERIFY(c.waitClosed());
        QVERIFY(s.waitStatus("disconnected"));
    }
    CClock::advanceMs(MonitorDlg::s_iLockOutMs - 20000);
    // The lock-out is over. The flood's last connection stays silent.
    Client cSilent;
    QVERIFY(cSilent.open(s.port()));
    QCOMPARE(cSilent.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    CClock::advanceMs(MonitorDlg::s_iLoginTimeoutMs);
    Access::lookAtClientTime(s.cDlg);
    QVERIFY(cSilent.waitClosed());
    QVERIFY(s.waitStatus("disconnected"));
    Client cUser;
    QVERIFY(cUser.open(s.port()));
    QCOMPARE(cUser.readUntil(s_cLogin), s_cGreeting + s_cLogin);
    QCOMPARE(cUser.ask("kilo\nsecret\n", s_cAccepted), s_cPassword + s_cAccepted);
}

// Peers that fail a login from an address of their own each leave a record
// of it; those that have not failed for a lock-out period are forgotten, so
// peers cannot grow the records without bound.
void TestMonitorServer::failuresOfManyAddressesAreForgotten()
{
    showDebugLines(false);
    CClock::setManual(true);
    Server s(true, "127.0.0.1", 0, "127", "all");
    const auto address = [](int i) { return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(1 + i % 250); };
    const auto failOnce = [&](const QString& sFrom) {
        Client c;
        return c.open(s.port(), sFrom) && c.readUntil(s_cLogin) == s_cGreeting + s_cLogin
            && c.ask("guest\n", s_cLogin) == s_cLogin;
    };
    const int iPeers = 300;
    for (int i = 0; i < iPeers; ++i) {
        QVERIFY(failOnce(address(i)));
        QVERIFY(s.waitStatus("disconnected"));
    }
    QCOMPARE(Access::addressesWithFailures(s.cDlg), iPeers);
    // Near the end of the lock-out period, one more fails and another is
    // locked out: five connections, each a wrong name and a close.
    CClock::advanceMs(MonitorDlg::s_iLockOutMs - 1);
    QVERIFY(failOnce(address(iPeers)));
    QVERIFY(s.waitStatus("disconnected"));
    const QString sLocked = address(iPeers + 1);
    for (int i = 0; i < MonitorDlg::s_iFailuresPerAddress / 2; ++i) {
        QVERIFY(failOnce(sLocked));
        QVERIFY(s.waitStatus("disconnected"));
    }
    QCOMPARE(Access::addressesWithFailures(s.cDlg), iPeers + 2);
    // Past it, the first ones are forgotten; the recent one and the locked
    // one are kept.
    CClock::advanceMs(2);
    QVERIFY(failOnce(address(iPeers + 2)));
    QVERIFY(s.waitStatus("disconnected"));
    QCOMPARE(Access::addressesWithFailures(s.cDlg), 3);
    {
        Client c;
        QVERIFY(passwordHeld(s, c, sLocked));
        CClock::advanceMs(MonitorDlg::s_iLockOutMs);
        QCOMPARE(c.readUntil(s_cAccepted), s_cAccepted);
    }
    QVERIFY(s.waitLeft());
    CClock::advanceMs(MonitorDlg::s_iLockOutMs);
    QVERIFY(failOnce(address(iPeers + 3)));
    QVERIFY(s.waitStatus("disconnected"));
    QCOMPARE(Access::addressesWithFailures(s.cDlg), 1);
}

void TestMonitorServer::clientThatReadsIsKept_data()
{
    QTest::addColumn<int>("iIdleSeconds");
    QTest::addColumn<bool>("bAuth");
    QTest::addColumn<QByteArray>("cSends");
    QTest::newRow("default limit, sends nothing") << 600 << false << QByteArray();
    QTest::newRow("short limit, logged in, sends nothing") << 5 << true << QByteArray();
    QTest::newRow("one minute, sends lines and junk") << 60 << false << (QByteArray(1023, 'j') + "\nping\n");
}

void TestMonitorServer::clientThatReadsIsKept()
{
    QFETCH(int, iIdleSeconds);
    QFETCH(bool, bAuth);
    QFETCH(QByteArray, cSends);
    CClock::setManual(true);
    Server s(bAuth);
    Access::server(s.cDlg).iIdleSeconds = iIdleSeconds;
    const qint64 iIdleMs = qint64(iIdleSeconds) * 1000;
    Client c;
    QVERIFY(c.open(s.port()));
    if (bAuth) {
        QCOMPARE(c.readUntil(s_cLogin), s_cGreeting + s_cLogin);
        QCOMPARE(c.ask("kilo\n", s_cPassword), s_cPassword);
        QCOMPARE(c.ask("secret\n", s_cAccepted), s_cAccepted);
    } else {
        QCOMPARE(c.readUntil(s_cGreeting), s_cGreeting);
    }
    // Keep-alive and the user time-out find a peer that vanished without a word.
    // The system's time-out also ends a live client whose window stays shut:
    // not before the idle limit, which judges that one.
    CClientStream* pServerSide = Access::client(s.cDlg);
    QVERIFY(pServerSide);
    QCOMPARE(socketOption(pServerSide, SOL_SOCKET, SO_KEEPALIVE), 1);
    QCOMPARE(socketOption(pServerSide, IPPROTO_TCP, TCP_KEEPIDLE), MonitorDlg::s_iKeepAliveIdleS);
    QVERIFY(socketOption(pServerSide, IPPROTO_TCP, TCP_USER_TIMEOUT) >= iIdleMs + MonitorDlg::s_iUserTimeoutMs);

    // Three idle limits with an event every half limit: each one arrives.
    for (int i = 0; i < 6; ++i) {
        CClock::advanceMs(iIdleMs / 2);
        if (!cSends.isEmpty())
            c.send(cSends);
        const QByteArray cEvent = "event " + QByteArray::number(i) + '\n';
        Access::event(s.cDlg, cEvent);
        QCOMPARE(c.readUntil("\r\n"), cEvent.chopped(1) + "\r\n");
        // Its system has acknowledged the event too.
        QVERIFY(QTest::qWaitFor([&] { return Access::unsent(s.cDlg) == 0; }, s_iWaitMs));
        Access::lookAtClientTime(s.cDlg);
        QVERIFY2(Access::hasClient(s.cDlg), qPrintable(QString::number(i)));
    }
    // Three more without an event: nothing waits for it.
    CClock::advanceMs(3 * iIdleMs);
    Access::lookAtClientTime(s.cDlg);
    QCoreApplication::processEvents();
    Access::event(s.cDlg, "still here\n");
    QCOMPARE(c.readUntil("\r\n"), QByteArray("still here\r\n"));
    QCOMPARE(s.status(), QStringLiteral("connected"));
    QVERIFY(m_cLog.take().filter("connection closed").isEmpty());
}

void TestMonitorServer::clientThatStopsReadingIsDropped()
{
    CClock::setManual(true);
    Server s;
    const int iIdleSeconds = CDlgServer::ServerSettings().iIdleSeconds;
    const qint64 iIdleMs = qint64(iIdleSeconds) * 1000;
    RawClient cStuck;
    QVERIFY(cStuck.open(s.port(), 4096));
    QVERIFY(s.waitStatus("connected"));
    QByteArray cIn;
    QVERIFY(QTest::qWaitFor(
        [&] {
            cIn += cStuck.read();
            return cIn == s_cGreeting;
        },
        s_iWaitMs));
    // Then it reads no more: events fill its receive window and the system's
    // send queue until they wait in the server's socket.
    const auto backlog = [&] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return Access::client(s.cDlg)->bytesToWrite() > 0;
    };
    const QString sEvent = QString(1000, 'e') + '\n';
    for (int i = 0; i < 10000 && !backlog(); ++i)
        Access::event(s.cDlg, sEvent);
    QVERIFY(Access::client(s.cDlg)->bytesToWrite() > 0);
    m_cLog.take();
    // What it sends does not keep it; it is dropped once it has taken nothing
    // for the limit. It last took at the fill, or at most one look later, when
    // its full receive buffer was compacted and it took a few more bytes.
    QStringList lstLog;
    int iSent = 0;
    const auto sent = [&] {
        ++iSent;
        return cStuck.send("still here\n") && QTest::qWaitFor(
                                                  [&] {
                                                      lstLog += m_cLog.take();
                                                      return lstLog.count("Inbound message: still here") == iSent;
                                                  },
                                                  s_iWaitMs);
    };
    // It sends a line every half limit, and is still there after the first.
    for (int i = 1; i <= 4 && Access::hasClient(s.cDlg); ++i) {
        CClock::advanceMs(iIdleMs / 2);
        Access::lookAtClientTime(s.cDlg);
        if (i == 1)
            QVERIFY(Access::hasClient(s.cDlg));
        if (Access::hasClient(s.cDlg))
            QVERIFY(sent());
    }
    QVERIFY(!Access::hasClient(s.cDlg));
    QCOMPARE(s.status(), QStringLiteral("disconnected"));
    // The connection is reset, so that nothing stays queued for it.
    QVERIFY(QTest::qWaitFor([&] { return cStuck.wasReset(); }, s_iWaitMs));
    lstLog += m_cLog.take();
    QVERIFY2(!lstLog.filter(QRegularExpression(QStringLiteral("^Client at 127\\.0\\.0\\.1 has not taken what was sent to "
                                                              "it within %1 s \\(\\d+ bytes wait\\); connection "
                                                              "closed\\.$")
                                                   .arg(iIdleSeconds)))
                  .isEmpty(),
             qPrintable(lstLog.join('\n')));
    QVERIFY(lstLog.contains("Client disconnected from TCP/IP server."));

    // The next client is greeted.
    Client cNext;
    QVERIFY(cNext.open(s.port()));
    QCOMPARE(cNext.readUntil(s_cGreeting), s_cGreeting);
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

// A client that takes a little at every look, far less than the backlog
// that waits for it: what waits drains, so it is kept through many limits
// and gets every byte in order.
void TestMonitorServer::slowReaderWithBacklogIsKept()
{
    CClock::setManual(true);
    Server s;
    const qint64 iIdleMs = 10000;
    Access::server(s.cDlg).iIdleSeconds = int(iIdleMs / 1000);
    RawClient cSlow;
    QVERIFY(cSlow.open(s.port(), 4096));
    QVERIFY(s.waitStatus("connected"));
    QVERIFY(cSlow.readUntil(s_cGreeting));
    QByteArray cIn;
    // A burst of events that fills its window and the system's send queue,
    // with far more waiting behind than it takes in the looks below.
    QByteArray cSent;
    for (int i = 0; i < 10000 && Access::client(s.cDlg)->bytesToWrite() < 256 * 1024; ++i) {
        const QString sEvent = QString::number(i).rightJustified(8, '0') + QString(991, 'e') + '\n';
        Access::event(s.cDlg, sEvent);
        cSent += sEvent.toLatin1().replace("\n", "\r\n");
        QCoreApplication::processEvents();
    }
    QVERIFY(Access::client(s.cDlg)->bytesToWrite() >= 256 * 1024);
    // Four limits, a few kilobytes each half limit: the backlog goes down.
    for (int i = 0; i < 8; ++i) {
        CClock::advanceMs(iIdleMs / 2);
        const qint64 iBefore = Access::unsent(s.cDlg);
        char aPiece[2048];
        for (int iRead = 0; iRead < 4; ++iRead) {
            ssize_t iGot = -1;
            QVERIFY(QTest::qWaitFor([&] { return (iGot = ::recv(cSlow.iFd, aPiece, sizeof(aPiece), 0)) >= 0; },
                                    s_iWaitMs));
            QVERIFY2(iGot > 0, "closed by the server");
            cIn.append(aPiece, int(iGot));
        }
        QVERIFY(QTest::qWaitFor([&] { return Access::unsent(s.cDlg) < iBefore; }, s_iWaitMs));
        Access::lookAtClientTime(s.cDlg);
        QVERIFY2(Access::hasClient(s.cDlg), qPrintable(QString("at look %1, %2 bytes taken").arg(i).arg(cIn.size())));
    }
    QVERIFY(Access::unsent(s.cDlg) > 0);
    // Then it reads on at full speed and has it all.
    QVERIFY(QTest::qWaitFor(
        [&] {
            cIn += cSlow.read();
            return cIn.size() >= cSent.size() || cSlow.closedByServer();
        },
        s_iWaitMs));
    QCOMPARE(cIn, cSent);
    QCOMPARE(s.status(), QStringLiteral("connected"));
}

void TestMonitorServer::halfClosedClientKeepsReceiving_data()
{
    QTest::addColumn<bool>("bAuth");
    QTest::addColumn<int>("iIdleSeconds");
    QTest::newRow("without login, short limit") << false << 5;
    QTest::newRow("shut with the password, one minute") << true << 60;
}

// After the login the server only sends: a client that has shut down its
// sending side is the protocol's normal client and gets every event until it
// is gone.
void TestMonitorServer::halfClosedClientKeepsReceiving()
{
    QFETCH(bool, bAuth);
    QFETCH(int, iIdleSeconds);
    CClock::setManual(true);
    Server s(bAuth);
    Access::server(s.cDlg).iIdleSeconds = iIdleSeconds;
    const qint64 iIdleMs = qint64(iIdleSeconds) * 1000;
    RawClient c;
    QVERIFY(c.open(s.port(), 1 << 16));
    if (bAuth) {
        QVERIFY(c.readUntil(s_cGreeting + s_cLogin));
        QVERIFY(c.send("kilo\n"));
        QVERIFY(c.readUntil(s_cPassword));
        // The end of its side comes while the password is checked.
        QVERIFY(c.send("secret\n") && c.shutdownSending());
        QVERIFY(c.readUntil(s_cAccepted));
    } else {
        QVERIFY(c.readUntil(s_cGreeting));
        QVERIFY(c.shutdownSending());
    }
    QVERIFY(QTest::qWaitFor([&] { return Access::inputEnded(s.cDlg) || !Access::hasClient(s.cDlg); }, s_iWaitMs));
    QVERIFY(Access::hasClient(s.cDlg));

    // Three idle limits with an event every half limit: each one arrives.
    for (int i = 0; i < 6; ++i) {
        CClock::advanceMs(iIdleMs / 2);
        const QByteArray cEvent = "event " + QByteArray::number(i) + '\n';
        Access::event(s.cDlg, cEvent);
        QVERIFY2(c.readUntil(cEvent.chopped(1) + "\r\n"), qPrintable(QString::number(i)));
        QVERIFY(QTest::qWaitFor([&] { return Access::unsent(s.cDlg) == 0; }, s_iWaitMs));
        Access::lookAtClientTime(s.cDlg);
        QVERIFY2(Access::hasClient(s.cDlg), qPrintable(QString::number(i)));
    }
    QCOMPARE(s.status(), QStringLiteral("connected"));
    QVERIFY(m_cLog.take().filter("connection closed").isEmpty());

    // Gone for good: the reset that answers the next event frees the slot.
    ::close(c.iFd);
    c.iFd = -1;
    Access::event(s.cDlg, "anyone?\n");
    QVERIFY(QTest::qWaitFor([&] { return !Access::hasClient(s.cDlg); }, s_iWaitMs));
    QVERIFY(s.waitStatus("disconnected"));
    QVERIFY(m_cLog.take().contains("Client disconnected from TCP/IP server."));
    Client cNext;
    QVERIFY(cNext.open(s.port()));
    const QByteArray cHello = bAuth ? s_cGreeting + s_cLogin : s_cGreeting;
    QCOMPARE(cNext.readUntil(cHello), cHello);
}

void TestMonitorServer::startFailures_data()
{
    QTest::addColumn<QString>("sHost");
    QTest::addColumn<int>("iPort");
    QTest::addColumn<bool>("bInUse");
    QTest::newRow("host name") << "localhost" << 0 << false;
    QTest::newRow("empty host") << "" << 0 << false;
    QTest::newRow("port in use") << "127.0.0.1" << 0 << true;
    QTest::newRow("port above 65535") << "127.0.0.1" << 70000 << false;
    QTest::newRow("negative port") << "127.0.0.1" << -1 << false;
}

void TestMonitorServer::startFailures()
{
    QFETCH(QString, sHost);
    QFETCH(int, iPort);
    QFETCH(bool, bInUse);
    QTcpServer cOccupant;
    if (bInUse) {
        QVERIFY(cOccupant.listen(QHostAddress::LocalHost, 0));
        iPort = cOccupant.serverPort();
    }
    Server s(false, sHost, iPort);
    QVERIFY(!s.listening());
    QCOMPARE(s.status(), QStringLiteral("failure"));
    QCOMPARE(m_cLog.takeErrors(), QStringList({QStringLiteral("Cannot start TCP/IP server on host %1:%2")
                                                   .arg(sHost)
                                                   .arg(iPort)}));
    // The run goes on; the stop has nothing to stop.
    s.cDlg.all_stopped();
    QVERIFY(!m_cLog.take().contains("TCP/IP server is stopped."));

    // With the switch off the word is "OFF".
    MonitorDlg cOff;
    cOff.findChild<QCheckBox*>("cb_enable")->setChecked(true);
    cOff.slot_datasink_init();
    QCOMPARE(cOff.findChild<QLabel*>("l_server")->text(), QStringLiteral("TCP/IP Server: OFF"));
    QVERIFY(!cOff.findChild<QTcpServer*>()->isListening());
}

QTEST_MAIN(TestMonitorServer)
#include "tst_monitorserver.moc"
