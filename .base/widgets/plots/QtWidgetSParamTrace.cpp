// The S-parameter plot's state, scale functions, marker level, settings and
// mouse interaction.
#include "QtWidgetSParamTrace.h"

#include "CursorGrab.h"
#include "PlotPixel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

double magnitude(const complex &c)
{
    return std::sqrt(c.re * c.re + c.im * c.im);
}

QPoint pointer(const QMouseEvent *pEvent)
{
    return QPoint(PlotPixel::rounded(pEvent->localPos().x()), PlotPixel::rounded(pEvent->localPos().y()));
}

} // namespace

QtWidgetSParamTrace::QtWidgetSParamTrace(QWidget *pParent, Qt::WindowFlags eFlags)
    : CWidgetBase(pParent, eFlags),
      m_dLevMax(10.0),
      m_dLevMin(-40.0),
      m_dLevStep(5.0),
      m_dFMin(800e6),
      m_dFMax(1.2e9),
      m_dFStep(50e6),
      m_bContextMenu(true),
      m_iGrabbed(0),
      m_bCsrLevel(false),
      m_bCsrFrequency(false),
      m_dCsrFreq1(850e6),
      m_dCsrFreq2(1.15e9),
      m_dCsrLevel1(2.0),
      m_dCsrLevel2(-200.0),
      m_dMkrFreq(1e9),
      m_cNames{tr("s11"), QString(), QString(), QString()},
      m_bInfoBox(true),
      m_bCenterFlag(false),
      m_cFrequencies(s_iTraces),
      m_cValues(s_iTraces)
{
    // The widget owns the menu as its parent. The two actions are kept as members because
    // configureMenuBar shows them again and readSettings sets their check marks.
    m_pContextMenu = new QMenu(this);
    QMenu *pLines = m_pContextMenu->addMenu(tr("Lines"));
    m_pActLevel = pLines->addAction(tr("Level"));
    m_pActFrequency = pLines->addAction(tr("Frequency"));
    for (QAction *pAction : {m_pActLevel, m_pActFrequency}) {
        pAction->setCheckable(true);
        // The triggered signal comes from user action and not from setChecked, so restoring
        // settings does not run cm_lines.
        connect(pAction, &QAction::triggered, this, &QtWidgetSParamTrace::cm_lines);
    }
}

QtWidgetSParamTrace::~QtWidgetSParamTrace() = default;

// Pulls the level cursors down with the limit so that they stay reachable. No repaint is requested
// here, nor in the other limit and step setters.
void QtWidgetSParamTrace::setLevMax(double dMax)
{
    m_dLevMax = dMax;
    m_dCsrLevel1 = std::min(m_dCsrLevel1, dMax);
    m_dCsrLevel2 = std::min(m_dCsrLevel2, dMax);
}

void QtWidgetSParamTrace::setLevMin(double dMin)
{
    m_dLevMin = dMin;
    m_dCsrLevel1 = std::max(m_dCsrLevel1, dMin);
    m_dCsrLevel2 = std::max(m_dCsrLevel2, dMin);
}

void QtWidgetSParamTrace::setLevStep(double dStep)
{
    m_dLevStep = dStep;
}

// Raises the marker along with both frequency cursors, so none of them is left below the new
// limit.
void QtWidgetSParamTrace::setFMin(double dMin)
{
    m_dFMin = dMin;
    for (double *p : {&m_dCsrFreq1, &m_dCsrFreq2, &m_dMkrFreq})
        *p = std::max(*p, dMin);
}

void QtWidgetSParamTrace::setFMax(double dMax)
{
    m_dFMax = dMax;
    for (double *p : {&m_dCsrFreq1, &m_dCsrFreq2, &m_dMkrFreq})
        *p = std::min(*p, dMax);
}

void QtWidgetSParamTrace::setFStep(double dStep)
{
    m_dFStep = dStep;
}

// Ignores empty or reversed ranges and NaN, since the comparison is then false. With a valid range
// the two setters together leave cursors and marker inside it: a cursor at 850e6 moves to 1e9 for
// a range of 1e9 to 2e9.
void QtWidgetSParamTrace::setFrequencyRange(double dMin, double dMax)
{
    if (!(dMin < dMax))
        return;
    setFMin(dMin);
    setFMax(dMax);
    m_dFStep = (dMax - dMin) / 10.0;
}

