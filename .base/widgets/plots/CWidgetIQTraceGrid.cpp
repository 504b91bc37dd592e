/*
 * Converts levels to height fractions and paints the part of a band that does not depend on the
 * trace: gates, level lines, marker limits, frame, grid and labels. The grid kind selects the grid
 * fractions and label texts; the largest fraction becomes the band's scale top, which levels
 * placed here and later by traces and cursors share. The fraction formulas and the label lists
 * describe the same scale from two sides, so a change to one needs the matching change to the
 * other. Painting goes from back to front, which keeps gate fills beneath lines and labels.
 */
#include "CWidgetIQTrace.h"

#include "PlotPixel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double c_dPi = 3.14159265358979323846;

QPen solidPen(const QColor &cColor, int iWidth = 1, Qt::PenStyle eStyle = Qt::SolidLine)
{
    return QPen(QBrush(cColor), iWidth, eStyle, Qt::SquareCap, Qt::BevelJoin);
}

// A QRect built from two points includes both, so x2 and y2 are the last column and row covered.
// That is why callers subtract 1 from an end.
QRect corners(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// A number with trailing zeros removed and an optional unit.
QString valueText(double dValue, int iDecimals, const QString &sUnit = QString())
{
    return CWidgetBase::ValueToString(dValue, sUnit, iDecimals, true);
}

const int c_iLeftAligned = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

// Maps a level to a height fraction, 0 being the lowest grid line. For GRID_LOG the reference
// level sits at m_iYLines / 10 and one division is 0.1: with reference 0, 10 per division and 10
// lines, -30 gives -30 / 100 + 1 = 0.7. The linear and series kinds divide by the magnitude
// limits, so these must not span zero.
double CWidgetIQTrace::levelFraction(double dLevel, eGrid eKind) const
{
    switch (eKind) {
    case GRID_IQ:
        return (dLevel + 1.0) * 0.5;
    case GRID_MARKERS:
        return dLevel * 0.25;
    case GRID_LOG:
        return (dLevel - m_dYRefLog) / (m_dYDivLog * 10.0) + m_iYLines / 10.0;
    case GRID_LINEAR:
        // Power levels scale with the square of the magnitude limit, as the grid labels do: a
        // limit of 2 puts level 4 at fraction 1.
        if (m_eDspMode == DSP_POWER || m_eDspMode == DSP_POWER_AVG)
            return dLevel / (m_dLinMagMax * m_dLinMagMax);
        return dLevel / m_dLinMagMax;
    case GRID_PHASE:
        return (dLevel / c_dPi + 1.0) * 0.5;
    case GRID_FREQ:
        return (dLevel / freqRange() + 1.0) * 0.5;
    case GRID_SERIES:
        return (dLevel - m_dLinMagMin) / (m_dLinMagMax - m_dLinMagMin);
    }
    return dLevel;
}

// Sets cBand.dYMax as a side effect, so it has to run before anything else places a level in this
// band. A kind that yields no fractions leaves dYMax at 0; the level lines are then skipped, while
// gates and frame are still drawn.
void CWidgetIQTrace::plotSectionGrid(YSection &cBand, CWidgetIQTrace::eGrid eKind)
{
    if (!cBand.isValid())
        return;
    QPainter &p = *cBand.pPainter;
    const int top = cBand.topBorder();
    const int bottom = cBand.bottomBorder();
    const int left = cBand.leftBorder();
    const int right = cBand.rightBorder();
    const int W = cBand.usefulWidth();
    const int H = cBand.height();

    // 1. Font and colours.
    QFont cFont = p.font();
    cFont.setWeight(QFont::Normal);
    p.setFont(cFont);
    const QFontMetrics cMetrics(cFont);
    const int fh = cMetrics.height();
    const auto colour = [this](int iId) {
        return m_cColors.GetColor(static_cast<CColorRepository::ColorId>(iId), true);
    };
    QColor cGrid = colour(CColorRepository::GridLines);
    if (!m_bNoTransparency)
        cGrid.setAlpha(100);
    const QColor cFrame = colour(CColorRepository::GridLines);
    const QColor cLine = colour(CColorRepository::TriggerSymbol);
    const QColor cBox = colour(CColorRepository::PanelBackground);
    const QColor cPalette[4] = {colour(CColorRepository::Trace5), colour(CColorRepository::Trace6),
                                colour(CColorRepository::Trace7), colour(CColorRepository::Trace8)};
    const QColor cLimit = colour(CColorRepository::Trace4);

    // 2. Grid fractions and labels.
    QList<double> cFractions;
    QStringList cLabels;
    bool bAbove = false;
    switch (eKind) {
    case GRID_IQ:
        // The uneven fractions belong to -0.707 and 0.707: (0.707 + 1) * 0.5 = 0.8535. The labels
        // shorten the values to one decimal.
        cFractions = {0.0, 0.1465, 0.5, 0.8535, 1.0};
        cLabels = QStringList{"-1.0", "-0.7", "0", "0.7", "1.0"};
        break;
    case GRID_MARKERS: {
        const int n = m_bMarker8Bits ? 8 : 4;
        const double d = m_bMarker8Bits ? 0.125 : 0.25;
        for (int i = 0; i <= n; ++i) {
            cFractions << i * d;
            if (i < n)
                cLabels << QStringLiteral("M%1").arg(n - i);
        }
        bAbove = true;
        break;
    }
    case GRID_LOG:
        for (int i = 0; i <= m_iYLines; ++i) {
            cFractions << i * 0.1;
            cLabels << valueText(m_dYRefLog - m_dYDivLog * (m_iYLines - i), 0, QStringLiteral("dB"));
        }
        break;
    case GRID_PHASE:
        cFractions = {0.0, 0.25, 0.5, 0.75, 1.0};
        cLabels = QStringList{"-Pi", "-Pi/2", "0", "Pi/2", "Pi"};
        break;
    case GRID_LINEAR: {
        double M = 0.0;
        if (m_eDspMode == DSP_POWER || m_eDspMode == DSP_POWER_AVG)
            M = m_dLinMagMax * m_dLinMagMax;
        else if (m_eDspMode == DSP_VOLTAGE || m_eDspMode == DSP_VOLTAGE_AVG)
            M = m_dLinMagMax;
        else
            break;
        double v = 0.0;
        for (int i = 0; i <= m_iLinMagDivs; ++i) {
            cFractions << v / M;
            cLabels << (m_bFmtUseG ? QStringLiteral("%1").arg(v) : valueText(v, 1));
            v += M / m_iLinMagDivs;
        }
        break;
    }
    case GRID_FREQ: {
        // Five steps to each side of zero. The positive texts are built once and then read
        // backwards with a minus sign, so the labels run from -5s to 5s beside the fractions 0 to
        // 1.
        const double s = freqRange() / 5.0;
        const QString L[5] = {valueText(s, 3), valueText(s + s, 3), valueText(s * 3, 3), valueText(s * 4, 3),
                              valueText(s * 5, 3)};
        for (int i = 0; i <= 10; ++i)
            cFractions << i * 0.1;
        for (int k = 4; k >= 0; --k)
            cLabels << QStringLiteral("-") + L[k];
        cLabels << QStringLiteral("0");
        for (int k = 0; k < 5; ++k)
            cLabels << L[k];
        break;
    }
    case GRID_SERIES: {
        if (m_eDspMode != DSP_SERIES)
            break;
        const double dStep = (m_dLinMagMax - m_dLinMagMin) / m_iLinMagDivs;
        double v = m_dLinMagMin;
        for (int i = 0; i <= m_iLinMagDivs; ++i) {
            cFractions << static_cast<double>(i) / m_iLinMagDivs;
            cLabels << valueText(v, 1);
            v += dStep;
        }
        break;
    }
    }

    // 3. Scale top.
    cBand.dYMax = 0.0;
    for (double f : cFractions)
        cBand.dYMax = std::max(cBand.dYMax, f);
    const bool bScale = cBand.dYMax > 0.0;
    const auto y = [&cBand](double f) { return cBand.scaleY(f); };
    // Text goes above its line, or below it when the line is too near row 0: with fh 12, row 100
    // gives 84 and row 15 gives 17.
    const auto textRow = [fh](int iY) { return iY > fh + 7 ? iY - fh - 4 : iY + 2; };
    const int xt = left + W / 10;

    // 4. Gates.
    if (m_bGatesEnable && m_dSampleRate > 0.0 && m_dAbsStartTime >= 0.0 && m_dAbsStopTime >= 0.0) {
        // Counts the gates in view only. m_iSelGate holds the same kind of count, set by
        // mouseMoveEvent and looked up by gateOfCount, so the three loops must skip the same
        // gates.
        int k = 0;
        for (const CGate &cGate : m_cGates) {
            const QColor C = colour(CColorRepository::Ref1 + cGate.iColor);
            const int s60 = std::min(C.hsvSaturation(), 60);
            QColor cFill = QColor::fromHsv(C.hsvHue(), s60, C.value());
            QColor cHighlight = QColor::fromHsv(cFill.hsvHue(), s60, cBox.value());
            cFill.setAlpha(50);
            cHighlight.setAlpha(50);
            double fs = 0.0, fe = 0.0;
            if (!gateInView(cGate, fs, fe))
                continue;
            p.fillRect(corners(left + PlotPixel::truncated(fs * W), top + 1, left + PlotPixel::truncated(fe * W) - 1,
                               top + H - 2),
                       k == m_iSelGate ? cHighlight : cFill);
            ++k;
        }
    }

    // 5. Reference line; a band without scale places no level.
    if (bScale && m_bMagYRel && eKind == GRID_LOG) {
        QColor cRef = cLine;
        cRef.setAlpha(150);
        p.setPen(solidPen(cRef, 2));
        const int iY = y((m_dMagYRelRef - m_dYRefLog) / (m_dYDivLog * 10.0) + m_iYLines / 10.0);
        p.drawLine(left, iY, right, iY);
        const int yt = textRow(iY);
        p.drawText(corners(xt, yt, xt + W - 8, yt + fh + 1), c_iLeftAligned, tr("Ref"));
    }

    // 6. Horizontal lines.
    for (auto it = m_cHorLines.cbegin(); bScale && it != m_cHorLines.cend(); ++it) {
        const CHorLine &l = it.value();
        const int iY = y(levelFraction(l.dLevel, eKind));
        const int yt = textRow(iY);
        const int x0 = cBand.getXFromTime(l.dStart);
        const int x1 = cBand.getXFromTime(l.dStart + l.dDuration);
        // The index check guards cPalette, which has four entries. Marker and timing lines without
        // a duration or with another colour index are dropped; the remaining line type needs
        // neither.
        const bool bBar = std::fabs(l.dDuration) > 1e-12 && l.iColor >= 0 && l.iColor <= 3;
        if (l.eType == LINE_MARKER) {
            if (!m_bShowMarker || !bBar)
                continue;
            p.setPen(solidPen(cPalette[l.iColor], 3));
            p.drawLine(x0, iY, x1, iY);
            if (!l.sText.isEmpty())
                p.drawText(corners(x0 + 3, yt, x0 + 62, yt + fh + 1), Qt::AlignCenter, l.sText);
        } else if (l.eType == LINE_TIMING) {
            if (!m_bShowTiming || !bBar)
                continue;
            p.setPen(solidPen(cPalette[l.iColor], 3));
            p.drawLine(x0, iY, x1, iY);
            const int h2 = (fh + 2) / 2;
            if (l.sText == QLatin1String("Rise")) {
                p.drawText(corners(x1 + 5, iY - h2 - 1, x1 + 64, iY - h2 + fh), c_iLeftAligned, l.sText);
            } else if (l.sText == QLatin1String("Fall")) {
                p.drawText(corners(x0 - 65, iY - h2 - 1, x0 - 6, iY - h2 + fh), Qt::AlignRight | Qt::AlignVCenter,
                           l.sText);
            } else {
                // A bar wider than 60 pixels centres its text over its length. Otherwise the text
                // is left-aligned in a 60 pixel box that may reach past the bar's end.
                const int w = std::max(60, x1 - x0);
                p.drawText(corners(x0, yt, x0 + w - 1, yt + fh + 1),
                           x1 - x0 > 60 ? int(Qt::AlignCenter) : c_iLeftAligned, l.sText);
            }
            p.setPen(solidPen(cPalette[l.iColor], 1, Qt::DashLine));
            p.drawLine(x0, top + 1, x0, top + H - 2);
            p.drawLine(x1, top + 1, x1, top + H - 2);
        } else {
            p.setPen(solidPen(cLine));
            p.drawLine(left, iY, right, iY);
            p.drawText(corners(xt, yt, xt + W - 8, yt + fh + 1), c_iLeftAligned, l.sText);
        }
    }

    // 7. Marker limits.
    if (m_bShowMarker) {
        p.setPen(solidPen(cLimit, 1, Qt::DashLine));
        for (double t : m_cMarkerLimits) {
            const int x = cBand.getXFromTime(t);
            p.drawLine(x, top + 1, x, top + H - 2);
        }
    }

    // 8. Frame.
    p.setPen(solidPen(cFrame));
    // The sides lie one pixel outside left and right, so they do not cover the first and last plot
    // column.
    p.drawLine(left - 1, top, right + 1, top);
    p.drawLine(left - 1, bottom, right + 1, bottom);
    p.drawLine(left - 1, top, left - 1, bottom);
    p.drawLine(right + 1, top, right + 1, bottom);

    // 9. Horizontal grid lines and value labels.
    for (int i = 0; i < cFractions.size(); ++i) {
        int yi = y(cFractions[i]);
        if (eKind == GRID_MARKERS) {
            // Marker bands get no grid line here, as plotMkrTraces draws dotted lane lines; the
            // offset just moves the label 5 rows down.
            yi += 5;
        } else {
            p.setPen(solidPen(cGrid));
            p.drawLine(right, yi, left, yi);
        }
        // Bands less than 101 rows high get no labels. The size check is needed for marker bands,
        // whose last line has no label.
        if (H < 101 || i >= cLabels.size() || cLabels[i].isEmpty())
            continue;
        p.setPen(solidPen(cFrame));
        const int w = cMetrics.horizontalAdvance(cLabels[i]);
        if (bAbove) {
            p.drawText(corners(left + 5, yi - fh - 2, left + w + 4, yi - 1), c_iLeftAligned, cLabels[i]);
        } else {
            const int yc = yi - (fh + 2) / 2;
            p.fillRect(corners(left + 5, yc, left + w + 8, yc + fh + 1), cBox);
            p.drawText(corners(left + 7, yc, left + w + 6, yc + fh + 1), c_iLeftAligned, cLabels[i]);
        }
    }

    // 10. Value-label box beside the topmost label.
    if (!m_sYLabel.isEmpty() && !cLabels.isEmpty()) {
        p.setPen(solidPen(cFrame));
        // The two Qs only add a margin on both sides of the measured text. Labels were appended
        // from bottom to top, so the last one is the topmost.
        QRect cRect = cMetrics.boundingRect(tr("Q%1Q").arg(m_sYLabel));
        cRect.moveTopLeft(QPoint(left + 10 + cMetrics.horizontalAdvance(cLabels.last()),
                                 y(cFractions.last()) - (fh + 2) / 2));
        p.fillRect(cRect, cBox);
        p.drawText(cRect, Qt::AlignCenter, m_sYLabel);
    }

    // 11. Vertical divisions.
    p.setPen(solidPen(cGrid));
    // X stays fractional and only the drawn column is rounded, so no error adds up: left 0 and W
    // 504 give 50, 101, 151 and finally 504, where whole steps of 50 would end at 500.
    double X = left;
    for (int u = 0; u <= 10; ++u, X += W / 10.0) {
        const int x = PlotPixel::rounded(X);
        p.drawLine(x, bottom, x, top);
    }

    // 12. Division text.
    if (eKind != GRID_MARKERS) {
        p.setPen(solidPen(cFrame));
        // Ten divisions span the view, so one is a tenth of the time span or of m_lSamples, the
        // latter cut to whole samples: 1005 gives 100.
        const QString t = QStringLiteral("%1/div").arg(
            m_bXUseTime ? valueText((m_dAbsStopTime - m_dAbsStartTime) * 0.1, 3, QStringLiteral("s"))
                        : QString::number(m_lSamples / 10));
        const int w = cMetrics.horizontalAdvance(t);
        p.fillRect(corners(right - 7 - w, top + 4, right - 4, top + fh + 5), cBox);
        p.drawText(corners(right - 5 - w, top + 4, right - 6, top + fh + 5), c_iLeftAligned, t);
    }
}
