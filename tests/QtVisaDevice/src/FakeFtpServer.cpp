/*
 * Runs a scripted FTP server on loopback in a thread of its own. FakeFtpServer stays in the thread
 * that built it and turns the session's signals into counters and stored data; FakeFtpSession
 * lives in the server thread and owns the sockets. A command passes from readCommands to handle,
 * where a scripted reply goes before the built-in one. PASV opens the data port, acceptData takes
 * the client's connection, and takeData gathers the bytes until endData or actOnTake ends the
 * transfer. What the test reads crosses over in queued signals, so the two threads need no lock.
 */
#include "FakeFtpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FakeFtpServer::FakeFtpServer(const FtpScript& cScript)
{
    auto* pSession = new FakeFtpSession(cScript);
    // The session has no parent, as Qt moves no object that has one to another thread; the three
    // listening servers are its children and move along.
    pSession->moveToThread(&m_cThread);
    connect(&m_cThread, &QThread::finished, pSession, &QObject::deleteLater);
    // With this as the context, the lambdas run in the server object's thread, once its event loop
    // turns. The counters and lists can therefore lag behind what the session has done.
    connect(pSession, &FakeFtpSession::commandReceived, this, [this](const QString& sLine) {
        m_pszCommands.append(sLine);
        emit commandReceived(sLine);
    });
    connect(pSession, &FakeFtpSession::dataClosed, this, [this](const QByteArray& cData) {
        m_cStored = cData;
        emit dataClosed();
    });
    connect(pSession, &FakeFtpSession::dataConnected, this, &FakeFtpServer::dataConnected);
    connect(pSession, &FakeFtpSession::controlTaken, this, [this] { ++m_iOpenControls; });
    connect(pSession, &FakeFtpSession::controlClosed, this, [this] {
        --m_iOpenControls;
        emit controlClosed();
    });
    connect(pSession, &FakeFtpSession::dataTaken, this, &FakeFtpServer::dataTaken);
    connect(pSession, &FakeFtpSession::trapConnected, this, [this] { ++m_iTrapConnections; });
    connect(pSession, &FakeFtpSession::sessionRefused, this, [this] { ++m_iRefusedSessions; });
    connect(pSession, &FakeFtpSession::trapped, this, [this](qint64 lBytes) { m_lTrappedBytes += lBytes; });
    m_cThread.start();
    // Blocks until the new thread has run listen, so port() is valid as soon as the constructor
    // returns; it is 0 when listening failed.
    QMetaObject::invokeMethod(pSession, &FakeFtpSession::listen, Qt::BlockingQueuedConnection, &m_iPort);
}

FakeFtpServer::~FakeFtpServer()
{
    // The thread must have ended before m_cThread is destroyed; its finished signal also has the
    // session deleted.
    m_cThread.quit();
    m_cThread.wait();
}

FakeFtpSession::FakeFtpSession(const FtpScript& cScript)
    : m_cScript(cScript)
    , m_pControlServer(new QTcpServer(this))
    , m_pDataServer(new QTcpServer(this))
    , m_pTrapServer(new QTcpServer(this))
{
    connect(m_pControlServer, &QTcpServer::newConnection, this, &FakeFtpSession::acceptControl);
    connect(m_pDataServer, &QTcpServer::newConnection, this, &FakeFtpSession::acceptData);
    connect(m_pTrapServer, &QTcpServer::newConnection, this, &FakeFtpSession::acceptTrap);
}

quint16 FakeFtpSession::listen()
{
    const QHostAddress cHost(m_cScript.bControlOnIpv6 ? QHostAddress::LocalHostIPv6 : QHostAddress::LocalHost);
    return m_pControlServer->listen(cHost, 0) ? m_pControlServer->serverPort() : 0;
}

