// The I/Q plot's paint pass: band layout, background, grids and traces per
// display mode, the segment markers and the measuring line with its boxes.
#include "CWidgetIQTrace.h"

#include "CPlotClip.h"
#include "PlotPixel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double c_dPi = 3.14159265358979323846;

QPen solidPen(const QColor &cColor, int iWidth = 1, Qt::PenStyle eStyle = Qt::SolidLine)
{
    return QPen(QBrush(cColor), iWidth, eStyle, Qt::SquareCap, Qt::BevelJoin);
}

bool isLevelMode(int iMode)
{
    return iMode == CWidgetIQTrace::DSP_LEVEL || iMode == CWidgetIQTrace::DSP_LEVEL_AVG
           || iMode == CWidgetIQTrace::DSP_PDW;
}

// Relies on the power and voltage modes lying together in the enum, from DSP_POWER to
// DSP_VOLTAGE_AVG. A mode inserted between them would count as linear.
bool isLinearMode(int iMode)
{
    return iMode >= CWidgetIQTrace::DSP_POWER && iMode <= CWidgetIQTrace::DSP_VOLTAGE_AVG;
}

// The grid kind of a display mode's trace band; false for a mode without one.
bool gridOfMode(int iMode, CWidgetIQTrace::eGrid &eKind)
{
    if (isLevelMode(iMode))
        eKind = CWidgetIQTrace::GRID_LOG;
    else if (isLinearMode(iMode))
        eKind = CWidgetIQTrace::GRID_LINEAR;
    else if (iMode == CWidgetIQTrace::DSP_IQ)
        eKind = CWidgetIQTrace::GRID_IQ;
    else if (iMode == CWidgetIQTrace::DSP_PHASE)
        eKind = CWidgetIQTrace::GRID_PHASE;
    else if (iMode == CWidgetIQTrace::DSP_FREQ)
        eKind = CWidgetIQTrace::GRID_FREQ;
    else if (iMode == CWidgetIQTrace::DSP_SERIES)
        eKind = CWidgetIQTrace::GRID_SERIES;
    else
        return false;
    return true;
}

// A rectangle of the given size centred on (dX, dY), rounded half up.
QRect centredOn(QRect cRect, double dX, double dY)
{
    cRect.moveCenter(QPoint(PlotPixel::truncated(dX + 0.5), PlotPixel::truncated(dY + 0.5)));
    return cRect;
}

} // namespace

void CWidgetIQTrace::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    paintEvent_Int(pEvent, cPainter, nullptr);
    // Cleared only after the pass, so the request is still visible during it. PaintToObj leaves
    // the flag alone, so painting elsewhere does not cancel a pending redraw of the widget.
    m_bRedraw = false;
}

void CWidgetIQTrace::PaintToObj(QPainter &cPainter, QRect &cRect)
{
    paintEvent_Int(nullptr, cPainter, &cRect);
}

// Gives the bands the geometry behind their pixel and time conversions and lends them the painter.
// It must precede any drawing in a band; the mouse handlers go on using the geometry between
// passes.
void CWidgetIQTrace::layoutBands(const QRect &cArea, QPainter *pPainter)
{
    for (YSection &cBand : m_cSections) {
        cBand.iHeight = cArea.height();
        cBand.iTopMargin = m_iTopMargin;
        cBand.iBottomMargin = m_iBottomMargin;
        cBand.iYOffset = cArea.top();
        cBand.dTStart = m_dAbsStartTime;
        cBand.dTStop = m_dAbsStopTime;
        cBand.iWidth = cArea.width();
        // The 20 extra columns hold the rotated legend of plotMkrTraces.
        cBand.iLeftMargin = m_iLeftMargin + (m_bLegend ? 20 : 0);
        cBand.iRightMargin = m_iRightMargin;
        cBand.iXOffset = cArea.left();
        cBand.pPainter = pPainter;
    }
}

