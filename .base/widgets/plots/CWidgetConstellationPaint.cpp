/*
 * Paints the constellation plot, either on the widget or through a foreign painter into a given
 * rectangle; both ways meet in paintEvent_Int(). It fills the background, draws dots or density
 * cells clipped to the plot area, lifts that clip, and then draws the grid, the axis letters and
 * the pointer reading on top. That order matters, since the cells would otherwise cover the grid.
 */
#include "CWidgetConstellation.h"

#include "CPlotClip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

void CWidgetConstellation::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

void CWidgetConstellation::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    paintEvent_Int(nullptr, cPainter, &cRect);
}

void CWidgetConstellation::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    // Without a rectangle the whole widget is painted; all later coordinates are relative to this
    // one.
    const QRect cRect = pRect ? *pRect : QRect(0, 0, width(), height());
    const int iLeft = cRect.left() + m_iLeftMargin;
    const int iTop = cRect.top() + m_iTopMargin;
    const int iRight = cRect.left() + cRect.width() - m_iRightMargin;
    const int iBottom = cRect.top() + cRect.height() - m_iBottomMargin;
    const int iWidth = cRect.width() - m_iLeftMargin - m_iRightMargin;
    const int iHeight = cRect.height() - m_iTopMargin - m_iBottomMargin;

    CPlotClip cClip(cPainter, pEvent);
    cPainter.setRenderHint(QPainter::TextAntialiasing, true);
    cPainter.setFont(m_cSmallFont);

    cPainter.fillRect(cRect, paintColor(CColorRepository::PanelBackground));
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const QRect cPlot(iLeft, iTop, iWidth, iHeight);
    cClip.clipTo(cPlot);
    // 51 cell centres are spread over 50 intervals, so the first and last sit near the plot's
    // edges and about half of each is cut off by the clip. A plot 500 pixels wide has cells 10
    // pixels wide.
    const double dCellW = iWidth / 50.0;
    const double dCellH = iHeight / 50.0;

    if (m_lPointCount > s_iMaxDots) {
        // Must come before the grid is read; it returns at once if no sample has changed since the
        // last count.
        computeDensityPlot();
        for (int i = 0; i < s_iCells; ++i) {
            for (int j = 0; j < s_iCells; ++j) {
                const double x = iLeft + (i / 50.0) * iWidth - 2.0;
                const double y = iTop + ((50 - j) / 50.0) * iHeight + 2.0;
                cPainter.fillRect(QRectF(x - dCellW / 2.0, y - dCellH / 2.0, dCellW, dCellH),
                                  getColor(m_pdDensity[i][j]));
            }
        }
    } else if (m_lPointCount > 0) {
        const QColor cDot = paintColor(CColorRepository::TriggerSymbol);
        for (const complex &c : qAsConst(m_cPoints)) {
            const double x = iLeft + ((c.re / m_dIFullScale) + 1.0) / 2.0 * iWidth;
            const double y = iTop + (1.0 - (c.im / m_dQFullScale)) / 2.0 * iHeight;
            // Infinite or NaN samples have no position; finite ones outside the plot are removed
            // by the clip.
            if (std::isfinite(x) && std::isfinite(y))
                cPainter.fillRect(QRectF(x - dCellW / 2.0, y - dCellH / 2.0, dCellW, dCellH), cDot);
        }
    }

    // The right and bottom lines fall on iRight and iBottom, one pixel beyond the plot rectangle,
    // and the reading's box may reach past it too. With the plot clip still on, they would be cut.
    cClip.restore();
    QFont cFont = cPainter.font();
    cFont.setWeight(QFont::Normal);
    cPainter.setFont(cFont);

    const QColor cText = paintColor(CColorRepository::GridLines);
    const QColor cGrid = gridShade(cText);
    cPainter.setPen(QPen(cGrid, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    cPainter.setBrush(Qt::NoBrush);
    const int iCenterX = iLeft + (iRight - iLeft) / 2;
    const int iCenterY = iTop + (iBottom - iTop) / 2;
    const QRect cFrame(QPoint(iLeft, iTop), QPoint(iRight - 1, iBottom - 1));
    cPainter.drawRect(cFrame);
    cPainter.drawLine(iCenterX, iTop, iCenterX, iBottom);
    cPainter.drawLine(iLeft, iCenterY, iRight, iCenterY);
    cPainter.drawLine(iLeft, iTop, iRight, iBottom);
    cPainter.drawLine(iLeft, iBottom, iRight, iTop);
    cPainter.setRenderHint(QPainter::Antialiasing, true);
    cPainter.drawEllipse(cFrame);
    cPainter.setRenderHint(QPainter::Antialiasing, false);

    cPainter.setPen(cText);
    cPainter.drawText(iCenterX + 5, iTop + 13, "Q");
    cPainter.drawText(iRight - 12, iCenterY - 3, "I");

    paintReading(cPainter, cPlot);
}

QString CWidgetConstellation::readingText(const QPoint &cPos, const QRect &cPlot) const
{
    // Maps the plot's edges to plus and minus the maximum voltage: 150 pixels into a width of 200
    // gives 0.5, or 1 V for a maximum of 2 V. The plot must not be empty, which paintEvent_Int()
    // ensures by returning early.
    const double dI = (2.0 * (cPos.x() - cPlot.left()) / cPlot.width() - 1.0) * m_dMaxVoltage;
    const double dQ = (1.0 - 2.0 * (cPos.y() - cPlot.top()) / cPlot.height()) * m_dMaxVoltage;
    // Level relative to 1 V. The tiny addend keeps the logarithm finite at the origin, where it
    // gives -640 dB, and the lower limit then shows -199.9.
    const double dP = std::max(20.0 * std::log10(std::sqrt(dI * dI + dQ * dQ) + 1e-32), -199.9);
    return QString("I %1 V\n").arg(dI, 1, 'f', 3) + QString("Q %1 V\n").arg(dQ, 1, 'f', 3)
           + QString("P %1 dB").arg(dP, 2, 'f', 1);
}

void CWidgetConstellation::paintReading(QPainter &cPainter, const QRect &cPlot) const
{
    const int mx = m_cMousePos.x();
    const int my = m_cMousePos.y();
    // The right and bottom edges count as inside, so that full scale can be read at both ends of
    // each axis.
    if (!m_bLeftButton || mx < cPlot.left() || mx > cPlot.left() + cPlot.width() || my < cPlot.top()
        || my > cPlot.top() + cPlot.height())
        return;
    const QSize cSize = QFontMetrics(cPainter.font()).size(Qt::TextSingleLine, " Q -Q.QQQ V");
    const int iBoxH = static_cast<int>(3.5 * cSize.height());
    // The box goes to the side with more room, away from the nearer edges. With a text height of
    // 14 it is 49 high and stands 24 pixels beside the pointer, joined to it by a line to the
    // box's far corner on the near side.
    const bool bRightOf = mx < cPlot.left() + cPlot.width() / 2;
    const bool bBelow = my < cPlot.top() + cPlot.height() / 2;
    const QRect cBox(bRightOf ? mx + iBoxH / 2 : mx - iBoxH / 2 - cSize.width(), bBelow ? my : my - iBoxH,
                     cSize.width(), iBoxH);

    // Keeps the pen, brush and antialiasing set for the box from leaking into the caller's
    // painter.
    cPainter.save();
    cPainter.setRenderHint(QPainter::Antialiasing, true);
    cPainter.setPen(paintColor(CColorRepository::TriggerSymbol));
    cPainter.setBrush(paintColor(CColorRepository::AppBackgroundText));
    cPainter.drawRoundedRect(cBox, 5, 5);
    cPainter.drawLine(mx, my, bRightOf ? mx + iBoxH / 2 : mx - iBoxH / 2, bBelow ? my + iBoxH : my - iBoxH);
    cPainter.setPen(paintColor(CColorRepository::AppText));
    cPainter.drawText(cBox, Qt::AlignCenter, readingText(m_cMousePos, cPlot));
    cPainter.restore();
}
