#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#ifdef LUMETRA_SIMVISA_LIBRARY
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>
#endif

// CPU time of the calling thread, s.
inline double threadCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

// CPU time of all the process's threads, s.
inline double processCpuSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

#ifdef LUMETRA_SIMVISA_LIBRARY
// Time that the program's threads spent inside the simulated VISA library's
// functions, s, which is their CPU time there but for waits on the library's
// lock; 0 when the library does not say.
inline double simVisaCpuSeconds()
{
    QLibrary cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char acReply[64] = {};
    if (!pfControl || pfControl("cpu", acReply, sizeof acReply) < 0)
        return 0.0;
    return QByteArray(acReply).toDouble() * 1e-9;
}

// The CPU time of the process's threads from construction on, split into the
// simulated VISA library's share and the rest, the program's.
class CSimVisaCpuShares
{
public:
    CSimVisaCpuShares() : m_dProcessStart(processCpuSeconds()), m_dSimStart(simVisaCpuSeconds()) {}

    // Sets "program CPU us/<item>" and "sim VISA CPU us/<item>" for dItems items.
    void report(benchmark::State& cState, double dItems, const std::string& sItem) const
    {
        const double dSim = simVisaCpuSeconds() - m_dSimStart;
        const double dProgram = processCpuSeconds() - m_dProcessStart - dSim;
        const double dPerItem = dItems > 0.0 ? 1e6 / dItems : 0.0;
        cState.counters["program CPU us/" + sItem] = dProgram * dPerItem;
        cState.counters["sim VISA CPU us/" + sItem] = dSim * dPerItem;
    }

private:
    double m_dProcessStart;
    double m_dSimStart;
};
#endif