// The order of the steps matters: bands need their painter before anything is drawn in them, grids
// set the scale tops that the traces use, and segment markers and the measuring line come last so
// that they lie on top.
void CWidgetIQTrace::paintEvent_Int(QPaintEvent *pEvent, QPainter &cPainter, QRect *pRect)
{
    const QRect cArea = pRect ? QRect(pRect->left(), pRect->top(), pRect->width(), pRect->height())
                              : QRect(0, 0, width(), height());
    layoutBands(cArea, &cPainter);
    CPlotClip cClip(cPainter, pEvent);
    cPainter.setRenderHint(QPainter::TextAntialiasing, true);
    cPainter.setFont(m_cSmallFont);
    cPainter.fillRect(cArea, m_cColors.GetColor(CColorRepository::PanelBackground, true));

    // The reduction comes first: the grid's division text counts its samples.
    // An empty block also replaces the one before (its count 0, no traces).
    computeTrace();
    const bool bData = !m_cData.isEmpty() || !m_cStatData.isEmpty() || m_cTempFile;

    // With a marker area the last band belongs to it and is not a trace band. If there are no
    // bands at all this can be -1, which the loop and the test for at least one band both treat as
    // none.
    const int iTraceBands = m_cSections.size() - (m_bMkrArea ? 1 : 0);
    eGrid eKind = GRID_IQ;
    if (gridOfMode(m_eDspMode, eKind)) {
        for (int i = 0; i < std::min(iTraceBands, m_eDspMode == DSP_IQ ? 2 : 1); ++i)
            plotSectionGrid(m_cSections[i], eKind);
    }
    if (m_bMkrArea && !m_cSections.isEmpty())
        plotSectionGrid(m_cSections.last(), GRID_MARKERS);

    if (bData) {
        // The comparison has to come before the old key is overwritten, and the flag has to be set
        // before the traces are plotted. A pass without data keeps the earlier key.
        const QVector<double> cKey = imageKey();
        m_bStaleImages = cKey != m_cImageKey;
        m_cImageKey = cKey;
        if (iTraceBands >= 1) {
            YSection &cFirst = m_cSections[0];
            switch (m_eDspMode) {
            case DSP_IQ:
                plotIQTrace(cFirst, TRACE_I);
                if (iTraceBands >= 2)
                    plotIQTrace(m_cSections[1], TRACE_Q);
                break;
            case DSP_LEVEL:
            case DSP_LEVEL_AVG:
            case DSP_POWER:
            case DSP_POWER_AVG:
            case DSP_VOLTAGE:
            case DSP_VOLTAGE_AVG:
                plotMagTrace(cFirst, m_eDspMode);
                break;
            case DSP_PDW:
                plotPdwTrace(cFirst);
                break;
            case DSP_PHASE:
                plotPhaseTrace(cFirst);
                break;
            case DSP_FREQ:
                plotFreqTrace(cFirst);
                break;
            case DSP_SERIES:
                plotVoltageTrace(cFirst);
                break;
            }
        }
        if (m_bMkrArea && !m_cSections.isEmpty())
            plotMkrTraces(m_cSections.last());
    }

    if (m_bSegments)
        plotSegments();
    plotMeasuring(cPainter);
    cClip.restore();
    for (YSection &cBand : m_cSections)
        cBand.pPainter = nullptr; // valid during the pass only; the geometry stays for position tests
}

