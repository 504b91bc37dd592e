// Building the firmware block command from a 64 MiB ".vku" file, beside reading
// the same file alone: throughput in bytes per second and the growth of the
// resident memory's peak over the memory in use before (reset through
// /proc/self/clear_refs), which may reach twice the file while the command is
// built.

#include "CDeviceVisa.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

const qint64 s_lFileBytes = 67108864;

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"), -1 when unreadable.
long statusKb(const std::string& sKey)
{
    std::ifstream cStatus("/proc/self/status");
    std::string sLine;
    while (std::getline(cStatus, sLine)) {
        if (sLine.compare(0, sKey.size() + 1, sKey + ":") == 0)
            return std::stol(sLine.substr(sKey.size() + 1));
    }
    return -1;
}

// Sets the peak of the resident memory back to what is resident now.
bool resetPeak()
{
    std::ofstream cClear("/proc/self/clear_refs");
    cClear << "5";
    return bool(cClear.flush());
}

// A firmware file of distinct bytes, written once.
const QString& firmwareFile()
{
    static QTemporaryDir s_cDir;
    static const QString s_sPath = [] {
        const QString sPath = s_cDir.filePath(QStringLiteral("bench.vku"));
        QFile cFile(sPath);
        QByteArray cChunk(1 << 20, '\0');
        for (int i = 0; i < cChunk.size(); ++i)
            cChunk[i] = char((i * 31 + i / 251) & 0xFF);
        if (cFile.open(QIODevice::WriteOnly)) {
            for (qint64 l = 0; l < s_lFileBytes; l += cChunk.size())
                cFile.write(cChunk);
        }
        return sPath;
    }();
    return s_sPath;
}

// Runs fWork per iteration and reports its bytes and the largest peak growth in MiB.
template <class TWork>
void measure(benchmark::State& cState, TWork fWork)
{
    const QString& sPath = firmwareFile();
    long lPeakGrowthKb = 0;
    for (auto _ : cState) {
        cState.PauseTiming();
        const bool bPeak = resetPeak();
        const long lBeforeKb = statusKb("VmRSS");
        cState.ResumeTiming();
        const qint64 lBytes = fWork(sPath);
        cState.PauseTiming();
        if (lBytes != s_lFileBytes) {
            cState.SkipWithError("the file was not read whole");
            break;
        }
        if (bPeak && lBeforeKb >= 0)
            lPeakGrowthKb = std::max(lPeakGrowthKb, statusKb("VmHWM") - lBeforeKb);
        cState.ResumeTiming();
    }
    cState.SetBytesProcessed(int64_t(cState.iterations()) * s_lFileBytes);
    cState.counters["peak_growth_MiB"] = double(lPeakGrowthKb) / 1024.0;
    cState.counters["file_MiB"] = double(s_lFileBytes) / 1048576.0;
}

void BM_ReadFileAlone(benchmark::State& cState)
{
    measure(cState, [](const QString& sPath) {
        QFile cFile(sPath);
        if (!cFile.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray cContent = cFile.read(cFile.size());
        benchmark::DoNotOptimize(cContent.constData());
        return qint64(cContent.size());
    });
}
BENCHMARK(BM_ReadFileAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirmwareBlockCommand(benchmark::State& cState)
{
    measure(cState, [](const QString& sPath) {
        QByteArray cCommand;
        qint64 lBytes = 0;
        if (!CDeviceVisa::firmwareCommand(sPath, cCommand, lBytes))
            return qint64(-1);
        benchmark::DoNotOptimize(cCommand.constData());
        return lBytes;
    });
}
BENCHMARK(BM_FirmwareBlockCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
