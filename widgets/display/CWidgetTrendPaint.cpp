/*
 * Paints the trend, histogram and quantile displays of the widget. paintEvent takes the newest
 * points as a window, has the statistics computed if they are out of date, and hands over to one
 * painter; the histogram and quantile painters read those statistics and rely on that order. The
 * trend needs none, but paintSeries divides by the axis span and counts on paintTrend having
 * turned away an empty one. The histogram's count scale and the band's quantile table are kept
 * from one paint to the next.
 */
#include "CColorRepository.h"
#include "CWidgetTrend.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace {

QColor gridColor(int iAlpha = 255)
{
    QColor cColor = CColorRepository().GetColor(CColorRepository::AppLcdGrid, true);
    cColor.setAlpha(iAlpha);
    return cColor;
}

QColor traceColor(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

// A pixel offset that an integer can hold; false for values that would not
// fit, such as the infinite last normal quantile.
bool toPixel(double dValue, int &iPixel)
{
    // Casting NaN or a value beyond the int range is undefined, so both are turned away first. The
    // limit also leaves room for the widget coordinates that callers add.
    if (!std::isfinite(dValue) || std::fabs(dValue) > 1e7)
        return false;
    iPixel = int(dValue);
    return true;
}

} // namespace

// The shifted maximum lies at row 15 and the minimum at height() - 15. With a range of -100 to 0,
// no offset and a height of 230, the value -50 gives 50 * 200 / 100 + 15 = 115. The span is the
// divisor, so callers must rule out equal limits first.
int CWidgetTrend::scaleY(double dValue) const
{
    return int((m_dMax - dValue + m_dOffset) * (height() - 30) / (m_dMax - m_dMin)) + 15;
}

void CWidgetTrend::paintStatRows(QPainter &cPainter, const QList<StatRow> &lstRows) const
{
    // Rows wider than their 100 x 15 box are all drawn in one smaller font
    // rather than label over value.
    const int iBoxWidth = 100;
    QFont cFont = cPainter.font();
    const QFontMetricsF cMetrics(cFont);
    // Starting at the box width keeps the font of rows that fit. A widest row of 125 px gives a
    // scale of 100 / 125 = 0.8.
    qreal dNeeded = iBoxWidth;
    for (const StatRow &cRow : lstRows)
        dNeeded = qMax(dNeeded, cMetrics.horizontalAdvance(cRow.sLabel + QLatin1Char(' ') + cRow.sValue));
    cPainter.save();
    if (dNeeded > iBoxWidth) {
        const qreal dScale = iBoxWidth / dNeeded;
        // A QFont holds either a pixel or a point size, and pixelSize() is -1 when points are set,
        // so the one in use is scaled.
        if (cFont.pixelSize() > 0)
            cFont.setPixelSize(qMax(1, int(cFont.pixelSize() * dScale)));
        else
            cFont.setPointSizeF(cFont.pointSizeF() * dScale);
        cPainter.setFont(cFont);
    }
    for (const StatRow &cRow : lstRows) {
        const QRect cBox(cRow.x, cRow.y, iBoxWidth, 15);
        cPainter.drawText(cBox, Qt::AlignLeft | Qt::AlignVCenter, cRow.sLabel);
        cPainter.drawText(cBox, Qt::AlignRight | Qt::AlignVCenter, cRow.sValue);
    }
    cPainter.restore();
}

QString CWidgetTrend::deviationString() const
{
    // With a dB unit the deviation is passed on as a ratio to the mean: 0.1 around a mean of 0.5
    // gives 1.2, and no spread gives 1.
    if (m_sUnit.contains(QLatin1String("dB")))
        return getOutputString(m_dDeviation / m_dMean + 1.0, true);
    return getOutputString(m_dDeviation, true);
}

void CWidgetTrend::paintEvent(QPaintEvent *pEvent)
{
    const int iCount = std::min<int>(int(m_cValues.size()), m_iLength);
    const int iStart = int(m_cValues.size()) - iCount;
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::TextAntialiasing);

    bool bDrawn = false;
    if (m_eDisplay == DISPLAY_HISTOGRAM && iCount > 0) {
        if (!m_bStatValid)
            computeHistogram(iStart, iCount);
        paintHistogram(cPainter, iCount);
        bDrawn = true;
    }
    // With 50 points or fewer, or when paintQQPlot finds no spread, bDrawn stays false and the
    // waiting text is shown instead.
    if (m_eDisplay == DISPLAY_QQPLOT && iCount > 50) {
        if (!m_bStatValid)
            computeQuantiles(iStart, iCount);
        bDrawn = paintQQPlot(cPainter, pEvent->rect(), iCount);
    }
    if (m_eDisplay == DISPLAY_TREND) {
        paintTrend(cPainter, iStart, iCount);
    } else if (!bDrawn) {
        cPainter.setPen(QPen(gridColor(), 1));
        cPainter.drawText(QRect(width() / 2 - 100, height() / 2, 200, 15), Qt::AlignCenter, tr("Waiting for data..."));
    }
}

