// The log chart's intake of 1,000,000 values spread over its eight traces,
// with a recording time that their 20000 points just hold and the whole time
// in view (each completed point levels its trace and updates one column), in
// ns per value beside writing the same values into plain arrays.
#include "CRatioReporter.h"
#include "CWidgetLog.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

constexpr int c_iValues = 1000000;
constexpr int c_iPerTrace = c_iValues / CWidgetLog::c_iTraces;
constexpr long c_lStepMs = 10;
// A little more than the values span, so that the last point is not refused.
constexpr double c_dRecordingTime = c_iPerTrace * c_lStepMs / 1000.0 + 1.0;

struct CFeed
{
    std::vector<double> cValues;
    std::vector<long> cTimes;
    std::vector<int> cTraces;
};

// Traces in turn, each at its own times 0, 10, 20 ... ms.
const CFeed &feed()
{
    static const CFeed s_cFeed = [] {
        CFeed c;
        c.cValues.reserve(c_iValues);
        c.cTimes.reserve(c_iValues);
        c.cTraces.reserve(c_iValues);
        for (int n = 0; n < c_iValues; ++n) {
            const int iTrace = n % CWidgetLog::c_iTraces;
            const int iStep = n / CWidgetLog::c_iTraces;
            c.cValues.push_back(-30.0 + 10.0 * std::sin(0.001 * iStep + iTrace) + 0.1 * (n % 13));
            c.cTimes.push_back(iStep * c_lStepMs);
            c.cTraces.push_back(iTrace);
        }
        return c;
    }();
    return s_cFeed;
}

void BM_PlainArrays(benchmark::State &cState)
{
    const CFeed &c = feed();
    std::vector<double> cStore(c_iValues);
    std::vector<long> cTimes(c_iValues);
    int piFill[CWidgetLog::c_iTraces] = {};
    for (auto _ : cState) {
        std::fill(std::begin(piFill), std::end(piFill), 0);
        for (int n = 0; n < c_iValues; ++n) {
            const int iTrace = c.cTraces[n];
            const int iIndex = iTrace * c_iPerTrace + piFill[iTrace]++;
            cStore[iIndex] = c.cValues[n];
            cTimes[iIndex] = c.cTimes[n];
        }
        benchmark::DoNotOptimize(cStore.data());
        benchmark::DoNotOptimize(cTimes.data());
        benchmark::ClobberMemory();
    }
    setItems(cState, c_iValues);
}

void BM_AddDataPoint(benchmark::State &cState)
{
    const CFeed &c = feed();
    CWidgetLog cLog;
    cLog.SetTraceEnable(true, -1);
    if (!cLog.SetRecordingTime(c_dRecordingTime)) {
        cState.SkipWithError("recording time refused");
        return;
    }
    cLog.cm_zoom_tall();
    // One paint gives the plot width that the column updates work on.
    QImage cImage(1200, 900, QImage::Format_ARGB32);
    {
        QPainter cPainter(&cImage);
        QRect cRect(0, 0, cImage.width(), cImage.height());
        cLog.PaintToObj(cPainter, cRect);
    }
    int iRefused = 0;
    for (auto _ : cState) {
        cState.PauseTiming();
        cLog.Clear(false);
        cState.ResumeTiming();
        for (int n = 0; n < c_iValues; ++n)
            iRefused += cLog.AddDataPoint(c.cValues[n], c.cTimes[n], c.cTraces[n]) ? 0 : 1;
        benchmark::ClobberMemory();
    }
    if (iRefused != 0)
        cState.SkipWithError("values were refused");
    else if (cLog.pointCount(CWidgetLog::c_iTraces - 1) < CWidgetLog::c_iPoints - 20)
        cState.SkipWithError("the points were not filled");
    setItems(cState, c_iValues);
}

} // namespace

BENCHMARK(BM_PlainArrays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddDataPoint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    return runWithRatios(argc, argv, {{"BM_AddDataPoint", "BM_PlainArrays"}});
}