void FakeFtpSession::acceptControl()
{
    QTcpSocket* pSocket = m_pControlServer->nextPendingConnection();
    // m_iSessions falls again when a control connection closes, so a new one is refused only while
    // another is open.
    if (m_cScript.bOneSession && m_iSessions > 0) {
        emit sessionRefused();
        pSocket->write("421 Too many connections\r\n");
        pSocket->disconnectFromHost();
        return;
    }
    ++m_iSessions;
    m_pControl = pSocket;
    // False for the first connection taken and true from the second on; it selects cLaterReplies
    // in handle. Refused connections returned above and do not count.
    pSocket->setProperty("later", m_iControlsTaken++ > 0);
    connect(m_pControl, &QTcpSocket::readyRead, this, &FakeFtpSession::readCommands);
    connect(m_pControl, &QTcpSocket::disconnected, this, [this] {
        --m_iSessions;
        emit controlClosed();
    });
    emit controlTaken();
    send(m_cScript.cBanner);
}

void FakeFtpSession::readCommands()
{
    // Replies go to the connection that sent the command.
    m_pControl = qobject_cast<QTcpSocket*>(sender());
    // Commands may arrive in pieces or several at once: "TYP" stays here until "E I" and the line
    // end complete it, and the loop then handles each whole line.
    QByteArray& cBuffer = m_cCommandBuffers[m_pControl];
    cBuffer += m_pControl->readAll();
    int iEnd = 0;
    while ((iEnd = cBuffer.indexOf("\r\n")) >= 0) {
        const QByteArray cLine = cBuffer.left(iEnd);
        cBuffer.remove(0, iEnd + 2);
        emit commandReceived(QString::fromLocal8Bit(cLine));
        handle(cLine);
    }
}

// The order decides: silence first, then cLaterReplies, cReplies and the built-in answers. A
// scripted verb gets its reply and nothing else, so a scripted STOR does not trigger the action
// for lTakeBytes 0.
void FakeFtpSession::handle(const QByteArray& cLine)
{
    const QByteArray cVerb = cLine.split(' ').value(0).toUpper();
    // The test for empty keeps an empty command line, whose verb is empty too, from silencing the
    // server.
    if (!m_cScript.cSilentFrom.isEmpty() && cVerb == m_cScript.cSilentFrom)
        m_bSilent = true;
    if (m_bSilent)
        return;
    if (m_pControl->property("later").toBool() && m_cScript.cLaterReplies.contains(cVerb)) {
        send(m_cScript.cLaterReplies.value(cVerb));
        return;
    }
    if (m_cScript.cReplies.contains(cVerb)) {
        send(m_cScript.cReplies.value(cVerb));
        return;
    }
    if (cVerb == "USER") {
        send("331 Password required\r\n");
    } else if (cVerb == "PASS") {
        send("230-Welcome\r\n230 Logged in\r\n");
    } else if (cVerb == "PASV") {
        openDataPort();
    } else if (cVerb == "TYPE") {
        send("200 Type set\r\n");
    } else if (cVerb == "HELP") {
        send("214-The following commands are recognized:\r\n USER PASS TYPE PASV STOR SIZE QUIT\r\n214 Help OK.\r\n");
    } else if (cVerb == "ALLO") {
        send("202 No storage allocation necessary\r\n");
    } else if (cVerb == "STOR") {
        send("150 Opening data connection\r\n");
        // The client may connect before or after its STOR. If the data connection is not there
        // yet, acceptData acts in its place.
        if (m_cScript.lTakeBytes == 0) {
            if (m_pData)
                actOnTake();
            else
                m_bActOnAccept = true;
        }
    } else if (cVerb == "SIZE") {
        send("213 " + QByteArray::number(m_cData.size()) + "\r\n");
    } else if (cVerb == "QUIT") {
        send("221 Goodbye\r\n");
        // One session at a time: as a slow server, it ends a while after.
        if (m_cScript.bOneSession)
            QTimer::singleShot(200, m_pControl, &QTcpSocket::disconnectFromHost);
        else
            m_pControl->disconnectFromHost();
    } else {
        send("502 Command not implemented\r\n");
    }
}

