// The I/Q plot's column reduction of 2,000,000 samples, in memory and from a
// temporary file, in ns per sample beside a bare loop over the same samples
// with the same square roots and atan2 calls.
#include "CRatioReporter.h"
#include "CWidgetIQTrace.h"

#include <QApplication>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>

namespace {

constexpr int c_iSamples = 2000000;

QVector<complex> signalBlock()
{
    QVector<complex> c(c_iSamples);
    for (int k = 0; k < c_iSamples; ++k)
        c[k] = complex(std::cos(0.01 * k) * (1.0 + 0.1 * (k % 7)), std::sin(0.01 * k));
    return c;
}

// Q then I as 4-byte floats, the plot's I/Q file format.
QSharedPointer<QTemporaryFile> signalFile(const QVector<complex> &cBlock)
{
    auto cFile = QSharedPointer<QTemporaryFile>::create();
    if (!cFile->open())
        return {};
    QByteArray cBytes(cBlock.size() * 8, Qt::Uninitialized);
    char *p = cBytes.data();
    for (const complex &c : cBlock) {
        const float pfRecord[2] = {float(c.im), float(c.re)};
        std::memcpy(p, pfRecord, 8);
        p += 8;
    }
    if (cFile->write(cBytes) != cBytes.size())
        return {};
    cFile->close();
    return cFile;
}

void BM_PlainLoop(benchmark::State &cState)
{
    const QVector<complex> cBlock = signalBlock();
    for (auto _ : cState) {
        double dMag = 0.0, dPhase = 0.0;
        for (const complex &c : cBlock) {
            const double m = std::sqrt(c.re * c.re + c.im * c.im);
            dMag += m;
            dPhase += m > 1e-6 ? std::atan2(c.im, c.re) : 0.0;
        }
        benchmark::DoNotOptimize(dMag);
        benchmark::DoNotOptimize(dPhase);
    }
    setItems(cState, c_iSamples);
}

void BM_ComputeTraceMemory(benchmark::State &cState)
{
    const QVector<complex> cBlock = signalBlock();
    const QVector<unsigned char> cNoMarkers;
    CWidgetIQTrace cPlot;
    for (auto _ : cState) {
        cPlot.setData(cBlock, cNoMarkers); // a shared copy: marks the data new
        cPlot.computeTrace();
        benchmark::ClobberMemory();
    }
    setItems(cState, c_iSamples);
}

void BM_ComputeTraceFile(benchmark::State &cState)
{
    const QSharedPointer<QTemporaryFile> cFile = signalFile(signalBlock());
    if (!cFile) {
        cState.SkipWithError("cannot write the temporary file");
        return;
    }
    CWidgetIQTrace cPlot;
    for (auto _ : cState) {
        cPlot.setData(cFile);
        cPlot.computeTrace();
        benchmark::ClobberMemory();
    }
    setItems(cState, c_iSamples);
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTraceMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTraceFile)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    return runWithRatios(argc, argv,
                         {{"BM_ComputeTraceMemory", "BM_PlainLoop"}, {"BM_ComputeTraceFile", "BM_PlainLoop"}});
}
