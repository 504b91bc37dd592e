/*
 * Paints both views of the spectrum widget and handles its resize and context menu events.
 * paintEvent and PaintToObj lead to paintEvent_Int, which works out the plot rectangle and the
 * position of 0 Hz, refreshes stale results, draws the data under a clip, and then adds legend,
 * grid, labels, pointer reading and texts without it. The grid and curve helpers take the same
 * rectangle, so lines, labels and data agree only if they all use it. Refreshing goes through
 * m_bRecompute, so a repaint without new data reuses the last mean or image.
 */
#include "QtWidgetSpectrumEx.h"

#include "CPlotClip.h"
#include "PlotPixel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

QPen solidPen(const QColor &cColor, int iWidth = 1)
{
    return QPen(cColor, iWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

int QtWidgetSpectrumEx::scaleX(double dBin, int iWidth, int iOffset) const
{
    return PlotPixel::rounded(dBin * iWidth / m_iFFTLength) + iOffset;
}

// The maximum level lies at the offset and lower levels further down. With a maximum of 0, a range
// of 100 and a height of 200, -25 dB is 50 pixels below it.
int QtWidgetSpectrumEx::scaleY(double dLevel, int iHeight, int iOffset) const
{
    return PlotPixel::rounded((m_dMaxLevel - dLevel) * iHeight / m_dLevelRange) + iOffset;
}

void QtWidgetSpectrumEx::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

void QtWidgetSpectrumEx::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    paintEvent_Int(nullptr, cPainter, &cRect);
}

// Spreads the values over dPixels, the width of the full clock range, with entry n / 2 on the 0 Hz
// column iZero. For 256 values over 512 pixels and iZero 300, entry 0 falls on 44 and entry 255 on
// 554.
void QtWidgetSpectrumEx::drawCurve(QPainter &cPainter, const QList<double> &cCurve, const QColor &cColor,
                                   const QRect &cPlot, int iZero, double dPixels) const
{
    const int n = cCurve.size();
    if (n == 0)
        return;
    QVector<QPoint> cPoints;
    cPoints.reserve(n);
    // Taken from the curve's own length, so a reference with a different number of points still
    // covers the same frequencies.
    const double dStep = dPixels / n;
    const double dYScale = cPlot.height() / m_dLevelRange;
    for (int j = 0; j < n; ++j) {
        const int x = PlotPixel::truncated((j - n / 2) * dStep) + iZero;
        const int y = PlotPixel::rounded(dYScale * (m_dMaxLevel - cCurve.at(j))) + cPlot.top();
        // Points outside the plot are kept, so lines run on to the border; the caller's clip cuts
        // them there.
        cPoints.append(QPoint(x, y));
    }
    cPainter.setPen(solidPen(cColor));
    cPainter.drawPolyline(cPoints.constData(), cPoints.size());
}

// A null pRect stands for the whole widget. The order matters: the layout comes first, the data is
// drawn inside the clip, and everything that may reach into the margins follows after the clip is
// lifted.
void QtWidgetSpectrumEx::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    const QRect cRect = pRect ? *pRect : QRect(0, 0, width(), height());
    cPainter.setFont(m_cSmallFont);
    const int iFh = QFontMetrics(m_cSmallFont).height();
    const bool bSpectrum = m_eMode == SMODE_SPECTRUM;
    const bool bSpectrogram = m_eMode == SMODE_SPECTROGRAM;

    int iLeft = cRect.left();
    int iTop = cRect.top();
    int iRight = cRect.left() + cRect.width();
    int iBottom = cRect.top() + cRect.height();
    // Without a legend the plot fills the whole rectangle. With one, the spectrum view also gives
    // up a text line above, for the trace names, and one below.
    if (m_bLegend) {
        iLeft += m_iLeftMargin;
        iTop += m_iTopMargin;
        iRight -= m_iRightMargin;
        iBottom -= m_iBottomMargin;
        if (bSpectrum) {
            iTop += iFh;
            iBottom -= iFh;
        }
    }
    // The spectrogram keeps 30 pixels on the right for its colour bar, so its plot ends before
    // iRight.
    const int iWidth = bSpectrogram ? iRight - iLeft - 30 : iRight - iLeft;
    const QRect cPlot(iLeft, iTop, iWidth, iBottom - iTop);
    const bool bAxis = frequencyAxisValid(iWidth);
    const double dHalf = halfSpan();
    const double dCenter = centerFreq();
    // 0 Hz lies where the axis from c - h to c + h puts it.
    const int iZero = bAxis ? iLeft + iWidth / 2 - PlotPixel::truncated((iWidth / 2) * dCenter / dHalf) : iLeft;
    // The width the full clock range would have at this zoom, which can exceed the plot: 400
    // pixels, a clock of 1000 and a half span of 250 give 800.
    const double dPixels = bAxis ? iWidth * (m_dClockFreq / 2.0) / dHalf : 0.0;

    CPlotClip cClip(cPainter, pEvent);
    cPainter.setRenderHint(QPainter::TextAntialiasing, true);

    cPainter.fillRect(cRect, paintColor(CColorRepository::PanelBackground));
    // Set only after the background fill, which has to cover the margins as well.
    cClip.clipTo(cPlot);
    cPainter.setRenderHint(QPainter::Antialiasing, !m_bNoAntiAliasing);

    if (bSpectrum) {
        // The marked band is centred on 0 Hz and left out when wider than the half span. Over 400
        // pixels and a half span of 500, a range of 50 reaches 20 pixels to each side.
        if (bAxis && m_dMarkedRange <= dHalf && std::fabs(m_dMarkedRange) > 1e-12) {
            const double dHalfWidth = (iWidth * 0.5) * m_dMarkedRange / dHalf;
            cPainter.fillRect(QRectF(iZero - dHalfWidth, cPlot.top(), 2.0 * dHalfWidth, cPlot.height()),
                              paintColor(CColorRepository::MarkedBackground));
        }
        // Computed here unless processNewData did it already; clearing the flag lets later
        // repaints reuse the result.
        if (m_bRecompute) {
            computeSpectrum();
            m_bRecompute = false;
        }
        if (bAxis) {
            // The references are drawn first, so the current spectrum lies on top of them.
            for (int i = 0; i < 4; ++i)
                drawCurve(cPainter, m_cRefCurves[i], paintColor(CColorRepository::ColorId(CColorRepository::Ref1 + i)),
                          cPlot, iZero, dPixels);
            drawCurve(cPainter, m_cSpectrum, paintColor(CColorRepository::AverageTrace), cPlot, iZero, dPixels);
        }
    } else if (bSpectrogram) {
        if (m_bRecompute) {
            updateWaterfallImage(cPlot.width(), cPlot.height());
            m_bRecompute = false;
        }
        // The image is already in device pixels, one column and row each, and needs no smoothing.
        cPainter.setRenderHint(QPainter::Antialiasing, false);
        if (!m_cWaterfall.isNull())
            cPainter.drawImage(QPoint(iLeft, iTop), m_cWaterfall);
    }

    cPainter.setRenderHint(QPainter::Antialiasing, false);
    // The legend lies above the plot and would be cut off if the clip were still active.
    cClip.restore();
    QFont cFont = cPainter.font();
    cFont.setWeight(QFont::Normal);
    cPainter.setFont(cFont);

    if (bSpectrum && m_bLegend) {
        // Names and colours are appended in step, as the legend pairs them by position. With just
        // the third reference set, the entries are the current trace and REF 3.
        QList<QString> pszNames{tr("Current")};
        QList<QColor> cColors{paintColor(CColorRepository::AverageTrace)};
        for (int i = 0; i < 4; ++i) {
            if (!m_cRefCurves[i].isEmpty()) {
                pszNames << tr("REF %1").arg(i + 1);
                cColors << paintColor(CColorRepository::ColorId(CColorRepository::Ref1 + i));
            }
        }
        drawLegend(cPainter, pszNames, cColors, iTop - iFh, iFh, iRight);
    }

    // Drawn after the data, so the grid stays visible over the waterfall.
    if (bSpectrum)
        paintSpectrumGrid(cPainter, cPlot, iRight, iBottom);
    else if (bSpectrogram)
        paintSpectrogramGrid(cPainter, cPlot, iRight, iBottom);

    // The message needs all reference curves empty as well as the data of the current view; a
    // single reference suppresses it in both modes.
    bool bNoData = true;
    for (const QList<double> &cCurve : m_cRefCurves)
        bNoData = bNoData && cCurve.isEmpty();
    if (bSpectrum)
        bNoData = bNoData && m_cSpectrum.isEmpty();
    else if (bSpectrogram)
        bNoData = bNoData && m_cHistory.isEmpty();
    if (bNoData)
        drawCenterMessage(cPainter, tr("No Data"), iLeft, iRight, iTop, iBottom, paintColor(CColorRepository::CursorLine));

    paintReading(cPainter, QRect(iLeft, iTop, iWidth, iBottom - iTop));
    if (!m_sCenterText.isEmpty())
        drawCenterMessage(cPainter, m_sCenterText, iLeft, iRight, iTop, iBottom, paintColor(CColorRepository::CursorLine));
    if (!m_pszInfoText.isEmpty())
        paintInfoBox(cPainter);
}

