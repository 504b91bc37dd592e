#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The console report, followed by a table of each subject's time per item
// (its "items" counter: points, samples, pixels) and its time relative to its
// baseline benchmark with the same arguments in the same run. Subjects and
// baselines are named by their function names (the part before the first "/").
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit CRatioReporter(std::vector<std::pair<std::string, std::string>> cPairs) : m_cPairs(std::move(cPairs)) {}

    void ReportRuns(const std::vector<Run> &cReports) override
    {
        for (const Run &cRun : cReports) {
            if (cRun.run_type != Run::RT_Iteration || cRun.error_occurred)
                continue;
            const auto cItems = cRun.counters.find("items");
            const double dItems = cItems == cRun.counters.end() ? 1.0 : cItems->second.value;
            const double dNs = cRun.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                               / benchmark::GetTimeUnitMultiplier(cRun.time_unit);
            m_cResults.push_back({cRun.run_name.function_name, cRun.run_name.args, dNs, dItems});
        }
        ConsoleReporter::ReportRuns(cReports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %-10s %12s %12s  %s\n", "benchmark", "arguments", "ns per item", "baseline",
                    "time / baseline");
        for (const auto &cPair : m_cPairs) {
            for (const Result &cSubject : m_cResults) {
                if (cSubject.sName != cPair.first)
                    continue;
                for (const Result &cBase : m_cResults) {
                    if (cBase.sName != cPair.second || cBase.sArgs != cSubject.sArgs || cBase.dNs <= 0.0)
                        continue;
                    std::printf("%-32s %-10s %12.3f %12.3f  %.2f x %s\n", cSubject.sName.c_str(),
                                cSubject.sArgs.c_str(), cSubject.dNs / cSubject.dItems, cBase.dNs / cBase.dItems,
                                cSubject.dNs / cBase.dNs, cBase.sName.c_str());
                }
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_cPairs;
    struct Result
    {
        std::string sName;
        std::string sArgs;
        double dNs;    // per iteration
        double dItems; // per iteration
    };
    std::vector<Result> m_cResults;
};

// Runs the registered benchmarks with the ratio table; the body of main().
inline int runWithRatios(int argc, char **argv, std::vector<std::pair<std::string, std::string>> cPairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter cReporter(std::move(cPairs));
    benchmark::RunSpecifiedBenchmarks(&cReporter);
    benchmark::Shutdown();
    return 0;
}

// The number of items that one iteration handles, for the table's time per item.
inline void setItems(benchmark::State &cState, double dItemsPerIteration)
{
    cState.counters["items"] = benchmark::Counter(dItemsPerIteration);
}
