#pragma once

#include "BenchCpu.h"
#include "BenchMain.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLibrary>
#include <QTimer>

// One request to the simulated VISA library, as "define ..."; false when
// the library is not there or refuses it.
inline bool simVisaControl(const QByteArray& cRequest)
{
    QLibrary cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[256] = {};
    return pfControl && pfControl(cRequest.constData(), acReply, sizeof acReply) >= 0;
}

// The event loop of the GUI thread for iMs of wall-clock time. It sleeps
// while no event is due, so that its thread's CPU time is the program's work.
inline void runEventsFor(int iMs)
{
    QEventLoop cLoop;
    QTimer::singleShot(iMs, &cLoop, &QEventLoop::quit);
    cLoop.exec();
}

// One iteration: one second of a run through the window; a result counts
// once, by the feed named pszCountFeed. Counts results per second, and per
// result the CPU time of the GUI thread, of all the program's threads apart
// from the simulated VISA library's share, and that share.
template <typename TWindow>
void runWindow(benchmark::State& cState, TWindow& cDlg, const char* pszCountFeed)
{
    int iResults = 0;
    QObject::connect(&cDlg, &TWindow::datasink_send_data, [&](const QString& sName, double, double) {
        if (sName == QLatin1String(pszCountFeed))
            ++iResults;
    });
    double dGuiCpu = 0.0;
    double dProcessCpu = 0.0;
    double dSimCpu = 0.0;
    double dSeconds = 0.0;
    for (auto _ : cState) {
        const double dGuiStart = threadCpuSeconds();
        const double dProcessStart = processCpuSeconds();
        const double dSimStart = simVisaCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cDlg.start();
        runEventsFor(1000);
        cDlg.stop();
        cDlg.wait_for_stop_and_terminate(10000);
        QCoreApplication::processEvents();
        dSeconds += cWall.elapsed() / 1000.0;
        dGuiCpu += threadCpuSeconds() - dGuiStart;
        dProcessCpu += processCpuSeconds() - dProcessStart;
        dSimCpu += simVisaCpuSeconds() - dSimStart;
    }
    const double dPerResult = iResults ? 1e6 / iResults : 0.0;
    cState.counters["results/s"] = iResults / qMax(dSeconds, 1e-9);
    cState.counters["GUI CPU us/result"] = dGuiCpu * dPerResult;
    cState.counters["program CPU us/result"] = (dProcessCpu - dSimCpu) * dPerResult;
    cState.counters["sim VISA CPU us/result"] = dSimCpu * dPerResult;
}

// runBenchmarks() on the simulated VISA library, unless LUMETRA_VISA_LIBRARY
// names another.
template <class TApp>
int runOnSimVisa(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("LUMETRA_VISA_LIBRARY"))
        qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    return runBenchmarks<TApp>(argc, argv);
}
