/*
 * Keeps the average and peak levels of a row of timeslots as dBm values, translates between slots,
 * levels and pixels, and handles the markers and the trigger level. A mouse press decides whether
 * a drag moves the trigger level or the active marker, the moves apply it, and the release ends it
 * and reports a changed trigger level. Hit tests go through the same SlotStart, SlotEnd and scaleY
 * that give the bar geometry. Marker slots are stored counting from 1, with 0 for a marker on no
 * slot.
 */
#include "CWidgetTimeslot.h"

#include "PlotPixel.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const char *const c_pszGroup = "TimeslotView";

// Counts from 1 like the menu texts, so index 0 is stored under the key ending in m1. Changing the
// pattern would lose saved positions.
QString markerKey(int iMarker)
{
    return QStringLiteral("tslv.val.m%1").arg(iMarker + 1);
}

double toDbm(double dWatts)
{
    // The added 30 turns decibels over a watt into decibels over a milliwatt, so 0.001 W gives 0
    // dBm. The tiny summand keeps the logarithm finite: 0 W gives -290 dBm. The sign of the power
    // is ignored.
    return 10.0 * std::log10(std::fabs(dWatts) + 1e-32) + 30.0;
}

QList<double> toDbm(const QList<double> &cWatts)
{
    QList<double> cLevels;
    cLevels.reserve(cWatts.size());
    for (double dWatts : cWatts)
        cLevels << toDbm(dWatts);
    return cLevels;
}

} // namespace

CWidgetTimeslot::CWidgetTimeslot(QWidget *pParent, Qt::WindowFlags eFlags)
    : CWidgetBase(pParent, eFlags),
      pContextMenu(nullptr),
      pActMarker{},
      dYMax(20.0),
      dYMin(-60.0),
      dYDiv(10.0),
      dYSubDiv(2.0),
      iMarkerSlot{0, 0, 0, 0},
      iActiveMarker(0),
      iMarkerDragX(0),
      dOffset(0.0),
      dTrigLev(0.0),
      bDragTrig(false),
      bDragMarker(false),
      bPeakEn(false),
      bTrigSymEn(true),
      bLabelsEn(true),
      ulAverCnt(1),
      dTslWidth(0.0),
      iDataPresent(1),
      lInfoMeasTime(0),
      bInfoMeasTime(false)
{
    // Placeholder bars 5 dB above the bottom of the default scale.
    for (int i = 0; i < 8; ++i)
        cAvgLevels << dYMin + 5.0;

    pContextMenu = new QMenu(this);
    QActionGroup *pGroup = new QActionGroup(this);
    pGroup->setExclusive(true);
    for (int i = 0; i < c_iMarkers; ++i) {
        pActMarker[i] = new QAction(tr("Marker %1").arg(i + 1), this);
        connect(pActMarker[i], &QAction::triggered, this, &CWidgetTimeslot::cm_mkr);
        pActMarker[i]->setCheckable(true);
        pGroup->addAction(pActMarker[i]);
    }
    // setChecked does not emit triggered, so cm_mkr is not called here; the check agrees with
    // iActiveMarker, which starts at 0.
    pActMarker[0]->setChecked(true);
    for (QAction *pAction : pActMarker)
        pContextMenu->addAction(pAction);
}

CWidgetTimeslot::~CWidgetTimeslot() = default;

QSize CWidgetTimeslot::sizeHint() const
{
    QSize cSize = CWidgetBase::sizeHint();
    if (bLabelsEn)
        cSize.setWidth(std::max(cSize.width(), widthBesideSimulationMark(levelPerDivision(dYDiv), 15, 15)));
    return cSize;
}

void CWidgetTimeslot::SetYMax(double dMax)
{
    dYMax = dMax;
}

void CWidgetTimeslot::SetYMin(double dMin)
{
    dYMin = dMin;
}

void CWidgetTimeslot::SetYDiv(double dDiv)
{
    // Zero, negative, infinite and NaN divisions are ignored and the old ones stay. Otherwise five
    // subdivisions fit a division, so 10 gives 2.
    if (!std::isfinite(dDiv) || dDiv <= 0.0)
        return;
    dYDiv = dDiv;
    dYSubDiv = dDiv / 5.0;
}

void CWidgetTimeslot::SetTimeslotWidth(double dWidth)
{
    dTslWidth = dWidth;
}

void CWidgetTimeslot::SetOffset(double dValue)
{
    dOffset = dValue;
}

