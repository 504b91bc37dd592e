/*
 * Uploads one local file by FTP through Qt's network access manager and reports success only when
 * the server names the same size afterwards. upload() checks the settings and starts the put
 * through a CFtpDataGate; slotFinished() compares the bytes reported sent, and checkStoredSize()
 * then has a CFtpSizeQuery ask for the stored size. Once a put has started, its errors, refusals,
 * timeouts and final answer lead to endTransfer(), which sets m_bEnded against later signals and
 * emits transferComplete(). Reply and gate outlive that signal until releaseReply().
 */
#include "QFtpUploader.h"

#include "CClock.h"
#include "CFtpDataGate.h"
#include "CFtpSizeQuery.h"
#include "FtpCommandText.h"
#include "Tracer.h"
#include "VisaSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace {

const char* const s_pszDefaultLogin = "gadgetlane";

void debugLine(const QString& sText)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(sText);
}

// A host name or address that a URL takes as it stands.
bool isPlainHost(const QString& sHost)
{
    // These characters split or end the host part of a URL: "a@b" would be read as user a at host
    // b. An empty name passes here, so upload() tests for it first.
    for (const QChar cChar : sHost) {
        if (cChar.isSpace() || cChar.category() == QChar::Other_Control || cChar == '/' || cChar == '@' || cChar == '?'
            || cChar == '#')
            return false;
    }
    return true;
}

} // namespace

QFtpUploader::QFtpUploader(QNetworkAccessManager* pManager, QObject* pParent)
    : QObject(pParent)
    , m_sPath(QStringLiteral("/share"))
    , m_cProxy(QNetworkProxy::DefaultProxy)
    , m_pManager(pManager)
{
    CVisaSettings cSettings;
    m_sUser = cSettings.value(QStringLiteral("ftp.user"), QLatin1String(s_pszDefaultLogin)).toString();
    m_sPassword = cSettings.value(QStringLiteral("ftp.password"), QLatin1String(s_pszDefaultLogin)).toString();
    bool bPort = false;
    const uint iPort = cSettings.value(QStringLiteral("ftp.port"), 21).toUInt(&bPort);
    // 70000 converts but is no TCP port; then, as with 0 or text that is no number, m_iPort keeps
    // its initial value.
    if (bPort && iPort > 0 && iPort <= 65535)
        m_iPort = quint16(iPort);
    else
        Tracer::Error(tr("The setting VISA/ftp.port is no TCP port: port 21 is used."));
    if (m_pManager)
        connect(m_pManager, &QNetworkAccessManager::finished, this, &QFtpUploader::slotFinished);
    // The timer only polls; the deadline itself is kept in CClock time. At least 1 ms, since a
    // small scale could truncate to 0, and a timer of 0 ms fires on each pass of the event loop.
    m_cPeerWait.setInterval(qMax(1, int(s_iPollMs * CClock::scale())));
    connect(&m_cPeerWait, &QTimer::timeout, this, &QFtpUploader::checkPeerWait);
}

QFtpUploader::~QFtpUploader()
{
    releaseReply();
}

