// The statistics window's first paint in a fresh process, when no font it
// asks for has been sized yet, beside a repaint of the same window at the same
// size with every font sized; and the fitted fonts alone, first and repeated.
#include "BenchMain.h"
#include "CFontRepository.h"
#include "StatisticsDlg.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

const QSize c_cSize(1280, 960);

// The fitted fonts that the readouts and tiles ask for at this window size.
void fitFonts()
{
    for (int iHeight : {15, 25, 40, 80, 120, 200, 300})
        benchmark::DoNotOptimize(CFontRepository::GetMatchingFont(4, 4000, iHeight));
}

void paint(StatisticsDlg& cDlg, QImage& cImage)
{
    QPainter cPainter(&cImage);
    cDlg.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
}

// Runs once, first in the process: the time is the GUI thread's stall.
void BM_StatisticsFirstPaint(benchmark::State& cState)
{
    StatisticsDlg cDlg;
    cDlg.resize(c_cSize);
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : cState)
        paint(cDlg, cImage);
}
BENCHMARK(BM_StatisticsFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StatisticsRepaint(benchmark::State& cState)
{
    StatisticsDlg cDlg;
    cDlg.resize(c_cSize);
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    paint(cDlg, cImage);
    for (auto _ : cState)
        paint(cDlg, cImage);
}
BENCHMARK(BM_StatisticsRepaint)->Unit(benchmark::kMillisecond);

// The fonts' first fitting runs once, after the window's paint has sized its
// own: the sizes here are new to the process.
void BM_FitFontsFirst(benchmark::State& cState)
{
    for (auto _ : cState)
        fitFonts();
}
BENCHMARK(BM_FitFontsFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FitFontsRepeated(benchmark::State& cState)
{
    for (auto _ : cState)
        fitFonts();
}
BENCHMARK(BM_FitFontsRepeated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
