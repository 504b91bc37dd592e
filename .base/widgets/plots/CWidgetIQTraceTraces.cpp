// The I/Q plot's trace painters: the envelope of the reduction columns per
// display mode, drawn into an image that each band keeps until its size, the
// data or the style change.
#include "CWidgetIQTrace.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double c_dPi = 3.14159265358979323846;

QPen solidPen(const QColor &cColor, int iWidth = 1)
{
    return QPen(QBrush(cColor), iWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QColor withAlpha(QColor cColor, int iAlpha)
{
    cColor.setAlpha(iAlpha);
    return cColor;
}

} // namespace

// Spreads the reduction columns evenly in time and turns each time into a pixel. Sample numbers
// count from 1, so sample 1 lies at time 0. The caller must rule out a zero sample rate, as
// plotTraceBand does.
QVector<int> CWidgetIQTrace::columnPositions(const YSection &cBand, double *pdEndTime) const
{
    const double fs = m_dSampleRate;
    const int C = static_cast<int>(std::clamp<long long>(m_lSamples, 0, s_iColumns));
    const double t0 = (m_lAbsStartSample - 1) / fs;
    // With few samples each column is one sample period wide. Otherwise the first column lies on
    // the first sample and the last column on the last one. Were s_iColumns 5, then 9 samples at
    // rate 1 would give steps of 8 / 4 = 2 and columns at 0, 2, 4, 6 and 8.
    const double dt = m_lSamples <= s_iColumns - 1 ? 1.0 / fs : ((m_lSamples - 1) / fs) / (s_iColumns - 1);
    QVector<int> cX(C);
    double t = t0;
    for (int i = 0; i < C; ++i, t += dt)
        cX[i] = cBand.getXFromTime(t);
    // The end time lies one step past the last column, not on it.
    if (pdEndTime)
        *pdEndTime = t0 + C * dt;
    return cX;
}

// Flattens the settings behind the trace images into one list of doubles, so that two states can
// be compared element by element. A new setting that alters the curves belongs here too, or a
// change of it would not show in the key.
QVector<double> CWidgetIQTrace::imageKey() const
{
    QVector<double> c{double(m_eDspMode), double(m_bDotMode), double(m_bSinglePoints), double(m_bLegend),
                      m_dSampleRate, double(m_lAbsStartSample), double(m_lSamples), m_dAbsStartTime,
                      m_dAbsStopTime, m_dYRefLog, m_dYDivLog, double(m_iYLines), m_dLinMagMax, m_dLinMagMin,
                      m_dFreqRange};
    for (CColorRepository::ColorId eId : {CColorRepository::PeakTrace, CColorRepository::RandomTrace,
                                          CColorRepository::Trace4, CColorRepository::Trace6,
                                          CColorRepository::Trace7})
        c << double(m_cColors.GetColor(eId, true).rgba());
    return c;
}

// Converts a magnitude to decibels, limited to the ten divisions below the reference. Zero and
// negative input give the bottom, which keeps the logarithm defined. With reference 0 and 10 dB
// per division the bottom is -100, and 0.1 gives -20.
double CWidgetIQTrace::getLogMag(double dMag) const
{
    const double dBottom = m_dYRefLog - 10.0 * m_dYDivLog;
    const double dLevel = dMag > 0.0 ? 20.0 * std::log10(dMag) : dBottom;
    return std::max(dBottom, std::min(m_dYRefLog, dLevel));
}

// Builds a closed polygon: the upper edge from left to right, then the lower edge back from right
// to left. Both passes skip the same empty columns, so the point count is even and the first half
// is the upper edge, which drawOutline relies on. A gap of empty columns is bridged by a straight
// edge.
void CWidgetIQTrace::buildOutline(YSection &cBand, const QVector<int> &cX, const COutline &cOutline,
                                  QVector<QPoint> &cPoints) const
{
    cPoints.clear();
    const int C = cX.size();
    for (int i = 0; i < C; ++i) {
        if (m_cColumns[i].iCount != 0)
            cPoints << QPoint(cX[i], cBand.scaleY(cOutline.fnUpper(m_cColumns[i])));
    }
    for (int i = C - 1; i >= 0; --i) {
        if (m_cColumns[i].iCount != 0)
            cPoints << QPoint(cX[i], cBand.scaleY(cOutline.fnLower(m_cColumns[i])));
    }
}

void CWidgetIQTrace::drawOutline(QPainter &cPainter, const QVector<QPoint> &cPoints, const QColor &cColor) const
{
    const int iUpper = cPoints.size() / 2;
    if (cPoints.isEmpty())
        return;
    // Dot mode shows the upper edge alone, with no fill and no lower edge.
    if (m_bDotMode) {
        if (cPoints.size() < 2)
            return;
        cPainter.setPen(solidPen(cColor, 5));
        for (int i = 0; i < iUpper; ++i)
            cPainter.drawPoint(cPoints[i]);
        return;
    }
    const QColor cFill = withAlpha(cColor, 150);
    // In the averaged modes both edges coincide and the polygon collapses to a line, so the pen
    // alone makes it visible.
    cPainter.setPen(solidPen(cFill, m_eDspMode == DSP_LEVEL_AVG ? 2 : 1));
    cPainter.setBrush(cFill);
    cPainter.drawPolygon(cPoints.constData(), cPoints.size(), Qt::OddEvenFill);
    // The sample points go on top of the fill, in a lighter tone so that they stand out from it.
    if (m_bSinglePoints && cPoints.size() >= 2) {
        cPainter.setPen(solidPen(cFill.lighter(150), 3));
        for (int i = 0; i < iUpper; ++i)
            cPainter.drawPoint(cPoints[i]);
    }
}

// Writes the text bottom to top in a strip 20 pixels wide, left of the band's left border.
void CWidgetIQTrace::drawBandLegend(YSection &cBand, const QString &sText, const QColor &cColor, bool bLegendFont)
{
    QPainter &p = *cBand.pPainter;
    const QFont cSaved = p.font();
    if (bLegendFont) {
        QFont cFont = cSaved;
        cFont.setWeight(QFont::Bold);
        cFont.setStretch(120);
        cFont.setLetterSpacing(QFont::AbsoluteSpacing, 2.0);
        p.setFont(cFont);
    }
    p.setPen(solidPen(cColor));
    p.rotate(-90.0);
    const int b = cBand.bottomBorder();
    const int l = cBand.leftBorder();
    // After the turn, logical x runs up the screen and logical y runs to the right. With b = 200,
    // l = 60 and a height of 100, the text fills screen columns 40 to 59 and rows 101 to 200.
    p.drawText(QRect(QPoint(-b, l - 20), QPoint(-b + cBand.height() - 1, l - 1)), Qt::AlignCenter, sText);
    // The painter is shared with the rest of the pass, so the turn and the font are undone. The
    // pen stays changed.
    p.rotate(90.0);
    p.setFont(cSaved);
}

// Common last step of the plot methods: they supply the scaling functions and colours, and this
// one renders the curves if the kept image no longer fits, then paints legend, image and cursors
// in that order. The outline list must not be empty when a legend is given, since its first colour
// is used.
void CWidgetIQTrace::plotTraceBand(YSection &cBand, const QVector<COutline> &cOutlines, const QString &sLegend,
                                   bool bLegendFont, bool bPhaseMask)
{
    if (!cBand.isValid() || std::fabs(m_dSampleRate) <= 1e-12)
        return;

    // The image covers the band's whole area in the area's own coordinates,
    // so that it fits wherever the pass paints.
    const bool bResized = cBand.hasChanged();
    if (cBand.hasScale() && (bResized || m_bRedraw || m_bStaleImages || cBand.cPixmap.isNull())) {
        // A band without width or height still gets one pixel, because a painter cannot work on a
        // null image.
        QImage cImage(std::max(cBand.iWidth, 1), std::max(cBand.iHeight, 1), QImage::Format_ARGB32_Premultiplied);
        cImage.fill(Qt::transparent);
        QPainter cPainter(&cImage);
        // The outlines are computed in the coordinates of the pass, so the band's offset is taken
        // off to start the image at 0, 0.
        cPainter.translate(-cBand.iXOffset, -cBand.iYOffset);
        const QVector<int> cX = columnPositions(cBand);
        for (const COutline &cOutline : cOutlines) {
            buildOutline(cBand, cX, cOutline, m_cTracePoints);
            drawOutline(cPainter, m_cTracePoints, cOutline.cColor);
        }
        if (bPhaseMask) {
            // Weakens the curve under the value labels and the division text.
            const QColor cMask(0, 0, 0, 192);
            const int t = cBand.topBorder() - cBand.iYOffset;
            // The mask rectangles are given in image coordinates, so the offset must be gone
            // first.
            cPainter.resetTransform();
            // This mode multiplies what is already drawn by the alpha of the mask and ignores the
            // mask's colour. A fill of alpha 150 drops to about 150 * 192 / 255 = 113.
            cPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            cPainter.fillRect(QRect(QPoint(0, 0), QPoint(59, cImage.height() - 1)), cMask);
            cPainter.fillRect(QRect(QPoint(cBand.iWidth - 100, t), QPoint(cBand.iWidth - 1, t + 24)), cMask);
        }
        // The painter has to let go of the image before it is converted.
        cPainter.end();
        cBand.cPixmap = QPixmap::fromImage(cImage);
    }

    if (m_bLegend && !sLegend.isEmpty())
        drawBandLegend(cBand, sLegend, cOutlines.first().cColor, bLegendFont);
    if (cBand.hasScale())
        cBand.pPainter->drawPixmap(QRectF(cBand.iXOffset, cBand.iYOffset, cBand.iWidth, cBand.iHeight),
                                   cBand.cPixmap, QRectF(cBand.cPixmap.rect()));
    plotCursors(cBand);
}

void CWidgetIQTrace::plotIQTrace(YSection &cBand, CWidgetIQTrace::eTrace eTrace)
{
    const double dMin = m_dLinMagMin;
    const double dSpan = m_dLinMagMax - m_dLinMagMin;
    // Puts m_dLinMagMin at mid-height and m_dLinMagMax at the top. With 0 and 2, a value of -2
    // gives 0, 0 gives 0.5 and 2 gives 1.
    const auto f = [dMin, dSpan](double v) { return ((v - dMin) * 0.5) / dSpan + 0.5; };
    COutline cOutline;
    if (eTrace == TRACE_I) {
        cOutline = {m_cColors.GetColor(CColorRepository::PeakTrace, true),
                    [f](const CColumnData &c) { return f(c.dMaxI); }, [f](const CColumnData &c) { return f(c.dMinI); }};
    } else {
        cOutline = {m_cColors.GetColor(CColorRepository::RandomTrace, true),
                    [f](const CColumnData &c) { return f(c.dMaxQ); }, [f](const CColumnData &c) { return f(c.dMinQ); }};
    }
    plotTraceBand(cBand, {cOutline}, eTrace == TRACE_I ? tr("I") : tr("Q"), true, false);
}

void CWidgetIQTrace::plotPhaseTrace(YSection &cBand)
{
    // Maps -pi to 0, zero to 0.5 and pi to 1.
    const auto f = [](double v) { return (v / c_dPi + 1.0) * 0.5; };
    const COutline cOutline{m_cColors.GetColor(CColorRepository::Trace6, true),
                            [f](const CColumnData &c) { return f(c.dMaxPhase); },
                            [f](const CColumnData &c) { return f(c.dMinPhase); }};
    plotTraceBand(cBand, {cOutline}, tr("Phase"), true, true);
}

void CWidgetIQTrace::plotFreqTrace(YSection &cBand)
{
    const double k = freqStepScale();
    // The scale factor can push a step beyond pi, so the result is clamped to the band. With k =
    // 2, a step of pi / 4 gives 0.75, while a step of pi would give 1.5 and is held at 1.
    const auto f = [k](double v) { return std::clamp(((v * k) / c_dPi + 1.0) * 0.5, 0.0, 1.0); };
    const COutline cOutline{m_cColors.GetColor(CColorRepository::Trace7, true),
                            [f](const CColumnData &c) { return f(c.dMaxStep); },
                            [f](const CColumnData &c) { return f(c.dMinStep); }};
    plotTraceBand(cBand, {cOutline}, tr("Frequency"), true, false);
}

// Picks the scaling by display mode, and the edges by whether the mode averages: the column's
// average for both, or its largest and smallest magnitude.
void CWidgetIQTrace::plotMagTrace(YSection &cBand, CWidgetIQTrace::eDspMode eMode)
{
    std::function<double(double)> f;
    QString sLegend;
    const double dMax = m_dLinMagMax;
    switch (eMode) {
    case DSP_POWER:
    case DSP_POWER_AVG:
        // Power goes with the square, so half of m_dLinMagMax reaches 0.25 here but 0.5 in the
        // voltage modes.
        f = [dMax](double v) { return v * v / (dMax * dMax); };
        sLegend = tr("Magnitude W");
        break;
    case DSP_VOLTAGE:
    case DSP_VOLTAGE_AVG:
        f = [dMax](double v) { return v / dMax; };
        sLegend = tr("Magnitude V");
        break;
    // The level modes leave the legend text empty, so plotTraceBand draws none.
    default: {
        const double dRef = m_dYRefLog;
        const double dRange = m_dYDivLog * m_iYLines;
        const double dLines = m_iYLines / 10.0;
        // The curve takes up m_iYLines tenths of the full height. With 5 lines of 10 dB and
        // reference 0, -20 dB gives 0.5 * (-20 / 50 + 1) = 0.3. A magnitude of 0 yields minus
        // infinity, which the limits turn into the bottom.
        f = [dRef, dRange, dLines](double v) {
            const double dLevel = v >= 0.0 ? 20.0 * std::log10(v) : dRef - dRange;
            return dLines * ((std::max(dRef - dRange, std::min(dRef, dLevel)) - dRef) / dRange + 1.0);
        };
        break;
    }
    }
    const bool bAverage = eMode == DSP_LEVEL_AVG || eMode == DSP_POWER_AVG || eMode == DSP_VOLTAGE_AVG;
    COutline cOutline{m_cColors.GetColor(CColorRepository::Trace4, true), nullptr, nullptr};
    if (bAverage) {
        cOutline.fnUpper = cOutline.fnLower = [f](const CColumnData &c) { return f(c.dAvgMag); };
    } else {
        cOutline.fnUpper = [f](const CColumnData &c) { return f(c.dMaxMag); };
        cOutline.fnLower = [f](const CColumnData &c) { return f(c.dMinMag); };
    }
    plotTraceBand(cBand, {cOutline}, sLegend, true, false);
}

void CWidgetIQTrace::plotVoltageTrace(YSection &cBand)
{
    const double dMin = m_dLinMagMin;
    const double dSpan = m_dLinMagMax - m_dLinMagMin;
    // Uses the full height from minimum to maximum, unlike plotIQTrace, which starts the minimum
    // at mid-height.
    const auto f = [dMin, dSpan](double v) { return (v - dMin) / dSpan; };
    const COutline cOutline{m_cColors.GetColor(CColorRepository::Trace4, true),
                            [f](const CColumnData &c) { return f(c.dMaxI); },
                            [f](const CColumnData &c) { return f(c.dMinI); }};
    plotTraceBand(cBand, {cOutline}, tr("Voltage"), false, false);
}

void CWidgetIQTrace::plotPdwTrace(YSection &cBand)
{
    const double dRef = m_dYRefLog;
    const double dRange = m_dYDivLog * 10.0;
    // getLogMag already limits the level to the same ten divisions, so the result stays within 0
    // to 1.
    const auto f = [this, dRef, dRange](double v) { return (getLogMag(v) - dRef) / dRange + 1.0; };
    const auto fI = [f](const CColumnData &c) { return f(c.dMaxI); };
    const auto fQ = [f](const CColumnData &c) { return f(c.dMaxQ); };
    // Each outline uses the column maximum for both edges and so becomes a line. The second one is
    // painted over the first.
    plotTraceBand(cBand,
                  {COutline{m_cColors.GetColor(CColorRepository::RandomTrace, true), fI, fI},
                   COutline{m_cColors.GetColor(CColorRepository::PeakTrace, true), fQ, fQ}},
                  QString(), true, false);
}
