// The I/Q plot's column reduction of 2,000,000 samples, in memory and from a
// temporary file, in ns per sample beside a bare loop over the same samples
// with the same square roots and atan2 calls; and one paint of a 1000 x 400
// plot in the I/Q mode with the marker band, in ms, with valid band images
// beside a paint that rebuilds them.
#include "CRatioReporter.h"
#include "CWidgetIQTrace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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

// The plot of the paint benchmarks: 2,000,000 samples with marker bytes,
// both brackets and the zoom cursor, painted once on screen.
struct CPaintedPlot
{
    CWidgetIQTrace cPlot;
    QImage cImage{1000, 400, QImage::Format_ARGB32_Premultiplied};

    CPaintedPlot()
    {
        cPlot.resize(cImage.size());
        cPlot.setTraceMode(CWidgetIQTrace::DSP_IQ);
        cPlot.enMkrArea(true);
        cPlot.enLegend(true);
        cPlot.setSampleRate(1e6);
        cPlot.setAbsStartSample(1);
        cPlot.setAbsStopTime(c_iSamples / 1e6);
        const QVector<complex> cBlock = signalBlock();
        QVector<unsigned char> cMarkers(c_iSamples);
        for (int k = 0; k < c_iSamples; ++k)
            cMarkers[k] = static_cast<unsigned char>((k / 3000) ^ (k / 7001));
        cPlot.setData(cBlock, cMarkers);
        cPlot.enTrcBrackets(true);
        cPlot.enMkrBrackets(true);
        cPlot.setBracketTime(1, 0.5);
        cPlot.setBracketTime(2, 1.5);
        cPlot.enZoomCsr(true);
        cPlot.setZoomCsrTime(1.0, false);
        cPlot.render(&cImage); // reduces the data and clears the redraw flag
    }
    void paint()
    {
        QPainter cPainter(&cImage);
        QRect cRect = cImage.rect();
        cPlot.PaintToObj(cPainter, cRect);
    }
};

void BM_PaintCached(benchmark::State &cState)
{
    CPaintedPlot cPlotted;
    for (auto _ : cState) {
        cPlotted.paint();
        benchmark::DoNotOptimize(cPlotted.cImage.constBits());
    }
}

void BM_PaintRebuild(benchmark::State &cState)
{
    CPaintedPlot cPlotted;
    QEvent cStyle(QEvent::StyleChange); // marks the images stale until the next screen paint
    QApplication::sendEvent(&cPlotted.cPlot, &cStyle);
    for (auto _ : cState) {
        cPlotted.paint();
        benchmark::DoNotOptimize(cPlotted.cImage.constBits());
    }
}

} // namespace

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTraceMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeTraceFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintRebuild)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    return runWithRatios(argc, argv,
                         {{"BM_ComputeTraceMemory", "BM_PlainLoop"},
                          {"BM_ComputeTraceFile", "BM_PlainLoop"},
                          {"BM_PaintRebuild", "BM_PaintCached"}});
}
