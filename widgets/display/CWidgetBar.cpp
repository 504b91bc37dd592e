/*
 * Draws a horizontal level scale with ticks, labels and an optional limit zone, and pointers for
 * an average and a peak reading, each with a smaller pointer that holds its recent maximum. The
 * setters change the stored range and limit, from which the shown ones are derived; painting reads
 * only the shown ones. SetData converts the readings to levels, which the next paint shifts to the
 * unit in use. Painting also updates and ages the holds, so they last for a number of paints and
 * not for a time.
 */
#include "CWidgetBar.h"

#include "CColorRepository.h"
#include "CFontRepository.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

// Large ticks at or below this step would never end their row.
const double c_dMinStep = 1e-12;
// Paints after which a hold falls back to the current reading.
const int c_iHoldPaints = 20;
// Pixels of plain background that the limit zone leaves round each label.
const int c_iLabelClearance = 2;

// The base lies iHeight below the tip, so a negative height puts it above and the pointer points
// down.
void drawPointer(QPainter &cPainter, const QColor &cColor, int x, int yTip, int iHalfBase, int iHeight)
{
    cPainter.setPen(QPen(cColor.lighter(120), 1));
    cPainter.setBrush(cColor);
    const QPolygon cTriangle({QPoint(x, yTip), QPoint(x - iHalfBase, yTip + iHeight), QPoint(x + iHalfBase, yTip + iHeight)});
    cPainter.drawPolygon(cTriangle);
}

} // namespace

CWidgetBar::CWidgetBar(QWidget *pParent)
    : QFrame(pParent),
      m_pMenu(new QMenu(this)),
      m_dOffset(0.0),
      m_dAverage(0.0),
      m_dPeak(0.0),
      m_dAverageHold(0.0),
      m_dPeakHold(0.0),
      m_iAverageHoldAge(0),
      m_iPeakHoldAge(0),
      m_dMinorStep(2.0),
      m_dMajorStep(10.0),
      m_iMargin(0),
      m_dStoredMax(20.0),
      m_dStoredMin(-60.0),
      m_dStoredLimit(20.0),
      m_dShownMax(20.0),
      m_dShownMin(-60.0),
      m_dShownLimit(20.0),
      m_bPeakEnabled(true),
      m_bLimitEnabled(false),
      m_bCentered(false),
      m_bDbw(false)
{
    auto *pGroup = new QActionGroup(this);
    pGroup->setExclusive(true);
    const struct {
        const char *pszText;
        const char *pszSlot;
    } c_asSpans[] = {{QT_TR_NOOP("20 dB"), SLOT(cm_20())},
                     {QT_TR_NOOP("10 dB"), SLOT(cm_10())},
                     {QT_TR_NOOP("2 dB"), SLOT(cm_2())},
                     {QT_TR_NOOP("1 dB"), SLOT(cm_1())}};
    // The slots are given by name, so text and slot can stand side by side in one table. The group
    // lets one entry be checked at a time, and the first matches the span that SetEnCentered sets.
    for (const auto &sSpan : c_asSpans) {
        QAction *pAction = new QAction(tr(sSpan.pszText), this);
        pAction->setCheckable(true);
        pGroup->addAction(pAction);
        m_pMenu->addAction(pAction);
        connect(pAction, SIGNAL(triggered()), this, sSpan.pszSlot);
    }
    pGroup->actions().first()->setChecked(true);
    show();
}

CWidgetBar::~CWidgetBar() = default;

QSize CWidgetBar::sizeHint() const
{
    return QSize(440, 100);
}

QSize CWidgetBar::minimumSizeHint() const
{
    return QSize(440, 100);
}

