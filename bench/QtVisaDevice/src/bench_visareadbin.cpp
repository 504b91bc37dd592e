// Throughput of ReadBin from the simulated VISA library: a 1 MB block into a
// vector, and a 64 MiB block into a plain and an encrypted buffered stream,
// each beside memcpy of the same size, in MB/s (the "MB" rate counter).
// Each read is timed on its own by the monotonic clock, with the query that
// precedes it outside, and split into the simulated library's share (its
// viRead copies the block) and the program's ("sim VISA us", "program us" per
// block); "program MB" is the rate of the program's share alone.
#include "BenchCpu.h"
#include "BufferedIO.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"
#include "Tracer.h"
#include "VisaDevice.h"

#include <QCoreApplication>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int s_iBlockBytes = 1 << 20;
constexpr int s_iStreamBytes = 64 << 20;
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

void reportRate(benchmark::State& cState, qint64 lBytes)
{
    cState.counters["MB"] =
        benchmark::Counter(double(cState.iterations()) * double(lBytes) / 1e6, benchmark::Counter::kIsRate);
}

// One request to the simulated library's control function.
bool control(const QString& sRequest)
{
    QLibrary cSim(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char szReply[256] = {};
    return pfControl && pfControl(sRequest.toLatin1().constData(), szReply, sizeof szReply) >= 0;
}

// Times reads one by one (the benchmark's manual time) and sums the
// library's share of them. The clocks and the library's count are read
// outside the reads, and cost them nothing.
class CTimedReads
{
public:
    template <typename TRead>
    bool time(benchmark::State& cState, TRead fRead)
    {
        const double dSimBefore = simVisaCpuSeconds();
        const auto cStart = std::chrono::steady_clock::now();
        const bool bRead = fRead();
        const auto cEnd = std::chrono::steady_clock::now();
        m_dSimSeconds += simVisaCpuSeconds() - dSimBefore;
        const double dSeconds = std::chrono::duration<double>(cEnd - cStart).count();
        m_dReadSeconds += dSeconds;
        cState.SetIterationTime(dSeconds);
        return bRead;
    }

    // Per block: the library's share, the program's (the rest of the read's
    // time), and the rate of the program's share alone.
    void report(benchmark::State& cState, qint64 lBytes) const
    {
        const double dReads = double(qMax<qint64>(cState.iterations(), 1));
        const double dProgramSeconds = m_dReadSeconds - m_dSimSeconds;
        cState.counters["sim VISA us"] = m_dSimSeconds / dReads * 1e6;
        cState.counters["program us"] = dProgramSeconds / dReads * 1e6;
        cState.counters["program MB"] = dProgramSeconds > 0 ? double(lBytes) * dReads / dProgramSeconds / 1e6 : 0.0;
    }

private:
    double m_dReadSeconds = 0.0;
    double m_dSimSeconds = 0.0;
};

// Describes the simulated sensor that answers "TRACE?" with a block of 1 MB and "IQ?" with one of 64 MiB.
bool openSensor(VisaDevice& cDevice)
{
    return control(QStringLiteral("define\n[%1]\nidn = VALDMARK,ZRM18S,100937,2.1.0\n"
                                  "block TRACE? = pattern:%2\nblock IQ? = pattern:%3\n")
                       .arg(QLatin1String(s_pszSensor))
                       .arg(s_iBlockBytes)
                       .arg(s_iStreamBytes))
           && cDevice.open(QLatin1String(s_pszSensor), false);
}

// Sends the query, with the record of every read emptied first.
void ask(VisaDevice& cDevice, const char* pszQuery)
{
    control(QStringLiteral("transcript %1 clear").arg(QLatin1String(s_pszSensor)));
    cDevice.Write(QLatin1String(pszQuery), true);
}

void BM_VisaReadBin(benchmark::State& cState)
{
    VisaDevice cDevice;
    if (!openSensor(cDevice)) {
        cState.SkipWithError("the simulated sensor cannot be opened");
        return;
    }
    QVector<unsigned char> cData;
    CTimedReads cReads;
    for (auto _ : cState) {
        ask(cDevice, "TRACE?");
        const bool bRead = cReads.time(cState, [&] { return cDevice.ReadBin(cData, s_iBlockBytes, true); });
        if (!bRead || cData.size() != s_iBlockBytes) {
            cState.SkipWithError("ReadBin failed");
            return;
        }
        benchmark::DoNotOptimize(cData.data());
    }
    reportRate(cState, s_iBlockBytes);
    cReads.report(cState, s_iBlockBytes);
}
BENCHMARK(BM_VisaReadBin)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Argument 1: the stream is encrypted.
void BM_VisaReadBinStream(benchmark::State& cState)
{
    VisaDevice cDevice;
    if (!openSensor(cDevice)) {
        cState.SkipWithError("the simulated sensor cannot be opened");
        return;
    }
    BufferedIO cStream;
    if (!cStream.initBuffer(cState.range(0) != 0, false)) {
        cState.SkipWithError("no temporary stream");
        return;
    }
    CTimedReads cReads;
    for (auto _ : cState) {
        ask(cDevice, "IQ?");
        const bool bRead = cReads.time(cState, [&] { return cDevice.ReadBin(&cStream, s_iStreamBytes); });
        if (!bRead || cStream.streamLength() != 3 + s_iStreamBytes) {
            cState.SkipWithError("ReadBin failed");
            return;
        }
    }
    reportRate(cState, s_iStreamBytes);
    cReads.report(cState, s_iStreamBytes);
}
BENCHMARK(BM_VisaReadBinStream)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Argument: the number of bytes.
void BM_Memcpy(benchmark::State& cState)
{
    std::vector<unsigned char> cSource(size_t(cState.range(0)));
    for (size_t i = 0; i < cSource.size(); ++i)
        cSource[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> cTarget(cSource.size());
    for (auto _ : cState) {
        std::memcpy(cTarget.data(), cSource.data(), cSource.size());
        benchmark::DoNotOptimize(cTarget.data());
        benchmark::ClobberMemory();
    }
    reportRate(cState, cState.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(s_iBlockBytes)->Arg(s_iStreamBytes)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The binding loads the simulated library as it would load a real one.
    qputenv("LUMETRA_VISA_LIBRARY", simVisaLibrary(LUMETRA_SIMVISA_LIBRARY).toLocal8Bit());
    // Informational lines of every read are not part of the measurement.
    Tracer cLog;
    cLog.SetTrcFlags(Tracer::LevelError);
    QCoreApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
