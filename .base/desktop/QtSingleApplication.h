#pragma once

#include <QApplication>
#include <QString>

class QLocalServer;
class QLockFile;

// The application object with a single-instance guard, keyed per user: a
// lock file and a local server socket in the user's runtime folder (or, with
// none, named with the user id in the temporary folder), so that another user
// can neither block nor reach this instance. A lock left by a dead process is
// taken over. The server accepts connections and reads nothing: other
// instances learn only that this one runs.
class QtSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QtSingleApplication(const QString& sId, int& argc, char** argv);
    ~QtSingleApplication() override;

    // Another instance with the same identifier holds the guard.
    bool isRunning() const { return m_bRunning; }
    // The server socket's name while this instance holds the guard.
    QString serverName() const;

    // Where the guard of the identifier lives for this user, without suffix.
    static QString guardPath(const QString& sId);

private:
    QLockFile* m_pLock = nullptr;
    QLocalServer* m_pServer = nullptr;
    bool m_bRunning = false;
};