// Draws level and frequency lines, the dB per division label and, if there is room, ten frequency
// labels along the bottom.
void QtWidgetSpectrumEx::paintSpectrumGrid(QPainter &cPainter, const QRect &cPlot, int iRight, int iBottom) const
{
    const QColor cLabel = paintColor(CColorRepository::GridLines);
    const QColor cGrid = gridShade(cLabel);
    const int iLeft = cPlot.left();
    const int iTop = cPlot.top();
    const int iWidth = cPlot.width();
    const int iHeight = cPlot.height();

    cPainter.setPen(solidPen(cGrid));
    if (m_iGridDivisions > 0) {
        const double dYScale = iHeight / m_dLevelRange;
        for (int i = 0; i <= m_iGridDivisions; ++i) {
            const double dLevel = (m_dMaxLevel - m_dLevelRange) + i * (m_dLevelRange / m_iGridDivisions);
            // The lowest level falls on iBottom, one row past the plot, so it is pulled up by a
            // pixel.
            const int y = std::min(PlotPixel::rounded(dYScale * (m_dMaxLevel - dLevel)) + iTop, iBottom - 1);
            cPainter.drawLine(iLeft, y, iRight - 1, y);
        }
    }
    for (int i = 0; i <= 20; ++i) {
        const int x = std::min(i * iWidth / 20 + iLeft, iRight - 1);
        // The centre frequency gets a 3 pixel line; the thin pen is set again for the lines that
        // follow.
        if (i == 10) {
            cPainter.setPen(solidPen(cGrid, 3));
            cPainter.drawLine(x, iBottom - 1, x, iTop + 1);
            cPainter.setPen(solidPen(cGrid));
        } else {
            cPainter.drawLine(x, iBottom, x, iTop);
        }
    }

    const QFontMetrics cMetrics(cPainter.font());
    const QString sDiv = tr("%1 dB/div").arg(PlotPixel::rounded(m_iGridDivisions > 0 ? m_dLevelRange / m_iGridDivisions : 0.0));
    QRect cDivRect(QPoint(0, 0), cMetrics.size(Qt::TextSingleLine, sDiv));
    cDivRect.moveTo(iLeft + 5, iTop + 10 - cDivRect.height() / 2);
    // Covers the grid behind the label so that no line runs through the text.
    cPainter.fillRect(cDivRect, paintColor(CColorRepository::PanelBackground));
    cPainter.setPen(cLabel);
    cPainter.drawText(cDivRect, Qt::AlignCenter, sDiv);

    // Labels stand on every second of the 20 columns, so two columns must be wider than a typical
    // long label; otherwise none are drawn.
    if (!frequencyAxisValid(iWidth) || 2 * iWidth / 20 <= cMetrics.horizontalAdvance("-XXX.XX XXX"))
        return;
    const double dHalf = halfSpan();
    // The first label belongs to the line at one twentieth of the width, which is 0.9 half spans
    // left of the centre. With a centre of 0 and a half span of 500 the labels run from -450 to
    // 450 in steps of 100.
    const double dStart = centerFreq() - 0.9 * dHalf;
    for (int j = 0; j < 10; ++j) {
        const QString sText = ValueToString(dStart + j * dHalf / 5.0, "Hz", 3, true);
        QRect cText(QPoint(0, 0), cMetrics.size(Qt::TextSingleLine, sText));
        const int x = iLeft + (2 * j + 1) * iWidth / 20;
        cText.moveTo(x - cText.width() / 2, iBottom - cText.height() - 5);
        cPainter.fillRect(cText, paintColor(CColorRepository::PanelBackground));
        cPainter.drawText(cText, Qt::AlignLeft | Qt::AlignVCenter, sText);
    }
}

