#include "ftpclient.h"

#include "CClock.h"
#include "FtpCommandText.h"
#include "FtpSizeReply.h"
#include "RegularFile.h"
#include "Tracer.h"
#include "VisaSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <functional>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// The path that error lines name as their source.
const char* const s_pszSourceFile = "QtVisaDevice/src/ftpclient.cpp";
const char* const s_pszPortKey = "ftp.port";
constexpr quint16 s_iDefaultPort = 21;
constexpr qint64 s_iWaitMs = 30000;
constexpr quint64 s_uNsPerMs = 1000000;
// The real time of one blocking wait inside a wait on the program clock.
constexpr int s_iWaitSliceMs = 100;
constexpr qint64 s_lLargeFile = 1000000;
constexpr qint64 s_lLargeBlock = 8388608;
constexpr qint64 s_lSmallBlock = 8192;
// Reply text kept while no line end has come.
constexpr int s_iMaxReplyBytes = 64 * 1024;

void logAt(int iLine, const char* pszFunction, const QString& sText)
{
    Tracer::Error(QStringLiteral("%1:%2 in '%3()': %4")
                      .arg(QLatin1String(s_pszSourceFile))
                      .arg(iLine)
                      .arg(QLatin1String(pszFunction), sText));
}

int waitSliceMs()
{
    return CClock::isManual() ? 1 : qMax(1, int(double(s_iWaitSliceMs) * CClock::scale()));
}

// Repeats fnWait, a blocking wait of at most the given real milliseconds, until
// fnDone holds or 30 s of the program clock have passed; false at the time-out.
bool waitOnClock(const std::function<bool()>& fnDone, const std::function<void(int)>& fnWait)
{
    const quint64 uEnd = CClock::nowNs() + quint64(s_iWaitMs) * s_uNsPerMs;
    while (!fnDone()) {
        if (CClock::nowNs() >= uEnd)
            return false;
        fnWait(waitSliceMs());
    }
    return true;
}

bool waitForConnected(QTcpSocket* pSocket)
{
    waitOnClock([pSocket] { return pSocket->state() == QAbstractSocket::ConnectedState
                                   || pSocket->state() == QAbstractSocket::UnconnectedState; },
                [pSocket](int iMs) { pSocket->waitForConnected(iMs); });
    return pSocket->state() == QAbstractSocket::ConnectedState;
}

// Waits until the bytes queued on pSocket went out, while bRunning holds; true
// when they did.
bool waitForBytesWritten(QTcpSocket* pSocket, const std::atomic<bool>& bRunning)
{
    waitOnClock([&] { return !bRunning || pSocket->bytesToWrite() == 0
                             || pSocket->state() != QAbstractSocket::ConnectedState; },
                [pSocket](int iMs) { pSocket->waitForBytesWritten(iMs); });
    return pSocket->bytesToWrite() == 0 && pSocket->state() == QAbstractSocket::ConnectedState;
}

// The control port from the program's settings; false for a value that is no port.
bool controlPort(quint16& iPort, QString& sValue)
{
    sValue = CVisaSettings().value(QLatin1String(s_pszPortKey), s_iDefaultPort).toString();
    bool bOk = false;
    const int iValue = sValue.trimmed().toInt(&bOk);
    if (!bOk || iValue < 1 || iValue > 65535)
        return false;
    iPort = quint16(iValue);
    return true;
}

} // namespace

FtpClient::FtpClient()
    : m_pControlSocket(new QTcpSocket(this))
    , m_pDataSocket(new QTcpSocket(this))
{
    m_pControlSocket->setObjectName(QStringLiteral("ftpControl"));
    m_pDataSocket->setObjectName(QStringLiteral("ftpData"));
    connect(m_pControlSocket, &QTcpSocket::readyRead, this, &FtpClient::readFromServer);
    connect(m_pControlSocket, &QTcpSocket::errorOccurred, this, &FtpClient::displayError);
    connect(m_pDataSocket, &QTcpSocket::errorOccurred, this, &FtpClient::displayError);
}

FtpClient::~FtpClient()
{
    m_pDataSocket->close();
    m_pControlSocket->close();
}

