#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A screen of a chosen size for a test program: its own X server (Xvfb, no
// window manager, local connections only) on a display that the server picks
// and names once it takes clients. start() points DISPLAY at it and selects
// Qt's xcb platform, so it must come before the application object; the
// server ends with this object.
class CXvfbScreen
{
public:
    CXvfbScreen() = default;
    CXvfbScreen(const CXvfbScreen&) = delete;
    CXvfbScreen& operator=(const CXvfbScreen&) = delete;

    ~CXvfbScreen()
    {
        if (m_iPid > 0) {
            kill(m_iPid, SIGTERM);
            waitpid(m_iPid, nullptr, 0);
        }
    }

    // Empty when the screen is up, else what failed.
    QString start(const QSize& cSize)
    {
        int aiPipe[2];
        if (pipe(aiPipe) != 0)
            return QStringLiteral("pipe: %1").arg(errno);
        const QByteArray cFd = QByteArray::number(aiPipe[1]);
        const QByteArray cScreen = QByteArray::number(cSize.width()) + 'x' + QByteArray::number(cSize.height()) + "x24";
        m_iPid = fork();
        if (m_iPid == 0) {
            close(aiPipe[0]);
            const int iNull = open("/dev/null", O_WRONLY);
            if (iNull >= 0)
                dup2(iNull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", cFd.constData(), "-screen", "0", cScreen.constData(), "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(aiPipe[1]);
        if (m_iPid < 0) {
            close(aiPipe[0]);
            return QStringLiteral("fork: %1").arg(errno);
        }
        // The server writes its display number once it takes clients.
        QByteArray cDisplay;
        char c = 0;
        while (read(aiPipe[0], &c, 1) == 1 && c != '\n')
            cDisplay += c;
        close(aiPipe[0]);
        if (cDisplay.isEmpty())
            return QStringLiteral("Xvfb %1 did not start").arg(QString::fromLatin1(cScreen));
        setenv("DISPLAY", (':' + cDisplay).constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return QString();
    }

private:
    pid_t m_iPid = -1;
};
