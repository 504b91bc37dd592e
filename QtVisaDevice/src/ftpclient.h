#pragma once

#include "CFtpReplyEnd.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class QTcpSocket;

// Sends one local file to an instrument's FTP server: login, passive mode,
// STOR into m_sRemoteDir under m_sRemoteFile, QUIT.
//
// The caller sets the six strings, invokes the slot "upload" by name in the
// client's thread, waits while m_bRunning is set (transferComplete() wakes it),
// may call abort() on a user break, invokes "concludeUpload" and reads
// m_bSuccess. The client waits for no reply with a time-out of its own.
//
// Success needs the whole sequence: the file sent in image type, the data
// connection half-closed after its last byte and then ended by the server
// (within 30 s of the program clock), a 226 after that, the answer to SIZE
// naming the file's size, then the 221 of QUIT. A server that tells no size
// has not confirmed the file and fails the upload. A 226 or 221 out of that
// order fails it too, as does a reply of more than 64 KB without a line end.
// Every failure is logged with its reason.
//
// The control port is the setting "VISA/ftp.port" of the settings file
// (default 21). The data connection goes to the control connection's peer,
// on the port that the passive-mode reply names.
class FtpClient : public QObject
{
    Q_OBJECT

public:
    FtpClient();
    ~FtpClient() override;

    // Ends a running upload as failed; logs sReason as an error.
    bool abort(const QString& sReason);

    // Set by the caller before each upload.
    QString m_sRemoteDir;
    QString m_sHost;
    QString m_sLocalFile;
    QString m_sRemoteFile;
    QString m_sUser;
    QString m_sPassword;

    // Read by the caller, also from another thread while the upload runs.
    std::atomic<bool> m_bRunning { false };
    std::atomic<int> m_iPercent { 0 };
    std::atomic<bool> m_bSuccess { true };
    // Valid once m_bRunning has turned false after a transfer.
    double m_dSeconds = 0.0;
    quint64 m_lBytesSent = 0;

signals:
    // The upload ended, successfully or not; emitted once per upload.
    void transferComplete();

private slots:
    void readFromServer();
    bool prepareTransfer(const QString& ftpResponse);
    bool transferFile();
    void upload();
    void concludeUpload() {}
    void displayError(QAbstractSocket::SocketError eError);

private:
    // Logs sText with its place in the source, closes both connections and
    // ends the upload as failed.
    bool stopWithError(const QString& sText);
    // Takes one line of a reply; handles the reply once its last line has come.
    void takeLine(const QString& sLine);
    void handleReply(const QString& sLine);
    // Half-closes the data connection after the file's lSize bytes and waits for
    // the server's end of it; false, logged, unless it ended cleanly.
    bool confirmDataEnd(qint64 lSize);
    QString dataEndedEarly() const;
    // The reply to SIZE after the 226: fails the upload unless it names the file's size.
    void takeStoredSize(int iCode, const QString& sLine);
    // Clears the running flag, sets the result and emits transferComplete(),
    // once per upload: later calls find the upload ended and do nothing.
    void finish(bool bSuccess);
    void closeConnections();

    QTcpSocket* m_pControlSocket;
    QTcpSocket* m_pDataSocket;
    // Reply text received but not yet ended by a line end; at most 64 KB.
    QByteArray m_cReplyBuffer;
    CFtpReplyEnd m_cReplyEnd;
    // The steps of the upload that a 226 and a 221 must follow: STOR sent,
    // every byte of the file taken by the server, the 226 taken.
    bool m_bStorSent = false;
    bool m_bDataWritten = false;
    bool m_bStored = false;
    // SIZE was sent after the 226; the next reply answers it.
    bool m_bSizeAsked = false;
};