QSizePolicy CWidgetBar::sizePolicy() const
{
    return QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CWidgetBar::updateShownValues()
{
    // A level in dBW is 30 lower than in dBm: 20 dBm is shown as -10 dBW. A centred scale is in
    // plain dB and is not shifted. Starting from the stored values each time keeps repeated calls
    // from adding up the shift.
    const double dShift = (m_bDbw && !m_bCentered) ? 30.0 : 0.0;
    m_dShownMax = m_dStoredMax - dShift;
    m_dShownMin = m_dStoredMin - dShift;
    m_dShownLimit = m_dStoredLimit - dShift;
}

void CWidgetBar::SetMin(double dMin)
{
    m_dStoredMin = dMin;
    updateShownValues();
}

void CWidgetBar::SetMax(double dMax)
{
    m_dStoredMax = dMax;
    updateShownValues();
}

void CWidgetBar::SetLimitMax(double dLimit)
{
    m_dStoredLimit = dLimit;
    updateShownValues();
}

void CWidgetBar::setUnitdBW(bool bOn)
{
    m_bDbw = bOn;
    updateShownValues();
}

void CWidgetBar::SetStep(double dStep)
{
    m_dMajorStep = dStep;
    // Five minor steps make a major one.
    m_dMinorStep = dStep / 5.0;
}

// Centring overwrites the stored range as well as the shown one, so after switching back the range
// stays at -10 to 10 until SetMin and SetMax are called. The new range is assigned after
// updateShownValues, which would otherwise work from the old one.
void CWidgetBar::SetEnCentered(bool bOn)
{
    m_bCentered = bOn;
    updateShownValues();
    if (bOn) {
        m_dAverageHold = m_dPeakHold = 0.0;
        m_iAverageHoldAge = m_iPeakHoldAge = 0;
        m_dStoredMax = m_dShownMax = 10.0;
        m_dStoredMin = m_dShownMin = -10.0;
        m_dMinorStep = 0.4;
        m_dMajorStep = 2.0;
    } else {
        m_dAverageHold = m_dAverage;
        m_dPeakHold = m_dPeak;
        m_iAverageHoldAge = m_iPeakHoldAge = 0;
    }
}

void CWidgetBar::SetData(double dAverage, double dPeak)
{
    // For a reading in watts this gives dBm: 0.001 gives 0 and 1 gives 30. The tiny addend keeps
    // the logarithm finite, so a reading of zero becomes -290.
    m_dAverage = 10.0 * std::log10(std::fabs(dAverage) + 1e-32) + 30.0;
    m_dPeak = 10.0 * std::log10(std::fabs(dPeak) + 1e-32) + 30.0;
}

QString CWidgetBar::unitText() const
{
    return m_bCentered ? QStringLiteral("dB") : m_bDbw ? QStringLiteral("dBW") : QStringLiteral("dBm");
}

// Tells whether the ends of the range are equal or differ by no more than 1e-12 of the smaller
// magnitude. This protects the division by the span in scaleX and in paintEvent.
bool CWidgetBar::spanVanishes() const
{
    const double dSpan = m_dShownMax - m_dShownMin;
    return std::min(std::fabs(m_dShownMax), std::fabs(m_dShownMin)) >= 1e12 * std::fabs(dSpan);
}

// Maps a value linearly to a pixel column between the margins, rounding by the added 0.5. It
// relies on m_iMargin, which paintEvent sets for the current width. At width 440 the margin is 22
// and the plot 396 wide, so with no offset -20 on a scale from -60 to 20 falls at 22 + 198 = 220.
int CWidgetBar::scaleX(double dValue) const
{
    if (spanVanishes())
        return 0;
    const double dSpan = m_dShownMax - m_dShownMin;
    return m_iMargin + int((dValue - m_dShownMin - m_dOffset) * (width() - 2 * m_iMargin) / dSpan + 0.5);
}

void CWidgetBar::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_bCentered)
        m_pMenu->exec(pEvent->globalPos());
}

// Takes half the span, as the scale runs equally far to both sides of zero: the 20 dB entry passes
// 10. Stored and shown values are set alike, since a centred scale has no shift.
void CWidgetBar::setSpan(double dHalfSpan, double dMajorStep)
{
    if (!m_bCentered)
        return;
    m_dStoredMax = m_dShownMax = dHalfSpan;
    m_dStoredMin = m_dShownMin = -dHalfSpan;
    m_dMajorStep = dMajorStep;
    m_dMinorStep = dMajorStep / 5.0;
    m_dShownLimit = m_dStoredLimit;
}

void CWidgetBar::cm_20()
{
    setSpan(10.0, 2.0);
}

void CWidgetBar::cm_10()
{
    setSpan(5.0, 1.0);
}

void CWidgetBar::cm_2()
{
    setSpan(1.0, 0.2);
}

void CWidgetBar::cm_1()
{
    setSpan(0.5, 0.1);
}

void CWidgetBar::updateHold(double dReading, double &dHold, int &iAge) const
{
    // On a centred scale the distance from zero counts, so -4 replaces a held 3; otherwise the
    // higher level wins.
    const bool bNewMaximum = m_bCentered ? std::fabs(dReading) > std::fabs(dHold) : dReading > dHold;
    if (bNewMaximum) {
        dHold = dReading;
        iAge = 0;
    }
}