bool CWidgetTrend::paintQQPlot(QPainter &cPainter, const QRect &cClip, int iCount)
{
    // All points equal leave no scale for the quantiles.
    if (!(m_dDeviation > 0.0) || !std::isfinite(m_dDeviation))
        return false;
    const int W = width();
    const int H = height();
    const QRect cFrame(QPoint(20, 20), QPoint(W - 21, H - 21));
    cPainter.setPen(QPen(gridColor(), 1));
    cPainter.drawRect(cFrame);

    const int dx = W / 6;
    const int dy = H / 6;
    cPainter.setPen(QPen(gridColor(120), 1, Qt::DotLine));
    cPainter.drawLine(W / 2, 20, W / 2, H - 20);
    cPainter.drawLine(20, H / 2, W - 20, H / 2);
    int X = 0;
    int Y = 0;
    if (dx > 0) {
        for (X = dx; X < W / 2 - 20; X += dx) {
            cPainter.drawLine(W / 2 - X, 20, W / 2 - X, H - 20);
            cPainter.drawLine(W / 2 + X, 20, W / 2 + X, H - 20);
        }
    }
    if (dy > 0) {
        for (Y = dy; Y < H / 2 - 20; Y += dy) {
            cPainter.drawLine(20, H / 2 - Y, W - 20, H / 2 - Y);
            cPainter.drawLine(20, H / 2 + Y, W - 20, H / 2 + Y);
        }
    }
    // After the loops X and Y are one step past the last grid line. At 600 x 300 they stop at 300
    // and 150, so the diagonal runs from (0, 300) to (600, 0). It leaves the frame, hence the
    // tighter clip; setClipRect replaces the old clip, so the paint area has to be intersected in
    // again.
    cPainter.setClipRect(cFrame.intersected(cClip));
    cPainter.setPen(QPen(traceColor(CColorRepository::PeakTrace), 1));
    cPainter.drawLine(W / 2 - X, H / 2 + Y, W / 2 + X, H / 2 - Y);

    cPainter.setClipRect(cClip);
    cPainter.setPen(QPen(gridColor(), 1));
    cPainter.drawText(QRect(0, 0, W, 20), Qt::AlignCenter, tr("Normal Quantiles Plot (95 % Tolerance Band)"));
    cPainter.drawText(QRect(0, H - 20, W, 20), Qt::AlignCenter, tr("Normal theoretical quantiles [%1]").arg(QChar(0x03C3)));
    cPainter.save();
    cPainter.translate(10, H / 2);
    cPainter.rotate(-90);
    cPainter.drawText(QRect(-H / 2, -10, H, 20), Qt::AlignCenter, tr("Measured data quantiles [%1]").arg(QChar(0x03C3)));
    cPainter.restore();
    paintStatRows(cPainter, {{40, 20, tr("Max"), getOutputString(m_dWinMax, false)},
                             {40, 35, tr("Min"), getOutputString(m_dWinMin, false)},
                             {40, 50, tr("Cnt"), QString::asprintf("%d", iCount)},
                             {W - 120, H - 60, tr("Avg"), getOutputString(m_dMean, false)},
                             {W - 120, H - 45, tr("s"), deviationString()}});

    cPainter.setClipRect(cFrame.intersected(cClip));
    cPainter.setPen(QPen(traceColor(CColorRepository::AverageTrace), 3));
    const int iPoints = std::min<int>(iCount, int(m_afDataQuantiles.size()));
    for (int k = 0; k < iPoints; ++k) {
        int iX = 0;
        int iY = 0;
        if (toPixel((m_afDataQuantiles[k] - m_dMean) * dx / m_dDeviation, iX)
            && toPixel((m_afSortedWindow[k] - m_dMean) * dy / m_dDeviation, iY))
            cPainter.drawPoint(W / 2 + iX, H / 2 + iY);
    }
    paintBand(cPainter, dy);
    cPainter.setClipRect(cClip);
    return true;
}