void CWidgetIQTrace::plotSegments()
{
    const double dSpan = m_dAbsStopTime - m_dAbsStartTime;
    // Turns the segment's start sample into a time and then into a fraction of the view: start 500
    // at rate 1000 in a view from 0 to 2 gives 0.25.
    const auto position = [this, dSpan](const VkFileIO::CMSEGDef &cSegment) {
        return (cSegment.lStart / m_dSampleRate - m_dAbsStartTime) / dSpan;
    };
    const auto inView = [](double p) { return p >= 0.0 && p <= 1.0; };
    const QColor cMarker = m_cColors.GetColor(CColorRepository::PrimaryMarker, true);
    const QColor cText = m_cColors.GetColor(CColorRepository::PanelBackground, true);

    // Lines; c counts the lines that crowd the previous one of their band.
    int c = 0;
    for (YSection &cBand : m_cSections) {
        QPainter &p = *cBand.pPainter;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(solidPen(cMarker, 2, Qt::DashDotLine));
        bool bFirst = true;
        int xPrevious = 0;
        for (const VkFileIO::CMSEGDef &cSegment : m_cSegments) {
            const double dPos = position(cSegment);
            if (!inView(dPos))
                continue;
            const int x = cBand.leftBorder() + PlotPixel::truncated(dPos * cBand.usefulWidth());
            p.drawLine(x, cBand.topBorder() + 2, x, cBand.bottomBorder() - 3);
            // Columns 100, 120, 140 and 160 give c = 0, 1, 2, 3, and from 3 on the labels are left
            // out. A gap of 26 pixels or more starts again at 0, as does a band's first visible
            // line, so the value left after the loops is the run that ends at the last visible
            // line.
            c = bFirst ? 0 : x - xPrevious < 26 ? c + 1 : 0;
            bFirst = false;
            xPrevious = x;
        }
    }
    if (c >= 3 || m_cSections.isEmpty())
        return;

    // Labels "S i", shifted down where they crowd the previous one.
    const int iBands = m_cSections.size();
    const int iLast = m_cSegments.size() - 1;
    for (int iBand = 0; iBand < iBands; ++iBand) {
        YSection &cBand = m_cSections[iBand];
        QPainter &p = *cBand.pPainter;
        const QFontMetrics cMetrics(p.font());
        int xPrevious = 0;
        int iPreviousShift = 0;
        for (int i = 0; i <= iLast; ++i) {
            const double dPos = position(m_cSegments[i]);
            if (!inView(dPos))
                continue;
            const bool bEnd = i == 0 || i == iLast;
            // Spreads the labels over the bands. With three bands the first and last segment are
            // labelled in the third band and the inner ones in the other two; with two bands the
            // first segment is labelled in the second band only.
            if ((iBands == 3 && bEnd != (iBand == 2)) || (iBands == 2 && i == 0 && iBand == 0))
                continue;
            const QString sText = QStringLiteral("S %1").arg(i + 1);
            QRect cBox = cMetrics.boundingRect(sText);
            const int w = cBox.width();
            const int x = cBand.leftBorder() + PlotPixel::truncated(dPos * cBand.usefulWidth());
            // A label closer than w + 6 to the one before drops 20 rows unless that one was
            // already lowered, so crowded labels alternate 0, 20, 0. Near the right border they
            // form a staircase, each 20 rows lower than the one before, and the last segment
            // returns to the top row.
            int s = (x - xPrevious < w + 6 && xPrevious != 0 && iPreviousShift == 0) ? 20 : 0;
            if (x + w + 100 > cBand.rightBorder())
                s = iPreviousShift + 20;
            if (i == iLast)
                s = 0;
            cBox.setWidth(w + 6);
            const int iLeft = x + w + 6 > cBand.rightBorder() ? cBand.rightBorder() - 5 - cBox.width() : x + 1;
            cBox.moveTo(iLeft, cBand.topBorder() + 3 + s);
            p.setPen(solidPen(cMarker));
            p.setBrush(cMarker);
            p.drawRoundedRect(cBox, 40, 40, Qt::RelativeSize);
            p.setPen(solidPen(cText));
            p.drawText(cBox, Qt::AlignCenter, sText);
            xPrevious = x;
            iPreviousShift = s;
        }
    }
}