void CWidgetBar::ageHold(double dReading, double &dHold, int &iAge)
{
    // A maximum leaves its own paint with age 1 and reaches 20 after 19 more. The paint after that
    // still draws it, then lets it fall to the current reading.
    if (iAge >= c_iHoldPaints) {
        iAge = 0;
        dHold = dReading;
    } else {
        ++iAge;
    }
}

void CWidgetBar::paintEvent(QPaintEvent *pEvent)
{
    const int w = width();
    const int h = height();
    // The margin must be set before the first call of scaleX below.
    m_iMargin = int(0.05 * w);
    const int iPlotWidth = w - 2 * m_iMargin;
    // Leaves before any drawing, because the tick loops below advance by the step and the scaling
    // divides by the span.
    if (m_dMajorStep <= c_dMinStep || spanVanishes())
        return;

    const double dLower = m_dShownMin + m_dOffset;
    const double dUpper = m_dShownMax + m_dOffset;
    const double dSpan = m_dShownMax - m_dShownMin;
    const int yScaleTop = h / 3;
    const int yScaleBottom = 2 * h / 3;

    const QFontMetricsF cBaseMetrics(CFontRepository::GetFont(CFontRepository::FontFitBase));
    const double dRatio = cBaseMetrics.height() / cBaseMetrics.horizontalAdvance(QLatin1Char('M'));
    // A label cell takes 80 percent of the distance between large ticks: at width 440, a step of
    // 10 in a span of 80 gives 39 pixels, and a third of that is 13.
    const int iCell = int(0.8 * iPlotWidth * m_dMajorStep / dSpan);
    const int iThird = iCell / 3;
    const int iLabelBand = yScaleBottom - yScaleTop - 2 * (h / 10);
    // Picks the smaller of two heights: that of the band between the tick ends, and that at which
    // an M of the base font's proportions is a third of a cell wide.
    const double dLabelSize = dRatio > double(iLabelBand) / iThird ? iLabelBand : dRatio * iThird;
    const QFont cLabelFont = CFontRepository::GetExactFont(int(0.7 * dLabelSize));
    const int iPenWidth = std::max(1, int(0.5 * QFontMetrics(cLabelFont).lineWidth() + 0.5));

    // Takes the 30 added by SetData off again for dBW and also for a centred scale, where a
    // reading of 1 must stand at 0 dB. The range itself is not shifted when centred, so this
    // condition differs from the one in updateShownValues.
    const double dShift = (m_bCentered || m_bDbw) ? 30.0 : 0.0;
    const double dAverage = m_dAverage - dShift;
    const double dPeak = m_dPeak - dShift;

    const CColorRepository cColors;
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::TextAntialiasing);

    // A row whose ticks stand under a pixel apart is left out.
    const auto drawsRow = [&](double dStep) { return dStep * iPlotWidth / dSpan >= 1.0; };
    // The font has to be set before the labels are measured below, as their boxes depend on it.
    cPainter.setFont(cLabelFont);
    const int yLabel = yScaleTop + h / 10;
    QList<QPair<QRect, QString>> lstLabels;
    if (drawsRow(m_dMajorStep)) {
        for (int k = 0;; ++k) {
            // Each position is computed from k, so rounding does not add up along the scale.
            const double v = dLower + k * m_dMajorStep;
            if (v > dUpper)
                break;
            // Near zero the sum can leave a tiny remainder, which would be written with an
            // exponent instead of as 0.
            const QString sLabel = std::fabs(v) < 0.001 ? QStringLiteral("0") : QString("%1").arg(v, 0, 'g', -1);
            lstLabels.append({QRect(scaleX(v) - iCell / 2, yLabel, iCell, iLabelBand), sLabel});
        }
    }
    const int xUnitEnd = scaleX(dUpper);
    lstLabels.append({QRect(QPoint(xUnitEnd - iCell, yLabel), QPoint(xUnitEnd - 1, yLabel + iLabelBand - 1)), unitText()});
    m_lstLabelRects.clear();
    // The boxes are measured now, though the texts are drawn after the zone and the grid, because
    // the zone is cut out around them.
    for (const auto &cLabel : qAsConst(lstLabels))
        m_lstLabelRects.append(cPainter.boundingRect(cLabel.first, Qt::AlignCenter, cLabel.second));

    // The limit zone leaves the labels on the plain background, so that the
    // numbers and the unit stay readable where it reaches them.
    if (m_bLimitEnabled && m_dShownMax >= m_dShownLimit) {
        const int xLimit = scaleX(m_dShownLimit + m_dOffset);
        QRegion cZone(QRect(QPoint(xLimit, yScaleTop), QPoint(scaleX(m_dShownMax) - 1, yScaleBottom - 1)));
        for (const QRect &cText : qAsConst(m_lstLabelRects))
            cZone -= cText.adjusted(-c_iLabelClearance, -c_iLabelClearance, c_iLabelClearance, c_iLabelClearance);
        // The clip gives the fill its shape, as fillRect gets only the bounding box. The clip is
        // set back afterwards, or the grid and pointers would be cut to the zone too.
        cPainter.setClipRegion(cZone & pEvent->region());
        cPainter.fillRect(cZone.boundingRect(), cColors.GetColor(CColorRepository::CursorLine, true));
        cPainter.setClipRect(pEvent->rect());
    }

    const QColor cGrid = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    cPainter.setPen(QPen(cGrid, iPenWidth, Qt::SolidLine));
    cPainter.drawLine(scaleX(dLower), yScaleTop, scaleX(dUpper), yScaleTop);
    cPainter.drawLine(scaleX(dLower), yScaleBottom, scaleX(dUpper), yScaleBottom);

    if (drawsRow(m_dMinorStep)) {
        for (int k = 0;; ++k) {
            const double v = dLower + k * m_dMinorStep;
            if (v > dUpper)
                break;
            const int x = scaleX(v);
            cPainter.drawLine(x, yScaleTop, x, yScaleTop + h / 20);
            cPainter.drawLine(x, yScaleBottom - h / 20, x, yScaleBottom);
        }
    }
    // Large ticks are twice as long as small ones and are drawn over them; both rows point inward
    // from the two scale lines.
    if (drawsRow(m_dMajorStep)) {
        for (int k = 0;; ++k) {
            const double v = dLower + k * m_dMajorStep;
            if (v > dUpper)
                break;
            const int x = scaleX(v);
            cPainter.drawLine(x, yScaleTop, x, yScaleTop + h / 10);
            cPainter.drawLine(x, yScaleBottom - h / 10, x, yScaleBottom);
        }
    }
    for (const auto &cLabel : qAsConst(lstLabels))
        cPainter.drawText(cLabel.first, Qt::AlignCenter, cLabel.second);

    // The scale lines are drawn before smoothing is turned on for the slanted sides of the
    // pointers; the earlier setting is restored below.
    const bool bAntialiased = cPainter.testRenderHint(QPainter::Antialiasing);
    // A reading off the scale draws neither pointer and does not raise its hold.
    if (dLower <= dAverage && dAverage <= dUpper) {
        const QColor cColor = cColors.GetColor(CColorRepository::AverageTrace, true);
        cPainter.setRenderHint(QPainter::Antialiasing, true);
        cPainter.setOpacity(0.6);
        drawPointer(cPainter, cColor, scaleX(dAverage), yScaleTop, h / 16, -(h / 4));
        cPainter.setOpacity(1.0);
        // The hold is updated before it is drawn, so a new maximum moves the small pointer in the
        // same paint.
        updateHold(dAverage, m_dAverageHold, m_iAverageHoldAge);
        drawPointer(cPainter, cColor, scaleX(m_dAverageHold), yScaleTop, h / 64, -(h / 16));
    }
    if (m_bPeakEnabled && dLower <= dPeak && dPeak <= dUpper) {
        const QColor cColor = cColors.GetColor(CColorRepository::PeakTrace, true);
        cPainter.setRenderHint(QPainter::Antialiasing, true);
        cPainter.setOpacity(0.6);
        // The peak hangs below the lower line with its tip up, the average above the upper line
        // with its tip down, so the two cannot cover each other.
        drawPointer(cPainter, cColor, scaleX(dPeak), yScaleBottom, h / 16, h / 4);
        cPainter.setOpacity(1.0);
        updateHold(dPeak, m_dPeakHold, m_iPeakHoldAge);
        drawPointer(cPainter, cColor, scaleX(m_dPeakHold), yScaleBottom, h / 64, h / 16);
    }
    cPainter.setRenderHint(QPainter::Antialiasing, bAntialiased);

    // Ageing comes after drawing and applies to both holds, even when a pointer was off the scale
    // or the peak is turned off.
    ageHold(dAverage, m_dAverageHold, m_iAverageHoldAge);
    ageHold(dPeak, m_dPeakHold, m_iPeakHoldAge);
}
