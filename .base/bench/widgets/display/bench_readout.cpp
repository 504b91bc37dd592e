// A repaint of the power readout at an unchanged size (fonts and icons
// cached) beside drawText of the same texts in the same fonts.
#include "BenchApplication.h"
#include "CFontRepository.h"
#include "CStyleSheetRepository.h"
#include "CWidgetNumeric.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

// Both benchmarks draw at this size, so a change here moves the widget and the baseline's font
// sizes together; the baseline's text rectangles keep their fixed y positions.
const QSize c_cSize(440, 100);

void BM_ReadoutRepaint(benchmark::State &cState)
{
    CStyleSheetRepository::setScreenScalingOverride(1.0);
    CWidgetNumeric cReadout(nullptr);
    cReadout.resize(c_cSize);
    cReadout.setValid(true);
    cReadout.EnablePeak(true);
    // 1e-5 against a 1 mW reference is 10 * log10(0.01) = -20 dBm. The peak below is twice that:
    // -16.99 dBm, or 3.01 dB above the average. The baseline draws these same numbers as literals,
    // so change both together.
    cReadout.SetLogValue(1e-5, CPowerValue::UNIT_DBM);
    cReadout.SetLogPkValues(2e-5, 2.0, CPowerValue::UNIT_DBM);
    cReadout.SetAveraging(16);
    cReadout.SetAperture(0.02);
    cReadout.SetOffsetState(true);
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    {
        // This untimed paint fills the caches. The inner block ends the painter before the loop
        // opens another, since an image takes one active painter at a time.
        QPainter cPainter(&cImage);
        cReadout.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    for (auto _ : cState) {
        QPainter cPainter(&cImage);
        cReadout.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}
BENCHMARK(BM_ReadoutRepaint)->Unit(benchmark::kMicrosecond);

void BM_ReadoutTextsBaseline(benchmark::State &cState)
{
    // With 440 x 100 pixels, a is 430 / 3 = 143, and the info font may be 90 / 5 = 18 high.
    const int a = (c_cSize.width() - 10) / 3;
    const QFont cInfo = CFontRepository::GetMatchingFont(13, a, (c_cSize.height() - 10) / 5);
    const int h = QFontMetrics(cInfo).height();
    // The value font gets the height that three info lines leave over, so the info font must be
    // measured first.
    const QFont cValue = CFontRepository::GetMatchingFont(8, 2 * a, c_cSize.height() - 10 - 3 * h);
    const QFont cUnit = CFontRepository::GetExactFont(3 * QFontMetrics(cValue).height() / 4);
    const QString sMinus(QChar(0x2212));
    QImage cImage(c_cSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : cState) {
        QPainter cPainter(&cImage);
        cPainter.setRenderHint(QPainter::TextAntialiasing);
        cPainter.setFont(cValue);
        // Right alignment ends the value at x = 2 * a + 5 = 291, where the left-aligned unit
        // begins.
        cPainter.drawText(QRect(5, 30, 2 * a, 50), Qt::AlignRight | Qt::AlignTop, " " + sMinus + "20.00");
        cPainter.setFont(cUnit);
        cPainter.drawText(QRect(2 * a + 5, 35, a, 40), Qt::AlignLeft | Qt::AlignTop, " dBm");
        cPainter.setFont(cInfo);
        cPainter.drawText(QRect(5, 5, a, h), Qt::AlignLeft | Qt::AlignVCenter, "Av 16");
        cPainter.drawText(QRect(2 * a + 5, 5, a, h), Qt::AlignRight | Qt::AlignVCenter, "Aper 20 ms");
        cPainter.drawText(QRect(a + 5, h + 5, a, h), Qt::AlignLeft | Qt::AlignTop, "SIMULATION");
        cPainter.drawText(QRect(5, 80, a, h), Qt::AlignLeft | Qt::AlignVCenter, "Pk  " + sMinus + "16.99 dBm");
        cPainter.drawText(QRect(2 * a + 5, 80, a, h), Qt::AlignRight | Qt::AlignVCenter, "   3.01 dB Pk/Av");
    }
}
BENCHMARK(BM_ReadoutTextsBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

LUMETRA_WIDGET_BENCHMARK_MAIN()