void CWidgetIQTrace::plotMeasuring(QPainter &p)
{
    if (!m_bMeasuring || m_cPressPos.x() < 1 || m_cPressPos.y() < 1)
        return;
    const QPointF cStart(m_cPressPos);
    const QPointF cEnd(m_cMovePos);
    // Below 11 pixels nothing is drawn, so a click or a slightly unsteady press shows no line.
    if (PlotPixel::truncated(std::hypot(cEnd.x() - cStart.x(), cEnd.y() - cStart.y())) < 11)
        return;

    // 1. The line and its end points.
    const QColor cLine = m_cColors.GetColor(CColorRepository::SecondaryMarker, true);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(solidPen(cLine));
    p.drawLine(m_cPressPos, m_cMovePos);
    p.setPen(solidPen(cLine, 3));
    p.drawPoint(m_cPressPos);
    p.drawPoint(m_cMovePos);
    p.setPen(solidPen(cLine));
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // 2. to 4. Box sizes, main text and the values under both points.
    const QFontMetrics cMetrics(p.font());
    QRect cMain = cMetrics.boundingRect(QStringLiteral("QQQQ.QQQ QQ"));
    QRect cStartBox = cMetrics.boundingRect(QStringLiteral("QQQ.QQQQ QQ"));
    QRect cEndBox = cStartBox;
    QString sMain = QStringLiteral("%1: ").arg(QChar(0x0394));
    // Keeps the prefix alone. When the time is shown, sMain grows to a first line with the time,
    // and the level difference follows on a second one.
    const QString sMainLine = sMain;
    if (m_bShowTimeDelta) {
        sMain += ValueToString(std::fabs(m_dDeltaTime), QStringLiteral("s"), 3, true) + QLatin1Char('\n');
        cMain.setHeight(cMain.height() * 2);
    }
    double a = 0.0;
    double b = 0.0;
    eGrid eKind = GRID_IQ;
    if (gridOfMode(m_eDspMode, eKind)) {
        for (int i = 0; i < m_cSections.size(); ++i) {
            if (!m_cSections[i].contains(m_cPressPos))
                continue;
            // Both ends are read on the scale of the band where the press happened, even if the
            // line leads into another band. If the press lies in no band, both values stay 0.
            a = getY(m_cPressPos.y(), eKind, i);
            b = getY(m_cMovePos.y(), eKind, i);
            break;
        }
    }
    if (m_eDspMode == DSP_PHASE) {
        a *= 180.0 / c_dPi;
        b *= 180.0 / c_dPi;
    }

    // 5. to 7. Texts and widths.
    if (m_bShowMouseInfo && isLevelMode(m_eDspMode))
        cMain.setWidth(cMain.width() + 10);
    const QString sPrefix = m_sYLabel.isEmpty() ? QString() : QStringLiteral("%1 = ").arg(m_sYLabel);
    const QString s1 = sPrefix + ValueToString(a, m_sSuffix, 3, true);
    const QString s2 = sPrefix + ValueToString(b, m_sSuffix, 3, true);
    const QString sd = sPrefix + ValueToString(std::fabs(b - a), m_sSuffix, 3, true);
    cMain.setWidth(std::max(cMain.width(), cMetrics.horizontalAdvance(sd) + 15));
    // The box must fit its widest line. sd was measured above, so with a time delta only the first
    // line is left to measure; without one, the prefix and sd share a single line.
    const QString sMeasured = m_bShowTimeDelta ? sMain.trimmed() : sMainLine + sd;
    cMain.setWidth(std::max(cMain.width(), cMetrics.horizontalAdvance(sMeasured) + 15));
    cStartBox.setWidth(cMetrics.horizontalAdvance(s1) + 15);
    cEndBox.setWidth(cMetrics.horizontalAdvance(s2) + 15);

    // 8. Placement: the main box above the line's middle, the value boxes
    // above its ends.
    const double px = cStart.x(), py = cStart.y(), cx = cEnd.x(), cy = cEnd.y();
    const double mx = px + (cx - px) * 0.5;
    const double my = py + (cy - py) * 0.5;
    const double W = cMain.width();
    const double H = cMain.height();
    const double dRise = std::fabs(cy - py);
    // dy is how far the line climbs across the box's width, at most its full rise; the 0.001
    // avoids a division by zero for a vertical line. From (0, 100) to (200, 200) with W 80 and H
    // 30, dy and e are about 40 and yc is max(83, 108) = 108, so the box ends near row 123, above
    // the line.
    const double dy = std::min(dRise, W * dRise / (std::fabs(cx - px) + 0.001));
    const double e = std::max(H / 2.0, dy);
    const double yc = std::max(std::min(py, cy) - 2.0 - H / 2.0, my - e - 2.0);
    cMain = centredOn(cMain, mx, yc);
    const auto aboveEnd = [](QRect cBox, double x, double y) {
        const int h = cBox.height();
        cBox.moveCenter(QPoint(PlotPixel::truncated(x + 0.5), cBox.center().y()));
        // Leaves half a box height between box and point: with h 16 and y 100 the top is 84 - 8 =
        // 76 and the last row 91.
        cBox.moveTop(PlotPixel::truncated(y + 0.5 - h) - h / 2);
        return cBox;
    };
    cStartBox = aboveEnd(cStartBox, px, py);
    cEndBox = aboveEnd(cEndBox, cx, cy);
    if (m_bShowMouseInfo) {
        // The test compares the distance of the centres with the main box's size. Each hit moves
        // the main box down by its height plus 1, and the second test sees the moved box, so it
        // can move twice.
        for (const QRect &cBox : {cStartBox, cEndBox}) {
            const QPoint d = cMain.center() - cBox.center();
            if (std::abs(d.x()) < cMain.width() + 1 && std::abs(d.y()) < cMain.height() + 1)
                cMain.translate(0, cMain.height() + 1);
        }
    }

    // 9. and 10. Boxes and texts.
    QColor cFill = m_cColors.GetColor(CColorRepository::PanelBackground, true);
    cFill.setAlpha(180);
    // The values at the ends appear only when the ends lie more than W columns or H rows from the
    // line's middle, which leaves room beside the main box.
    const bool bEnds = m_bShowMouseInfo && (std::fabs(mx - px) > W || std::fabs(my - py) > H);
    p.fillRect(cMain, cFill);
    if (bEnds) {
        p.fillRect(cStartBox, cFill);
        p.fillRect(cEndBox, cFill);
    }
    QFont cFont = p.font();
    cFont.setWeight(QFont::Bold);
    p.setFont(cFont);
    p.drawText(cMain, Qt::AlignCenter, sMain + sd);
    if (bEnds) {
        p.drawText(cStartBox, Qt::AlignCenter, s1);
        p.drawText(cEndBox, Qt::AlignCenter, s2);
    }
    // The painter keeps its font between calls, so the bold weight is taken back once the texts
    // are drawn.
    cFont.setWeight(QFont::Normal);
    p.setFont(cFont);
}