void CWidgetTrend::paintBand(QPainter &cPainter, int dy)
{
    const int W = width();
    const int H = height();
    const int M = W - 40;
    if (M <= 0)
        return;
    if (m_afBandQuantiles.size() != M)
        m_afBandQuantiles = quantn(M);
    if (W < 41)
        return;
    cPainter.setPen(QPen(traceColor(CColorRepository::PeakTrace), 1));
    const double c = 1.36 / std::sqrt(double(M));
    double F = 0.0013;
    // Column i stands for x, from -3 to just under 3 deviations. F adds up the normal density over
    // columns 6 / M wide, which gives the share of values below x; it starts at about the share
    // below -3.
    for (int i = 0; i < M; ++i) {
        const double x = 3.0 * (2.0 * i / M - 1.0);
        F += 0.3989422804014327 * std::exp(-x * x / 2.0) * 6.0 / M;
        for (const double dEdge : {F - c, F + c}) {
            // quantn runs from positive to negative, so a small share on the left gives an offset
            // downwards and the band rises to the right like the diagonal. An edge outside the
            // table is dropped, so near the ends one of the two is missing.
            const int j = int(dEdge * M);
            int iY = 0;
            if (j >= 0 && j < M && toPixel(m_afBandQuantiles[j] * dy, iY))
                cPainter.drawPoint(i + 20, H / 2 + iY);
        }
    }
}

void CWidgetTrend::paintHistogram(QPainter &cPainter, int iCount)
{
    const int W = width();
    const int H = height();
    cPainter.setPen(QPen(gridColor(), 1));
    if (!m_sName.isEmpty())
        cPainter.drawText(QRect(20, 10, W - 40, 15), Qt::AlignCenter, m_sName);
    paintStatRows(cPainter, {{20, 10, tr("Max"), getOutputString(m_dWinMax, false)},
                             {20, 25, tr("Min"), getOutputString(m_dWinMin, false)},
                             {20, 40, tr("Cnt"), QString::asprintf("%d", iCount)},
                             {W - 120, 10, tr("U95"), getOutputString(m_dMean + 2.0 * m_dPopDeviation, false)},
                             {W - 120, 25, tr("Avg"), getOutputString(m_dMean, false)},
                             {W - 120, 40, tr("L95"), getOutputString(m_dMean - 2.0 * m_dPopDeviation, false)},
                             {W - 120, 55, tr("s"), deviationString()}});
    if (iCount <= 50)
        return;

    int iMax = 0;
    int iFilled = 0;
    int iSum = 0;
    for (const int iBin : m_aiBins) {
        iMax = std::max(iMax, iBin);
        if (iBin > 0) {
            ++iFilled;
            iSum += iBin;
        }
    }
    const int iAverage = iFilled > 0 ? iSum / iFilled : 0;
    const double T = std::max(1.0, 10.0 * std::ceil(iMax / 10.0));
    const double dTop = iMax == 0 ? 10.0 : T;
    if (dTop > m_dHistScale)
        m_dHistScale = dTop;
    // The scale grows at once but shrinks only when it is more than twice the needed top and the
    // filled bins average under a fifth of it, which keeps the bars from jumping between paints.
    // With a scale of 100 and a top of 40, an average of 15 shrinks it to 40, while 25 keeps 100.
    if (m_dHistScale / 2.0 > dTop && iAverage / m_dHistScale < 0.2)
        m_dHistScale = dTop;

    const QColor cGrid = gridColor();
    const int iBarWidth = (W - 50) / c_iBins;
    for (int k = 0; k < c_iBins; ++k) {
        const int iHeight = int(m_aiBins[k] / m_dHistScale * (H - 80));
        cPainter.fillRect(35 + k * iBarWidth, H - 30 - iHeight, iBarWidth, iHeight, cGrid);
    }
    cPainter.setPen(QPen(cGrid, 1));
    cPainter.drawLine(35, H - 30, W - 15, H - 30);

    const double dRange = m_dHistHigh - m_dHistLow;
    const auto drawMark = [&](double v, CColorRepository::ColorId eId) {
        // All points equal: the marks stand at the left edge.
        int iX = 0;
        if (dRange > 0.0 && !toPixel((v - m_dHistLow) / dRange * (W - 50), iX))
            return;
        cPainter.setPen(QPen(traceColor(eId), 1));
        cPainter.drawLine(35 + iX, H - 20, 35 + iX, H - 30);
    };
    // The mean is drawn last, so it stays visible where the marks coincide.
    drawMark(m_dMean - m_dDeviation, CColorRepository::AverageTrace);
    drawMark(m_dMean + m_dDeviation, CColorRepository::AverageTrace);
    drawMark(m_dMean, CColorRepository::PeakTrace);
}

