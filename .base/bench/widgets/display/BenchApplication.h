#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

// A main for widget benchmarks: an offscreen application around the run.
#define LUMETRA_WIDGET_BENCHMARK_MAIN()                                                                      \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                            \
        QApplication cApp(argc, argv);                                                                       \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