// A frequency outside the range, or NaN, is ignored rather than clamped. Unlike dragging, this
// does not emit mkrPos.
void QtWidgetSParamTrace::setMkrPos(double dFrequency)
{
    if (!(m_dFMin <= dFrequency && dFrequency <= m_dFMax))
        return;
    m_dMkrFreq = dFrequency;
    update();
}

void QtWidgetSParamTrace::setTraceName(const QString &sName, int iTrace)
{
    if (iTrace < 1 || iTrace > s_iTraces)
        return;
    // Names of up to 16 characters are kept whole. Longer ones become 13 characters plus three
    // dots, again 16.
    m_cNames[iTrace - 1] = sName.size() >= 17 ? sName.left(13) + QStringLiteral("...") : sName;
}

// Traces count from 1 here. Rejected input leaves the old data in place. The check for equal sizes
// lets markerLevel use one index for both lists.
void QtWidgetSParamTrace::setData(const QList<double> &cFrequencies, const QList<complex> &cValues, int iTrace)
{
    if (cFrequencies.isEmpty() || cFrequencies.size() != cValues.size() || iTrace < 1
        || cFrequencies.size() > s_iMaxPoints || iTrace > s_iTraces)
        return;
    m_cFrequencies[iTrace - 1] = cFrequencies;
    m_cValues[iTrace - 1] = cValues;
    update();
}

void QtWidgetSParamTrace::clear()
{
    for (int i = 0; i < s_iTraces; ++i) {
        m_cFrequencies[i].clear();
        m_cValues[i].clear();
    }
    update();
}

void QtWidgetSParamTrace::enableCursor(bool bLevel, bool bFrequency)
{
    m_bCsrLevel = bLevel;
    m_bCsrFrequency = bFrequency;
}

void QtWidgetSParamTrace::enableContextMenu(bool bOn)
{
    m_bContextMenu = bOn;
}

void QtWidgetSParamTrace::enableInfoBox(bool bOn)
{
    m_bInfoBox = bOn;
}

void QtWidgetSParamTrace::setCenterText(QString sText, bool bFlag)
{
    m_sCenterText = std::move(sText);
    m_bCenterFlag = bFlag;
    update();
}

// A width or left margin of 0 stands for the widget's own. The result is not clamped, so
// frequencies outside the range land outside the plot. With margins of 50 and a width of 1100, 1e9
// in the range 800e6 to 1.2e9 gives 50 + 0.5 * 1000 = 550.
int QtWidgetSParamTrace::scaleX(double dFrequency, int iWidth, int iLeft) const
{
    const double dSpan = m_dFMax - m_dFMin;
    if (!(dSpan > 0.0))
        return 0;
    if (iWidth == 0)
        iWidth = width();
    if (iLeft == 0)
        iLeft = m_iLeftMargin;
    return iLeft + PlotPixel::rounded((dFrequency - m_dFMin) * (iWidth - iLeft - m_iRightMargin) / dSpan);
}

// Reverses scaleX for the widget's own width and margin, apart from the rounding to whole pixels.
// It returns 0 if the range is empty or the margins leave no room, which avoids a division by
// zero.
double QtWidgetSParamTrace::InvscaleX(int iX) const
{
    const double dSpan = m_dFMax - m_dFMin;
    if (!(dSpan > 0.0))
        return 0.0;
    const double k = (width() - m_iLeftMargin - m_iRightMargin) / dSpan;
    return std::fabs(k) <= 1e-12 ? 0.0 : m_dFMin + (iX - m_iLeftMargin) / k;
}

int QtWidgetSParamTrace::scaleY(double dLevel, int iHeight, int iTop) const
{
    const double dSpan = m_dLevMax - m_dLevMin;
    if (!(dSpan > 0.0))
        return 0;
    if (iHeight == 0)
        iHeight = height();
    if (iTop == 0)
        iTop = m_iTopMargin;
    // Levels beyond the range are drawn on the border: with limits 10 and -40, a cursor at -200
    // lands where -40 does.
    dLevel = std::max(m_dLevMin, std::min(m_dLevMax, dLevel));
    return iTop + PlotPixel::rounded((m_dLevMax - dLevel) * (iHeight - iTop - m_iBottomMargin) / dSpan);
}

