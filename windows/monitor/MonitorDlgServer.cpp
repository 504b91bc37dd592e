// The limit monitor's TCP server: start and stop, admission, the login and
// the line protocol with its one client.
#include "MonitorDlg.h"

#include "CClientStream.h"
#include "CClock.h"
#include "CMonitorPassword.h"
#include "CStreamServer.h"
#include "Tracer.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QtConcurrent>

#include <limits>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr quint64 s_uNsPerMs = 1000000;

// Keep-alive with probes, and a user time-out for data that is never
// acknowledged, that find a vanished peer within minutes, not hours.
void keepAlive(CClientStream* pSocket, int iUserTimeoutMs)
{
    const int iFd = pSocket->socketDescriptor();
    if (iFd < 0)
        return;
    const int iOn = 1;
    ::setsockopt(iFd, SOL_SOCKET, SO_KEEPALIVE, &iOn, sizeof(iOn));
    const struct {
        int iOption;
        int iValue;
    } cOptions[] = {
        {TCP_KEEPIDLE, MonitorDlg::s_iKeepAliveIdleS},
        {TCP_KEEPINTVL, MonitorDlg::s_iKeepAliveIntervalS},
        {TCP_KEEPCNT, MonitorDlg::s_iKeepAliveProbes},
        {TCP_USER_TIMEOUT, iUserTimeoutMs},
    };
    for (const auto& cOption : cOptions)
        ::setsockopt(iFd, IPPROTO_TCP, cOption.iOption, &cOption.iValue, sizeof(cOption.iValue));
}

// The system also ends a connection whose receive window stays shut for the
// user time-out: only after the idle limit (none at 0 or below), which judges
// that client.
int userTimeoutMs(int iIdleSeconds)
{
    const qint64 iMs = qint64(qMax(0, iIdleSeconds)) * 1000 + MonitorDlg::s_iUserTimeoutMs;
    return int(qMin<qint64>(iMs, std::numeric_limits<int>::max()));
}

} // namespace

void MonitorDlg::setServerMessage(const QString& sMsg)
{
    l_server->setText(QStringLiteral("TCP/IP Server: ") + sMsg);
}

void MonitorDlg::startServer()
{
    // A second start within a run ends the first cleanly.
    stopServer();
    m_iConnState = 0;
    m_pClient = nullptr;
    if (!m_bTcpIp) {
        setServerMessage(tr("OFF"));
        return;
    }
    const QString sHost = m_cServerSettings.sHost;
    const int iPort = m_cServerSettings.iPort;
    QHostAddress cAddress;
    const bool bAddress = cAddress.setAddress(sHost);
    // "::" takes IPv4 clients as well.
    if (bAddress && cAddress == QHostAddress(QHostAddress::AnyIPv6))
        cAddress = QHostAddress(QHostAddress::Any);
    if (bAddress && iPort >= 0 && iPort <= 65535 && m_pServer->listen(cAddress, static_cast<quint16>(iPort))) {
        Tracer::Info(tr("TCP/IP server is listening on %1:%2").arg(sHost).arg(iPort));
        setServerMessage(tr("listening"));
    } else {
        Tracer::Error(tr("Cannot start TCP/IP server on host %1:%2").arg(sHost).arg(iPort));
        setServerMessage(tr("failure"));
    }
}

void MonitorDlg::stopServer()
{
    if (!m_pServer->isListening())
        return;
    if (m_pClient) {
        server_send(tr("\nConnection closed by server.\n"));
        closeClient(true);
    }
    closeHeldLogins(tr("\nConnection closed by server.\n"));
    m_iConnState = 0;
    m_pServer->close();
    Tracer::Info(tr("TCP/IP server is stopped."));
}

bool MonitorDlg::isLockedOut(const QString& sAddress) const
{
    const auto it = m_mapFailures.constFind(sAddress);
    return it != m_mapFailures.constEnd() && CClock::nowNs() < it->uLockedUntilNs;
}

bool MonitorDlg::clientYields() const
{
    return m_iConnState != 3 && !loginWaits();
}

bool MonitorDlg::loginWaits() const
{
    return m_pLoginCheck != nullptr;
}

