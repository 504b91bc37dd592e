// Throughput of ReadBin for a 1 MB definite-length block from the simulated
// VISA library, beside memcpy of the same size, in MB/s (the "MB" rate counter).
#include "LumetraSimVisa.h"
#include "VisaDevice.h"

#include <QCoreApplication>
#include <QLibrary>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int s_iBlockBytes = 1 << 20;
const char* const s_pszSensor = "USB0::0x1D7E::0x0138::100937::INSTR";

void reportRate(benchmark::State& cState)
{
    cState.counters["MB"] =
        benchmark::Counter(double(cState.iterations()) * double(s_iBlockBytes) / 1e6, benchmark::Counter::kIsRate);
}

// One request to the simulated library's control function.
bool control(const QString& sRequest)
{
    QLibrary cSim(QStringLiteral(LUMETRA_SIMVISA_LIBRARY));
    const auto pfControl = reinterpret_cast<LumetraSimVisaControlFn>(cSim.resolve(s_pszSimVisaControl));
    char szReply[256] = {};
    return pfControl && pfControl(sRequest.toLatin1().constData(), szReply, sizeof szReply) >= 0;
}

// Describes the simulated sensor that answers "TRACE?" with the block.
bool defineSensor()
{
    return control(QStringLiteral("define\n[%1]\nidn = VALDMARK,ZRM18S,100937,2.1.0\nblock TRACE? = pattern:%2\n")
                       .arg(QLatin1String(s_pszSensor))
                       .arg(s_iBlockBytes));
}

void BM_VisaReadBin(benchmark::State& cState)
{
    VisaDevice cDevice;
    if (!defineSensor() || !cDevice.open(QLatin1String(s_pszSensor), false)) {
        cState.SkipWithError("the simulated sensor cannot be opened");
        return;
    }
    QVector<unsigned char> cData;
    const QString sClearRecord = QStringLiteral("transcript %1 clear").arg(QLatin1String(s_pszSensor));
    for (auto _ : cState) {
        cState.PauseTiming();
        control(sClearRecord); // the record of every read would grow without end
        cDevice.Write(QStringLiteral("TRACE?"), true);
        cState.ResumeTiming();
        if (!cDevice.ReadBin(cData, s_iBlockBytes, true) || cData.size() != s_iBlockBytes) {
            cState.SkipWithError("ReadBin failed");
            return;
        }
        benchmark::DoNotOptimize(cData.data());
    }
    reportRate(cState);
}
BENCHMARK(BM_VisaReadBin)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& cState)
{
    std::vector<unsigned char> cSource(s_iBlockBytes);
    for (size_t i = 0; i < cSource.size(); ++i)
        cSource[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> cTarget(s_iBlockBytes);
    for (auto _ : cState) {
        std::memcpy(cTarget.data(), cSource.data(), cSource.size());
        benchmark::DoNotOptimize(cTarget.data());
        benchmark::ClobberMemory();
    }
    reportRate(cState);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The binding loads the simulated library as it would load a real one.
    qputenv("LUMETRA_VISA_LIBRARY", LUMETRA_SIMVISA_LIBRARY);
    QCoreApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
