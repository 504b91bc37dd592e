// Preloaded into a started program (LD_PRELOAD) beside the start probe: a
// line "start" on standard input triggers the main window's start action
// (F10) as soon as it is enabled, and again every half second while it is
// refused (a scan still runs), until a window's title says it runs. A line
// "ping" posts an event to the GUI thread, and "pong <ms>" is printed when the
// event loop has come to it, with the time it waited. On
// standard output, flushed, it prints "listening <port>" whenever a TCP server
// of the program has begun to listen and "status <text>" whenever the limit
// monitor's server status label shows another text, so that a test can
// measure, reach the program's server and follow its clients without any
// access to its code.
#include "ProbeWindows.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

bool s_bStartAsked = false;

void startWhenAsked(QMainWindow& cMain)
{
    static QElapsedTimer s_cTried;
    if (!s_bStartAsked)
        return;
    for (const QMdiSubWindow* pWindow : cMain.findChildren<QMdiSubWindow*>()) {
        if (pWindow->windowTitle().endsWith(QLatin1String("RUNNING"))) {
            s_bStartAsked = false;
            return;
        }
    }
    auto* pStart = cMain.findChild<QAction*>(QStringLiteral("actionMeasStart"));
    if (pStart && pStart->isEnabled() && (!s_cTried.isValid() || s_cTried.elapsed() >= 500)) {
        s_cTried.start();
        pStart->trigger();
    }
}

void tellListening(const QMainWindow& cMain)
{
    static QList<const QTcpServer*> s_lstListening;
    QList<const QTcpServer*> lstListening;
    for (const QTcpServer* pServer : cMain.findChildren<QTcpServer*>()) {
        if (!pServer->isListening())
            continue;
        lstListening << pServer;
        if (!s_lstListening.contains(pServer)) {
            std::printf("listening %u\n", unsigned(pServer->serverPort()));
            std::fflush(stdout);
        }
    }
    s_lstListening = lstListening;
}

void tellStatus(const QMainWindow& cMain)
{
    static QString s_sStatus;
    const auto* pStatus = cMain.findChild<QLabel*>(QStringLiteral("l_server"));
    if (!pStatus || pStatus->text() == s_sStatus)
        return;
    s_sStatus = pStatus->text();
    std::printf("status %s\n", qPrintable(s_sStatus));
    std::fflush(stdout);
}

void watch()
{
    QMainWindow* pMain = visibleMainWindow();
    if (!pMain)
        return;
    startWhenAsked(*pMain);
    tellListening(*pMain);
    tellStatus(*pMain);
}

void ping()
{
    auto* pPosted = new QElapsedTimer;
    pPosted->start();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pPosted] {
            std::printf("pong %lld\n", pPosted->elapsed());
            std::fflush(stdout);
            delete pPosted;
        },
        Qt::QueuedConnection);
}

// False once standard input is closed.
bool readCommands()
{
    static QByteArray s_cPending;
    char acBuffer[64];
    const ssize_t iRead = ::read(STDIN_FILENO, acBuffer, sizeof acBuffer);
    if (iRead <= 0)
        return false;
    s_cPending.append(acBuffer, int(iRead));
    for (int iEnd = s_cPending.indexOf('\n'); iEnd >= 0; iEnd = s_cPending.indexOf('\n')) {
        const QByteArray cLine = s_cPending.left(iEnd).trimmed();
        s_cPending.remove(0, iEnd + 1);
        if (cLine == "start")
            s_bStartAsked = true;
        else if (cLine == "ping")
            ping();
    }
    return true;
}

void measureProbe()
{
    auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!pApp)
        return;
    auto* pCommands = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, pApp);
    QObject::connect(pCommands, &QSocketNotifier::activated, pApp, [pCommands] {
        if (!readCommands())
            pCommands->setEnabled(false);
    });
    auto* pTimer = new QTimer(pApp);
    QObject::connect(pTimer, &QTimer::timeout, pApp, watch);
    pTimer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(measureProbe)