double QtWidgetSParamTrace::InvscaleY(int iY) const
{
    const double dSpan = m_dLevMax - m_dLevMin;
    if (!(dSpan > 0.0))
        return 0.0;
    const double k = (height() - m_iTopMargin - m_iBottomMargin) / dSpan;
    // Pixels count downwards while levels rise upwards, hence the subtraction from the maximum.
    return std::fabs(k) <= 1e-12 ? 0.0 : m_dLevMax - (iY - m_iTopMargin) / k;
}

// Finds the first pair of neighbouring points around the marker and interpolates between them.
// Traces count from 0 here, unlike in setData. Pairs with falling frequency never match. With
// fewer than two points, or a marker outside the data, it returns false and leaves dLevel
// untouched.
bool QtWidgetSParamTrace::markerLevel(int iTrace, double &dLevel) const
{
    const QList<double> &f = m_cFrequencies[iTrace];
    const QList<complex> &v = m_cValues[iTrace];
    for (int i = 0; i + 1 < f.size(); ++i) {
        if (!(f[i] <= m_dMkrFreq && m_dMkrFreq <= f[i + 1]))
            continue;
        // Points of one frequency take the first.
        const double t = f[i + 1] == f[i] ? 0.0 : (m_dMkrFreq - f[i]) / (f[i + 1] - f[i]);
        const double a = magnitude(v[i]);
        const double b = magnitude(v[i + 1]);
        // The magnitudes are interpolated before the conversion to decibels: halfway between 1 and
        // 0.5 lies 0.75, about -2.5 dB. The small addend keeps the logarithm finite, so a
        // magnitude of 0 reads -240 dB.
        dLevel = 20.0 * std::log10(std::fabs((1.0 - t) * a + t * b) + 1e-12);
        return true;
    }
    return false;
}

// Adds the same action objects as the context menu, so both menus share their check marks and both
// lead to cm_lines. The menu bar does not take ownership of the menu, therefore the widget is its
// parent.
void QtWidgetSParamTrace::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar)
        return;
    QMenu *pLines = new QMenu(QStringLiteral("Lines"), this);
    pLines->addAction(m_pActLevel);
    pLines->addAction(m_pActFrequency);
    pMenuBar->addMenu(pLines);
}

void QtWidgetSParamTrace::cm_lines()
{
    m_bCsrLevel = m_pActLevel->isChecked();
    m_bCsrFrequency = m_pActFrequency->isChecked();
    update();
}

void QtWidgetSParamTrace::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_bContextMenu)
        m_pContextMenu->popup(pEvent->globalPos());
}

// Stores cursor positions and switches, but not the marker. The group and the keys must match
// those in readSettings.
void QtWidgetSParamTrace::writeSettings(QSettings *pSettings)
{
    pSettings->beginGroup(QStringLiteral("SParamView"));
    pSettings->setValue(QStringLiteral("sparam.val.csrh1"), m_dCsrLevel1);
    pSettings->setValue(QStringLiteral("sparam.val.csrh2"), m_dCsrLevel2);
    pSettings->setValue(QStringLiteral("sparam.val.csrv1"), m_dCsrFreq1);
    pSettings->setValue(QStringLiteral("sparam.val.csrv2"), m_dCsrFreq2);
    pSettings->setValue(QStringLiteral("sparam.val.csrhen"), m_bCsrLevel ? 1 : 0);
    pSettings->setValue(QStringLiteral("sparam.val.csrven"), m_bCsrFrequency ? 1 : 0);
    pSettings->endGroup();
}

void QtWidgetSParamTrace::readSettings(QSettings *pSettings)
{
    pSettings->beginGroup(QStringLiteral("SParamView"));
    m_dCsrLevel1 = pSettings->value(QStringLiteral("sparam.val.csrh1"), 100.0).toDouble();
    m_dCsrLevel2 = pSettings->value(QStringLiteral("sparam.val.csrh2"), 1.0).toDouble();
    m_dCsrFreq1 = pSettings->value(QStringLiteral("sparam.val.csrv1"), -20.0).toDouble();
    m_dCsrFreq2 = pSettings->value(QStringLiteral("sparam.val.csrv2"), 0.0).toDouble();
    m_bCsrLevel = pSettings->value(QStringLiteral("sparam.val.csrhen"), 0).toInt() != 0;
    m_bCsrFrequency = pSettings->value(QStringLiteral("sparam.val.csrven"), 0).toInt() != 0;
    pSettings->endGroup();
    m_pActLevel->setChecked(m_bCsrLevel);
    m_pActFrequency->setChecked(m_bCsrFrequency);
    // Stored frequencies are fitted to the range in force at the time of the call, so 700e6
    // becomes 800e6 if that is the minimum. Levels are taken as stored, and scaleY limits them
    // when they are placed.
    for (double *p : {&m_dCsrFreq1, &m_dCsrFreq2})
        *p = *p < m_dFMin ? m_dFMin : *p > m_dFMax ? m_dFMax : *p;
}

