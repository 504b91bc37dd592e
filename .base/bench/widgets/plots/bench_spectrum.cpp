// The spectrum view's work beside its bare parts in the same run: addData of
// a 4 Mi-sample block at N = 1024 in ns per sample beside as many
// CFFT::ForwardShifted calls as it makes, and a 1000 x 500 waterfall rebuilt
// from 500 spectra beside filling the same image (ns per pixel).
#include "CFFT.h"
#include "CRatioReporter.h"
#include "QtWidgetSpectrumEx.h"

#include <QApplication>

#include <cmath>

namespace {

constexpr int c_iBlock = QtWidgetSpectrumEx::s_iMaxBlockLength;
constexpr int c_iLength = 1024;
constexpr int c_iSegments = 2 * c_iBlock / c_iLength - 1; // half overlap

QVector<complex> signalBlock()
{
    QVector<complex> c(c_iBlock);
    for (int k = 0; k < c_iBlock; ++k)
        c[k] = complex(std::cos(0.1 * k), std::sin(0.1 * k) + 0.001 * (k % 7));
    return c;
}

// Exposes the history, so that the waterfall can be fed without FFTs.
class CBenchSpectrum : public QtWidgetSpectrumEx
{
public:
    QList<QList<double>> &history() { return m_cHistory; }
    const QImage &waterfall() const { return m_cWaterfall; }
};

void BM_ForwardShifted(benchmark::State &cState)
{
    const QVector<complex> cBlock = signalBlock();
    QVector<complex> cOut(c_iLength);
    for (auto _ : cState) {
        for (int s = 0; s < c_iSegments; ++s) {
            CFFT::ForwardShifted(cBlock.constData() + s * (c_iLength / 2), cOut.data(), c_iLength);
            benchmark::DoNotOptimize(cOut.data());
        }
        benchmark::ClobberMemory();
    }
    setItems(cState, c_iBlock);
}

void BM_AddData(benchmark::State &cState)
{
    const QVector<complex> cBlock = signalBlock();
    CBenchSpectrum cView;
    cView.setFFTLength(c_iLength);
    for (auto _ : cState) {
        cView.addData(cBlock);
        benchmark::ClobberMemory();
    }
    setItems(cState, c_iBlock);
}

void BM_FillImage(benchmark::State &cState)
{
    QImage cImage(1000, 500, QImage::Format_RGB32);
    for (auto _ : cState) {
        cImage = QImage(1000, 500, QImage::Format_RGB32);
        cImage.fill(qRgb(0, 0, 64));
        benchmark::DoNotOptimize(cImage.constBits());
    }
    setItems(cState, 1000.0 * 500.0);
}

void BM_Waterfall(benchmark::State &cState)
{
    CBenchSpectrum cView;
    cView.setFFTLength(c_iLength);
    cView.setViewMode(QtWidgetSpectrumEx::SMODE_SPECTROGRAM);
    for (int r = 0; r < 500; ++r) {
        QList<double> cLevels;
        for (int k = 0; k < c_iLength; ++k)
            cLevels << -100.0 + std::fmod(k * 0.37 + r, 100.0);
        cView.history() << cLevels;
    }
    for (auto _ : cState) {
        cView.updateWaterfallImage(1000, 500);
        benchmark::DoNotOptimize(cView.waterfall().constBits());
    }
    setItems(cState, 1000.0 * 500.0);
}

} // namespace

BENCHMARK(BM_ForwardShifted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Waterfall)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    return runWithRatios(argc, argv, {{"BM_AddData", "BM_ForwardShifted"}, {"BM_Waterfall", "BM_FillImage"}});
}
