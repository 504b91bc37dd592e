// Reads arbitrary bytes as a settings or project file (an INI file) into one
// main window, which hands the file on to the remembered sensors, the
// frequency-selective panel and every window. After each file it checks what
// reading promises: the preferences in range, the settings panel at least 50
// pixels wide in the file written back, and the main window within the
// primary screen, centred and a quarter of the free height from the top.
//
// A whole-window system target, slow by design (a few inputs per second): every
// input goes through the main window, its windows and the event loop.
//
// The main window is built once, on the offscreen platform, in a HOME of its
// own with the simulated USB bus selected and no sensor on it, so the first
// scan offers the simulated sensor, as the program does with none attached.

#include "CPrgSettings.h"
#include "FuzzCheck.h"
#include "FuzzMemoryTemp.h"
#include "FuzzQuiet.h"
#include "MainDlg.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* s_pWork = nullptr;
MainDlg* s_pMain = nullptr;
bool s_bWasMaximized = false;

void writeFile(const QString& sFile, const char* pData, qint64 iSize)
{
    QFile cFile(sFile);
    check(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
    check(cFile.write(pData, iSize) == iSize, "cannot write the input file");
}

// Runs what reading posted (layouts, queued connections, a scan) for a bounded time.
void runEvents(int iMSec)
{
    const QDeadlineTimer cDeadline(iMSec);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (!cDeadline.hasExpired() && s_pMain->isRunFlagSet());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void checkAfterReading(const QString& sWritten)
{
    const CPrgSettings& c = MainDlg::s_cPrgSettings;
    check(c.iTracePoints >= 100 && c.iTracePoints <= 2000, "trace points out of 100..2000");
    check(c.iTraceURate >= 0 && c.iTraceURate <= 1000, "trace update time out of 0..1000 ms");

    // Leaving the maximized state, the platform brings back the geometry from
    // before maximizing once reading has returned; where that matches the
    // maximized geometry the read size and place are lost (known, not checked).
    const QRect cScreen = QGuiApplication::primaryScreen()->geometry();
    if (!s_pMain->isMaximized() && !s_bWasMaximized) {
        const QSize cSize = s_pMain->size();
        check(cSize.width() > 0 && cSize.height() > 0, "main window without area");
        check(cSize.width() <= cScreen.width() && cSize.height() <= cScreen.height(),
              "main window larger than the primary screen");
        const QPoint cPlace((cScreen.width() - cSize.width()) / 2, (cScreen.height() - cSize.height()) / 4);
        if (s_pMain->pos() != cPlace) {
            std::fprintf(stderr, "fuzz_settings: main window %dx%d at (%d, %d), not centred at (%d, %d)\n",
                         cSize.width(), cSize.height(), s_pMain->x(), s_pMain->y(), cPlace.x(), cPlace.y());
            std::abort();
        }
    }

    QFile::remove(sWritten);
    {
        QSettings cOut(sWritten, QSettings::IniFormat);
        s_pMain->writeSettings(&cOut);
    }
    QSettings cBack(sWritten, QSettings::IniFormat);
    check(cBack.value(QStringLiteral("MainWindow/w_dock")).toInt() >= 50, "settings panel below 50 pixels");
    check(cBack.value(QStringLiteral("SpecialFn/set.trace.points")).toInt() == c.iTracePoints,
          "trace points written differ from those read");
    check(cBack.value(QStringLiteral("SpecialFn/set.trace.urate")).toInt() == c.iTraceURate,
          "trace update time written differs from that read");
}

} // namespace

// Two libraries that the windows load keep memory that LeakSanitizer cannot see
// referenced: Qt Script's JavaScript engine holds its objects from a heap that
// it maps itself, and fontconfig keeps its font cache until FcFini, which Qt
// never calls. Both are held for the life of the process, not lost per input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Script.so\n"
           "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* piArgc, char*** pppszArgv)
{
    useMemoryTempFolder();
    s_pWork = new QTemporaryDir;
    check(s_pWork->isValid(), "no temporary folder");
    std::atexit([] { s_pWork->remove(); });
    const QString sHome = s_pWork->path();
    for (const char* pszSub : {".config", ".local/share", "runtime"})
        check(QDir(sHome).mkpath(QLatin1String(pszSub)), "cannot make the HOME folders");
    QFile::setPermissions(sHome + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", sHome.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (sHome + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (sHome + "/.local/share").toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (sHome + "/runtime").toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString sBus = sHome + "/bus.txt";
    writeFile(sBus, "# no sensor plugged\n", 20);
    qputenv("LUMETRA_ZRM_SIMBUS", sBus.toLocal8Bit());

    // The program sees its own path only, not the fuzzer's options.
    static int s_iArgc = 1;
    static char* s_apszArgv[] = {(*pppszArgv)[0], nullptr};
    (void)piArgc;
    QLocale::setDefault(QLocale(QLocale::C, QLocale::AnyCountry));
    new QApplication(s_iArgc, s_apszArgv);
    silenceLog();
    s_pMain = new MainDlg();
    runEvents(20000);
    check(!s_pMain->isRunFlagSet(), "the first scan did not end");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t iSize)
{
    const QString sFile = s_pWork->path() + "/input.ini";
    writeFile(sFile, reinterpret_cast<const char*>(pData), qint64(iSize));
    {
        QSettings cSettings(sFile, QSettings::IniFormat);
        s_pMain->readSettings(&cSettings);
    }
    runEvents(200);
    checkAfterReading(s_pWork->path() + "/written.ini");
    s_bWasMaximized = s_pMain->isMaximized();
    return 0;
}
