// The trend chart with 100000 points stored, shown at "10k points", beside
// one QPainter::drawPolyline of the same points; AddDataPoint at the cap
// beside a plain ring write; one histogram and one Q-Q recomputation over
// 10000 points beside std::sort of them.
#include "BenchApplication.h"
#include "CStyleSheetRepository.h"
#include "CWidgetTrend.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <vector>

// Stands outside the unnamed namespace, because inside it the name would denote a different type
// local to this source file. Both functions have the same signature, so BM_Recompute10k can take
// either as a pointer.
struct CWidgetTrendTestAccess {
    static void histogram(CWidgetTrend &w, int iStart, int iCount) { w.computeHistogram(iStart, iCount); }
    static void quantiles(CWidgetTrend &w, int iStart, int iCount) { w.computeQuantiles(iStart, iCount); }
};

namespace {

const QSize c_cSize(800, 400);
const int c_iWindow = 10000;

// A repeatable signal between 0.85e-3 and 1.15e-3: a slow wave of about 628 points per period with
// a fast one of about 3.7 points on top, so neighbouring points differ.
double sample(int i)
{
    return 1e-3 * (1.0 + 0.1 * std::sin(i * 0.01) + 0.05 * std::sin(i * 1.7));
}

void fill(CWidgetTrend &cTrend)
{
    for (int i = 0; i < CWidgetTrend::c_iMaxPoints; ++i)
        cTrend.AddDataPoint(sample(i), 1.5 * sample(i));
}

void BM_TrendPaint10k(benchmark::State &cState)
{
    CStyleSheetRepository::setScreenScalingOverride(1.0);
    CWidgetTrend cTrend(nullptr);
    cTrend.resize(c_cSize);
    fill(cTrend);
    cTrend.setLength(c_iWindow);
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : cState) {
        QPainter cPainter(&cImage);
        cTrend.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_TrendPaint10k)->Unit(benchmark::kMillisecond);

void BM_PolylineBaseline10k(benchmark::State &cState)
{
    QPolygon cLine;
    // Index 0 lies at the right edge, x = 785, and the last point at 785 - 749 = 36. For y, 80 dB
    // span 370 pixels: a sample of 1e-3 gives 20 + 30 - 30 = 20, then 20 * 370 / 80 = 92 after
    // truncation, so y = 107.
    for (int i = 0; i < c_iWindow; ++i)
        cLine << QPoint(785 - int(i / double(c_iWindow) * 750), 15 + int((20 - 10 * std::log10(sample(i)) - 30) * 370 / 80));
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : cState) {
        QPainter cPainter(&cImage);
        cPainter.setPen(QPen(Qt::yellow, 1));
        cPainter.drawPolyline(cLine);
    }
}
BENCHMARK(BM_PolylineBaseline10k)->Unit(benchmark::kMillisecond);

void BM_AddDataPointAtCap(benchmark::State &cState)
{
    CWidgetTrend cTrend(nullptr);
    // Filling first means that each timed call adds to a chart that has already received
    // c_iMaxPoints points.
    fill(cTrend);
    double d = 1e-3;
    for (auto _ : cState) {
        cTrend.AddDataPoint(d, d);
        d += 1e-9;
    }
}
BENCHMARK(BM_AddDataPointAtCap);

void BM_RingWriteBaseline(benchmark::State &cState)
{
    std::vector<float> afValues(CWidgetTrend::c_iMaxPoints), afPeaks(CWidgetTrend::c_iMaxPoints);
    size_t uNext = 0;
    double d = 1e-3;
    for (auto _ : cState) {
        afValues[uNext] = float(d);
        afPeaks[uNext] = float(d);
        // Wraps to 0 after the last element, so the index stays valid for any number of
        // iterations.
        uNext = (uNext + 1) % afValues.size();
        d += 1e-9;
        benchmark::DoNotOptimize(afValues.data());
    }
}
BENCHMARK(BM_RingWriteBaseline);

// Recomputes over the last c_iWindow points: with 100000 stored, the start index is 90000.
void BM_Recompute10k(benchmark::State &cState, void (*pfnCompute)(CWidgetTrend &, int, int))
{
    CWidgetTrend cTrend(nullptr);
    fill(cTrend);
    for (auto _ : cState)
        pfnCompute(cTrend, CWidgetTrend::c_iMaxPoints - c_iWindow, c_iWindow);
}
BENCHMARK_CAPTURE(BM_Recompute10k, histogram, &CWidgetTrendTestAccess::histogram)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Recompute10k, quantiles, &CWidgetTrendTestAccess::quantiles)->Unit(benchmark::kMicrosecond);

void BM_SortBaseline10k(benchmark::State &cState)
{
    std::vector<float> afSource(c_iWindow);
    // Uses the same sample indices as the recomputation's window, so the sort handles the same
    // values.
    for (int i = 0; i < c_iWindow; ++i)
        afSource[i] = float(sample(CWidgetTrend::c_iMaxPoints - c_iWindow + i));
    for (auto _ : cState) {
        // Sorting works in place, so each pass needs a fresh unsorted copy; that copy is included
        // in the time.
        std::vector<float> afSorted = afSource;
        std::sort(afSorted.begin(), afSorted.end());
        benchmark::DoNotOptimize(afSorted.data());
    }
}
BENCHMARK(BM_SortBaseline10k)->Unit(benchmark::kMicrosecond);

} // namespace

LUMETRA_WIDGET_BENCHMARK_MAIN()