// Frames the waterfall, draws dotted frequency lines and the colour bar, and writes the two end
// frequencies inside the plot at the top.
void QtWidgetSpectrumEx::paintSpectrogramGrid(QPainter &cPainter, const QRect &cPlot, int iRight,
                                              int iBottom) const
{
    const QColor cGrid = paintColor(CColorRepository::GridLines);
    const int iLeft = cPlot.left();
    const int iTop = cPlot.top();
    const int iWidth = cPlot.width();
    const int iHeight = cPlot.height();

    cPainter.setPen(solidPen(cGrid));
    cPainter.setBrush(Qt::NoBrush);
    cPainter.drawRect(iLeft, iTop, iWidth, iHeight - 1);
    for (int i = 1; i <= 19; ++i) {
        const int x = iLeft + i * iWidth / 20;
        cPainter.setPen(i == 10 ? solidPen(cGrid, 2) : QPen(cGrid, 1, Qt::DotLine));
        cPainter.drawLine(x, iBottom - 1, x, iTop);
    }
    // A broad line in the background colour separates the bar from the plot.
    cPainter.setPen(solidPen(paintColor(CColorRepository::PanelBackground), 3));
    cPainter.drawLine(iRight - 28, iTop, iRight - 28, iBottom);
    // Eleven blocks show the level indexes 0 to -100 in steps of 10, the top level first. Whole
    // pixels are used, so a height of 200 gives blocks of 18 and leaves 2 rows empty.
    const int iBlock = iHeight / 11;
    for (int i = 0; i < 11; ++i)
        cPainter.fillRect(iRight - 28, iTop + i * iBlock, 28, iBlock, QColor(getColor(-10 * i)));

    // The frame and colour bar do not depend on the frequency axis, so only the labels are
    // skipped.
    if (!frequencyAxisValid(iWidth))
        return;
    const double dHalf = halfSpan();
    const QRect cLabels(iLeft + 5, iTop + 5, iWidth - 10, QFontMetrics(cPainter.font()).height());
    cPainter.setPen(cGrid);
    cPainter.drawText(cLabels, Qt::AlignLeft | Qt::AlignVCenter, ValueToString(centerFreq() - dHalf, "Hz", 3, true));
    cPainter.drawText(cLabels, Qt::AlignRight | Qt::AlignVCenter, ValueToString(centerFreq() + dHalf, "Hz", 3, true));
}