void FtpClient::upload()
{
    m_bRunning = true;
    m_iPercent = 0;
    m_bSuccess = true;
    m_bStorSent = false;
    m_bDataWritten = false;
    m_bStored = false;
    m_bSizeAsked = false;
    m_cReplyBuffer.clear();
    m_cReplyEnd.clear();
    closeConnections(); // what a failed upload may have left open

    const QString sTextFault = ftpCommandTextsFault(m_sUser, m_sPassword, m_sRemoteDir, m_sRemoteFile);
    if (!sTextFault.isEmpty()) {
        stopWithError(sTextFault);
        return;
    }
    quint16 iPort = s_iDefaultPort;
    QString sPortSetting;
    if (!controlPort(iPort, sPortSetting)) {
        stopWithError(tr("The setting VISA/%1 holds '%2', which is no TCP port.")
                          .arg(QLatin1String(s_pszPortKey), sPortSetting));
        return;
    }

    m_pControlSocket->connectToHost(m_sHost, iPort, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    if (!waitForConnected(m_pControlSocket)) {
        // A refused connection or an unknown host has ended the upload already.
        if (m_bRunning)
            stopWithError(tr("Cannot connect to %1:%2.").arg(m_sHost).arg(iPort));
        return;
    }
    // The login goes out without waiting for replies. A reply handled while a
    // command is being written (a 421 banner) may end the upload meanwhile.
    // The file goes as it is (image type): in the default ASCII type a server
    // may change its line ends and counts no size.
    const QByteArray acCommands[] = { QStringLiteral("USER %1\r\n").arg(m_sUser).toLocal8Bit(),
                                      QStringLiteral("PASS %1\r\n").arg(m_sPassword).toLocal8Bit(),
                                      QByteArrayLiteral("TYPE I\r\n") };
    for (const QByteArray& cCommand : acCommands) {
        m_pControlSocket->write(cCommand);
        const bool bWritten = waitForBytesWritten(m_pControlSocket, m_bRunning);
        if (!m_bRunning)
            return;
        if (!bWritten) {
            stopWithError(tr("Cannot send %1 to %2:%3.").arg(QString::fromLatin1(cCommand.left(4))).arg(m_sHost).arg(iPort));
            return;
        }
    }
    m_pControlSocket->write("PASV\r\n");
}

void FtpClient::readFromServer()
{
    // Replies may arrive in pieces: only whole lines are handled, the rest waits
    // for the next arrival. A handler may run the event loop (the transfer), so
    // what arrived meanwhile is taken up here as well.
    while (m_bRunning && m_pControlSocket->bytesAvailable() > 0) {
        QByteArray cData = m_pControlSocket->read(s_iMaxReplyBytes);
        const int iNul = cData.indexOf('\0');
        if (iNul >= 0)
            cData.truncate(iNul);
        // The part before was searched already, up to a "\r" at its end.
        int iFrom = qMax(0, m_cReplyBuffer.size() - 1);
        m_cReplyBuffer += cData;
        QStringList pszLines;
        int iStart = 0;
        int iEnd = 0;
        while ((iEnd = m_cReplyBuffer.indexOf("\r\n", iFrom)) >= 0) {
            pszLines.append(QString::fromLatin1(m_cReplyBuffer.constData() + iStart, iEnd - iStart));
            iStart = iFrom = iEnd + 2;
        }
        m_cReplyBuffer.remove(0, iStart);
        if (m_cReplyBuffer.size() > s_iMaxReplyBytes) {
            stopWithError(tr("The FTP server sent more than %1 KB without a line end; the upload is given up.")
                              .arg(s_iMaxReplyBytes / 1024));
            return;
        }
        for (const QString& sLine : qAsConst(pszLines)) {
            if (!m_bRunning)
                return;
            if (!sLine.isEmpty())
                takeLine(sLine);
        }
    }
}

void FtpClient::takeLine(const QString& sLine)
{
    // A reply may repeat the password.
    Tracer::Debug(QStringLiteral(">") + ftpTextWithout(sLine, m_sPassword));
    if (m_cReplyEnd.endsReply(sLine))
        handleReply(sLine);
}

void FtpClient::handleReply(const QString& sLine)
{
    if (sLine.size() <= 3)
        return;
    bool bNumber = false;
    int iCode = sLine.left(3).toInt(&bNumber);
    if (!bNumber)
        iCode = 0;
    Tracer::Debug(tr("Got response code %1").arg(iCode));

    if (m_bSizeAsked) {
        m_bSizeAsked = false;
        takeStoredSize(iCode, sLine);
        return;
    }
    switch (iCode) {
    case 125: // the data connection was open already
    case 150:
        transferFile();
        break;
    case 221:
        // The end of the session is a success only once the file is stored.
        if (!m_bStored) {
            stopWithError(tr("The FTP server ended the session (%1) before the file was stored.").arg(sLine));
            break;
        }
        m_iPercent = 100;
        finish(true);
        m_pControlSocket->close();
        break;
    case 226:
    case 250: // also a completion of STOR
        if (!m_bStorSent || !m_bDataWritten) {
            stopWithError(tr("The FTP server reported the file stored (%1) before its %2 bytes were sent.")
                              .arg(sLine)
                              .arg(QFileInfo(m_sLocalFile).size()));
            break;
        }
        m_bStored = true;
        m_iPercent = 95;
        m_bSizeAsked = true;
        m_pControlSocket->write(QStringLiteral("SIZE %1/%2\r\n").arg(m_sRemoteDir, m_sRemoteFile).toLocal8Bit());
        break;
    case 227:
        m_iPercent = 10;
        prepareTransfer(sLine);
        break;
    case 530:
        stopWithError(tr("Wrong login/password."));
        break;
    case 553:
        stopWithError(tr("Wrong remote file name."));
        break;
    default:
        if (iCode >= 400)
            stopWithError(tr("Error occured: ") + sLine);
        break;
    }
}

void FtpClient::takeStoredSize(int iCode, const QString& sLine)
{
    // Only the stored size shows that the server took every byte: neither its
    // end of the data connection nor its 226 does. It is matched with what was
    // sent, which the file on disk may no longer be.
    const qint64 lSize = qint64(m_lBytesSent);
    if (iCode >= 400) {
        stopWithError(tr("Error occured: ") + sLine
                      + tr(" (no size of %1/%2 after the transfer)").arg(m_sRemoteDir, m_sRemoteFile));
        return;
    }
    qint64 lStored = 0;
    if (!ftpSizeOfReply(sLine, &lStored)) {
        stopWithError(tr("The FTP server answered SIZE of %1/%2 with '%3', which is no size.")
                          .arg(m_sRemoteDir, m_sRemoteFile, sLine));
        return;
    }
    if (lStored != lSize) {
        stopWithError(tr("The FTP server holds %1 bytes of %2/%3 after the transfer; the file has %4.")
                          .arg(lStored)
                          .arg(m_sRemoteDir, m_sRemoteFile)
                          .arg(lSize));
        return;
    }
    m_pControlSocket->write("QUIT\r\n");
}

bool FtpClient::prepareTransfer(const QString& ftpResponse)
{
    const int iOpen = ftpResponse.indexOf('(');
    if (iOpen < 0)
        return stopWithError(tr("Bad response (case 1) for passive mode."));
    const int iClose = ftpResponse.indexOf(')', iOpen);
    if (iClose < 0)
        return stopWithError(tr("Bad response (case 2) for passive mode."));
    const QStringList pszFields = ftpResponse.mid(iOpen + 1, iClose - iOpen - 1).split(',');
    if (pszFields.size() != 6)
        return stopWithError(tr("Expect 6 fields in response. Got %1.").arg(pszFields.size()));

    int aiBytes[6] = {};
    for (int iField = 0; iField < 6; ++iField) {
        bool bByte = false;
        aiBytes[iField] = pszFields.at(iField).trimmed().toInt(&bByte);
        if (!bByte || aiBytes[iField] < 0 || aiBytes[iField] > 255)
            return stopWithError(tr("The passive-mode reply '%1' holds the field '%2', which is no number from 0 to 255.")
                                     .arg(ftpResponse, pszFields.at(iField)));
    }
    // Only the port is taken from the reply: the data goes to the server that
    // the control connection reached, never to an address the server names.
    const quint16 iPort = quint16(aiBytes[4] * 256 + aiBytes[5]);
    const QString sNamed = pszFields.mid(0, 4).join('.');
    const QHostAddress cHost = m_pControlSocket->peerAddress();
    if (QHostAddress(sNamed) != cHost)
        Tracer::Debug(tr("Passive mode names host %1; using the server's address.").arg(sNamed));
    Tracer::Debug(tr("Data connection to %1:%2").arg(cHost.toString()).arg(iPort));

    m_pDataSocket->connectToHost(cHost, iPort, QIODevice::ReadWrite);
    if (!waitForConnected(m_pDataSocket)) {
        // A refused connection was logged and has ended the upload already.
        if (!m_bRunning) {
            closeConnections();
            return false;
        }
        return stopWithError(tr("Cannot connect to %1:%2.").arg(cHost.toString()).arg(iPort));
    }
    m_pDataSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_pControlSocket->write(QStringLiteral("STOR %1/%2\r\n").arg(m_sRemoteDir, m_sRemoteFile).toLocal8Bit());
    m_bStorSent = true;
    return true;
}

bool FtpClient::transferFile()
{
    const quint64 lStartNs = CClock::nowNs();
    const qint64 lSize = QFileInfo(m_sLocalFile).size();
    m_lBytesSent = 0;
    const qint64 lBlockSize = lSize > s_lLargeFile ? s_lLargeBlock : s_lSmallBlock;
    // A pipe would block the open and a device need never end.
    QFile cFile;
    const ERegularFileOpen eOpen = openRegularFile(m_sLocalFile, cFile);
    if (eOpen == ERegularFileOpen::NotRegular)
        return stopWithError(tr("Cannot open file %1 (no regular file)").arg(m_sLocalFile));
    if (eOpen != ERegularFileOpen::Opened)
        return stopWithError(tr("Cannot open file %1").arg(m_sLocalFile));

    while (!cFile.atEnd()) {
        const QByteArray cBlock = cFile.read(lBlockSize);
        if (cBlock.isEmpty()) {
            if (cFile.error() != QFileDevice::NoError)
                return stopWithError(tr("Cannot read file %1 (%2)").arg(m_sLocalFile, cFile.errorString()));
            break;
        }
        const qint64 lAccepted = m_pDataSocket->write(cBlock);
        if (lAccepted != cBlock.size())
            return stopWithError(tr("Cannot send file data: %1").arg(m_pDataSocket->errorString()));
        waitForBytesWritten(m_pDataSocket, m_bRunning);
        if (!m_bRunning)
            return false;
        if (m_pDataSocket->bytesToWrite() > 0 || m_pDataSocket->state() != QAbstractSocket::ConnectedState)
            return stopWithError(tr("Cannot send file data: %1 of %2 bytes written (%3)")
                                     .arg(m_lBytesSent + quint64(lAccepted - m_pDataSocket->bytesToWrite()))
                                     .arg(lSize)
                                     .arg(m_pDataSocket->errorString()));
        m_lBytesSent += quint64(lAccepted);
        m_iPercent = qMin(100, int(double(m_lBytesSent) * (90.0 / double(lSize))) + 10);
        QCoreApplication::processEvents();
        // A socket error or abort() may have ended the upload meanwhile.
        if (!m_bRunning)
            return false;
    }
    if (m_lBytesSent != quint64(lSize))
        return stopWithError(tr("The file %1 changed while it was sent: %2 bytes instead of %3.")
                                 .arg(m_sLocalFile)
                                 .arg(m_lBytesSent)
                                 .arg(lSize));
    if (!confirmDataEnd(lSize))
        return false;
    m_bDataWritten = true;
    m_dSeconds = double((CClock::nowNs() - lStartNs) / 1000000) / 1000.0;
    return true;
}

bool FtpClient::confirmDataEnd(qint64 lSize)
{
    // The end of the file is a half-close: the server reads up to it and then
    // ends its side. A server that closes with bytes unread resets the
    // connection instead, even when every byte had left this side. Its end is
    // no proof that it read them: one may half-close first.
    const QString sShort = dataEndedEarly();
    const int iSocket = int(m_pDataSocket->socketDescriptor());
    if (m_pDataSocket->state() != QAbstractSocket::ConnectedState || iSocket < 0 || ::shutdown(iSocket, SHUT_WR) != 0)
        return stopWithError(sShort);
    int iError = 0;
    const bool bEnded = waitOnClock(
        [&] {
            char acScratch[4096];
            for (;;) {
                const ssize_t iRead = ::recv(iSocket, acScratch, sizeof(acScratch), MSG_DONTWAIT);
                if (iRead > 0)
                    continue; // nothing is expected here; dropped
                if (iRead < 0 && errno == EINTR)
                    continue;
                if (iRead < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    iError = errno;
                return iRead >= 0 || iError != 0;
            }
        },
        [iSocket](int iMs) {
            pollfd cPoll { iSocket, POLLIN, 0 };
            ::poll(&cPoll, 1, iMs);
        });
    if (!bEnded)
        return stopWithError(tr("The FTP server did not end the data connection within %1 s after the %2 bytes of %3.")
                                 .arg(s_iWaitMs / 1000)
                                 .arg(lSize)
                                 .arg(m_sLocalFile));
    if (iError != 0)
        return stopWithError(sShort + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(iError))));
    // Bytes the server's system never acknowledged were lost for certain; the
    // acknowledged ones may still lie unread there, which only SIZE tells.
    int iUnconfirmed = 0;
    if (::ioctl(iSocket, SIOCOUTQ, &iUnconfirmed) == 0 && iUnconfirmed > 1)
        return stopWithError(sShort + tr(" (%1 bytes unconfirmed)").arg(iUnconfirmed));
    m_pDataSocket->abort();
    return true;
}