void FakeFtpSession::openDataPort()
{
    if (m_cScript.bDataPortFull) {
        const quint16 iPort = openFullPort();
        if (iPort == 0)
            send("425 Cannot open data connection\r\n");
        else
            send("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(iPort / 256) + ","
                 + QByteArray::number(iPort % 256) + ")\r\n");
        return;
    }
    if (!m_pDataServer->isListening() && !m_pDataServer->listen(QHostAddress::LocalHost, 0)) {
        send("425 Cannot open data connection\r\n");
        return;
    }
    // The 227 reply carries the port as two bytes: 50000 goes out as 195,80, since 195 * 256 + 80
    // = 50000. The listener stays open, so a later PASV names the same port.
    const quint16 iPort = m_pDataServer->serverPort();
    const QHostAddress cNamed(QString::fromLatin1(m_cScript.cPasvHost).replace(',', '.'));
    // The trap takes the same port number on the named address, so that a client which follows the
    // reply's host connects there and is counted instead of being refused.
    if (m_cScript.bTrapNamedHost && !m_pTrapServer->isListening() && !m_pTrapServer->listen(cNamed, iPort)) {
        send("425 Cannot listen on the named host\r\n");
        return;
    }
    send("227 Entering Passive Mode (" + m_cScript.cPasvHost + "," + QByteArray::number(iPort / 256) + ","
         + QByteArray::number(iPort % 256) + ")\r\n" + m_cScript.cAfterPasv);
}

quint16 FakeFtpSession::openFullPort()
{
    const int iListener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (iListener < 0)
        return 0;
    // Noted at once, so that the destructor closes it also when a later step fails.
    m_aiFullPort.append(iListener);
    sockaddr_in cAddress = {};
    cAddress.sin_family = AF_INET;
    cAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t iLength = sizeof(cAddress);
    // A queue of one, never taken from: once it holds one connection, the
    // system drops a new one's SYN, and the client waits in its connect.
    if (::bind(iListener, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)) != 0 || ::listen(iListener, 0) != 0
        || ::getsockname(iListener, reinterpret_cast<sockaddr*>(&cAddress), &iLength) != 0)
        return 0;
    const int iFiller = ::socket(AF_INET, SOCK_STREAM, 0);
    if (iFiller < 0)
        return 0;
    m_aiFullPort.append(iFiller);
    // The system completes this connection by itself, without an accept, and it takes the one
    // place in the queue.
    return ::connect(iFiller, reinterpret_cast<sockaddr*>(&cAddress), sizeof(cAddress)) == 0 ? ntohs(cAddress.sin_port)
                                                                                            : 0;
}

void FakeFtpSession::acceptTrap()
{
    QTcpSocket* pTrap = m_pTrapServer->nextPendingConnection();
    emit trapConnected();
    connect(pTrap, &QTcpSocket::readyRead, this, [this, pTrap] { emit trapped(pTrap->readAll().size()); });
}

void FakeFtpSession::acceptData()
{
    m_pData = m_pDataServer->nextPendingConnection();
    m_cData.clear();
    m_bTaken = false;
    // With a limit, only a little more than it leaves the system's buffers.
    if (m_cScript.lTakeBytes >= 0)
        m_pData->setReadBufferSize(64 * 1024);
    emit dataConnected();
    if (m_cScript.eAfterTake == FtpScript::AfterTake::HalfCloseAndConfirm) {
        takeAndHalfClose();
        return;
    }
    connect(m_pData, &QTcpSocket::readyRead, this, &FakeFtpSession::takeData);
    connect(m_pData, &QTcpSocket::disconnected, this, &FakeFtpSession::endData);
    if (m_bActOnAccept) {
        m_bActOnAccept = false;
        actOnTake();
    }
}

void FakeFtpSession::takeData()
{
    if (m_bTaken)
        return;
    const qint64 lLimit = m_cScript.lTakeBytes;
    // With a limit of 5000, 4000 bytes held and 3000 waiting, 1000 are read and the rest stays in
    // the socket. A limit of 0 reads nothing; there the action comes from STOR.
    const qint64 lWant = lLimit < 0 ? m_pData->bytesAvailable() : qMin(m_pData->bytesAvailable(), lLimit - m_cData.size());
    m_cData += m_pData->read(lWant);
    if (lLimit > 0 && m_cData.size() >= lLimit)
        actOnTake();
}

