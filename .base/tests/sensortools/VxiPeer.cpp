/*
 * Plays a set of VXI-11 instruments on loopback, with the sockets handled in one worker thread.
 * VxiPeer starts that thread and keeps only the UDP port of the GETPORT socket; VxiPeerSession
 * lives in the thread and holds the sockets. A GETPORT call draws one reply from each host that is
 * not silent, carrying that host's TCP port. Bytes on a TCP port are gathered by serve() until a
 * record is complete, then answer() replies as the host's script says.
 */
#include "VxiPeer.h"

#include "RpcBytes.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

VxiPeer::VxiPeer(const QList<VxiHostScript>& cHosts)
{
    // Created without a parent, because Qt does not move an object that has one to another thread;
    // the finished signal deletes it instead.
    auto* pSession = new VxiPeerSession(cHosts);
    pSession->moveToThread(&m_cThread);
    connect(&m_cThread, &QThread::finished, pSession, &QObject::deleteLater);
    m_cThread.start();
    // Blocks until start() has run in the worker thread, so m_iPort is set before the constructor
    // returns and the sockets belong to the thread that serves them.
    QMetaObject::invokeMethod(pSession, &VxiPeerSession::start, Qt::BlockingQueuedConnection, &m_iPort);
}

VxiPeer::~VxiPeer()
{
    m_cThread.quit();
    m_cThread.wait();
}

VxiPeerSession::VxiPeerSession(const QList<VxiHostScript>& cHosts)
    : m_cHosts(cHosts)
{
}

quint16 VxiPeerSession::start()
{
    m_pEntry = new QUdpSocket(this);
    if (!m_pEntry->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        return 0;
    connect(m_pEntry, &QUdpSocket::readyRead, this, &VxiPeerSession::answerGetPort);
    for (int i = 0; i < m_cHosts.size(); ++i) {
        const QHostAddress cAddress(VxiPeer::hostAddress(i));
        auto* pUdp = new QUdpSocket(this);
        pUdp->bind(cAddress, 0);
        m_cUdp.append(pUdp);
        auto* pServer = new QTcpServer(this);
        pServer->listen(cAddress, 0);
        m_cPorts.append(pServer->serverPort());
        // The port was read before closing, so GETPORT still reports a number, but connecting to
        // it fails.
        if (m_cHosts.at(i).bRefuse)
            pServer->close();
        m_cServers.append(pServer);
        connect(pServer, &QTcpServer::newConnection, this, [this, i, pServer] {
            QTcpSocket* pSocket = pServer->nextPendingConnection();
            // One buffer per connection, kept alive by the lambda, since a call may arrive in
            // pieces.
            auto pBuffer = std::make_shared<QByteArray>();
            connect(pSocket, &QTcpSocket::readyRead, this, [this, i, pSocket, pBuffer] { serve(i, pSocket, *pBuffer); });
        });
    }
    return m_pEntry->localPort();
}

void VxiPeerSession::answerGetPort()
{
    while (m_pEntry->hasPendingDatagrams()) {
        const QNetworkDatagram cCall = m_pEntry->receiveDatagram();
        const quint32 uXid = rpcWord(cCall.data(), 0);
        for (int i = 0; i < m_cHosts.size(); ++i) {
            const VxiHostScript& cHost = m_cHosts.at(i);
            if (cHost.bSilent)
                continue;
            QByteArray cReply = rpcReplyHeader(cHost.bOtherId ? uXid + 1 : uXid, cHost.bFailedStatus ? 1 : 0)
                + rpcWords({cHost.bPortZero ? 0u : quint32(m_cPorts.at(i))});
            // The full reply has 28 bytes, six header words and the port; cutting at 20 removes
            // the accept status and the port.
            if (cHost.bShortDatagram)
                cReply.truncate(20);
            m_cUdp.at(i)->writeDatagram(cReply, cCall.senderAddress(), quint16(cCall.senderPort()));
        }
    }
}

void VxiPeerSession::serve(int iHost, QTcpSocket* pSocket, QByteArray& cBuffer)
{
    cBuffer += pSocket->readAll();
    while (cBuffer.size() >= 4) {
        const int iLength = int(rpcWord(cBuffer, 0) & 0x7FFFFFFF);
        if (cBuffer.size() < 4 + iLength)
            return;
        const QByteArray cCall = cBuffer.mid(4, iLength);
        cBuffer.remove(0, 4 + iLength);
        answer(iHost, pSocket, cCall);
    }
}

void VxiPeerSession::answer(int iHost, QTcpSocket* pSocket, const QByteArray& cCall)
{
    const VxiHostScript& cHost = m_cHosts.at(iHost);
    const quint32 uXid = rpcWord(cCall, 0);
    const quint32 uProcedure = rpcWord(cCall, 20);
    if (uProcedure == cHost.uSilentCall)
        return;
    const quint32 uError = uProcedure == cHost.uErrorCall ? 11 : 0;
    QByteArray cResult;
    if (uProcedure == 10) {
        cResult = rpcWords({uError, 7, 0, 1024});
    } else if (uProcedure == 11) {
        // With empty credentials the call header takes 40 bytes and four parameter words follow,
        // so offset 56 holds the data length, echoed as the size written.
        cResult = rpcWords({uError, rpcWord(cCall, 56)});
    } else if (uProcedure == 12) {
        QByteArray cData = cHost.cIdn;
        const int iSize = cData.size();
        // XDR pads opaque data to whole words: 34 bytes get 2 zeros, 36 get none, and the length
        // word stays unpadded.
        cData.append(QByteArray((4 - iSize % 4) % 4, '\0'));
        cResult = rpcWords({uError, 4, quint32(iSize)}) + cData;
    } else {
        cResult = rpcWords({uError});
    }
    const QByteArray cMessage = rpcReplyHeader(cHost.bOtherId ? uXid + 1 : uXid) + cResult;
    if (!cHost.bSplitReplies) {
        pSocket->write(rpcRecord(cMessage));
        return;
    }
    // The first fragment is 4 + 10 bytes and the first write stops after 7, so the reader meets
    // both a partial fragment and a message cut inside a word.
    const QByteArray cRecord = rpcRecord(cMessage, {10});
    pSocket->write(cRecord.left(7));
    pSocket->flush();
    pSocket->waitForBytesWritten(100);
    QThread::msleep(20);
    pSocket->write(cRecord.mid(7));
}
