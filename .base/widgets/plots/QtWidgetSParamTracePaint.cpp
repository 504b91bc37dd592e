// The S-parameter plot's painting: axes, legend, grid, traces with their
// marker readouts, cursor lines, readout boxes and the centre message.
#include "QtWidgetSParamTrace.h"

#include "CFontRepository.h"
#include "CPlotClip.h"
#include "ChartBoxes.h"

#include <QPainter>

#include <cmath>

namespace {

// Height of the strip above the plot, which holds the legend and the first row of marker readouts.
const int c_iTop = 18;
const int c_iSide = 15;

QPen solidPen(const QColor &cColor)
{
    return QPen(QBrush(cColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// The level in dB of a complex value's magnitude. The added 1e-18 keeps the logarithm finite for a
// zero sample, which then reads -360 dB; 3 + 4i has magnitude 5 and gives about 13.98 dB.
double levelOf(const complex &c)
{
    return 20.0 * std::log10(std::sqrt(c.re * c.re + c.im * c.im) + 1e-18);
}

} // namespace

void QtWidgetSParamTrace::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
}

void QtWidgetSParamTrace::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    paintEvent_Int(nullptr, cPainter, &cRect);
}

// Paints back to front: background, axis texts, legend, grid, traces, cursor lines, boxes, centre
// message. A null pRect means the whole widget. Every coordinate is offset by the origin of cArea,
// so the same code serves a rectangle placed anywhere on another paint device.
void QtWidgetSParamTrace::paintEvent_Int(QPaintEvent *pEvent, QPainter &p, QRect *pRect)
{
    const QRect cArea = pRect ? *pRect : QRect(0, 0, width(), height());
    const int x0 = cArea.left(), y0 = cArea.top(), w = cArea.width(), h = cArea.height();
    // The boxes need a cursor pair to report on. Without them the bottom margin shrinks from 90 to
    // 20 pixels and the plot gains the height.
    const bool bBoxes = m_bInfoBox && (m_bCsrLevel || m_bCsrFrequency);
    const int iBottom = bBoxes ? 90 : 20;
    // Set on every paint, before the first scale call, because the bottom margin changes with the
    // boxes.
    m_iTopMargin = c_iTop;
    m_iBottomMargin = iBottom;
    m_iLeftMargin = c_iSide;
    m_iRightMargin = c_iSide;

    const CColorRepository cColors;
    const auto colour = [&cColors](int iId) {
        return cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true);
    };
    CPlotClip cClip(p, pEvent);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(cArea, colour(CColorRepository::PanelBackground));
    // A QRect built from two points includes both corners, hence the -16 and -1. With a width of
    // 400 it covers columns 15 to 384, which is 370 pixels or the width less both margins.
    p.fillRect(QRect(QPoint(x0 + c_iSide, y0 + c_iTop), QPoint(x0 + w - 16, y0 + h - iBottom - 1)),
               colour(CColorRepository::PanelBackground));
    p.setFont(CFontRepository::GetExactFont(14));
    p.setPen(solidPen(colour(CColorRepository::Text)));

    // An 18 pixel band starting 2 pixels below the plot. With the small margin of 20 its last row
    // is also the last row of the area.
    const QRect cBand(QPoint(x0 + c_iSide, y0 + h - iBottom + 2), QPoint(x0 + w - 16, y0 + h - iBottom + 19));
    p.drawText(cBand, Qt::AlignLeft | Qt::AlignVCenter, ValueToString(m_dFMin, tr("Hz"), 6, true).trimmed());
    p.drawText(cBand, Qt::AlignRight | Qt::AlignVCenter, ValueToString(m_dFMax, tr("Hz"), 6, true).trimmed());
    drawLegend(p, m_cNames,
               {colour(CColorRepository::AverageTrace), colour(CColorRepository::PeakTrace),
                colour(CColorRepository::RandomTrace), colour(CColorRepository::Trace4)},
               y0, c_iTop, x0 + w - c_iSide);

