/*
 * Holds a short FTP dialogue that yields the size of one file, driven by the replies as they
 * arrive. readReplies() cuts the incoming bytes into lines and hands the last line of each reply
 * to takeReply(), which judges it by m_eStep and sends the next command. EStep::Done is the common
 * stop mark: it is set before the socket is closed and a result is emitted, so that later bytes,
 * errors and the disconnect are ignored.
 */
#include "CFtpSizeQuery.h"

#include "FtpCommandText.h"
#include "FtpSizeReply.h"

#include <QNetworkProxy>

CFtpSizeQuery::CFtpSizeQuery(QObject* pParent)
    : QObject(pParent)
{
    // Otherwise the socket would follow the application's default proxy.
    m_cSocket.setProxy(QNetworkProxy::NoProxy);
    connect(&m_cSocket, &QTcpSocket::readyRead, this, &CFtpSizeQuery::readReplies);
    connect(&m_cSocket, &QTcpSocket::errorOccurred, this, &CFtpSizeQuery::slotSocketError);
    connect(&m_cSocket, &QTcpSocket::disconnected, this, &CFtpSizeQuery::slotDisconnected);
}

void CFtpSizeQuery::start(const QHostAddress& cHost, quint16 iPort, const QString& sUser, const QString& sPassword,
                          const QString& sPath)
{
    m_cHost = cHost;
    m_iPort = iPort;
    m_sUser = sUser;
    m_sPassword = sPassword;
    m_sPath = sPath;
    // In Idle, takeReply() would drop the server's greeting.
    m_eStep = EStep::Greeting;
    m_cSocket.connectToHost(cHost, iPort);
}

void CFtpSizeQuery::readReplies()
{
    while (m_eStep != EStep::Done && m_cSocket.bytesAvailable() > 0) {
        // At most 64 KB are added to a rest of at most 64 KB, so the buffer stays within 128 KB.
        // The limit is tested after the complete lines are taken out, when only the start of one
        // line is left.
        m_cBuffer += m_cSocket.read(s_iMaxLineBytes);
        int iEnd = 0;
        while (m_eStep != EStep::Done && (iEnd = m_cBuffer.indexOf('\n')) >= 0) {
            QByteArray cLine = m_cBuffer.left(iEnd);
            m_cBuffer.remove(0, iEnd + 1);
            if (cLine.endsWith('\r'))
                cLine.chop(1);
            const QString sLine = QString::fromLatin1(cLine);
            if (!m_cReplyEnd.endsReply(sLine))
                continue;
            bool bNumber = false;
            const int iCode = sLine.left(3).toInt(&bNumber);
            // Code 0 stands for a line without a number; the greeting, login and TYPE steps accept
            // no such code, so it ends the query there.
            takeReply(bNumber ? iCode : 0, sLine);
        }
        if (m_cBuffer.size() > s_iMaxLineBytes)
            fail(tr("it sent more than %1 KB without a line end").arg(s_iMaxLineBytes / 1024));
    }
}

void CFtpSizeQuery::takeReply(int iCode, const QString& sLine)
{
    // A preliminary reply; the answer follows.
    if (iCode >= 100 && iCode < 200)
        return;
    switch (m_eStep) {
    case EStep::Greeting:
        // Any 2xx code passes: 220 / 100 is 2, while 421 / 100 is 4 and fails.
        if (iCode / 100 != 2)
            return fail(tr("it greeted with '%1'").arg(sLine));
        m_eStep = EStep::User;
        return send(QStringLiteral("USER"), m_sUser);
    case EStep::User:
        if (iCode == 331) {
            m_eStep = EStep::Password;
            return send(QStringLiteral("PASS"), m_sPassword);
        }
        if (iCode != 230)
            return fail(tr("it answered USER with '%1'").arg(sLine));
        // With 230 the user is logged in without a password, so PASS is skipped. Leaving the
        // switch sends TYPE I, as after an accepted PASS.
        break;
    case EStep::Password:
        if (iCode / 100 != 2)
            return fail(tr("it answered PASS with '%1'").arg(sLine));
        break;
    case EStep::Type:
        if (iCode / 100 != 2)
            return fail(tr("it answered TYPE I with '%1'").arg(sLine));
        m_eStep = EStep::Size;
        return send(QStringLiteral("SIZE"), m_sPath);
    case EStep::Size: {
        qint64 lSize = 0;
        if (!ftpSizeOfReply(sLine, &lSize))
            return fail(tr("it answered SIZE with '%1'").arg(sLine));
        m_eStep = EStep::Done;
        m_cSocket.write("QUIT\r\n");
        // Closes only after the pending QUIT is written; its reply is not awaited.
        m_cSocket.disconnectFromHost();
        emit sizeTold(lSize);
        return;
    }
    case EStep::Idle:
    case EStep::Done:
        return;
    }
    // Servers tell sizes in binary mode only, the mode of the put.
    m_eStep = EStep::Type;
    send(QStringLiteral("TYPE"), QStringLiteral("I"));
}

void CFtpSizeQuery::send(const QString& sVerb, const QString& sArgument)
{
    // After a line end, the rest of the argument would reach the server as a command of its own.
    if (!isFtpCommandText(sArgument))
        return fail(tr("the argument of %1 holds a line end or NUL, which an FTP command cannot carry").arg(sVerb));
    m_cSocket.write((sVerb + QLatin1Char(' ') + sArgument + QLatin1String("\r\n")).toUtf8());
}

void CFtpSizeQuery::fail(const QString& sReason)
{
    // Set before abort(), whose disconnected() signal would otherwise bring slotDisconnected() to
    // fail a second time.
    m_eStep = EStep::Done;
    m_cSocket.abort();
    // A server's reply may repeat the password.
    emit failed(ftpTextWithout(sReason, m_sPassword));
}

void CFtpSizeQuery::slotSocketError()
{
    if (m_eStep == EStep::Done)
        return;
    fail(tr("the connection to %1 port %2 failed: %3").arg(m_cHost.toString()).arg(m_iPort).arg(m_cSocket.errorString()));
}

void CFtpSizeQuery::slotDisconnected()
{
    if (m_eStep != EStep::Done)
        fail(tr("it closed the connection"));
}