void FakeFtpSession::actOnTake()
{
    m_bTaken = true;
    emit dataTaken();
    switch (m_cScript.eAfterTake) {
    case FtpScript::AfterTake::Stall:
        m_bSilent = true;
        return;
    case FtpScript::AfterTake::HalfCloseAndConfirm:
        return;
    case FtpScript::AfterTake::CloseAndConfirm:
    case FtpScript::AfterTake::CloseAll:
        break;
    }
    // Closed with bytes unread, the connection is reset.
    disconnect(m_pData, nullptr, this, nullptr);
    // The signals were cut beforehand, since abort would otherwise run endData and report the end
    // a second time.
    m_pData->abort();
    emit dataClosed(m_cData);
    if (m_cScript.eAfterTake == FtpScript::AfterTake::CloseAll)
        m_pControl->abort();
    else
        send("226 Transfer complete\r\n");
}

void FakeFtpSession::takeAndHalfClose()
{
    // Qt would end the connection at the client's end of it: the descriptor is
    // kept apart and read here.
    m_iRawData = ::dup(int(m_pData->socketDescriptor()));
    disconnect(m_pData, nullptr, this, nullptr);
    // This closes Qt's descriptor; the duplicate keeps the connection itself open.
    m_pData->abort();
    auto* pPoll = new QTimer(this);
    connect(pPoll, &QTimer::timeout, this, [this, pPoll] {
        char acBuffer[65536];
        while (m_lDropped < m_cScript.lUnreadBytes) {
            const qint64 lTake = m_cScript.lTakeBytes - m_cData.size();
            // While lTake is above 0, no more than the missing bytes are asked for, so m_cData
            // ends at exactly lTakeBytes; after that the bytes are counted in m_lDropped and
            // thrown away. For halfClosedUnread(5000, 1000) that is 4000 kept and 1000 dropped.
            const qint64 lWant = lTake > 0 ? lTake : m_cScript.lUnreadBytes - m_lDropped;
            const ssize_t iRead = ::recv(m_iRawData, acBuffer, size_t(qMin<qint64>(sizeof(acBuffer), lWant)), MSG_DONTWAIT);
            if (iRead <= 0)
                return;
            if (lTake > 0)
                m_cData.append(acBuffer, int(iRead));
            else
                m_lDropped += iRead;
            if (!m_bTaken && m_cData.size() == m_cScript.lTakeBytes) {
                m_bTaken = true;
                emit dataTaken();
            }
        }
        // Half-closed only after the client's end, which it reaches in its own
        // wait for the server's: earlier, the client may see the end first.
        if (::recv(m_iRawData, acBuffer, 1, MSG_DONTWAIT | MSG_PEEK) != 0)
            return;
        // Reached once recv has returned 0, the client's end; -1, nothing there yet, leaves the
        // timer running for another try.
        pPoll->stop();
        ::shutdown(m_iRawData, SHUT_WR);
        emit dataClosed(m_cData);
        send("226 Transfer complete\r\n");
    });
    pPoll->start(1);
}

FakeFtpSession::~FakeFtpSession()
{
    if (m_iRawData >= 0)
        ::close(m_iRawData);
    for (const int iSocket : qAsConst(m_aiFullPort))
        ::close(iSocket);
}

void FakeFtpSession::endData()
{
    // Bytes that arrived with the client's end may still wait in the socket; without this call the
    // tail of the file would be missing.
    takeData();
    // The client ended its side; the server ends its own.
    m_pData->disconnectFromHost();
    emit dataClosed(m_cData);
    if (!m_bSilent)
        send(m_cScript.cStored);
}

// An empty reply sends nothing, so a verb scripted with an empty text goes unanswered. The state
// is tested because the client may have closed the connection by now.
void FakeFtpSession::send(const QByteArray& cReply)
{
    if (m_pControl && m_pControl->state() == QAbstractSocket::ConnectedState && !cReply.isEmpty()) {
        m_pControl->write(cReply);
        m_pControl->flush();
    }
}
