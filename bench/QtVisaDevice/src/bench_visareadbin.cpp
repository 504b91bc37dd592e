// Throughput of ReadBin from the simulated VISA library: a 1 MB block into a
// vector, and a 64 MiB block into a plain and an encrypted buffered stream,
// each beside memcpy of the same size, in MB/s (the "MB" rate counter).
// The CPU time of a read is split into the simulated library's share (its
// viRead copies the block) and the program's ("sim VISA us", "program us" per
// block); "program MB" is the rate of the program's share alone.
#include "BufferedIO.h"
#include "LumetraSimVisa.h"
#include "SimVisaLibrary.h"
#include "Tracer.h"
#include "VisaDevice.h"

#include <QCoreApplication>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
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

// CPU time of the calling thread, ns.
qint64 threadCpuNs()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return qint64(cTime.tv_sec) * 1000000000 + cTime.tv_nsec;
}

// CPU time that the callers' threads spent inside the simulated library, ns.
qint64 simCpuNs()
{
    static const auto s_pfControl = reinterpret_cast<LumetraSimVisaControlFn>(
        QLibrary(simVisaLibrary(LUMETRA_SIMVISA_LIBRARY)).resolve(s_pszSimVisaControl));
    char szReply[32] = {};
    return s_pfControl && s_pfControl("cpu", szReply, sizeof szReply) >= 0 ? QByteArray(szReply).toLongLong() : 0;
}

// The CPU time of the reads, summed, and the library's share of it; taken
// while the timing is paused, the thread's clock innermost.
class CReadShares
{
public:
    void start(benchmark::State& cState)
    {
        cState.PauseTiming();
        m_lSimNs -= simCpuNs();
        m_lThreadNs -= threadCpuNs();
        cState.ResumeTiming();
    }
    void stop(benchmark::State& cState)
    {
        cState.PauseTiming();
        m_lThreadNs += threadCpuNs();
        m_lSimNs += simCpuNs();
        cState.ResumeTiming();
    }
    // Per block: the library's share, the program's (the rest of the thread's
    // time), and the rate of the program's share alone.
    void report(benchmark::State& cState, qint64 lBytes) const
    {
        const double dReads = double(qMax<qint64>(cState.iterations(), 1));
        const double dProgramNs = double(m_lThreadNs - m_lSimNs);
        cState.counters["sim VISA us"] = double(m_lSimNs) / dReads / 1e3;
        cState.counters["program us"] = dProgramNs / dReads / 1e3;
        cState.counters["program MB"] = dProgramNs > 0 ? double(lBytes) * dReads / dProgramNs * 1e3 : 0.0;
    }

private:
    qint64 m_lThreadNs = 0;
    qint64 m_lSimNs = 0;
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

// Sends the query outside the timing, with the record of every read emptied first.
void ask(benchmark::State& cState, VisaDevice& cDevice, const char* pszQuery)
{
    cState.PauseTiming();
    control(QStringLiteral("transcript %1 clear").arg(QLatin1String(s_pszSensor)));
    cDevice.Write(QLatin1String(pszQuery), true);
    cState.ResumeTiming();
}

void BM_VisaReadBin(benchmark::State& cState)
{
    VisaDevice cDevice;
    if (!openSensor(cDevice)) {
        cState.SkipWithError("the simulated sensor cannot be opened");
        return;
    }
    QVector<unsigned char> cData;
    CReadShares cShares;
    for (auto _ : cState) {
        ask(cState, cDevice, "TRACE?");
        cShares.start(cState);
        const bool bRead = cDevice.ReadBin(cData, s_iBlockBytes, true);
        cShares.stop(cState);
        if (!bRead || cData.size() != s_iBlockBytes) {
            cState.SkipWithError("ReadBin failed");
            return;
        }
        benchmark::DoNotOptimize(cData.data());
    }
    reportRate(cState, s_iBlockBytes);
    cShares.report(cState, s_iBlockBytes);
}
BENCHMARK(BM_VisaReadBin)->Unit(benchmark::kMicrosecond);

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
    CReadShares cShares;
    for (auto _ : cState) {
        ask(cState, cDevice, "IQ?");
        cShares.start(cState);
        const bool bRead = cDevice.ReadBin(&cStream, s_iStreamBytes);
        cShares.stop(cState);
        if (!bRead || cStream.streamLength() != 3 + s_iStreamBytes) {
            cState.SkipWithError("ReadBin failed");
            return;
        }
    }
    reportRate(cState, s_iStreamBytes);
    cShares.report(cState, s_iStreamBytes);
}
BENCHMARK(BM_VisaReadBinStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_Memcpy)->Arg(s_iBlockBytes)->Arg(s_iStreamBytes)->Unit(benchmark::kMicrosecond);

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
