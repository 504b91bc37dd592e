// The statistics plot's painting: labels, legend, grid, the AWGN, measured
// and reference curves, markers, cursors, value boxes and the results table.
#include "CWidgetCcdf.h"

#include "CFontRepository.h"
#include "CPlotClip.h"
#include "ChartBoxes.h"

#include <QPainter>
#include <QPointF>

#include <cmath>

namespace {

// The top and left margins are fixed; paintEvent_Int chooses the right and bottom ones for each
// painting.
const int c_iTop = 18;
const int c_iLeft = 15;

QPen solidPen(const QColor &cColor)
{
    return QPen(QBrush(cColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Antialiasing as the plot draws curves, restored when it goes.
class CCurveHint
{
public:
    // The old hint is read in the initializer list, before the body changes it.
    CCurveHint(QPainter &cPainter, bool bOn) : m_cPainter(cPainter), m_bWas(cPainter.testRenderHint(QPainter::Antialiasing))
    {
        cPainter.setRenderHint(QPainter::Antialiasing, bOn);
    }
    ~CCurveHint() { m_cPainter.setRenderHint(QPainter::Antialiasing, m_bWas); }

private:
    // Held by reference, so the guard must go before the painter does. The curve code keeps it in
    // an inner block for that.
    QPainter &m_cPainter;
    bool m_bWas;
};

} // namespace

void CWidgetCcdf::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    // A null rectangle stands for the whole widget.
    paintEvent_Int(pEvent, cPainter, nullptr);
}

void CWidgetCcdf::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    // There is no paint event here, so everything that takes pEvent on this path gets null.
    paintEvent_Int(nullptr, cPainter, &cRect);
}

bool CWidgetCcdf::tableMode() const
{
    // The numeric results belong to the CCDF, so the other modes keep the plain layout even with
    // the table view switched on.
    return m_bInfoBox && m_bTableView && m_eMode == CCDF;
}

void CWidgetCcdf::paintEvent_Int(QPaintEvent *pEvent, QPainter &p, QRect *pRect)
{
    const QRect cArea = pRect ? *pRect : QRect(0, 0, width(), height());
    const int X0 = cArea.left(), Y0 = cArea.top(), W = cArea.width(), H = cArea.height();
    const bool bTable = tableMode();
    // The table is 230 wide and starts 235 from the right edge, so 245 leaves a gap of 10. At a
    // width of 800 the plot ends at 555 and the table runs from 565 to 795.
    const int R = bTable ? 245 : 15;
    // The deep margin of 90 makes room for value boxes. In table mode only the cursors have boxes,
    // so without cursors 20 is enough for the axis labels. The value 90 also serves below as the
    // sign that boxes are drawn.
    const int B = m_bInfoBox && (!bTable || m_bCsrLevel || m_bCsrProbability) ? 90 : 20;
    // The margins must be stored before the plot functions run: plotGrid reads the right one and
    // plotTable the bottom one.
    m_iTopMargin = c_iTop;
    m_iLeftMargin = c_iLeft;
    m_iRightMargin = R;
    m_iBottomMargin = B;

    const CColorRepository cColors;
    const auto colour = [&cColors](CColorRepository::ColorId eId) { return cColors.GetColor(eId, true); };
    CPlotClip cClip(p, pEvent);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(cArea, colour(CColorRepository::PanelBackground));
    // A QRect built from two points includes both corners, hence the - 1 on the right and bottom.
    p.fillRect(QRect(QPoint(X0 + c_iLeft, Y0 + c_iTop), QPoint(X0 + W - 1 - R, Y0 + H - B - 1)),
               colour(CColorRepository::PanelBackground));
    p.setFont(CFontRepository::GetExactFont(14));

    if (m_bSimulation) {
        const QString s = QStringLiteral("SIMULATION");
        p.setPen(solidPen(colour(CColorRepository::CursorLine)));
        // The width is measured with the painter's current font, so the font has to be set first.
        p.drawText(QRect(X0 + c_iSimulationMarkLeft, Y0, p.fontMetrics().horizontalAdvance(s), c_iTop), Qt::AlignCenter, s);
    }

    // Labels of the bands above and below the plot.
    p.setPen(solidPen(colour(CColorRepository::Text)));
    const QRect cTopBand(QPoint(X0 + c_iLeft, Y0), QPoint(X0 + W - 1 - R, Y0 + c_iTop - 1));
    // The band is 18 rows high. With a margin of 20 it ends on the last row of the area; with 90
    // it ends just above the boxes, which start 20 below the plot.
    const QRect cBottomBand(QPoint(X0 + c_iLeft, Y0 + H - B + 2), QPoint(X0 + W - 1 - R, Y0 + H - B + 19));
    // On a narrow plot the centred texts are dropped, which leaves the band to the labels at both
    // ends. The top text also gives way in table mode.
    if (W >= 301) {
        p.drawText(cBottomBand, Qt::AlignCenter, QString::asprintf("%d pnts", int(m_cProbabilities.size())));
        if (!bTable)
            p.drawText(cTopBand, Qt::AlignCenter, levelPerDivision(m_dXStep));
    }
    p.drawText(cBottomBand, Qt::AlignLeft | Qt::AlignVCenter, LevelToString(axisLeft(), m_bXRelative, 3, true));
    p.drawText(cBottomBand, Qt::AlignRight | Qt::AlignVCenter, LevelToString(axisRight(), m_bXRelative, 3, true));

    // Names and colours are matched by position, so whatever is added to one list needs its
    // partner in the other.
    QList<QString> cNames{m_sTraceName};
    QList<QColor> cLegend{colour(CColorRepository::AverageTrace)};
    if (m_bAwgn) {
        cNames << QStringLiteral("AWGN");
        cLegend << colour(CColorRepository::GridLines);
    }
    // The list is indexed without a size check and must hold four entries at all times, shown or
    // not.
    for (int i = 0; i < 4; ++i) {
        if (!m_cRefTraces[i].bShown)
            continue;
        cNames << m_cRefTraces[i].sName;
        // This relies on the four reference colours following each other in the enum from Ref1 on.
        cLegend << colour(static_cast<CColorRepository::ColorId>(CColorRepository::Ref1 + i));
    }
    drawLegend(p, cNames, cLegend, Y0, c_iTop, X0 + W - R);

    // Later items cover earlier ones: the grid lies under the curves, then come arrows and
    // cursors, then the table and boxes, and the centre message on top.
    plotGrid(p, cArea, B);
    plotCurves(p, cArea);

    const int iTop = Y0 + c_iTop;
    const int iBottom = Y0 + H - B;
    // On a relative axis the average is the left end itself, so only the absolute axis marks it.
    if (!m_bXRelative && m_dXMin <= m_dXRef && m_dXRef <= m_dXMax) {
        const int x = X0 + scaleX(m_dXRef, W, 0);
        drawArrow(p, x, iTop, ArrowDown, colour(CColorRepository::RandomTrace), false, 5, 5, false);
        drawArrow(p, x, iBottom, ArrowUp, colour(CColorRepository::RandomTrace), false, 5, 5, false);
    }
    if (m_bCsrLevel)
        drawVertCsrLines(p, X0 + scaleX(m_dCsrLevel1, W, 0), X0 + scaleX(m_dCsrLevel2, W, 0), X0 + c_iLeft,
                         X0 + W - R, iTop, iBottom, colour(CColorRepository::CursorLine), false);
    if (m_bCsrProbability)
        drawHorCsrLines(p, Y0 + scaleY(m_dCsrProb1, H, c_iTop), Y0 + scaleY(m_dCsrProb2, H, c_iTop), X0 + c_iLeft,
                        X0 + W - R, iTop, iBottom, colour(CColorRepository::CursorLine), false, false, false,
                        QString(), QString());
    if (bTable)
        plotTable(p, cArea);
    if (B == 90)
        plotBoxes(p, cArea, B);
    if (!m_sCenterText.isEmpty())
        drawCenterMessage(p, m_sCenterText, X0 + c_iLeft, X0 + W - R, iTop, iBottom,
                          colour(CColorRepository::CursorLine));
    cClip.restore();
}

// iBottom is the height of the bottom margin, not a row; the plot ends at H - iBottom.
void CWidgetCcdf::plotGrid(QPainter &p, const QRect &cArea, int iBottom)
{
    const int X0 = cArea.left(), Y0 = cArea.top(), W = cArea.width(), H = cArea.height();
    const CColorRepository cColors;
    QColor cLine = cColors.GetColor(CColorRepository::GridLines, true);
    QColor cLabel = cColors.GetColor(CColorRepository::Text, true);
    // Alpha 100 of 255 lets the background show through lines and labels alike.
    if (!m_bNoTransparency) {
        cLine.setAlpha(100);
        cLabel.setAlpha(100);
    }
    const int xLeft = X0 + c_iLeft;
    const int xRight = X0 + W - m_iRightMargin;
    const auto row = [&](double v) { return Y0 + scaleY(v, H, c_iTop); };
    const auto hLine = [&](double v) {
        p.setPen(solidPen(cLine));
        p.drawLine(xLeft, row(v), xRight, row(v));
    };

    // A loop that cannot advance draws no lines on its axis.
    const bool bYAdvances = m_bYLin ? m_dYStep > 0.0 : m_dYStep > 1.0 && m_dYMin > 0.0;
    // Linear steps add, so any positive step moves on. Logarithmic steps multiply: a start of 0 or
    // a factor of 1 would stay in place and the loop would never end.
    if (m_dYMax >= m_dYMin && bYAdvances) {
        for (double v = m_dYMin; v <= m_dYMax; v = m_bYLin ? v + m_dYStep : v * m_dYStep) {
            hLine(v);
            p.setPen(solidPen(cLabel));
            // The label sits inside the plot, 2 pixels right of its left edge and 2 above its
            // line.
            p.drawText(QPoint(X0 + 17, row(v) - 2), m_sYUnit == QLatin1String("%")
                                                         ? PercentageToString(v, 2)
                                                         : QStringLiteral("%1").arg(v, 0, 'g'));
            // The lines between the decades are multiples of the current one: 0.1 adds 0.2 to 0.9.
            // The maximum gets none, as they would lie above the plot.
            if (!m_bYLin && v < m_dYMax) {
                for (int k = 2; k <= 9; ++k)
                    hLine(k * v);
            }
        }
    }

    p.setPen(solidPen(cLine));
    const int yTop = Y0 + c_iTop;
    const int yBottom = Y0 + H - iBottom;
    // The ends come from axisLeft and axisRight, so relative lines count from 0 and absolute ones
    // from the X minimum. A step of 0 or less would never reach the right end.
    if (m_dXStep > 0.0 && axisRight() >= axisLeft()) {
        for (double x = axisLeft(); x <= axisRight(); x += m_dXStep) {
            const int px = X0 + scaleX(x, W, 0);
            p.drawLine(px, yTop, px, yBottom);
        }
    }
}

void CWidgetCcdf::plotCurves(QPainter &p, const QRect &cArea)
{
    const int X0 = cArea.left(), Y0 = cArea.top(), W = cArea.width(), H = cArea.height();
    const CColorRepository cColors;
    const auto point = [&](double dLevel, double dValue) {
        return QPoint(X0 + scaleX(dLevel, W, 0), Y0 + scaleY(dValue, H, c_iTop));
    };
    const bool bWasAntialiased = p.testRenderHint(QPainter::Antialiasing);

    if (m_bAwgn) {
        CCurveHint cHint(p, !m_bNoAntiAliasing);
        p.setPen(solidPen(cColors.GetColor(CColorRepository::GridLines, true)));
        const QList<QPointF> c = awgnReference();
        // Each pass joins a point to the next one, so a list with fewer than two points draws
        // nothing.
        for (int i = 0; i + 1 < c.size(); ++i) {
            // The PDF curve is drawn whole. In the other modes a low start skips just this
            // segment, since a rising curve can still enter the plot later.
            if (m_eMode != PDF && c[i].y() < m_dYMin)
                continue;
            double L1 = c[i].x(), L2 = c[i + 1].x();
            if (m_bXRelative) {
                // Levels ascend, so a start left of the average is skipped while one beyond the
                // right end finishes the curve. The average is subtracted after these tests: with
                // -20 as average, -15 is drawn at 5.
                if (L1 < m_dXRef)
                    continue;
                if (L1 > m_dXRef + m_dXRelMax)
                    break;
                L1 -= m_dXRef;
                L2 -= m_dXRef;
            }
            p.drawLine(point(L1, c[i].y()), point(L2, c[i + 1].y()));
        }
    }

    if (hasData()) {
        CCurveHint cHint(p, !m_bNoAntiAliasing);
        p.setPen(solidPen(cColors.GetColor(CColorRepository::AverageTrace, true)));
        // Values are limited to the Y range so that a segment leaving the plot stops at its
        // border. From 0.05 to 0.001 with a minimum of 0.01, it ends at 0.01.
        const auto clamp = [this](double v) { return std::max(m_dYMin, std::min(m_dYMax, v)); };
        // The levels set the count and the probabilities are read with the same index, so there
        // must be at least as many of them.
        for (int i = 0; i + 1 < m_cLevels.size(); ++i) {
            double L1 = m_cLevels[i], L2 = m_cLevels[i + 1];
            if (m_bXRelative) {
                if (L1 < m_dXRef || L2 < m_dXRef)
                    continue;
                if (L2 > m_dXRef + m_dXRelMax)
                    break;
                L1 -= m_dXRef;
                L2 -= m_dXRef;
            } else {
                // A segment needs both ends inside the X range; none is cut at the side borders.
                // Stopping on the right again relies on ascending levels.
                if (L1 < m_dXMin || L2 < m_dXMin)
                    continue;
                if (L2 > m_dXMax)
                    break;
            }
            const double p1 = m_cProbabilities[i], p2 = m_cProbabilities[i + 1];
            if (p1 < m_dYMin && p2 < m_dYMin)
                break;
            // Only values truly above the maximum are left out: a flat run at 100 with a maximum
            // of 100 is still drawn.
            if (p1 > m_dYMax && p2 > m_dYMax)
                continue;
            p.drawLine(point(L1, clamp(p1)), point(L2, clamp(p2)));
        }
    }

    // The reference traces are drawn with the hint the painter came with, not with the one used
    // for the curves above.
    p.setRenderHint(QPainter::Antialiasing, bWasAntialiased);
    for (int k = 0; k < 4; ++k) {
        const TRefTrace &t = m_cRefTraces[k];
        // With a single point the level formula below would divide by zero.
        if (!t.bShown || t.iPoints < 2)
            continue;
        p.setPen(solidPen(cColors.GetColor(static_cast<CColorRepository::ColorId>(CColorRepository::Ref1 + k), true)));
        // A reference trace stores no level list, so its levels are spread evenly over its own
        // range: 5 points from -60 to 20 put j = 1 at -40. It thus keeps its place when the axis
        // changes later.
        const auto level = [&t](int j) { return t.dLevelMin + j * (t.dLevelMax - t.dLevelMin) / (t.iPoints - 1); };
        for (int j = 0; j + 1 < t.iPoints && j + 1 < t.cProbabilities.size(); ++j) {
            double L1 = level(j), L2 = level(j + 1);
            if (m_bXRelative) {
                // Each trace is shifted by its own average rather than the current one, so traces
                // of different power share the same zero. With an average of -30, a level of -25
                // is drawn at 5.
                if (L2 > t.dAvgPower + m_dXRelMax)
                    break;
                if (!(L1 > t.dAvgPower && L2 > t.dAvgPower))
                    continue;
                L1 -= t.dAvgPower;
                L2 -= t.dAvgPower;
            } else if (L1 < m_dXMin || L1 > m_dXMax || L2 < m_dXMin || L2 > m_dXMax) {
                continue;
            }
            p.drawLine(point(L1, t.cProbabilities[j]), point(L2, t.cProbabilities[j + 1]));
        }
    }
}

void CWidgetCcdf::plotTable(QPainter &p, const QRect &cArea)
{
    const int X0 = cArea.left(), Y0 = cArea.top(), W = cArea.width(), H = cArea.height();
    const bool bData = hasData();
    const bool bAverage = hasAverage();
    // The mean over all scans needs an average from each of them, so one scan without it blanks
    // the mean although the current scan may have its own.
    const bool bMeanAverage = bData && !m_bMeanNoAverage;
    const QString sNone = QStringLiteral("---");
    const auto absolute = [&](double v, bool bShown) { return bShown ? LevelToString(v, false, 2, false) : sNone; };
    const auto relative = [&](double v, bool bShown) { return bShown ? LevelToString(v, true, 2, false) : sNone; };
    const QString sBlank(10, QLatin1Char(' '));
    // Labels and values form the rows by position, so both lists must grow by the same number of
    // entries in each step.
    QStringList cLabels{QStringLiteral("Current Scan")};
    QStringList cValues{QStringLiteral(" ")};
    for (int k = 0; k < s_iResults; ++k) {
        // The exponent falls by one per row: k = 0 gives 10 and k = 5 gives 0.0001, the order of
        // m_pdResults.
        cLabels << QStringLiteral("  ") + PercentageToString(std::pow(10.0, 1 - k), -1);
        cValues << relative(m_pdResults[k], bAverage && m_pbResultValid[k]);
    }
    cLabels << sBlank << QStringLiteral("  Pav") << QStringLiteral("  Ppk") << QStringLiteral("  Pk/Av");
    // Ppk is shown as soon as there is data, while Pav and Pk/Av also need an average.
    cValues << sBlank << absolute(m_dXRef, bAverage) << absolute(m_dXRef + m_dPkToAv, bData)
            << relative(m_dPkToAv, bAverage);
    if (m_bAccumulated) {
        cLabels << sBlank << QStringLiteral("All Scans") << QStringLiteral("  Pav") << QStringLiteral("  Ppk")
                << QStringLiteral("  Pk/Av");
        // Levels are logarithmic, so the ratio of peak to mean is a difference: -10 less -22 gives
        // 12, printed as a relative level.
        cValues << sBlank << (bData ? QString::number(m_lScans) : sNone) << absolute(m_dMeanAvg, bMeanAverage)
                << absolute(m_dMaxPeak, bData) << relative(m_dMaxPeak - m_dMeanAvg, bMeanAverage);
    }
    // The height is that of the plot, so table and plot start and end on the same rows.
    drawTable(p, Y0 + c_iTop, X0 + W - 235, tr("Numeric Results"), cLabels, cValues, 230,
              H - c_iTop - m_iBottomMargin, -1);

    const CColorRepository cColors;
    for (int k = 0; bData && k < s_iResults; ++k) {
        if (!m_pbResultValid[k])
            continue;
        // Results are stored relative to the average, so the absolute axis adds it back: 6 over an
        // average of -20 is marked at -14.
        const double dLevel = m_bXRelative ? m_pdResults[k] : m_dXRef + m_pdResults[k];
        drawArrow(p, X0 + scaleX(dLevel, W, 0), Y0 + scaleY(std::pow(10.0, 1 - k), H, c_iTop), ArrowDiamond,
                  cColors.GetColor(CColorRepository::AverageTrace, true), false, 3, 3, false);
    }
}

void CWidgetCcdf::plotBoxes(QPainter &p, const QRect &cArea, int iBottom)
{
    const int X0 = cArea.left(), Y0 = cArea.top(), W = cArea.width(), H = cArea.height();
    // The offset of 20 clears the axis labels and leaves 70 rows for the boxes.
    const int iTop = Y0 + H - iBottom + 20;
    const int iLimit = X0 + W;
    int x = X0 + c_iLeft;
    const QString sNone = QStringLiteral("---");
    // In table mode these two values stand in the table, so the cursor boxes move up to the left
    // edge. Each call returns where the next box starts, so a hidden box leaves no gap.
    if (!tableMode()) {
        x = drawChartBoxJumbo(*this, p, iTop, x, QStringLiteral("Pav"),
                              hasAverage() ? LevelToString(m_dXRef, false, 2, false) : sNone, iLimit);
        if (m_bPkToAv)
            x = drawChartBoxJumbo(*this, p, iTop, x, QStringLiteral("Pk/Av"),
                                  hasAverage() ? LevelToString(m_dPkToAv, true, 2, false) : sNone, iLimit);
    }
    // The two levels follow the axis, but their distance is always printed as relative. It has no
    // sign, so the order of the cursors does not matter: -20 and 5 give 25.
    if (m_bCsrLevel)
        x = drawChartBox(*this, p, iTop, x, tr("Level"),
                         QStringLiteral("  1|  ") + LevelToString(m_dCsrLevel1, m_bXRelative, 2, false),
                         QStringLiteral("  2|  ") + LevelToString(m_dCsrLevel2, m_bXRelative, 2, false),
                         QStringLiteral("  %1|  ").arg(QChar(0x0394))
                             + LevelToString(std::fabs(m_dCsrLevel2 - m_dCsrLevel1), true, 2, true)
                             + QLatin1Char(' '),
                         iLimit);
    // The last box, so the returned position is not needed. The exponent format keeps small
    // probabilities readable: 0.05 appears as 5.0e-02.
    if (m_bCsrProbability)
        drawChartBox(*this, p, iTop, x, tr("Y Values"),
                     QString::asprintf("  1|  %5.1e %s", m_dCsrProb1, qPrintable(m_sYUnit)),
                     QString::asprintf("  2|  %5.1e %s", m_dCsrProb2, qPrintable(m_sYUnit)), QString(), iLimit);
}