// Linear over the plot: the left edge is the centre less the half span, the middle is the centre.
// For a width of 400, a half span of 500 and a centre of 0, 300 pixels from the left reads 250.
// iWidth must not be 0, which paintReading checks beforehand.
QString QtWidgetSpectrumEx::readingText(int iX, int iLeft, int iWidth) const
{
    const double dFreq = centerFreq() + halfSpan() * (2.0 * (iX - iLeft) / iWidth - 1.0);
    return ValueToString(dFreq, "Hz", 3, true);
}

void QtWidgetSpectrumEx::paintReading(QPainter &cPainter, const QRect &cPlot) const
{
    const int mx = m_cMousePos.x();
    const int my = m_cMousePos.y();
    const int iRight = cPlot.left() + cPlot.width() + (m_eMode == SMODE_SPECTROGRAM ? 30 : 0);
    if (!m_bLeftButton || !m_bShowReading || cPlot.width() <= 0 || mx < cPlot.left() || mx > iRight
        || my < cPlot.top() || my > cPlot.top() + cPlot.height())
        return;
    // Measured on a fixed sample text, so the box keeps its size while the number changes.
    const QSize cSize = QFontMetrics(cPainter.font()).size(Qt::TextSingleLine, " -QQQ.QQQ XXX");
    const int iOff = static_cast<int>(1.5 * cSize.height());
    // The box goes towards the middle of the plot, right of the pointer in the left half and left
    // of it in the right half, where there is more room.
    const bool bRightOf = mx < cPlot.left() + cPlot.width() / 2;
    const bool bBelow = my < cPlot.top() + cPlot.height() / 2;
    const int iBoxX = bRightOf ? mx + iOff : mx - iOff - cSize.width();
    const int iBoxY = bBelow ? my : my - iOff;
    const QRect cBox(iBoxX, iBoxY, cSize.width(), iOff);

    // Pen, brush and render hint are changed below, and the painter may belong to the caller of
    // PaintToObj.
    cPainter.save();
    cPainter.setRenderHint(QPainter::Antialiasing, true);
    const QColor cFrame = paintColor(CColorRepository::TriggerSymbol);
    cPainter.setPen(solidPen(cFrame));
    cPainter.setBrush(paintColor(CColorRepository::AppBackgroundText));
    cPainter.drawRect(cBox);
    cPainter.drawLine(mx, my, bRightOf ? mx + iOff : mx - iOff, bBelow ? my + iOff : my - iOff);
    cPainter.setPen(paintColor(CColorRepository::AppText));
    cPainter.drawText(cBox, Qt::AlignCenter, readingText(mx, cPlot.left(), cPlot.width()));
    cPainter.restore();
}