void CWidgetTrend::paintTrend(QPainter &cPainter, int iStart, int iCount)
{
    // Without a span the axis has no scale: nothing to draw.
    if (!(m_dMax != m_dMin) || !std::isfinite(m_dMax - m_dMin))
        return;
    const int W = width();
    const QColor cGrid = gridColor();
    cPainter.setPen(QPen(cGrid, 1));
    // Grid lines under a pixel apart would only take time.
    if (m_dStep > 0.0 && m_dStep * (height() - 30) / std::fabs(m_dMax - m_dMin) >= 1.0) {
        // Each level is worked out from k, so rounding errors do not add up. The pixel check above
        // bounds the loop to about one line per row; with the maximum below the minimum it ends at
        // once.
        for (int k = 0;; ++k) {
            const double g = m_dMin + m_dOffset + k * m_dStep;
            if (g > m_dMax + m_dOffset)
                break;
            const int y = scaleY(g);
            cPainter.drawLine(35, y, W - 15, y);
        }
        for (const LevelLabel &cLabel : levelLabels())
            cPainter.drawText(cLabel.cBaseline, cLabel.sText);
    }
    cPainter.drawLine(35, scaleY(m_dMin + m_dOffset), 35, scaleY(m_dMax + m_dOffset));
    cPainter.drawLine(W - 15, scaleY(m_dMin + m_dOffset), W - 15, scaleY(m_dMax + m_dOffset));

    if (iCount < 2)
        return;
    paintSeries(cPainter, m_cValues, iStart, iCount, traceColor(CColorRepository::AverageTrace));
    // The peaks are read at indices worked out from the size of m_cValues, so the two rings have
    // to be filled and cleared together.
    if (m_bPeakShown)
        paintSeries(cPainter, m_cPeaks, iStart, iCount, traceColor(CColorRepository::PeakTrace));
}

void CWidgetTrend::paintSeries(QPainter &cPainter, const CFloatRing &cSeries, int iStart, int iCount,
                               const QColor &cColor)
{
    const int W = width();
    const double dPlotWidth = W - 50;
    // Absolute levels are raised by 30 dB, a factor of 1000: a value of 0.001 is shown at 0, or at
    // -30 if relative.
    const double dShift = m_bRelative ? 0.0 : 30.0;
    const double dScale = (height() - 30) / (m_dMax - m_dMin);
    cPainter.setPen(QPen(cColor, 1));

    // Newest first; a value without a finite level breaks the line.
    QPolygon cLine;
    cLine.reserve(iCount);
    const auto flush = [&]() {
        if (cLine.size() >= 2)
            cPainter.drawPolyline(cLine);
        cLine.clear();
    };
    for (int i = 0; i < iCount; ++i) {
        // The sign is dropped, and the added 1e-32 puts a zero at -320 dB before the shift instead
        // of at minus infinity.
        const double dLevel = 10.0 * std::log10(std::fabs(double(cSeries[iStart + iCount - 1 - i])) + 1e-32) + dShift;
        int iY = 0;
        if (!toPixel((m_dMax - dLevel + m_dOffset) * dScale, iY)) {
            flush();
            continue;
        }
        // Positions count against the set length, not the points at hand, so a filling trend grows
        // from the right edge to the left. With a length of 1000, a width of 650 and 500 points,
        // the oldest has i = 499 and lies at 635 - 299 = 336.
        cLine.append(QPoint(W - 15 - int(i / double(m_iLength) * dPlotWidth), iY + 15));
    }
    flush();

    const double dNewest = 10.0 * std::log10(std::fabs(double(cSeries[iStart + iCount - 1])) + 1e-32) + dShift;
    int iY = 0;
    if (toPixel((m_dMax - dNewest + m_dOffset) * dScale, iY)) {
        cPainter.setPen(QPen(cColor, 3));
        cPainter.drawPoint(W - 15, iY + 15);
    }
}
