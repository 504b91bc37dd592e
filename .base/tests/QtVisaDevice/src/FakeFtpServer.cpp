/*
 * Plays the server side of an FTP upload from a script, for tests of a client. FakeFtpServer stays
 * in the thread that built it and owns a worker thread, in which a FakeFtpSession handles the
 * sockets. Commands and stored bytes travel back as queued signals, so the recorded copies are
 * touched in the builder's thread alone and need no lock, but they arrive only while that thread
 * processes events. A session runs from the banner through the command lines to PASV, which opens
 * the data port; the end of the data connection completes the transfer.
 */
#include "FakeFtpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

FakeFtpServer::FakeFtpServer(const FtpScript& cScript)
{
    // Created without a parent, because moveToThread refuses an object that has one; the finished
    // signal disposes of it instead.
    auto* pSession = new FakeFtpSession(cScript);
    pSession->moveToThread(&m_cThread);
    connect(&m_cThread, &QThread::finished, pSession, &QObject::deleteLater);
    connect(pSession, &FakeFtpSession::commandReceived, this, [this](const QString& sLine) {
        m_pszCommands.append(sLine);
        emit commandReceived(sLine);
    });
    connect(pSession, &FakeFtpSession::dataClosed, this, [this](const QByteArray& cData) {
        m_cStored = cData;
        emit dataClosed();
    });
    connect(pSession, &FakeFtpSession::dataConnected, this, &FakeFtpServer::dataConnected);
    connect(pSession, &FakeFtpSession::controlClosed, this, &FakeFtpServer::controlClosed);
    m_cThread.start();
    // Blocks until listen has run in the worker, so port() is valid once the constructor returns,
    // or 0 if listening failed. The thread must already be running, or this would wait forever.
    QMetaObject::invokeMethod(pSession, &FakeFtpSession::listen, Qt::BlockingQueuedConnection, &m_iPort);
}

FakeFtpServer::~FakeFtpServer()
{
    // The thread must have ended before m_cThread is destroyed, as Qt aborts on destroying a
    // running QThread.
    m_cThread.quit();
    m_cThread.wait();
}

FakeFtpSession::FakeFtpSession(const FtpScript& cScript)
    : m_cScript(cScript)
    , m_pControlServer(new QTcpServer(this))
    , m_pDataServer(new QTcpServer(this))
{
    connect(m_pControlServer, &QTcpServer::newConnection, this, &FakeFtpSession::acceptControl);
    connect(m_pDataServer, &QTcpServer::newConnection, this, &FakeFtpSession::acceptData);
}

quint16 FakeFtpSession::listen()
{
    return m_pControlServer->listen(QHostAddress::LocalHost, 0) ? m_pControlServer->serverPort() : 0;
}

void FakeFtpSession::acceptControl()
{
    m_pControl = m_pControlServer->nextPendingConnection();
    connect(m_pControl, &QTcpSocket::readyRead, this, &FakeFtpSession::readCommands);
    connect(m_pControl, &QTcpSocket::disconnected, this, &FakeFtpSession::controlClosed);
    send(m_cScript.cBanner);
}

void FakeFtpSession::readCommands()
{
    m_cCommandBuffer += m_pControl->readAll();
    int iEnd = 0;
    // TCP keeps no line limits: one read may bring several commands or part of one. An unfinished
    // line stays in the buffer for the next read.
    while ((iEnd = m_cCommandBuffer.indexOf("\r\n")) >= 0) {
        const QByteArray cLine = m_cCommandBuffer.left(iEnd);
        m_cCommandBuffer.remove(0, iEnd + 2);
        emit commandReceived(QString::fromLocal8Bit(cLine));
        handle(cLine);
    }
}

void FakeFtpSession::handle(const QByteArray& cLine)
{
    const QByteArray cVerb = cLine.split(' ').value(0).toUpper();
    // Checked before any reply, so the named verb itself goes unanswered. Nothing sets m_bSilent
    // back.
    if (!m_cScript.cSilentFrom.isEmpty() && cVerb == m_cScript.cSilentFrom)
        m_bSilent = true;
    if (m_bSilent)
        return;
    // A scripted reply replaces the whole usual action: an overridden QUIT does not disconnect.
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
    } else if (cVerb == "STOR") {
        send("150 Opening data connection\r\n");
    } else if (cVerb == "QUIT") {
        send("221 Goodbye\r\n");
        m_pControl->disconnectFromHost();
    } else {
        send("502 Command not implemented\r\n");
    }
}

void FakeFtpSession::openDataPort()
{
    // A repeated PASV reuses the listening port.
    if (!m_pDataServer->isListening() && !m_pDataServer->listen(QHostAddress::LocalHost, 0)) {
        send("425 Cannot open data connection\r\n");
        return;
    }
    const quint16 iPort = m_pDataServer->serverPort();
    // The port goes out as two decimal bytes: 50000 becomes "195,80", as 195 * 256 + 80 = 50000.
    send("227 Entering Passive Mode (" + m_cScript.cPasvHost + "," + QByteArray::number(iPort / 256) + ","
         + QByteArray::number(iPort % 256) + ")\r\n" + m_cScript.cAfterPasv);
}

void FakeFtpSession::acceptData()
{
    m_pData = m_pDataServer->nextPendingConnection();
    m_cData.clear();
    connect(m_pData, &QTcpSocket::readyRead, this, [this] { m_cData += m_pData->readAll(); });
    connect(m_pData, &QTcpSocket::disconnected, this, &FakeFtpSession::endData);
    emit dataConnected();
}

void FakeFtpSession::endData()
{
    // Collects bytes still unread when the client closed. The data is reported even in silent
    // mode; only the 226 is held back.
    m_cData += m_pData->readAll();
    emit dataClosed(m_cData);
    if (!m_bSilent)
        send("226 Transfer complete\r\n");
}

void FakeFtpSession::send(const QByteArray& cReply)
{
    // An empty reply sends nothing, so an empty script entry leaves one verb unanswered.
    if (m_pControl && m_pControl->state() == QAbstractSocket::ConnectedState && !cReply.isEmpty()) {
        m_pControl->write(cReply);
        m_pControl->flush();
    }
}
