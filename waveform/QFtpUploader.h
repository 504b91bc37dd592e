#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class CFtpDataGate;
class CFtpSizeQuery;
class QNetworkAccessManager;

// Sends one local file by an FTP put into a folder of a remote device, through
// a network access manager of its owner that carries this uploader's
// transfers only.
//
// The owner sets the settings, calls upload() in the application's main
// thread, waits for transferComplete() (once per transfer), reads m_bSuccess
// and m_dDuration and calls concludeUpload(). The login and the control port
// come from the settings "VISA/ftp.user", "VISA/ftp.password" and
// "VISA/ftp.port" (default 21).
//
// A put that the manager reports done counts only once every byte of the file
// went out and the server confirms the whole file: the size that a SIZE of
// its own finds (CFtpSizeQuery, on a new control connection to the same peer)
// must be the file's. A server that tells no size has not confirmed it. The
// data goes only to the control connection's peer (CFtpDataGate). Each wait on
// the server ends after s_iPeerWaitMs of the program clock without progress.
//
// Qt's FTP backend ends a put whose HELP is refused (500, 502) without
// sending the file and without an error; such a put fails here for its bytes
// not sent.
class QFtpUploader : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 s_iPeerWaitMs = 30000;
    // How often the waits are looked at on the program clock.
    static constexpr int s_iPollMs = 100;

    QFtpUploader(QNetworkAccessManager* pManager, QObject* pParent = nullptr);
    ~QFtpUploader() override;

    // True when the put is scheduled; false, logged, when nothing was started.
    bool upload();

    // The text logged for a network error of the reply.
    static QString errorText(QNetworkReply::NetworkError eError);

    bool m_bBusy = false;
    QString m_sLocalFile;
    QString m_sHost;
    QString m_sPath;
    QString m_sRemoteFile;
    QString m_sUser;
    QString m_sPassword;
    QNetworkProxy m_cProxy;
    quint16 m_iPort = 21;
    double m_dDuration = 0.0;
    bool m_bSuccess = true;
    qint64 m_lFileSize = 0;
    int m_iProgress = 0;

signals:
    void transferComplete();

public slots:
    void concludeUpload();
    void closeDown();
    void uploadProgress(qint64 lDone, qint64 lTotal);
    void slotMetaDataChanged();
    void slotFinished(QNetworkReply* pReply);
    void slotError(QNetworkReply::NetworkError eError);

private:
    // Ends the current transfer once: later reports of the same reply are ignored.
    void endTransfer(bool bSuccess);
    // Logs sReason, ends the put as failed and then stops its reply, whose
    // error is then not reported again.
    void abortPut(const QString& sReason);
    // After the put: asks for the stored file's size, which slotStoredSize() takes.
    void checkStoredSize();
    void startSizeQuery();
    void slotStoredSize(qint64 lStored);
    void slotSizeFailed(const QString& sReason);
    // Moves the end of the wait on the server to s_iPeerWaitMs from now.
    void renewPeerWait();
    void checkPeerWait();
    void slotGateRefused(const QString& sReason);
    void releaseSizeQuery();
    // Detaches the current reply and lets it go at the next event-loop pass.
    void releaseReply();

    QNetworkAccessManager* m_pManager;
    QNetworkReply* m_pReply = nullptr;
    // The query for the stored size after a put reported done.
    CFtpSizeQuery* m_pSizeQuery = nullptr;
    bool m_bSizeAsked = false;
    // The upload device of the current put, released with its reply.
    CFtpDataGate* m_pGate = nullptr;
    // The most the manager reported sent of the current put.
    qint64 m_lSent = 0;
    quint64 m_uPeerDeadlineNs = 0;
    QTimer m_cPeerWait;
    QUrl m_cUrl;
    bool m_bEnded = false;
    QFile m_cFile;
    QElapsedTimer m_cTimer;
};