// Returns true once the put is scheduled; its outcome follows with transferComplete(). The checks
// before that end the call without the signal.
bool QFtpUploader::upload()
{
    // The gate watches the sockets through a filter on the application, which Qt calls only for
    // objects of the main thread.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return Tracer::Error(tr("FTP transfer must be running in main thread."));
    if (!m_pManager)
        return false;
    m_bSuccess = false;
    m_dDuration = 0.0;
    m_lFileSize = 0;
    m_bBusy = false;
    m_iProgress = 0;
    if (m_sHost.isEmpty())
        return Tracer::Error(tr("Empty host name."));
    if (!isPlainHost(m_sHost))
        return Tracer::Error(tr("Invalid host name '%1'.").arg(m_sHost));
    if (m_sPath.isEmpty())
        return Tracer::Error(tr("Empty FTP path name."));
    // Qt's backend sends these as they stand.
    const QString sTextFault = ftpCommandTextsFault(m_sUser, m_sPassword, m_sPath, m_sRemoteFile);
    if (!sTextFault.isEmpty())
        return Tracer::Error(sTextFault);
    // The yardstick for both later checks, in slotFinished() and slotStoredSize(). QFileInfo gives
    // 0 for a missing file too, so that case also ends here.
    m_lFileSize = QFileInfo(m_sLocalFile).size();
    if (m_lFileSize == 0)
        return Tracer::Error(tr("Local file has zero size."));
    // setFileName() needs a closed file, and an earlier put may have left this one open.
    m_cFile.close();
    m_cFile.setFileName(m_sLocalFile);
    if (!m_cFile.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Cannot open local file %1 for read.").arg(m_sLocalFile));
    m_pManager->setProxy(m_cProxy);

    QString sName = m_sRemoteFile;
    // The path is joined with a slash below: "/a.wv" in "/share" becomes "/share/a.wv", not
    // "/share//a.wv". Only one leading separator is removed.
    if (sName.startsWith('/') || sName.startsWith('\\'))
        sName.remove(0, 1);
    QUrl cUrl;
    cUrl.setScheme(QStringLiteral("ftp"));
    cUrl.setHost(m_sHost);
    cUrl.setPort(m_iPort);
    // DecodedMode takes the text literally: "%20" in a file name stays these three characters and
    // does not become a space.
    cUrl.setPath(m_sPath + QLatin1Char('/') + sName, QUrl::DecodedMode);
    cUrl.setUserName(m_sUser, QUrl::DecodedMode);
    cUrl.setPassword(m_sPassword, QUrl::DecodedMode);
    if (!cUrl.isValid()) {
        m_cFile.close();
        return Tracer::Error(tr("Invalid FTP address for host '%1' and file '%2'.").arg(m_sHost, sName));
    }
    debugLine(QStringLiteral("URL: ") + cUrl.toString(QUrl::RemovePassword));

    // An earlier put still running is dropped here without a transferComplete() of its own.
    releaseReply();
    // A new connection, whose sockets the gate sees made.
    m_pManager->clearAccessCache();
    m_cUrl = cUrl;
    // put() does not take ownership of its device, so releaseReply() has to delete the gate.
    m_pGate = new CFtpDataGate(&m_cFile);
    connect(m_pGate, &CFtpDataGate::refused, this, &QFtpUploader::slotGateRefused);
    m_pReply = m_pManager->put(QNetworkRequest(cUrl), m_pGate);
    if (!m_pReply) {
        releaseReply();
        m_cFile.close();
        return Tracer::Error(tr("Cannot schedule network request."));
    }
    // From here on the slots act on signals again; until now the mark of an earlier transfer held
    // them off.
    m_bEnded = false;
    m_lSent = 0;
    renewPeerWait();
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &QFtpUploader::slotError);
    connect(m_pReply, &QNetworkReply::metaDataChanged, this, &QFtpUploader::slotMetaDataChanged);
    connect(m_pReply, &QNetworkReply::uploadProgress, this, &QFtpUploader::uploadProgress);
    m_cTimer.start();
    m_bBusy = true;
    return true;
}

// Unlike closeDown(), also empties the manager's connection cache. Without a reply nothing
// happens, and the cache stays as it is.
void QFtpUploader::concludeUpload()
{
    if (!m_pReply)
        return;
    releaseReply();
    if (m_pManager)
        m_pManager->clearAccessCache();
}

void QFtpUploader::closeDown()
{
    releaseReply();
}

// Disconnects each object before giving it up, so that a late signal cannot be taken for one of
// the next transfer. May be called at any time, as null pointers are skipped.
void QFtpUploader::releaseReply()
{
    releaseSizeQuery();
    m_cPeerWait.stop();
    if (m_pReply) {
        disconnect(m_pReply, nullptr, this, nullptr);
        m_pReply->deleteLater();
        m_pReply = nullptr;
    }
    // After the reply, which reads it up to its end.
    if (m_pGate) {
        disconnect(m_pGate, nullptr, this, nullptr);
        // Deferred deletions run in the order they were requested, so the reply is gone before its
        // device.
        m_pGate->deleteLater();
        m_pGate = nullptr;
    }
}

void QFtpUploader::uploadProgress(qint64 lDone, qint64 lTotal)
{
    // Qt gives a total of -1 when it is unknown, which counts as 0 percent. Fractions are cut off:
    // 2 of 3 bytes give 66.
    m_iProgress = lTotal < 1 ? 0 : int(double(lDone) * 100.0 / double(lTotal));
    // Only growth extends the deadline. A repeated report of the same count does not, so a stalled
    // put still times out.
    if (lDone > m_lSent) {
        m_lSent = lDone;
        renewPeerWait();
    }
}

