#pragma once

#include "BenchMain.h"
#include "LumetraSimVisa.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>

#include <ctime>

// One request to the simulated VISA library, as "define ..."; false when
// the library is not there or refuses it.
inline bool simVisaControl(const QByteArray& cRequest)
{
    QLibrary cSim(QStringLiteral(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[256] = {};
    return pfControl && pfControl(cRequest.constData(), acReply, sizeof acReply) >= 0;
}

// CPU time of the calling thread, s.
inline double threadCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

// One iteration: one second of a run through the window; a result counts
// once, by the feed named pszCountFeed. Counts results per second and the
// GUI thread's CPU time per result.
template <typename TWindow>
void runWindow(benchmark::State& cState, TWindow& cDlg, const char* pszCountFeed)
{
    int iResults = 0;
    QObject::connect(&cDlg, &TWindow::datasink_send_data, [&](const QString& sName, double, double) {
        if (sName == QLatin1String(pszCountFeed))
            ++iResults;
    });
    double dCpu = 0.0;
    double dSeconds = 0.0;
    for (auto _ : cState) {
        const double dCpuStart = threadCpuSeconds();
        QElapsedTimer cWall;
        cWall.start();
        cDlg.start();
        while (cWall.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        cDlg.stop();
        cDlg.wait_for_stop_and_terminate(10000);
        QCoreApplication::processEvents();
        dSeconds += cWall.elapsed() / 1000.0;
        dCpu += threadCpuSeconds() - dCpuStart;
    }
    cState.counters["results/s"] = iResults / qMax(dSeconds, 1e-9);
    cState.counters["GUI CPU us/result"] = iResults ? dCpu * 1e6 / iResults : 0.0;
}

// runBenchmarks() on the simulated VISA library, unless LUMETRA_VISA_LIBRARY
// names another.
template <class TApp>
int runOnSimVisa(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("LUMETRA_VISA_LIBRARY"))
        qputenv("LUMETRA_VISA_LIBRARY", LUMETRA_SIMVISA_LIBRARY);
    return runBenchmarks<TApp>(argc, argv);
}
