// Writing a waveform file from a 100 MB I/Q stream and reading it back, in
// MB/s of the waveform file (the "MB" rate counter), beside fwrite and fread
// of the same number of bytes in the same run.
#include "BufferedIO.h"
#include "VkFileIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 s_lStreamBytes = 100LL << 20;
constexpr qint64 s_lSamples = s_lStreamBytes / 8;

struct CFixture
{
    QTemporaryDir cDir;
    BufferedIO cStream;
    QString sFile;
    qint64 lFileBytes = 0;

    CFixture()
    {
        sFile = cDir.filePath(QStringLiteral("bench.wv"));
        cStream.initBuffer(false, false);
        cStream.resetAndWriteHeader(QStringLiteral("IQF"));
        for (qint64 i = 0; i < s_lSamples; ++i)
            cStream.write(complex(std::sin(double(i) * 0.001) * 0.7, std::cos(double(i) * 0.001) * 0.7));
        lFileBytes = 4 * s_lSamples + 200;
    }
};

CFixture& fixture()
{
    static CFixture s_cFixture;
    return s_cFixture;
}

void reportRate(benchmark::State& cState, qint64 lBytes)
{
    cState.counters["MB"] =
        benchmark::Counter(double(cState.iterations()) * double(lBytes) / 1e6, benchmark::Counter::kIsRate);
}

bool writeFile(CFixture& c)
{
    VkFileIO cIo;
    VkFileIO::cWvOutData cData;
    cData.dClock = 1e8;
    cData.dMarkerClock = 1e8;
    cData.lSamples = s_lSamples;
    cData.bLevelOffsKnown = true;
    return cIo.generateWvFile(&cData, c.sFile, &c.cStream, nullptr, nullptr, false);
}

void BM_GenerateWvFile(benchmark::State& cState)
{
    CFixture& c = fixture();
    for (auto _ : cState) {
        if (!writeFile(c))
            cState.SkipWithError("generateWvFile failed");
    }
    c.lFileBytes = QFile(c.sFile).size();
    reportRate(cState, c.lFileBytes);
}

void BM_ReadWvFile(benchmark::State& cState)
{
    CFixture& c = fixture();
    if (!QFile::exists(c.sFile) && !writeFile(c))
        cState.SkipWithError("generateWvFile failed");
    BufferedIO cTarget;
    cTarget.initBuffer(false, false);
    for (auto _ : cState) {
        VkFileIO cIo;
        VkFileIO::cWvInData cData;
        cData.sFileName = c.sFile;
        cData.pIqStream = &cTarget;
        if (!cIo.ReadWvFile(cData))
            cState.SkipWithError("ReadWvFile failed");
    }
    reportRate(cState, QFile(c.sFile).size());
}

void BM_Fwrite(benchmark::State& cState)
{
    CFixture& c = fixture();
    const std::vector<char> cBytes(size_t(c.lFileBytes), 'x');
    const QByteArray cPath = QFile::encodeName(c.cDir.filePath(QStringLiteral("plain.bin")));
    for (auto _ : cState) {
        std::FILE* pFile = std::fopen(cPath.constData(), "wb");
        if (!pFile || std::fwrite(cBytes.data(), 1, cBytes.size(), pFile) != cBytes.size())
            cState.SkipWithError("fwrite failed");
        if (pFile)
            std::fclose(pFile);
    }
    reportRate(cState, c.lFileBytes);
}

void BM_Fread(benchmark::State& cState)
{
    CFixture& c = fixture();
    const QByteArray cPath = QFile::encodeName(c.sFile);
    std::vector<char> cBytes(size_t(QFile(c.sFile).size()));
    for (auto _ : cState) {
        std::FILE* pFile = std::fopen(cPath.constData(), "rb");
        if (!pFile || std::fread(cBytes.data(), 1, cBytes.size(), pFile) != cBytes.size())
            cState.SkipWithError("fread failed");
        if (pFile)
            std::fclose(pFile);
        benchmark::DoNotOptimize(cBytes.data());
    }
    reportRate(cState, qint64(cBytes.size()));
}

} // namespace

BENCHMARK(BM_GenerateWvFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadWvFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
