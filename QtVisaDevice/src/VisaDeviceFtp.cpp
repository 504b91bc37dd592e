// Large uploads through the FTP client that every VisaDevice shares.
#include "VisaDevice.h"

#include "CClock.h"
#include "Tracer.h"
#include "ftpclient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace {

const int s_iLoopTickMs = 200;
const int s_iPollMs = 500;
const int s_iClosingPauseMs = 500;
// A transfer whose progress stands still this long is given up.
const qint64 s_iStallLimitNs = 60LL * 1000 * 1000 * 1000;

// Runs fCall in the client's thread: at once when that is this thread, else
// through its event loop, returning once it has run.
bool runInClientThread(FtpClient* pClient, const std::function<void()>& fCall)
{
    // A blocking queued call into the own thread would wait for itself forever, hence the direct
    // call.
    if (pClient->thread() == QThread::currentThread()) {
        fCall();
        return true;
    }
    return QMetaObject::invokeMethod(pClient, fCall, Qt::BlockingQueuedConnection);
}

bool invokeByName(FtpClient* pClient, const char* pszSlot)
{
    const Qt::ConnectionType eType =
        pClient->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection;
    return QMetaObject::invokeMethod(pClient, pszSlot, eType);
}

} // namespace

QString VisaDevice::relativeRemoteName(const QString& sRemotePath, const QStringList& pszRoots)
{
    // The first root that fits wins, and one leading separator is dropped: with the root "/share",
    // "/share/wave/a.bin" becomes "wave/a.bin". A path under none of the roots comes back whole.
    for (const QString& sRoot : pszRoots) {
        if (sRoot.isEmpty() || !sRemotePath.startsWith(sRoot))
            continue;
        QString sName = sRemotePath.mid(sRoot.size());
        if (sName.startsWith('/') || sName.startsWith('\\'))
            sName.remove(0, 1);
        return sName;
    }
    return sRemotePath;
}

qint64 VisaDevice::ftpRateKb(quint64 lBytes, double dSeconds)
{
    // Example: 3072000 bytes in 1.5 s are 2048000 bytes per second, which gives 2000. Fractions
    // are cut off, and dSeconds must not be 0.
    return qint64(double(lBytes) / dSeconds) / 1024;
}

bool VisaDevice::uploadBinaryFileFtp(const QString& sLocalPath, const QString& sRemotePath)
{
    // The client is shared: a second upload meanwhile would end the first one
    // unseen and take over its result.
    static std::atomic<bool> s_bUploading { false };
    // exchange() tests and sets in one step, so of two threads arriving together only one goes on.
    if (s_bUploading.exchange(true))
        return Tracer::Error(tr("Another FTP upload is running; %1 is not sent.").arg(sLocalPath));
    // Made only after the flag is won: a refused call must not release the upload that is running.
    const auto cRelease = qScopeGuard([] { s_bUploading = false; });
    FtpClient* pClient = s_pcFTPUpload;
    const QString sRemoteName = relativeRemoteName(sRemotePath, getInstrPaths());
    Tracer::Info(tr("Using FTP transfer to ftp://%1/share/%2").arg(m_sHostName, sRemoteName));
    const QString sShare = getFtpPath();
    const QString sHost = m_sHostName;
    const QString sUser = m_sFtpUser;
    const QString sPassword = m_sFtpPassword;
    // The lambda holds copies of the texts and has run to its end before "upload" is invoked, so
    // the client starts with a full set of values.
    if (!runInClientThread(pClient, [=] {
            pClient->m_sRemoteDir = sShare;
            pClient->m_sHost = sHost;
            pClient->m_sLocalFile = sLocalPath;
            pClient->m_sRemoteFile = sRemoteName;
            pClient->m_sUser = sUser;
            pClient->m_sPassword = sPassword;
        })
        || !invokeByName(pClient, "upload"))
        return Tracer::Error(tr("Cannot invoke FTP upload."));

    // The client's socket handlers need this thread's events when it lives here.
    const bool bClientHere = pClient->thread() == QThread::currentThread();
    QEventLoop cLoop;
    QTimer cTick;
    // With the client in this thread, transferComplete ends the wait early, and the tick ends it
    // regularly so that progress, user break and stall are looked at even when nothing arrives.
    // With the client elsewhere the timer never starts and the loop below sleeps instead.
    if (bClientHere) {
        cTick.setInterval(qMax(1, int(double(s_iLoopTickMs) * CClock::scale())));
        connect(&cTick, &QTimer::timeout, &cLoop, &QEventLoop::quit);
        connect(pClient, &FtpClient::transferComplete, &cLoop, &QEventLoop::quit);
        cTick.start();
    }
    int iReported = 0;
    quint64 lLastChangeNs = CClock::nowNs();
    auto abortTransfer = [&](const QString& sReason) {
        runInClientThread(pClient, [=] { pClient->abort(sReason); });
    };
    do {
        if (bClientHere)
            cLoop.exec();
        else
            CClock::sleepMs(s_iPollMs);
        const int iPercent = pClient->m_iPercent;
        if (iPercent != iReported) {
            iReported = iPercent;
            lLastChangeNs = CClock::nowNs();
            emit ProgressUpdate(iPercent);
        }
        if (bClientHere)
            QCoreApplication::processEvents();
        if (checkUserBreak()) {
            abortTransfer(tr("*** Transfer aborted by user."));
            emit signalTransferAbort();
            return false;
        }
        // The stall clock restarts only when the whole percent changes, so the transfer has to
        // gain at least one percent within each 60 s.
        if (pClient->m_bRunning && CClock::nowNs() - lLastChangeNs >= quint64(s_iStallLimitNs)) {
            abortTransfer(tr("FTP server does not answer."));
            return false;
        }
    } while (pClient->m_bRunning);
    cTick.stop();

    // concludeUpload has to run before the success flag, the duration and the byte count are read
    // below; the blocking call sees to that when the client lives in another thread.
    if (!invokeByName(pClient, "concludeUpload"))
        return Tracer::Error(tr("Cannot conclude FTP upload."));
    const bool bSuccess = pClient->m_bSuccess;
    // A duration of 0 would divide by zero in ftpRateKb(), so the rate is then left out.
    if (bSuccess && pClient->m_dSeconds > 0.0) {
        Tracer::Info(tr("Transfer rate was %1 kB/s.").arg(ftpRateKb(pClient->m_lBytesSent, pClient->m_dSeconds)));
    }
    // Pending events are handled before the closing pause blocks this thread; user input stays
    // queued.
    if (bSuccess)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    CClock::sleepMs(s_iClosingPauseMs);
    return bSuccess;
}
