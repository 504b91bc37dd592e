// Paints of a 19-tile multi-sensor grid at one size (fonts reused), of two
// grids of different sizes in turn (the shared fonts refit on every paint),
// beside drawText of the same texts in one fixed font.
#include "BenchApplication.h"
#include "CFontRepository.h"
#include "CStyleSheetRepository.h"
#include "CTileGridBase.h"
#include "CWidgetMulti.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace {

// Tiles 0 to 15 are plain sensors and 16 to 18 are math tiles; the threshold 16 in records() has
// to stay below this count for math tiles to appear.
const int c_iTiles = 19;

// Builds the same records on each call, so the grids and the text baseline work from equal names
// and serials.
QVector<CWidgetMulti::tMeasData> records()
{
    QVector<CWidgetMulti::tMeasData> lstRecords;
    for (int i = 0; i < c_iTiles; ++i) {
        CWidgetMulti::tMeasData r;
        r.bShow = true;
        r.bAvailable = true;
        r.bMath = i >= 16;
        r.sUnit = r.bMath ? QStringLiteral("PREL") : QString();
        // Each sensor lies a quarter decade, or 2.5 dB, below the one before: i = 0 gives 1e-3 and
        // i = 15 gives 10^-6.75, about 1.8e-7. The levels therefore differ from tile to tile.
        r.dValue = r.bMath ? 1.5 : std::pow(10.0, -3.0 - i / 4.0);
        r.dLowLimit = 1e-12;
        // Sensors are numbered from 1 to 16, and the math tiles i = 16, 17, 18 become "M 1", "M
        // 2", "M 3".
        r.sName = r.bMath ? QString("M %1").arg(i - 15) : QString::number(i + 1);
        r.sType = QStringLiteral("ZRM-Z11");
        r.sSerial = QString::number(100000 + i);
        r.iAvCount = 16;
        r.dAperture = 0.02;
        r.dFreq = 1e9;
        r.bOffset = i % 3 == 0;
        lstRecords << r;
    }
    return lstRecords;
}

// Calls PaintToObj directly with a rectangle of the grid's own size, so neither a window nor a
// paint event is involved. Opening the painter is part of the measured time, as it is in the text
// baseline.
void paint(CWidgetMulti &cGrid, QImage &cImage)
{
    QPainter cPainter(&cImage);
    QRect cTarget(QPoint(0, 0), cGrid.size());
    cGrid.PaintToObj(cPainter, cTarget);
}

void BM_GridFixedSize(benchmark::State &cState)
{
    CStyleSheetRepository::setScreenScalingOverride(1.0);
    QVector<CWidgetMulti::tMeasData> lstRecords = records();
    CWidgetMulti cGrid;
    cGrid.resize(900, 700);
    cGrid.SetMeasData(lstRecords);
    QImage cImage(cGrid.size(), QImage::Format_ARGB32_Premultiplied);
    // No paint precedes the loop, so whatever the first paint has to set up counts in the result
    // and is spread over the iterations.
    for (auto _ : cState)
        paint(cGrid, cImage);
}
BENCHMARK(BM_GridFixedSize)->Unit(benchmark::kMillisecond);

void BM_TwoGridsInTurn(benchmark::State &cState)
{
    QVector<CWidgetMulti::tMeasData> lstRecords = records();
    CWidgetMulti cLarge, cSmall;
    cLarge.resize(900, 700);
    cSmall.resize(700, 500);
    cLarge.SetMeasData(lstRecords);
    cSmall.SetMeasData(lstRecords);
    // Sized for the larger grid; the smaller one covers only the upper left 700 x 500 pixels.
    QImage cImage(900, 700, QImage::Format_ARGB32_Premultiplied);
    bool bLarge = true;
    for (auto _ : cState) {
        // One iteration is one paint, so the reported time is the mean of a large and a small
        // paint, not the cost of a pair.
        paint(bLarge ? cLarge : cSmall, cImage);
        bLarge = !bLarge;
    }
}
BENCHMARK(BM_TwoGridsInTurn)->Unit(benchmark::kMillisecond);

void BM_DrawTextBaseline(benchmark::State &cState)
{
    const QVector<CWidgetMulti::tMeasData> lstRecords = records();
    // Takes the tile positions for the same 900 x 700 area from the grid's base class, once and
    // outside the timing.
    const CTileGridBase::Layout cLayout = CTileGridBase::layout(QRect(0, 0, 900, 700), c_iTiles);
    const QFont cFont = CFontRepository::GetExactFont(14);
    const QString sMinus(QChar(0x2212));
    QImage cImage(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : cState) {
        QPainter cPainter(&cImage);
        cPainter.setRenderHint(QPainter::TextAntialiasing);
        cPainter.setFont(cFont);
        // Ten texts per tile make 190 drawText calls per iteration.
        for (int k = 0; k < c_iTiles; ++k) {
            const CWidgetMulti::tMeasData &r = lstRecords[k];
            const QPoint o = cLayout.origin(k);
            const int TW = cLayout.iTileWidth, TH = cLayout.iTileHeight;
            cPainter.drawText(QRect(o.x(), o.y(), TW / 5, TH / 3), Qt::AlignLeft | Qt::AlignBottom, r.sName);
            cPainter.drawText(QRect(o.x(), o.y() + TH / 3, TW / 5, TH / 3), Qt::AlignLeft | Qt::AlignVCenter, "Z11");
            cPainter.drawText(QRect(o.x(), o.y() + 2 * TH / 3, TW / 5, TH / 3), Qt::AlignLeft | Qt::AlignTop, r.sSerial);
            cPainter.drawText(QRect(o.x() + TW / 5, o.y(), TW / 3, TH), Qt::AlignRight | Qt::AlignVCenter, sMinus + "12.50");
            cPainter.drawText(QRect(o.x() + TW / 2, o.y(), TW / 6, TH), Qt::AlignLeft | Qt::AlignVCenter, " dBm");
            // The right-hand column starts at two thirds of the tile: for TW = 180 it is 60 wide
            // from x offset 120. Label and value share one rectangle there and are kept apart by
            // left and right alignment.
            const int X = o.x() + 2 * TW / 3;
            cPainter.drawText(QRect(X, o.y(), TW / 3, TH / 3), Qt::AlignLeft | Qt::AlignBottom, "Av");
            cPainter.drawText(QRect(X, o.y(), TW / 3, TH / 3), Qt::AlignRight | Qt::AlignBottom, "16");
            cPainter.drawText(QRect(X, o.y() + TH / 3, TW / 3, TH / 3), Qt::AlignLeft | Qt::AlignVCenter, "Aper");
            cPainter.drawText(QRect(X, o.y() + TH / 3, TW / 3, TH / 3), Qt::AlignRight | Qt::AlignVCenter, "20.000 ms");
            cPainter.drawText(QRect(X, o.y() + 2 * TH / 3, TW / 3, TH / 3), Qt::AlignRight | Qt::AlignTop, " 1 GHz");
        }
    }
}
BENCHMARK(BM_DrawTextBaseline)->Unit(benchmark::kMillisecond);

} // namespace

LUMETRA_WIDGET_BENCHMARK_MAIN()
