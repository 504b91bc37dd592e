// Start-up time: this program starts itself as a child in two modes, the
// program's entry function and a bare QApplication with an empty QMainWindow,
// and times each from process start until its main window is shown (the child
// reports on its standard output and quits). Both run in each iteration, so
// their ratio comes from one run.
#include "LumetraMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const char* const s_pszModeVariable = "BENCH_STARTUP_MODE";

// Reports the first main window shown, closes it and quits the child: a
// program may keep other windows (splash, message log) that would keep it running.
class CShowReporter : public QObject
{
public:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override
    {
        auto* pWindow = qobject_cast<QMainWindow*>(pObject);
        if (pEvent->type() == QEvent::Show && pWindow && !m_bReported) {
            m_bReported = true;
            std::printf("shown\n");
            std::fflush(stdout);
            QTimer::singleShot(0, pWindow, &QWidget::close);
            // The window may be shown, and the timers run, in events processed
            // before the application's event loop has started, where a quit is
            // lost: asked again until the loop runs and ends.
            auto* pQuit = new QTimer(QCoreApplication::instance());
            QObject::connect(pQuit, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
            pQuit->start(10);
        }
        return false;
    }

private:
    bool m_bReported = false;
};

void armReporter()
{
    if (qEnvironmentVariableIsEmpty(s_pszModeVariable))
        return;
    QCoreApplication::instance()->installEventFilter(new CShowReporter);
}
Q_COREAPP_STARTUP_FUNCTION(armReporter)

int runChild(int argc, char** argv, const QByteArray& cMode)
{
    if (cMode == "lumetra")
        return lumetraMain(argc, argv);
    QApplication cApp(argc, argv);
    QMainWindow cWindow;
    cWindow.show();
    return QApplication::exec();
}

// Milliseconds from the child's start until it reported its main window, or
// what went wrong (sFault, and -1).
double timeChild(const QString& sProgram, const char* pszMode, const QString& sHome, QString& sFault)
{
    QProcessEnvironment cEnv = QProcessEnvironment::systemEnvironment();
    cEnv.insert(s_pszModeVariable, pszMode);
    cEnv.insert("QT_QPA_PLATFORM", "offscreen");
    cEnv.insert("HOME", sHome);
    cEnv.insert("XDG_CONFIG_HOME", sHome + "/.config");
    cEnv.insert("XDG_RUNTIME_DIR", sHome);
    QProcess cChild;
    cChild.setProcessEnvironment(cEnv);
    QElapsedTimer cTimer;
    cTimer.start();
    cChild.start(sProgram, QStringList());
    QByteArray cOutput;
    while (!cOutput.contains("shown") && cChild.waitForReadyRead(30000))
        cOutput += cChild.readAll();
    const bool bShown = cOutput.contains("shown");
    const double dShown = double(cTimer.nsecsElapsed()) / 1e6;
    const bool bFinished = cChild.waitForFinished(30000);
    if (!bFinished) {
        cChild.kill();
        cChild.waitForFinished(5000);
    }
    const QString sMode = QLatin1String(pszMode);
    const QString sErrors = QString::fromLocal8Bit(cChild.readAllStandardError()).right(400);
    if (!bShown)
        sFault = sMode + QStringLiteral(": no main window was shown within 30 s");
    else if (!bFinished)
        sFault = sMode + QStringLiteral(": the child did not quit within 30 s after its main window was shown");
    else if (cChild.exitStatus() != QProcess::NormalExit)
        sFault = sMode + QStringLiteral(": the child crashed");
    else if (cChild.exitCode() != 0)
        sFault = sMode + QStringLiteral(": the child exited with code %1").arg(cChild.exitCode());
    else
        return dShown;
    if (!sErrors.isEmpty())
        sFault += QStringLiteral("; its last error output: ") + sErrors;
    return -1.0;
}

void BM_StartUp(benchmark::State& cState)
{
    const QString sProgram = QCoreApplication::applicationFilePath();
    QTemporaryDir cHome;
    double dLumetra = 0.0;
    double dBare = 0.0;
    for (auto _ : cState) {
        QString sFault;
        const double dOne = timeChild(sProgram, "lumetra", cHome.path(), sFault);
        const double dOther = sFault.isEmpty() ? timeChild(sProgram, "bare", cHome.path(), sFault) : -1.0;
        if (!sFault.isEmpty()) {
            cState.SkipWithError(sFault.toLocal8Bit().constData());
            return;
        }
        dLumetra += dOne;
        dBare += dOther;
    }
    const double dRuns = double(cState.iterations());
    cState.counters["Lumetra ms"] = dLumetra / dRuns;
    cState.counters["bare ms"] = dBare / dRuns;
    cState.counters["ratio"] = dLumetra / qMax(dBare, 1e-9);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    const QByteArray cMode = qgetenv(s_pszModeVariable);
    if (!cMode.isEmpty())
        return runChild(argc, argv, cMode);
    QCoreApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