QString FtpClient::dataEndedEarly() const
{
    return tr("The FTP server ended the data connection before it took the %1 bytes of %2.")
        .arg(QFileInfo(m_sLocalFile).size())
        .arg(m_sLocalFile);
}

bool FtpClient::abort(const QString& sReason)
{
    Tracer::Error(sReason);
    closeConnections();
    finish(false);
    return false;
}

bool FtpClient::stopWithError(const QString& sText)
{
    logAt(__LINE__, __func__, ftpTextWithout(sText, m_sPassword));
    closeConnections();
    finish(false);
    return false;
}

void FtpClient::displayError(QAbstractSocket::SocketError eError)
{
    // A failure may be reported more than once; the first one ended the upload.
    if (!m_bRunning)
        return;
    // A blocking wait's slice ran out: the wait itself decides and says why.
    if (eError == QAbstractSocket::SocketTimeoutError)
        return;
    const auto* pSocket = qobject_cast<const QTcpSocket*>(sender());
    switch (eError) {
    case QAbstractSocket::RemoteHostClosedError:
        if (pSocket == m_pDataSocket)
            logAt(__LINE__, __func__, dataEndedEarly());
        else
            logAt(__LINE__, __func__, tr("The FTP server closed the control connection."));
        break;
    case QAbstractSocket::ConnectionRefusedError:
        logAt(__LINE__, __func__, tr("The connection was refused by the peer."));
        break;
    case QAbstractSocket::HostNotFoundError:
        logAt(__LINE__, __func__, tr("The host was not found. Please check the host name and port settings."));
        break;
    default:
        logAt(__LINE__, __func__,
              tr("The following error occurred: ") + (pSocket ? pSocket : m_pControlSocket)->errorString());
        break;
    }
    finish(false);
}

void FtpClient::finish(bool bSuccess)
{
    if (!m_bRunning)
        return;
    // The result is in place before a caller in another thread sees the end.
    m_bSuccess = bSuccess;
    m_bRunning = false;
    emit transferComplete();
}

void FtpClient::closeConnections()
{
    m_pControlSocket->abort();
    m_pDataSocket->abort();
}
