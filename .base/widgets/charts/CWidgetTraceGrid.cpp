/*
 * Paints the chart's background and its fixed symbols: the ten by ten grid with level labels, the
 * trigger time and level marks, and the cursor lines. Positions come from the paint context,
 * either as fractions of the plot size or through px and py for physical values. Later steps paint
 * over earlier ones, so grid lines come first and cursors last. A trigger time or level outside
 * the visible range is replaced by a small arrow at the plot edge.
 */
#include "CWidgetTrace.h"

#include "PaintLayer.h"
#include "PlotPixel.h"

#include <QPainter>

#include <cmath>

void CWidgetTrace::paintGrid(PaintContext &c)
{
    QPainter &p = c.p;
    const QColor cGrid = gridShade(color(CColorRepository::GridLines));
    const QColor cLabel = gridShade(color(CColorRepository::Text));

    // Pixels per level division; y grows downward, so the lower level has the larger y.
    const int iDivision = py(c, c.Ymin) - py(c, c.Ymin + c.Ydiv);
    // Divisions of 36 pixels or fewer label only every second line, so the texts do not run into
    // each other.
    const int iLabelStep = std::abs(iDivision) > 36 ? 1 : 2;
    // Eleven lines bound ten divisions, with k = 0 at the bottom. The top line gets no label, as k
    // stops at 9 there.
    for (int k = 0; k <= 10; ++k) {
        const int yk = c.y0 + PlotPixel::rounded((c.H - c.bottom) - k * c.plotHeight / 10.0);
        PaintLayer::drawAxisLine(p, c.plotLeft, yk, c.plotRight, yk, cGrid);
        if (k <= 9 && k % iLabelStep == 0 && bLevelLabels) {
            const double dLevel = c.Ymin + k * c.Ydiv;
            p.setPen(QPen(cLabel, 1));
            p.drawText(QPoint(c.x0 + 17, py(c, dLevel) - 2), LevelToString(dLevel, false, 3, true));
        }
    }
    // The strict comparisons leave out a zero that falls on the plot's edge, where a border line
    // is already drawn.
    if (m_bLinear && c.Ymin < 0.0 && 0.0 < c.Ymax) {
        PaintLayer::drawAxisLine(p, c.plotLeft, py(c, 0.0), c.plotRight, py(c, 0.0), cGrid.lighter(180));
    }
    for (int k = 0; k <= 10; ++k) {
        const int xk = c.x0 + PlotPixel::rounded(c.left + k * c.plotWidth / 10.0);
        PaintLayer::drawAxisLine(p, xk, c.plotBottom, xk, c.plotTop, cGrid);
    }
    const int x5 = c.x0 + PlotPixel::rounded(c.left + 5 * c.plotWidth / 10.0);
    // Fine ticks on the centre line, five to a division. Each fifth one would fall on a horizontal
    // grid line and is skipped.
    for (int j = 1; j < 50; ++j) {
        if (j % 5 == 0)
            continue;
        const int yj = c.y0 + PlotPixel::rounded((c.H - c.bottom) - j * c.plotHeight / 50.0);
        PaintLayer::drawAxisLine(p, x5 - 2, yj, x5 + 2, yj, cGrid);
    }

    const QFontMetrics cMetrics(c.cFont);
    const QRect cT = cMetrics.boundingRect(QStringLiteral("T"));
    const int wT = cT.width();
    const int hT = cT.height();
    const QColor cTrig = color(CColorRepository::TriggerSymbol);
    const QColor cPanel = color(CColorRepository::PanelBackground);
    // The trigger time with its offset taken out: a trigger at 5 ms with an offset of 2 ms gives 3
    // ms.
    const double tPhys = dTrigT - dTrgOffset;
    const bool bPhysInside = dTStart <= tPhys && tPhys <= c.TEnd;
    const bool bLevelInside = c.Ymin <= c.dTrigLevel && c.dTrigLevel <= c.Ymax;
    const int yT = py(c, c.dTrigLevel);

    // An offset of up to a twentieth of a division is ignored, since the two symbols would nearly
    // coincide. Off-screen arrows sit 33 pixels below the context's origin, apart from those of
    // dTrigT at the plot top. Each side is tested explicitly, so a NaN time draws nothing.
    if (bTrigSymEn && std::fabs(dTrgOffset) > dTDiv / 20) {
        if (bPhysInside)
            drawArrow(p, px(c, tPhys), c.plotTop, ArrowDown, cTrig, true, hT, wT, true);
        else if (tPhys < dTStart)
            drawArrow(p, c.plotLeft, c.y0 + 33, ArrowLeft, cTrig, true, 5, 5, true);
        else if (tPhys > c.TEnd)
            drawArrow(p, c.plotRight, c.y0 + 33, ArrowRight, cTrig, true, 5, 5, true);
    }
    if (bTrigSymEn) {
        if (dTStart <= dTrigT && dTrigT <= c.TEnd) {
            const int x = px(c, dTrigT);
            drawArrow(p, x, c.plotTop, ArrowDown, cTrig, true, hT, wT, false);
            drawArrow(p, x - 3, c.plotBottom, ArrowRight, cTrig, true, 3, 3, false);
            drawArrow(p, x + 3, c.plotBottom, ArrowLeft, cTrig, true, 3, 3, false);
            // The letter takes the panel colour to stand out against the arrow, which has to be
            // drawn before it.
            p.setPen(QPen(cPanel, 1));
            p.drawText(QRect(x - wT / 2, c.plotTop, wT, hT), Qt::AlignCenter, QStringLiteral("T"));
        } else if (dTrigT < dTStart) {
            drawArrow(p, c.plotLeft, c.plotTop, ArrowLeft, cTrig, true, 5, 5, false);
        } else if (dTrigT > c.TEnd) {
            drawArrow(p, c.plotRight, c.plotTop, ArrowRight, cTrig, true, 5, 5, false);
        }
    }
    if (bTrigSymEn && bLevelInside) {
        p.setPen(bTrgLineDim ? QPen(cTrig.darker(190), 1, Qt::DotLine) : QPen(cTrig, 1, Qt::SolidLine));
        p.drawLine(c.plotLeft, yT, c.plotRight, yT);
        // The tag: a filled triangle pointing at the line, so that its letter shows.
        drawArrow(p, c.plotLeft, yT, ArrowRight, cTrig, false, wT, hT / 2, false);
        p.setPen(QPen(cPanel, 1));
        p.drawText(QRect(c.plotLeft - wT, yT - hT / 2, wT, hT), Qt::AlignCenter, QStringLiteral("T"));
        if (bDragTrigLevel) {
            const QString sLevel = LevelToString(c.dTrigLevel, false, 3, true);
            const QRect cText = cMetrics.boundingRect(sLevel);
            // The level text is centred across the widget and its box ends on the trigger line, so
            // the line stays visible while it is dragged.
            const QRect cBox(c.x0 + c.W / 2 - cText.width() / 2, yT - cText.height(), cText.width(),
                             cText.height());
            p.fillRect(cBox, translucent(cPanel));
            p.setPen(QPen(cTrig, 1));
            // The tag's fill is still the brush: the frame alone, over the panel.
            p.setBrush(Qt::NoBrush);
            p.drawRect(cBox);
            p.drawText(cBox, Qt::AlignCenter, sLevel);
        }
    }
    // At most one of these arrows appears, and only when the level line above was not drawn for
    // being out of range.
    if (bTrigSymEn) {
        if (c.dTrigLevel < c.Ymin)
            drawArrow(p, c.x0 + 7, c.plotBottom, ArrowDown, cTrig, true, 5, 5, false);
        else if (c.dTrigLevel > c.Ymax)
            drawArrow(p, c.x0 + 7, c.plotTop, ArrowUp, cTrig, true, 5, 5, false);
    }
    if (bTrigSymEn && bPhysInside && bLevelInside) {
        if (!bTrgLineDim)
            drawArrow(p, px(c, tPhys), yT, ArrowDiamond, cTrig, false, 4, 4, false);
        // The hold-off bar starts at the offset-corrected time and its length is the hold-off on
        // the time axis. Zero draws no bar.
        if (dHoldOff > 0.0) {
            p.setPen(QPen(translucent(color(CColorRepository::MarkedBackground)), 3));
            p.drawLine(px(c, tPhys), yT, px(c, tPhys + dHoldOff), yT);
        }
    }

    const QColor cCursor = color(CColorRepository::CursorLine);
    if (bCsrVEn)
        drawVertCsrLines(p, px(c, dCsrV[0]), px(c, dCsrV[1]), c.plotLeft, c.plotRight, c.plotTop, c.plotBottom,
                         cCursor, true);
    // The two flags mark a level line that is dragged alone. Codes 7 and 8, where both lines move
    // together, set neither.
    if (bCsrHEn)
        drawHorCsrLines(p, py(c, dCsrH[0]), py(c, dCsrH[1]), c.plotLeft, c.plotRight, c.plotTop, c.plotBottom,
                        cCursor, true, iDragLine == 1, iDragLine == 2, LevelToString(dCsrH[0], false, 3, true),
                        LevelToString(dCsrH[1], false, 3, true));
}
