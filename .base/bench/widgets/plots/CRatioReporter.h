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
// With repetitions, each repetition is set beside the baseline's repetition of
// the same number, and each time aggregate (mean, median) beside the
// baseline's aggregate of the same name.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit CRatioReporter(std::vector<std::pair<std::string, std::string>> cPairs) : m_cPairs(std::move(cPairs)) {}

    void ReportRuns(const std::vector<Run> &cReports) override
    {
        for (const Run &cRun : cReports) {
            if (cRun.error_occurred)
                continue;
            std::string sKind;
            if (cRun.run_type == Run::RT_Aggregate) {
                // A spread is no time to set beside another.
                if (cRun.aggregate_unit != benchmark::kTime || cRun.aggregate_name == "stddev")
                    continue;
                sKind = cRun.aggregate_name;
            } else if (cRun.repetitions > 1) {
                sKind = "#" + std::to_string(cRun.repetition_index + 1);
            }
            const auto cItems = cRun.counters.find("items");
            const double dItems = cItems == cRun.counters.end() ? 1.0 : cItems->second.value;
            const double dNs = cRun.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                               / benchmark::GetTimeUnitMultiplier(cRun.time_unit);
            m_cResults.push_back({cRun.run_name.function_name, cRun.run_name.args, sKind, dNs, dItems});
        }
        ConsoleReporter::ReportRuns(cReports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-32s %-10s %-7s %12s %12s  %s\n", "benchmark", "arguments", "run", "ns per item",
                    "baseline", "time / baseline");
        for (const auto &cPair : m_cPairs) {
            for (const Result &cSubject : m_cResults) {
                if (cSubject.sName != cPair.first)
                    continue;
                for (const Result &cBase : m_cResults) {
                    if (cBase.sName != cPair.second || cBase.sArgs != cSubject.sArgs || cBase.sKind != cSubject.sKind
                        || cBase.dNs <= 0.0)
                        continue;
                    std::printf("%-32s %-10s %-7s %12.3f %12.3f  %.2f x %s\n", cSubject.sName.c_str(),
                                cSubject.sArgs.c_str(), cSubject.sKind.c_str(), cSubject.dNs / cSubject.dItems,
                                cBase.dNs / cBase.dItems, cSubject.dNs / cBase.dNs, cBase.sName.c_str());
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
        // Empty for a single run; "#k" for repetition k; the aggregate's name.
        std::string sKind;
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
