#pragma once

#include "CClock.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#ifdef LUMETRA_SIMVISA_LIBRARY
#include "SimVisaLibrary.h"
#endif

// The main function of the device benchmarks: the device object finds the
// sensor database next to the program and, when it is built, loads the
// simulated VISA library; the simulated set-ups' and polls' waits take no time.
inline int runDeviceBenchmarks(int argc, char** argv)
{
#ifdef LUMETRA_SIMVISA_LIBRARY
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
#endif
    QCoreApplication cApp(argc, argv);
    CClock::setScale(1e-6);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