void CWidgetTimeslot::SetTrigLev(double dLevel)
{
    dTrigLev = dLevel;
}

void CWidgetTimeslot::SetInfoMeasTime(long lMs, bool bShow)
{
    lInfoMeasTime = lMs;
    bInfoMeasTime = bShow;
}

void CWidgetTimeslot::SetCenterText(QString sText)
{
    sCenterText = sText;
    // The other setters do not ask for a repaint; their caller has to.
    update();
}

void CWidgetTimeslot::SetInfoText(const QStringList &cLines)
{
    cInfoText = cLines;
}

void CWidgetTimeslot::Clear()
{
    // Only the flag drops. The levels stay, so slotCount keeps its value, and the next accepted
    // data set raises the flag again.
    iDataPresent = 0;
}

void CWidgetTimeslot::SetAverCnt(unsigned long ulCount)
{
    ulAverCnt = ulCount;
}

void CWidgetTimeslot::SetPeakEnable(bool bOn)
{
    bPeakEn = bOn;
}

void CWidgetTimeslot::SetTrigSymEn(bool bOn)
{
    bTrigSymEn = bOn;
}

void CWidgetTimeslot::SetLabelsEn(bool bOn)
{
    bLabelsEn = bOn;
}

void CWidgetTimeslot::SetTimeslotData(CDeviceZrmZ::TslData tData)
{
    // If either list is too long the whole set is refused, so averages and peaks are replaced
    // together or not at all.
    if (tData.cAvg.size() > c_iMaxSlotsTaken || tData.cPeak.size() > c_iMaxSlotsTaken)
        return;
    cAvgLevels = toDbm(tData.cAvg);
    cPeakLevels = toDbm(tData.cPeak);
    iDataPresent = 1;
}

bool CWidgetTimeslot::hasScale() const
{
    // Also false when a limit is NaN. scaleY and InvscaleY test it before they divide by the span.
    return dYMax > dYMin;
}

int CWidgetTimeslot::slotCount() const
{
    return cAvgLevels.size();
}

int CWidgetTimeslot::drawnSlots() const
{
    return std::min(slotCount(), c_iMaxSlotsDrawn);
}

namespace {

// A third of a pitch of gap, then two thirds of bar, per slot; one more gap
// closes the row. The first 50 pixels are kept for the level labels.
double slotPitch(int iWidth, int iLeft, int iRight, int iSlots)
{
    // With a width of 800, margins of 5 and 8 slots, 740 / 8.333 gives a pitch of 88.8: a gap of
    // 29.6 and a bar of 59.2. The added third also keeps the divisor above zero without slots.
    return (double(iWidth) - iLeft - iRight - 50) / (iSlots + 0.3333333333333333);
}

} // namespace

int CWidgetTimeslot::SlotStart(int iSlot, int iWidth, int iLeft) const
{
    // Zero stands for the widget's own width or margin, so a left edge of exactly 0 cannot be
    // requested.
    const int w = iWidth ? iWidth : width();
    const int l = iLeft ? iLeft : m_iLeftMargin;
    const double p = slotPitch(w, l, m_iRightMargin, drawnSlots());
    return l + 50 + PlotPixel::truncated(p / 3.0 + iSlot * p);
}

int CWidgetTimeslot::SlotWidth(int iWidth, int iLeft) const
{
    const int w = iWidth ? iWidth : width();
    const int l = iLeft ? iLeft : m_iLeftMargin;
    return PlotPixel::truncated(2.0 * slotPitch(w, l, m_iRightMargin, drawnSlots()) / 3.0);
}

int CWidgetTimeslot::SlotEnd(int iSlot, int iWidth, int iLeft) const
{
    return SlotStart(iSlot, iWidth, iLeft) + SlotWidth(iWidth, iLeft);
}

int CWidgetTimeslot::scaleY(double dLevel, int iHeight, int iTop) const
{
    const int h = iHeight ? iHeight : height();
    const int t = iTop ? iTop : m_iTopMargin;
    if (!hasScale())
        return t;
    // With a height of 410, margins of 5 and a scale from -60 to 20, a decibel takes 5 pixels and
    // level 0 lies at y = 105.
    const double s = double(h - t - m_iBottomMargin) / (dYMax - dYMin);
    return t + PlotPixel::rounded((dYMax - dLevel) * s);
}

