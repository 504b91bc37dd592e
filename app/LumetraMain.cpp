#include "LumetraMain.h"

#include "CColorRepository.h"
#include "CMessageBoxes.h"
#include "CSettingsFileKeeper.h"
#include "CStyleSheetRepository.h"
#include "CUserSettings.h"
#include "CommandLineHelp.h"
#include "MainDlg.h"
#include "QArguments.h"
#include "QtSingleApplication.h"
#include "Tracer.h"

#include <QLocale>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The self-pipe of the quit signals: the handler writes one byte, the GUI
// thread reads it through a socket notifier.
int s_aiQuitPipe[2] = {-1, -1};

extern "C" void quitSignalHandler(int)
{
    const char c = 'q';
    [[maybe_unused]] const ssize_t iWritten = ::write(s_aiQuitPipe[0], &c, 1);
}

// The window that the quit signals close; set once it exists.
QPointer<QWidget> s_pQuitTarget;
// A quit signal came before the main window existed.
bool s_bQuitRequested = false;

// SIGTERM (logout, shutdown), SIGINT and SIGQUIT (terminal) and SIGHUP (the
// terminal or the remote session gone) close the main window, so that
// "settings" and "colors" are written as at Exit. A signal that comes
// during the start-up is handled once the event loop runs.
void installQuitSignals(QObject* pParent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_aiQuitPipe) != 0)
        return;
    for (int iFd : s_aiQuitPipe)
        ::fcntl(iFd, F_SETFD, FD_CLOEXEC);
    auto* pNotifier = new QSocketNotifier(s_aiQuitPipe[1], QSocketNotifier::Read, pParent);
    QObject::connect(pNotifier, &QSocketNotifier::activated, pParent, [] {
        char c = 0;
        [[maybe_unused]] const ssize_t iRead = ::read(s_aiQuitPipe[1], &c, 1);
        // An open box closes too (of the start-up, of a second instance, or one
        // that says a file was not saved at the end), so that the program goes
        // on to its end instead of waiting for a click.
        if (QWidget* pBox = QApplication::activeModalWidget())
            pBox->close();
        if (s_pQuitTarget)
            s_pQuitTarget->close();
        else
            s_bQuitRequested = true;
    });
    struct sigaction cAction = {};
    cAction.sa_handler = quitSignalHandler;
    sigemptyset(&cAction.sa_mask);
    cAction.sa_flags = SA_RESTART;
    for (int iSignal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP})
        ::sigaction(iSignal, &cAction, nullptr);
}

// Writes "colors" as at Exit; a failure, or a copy not kept, is said in the
// log and returned.
QStringList saveColors(CSettingsFileKeeper& cKeeper)
{
    // Judged again at exit: what stands in the file's place now is left alone.
    CUserSettings cColors(cKeeper.fileName(), CUserSettings::EUse::Write);
    if (cColors.isRefused())
        return {};
    CColorRepository::writeColorMap(cColors.settings());
    QString sError;
    QStringList lstSaid;
    if (!cKeeper.save(cColors, sError)) {
        lstSaid << QObject::tr("The colours were not saved to '%1': %2").arg(cKeeper.fileName(), sError);
        Tracer::Error(lstSaid.last());
    }
    if (!cKeeper.copyError().isEmpty())
        lstSaid.prepend(cKeeper.copyError());
    return lstSaid;
}

// When the X display is gone, Qt's connection says so in this warning and
// ends the program (exit(1)) right after it: the session is saved first, as
// at Exit, as far as that goes without a display.
std::function<void()> s_fnSaveAtDisplayLoss;
QtMessageHandler s_pfDefaultHandler = nullptr;

void displayLossHandler(QtMsgType eType, const QMessageLogContext& cContext, const QString& sText)
{
    if (s_pfDefaultHandler)
        s_pfDefaultHandler(eType, cContext, sText);
    if (eType != QtWarningMsg || !sText.startsWith(QLatin1String("The X11 connection broke")) || !s_fnSaveAtDisplayLoss
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    const std::function<void()> fnSave = std::move(s_fnSaveAtDisplayLoss);
    s_fnSaveAtDisplayLoss = nullptr;
    fnSave();
}

} // namespace

bool useAppStyleSheet(const QStringList& lstArguments)
{
    for (int i = 1; i < lstArguments.size(); ++i) {
        const QString sUpper = lstArguments.at(i).toUpper();
        if (sUpper.contains(QLatin1String("STYLE")) || sUpper == QLatin1String("--NATIVE"))
            return false;
    }
    return true;
}

int lumetraMain(int& argc, char** argv)
{
    QStringList lstArguments;
    for (int i = 0; i < argc; ++i)
        lstArguments << QString::fromLocal8Bit(argv[i]);
    const QString sHelp = commandLineHelp(lstArguments);
    if (!sHelp.isEmpty()) {
        std::fputs(sHelp.toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const bool bStyleSheet = useAppStyleSheet(lstArguments);

    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    QApplication::setEffectEnabled(Qt::UI_FadeTooltip, true);
    QtSingleApplication cApp(QStringLiteral("Lumetra"), argc, argv);
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    installQuitSignals(&cApp);

    if (cApp.isRunning()) {
        QApplication::beep();
        CMessageBoxes::warning(nullptr, QStringLiteral("V&K Lumetra"),
                               QObject::tr("The application is already running on this PC.\n\n"
                                           "The current driver design does not support\n"
                                           "running multiple applications simultaneously."),
                               QMessageBox::Ok, QMessageBox::NoButton);
        return 0;
    }

    QArguments cArguments;
    CColorRepository::setColorSet(CColorRepository::ColorSet(0));
    CColorRepository::initColorMap();
    const QString sColors = CUserSettings::userFile(QStringLiteral("colors"));
    CSettingsFileKeeper cColorsKeeper(sColors, QObject::tr("Colour file"));
    CColorRepository::readColorMap(CUserSettings(sColors).settings());
    if (bStyleSheet)
        cApp.setStyleSheet(CStyleSheetRepository::createAppStylesheet());

    auto* pMain = new MainDlg();
    s_pQuitTarget = pMain;
    if (s_bQuitRequested)
        QMetaObject::invokeMethod(pMain, "close", Qt::QueuedConnection);
    // Nothing is closed first: that would run Qt's event loop, which ends
    // the program at once without a display.
    s_fnSaveAtDisplayLoss = [pMain, &cColorsKeeper] {
        // No box can be shown now, and the event loop of one would end the
        // program before the rest is saved: a failure is said in the log
        // and on stderr alone.
        *CMessageBoxes::handlerSlot() = [](const CMessageBoxes::Request&) { return QMessageBox::NoButton; };
        pMain->saveSession();
        saveColors(cColorsKeeper);
    };
    s_pfDefaultHandler = qInstallMessageHandler(displayLossHandler);
    const int iResult = QApplication::exec();
    qInstallMessageHandler(s_pfDefaultHandler);
    s_fnSaveAtDisplayLoss = nullptr;
    QStringList lstSaid = pMain->exitNotices();
    delete pMain;
    lstSaid += saveColors(cColorsKeeper);
    // One box, once every file is written: a logout may kill the program
    // while it waits for the user.
    if (!lstSaid.isEmpty())
        CMessageBoxes::warning(nullptr, QStringLiteral("V&K Lumetra"), lstSaid.join(QStringLiteral("\n\n")),
                               QMessageBox::Ok, QMessageBox::NoButton);
    return iResult;
}