// Takes the borders from the scale functions, so the test follows the current size and margins.
// The border pixels count as inside.
bool QtWidgetSParamTrace::inPlotArea(int iX, int iY) const
{
    return scaleX(m_dFMin, 0, 0) <= iX && iX <= scaleX(m_dFMax, 0, 0) && scaleY(m_dLevMax, 0, 0) <= iY
           && iY <= scaleY(m_dLevMin, 0, 0);
}

// Notes which line a left press inside the plot takes hold of: 1 and 2 are the level cursors, 3
// and 4 the frequency cursors, 5 the marker and 0 nothing.
void QtWidgetSParamTrace::mousePressEvent(QMouseEvent *pEvent)
{
    const QPoint c = pointer(pEvent);
    if (pEvent->button() != Qt::LeftButton || !inPlotArea(c.x(), c.y()))
        return;
    const auto dRow = [this, &c](double v) { return std::abs(c.y() - scaleY(v, 0, 0)); };
    const auto dColumn = [this, &c](double v) { return std::abs(c.x() - scaleX(v, 0, 0)); };
    m_iGrabbed = grabCursor(m_bCsrLevel, dRow(m_dCsrLevel1), dRow(m_dCsrLevel2), m_bCsrFrequency,
                            dColumn(m_dCsrFreq1), dColumn(m_dCsrFreq2));
    // The marker wins over a cursor line that is also within reach, and it can be grabbed even
    // when both cursor pairs are off.
    if (dColumn(m_dMkrFreq) <= 4)
        m_iGrabbed = 5;
    if (m_iGrabbed == 1 || m_iGrabbed == 2)
        setCursor(Qt::SplitVCursor);
    else if (m_iGrabbed != 0)
        setCursor(Qt::SplitHCursor);
}

void QtWidgetSParamTrace::mouseMoveEvent(QMouseEvent *pEvent)
{
    const QPoint c = pointer(pEvent);
    if (m_iGrabbed != 0) {
        // Outside the plot the line keeps its last position, while the grab stays active for when
        // the pointer returns.
        if (!inPlotArea(c.x(), c.y()))
            return;
        // The order must follow the grab numbers: 3 picks index 2, the first frequency cursor. The
        // first two take a level from y, the others a frequency from x.
        double *pdTargets[] = {&m_dCsrLevel1, &m_dCsrLevel2, &m_dCsrFreq1, &m_dCsrFreq2, &m_dMkrFreq};
        *pdTargets[m_iGrabbed - 1] = m_iGrabbed <= 2 ? InvscaleY(c.y()) : InvscaleX(c.x());
        if (m_iGrabbed == 5)
            emit mkrPos(m_dMkrFreq);
        update();
        return;
    }
    // With nothing grabbed, the pointer shape announces what a press could take, using the same
    // reach of 4 pixels as grabCursor.
    const auto near = [](int iPixel, int iLine) { return std::abs(iPixel - iLine) <= 4; };
    if (m_bCsrLevel && (near(c.y(), scaleY(m_dCsrLevel1, 0, 0)) || near(c.y(), scaleY(m_dCsrLevel2, 0, 0))))
        setCursor(Qt::SplitVCursor);
    else if ((m_bCsrFrequency
              && (near(c.x(), scaleX(m_dCsrFreq1, 0, 0)) || near(c.x(), scaleX(m_dCsrFreq2, 0, 0))))
             || near(c.x(), scaleX(m_dMkrFreq, 0, 0)))
        setCursor(Qt::SplitHCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// Releasing any button ends the drag. The pointer shape stays until a later move with nothing
// grabbed picks it anew.
void QtWidgetSParamTrace::mouseReleaseEvent(QMouseEvent *)
{
    m_iGrabbed = 0;
}