double CWidgetTimeslot::InvscaleY(int iY) const
{
    if (!hasScale())
        return dYMax;
    const double s = double(height() - m_iTopMargin - m_iBottomMargin) / (dYMax - dYMin);
    // Reverses scaleY for the widget's own size: in the same example y = 105 gives 20 - 100 / 5 =
    // 0.
    return dYMax - (iY - m_iTopMargin) / s;
}

int CWidgetTimeslot::GetMarkerSlot(int iMarker) const
{
    if (iMarker < 0 || iMarker >= c_iMarkers)
        return -1;
    // Converts to counting from 0, so a marker on no slot gives -1, the same as an invalid index.
    return iMarkerSlot[iMarker] - 1;
}

void CWidgetTimeslot::contextMenuEvent(QContextMenuEvent *pEvent)
{
    pContextMenu->exec(pEvent->globalPos());
}

void CWidgetTimeslot::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar)
        return;
    QMenu *pMenu = new QMenu(tr("Marker"), this);
    pMenuBar->addMenu(pMenu);
    // These are the same actions as in the context menu, so both menus show the same active
    // marker.
    for (QAction *pAction : pActMarker)
        pMenu->addAction(pAction);
}

void CWidgetTimeslot::cm_mkr()
{
    iActiveMarker = 0;
    for (int i = 0; i < c_iMarkers; ++i) {
        if (pActMarker[i]->isChecked())
            iActiveMarker = i;
    }
}

void CWidgetTimeslot::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    const QPoint cPos = pEvent->localPos().toPoint();
    bDragTrig = false;
    if (cPos.x() < m_iLeftMargin || cPos.x() > width() - m_iRightMargin)
        return;
    if (cPos.y() < m_iTopMargin || cPos.y() > scaleY(dYMin))
        return;
    // The trigger level has priority over a marker within 9 pixels of its line, although the hover
    // cursor changes only within 4.
    if (bTrigSymEn && std::abs(scaleY(dTrigLev) - cPos.y()) <= 9) {
        bDragTrig = true;
        setCursor(Qt::SplitVCursor);
        return;
    }
    // The press alone does not place the marker; the next move does.
    bDragMarker = true;
}

void CWidgetTimeslot::mouseMoveEvent(QMouseEvent *pEvent)
{
    const QPoint cPos = pEvent->localPos().toPoint();
    if (bTrigSymEn && !bDragTrig)
        setCursor(std::abs(cPos.y() - scaleY(dTrigLev)) <= 4 ? Qt::SplitVCursor : Qt::ArrowCursor);

    if (bDragTrig) {
        // Not limited: a drag beyond the plot gives a level beyond the axis.
        dTrigLev = InvscaleY(cPos.y());
        update();
        return;
    }
    if (!bDragMarker) {
        update();
        return;
    }
    if (cPos.x() < m_iLeftMargin || cPos.x() > width() - m_iRightMargin) {
        // Dragging past either side takes the marker off its slot.
        iMarkerSlot[iActiveMarker] = 0;
        iMarkerDragX = 0;
        return;
    }
    iMarkerDragX = cPos.x();
    // Over a gap between two bars the marker keeps its slot.
    for (int s = 1; s <= drawnSlots(); ++s) {
        if (SlotStart(s - 1) <= cPos.x() && cPos.x() <= SlotEnd(s - 1)) {
            iMarkerSlot[iActiveMarker] = s;
            break;
        }
    }
    update();
}

void CWidgetTimeslot::mouseReleaseEvent(QMouseEvent *)
{
    iMarkerDragX = 0;
    bDragMarker = false;
    // Sent once when the drag ends, not during the moves, and before the flag is cleared.
    if (bDragTrig)
        emit trigger_level_changed(dTrigLev);
    bDragTrig = false;
    update();
}

void CWidgetTimeslot::writeSettings(QSettings *pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(c_pszGroup);
    for (int i = 0; i < c_iMarkers; ++i)
        pSettings->setValue(markerKey(i), iMarkerSlot[i]);
    pSettings->endGroup();
}

void CWidgetTimeslot::readSettings(QSettings *pSettings)
{
    if (!pSettings)
        return;
    pSettings->beginGroup(c_pszGroup);
    // A missing key reads as 0, which leaves the marker on no slot.
    for (int i = 0; i < c_iMarkers; ++i)
        iMarkerSlot[i] = pSettings->value(markerKey(i), 0).toInt();
    pSettings->endGroup();
}
