/*
 * Keeps two parallel point buffers, values and peaks, and the settings that say how many points to
 * show and as which of three displays. Menu entries and setters meet in selectLength and
 * selectDisplay, which store the choice, drop the cached statistics and schedule a repaint. New
 * points and Clear also drop the statistics by resetting m_bStatValid, but schedule no repaint
 * themselves.
 */
#include "CWidgetTrend.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>

namespace {

// Same order as the length entries and slots set up in the constructor; setLengthChecked pairs
// them by index.
const int c_aiLengths[] = {250, 1000, 5000, 10000};

} // namespace

CWidgetTrend::CWidgetTrend(QWidget *pParent)
    : QFrame(pParent),
      m_dOffset(0.0),
      m_dMax(20.0),
      m_dMin(-60.0),
      m_dStep(10.0),
      m_cValues(c_iMaxPoints),
      m_cPeaks(c_iMaxPoints),
      m_iLength(1000),
      m_aiBins(c_iBins, 0),
      m_pLengthGroup(new QActionGroup(this)),
      m_bPeakShown(false),
      m_bRelative(false),
      m_eDisplay(DISPLAY_TREND),
      m_bStatValid(false),
      m_dWinMin(0.0),
      m_dWinMax(0.0),
      m_dMean(0.0),
      m_dDeviation(0.0),
      m_dPopDeviation(0.0),
      m_dHistLow(0.0),
      m_dHistHigh(0.0),
      m_dHistScale(1.0),
      m_sUnit(QStringLiteral("dBm")),
      m_pMenu(new QMenu(this))
{
    if (pParent)
        resize(pParent->size());

    // QT_TR_NOOP just marks the strings for translation; the tr() call in the loop looks them up.
    const char *const c_apszLengths[] = {QT_TR_NOOP("250 points"), QT_TR_NOOP("1k points"), QT_TR_NOOP("5k points"),
                                         QT_TR_NOOP("10k points")};
    const char *const c_apszLengthSlots[] = {SLOT(cm_250()), SLOT(cm_1000()), SLOT(cm_5000()), SLOT(cm_10000())};
    m_pLengthGroup->setExclusive(true);
    for (int i = 0; i < 4; ++i) {
        m_apLengthActions[i] = m_pMenu->addAction(tr(c_apszLengths[i]));
        m_apLengthActions[i]->setCheckable(true);
        m_pLengthGroup->addAction(m_apLengthActions[i]);
        connect(m_apLengthActions[i], SIGNAL(triggered()), this, c_apszLengthSlots[i]);
    }
    // Entry 1 matches the initial m_iLength of 1000. setChecked does not emit triggered, so no
    // slot runs here.
    m_apLengthActions[1]->setChecked(true);
    m_pMenu->addSeparator();

    const char *const c_apszDisplays[] = {QT_TR_NOOP("Trend"), QT_TR_NOOP("Histogram"), QT_TR_NOOP("Q-Q-Plot")};
    const char *const c_apszDisplaySlots[] = {SLOT(cm_trend()), SLOT(cm_stat()), SLOT(cm_qplot())};
    auto *pDisplayGroup = new QActionGroup(this);
    pDisplayGroup->setExclusive(true);
    for (int i = 0; i < 3; ++i) {
        // The index doubles as the eDisplayMode value: setMode compares the two, so entries, slots
        // and enum must keep one order.
        m_apDisplayActions[i] = m_pMenu->addAction(tr(c_apszDisplays[i]));
        m_apDisplayActions[i]->setCheckable(true);
        pDisplayGroup->addAction(m_apDisplayActions[i]);
        connect(m_apDisplayActions[i], SIGNAL(triggered()), this, c_apszDisplaySlots[i]);
    }
    m_apDisplayActions[DISPLAY_TREND]->setChecked(true);
    m_pMenu->addSeparator();
    connect(m_pMenu->addAction(tr("Clear")), SIGNAL(triggered()), this, SLOT(Clear()));
    // A child created after its parent became visible stays hidden until it is shown explicitly.
    show();
}