    QColor cLine = colour(CColorRepository::GridLines);
    QColor cLabel = colour(CColorRepository::Text);
    if (!m_bNoTransparency) {
        cLine.setAlpha(100);
        cLabel.setAlpha(100);
    }
    // A step that cannot advance draws no lines on its axis.
    if (m_dLevStep > 0.0) {
        // The half step added to the limit keeps the top line despite rounding errors summed up in
        // L. From -100 to 0 in steps of 10 the loop runs up to 5, so 0 is drawn and 10 is not.
        for (double L = m_dLevMin; L < m_dLevMax + m_dLevStep / 2.0; L += m_dLevStep) {
            const int y = y0 + scaleY(L, h, c_iTop);
            p.setPen(solidPen(cLine));
            p.drawLine(x0 + c_iSide, y, x0 + w - c_iSide, y);
            p.setPen(solidPen(cLabel));
            p.drawText(QPoint(x0 + 17, y - 2), QStringLiteral("%1 dB").arg(L, 0, 'g'));
        }
    }
    p.setPen(solidPen(cLine));
    if (m_dFStep > 0.0) {
        for (double f = m_dFMin; f < m_dFMax + m_dFStep / 2.0; f += m_dFStep) {
            const int x = x0 + scaleX(f, w, 0);
            p.drawLine(x, y0 + c_iTop, x, y0 + h - iBottom);
        }
    }

    // Drawn after the grid and before the cursor lines, so the cursors stay visible over the
    // traces.
    plotTraces(p, cArea, iBottom);

    const QColor cCursor = colour(CColorRepository::CursorLine);
    const int iLeft = x0 + c_iSide, iRight = x0 + w - c_iSide, iTop = y0 + c_iTop, iBottomRow = y0 + h - iBottom;
    if (m_bCsrFrequency)
        drawVertCsrLines(p, x0 + scaleX(m_dCsrFreq1, w, 0), x0 + scaleX(m_dCsrFreq2, w, 0), iLeft, iRight, iTop,
                         iBottomRow, cCursor, false);
    if (m_bCsrLevel)
        drawHorCsrLines(p, y0 + scaleY(m_dCsrLevel1, h, c_iTop), y0 + scaleY(m_dCsrLevel2, h, c_iTop), iLeft,
                        iRight, iTop, iBottomRow, cCursor, false, false, false, QString(), QString());
    // The boxes go into the 90 pixel margin, which is reserved under this same condition.
    if (bBoxes)
        plotBoxes(p, cArea, iBottom);
    if (!m_sCenterText.isEmpty())
        drawCenterMessage(p, m_sCenterText, iLeft, iRight, iTop, iBottomRow, cCursor);
    // There is no early return above, so every paint reaches this call.
    cClip.restore();
}

