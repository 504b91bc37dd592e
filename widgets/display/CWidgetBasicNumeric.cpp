/*
 * Keeps a short history of one quantity and paints its newest value as digits or tubes, or its
 * smoothed value as a pointer on a half-round scale. Values enter through SetValue, which updates
 * history, mean and smoothed value and then lets updateAnalogRange fit the scale; the paint
 * methods only read that state. Wheel and menu write the same scale ends and set m_bFixedRange,
 * which stops the automatic fit until it is cleared. The unit text steers range, wheel steps and
 * labels alike, with separate rules for dB, percent, "1" and the rest. SetValue does not request a
 * repaint, so its caller must.
 */
#include "CWidgetBasicNumeric.h"

#include "CColorRepository.h"
#include "CFontRepository.h"
#include "CNixieRow.h"
#include "CWidgetBase.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The digital display's fonts, shared by all gauges, with the boxes they fit.
struct DigitalFonts {
    // No box fitted yet; the first paint of a normally sized gauge finds a difference and fetches
    // the fonts.
    QSize cNumberBox{-1, -1};
    QSize cUnitBox{-1, -1};
    QFont cNumber;
    QFont cUnit;
};

// The fonts are built on the first call, not at program start. Gauges of different sizes share
// this one set, so each refits it when it paints after the other.
DigitalFonts &digitalFonts()
{
    static DigitalFonts s_cFonts;
    return s_cFonts;
}

const double c_dPi = 3.14159265358979323846;

} // namespace

// The blank unit makes the first SetValue with a real unit count as a change of unit, which starts
// history and smoothing from that value rather than from zero.
CWidgetBasicNumeric::CWidgetBasicNumeric(QWidget *pParent)
    : QFrame(pParent),
      m_eMode(MODE_DIGITAL),
      m_sUnit(QStringLiteral("   ")),
      m_bFixedRange(false),
      m_dScaleTop(1.0),
      m_dScaleBottom(0.0),
      m_dMean(0.0),
      m_bValid(false),
      m_iDbDecimals(3),
      m_dSmoothed(0.0),
      m_dHistoryMin(0.0),
      m_dHistoryMax(0.0),
      m_pMenu(new QMenu(this)),
      m_bControl(false)
{
    setAttribute(Qt::WA_MouseTracking);
    // Key events arrive only with the focus, which this policy lets the gauge take by wheel, click
    // or tab.
    setFocusPolicy(Qt::WheelFocus);
    m_pActionDigital = m_pMenu->addAction(tr("Digital"));
    connect(m_pActionDigital, SIGNAL(triggered(bool)), this, SLOT(slot_mode_digital()));
    m_pActionAnalog = m_pMenu->addAction(tr("Analog"));
    connect(m_pActionAnalog, SIGNAL(triggered(bool)), this, SLOT(slot_mode_analog()));
    m_pActionHistoric = m_pMenu->addAction(tr("Historic"));
    connect(m_pActionHistoric, SIGNAL(triggered(bool)), this, SLOT(slot_mode_historic()));
    m_pMenu->addSeparator();
    m_pActionDefault = m_pMenu->addAction(tr("to Default"));
    connect(m_pActionDefault, SIGNAL(triggered(bool)), this, SLOT(slot_todefault()));
    m_pActionAutoRange = m_pMenu->addAction(tr("Auto Range"));
    m_pActionAutoRange->setCheckable(true);
    connect(m_pActionAutoRange, SIGNAL(toggled(bool)), this, SLOT(slot_autorange(bool)));
    m_pActionRangeHint = m_pMenu->addAction(tr("Range: Use mouse wheel"));
    // This entry and the offset entry below are disabled because they only show a text and have no
    // slot.
    m_pActionRangeHint->setEnabled(false);
    m_pActionOffsetHint = m_pMenu->addAction(tr("Offset: Use Ctrl + mouse wheel"));
    m_pActionOffsetHint->setEnabled(false);
}

CWidgetBasicNumeric::~CWidgetBasicNumeric() = default;

QSize CWidgetBasicNumeric::sizeHint() const
{
    return QSize(300, 100);
}