// The menu and both action groups are children of this widget, so Qt deletes them.
CWidgetTrend::~CWidgetTrend() = default;

QSize CWidgetTrend::sizeHint() const
{
    return QSize(400, 200);
}

QSize CWidgetTrend::minimumSizeHint() const
{
    return QSize(300, 150);
}

QSizePolicy CWidgetTrend::sizePolicy() const
{
    return QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CWidgetTrend::AddDataPoint(double dValue, double dPeak)
{
    // Both buffers are pushed together so that one index means the same point in each; values are
    // narrowed to float.
    m_cValues.push(float(dValue));
    m_cPeaks.push(float(dPeak));
    m_bStatValid = false;
}

void CWidgetTrend::Clear()
{
    m_cValues.clear();
    m_cPeaks.clear();
    m_dHistScale = 1.0;
    m_bStatValid = false;
}

// A length that is not in the table, such as -1, unchecks every entry.
void CWidgetTrend::setLengthChecked(int iLength)
{
    for (int i = 0; i < 4; ++i)
        m_apLengthActions[i]->setChecked(c_aiLengths[i] == iLength);
}

void CWidgetTrend::selectLength(int iLength)
{
    m_iLength = iLength;
    m_bStatValid = false;
    update();
}

void CWidgetTrend::selectDisplay(eDisplayMode eMode)
{
    m_eDisplay = eMode;
    // Histogram and Q-Q plot share one valid flag but fill different arrays, so a change of
    // display must force a new computation.
    m_bStatValid = false;
    update();
}

void CWidgetTrend::setMode(eDisplayMode eMode)
{
    for (int i = 0; i < 3; ++i)
        m_apDisplayActions[i]->setChecked(i == eMode);
    selectDisplay(eMode);
}

void CWidgetTrend::setLength(int iCount)
{
    if (iCount < 0) {
        // An exclusive group keeps one entry checked; none is meant here.
        m_pLengthGroup->setExclusive(false);
        setLengthChecked(-1);
        m_pLengthGroup->setExclusive(true);
        // The window length stays as it was; the call just drops the statistics and repaints.
        selectLength(m_iLength);
        return;
    }
    // Rounds up to the next offered length, with 10000 as the ceiling: 0 gives 250, 251 gives 1000
    // and 20000 gives 10000.
    const int iLength = iCount <= 250 ? 250 : iCount <= 1000 ? 1000 : iCount <= 5000 ? 5000 : 10000;
    setLengthChecked(iLength);
    selectLength(iLength);
}

void CWidgetTrend::setName(const QString &sName)
{
    m_sName = sName;
    update();
}

void CWidgetTrend::setUnit(const QString &sUnit)
{
    m_sUnit = sUnit;
    update();
}

void CWidgetTrend::disableTrend(bool bDisable)
{
    // Hides the menu entry only; the current display mode does not change.
    m_apDisplayActions[DISPLAY_TREND]->setVisible(!bDisable);
}

void CWidgetTrend::SetOffset(double dOffset)
{
    const int iOffset = int(dOffset);
    // Drops the fraction and then the last digit, towards zero: 37.8 becomes 30 and -37.8 becomes
    // -30.
    m_dOffset = iOffset - iOffset % 10;
}

void CWidgetTrend::cm_250()
{
    selectLength(250);
}

void CWidgetTrend::cm_1000()
{
    selectLength(1000);
}

void CWidgetTrend::cm_5000()
{
    selectLength(5000);
}

void CWidgetTrend::cm_10000()
{
    selectLength(10000);
}

void CWidgetTrend::cm_trend()
{
    selectDisplay(DISPLAY_TREND);
}

void CWidgetTrend::cm_stat()
{
    selectDisplay(DISPLAY_HISTOGRAM);
}

void CWidgetTrend::cm_qplot()
{
    selectDisplay(DISPLAY_QQPLOT);
}

void CWidgetTrend::contextMenuEvent(QContextMenuEvent *pEvent)
{
    m_pMenu->exec(pEvent->globalPos());
}