// Draws each non-empty trace as line segments, then its marker arrow and the level readout in the
// trace's colour.
void QtWidgetSParamTrace::plotTraces(QPainter &p, const QRect &cArea, int iBottom)
{
    const int x0 = cArea.left(), y0 = cArea.top(), w = cArea.width(), h = cArea.height();
    const CColorRepository cColors;
    const QColor cMarker = cColors.GetColor(CColorRepository::PrimaryMarker, true);
    const auto point = [&](double f, double dLevel) {
        return QPoint(x0 + scaleX(f, w, 0), y0 + scaleY(dLevel, h, c_iTop));
    };
    // Counts the traces that have data, not the trace numbers, so the readouts stack without gaps.
    // With only traces 0 and 2 filled, their rows start 0 and 18 pixels below the top.
    int r = 0;
    for (int k = 0; k < s_iTraces; ++k) {
        const QList<double> &cF = m_cFrequencies[k];
        const QList<complex> &cV = m_cValues[k];
        if (cF.isEmpty())
            continue;
        // Relies on the four trace colours being consecutive ids in the order the legend names
        // them; otherwise a trace and its legend entry would differ.
        const QColor cTrace =
            cColors.GetColor(static_cast<CColorRepository::ColorId>(CColorRepository::AverageTrace + k), true);
        const bool bWas = p.testRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::Antialiasing, !m_bNoAntiAliasing);
        p.setPen(solidPen(cTrace));
        // Draws from point i to i + 1, so a single point gives no line but can still take part in
        // the marker handling below.
        for (int i = 0; i + 1 < cF.size(); ++i) {
            // Only segments with both ends on the axis are drawn; none is cut at the border. For
            // an axis from 100 to 200 and points at 90, 110, 190 and 210, just the piece from 110
            // to 190 appears.
            if (cF[i] < m_dFMin || cF[i + 1] < m_dFMin)
                continue;
            // Leaving the loop here assumes ascending frequencies, as later points would then lie
            // beyond the axis too.
            if (cF[i + 1] > m_dFMax)
                break;
            p.drawLine(point(cF[i], levelOf(cV[i])), point(cF[i + 1], levelOf(cV[i + 1])));
        }
        // Puts the hint back so that the arrow and texts are drawn as the caller had it set.
        p.setRenderHint(QPainter::Antialiasing, bWas);

        const int xMarker = x0 + scaleX(m_dMkrFreq, w, 0);
        double dLevel = 0.0;
        if (markerLevel(k, dLevel)) {
            drawArrow(p, xMarker, y0 + scaleY(dLevel, h, c_iTop), ArrowDown, cMarker, false, 0, 0, false);
            const QString s = LevelToString(dLevel, true, 1, true).trimmed();
            p.setPen(solidPen(cTrace));
            // The rectangle is exactly as wide as the text, since columns 195 to 194 plus the
            // advance are both included.
            p.drawText(QRect(QPoint(x0 + 195, y0 + 18 * r),
                             QPoint(x0 + 194 + p.fontMetrics().horizontalAdvance(s), y0 + 18 * r + 17)),
                       Qt::AlignLeft | Qt::AlignVCenter, s);
        } else {
            // The marker lies outside this trace's points, so there is no level to point at; a
            // fainter arrow on the bottom edge still shows its frequency.
            QColor cFaint = cMarker;
            cFaint.setAlpha(150);
            drawArrow(p, xMarker, y0 + h - iBottom, ArrowDown, cFaint, false, 0, 0, false);
        }
        // The marker frequency is common to all traces, so it is printed once, with the first
        // trace that has data.
        if (r == 0) {
            const QString s = ValueToString(m_dMkrFreq, tr("Hz"), 3, true).trimmed();
            p.setPen(solidPen(cMarker));
            p.drawText(QRect(QPoint(x0 + 95, y0), QPoint(x0 + 94 + p.fontMetrics().horizontalAdvance(s), y0 + 17)),
                       Qt::AlignLeft | Qt::AlignVCenter, s);
        }
        // Also counted when no level was printed, which leaves that trace's row blank.
        ++r;
    }
}

// Places the boxes side by side: drawChartBox returns the x at which the next one starts. With the
// frequency cursors off, the level box moves to the left margin.
void QtWidgetSParamTrace::plotBoxes(QPainter &p, const QRect &cArea, int iBottom)
{
    // Starts just below the band with the axis end texts, which reaches 19 pixels under the plot.
    const int iTop = cArea.top() + cArea.height() - iBottom + 20;
    const int iLimit = cArea.left() + cArea.width();
    int x = cArea.left() + c_iSide;
    const auto hz = [](double f) { return ValueToString(f, tr("Hz"), 6, true); };
    // The third row is the absolute distance, so the order of the cursors does not matter: 2 GHz
    // and 1.5 GHz show 500 MHz.
    if (m_bCsrFrequency)
        x = drawChartBox(*this, p, iTop, x, tr("Frequency"), QStringLiteral("  1|  ") + hz(m_dCsrFreq1),
                         QStringLiteral("  2|  ") + hz(m_dCsrFreq2),
                         QStringLiteral("  %1|  ").arg(QChar(0x0394)) + hz(std::fabs(m_dCsrFreq2 - m_dCsrFreq1))
                             + QLatin1Char(' '),
                         iLimit);
    if (m_bCsrLevel)
        drawChartBox(*this, p, iTop, x, tr("Level"),
                     QStringLiteral("  1|  ") + LevelToString(m_dCsrLevel1, true, 3, true),
                     QStringLiteral("  2|  ") + LevelToString(m_dCsrLevel2, true, 3, true), QString(), iLimit);
}