void QFtpUploader::slotMetaDataChanged()
{
    debugLine(QStringLiteral("QFtpUploader::slotMetaDataChanged()"));
    // Late metadata must not mark an ended transfer as busy again.
    if (m_bEnded)
        return;
    m_bBusy = true;
    renewPeerWait();
}

void QFtpUploader::slotFinished(QNetworkReply* pReply)
{
    // The manager signals the end of each of its replies, not just of this one. After slotError()
    // or abortPut() the outcome is already told, and with a size query under way this end has
    // already been handled.
    if (!m_pReply || pReply != m_pReply || m_bEnded || m_pSizeQuery)
        return;
    debugLine(QStringLiteral("QFtpUploader::slotFinished()"));
    if (m_pReply->error() != QNetworkReply::NoError) {
        endTransfer(false);
        return;
    }
    // An end without an error is not enough; the progress reports must also have reached the full
    // file size.
    if (m_lSent != m_lFileSize) {
        Tracer::Error(tr("The FTP transfer of %1 to %2 ended with %3 of its %4 bytes reported sent.")
                          .arg(m_sLocalFile, m_cUrl.path())
                          .arg(m_lSent)
                          .arg(m_lFileSize));
        endTransfer(false);
        return;
    }
    checkStoredSize();
}

// Reply and gate stay alive during the query, since the gate holds the address and port to ask.
void QFtpUploader::checkStoredSize()
{
    m_pSizeQuery = new CFtpSizeQuery(this);
    m_bSizeAsked = false;
    connect(m_pSizeQuery, &CFtpSizeQuery::sizeTold, this, &QFtpUploader::slotStoredSize);
    connect(m_pSizeQuery, &CFtpSizeQuery::failed, this, &QFtpUploader::slotSizeFailed);
    // The new waiting time also covers the wait for the control connection to end.
    renewPeerWait();
    // The put's connection waits in the manager's cache. For servers that
    // take one session at a time, it is ended first and the query logs in
    // after its end.
    connect(m_pGate, &CFtpDataGate::controlEnded, this, &QFtpUploader::startSizeQuery);
    m_pManager->clearAccessCache();
    // If the connection is already closed, no later signal may come to start the query, so it is
    // started here. Otherwise controlEnded() starts it.
    if (!m_pGate->controlOpen())
        startSizeQuery();
}

void QFtpUploader::startSizeQuery()
{
    // The gate emits controlEnded() for both the disconnect and the destruction of the socket, so
    // this can be reached repeatedly, while start() may be called only once.
    if (!m_pSizeQuery || m_bSizeAsked)
        return;
    m_bSizeAsked = true;
    // Asks the very address that the put's control connection had, as the host name could resolve
    // to another one. path() returns the decoded path, as upload() composed it.
    m_pSizeQuery->start(m_pGate->controlPeer(), m_pGate->controlPort(), m_sUser, m_sPassword, m_cUrl.path());
}

void QFtpUploader::slotSizeFailed(const QString& sReason)
{
    releaseSizeQuery();
    Tracer::Error(tr("The FTP server did not tell the size of %1 after the transfer: %2.").arg(m_cUrl.path(), sReason));
    endTransfer(false);
}

void QFtpUploader::renewPeerWait()
{
    // Widened before the multiplication: 3000 ms are 3,000,000,000 ns, more than a signed 32-bit
    // int holds.
    m_uPeerDeadlineNs = CClock::nowNs() + quint64(s_iPeerWaitMs) * 1000000u;
    m_cPeerWait.start();
}

void QFtpUploader::checkPeerWait()
{
    // endTransfer() leaves the timer running; it is stopped here at the next poll.
    if (m_bEnded || (!m_pReply && !m_pSizeQuery)) {
        m_cPeerWait.stop();
        return;
    }
    // The deadline is tested only at polls, so a timeout is noticed up to about one interval late.
    if (CClock::nowNs() < m_uPeerDeadlineNs)
        return;
    // Tested before the put, because m_pReply is still set during the query. The put has finished
    // by then and needs no abort.
    if (m_pSizeQuery) {
        Tracer::Error(tr("The FTP server did not tell the size of %1 within %2 s after the transfer.")
                          .arg(m_cUrl.path())
                          .arg(s_iPeerWaitMs / 1000));
        releaseSizeQuery();
        endTransfer(false);
        return;
    }
    abortPut(tr("The FTP transfer of %1 to %2 made no progress for %3 s, with %4 of its %5 bytes reported sent.")
                 .arg(m_sLocalFile, m_cUrl.path())
                 .arg(s_iPeerWaitMs / 1000)
                 .arg(m_lSent)
                 .arg(m_lFileSize));
}

