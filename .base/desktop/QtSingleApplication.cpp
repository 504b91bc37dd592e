/*
 * Takes a per-user lock file first and opens the local server only while holding it, so the lock
 * alone decides which instance is the running one.
 */
#include "QtSingleApplication.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

QString QtSingleApplication::guardPath(const QString& sId)
{
    const QString sRuntime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!sRuntime.isEmpty() && QDir().mkpath(sRuntime))
        return sRuntime + QLatin1Char('/') + sId;
    return QDir::tempPath() + QLatin1Char('/') + sId + QStringLiteral("-%1").arg(::getuid());
}

QtSingleApplication::QtSingleApplication(const QString& sId, int& argc, char** argv) : QApplication(argc, argv)
{
    const QString sPath = guardPath(sId);
    m_pLock = new QLockFile(sPath + QStringLiteral(".lock"));
    // Only a lock whose process is gone counts as stale, never an old one.
    m_pLock->setStaleLockTime(0);
    if (!m_pLock->tryLock(0)) {
        // Only a lock held elsewhere counts as a running instance; other errors, such as a folder
        // without write permission, leave m_bRunning false. Either way no server is made.
        m_bRunning = m_pLock->error() == QLockFile::LockFailedError;
        return;
    }
    const QString sServer = sPath + QStringLiteral(".socket");
    // A socket file left by a crash would make listen() fail. Holding the lock shows that its
    // owner is gone.
    QLocalServer::removeServer(sServer);
    m_pServer = new QLocalServer(this);
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_pServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* pSocket = m_pServer->nextPendingConnection()) {
            pSocket->disconnectFromServer();
            pSocket->deleteLater();
        }
    });
    m_pServer->listen(sServer);
}

QtSingleApplication::~QtSingleApplication()
{
    // The server goes before the lock, so that its socket is closed before another instance can
    // take over.
    delete m_pServer;
    delete m_pLock;
}

QString QtSingleApplication::serverName() const
{
    return m_pServer && m_pServer->isListening() ? m_pServer->fullServerName() : QString();
}
