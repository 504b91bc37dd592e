#pragma once

#include "CFtpReplyEnd.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpSocket>

// Asks an FTP server for the size of one file over a control connection of
// its own, without a proxy: the login, TYPE I, SIZE and QUIT. Qt's FTP
// backend reads the size "213 N bytes" as 0; this query reads "213 N" and
// "213 N bytes" (FtpSizeReply.h). Commands go out in UTF-8, as Qt's backend
// sends its own, so that SIZE names the file that the put stored. The owner
// bounds the wait.
class CFtpSizeQuery : public QObject
{
    Q_OBJECT

public:
    explicit CFtpSizeQuery(QObject* pParent = nullptr);

    // Call once; the answer follows with sizeTold() or failed().
    void start(const QHostAddress& cHost, quint16 iPort, const QString& sUser, const QString& sPassword,
               const QString& sPath);

    // The most a reply line may hold.
    static constexpr int s_iMaxLineBytes = 64 * 1024;

signals:
    // One of the two, once.
    void sizeTold(qint64 lSize);
    void failed(const QString& sReason);

private:
    void readReplies();
    // The last line of a reply, with its code.
    void takeReply(int iCode, const QString& sLine);
    void send(const QString& sVerb, const QString& sArgument);
    void fail(const QString& sReason);
    void slotSocketError();
    void slotDisconnected();

    enum class EStep { Idle, Greeting, User, Password, Type, Size, Done };

    QTcpSocket m_cSocket;
    EStep m_eStep = EStep::Idle;
    QHostAddress m_cHost;
    quint16 m_iPort = 0;
    QString m_sUser;
    QString m_sPassword;
    QString m_sPath;
    QByteArray m_cBuffer;
    CFtpReplyEnd m_cReplyEnd;
};