// Each line is split at the bar character into a label and a value, so "Span | 10 kHz" gives
// "Span" and "10 kHz". A line without a bar gets an empty value, and parts after the second are
// ignored.
void QtWidgetSpectrumEx::paintInfoBox(QPainter &cPainter) const
{
    QStringList pszLabels;
    QStringList pszValues;
    int iChars = 0;
    for (const QString &sLine : m_pszInfoText) {
        const QStringList pszParts = sLine.split('|');
        pszLabels << pszParts.value(0).trimmed();
        pszValues << pszParts.value(1).trimmed();
        // The longest label and value together, in characters, set the box width, with the letter
        // Q as the assumed character width.
        iChars = std::max(iChars, pszLabels.last().length() + pszValues.last().length());
    }
    const QSize cQ = QFontMetrics(cPainter.font()).size(Qt::TextSingleLine, "Q");
    QColor cFill = paintColor(CColorRepository::PanelBackground);
    cFill.setAlpha(150);
    cPainter.save();
    cPainter.setRenderHint(QPainter::Antialiasing, true);
    cPainter.setPen(cFill);
    cPainter.setBrush(cFill);
    cPainter.drawRect(m_iLeftMargin, m_iTopMargin + 30 - cQ.height(), iChars * cQ.width() + 20,
                      20 * pszLabels.size());
    cPainter.setPen(paintColor(CColorRepository::AppText));
    for (int k = 0; k < pszLabels.size(); ++k) {
        // The baselines are 20 pixels apart, matching the 20 pixels per line in the box height.
        const int y = m_iTopMargin + 30 + 20 * k;
        cPainter.drawText(m_iLeftMargin, y, pszLabels.at(k));
        cPainter.drawText(m_iLeftMargin + 50, y, pszValues.at(k));
    }
    cPainter.restore();
}

// The waterfall image is built for one pixel size and must be redone. Curves are scaled on every
// paint, so the spectrum view needs nothing here.
void QtWidgetSpectrumEx::resizeEvent(QResizeEvent *)
{
    if (m_eMode == SMODE_SPECTROGRAM)
        m_bRecompute = true;
}

// The menu offers only colour maps, which the spectrum curves do not use. popup returns at once,
// so the menu has to outlive this call, as the member does.
void QtWidgetSpectrumEx::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_eMode == SMODE_SPECTROGRAM)
        m_pMenu->popup(pEvent->globalPos());
}

