// Writing a waveform file from a 100 MB I/Q stream and reading it back into
// such a stream, beside fwrite and fread of the waveform file's bytes in the
// same run. All times are wall-clock times: "MB" is the rate of the waveform
// file's bytes, "IQ MB" that of the I/Q stream's.
//
// Two parts of the read that no reader can go below, in the same run: the
// I/Q stream's bytes written into a temporary stream, and the running mean
// of the samples' power, a serial chain of one multiply and one add per sample.
#include "BufferedIO.h"
#include "VkFileIO.h"
#include "WvPower.h"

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

    CFixture()
    {
        sFile = cDir.filePath(QStringLiteral("bench.wv"));
        cStream.initBuffer(false, false);
        cStream.resetAndWriteHeader(QStringLiteral("IQF"));
        std::vector<complex> vChunk(4096);
        for (qint64 i = 0; i < s_lSamples; i += qint64(vChunk.size())) {
            for (size_t k = 0; k < vChunk.size(); ++k) {
                const double dPhase = double(i + qint64(k)) * 0.001;
                vChunk[k] = complex(std::sin(dPhase) * 0.7, std::cos(dPhase) * 0.7);
            }
            cStream.write(vChunk.data(), unsigned(qMin<qint64>(s_lSamples - i, qint64(vChunk.size()))));
        }
    }
};

CFixture& fixture()
{
    static CFixture s_cFixture;
    return s_cFixture;
}

// Rates per wall-clock second: the benchmarks run on real time.
void reportRate(benchmark::State& cState, qint64 lBytes, const char* pszName = "MB")
{
    cState.counters[pszName] =
        benchmark::Counter(double(cState.iterations()) * double(lBytes) / 1e6, benchmark::Counter::kIsRate);
}

// The waveform file, written once when no benchmark has written it yet.
bool haveFile(CFixture& c);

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
        if (!writeFile(c)) {
            cState.SkipWithError("generateWvFile failed");
            return;
        }
    }
    reportRate(cState, QFile(c.sFile).size());
    reportRate(cState, s_lStreamBytes, "IQ MB");
}

bool haveFile(CFixture& c)
{
    return QFile::exists(c.sFile) || writeFile(c);
}

void BM_ReadWvFile(benchmark::State& cState)
{
    CFixture& c = fixture();
    if (!haveFile(c)) {
        cState.SkipWithError("generateWvFile failed");
        return;
    }
    BufferedIO cTarget;
    cTarget.initBuffer(false, false);
    for (auto _ : cState) {
        VkFileIO cIo;
        VkFileIO::cWvInData cData;
        cData.sFileName = c.sFile;
        cData.pIqStream = &cTarget;
        if (!cIo.ReadWvFile(cData) || cData.lSamples != s_lSamples) {
            cState.SkipWithError("ReadWvFile failed");
            return;
        }
    }
    reportRate(cState, QFile(c.sFile).size());
    reportRate(cState, s_lStreamBytes, "IQ MB");
}

// The waveform file's bytes.
std::vector<char> fileBytes(CFixture& c)
{
    QFile cFile(c.sFile);
    if (!haveFile(c) || !cFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray cBytes = cFile.readAll();
    return std::vector<char>(cBytes.constData(), cBytes.constData() + cBytes.size());
}

void BM_Fwrite(benchmark::State& cState)
{
    CFixture& c = fixture();
    const std::vector<char> cBytes = fileBytes(c);
    if (cBytes.empty()) {
        cState.SkipWithError("no waveform file");
        return;
    }
    const QByteArray cPath = QFile::encodeName(c.cDir.filePath(QStringLiteral("plain.bin")));
    for (auto _ : cState) {
        std::FILE* pFile = std::fopen(cPath.constData(), "wb");
        if (!pFile || std::fwrite(cBytes.data(), 1, cBytes.size(), pFile) != cBytes.size())
            cState.SkipWithError("fwrite failed");
        if (pFile)
            std::fclose(pFile);
    }
    reportRate(cState, qint64(cBytes.size()));
}

void BM_Fread(benchmark::State& cState)
{
    CFixture& c = fixture();
    if (!haveFile(c)) {
        cState.SkipWithError("generateWvFile failed");
        return;
    }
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

// The reader's I/Q stream: its bytes into the same kind of temporary stream, in
// the reader's chunks of 16384 samples.
void BM_IqStreamWrite(benchmark::State& cState)
{
    std::vector<char> vChunk(16384 * BufferedIO::s_iSampleBytes);
    for (size_t i = 0; i < vChunk.size(); ++i)
        vChunk[i] = char(i * 7);
    BufferedIO cTarget;
    cTarget.initBuffer(false, false);
    for (auto _ : cState) {
        bool bWritten = cTarget.resetAndWriteHeader(QStringLiteral("IQF"));
        for (qint64 i = 0; bWritten && i < s_lStreamBytes; i += qint64(vChunk.size()))
            bWritten = cTarget.writeBytes(unsigned(qMin<qint64>(s_lStreamBytes - i, qint64(vChunk.size()))), vChunk.data());
        if (!bWritten || !cTarget.restartAtBeginning()) {
            cState.SkipWithError("the temporary stream cannot be written");
            return;
        }
    }
    reportRate(cState, s_lStreamBytes, "IQ MB");
}

// The running mean of the power over as many samples as the file holds, alone.
void BM_PowerMean(benchmark::State& cState)
{
    std::vector<double> vPower(512);
    for (size_t i = 0; i < vPower.size(); ++i)
        vPower[i] = 0.49 * (1.0 + 1e-3 * std::sin(double(i)));
    for (auto _ : cState) {
        double dN = 0.0;
        double dMean = 0.0;
        double dMax = 0.0;
        for (qint64 i = 0; i < s_lSamples; i += qint64(vPower.size())) {
            for (size_t k = 0; k < vPower.size() && i + qint64(k) < s_lSamples; ++k)
                wvpower::add(vPower[k], dN, dMean, dMax);
        }
        benchmark::DoNotOptimize(dMean);
        benchmark::DoNotOptimize(dMax);
    }
    cState.counters["per sample"] = benchmark::Counter(double(cState.iterations()) * double(s_lSamples),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_GenerateWvFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Fwrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadWvFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Fread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_IqStreamWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PowerMean)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