void MonitorDlg::handleConnRequest()
{
    while (m_pServer->hasPendingConnections()) {
        CClientStream* pSocket = m_pServer->nextPendingStream();
        if (!pSocket)
            return;
        // A peer that has gone before it was taken has no address to judge.
        if (pSocket->peerAddress().isNull()) {
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        const QString sAddress = peerAddressText(pSocket->peerAddress());
        m_cPeerLog.log(Tracer::LevelInfo, tr("Connection request from IP address '") + sAddress + QLatin1Char('\''));
        // A password the client has sent already is taken before it is judged.
        if (m_pClient && m_iConnState != 3)
            handleDataRead();
        if (m_pClient && !clientYields()) {
            pSocket->abort();
            pSocket->deleteLater();
            m_cPeerLog.log(Tracer::LevelError, tr("Request rejected because another client is already connected."));
            continue;
        }
        if (!admitsPeer(m_cServerSettings, sAddress, &m_cPeerLog)) {
            pSocket->abort();
            pSocket->deleteLater();
            m_cPeerLog.log(Tracer::LevelError, tr("Request rejected due to server restrictions."));
            continue;
        }
        if (m_pClient)
            displaceClient(sAddress);
        takeClient(pSocket, sAddress);
        keepAlive(pSocket, userTimeoutMs(m_cServerSettings.iIdleSeconds));
        m_cPeerLog.log(Tracer::LevelInfo, tr("Incomming TCP/IP connection request accepted."));
        m_cPeerLog.log(Tracer::LevelInfo, tr("Peer address: ") + sAddress);
        server_send(QStringLiteral("\n\n"));
        server_send(tr("Welcome to the Valdmark Lumetra\n"));
        server_send(tr("Limit Monitoring Server\n\n"));
        if (!m_pClient)
            continue;
        if (m_cServerSettings.bAuth) {
            server_send(tr("\nLogin: "));
            m_iConnState = 1;
            setServerMessage(tr("authentication"));
            m_uLoginDeadlineNs = CClock::nowNs() + static_cast<quint64>(s_iLoginTimeoutMs) * s_uNsPerMs;
        } else {
            m_iConnState = 3;
            setServerMessage(tr("connected"));
        }
        checkInputEnd();
    }
}

void MonitorDlg::takeClient(CClientStream* pSocket, const QString& sAddress)
{
    m_pClient = pSocket;
    m_sClientAddress = sAddress;
    m_iClientFailures = 0;
    m_cLineReader.clear();
    m_iBytesSent = 0;
    m_iBytesTaken = 0;
    m_uMarkedNs = CClock::nowNs();
    connect(pSocket, &CClientStream::disconnected, this, &MonitorDlg::handleConnDisc);
    connect(pSocket, &CClientStream::readyRead, this, &MonitorDlg::handleDataRead);
    connect(pSocket, &CClientStream::readChannelFinished, this, &MonitorDlg::checkInputEnd);
    // A flood of connections does not put the look off.
    if (!m_cClientTimer.isActive())
        m_cClientTimer.start();
}

void MonitorDlg::handleDataRead()
{
    // The input waits while a password is checked or held. What arrives
    // meanwhile is read at the next notice.
    qint64 iLeft = m_pClient ? m_pClient->bytesAvailable() : 0;
    for (;;) {
        while (m_pClient && !loginWaits() && m_cLineReader.hasLine())
            handleLine(m_cLineReader.takeLine());
        if (!m_pClient || loginWaits() || iLeft <= 0)
            return;
        const QByteArray cPiece = m_pClient->read(s_iReadPiece);
        if (cPiece.isEmpty())
            return;
        iLeft -= cPiece.size();
        for (int iTooLong = m_cLineReader.append(cPiece); iTooLong > 0; --iTooLong)
            m_cPeerLog.log(Tracer::LevelError,
                           tr("TCP/IP Server: Too much inbound data without linefeed. Ignoring packet."));
    }
}

void MonitorDlg::handleLine(const QString& sLine)
{
    switch (m_iConnState) {
    case 1:
        if (sLine == m_cServerSettings.sLogin) {
            server_send(tr("\nPassword: "));
            m_iConnState = 2;
        } else {
            loginFailed();
        }
        break;
    case 2:
        checkPassword(sLine);
        break;
    default:
        m_cPeerLog.log(Tracer::LevelInfo, tr("Inbound message: ") + sLine);
        break;
    }
}

void MonitorDlg::checkPassword(const QString& sLine)
{
    if (isLockedOut(m_sClientAddress) || holdsLoginsOf(m_sClientAddress))
        holdClient(sLine);
    else
        m_pLoginCheck = startPasswordCheck(sLine, &MonitorDlg::passwordChecked);
}

QFutureWatcher<bool>* MonitorDlg::startPasswordCheck(const QString& sLine,
                                                     void (MonitorDlg::*pDone)(QFutureWatcher<bool>*))
{
    auto* pCheck = new QFutureWatcher<bool>(this);
    connect(pCheck, &QFutureWatcherBase::finished, this, [this, pCheck, pDone] { (this->*pDone)(pCheck); });
    pCheck->setFuture(QtConcurrent::run(&CMonitorPassword::matches, m_cServerSettings.sPassword, sLine));
    return pCheck;
}

void MonitorDlg::passwordChecked(QFutureWatcher<bool>* pCheck)
{
    pCheck->deleteLater();
    if (pCheck != m_pLoginCheck)
        return;
    m_pLoginCheck = nullptr;
    if (pCheck->result()) {
        clientLoggedIn();
    } else {
        m_cPeerLog.log(Tracer::LevelWarning, tr("Client authentication: Invalid password"));
        loginFailed();
    }
    // What the client sent meanwhile.
    handleDataRead();
    checkInputEnd();
}

void MonitorDlg::clientLoggedIn()
{
    m_mapFailures.remove(m_sClientAddress);
    server_send(tr("\nConnection accepted. Sending limit violations...\n\n"));
    m_iConnState = 3;
    m_cPeerLog.log(Tracer::LevelInfo, tr("Client authentication: successful"));
    setServerMessage(tr("connected"));
    closeHeldLogins(tr("\nAnother client has logged in. Connection closed by server.\n"));
}

void MonitorDlg::checkInputEnd()
{
    // A logged-in client only reads: the end of its input changes nothing.
    if (!m_pClient || !m_pClient->inputEnded() || m_iConnState == 3 || loginWaits())
        return;
    // It can no longer log in: the end of its login time, come early.
    countFailedLogin(m_sClientAddress);
    m_cPeerLog.log(Tracer::LevelWarning,
                   tr("Client at %1 ended its input before logging in; connection closed.").arg(m_sClientAddress));
    closeClient(true);
    clientDropped();
}

void MonitorDlg::abandonCheck(QFutureWatcher<bool>*& pCheck)
{
    if (!pCheck)
        return;
    pCheck->disconnect(this);
    pCheck->deleteLater();
    pCheck = nullptr;
}

void MonitorDlg::checkClientTime()
{
    releaseHeldLogin();
    if (!m_pClient) {
        if (!loginsHeld())
            m_cClientTimer.stop();
        return;
    }
    if (m_iConnState != 3) {
        if (CClock::nowNs() < m_uLoginDeadlineNs)
            return;
        countFailedLogin(m_sClientAddress);
        sendOffClient(tr("Client at %1 did not log in within %2 s; connection closed.")
                          .arg(m_sClientAddress)
                          .arg(s_iLoginTimeoutMs / 1000),
                      tr("\nLogin timed out. Connection closed by server.\n"));
        return;
    }
    // Without its input the system's end of the connection is only seen here
    // or at the next send.
    if (m_pClient->inputEnded() && m_pClient->isBroken()) {
        closeClient(false);
        clientDropped();
        return;
    }
    const int iIdleSeconds = m_cServerSettings.iIdleSeconds;
    if (iIdleSeconds <= 0)
        return;
    // What it sends does not count: after the login the server only sends.
    const qint64 iUnsent = noteTaken();
    if (iUnsent == 0 || CClock::nowNs() - m_uMarkedNs < static_cast<quint64>(iIdleSeconds) * 1000u * s_uNsPerMs)
        return;
    m_cPeerLog.log(Tracer::LevelWarning,
                   tr("Client at %1 has not taken what was sent to it within %2 s (%3 bytes wait); connection closed.")
                       .arg(m_sClientAddress)
                       .arg(iIdleSeconds)
                       .arg(iUnsent));
    closeClient(false);
    clientDropped();
}

qint64 MonitorDlg::unsentBytes() const
{
    int iQueued = 0;
    const int iFd = m_pClient->socketDescriptor();
    if (iFd < 0 || ::ioctl(iFd, TIOCOUTQ, &iQueued) != 0)
        iQueued = 0;
    return m_pClient->bytesToWrite() + iQueued;
}

qint64 MonitorDlg::noteTaken()
{
    const qint64 iUnsent = unsentBytes();
    const qint64 iTaken = m_iBytesSent - iUnsent;
    // What waits drains, however slowly, or nothing waits: a new mark.
    if (iTaken > m_iBytesTaken || iUnsent == 0) {
        m_iBytesTaken = iTaken;
        m_uMarkedNs = CClock::nowNs();
    }
    return iUnsent;
}

void MonitorDlg::sendOffClient(const QString& sWarning, const QString& sFarewell)
{
    m_cPeerLog.log(Tracer::LevelWarning, sWarning);
    server_send(sFarewell);
    // A client that does not read is dropped by the send already.
    if (!m_pClient)
        return;
    closeClient(true);
    clientDropped();
}

void MonitorDlg::displaceClient(const QString& sAddress)
{
    // It can no longer log in: the end of its login time, come early.
    countFailedLogin(m_sClientAddress);
    m_cPeerLog.log(Tracer::LevelWarning,
                   tr("Client at %1 had not logged in; connection closed for the request from %2.")
                       .arg(m_sClientAddress, sAddress));
    server_send(tr("\nAnother client connected before this one logged in. Connection closed by server.\n"));
    if (m_pClient)
        closeClient(true);
}

void MonitorDlg::countFailedLogin(const QString& sAddress)
{
    if (!holdsLoginsOf(sAddress))
        countFailure(sAddress);
}

void MonitorDlg::countFailure(const QString& sAddress)
{
    // Counted during a lock-out, failures would lock the address out again
    // at the first one after it.
    if (isLockedOut(sAddress))
        return;
    forgetOldFailures();
    LoginFailures& cFailures = m_mapFailures[sAddress];
    cFailures.uLastNs = CClock::nowNs();
    if (++cFailures.iInARow >= s_iFailuresPerAddress) {
        cFailures.iInARow = 0;
        cFailures.uLockedUntilNs = CClock::nowNs() + static_cast<quint64>(s_iLockOutMs) * s_uNsPerMs;
    }
}

void MonitorDlg::forgetOldFailures()
{
    const quint64 uNow = CClock::nowNs();
    const quint64 uPeriodNs = static_cast<quint64>(s_iLockOutMs) * s_uNsPerMs;
    if (uNow - m_uFailuresSweptNs < uPeriodNs)
        return;
    m_uFailuresSweptNs = uNow;
    for (auto it = m_mapFailures.begin(); it != m_mapFailures.end();) {
        if (uNow >= qMax(it->uLastNs, it->uLockedUntilNs) + uPeriodNs)
            it = m_mapFailures.erase(it);
        else
            ++it;
    }
}

void MonitorDlg::loginFailed()
{
    countFailedLogin(m_sClientAddress);
    if (++m_iClientFailures >= s_iFailuresPerConnection) {
        closeClient(true);
        clientDropped();
        return;
    }
    server_send(tr("\nLogin: "));
    m_iConnState = 1;
}

QByteArray MonitorDlg::wireBytes(const QString& sText)
{
    QString sWire = sText;
    sWire.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QByteArray cBytes = sWire.toLatin1();
    const int iNul = cBytes.indexOf('\0');
    if (iNul >= 0)
        cBytes.truncate(iNul);
    return cBytes;
}

void MonitorDlg::server_send(const QString& sText)
{
    if (!m_pClient)
        return;
    const QByteArray cBytes = wireBytes(sText);
    // A backlog that begins now is timed from now.
    noteTaken();
    m_iBytesSent += qMax<qint64>(0, m_pClient->write(cBytes));
    if (m_pClient->bytesToWrite() > s_iMaxUnsent) {
        m_cPeerLog.log(Tracer::LevelError, tr("TCP/IP Server: the client at %1 does not read; %2 bytes wait to be sent. "
                                              "Connection dropped.")
                                               .arg(m_sClientAddress)
                                               .arg(m_pClient->bytesToWrite()));
        closeClient(false);
        clientDropped();
    }
}

void MonitorDlg::writeTcpIpEntry(const QString& sText)
{
    if (m_bTcpIp && m_pServer->isListening() && m_pClient && m_iConnState == 3)
        server_send(sText);
}

CClientStream* MonitorDlg::forgetClient()
{
    CClientStream* pSocket = m_pClient;
    m_pClient = nullptr;
    m_iConnState = 0;
    m_cLineReader.clear();
    abandonCheck(m_pLoginCheck);
    if (!loginsHeld())
        m_cClientTimer.stop();
    return pSocket;
}

void MonitorDlg::closeClient(bool bGraceful)
{
    CClientStream* pSocket = forgetClient();
    if (!pSocket)
        return;
    disconnect(pSocket, nullptr, this, nullptr);
    if (bGraceful) {
        // Sends what waits, then closes; the socket goes once it is closed.
        connect(pSocket, &CClientStream::disconnected, pSocket, &QObject::deleteLater);
        pSocket->disconnectFromHost();
    } else {
        // A reset: the system keeps nothing queued for a peer that does not read.
        const struct linger cReset = {1, 0};
        if (pSocket->socketDescriptor() >= 0)
            ::setsockopt(pSocket->socketDescriptor(), SOL_SOCKET, SO_LINGER, &cReset, sizeof(cReset));
        pSocket->abort();
        pSocket->deleteLater();
    }
}

void MonitorDlg::clientDropped()
{
    m_cPeerLog.log(Tracer::LevelInfo, tr("Client disconnected from TCP/IP server."));
    setServerMessage(tr("disconnected"));
}

void MonitorDlg::handleConnDisc()
{
    auto* pSocket = qobject_cast<CClientStream*>(sender());
    if (pSocket && pSocket != m_pClient) {
        pSocket->deleteLater();
        return;
    }
    // One that goes before it logged in, by a reset as well, never can: the
    // end of its login time, come early.
    if (m_pClient && m_iConnState != 3)
        countFailedLogin(m_sClientAddress);
    if (CClientStream* pClient = forgetClient())
        pClient->deleteLater();
    clientDropped();
}