QSize CWidgetBasicNumeric::minimumSizeHint() const
{
    return QSize(150, 50);
}

QSizePolicy CWidgetBasicNumeric::sizePolicy() const
{
    return QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Matches any unit that contains the two letters in either case, such as "dB" or "dBm".
bool CWidgetBasicNumeric::isDbUnit() const
{
    return m_sUnit.contains(QLatin1String("DB"), Qt::CaseInsensitive);
}

bool CWidgetBasicNumeric::isDimensionless() const
{
    return m_sUnit == QLatin1String("1");
}

// A changed unit drops the history and a range held by hand, since old numbers mean nothing in the
// new unit. Otherwise the value joins the history, and minimum, maximum and mean are worked out
// anew over what is left in it.
void CWidgetBasicNumeric::SetValue(double dValue, QString sUnit)
{
    const bool bNewUnit = sUnit != m_sUnit;
    m_sUnit = sUnit;
    if (bNewUnit) {
        m_bFixedRange = false;
        m_dSmoothed = dValue;
        m_lstHistory = {dValue};
        m_dHistoryMin = m_dHistoryMax = m_dMean = dValue;
    } else {
        // Makes room before appending, so the list never holds more than c_iHistory values.
        while (m_lstHistory.size() >= c_iHistory)
            m_lstHistory.removeFirst();
        m_lstHistory.append(dValue);
        // Starting from the oldest value still held lets the extremes shrink again once an outlier
        // has left the list.
        m_dHistoryMin = m_dHistoryMax = m_lstHistory.first();
        double dSum = 0.0;
        for (const double d : m_lstHistory) {
            m_dHistoryMin = std::min(m_dHistoryMin, d);
            m_dHistoryMax = std::max(m_dHistoryMax, d);
            dSum += d;
        }
        m_dMean = dSum / m_lstHistory.size();
        // Each new value counts for one ninth: after a jump from 0 to 9 the pointer moves to 1
        // first, then to about 1.9.
        const double dKeep = 8.0 / 9.0;
        m_dSmoothed = m_dSmoothed * dKeep + dValue * (1.0 - dKeep);
    }
    updateAnalogRange();
}

// Fits the scale ends to the extremes of the history, and leaves them alone while the range is
// held by hand.
void CWidgetBasicNumeric::updateAnalogRange()
{
    if (m_bFixedRange)
        return;
    const double dMax = m_dHistoryMax;
    const double dMin = m_dHistoryMin;
    const double dSpread = dMax - dMin;
    if (isDbUnit()) {
        const bool bInside = m_dScaleTop >= dMax && dMin >= m_dScaleBottom;
        // Keeps a dB scale that still holds the values, so that it does not jump with each one. It
        // is fitted again only when a value leaves it, or when a full history covers less than a
        // tenth of the span.
        if (bInside && (m_lstHistory.size() < c_iHistory || (m_dScaleTop - m_dScaleBottom) * 0.1 <= dSpread))
            return;
        double dTop = 0.0;
        double dSpan = 0.0;
        // Small spreads get a top in whole dB. A maximum of -20.4 with a spread of 1 gives
        // ceil(-19.9) = -19 and a span of 6, so the scale runs from -25 to -19.
        if (dSpread <= 2.5) {
            dTop = std::ceil(dMax + 0.5);
            dSpan = dSpread <= 0.5 ? 2.0 : dSpread <= 1.5 ? 6.0 : 10.0;
        } else if (dSpread <= 25.0) {
            dTop = std::ceil(dMax * 0.1 + 0.5) * 10.0;
            dSpan = dSpread <= 5.0 ? 20.0 : dSpread <= 15.0 ? 60.0 : 100.0;
        } else {
            dTop = std::trunc(dMax * 0.01 + 0.5) * 100.0;
            dSpan = 100.0;
        }
        m_dScaleTop = dTop;
        m_dScaleBottom = dTop - dSpan;
        return;
    }
    if (m_sUnit == QLatin1String("%")) {
        m_dScaleTop = 100.0;
        m_dScaleBottom = 0.0;
        return;
    }
    // The range when no case below applies, as with a history of zeros only; it keeps the span
    // above zero, which paintAnalog needs.
    m_dScaleTop = 1.0;
    m_dScaleBottom = 0.0;
    if (dMax > 0.0 && dMin >= 0.0) {
        // The tenth on top leaves room above the maximum: 4 becomes 4.4 and then 5.
        m_dScaleTop = CWidgetBase::RoundUp125(dMax * 1.1);
    } else if (dMax > 0.0 && dMin < 0.0) {
        // Mixed signs get a scale with zero in the middle: values from -3 to 4 give -5 to 5.
        const double R = CWidgetBase::RoundUp125(std::max(std::fabs(dMax), std::fabs(dMin)));
        m_dScaleTop = R;
        m_dScaleBottom = -R;
    } else if (dMax < 0.0) {
        m_dScaleTop = 0.0;
        m_dScaleBottom = -CWidgetBase::RoundUp125(std::fabs(dMin));
    }
}

// Requests a repaint after the change, which the inline setMode does not.
void CWidgetBasicNumeric::selectMode(DISP_MODE eMode)
{
    m_eMode = eMode;
    update();
}

void CWidgetBasicNumeric::slot_mode_digital()
{
    selectMode(MODE_DIGITAL);
}

void CWidgetBasicNumeric::slot_mode_historic()
{
    selectMode(MODE_HISTORIC);
}

void CWidgetBasicNumeric::slot_mode_analog()
{
    selectMode(MODE_ANALOG);
}

// Sets a fixed scale that depends on the unit only, not on the values.
void CWidgetBasicNumeric::slot_todefault()
{
    if (m_sUnit == QLatin1String("%")) {
        m_dScaleTop = 100.0;
        m_dScaleBottom = 0.0;
    } else if (isDbUnit()) {
        m_dScaleTop = 30.0;
        m_dScaleBottom = -70.0;
    } else {
        m_dScaleTop = 1000.0;
        m_dScaleBottom = 0.0;
    }
    // Without this the next SetValue would fit the scale again and the default would be lost.
    m_bFixedRange = true;
    update();
}

// Only sets the flag. After switching to automatic, the scale changes with the next SetValue, not
// at once.
void CWidgetBasicNumeric::slot_autorange(bool bAutoRange)
{
    m_bFixedRange = !bAutoRange;
}

// A plain turn shifts the scale and a turn with any modifier key changes its span, except in
// percent, where only the top can move. Turning up shifts towards higher values or narrows the
// span.
void CWidgetBasicNumeric::wheelEvent(QWheelEvent *pEvent)
{
    const bool bUp = pEvent->angleDelta().y() > 0;
    const bool bModifier = pEvent->modifiers() != Qt::NoModifier;
    const double dSpan = m_dScaleTop - m_dScaleBottom;
    if (isDbUnit()) {
        if (!bModifier) {
            const double dStep = bUp ? 1.0 : -1.0;
            m_dScaleTop += dStep;
            m_dScaleBottom += dStep;
        } else {
            // Roughly halves or doubles the span in rounded steps, within 1 and 100 dB, and keeps
            // the top in place. From 10, turning up gives 4.5, rounded down to 2, times 2 = 4;
            // turning down gives 5.5, rounded up to 10, times 2 = 20.
            const double dNewSpan = bUp ? std::max(1.0, 2.0 * CWidgetBase::RoundDn125(0.45 * dSpan))
                                        : std::min(100.0, 2.0 * CWidgetBase::RoundUp125(0.55 * dSpan));
            m_dScaleBottom = m_dScaleTop - dNewSpan;
        }
    } else if (m_sUnit == QLatin1String("%")) {
        if (bModifier) {
            // The bottom stays where it is: from 100 the top goes to 90 and so to 50, or to 110
            // and so to 200, within 1 and 1000.
            const double dTop = bUp ? CWidgetBase::RoundDn125(m_dScaleTop * 0.9) : CWidgetBase::RoundUp125(m_dScaleTop * 1.1);
            m_dScaleTop = std::max(1.0, std::min(1000.0, dTop));
        }
    } else if (!bModifier) {
        const double dStep = (bUp ? 0.1 : -0.1) * dSpan;
        m_dScaleTop += dStep;
        m_dScaleBottom += dStep;
    } else {
        // The factors push the span off its present step; RoundDn125(1000) alone would return 1000
        // and the wheel would be stuck. With 0.9 it gives 500.
        const double dNewSpan = bUp ? CWidgetBase::RoundDn125(dSpan * 0.9) : CWidgetBase::RoundUp125(dSpan * 1.1);
        // A scale that starts at zero keeps its zero while zooming; any other is zoomed about its
        // centre, so -5 to 5 becomes -2.5 to 2.5.
        if (std::fabs(m_dScaleBottom) <= 1e-12) {
            m_dScaleBottom = 0.0;
            m_dScaleTop = dNewSpan;
        } else {
            const double dCentre = (m_dScaleTop + m_dScaleBottom) / 2.0;
            m_dScaleTop = dCentre + dNewSpan / 2.0;
            m_dScaleBottom = dCentre - dNewSpan / 2.0;
        }
    }
    // Marks the range as held by hand, so that the next value does not undo the turn.
    m_bFixedRange = true;
    pEvent->accept();
    update();
}

void CWidgetBasicNumeric::keyPressEvent(QKeyEvent *pEvent)
{
    // Noted for every key, before the switch, because bottomText shows the span instead of the
    // unit while it is set.
    m_bControl = pEvent->modifiers() & Qt::ControlModifier;
    switch (pEvent->key()) {
    case Qt::Key_A:
        selectMode(MODE_ANALOG);
        break;
    case Qt::Key_D:
        selectMode(MODE_DIGITAL);
        break;
    case Qt::Key_N:
        selectMode(MODE_HISTORIC);
        break;
    default:
        // Other keys go to the base class, so that a parent widget can still handle them.
        QFrame::keyPressEvent(pEvent);
        return;
    }
    pEvent->accept();
}

void CWidgetBasicNumeric::keyReleaseEvent(QKeyEvent *pEvent)
{
    m_bControl = false;
    QFrame::keyReleaseEvent(pEvent);
}

void CWidgetBasicNumeric::contextMenuEvent(QContextMenuEvent *pEvent)
{
    // The mode in use is greyed out, and the entries about the scale appear only with the analog
    // display. This is set on each opening because keys and setMode can change the mode without
    // the menu.
    m_pActionDigital->setEnabled(m_eMode != MODE_DIGITAL);
    m_pActionAnalog->setEnabled(m_eMode != MODE_ANALOG);
    m_pActionHistoric->setEnabled(m_eMode != MODE_HISTORIC);
    const bool bAnalog = m_eMode == MODE_ANALOG;
    m_pActionDefault->setVisible(bAnalog);
    m_pActionRangeHint->setVisible(bAnalog);
    m_pActionOffsetHint->setVisible(bAnalog);
    m_pMenu->exec(pEvent->globalPos());
}

// Turns the newest value, not the smoothed one, into two texts. Without a valid value there are
// dashes; dB and dimensionless values come with an empty unit.
void CWidgetBasicNumeric::readoutTexts(QString &sNumber, QString &sUnit) const
{
    if (!m_bValid || m_lstHistory.isEmpty()) {
        sNumber = QStringLiteral("- - - ");
        sUnit = QStringLiteral("   ");
        return;
    }
    const double dValue = m_lstHistory.last();
    if (isDbUnit()) {
        sNumber = QString::asprintf("%7.*f", m_iDbDecimals, dValue);
        sUnit.clear();
        return;
    }
    // A dimensionless value takes no SI prefix, which would read as a unit.
    if (isDimensionless()) {
        sNumber = QString::number(dValue, 'g', 4);
        sUnit.clear();
        return;
    }
    // Trimming comes first because the number is padded in front, and the first blank must be the
    // one after it. 2500 in "Hz" gives " 2.5 kHz", which splits into "2.5" and "kHz".
    const QString sText = CWidgetBase::ValueToString(dValue, m_sUnit, 3, true).trimmed();
    const int iBlank = sText.indexOf(QLatin1Char(' '));
    sNumber = iBlank < 0 ? sText : sText.left(iBlank);
    sUnit = iBlank < 0 ? QString() : sText.mid(iBlank + 1);
}

void CWidgetBasicNumeric::paintEvent(QPaintEvent *pEvent)
{
    QPainter cPainter(this);
    cPainter.setClipRect(pEvent->rect());
    cPainter.setRenderHint(QPainter::TextAntialiasing);
    switch (m_eMode) {
    case MODE_HISTORIC:
        paintNixie(cPainter);
        break;
    case MODE_ANALOG:
        paintAnalog(cPainter);
        break;
    // Any mode value that is not one of the two above is shown as digits.
    default:
        paintDigital(cPainter);
        break;
    }
}

// Inside a margin of 5 pixels the number takes the left three quarters, aligned right, and the
// unit the last quarter, aligned left, so they meet at a fixed place whatever their length.
void CWidgetBasicNumeric::paintDigital(QPainter &cPainter)
{
    const int W = width() - 10;
    const int H = height() - 10;
    DigitalFonts &cFonts = digitalFonts();
    const QSize cNumberBox(3 * W / 4, H);
    const QSize cUnitBox(W / 4, 3 * H / 4);
    // A font is searched for only when its box has changed, not on every repaint.
    if (cNumberBox != cFonts.cNumberBox) {
        cFonts.cNumberBox = cNumberBox;
        cFonts.cNumber = CFontRepository::GetMatchingFont(8, cNumberBox.width(), cNumberBox.height());
    }
    if (cUnitBox != cFonts.cUnitBox) {
        cFonts.cUnitBox = cUnitBox;
        cFonts.cUnit = CFontRepository::GetMatchingFont(4, cUnitBox.width(), cUnitBox.height());
    }
    QString sNumber;
    QString sUnit;
    readoutTexts(sNumber, sUnit);

    cPainter.setPen(QPen(CColorRepository().GetColor(CColorRepository::AppLcdGrid, true), 1));
    const QFontMetrics cNumberMetrics(cFonts.cNumber);
    const QFontMetrics cUnitMetrics(cFonts.cUnit);
    const int y0 = (H - cNumberMetrics.height()) / 2;
    cPainter.setFont(cFonts.cNumber);
    cPainter.drawText(QRect(5, y0 + 5, 3 * W / 4, cNumberMetrics.height()), Qt::AlignRight | Qt::AlignTop, sNumber);
    cPainter.setFont(cFonts.cUnit);
    // The difference of the ascents puts the smaller unit text on the same baseline as the number.
    cPainter.drawText(QRect(3 * W / 4 + 5, y0 + 5 + cNumberMetrics.ascent() - cUnitMetrics.ascent(), W / 4,
                            cUnitMetrics.height()),
                      Qt::AlignLeft | Qt::AlignTop, QLatin1Char(' ') + sUnit);
}

void CWidgetBasicNumeric::paintNixie(QPainter &cPainter)
{
    QString sNumber;
    QString sUnit;
    readoutTexts(sNumber, sUnit);
    const CColorRepository cColors;
    CNixieRow::paint(cPainter, width(), height(), sNumber, sUnit, cColors.GetColor(CColorRepository::AppBorders, true),
                     cColors.GetColor(CColorRepository::AppLcdGrid, true));
}

// Needs a scale with at least one end other than zero, since log10 of 0 has no finite result;
// paintAnalog makes sure of it by leaving early on an empty span.
void CWidgetBasicNumeric::scalePrefix(QString &sPrefix, double &dFactor) const
{
    sPrefix.clear();
    dFactor = 1.0;
    if (isDbUnit() || isDimensionless())
        return;
    const double m = std::max(std::fabs(m_dScaleTop), std::fabs(m_dScaleBottom));
    // Prefixes are chosen so that labels printed without decimals keep their digits. An end of
    // 2000 gives 3 and no prefix; an end of 1 gives 0 and so "m", with labels from 0 to 1000.
    const int e = int(std::trunc(std::log10(m)));
    const struct {
        int iMinExp;
        const char *pszPrefix;
        double dFactor;
    } c_asPrefixes[] = {{12, "G", 1e9}, {9, "M", 1e6}, {6, "k", 1e3}, {3, "", 1.0},
                        {0, "m", 1e-3}, {-3, "u", 1e-6}, {-6, "n", 1e-9}};
    for (const auto &s : c_asPrefixes) {
        if (e >= s.iMinExp) {
            sPrefix = QString::fromLatin1(s.pszPrefix);
            dFactor = s.dFactor;
            return;
        }
    }
    sPrefix = QStringLiteral("p");
    dFactor = 1e-12;
}

// Draws pointer and marks first, then the hub over the pointer's foot, then ticks and texts. All
// positions are measured from the pivot at the middle of the bottom edge.
void CWidgetBasicNumeric::paintAnalog(QPainter &cPainter)
{
    const double dTop = m_dScaleTop;
    const double dBottom = m_dScaleBottom;
    // A NaN fed in leaves no place for the pointer: nothing is drawn, as for an empty span.
    if (!std::isfinite(dTop) || !std::isfinite(dBottom) || !std::isfinite(m_dSmoothed) || !(dTop - dBottom > 0.0))
        return;
    const double dSpan = dTop - dBottom;
    QString sPrefix;
    double dFactor = 1.0;
    scalePrefix(sPrefix, dFactor);

    const int iWidth = width();
    const int iHeight = height();
    const int cx = iWidth / 2;
    const int R = std::min(iWidth / 2, iHeight);
    // Spreads the scale over 10 to 170 degrees, so 50 on a scale of 0 to 100 stands at 90. Values
    // beyond an end are parked at 8 or 172, just outside the scale, which shows them as out of
    // range.
    const auto angleOf = [&](double v) {
        const double dAngle = 10.0 + 160.0 * (v - dBottom) / dSpan;
        return dAngle < 10.0 ? 8.0 : dAngle > 170.0 ? 172.0 : dAngle;
    };
    // Angles start at the left and run clockwise over the top. Both parts are subtracted because
    // the cosine must lead left at first and y grows downwards on the screen.
    const auto pointAt = [&](double dDegrees, double r) {
        const double dRad = dDegrees * c_dPi / 180.0;
        return QPoint(cx - int(r * std::cos(dRad)), iHeight - int(r * std::sin(dRad)));
    };
    const QPoint cPivot(cx, iHeight);
    const CColorRepository cColors;
    const QColor cAverage = cColors.GetColor(CColorRepository::AverageTrace, true);
    const QColor cMarked = cColors.GetColor(CColorRepository::MarkedBackground, true);
    const QColor cGrid = cColors.GetColor(CColorRepository::AppLcdGrid, true);
    cPainter.setRenderHint(QPainter::Antialiasing);

    // Pointer and marks only for values that may be shown.
    if (m_bValid) {
        cPainter.setPen(QPen(cAverage, 1));
        cPainter.drawLine(cPivot, pointAt(angleOf(m_dSmoothed), R - 40));
        const struct {
            double dValue;
            CColorRepository::ColorId eId;
        } c_asMarks[] = {{m_dHistoryMax, CColorRepository::PeakTrace}, {m_dHistoryMin, CColorRepository::RandomTrace}};
        for (const auto &s : c_asMarks) {
            // The smoothed value was checked above, but an extreme may still not be finite and
            // then has no place on the arc.
            if (!std::isfinite(s.dValue))
                continue;
            cPainter.setPen(QPen(cColors.GetColor(s.eId, true), 3, Qt::SolidLine, Qt::SquareCap));
            // The marks sit between the pointer's tip at R - 40 and the ticks from R - 30.
            cPainter.drawPoint(pointAt(angleOf(s.dValue), R - 35));
        }
    }

    // The glow keeps its full colour to half its radius and then fades to transparent.
    QRadialGradient cGlow(cPivot, 40, cPivot);
    cGlow.setColorAt(0.0, cAverage);
    cGlow.setColorAt(0.5, cAverage);
    cGlow.setColorAt(1.0, QColor(0, 0, 0, 0));
    cPainter.setPen(Qt::NoPen);
    cPainter.setBrush(cGlow);
    // drawPie counts in sixteenths of a degree, so 180 * 16 is the upper half circle.
    cPainter.drawPie(QRect(cx - 40, iHeight - 40, 80, 80), 0, 180 * 16);
    QRadialGradient cCap(QPointF(cx - 20, iHeight - 20), 40, QPointF(cx - 40, iHeight - 40));
    cCap.setColorAt(0.0, cGrid);
    cCap.setColorAt(1.0, cMarked);
    cPainter.setPen(QPen(cMarked, 1));
    cPainter.setBrush(cCap);
    cPainter.drawPie(QRect(cx - 30, iHeight - 30, 60, 60), 0, 180 * 16);
    // Resets the brush so that the hub's gradient does not carry over into later drawing.
    cPainter.setBrush(Qt::NoBrush);

    cPainter.setPen(QPen(cGrid, 1));
    for (int i = 0; i <= 50; ++i) {
        // Fifty steps of 3.2 degrees cover the same 160 degrees as angleOf; the two must change
        // together or the pointer no longer fits the scale.
        const double dAngle = 10.0 + 3.2 * i;
        cPainter.drawLine(pointAt(dAngle, R - 30), pointAt(dAngle, R - 30 + (i % 5 == 0 ? 20 : 5)));
    }

    QColor cLabel = cGrid;
    cLabel.setAlpha(130);
    cPainter.setPen(QPen(cLabel, 1));
    cPainter.setFont(CFontRepository::GetMatchingFont(4, iWidth / 2, 15));
    for (int j = 0; j <= 10; ++j) {
        // A narrow gauge leaves out every other label so that they do not run into each other;
        // both ends keep theirs.
        if (iWidth < 251 && j % 2 != 0)
            continue;
        // Sixteen degrees are five tick steps, so each label belongs to a long tick.
        const QPoint cAt = pointAt(10.0 + 16.0 * j, R - 55);
        cPainter.drawText(QRect(cAt.x() - 20, cAt.y() - 8, 40, 16), Qt::AlignCenter,
                          labelText(dBottom + j * dSpan / 10.0, dFactor));
    }
    // Tells the user that the scale follows the values and is not held by hand.
    if (!m_bFixedRange)
        cPainter.drawText(QRect(10, 0, iWidth - 20, 40), Qt::AlignRight | Qt::AlignVCenter, tr("AUTO"));

    cPainter.setFont(CFontRepository::GetMatchingFont(4, iWidth / 2, 25));
    cPainter.drawText(QRect(0, iHeight - 90, iWidth, 40), Qt::AlignCenter, bottomText(sPrefix, dFactor));
}

// The zero test catches rounding remains of the label steps, which could otherwise print as "-0".
// With a factor of 1e-3, a label at 0.3 reads "300", and the prefix appears only in bottomText.
QString CWidgetBasicNumeric::labelText(double dValue, double dFactor) const
{
    if (std::fabs(dValue) <= 1e-12)
        return QStringLiteral("0");
    if (isDimensionless())
        return QString::number(dValue, 'g', 3);
    return isDbUnit() ? QString::asprintf("%.1f", dValue) : QString::asprintf("%.0f", dValue / dFactor);
}

// The span is divided by the same factor as the labels, so both read in the same unit.
QString CWidgetBasicNumeric::bottomText(const QString &sPrefix, double dFactor) const
{
    const double dSpan = m_dScaleTop - m_dScaleBottom;
    if (m_bControl) {
        if (isDimensionless())
            return QString::number(dSpan, 'g', 3);
        return isDbUnit() ? QString::asprintf("%.1f", dSpan) : QString::asprintf("%.0f", dSpan / dFactor);
    }
    if (isDbUnit())
        return m_sUnit;
    return isDimensionless() ? QString() : sPrefix + m_sUnit;
}
