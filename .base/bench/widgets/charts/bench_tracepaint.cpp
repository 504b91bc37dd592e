// The trace chart painted into an 800 x 600 image through PaintToObj, for one
// 8192-point trace drawn as lines and for 100000 points as persistent dots
// (ten 10000-point scans), beside Qwt drawing the same data into the same
// image size (a QwtPlotCurve rendered by QwtPlotRenderer) and beside a bare
// QPainter::drawPolyline of the same points; antialiasing as the chart draws
// (on for lines, off for dots). Prints ms per paint and both ratios.

#include "CWidgetTrace.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_renderer.h>
#include <qwt_symbol.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QSize c_cSize(800, 600);
const int c_iLinePoints = 8192;
const int c_iDotScans = 10;
const int c_iDotPoints = 10000;

// ms per paint of each benchmark, for the ratios at the end.
std::map<std::string, double> s_cMsPerPaint;

// A noisy pulse in W for scan j.
std::vector<double> trace(int n, int j)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) {
        const bool bOn = i > n / 4 && i < n / 2;
        v[i] = (bOn ? 1e-2 : 1e-5) * (1.0 + 0.3 * std::sin(i * 0.05 + j));
    }
    return v;
}

double toDbm(double w)
{
    return 10.0 * std::log10(w) + 30.0;
}

// The data as the other drawers see it: time in s and level in dBm.
QPolygonF points(int n, int iScans)
{
    QPolygonF c;
    c.reserve(n * iScans);
    for (int j = 0; j < iScans; ++j) {
        const std::vector<double> v = trace(n, j);
        for (int i = 0; i < n; ++i)
            c << QPointF(-0.0005 + i * 0.001 / (n - 1), toDbm(v[i]));
    }
    return c;
}

template <typename F>
void timePaints(benchmark::State &state, const char *pszName, F fnPaint)
{
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    const auto tStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cImage.fill(Qt::black);
        QPainter cPainter(&cImage);
        fnPaint(cPainter);
        cPainter.end();
        benchmark::DoNotOptimize(cImage.constBits());
    }
    const double dMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tStart).count();
    s_cMsPerPaint[pszName] = dMs / double(state.iterations());
}

void chart(benchmark::State &state, const char *pszName, bool bDots)
{
    CWidgetTrace cChart;
    cChart.setMinLogLevel(-100.0);
    if (bDots) {
        cChart.SetViewMode(CWidgetTrace::TRC_DOTS);
        for (int j = 0; j < c_iDotScans; ++j) {
            const std::vector<double> v = trace(c_iDotPoints, j);
            cChart.SetTraceData(c_iDotPoints, v.data(), nullptr, nullptr);
        }
    } else {
        const std::vector<double> v = trace(c_iLinePoints, 0);
        cChart.SetTraceData(c_iLinePoints, v.data(), nullptr, nullptr);
    }
    QRect cRect(QPoint(0, 0), c_cSize);
    timePaints(state, pszName, [&](QPainter &p) { cChart.PaintToObj(p, cRect); });
}

void qwt(benchmark::State &state, const char *pszName, bool bDots)
{
    QwtPlot cPlot;
    cPlot.setAxisScale(QwtPlot::xBottom, -0.0005, 0.0005);
    cPlot.setAxisScale(QwtPlot::yLeft, -60.0, 20.0);
    QwtPlotCurve *pCurve = new QwtPlotCurve();
    pCurve->setSamples(bDots ? points(c_iDotPoints, c_iDotScans) : points(c_iLinePoints, 1));
    pCurve->setPen(QColor(220, 195, 25), 1);
    pCurve->setStyle(bDots ? QwtPlotCurve::Dots : QwtPlotCurve::Lines);
    pCurve->setRenderHint(QwtPlotItem::RenderAntialiased, !bDots);
    pCurve->attach(&cPlot);
    cPlot.resize(c_cSize);
    cPlot.replot();
    QwtPlotRenderer cRenderer;
    const QRectF cRect(QPointF(0, 0), QSizeF(c_cSize));
    timePaints(state, pszName, [&](QPainter &p) { cRenderer.render(&cPlot, &p, cRect); });
}

void polyline(benchmark::State &state, const char *pszName, bool bDots)
{
    // The same points mapped to the plot of the chart's layout.
    QPolygonF cPoints = bDots ? points(c_iDotPoints, c_iDotScans) : points(c_iLinePoints, 1);
    for (QPointF &c : cPoints)
        c = QPointF(15 + (c.x() + 0.0005) / 0.001 * 770, 18 + (20.0 - c.y()) / 80.0 * 492);
    timePaints(state, pszName, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, !bDots);
        p.setPen(QPen(QColor(220, 195, 25), 1));
        p.drawPolyline(cPoints);
    });
}

void BM_ChartLines(benchmark::State &s) { chart(s, "chart lines", false); }
void BM_QwtLines(benchmark::State &s) { qwt(s, "qwt lines", false); }
void BM_PolylineLines(benchmark::State &s) { polyline(s, "polyline lines", false); }
void BM_ChartDots(benchmark::State &s) { chart(s, "chart dots", true); }
void BM_QwtDots(benchmark::State &s) { qwt(s, "qwt dots", true); }
void BM_PolylineDots(benchmark::State &s) { polyline(s, "polyline dots", true); }

BENCHMARK(BM_ChartLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QwtLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QwtDots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylineDots)->Unit(benchmark::kMillisecond);

void printRatios(const char *pszKind)
{
    const std::string sKind(pszKind);
    const auto at = [](const std::string &s) {
        const auto it = s_cMsPerPaint.find(s);
        return it == s_cMsPerPaint.end() ? 0.0 : it->second;
    };
    const double dChart = at("chart " + sKind);
    const double dQwt = at("qwt " + sKind);
    const double dPoly = at("polyline " + sKind);
    if (dChart <= 0.0 || dQwt <= 0.0 || dPoly <= 0.0)
        return;
    std::printf("%-6s chart %8.3f ms  qwt %8.3f ms  polyline %8.3f ms  chart/qwt %6.2f  chart/polyline %6.2f\n",
                pszKind, dChart, dQwt, dPoly, dChart / dQwt, dChart / dPoly);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printRatios("lines");
    printRatios("dots");
    return 0;
}