void QFtpUploader::slotGateRefused(const QString& sReason)
{
    // The gate queues its signal, so the transfer may have ended in another way before it arrives.
    if (!m_pReply || m_bEnded)
        return;
    abortPut(sReason);
}

// The transfer is ended before the reply is aborted. abort() makes the reply signal an error and
// its end, which slotError() and slotFinished() then ignore because m_bEnded is set; in the
// reverse order the transfer would be reported complete twice.
void QFtpUploader::abortPut(const QString& sReason)
{
    Tracer::Error(sReason);
    endTransfer(false);
    m_pReply->abort();
}

void QFtpUploader::slotStoredSize(qint64 lStored)
{
    // Released first, so that no query is pending when transferComplete() is emitted.
    releaseSizeQuery();
    // Only the sizes are compared, not the contents.
    if (lStored != m_lFileSize) {
        Tracer::Error(tr("The FTP server holds %1 bytes of %2 after the transfer; the file has %3.")
                          .arg(lStored)
                          .arg(m_cUrl.path())
                          .arg(m_lFileSize));
        endTransfer(false);
        return;
    }
    endTransfer(true);
}

void QFtpUploader::releaseSizeQuery()
{
    if (!m_pSizeQuery)
        return;
    disconnect(m_pSizeQuery, nullptr, this, nullptr);
    // This can run inside the query's own sizeTold() or failed() signal, so the object must
    // outlive the call.
    m_pSizeQuery->deleteLater();
    m_pSizeQuery = nullptr;
}

void QFtpUploader::slotError(QNetworkReply::NetworkError eError)
{
    if (!m_pReply || sender() != m_pReply || m_bEnded)
        return;
    debugLine(QStringLiteral("QFtpUploader::slotError()"));
    Tracer::Error(tr("QNetworkReply returned the following error:"));
    Tracer::Error(errorText(eError));
    endTransfer(false);
}

// Settles the whole result before the signal, so that receivers find it final. The duration runs
// from the start of the put and includes the size query; 1500 ms give 1.5 s.
void QFtpUploader::endTransfer(bool bSuccess)
{
    m_bEnded = true;
    m_cFile.close();
    m_bBusy = false;
    m_dDuration = double(m_cTimer.elapsed()) / 1000.0;
    m_bSuccess = bSuccess;
    emit transferComplete();
}

QString QFtpUploader::errorText(QNetworkReply::NetworkError eError)
{
    switch (eError) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("Connection Refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("Remote Host Closed");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("Host Not Found");
    case QNetworkReply::TimeoutError: return QStringLiteral("Timeout Error");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("Operation Canceled");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("SSL Handshake Failed");
    case QNetworkReply::TemporaryNetworkFailureError: return QStringLiteral("Temporary Network Failure");
    case QNetworkReply::UnknownNetworkError: return QStringLiteral("Unknown Network");
    case QNetworkReply::ProxyConnectionRefusedError: return QStringLiteral("Proxy Connection Refused");
    case QNetworkReply::ProxyConnectionClosedError: return QStringLiteral("Proxy Connection Closed");
    case QNetworkReply::ProxyNotFoundError: return QStringLiteral("Proxy Not Found");
    case QNetworkReply::ProxyTimeoutError: return QStringLiteral("Proxy Timeout");
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("Proxy Authentication Required");
    case QNetworkReply::UnknownProxyError: return QStringLiteral("Unknown Proxy");
    case QNetworkReply::ContentAccessDenied: return QStringLiteral("Content Access Denied");
    case QNetworkReply::ContentOperationNotPermittedError: return QStringLiteral("Content Operation Not Permitted");
    case QNetworkReply::ContentNotFoundError: return QStringLiteral("Content Not Found");
    case QNetworkReply::AuthenticationRequiredError: return QStringLiteral("Authentication Required");
    case QNetworkReply::ContentReSendError: return QStringLiteral("Content Re Send");
    case QNetworkReply::UnknownContentError: return QStringLiteral("Unknown Content");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("Protocol Unknown");
    case QNetworkReply::ProtocolInvalidOperationError: return QStringLiteral("Protocol Invalid Operation");
    case QNetworkReply::ProtocolFailure: return QStringLiteral("Protocol Failure");
    // Codes without a text of their own show their number: InternalServerError gives "Code: 401".
    default: return QStringLiteral("Code: %1").arg(int(eError));
    }
}
