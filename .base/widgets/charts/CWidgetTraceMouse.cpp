/*
 * Turns mouse, wheel and key input on the plot into zooming and into dragging of cursor lines,
 * markers and the trigger. The event handlers pass pixel positions to _HandleMouseEvent, a state
 * machine on iMouseState: 0 idle, 1 pressed on empty plot, 2 Y zoom, 3 selecting a time range, 4
 * range selected, 5 dragging. A press asks grabAt what lies under the pointer; moves then go to
 * dragTo, or to hoverAt when idle. Time zooms and trigger changes leave the widget as signals, and
 * zoomTime keeps a history so that the wheel can step back.
 */
#include "CWidgetTrace.h"

#include "PlotPixel.h"
#include "PowerUnits.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int c_iGrab = 4;       // pixels from a line or marker that grab it
constexpr int c_iHandle = 14;    // half width and height of the trigger time handle
constexpr int c_iPairZone = 15;  // plot edge strip where a line moves with its partner
constexpr int c_iZoomLeave = 50; // pointer travel that ends the Y-zoom mode
constexpr int c_iStrip = 50;     // width of the readings strip at the right

} // namespace

void CWidgetTrace::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    _HandleMouseEvent(PlotPixel::rounded(pEvent->localPos().x()), PlotPixel::rounded(pEvent->localPos().y()),
                      MOUSE_PRESS, 0);
}

void CWidgetTrace::mouseReleaseEvent(QMouseEvent *pEvent)
{
    _HandleMouseEvent(PlotPixel::rounded(pEvent->localPos().x()), PlotPixel::rounded(pEvent->localPos().y()),
                      MOUSE_RELEASE, 0);
}

void CWidgetTrace::mouseMoveEvent(QMouseEvent *pEvent)
{
    _HandleMouseEvent(PlotPixel::rounded(pEvent->localPos().x()), PlotPixel::rounded(pEvent->localPos().y()),
                      MOUSE_MOVE, 0);
}

void CWidgetTrace::wheelEvent(QWheelEvent *pEvent)
{
    const QPointF cPos = pEvent->position();
    // An unused wheel event is ignored, which lets Qt offer it to the parent widget.
    if (_HandleMouseEvent(PlotPixel::truncated(cPos.x()), PlotPixel::truncated(cPos.y()), MOUSE_WHEEL,
                          pEvent->angleDelta().y()))
        pEvent->accept();
    else
        pEvent->ignore();
}

void CWidgetTrace::keyPressEvent(QKeyEvent *pEvent)
{
    // Plus and minus act only in the Y zoom mode, one step per key stroke, as auto-repeat is
    // filtered out. Other keys go on to the base class.
    if (isVisible() && !pEvent->isAutoRepeat() && iMouseState == 2) {
        if (pEvent->key() == Qt::Key_Minus) {
            zoomYOut();
            pEvent->accept();
            return;
        }
        if (pEvent->key() == Qt::Key_Plus) {
            zoomYIn();
            pEvent->accept();
            return;
        }
    }
    CWidgetBase::keyPressEvent(pEvent);
}

void CWidgetTrace::keyReleaseEvent(QKeyEvent *pEvent)
{
    CWidgetBase::keyReleaseEvent(pEvent);
}

void CWidgetTrace::focusInEvent(QFocusEvent *pEvent)
{
    CWidgetBase::focusInEvent(pEvent);
}

// The stored level is in dBm without the offset. -30 dBm with an offset of 10 dB gives -20, or
// 0.00001 W on a linear axis. dragTo does the reverse.
double CWidgetTrace::trigLevelInScale() const
{
    const double dLevel = dTrigLevdBm + dOffsetdB;
    return m_bLinear ? PowerUnits::dbmToWatt(dLevel) : dLevel;
}

// Both dialogs are updated, whichever is in use, so that neither keeps settings from before the
// drag.
void CWidgetTrace::markersToDialogs()
{
    pDlgMarkers->updateConfig(&tMarker);
    pDlgOTAMarkers->updateConfig(&tMarker);
}

// Returns whether the event was used. The cursor goes back to the arrow first, and the branches
// that need another shape set it afterwards.
bool CWidgetTrace::_HandleMouseEvent(int x, int y, CWidgetTrace::MouseClickState eState, int iDelta)
{
    if (!bZoomEn)
        return false;
    setCursor(Qt::ArrowCursor);
    const int W = width();
    const int H = height();
    if (y < m_iTopMargin || y > H - m_iBottomMargin)
        return false;
    // The strip is served only when idle, so a drag or selection that enters it is not
    // interrupted. It lies ahead of the plot's left and right check because it may cover the
    // margin. The scroll value stays between 0 and 20, and presses here are consumed without
    // grabbing anything.
    if (bReadingsRight && iMouseState == 0 && x > W - c_iStrip) {
        setCursor(Qt::SplitVCursor);
        if (eState == MOUSE_WHEEL) {
            if (iDelta <= 0 && iReadingsScroll > 0)
                --iReadingsScroll;
            else if (iDelta >= 2 && iReadingsScroll <= 19)
                ++iReadingsScroll;
        }
        return true;
    }
    if (x < m_iLeftMargin || x > W - m_iRightMargin)
        return false;

    switch (eState) {
    case MOUSE_PRESS:
        switch (iMouseState) {
        case 0:
            iMouseState = grabAt(x, y) ? 5 : 1;
            return true;
        case 2:
            iMouseState = 0;
            update();
            return true;
        case 4: {
            const double t = InvscaleX(x);
            // The range may have been drawn from right to left, so its ends are sorted for the
            // test. A press inside zooms in, and one outside drops the selection.
            if (std::min(dZoomTime1, dZoomTime2) <= t && t <= std::max(dZoomTime1, dZoomTime2))
                return zoomTime(1);
            iMouseState = 0;
            update();
            return true;
        }
        default: return false;
        }
    case MOUSE_RELEASE:
        switch (iMouseState) {
        case 1:
            // A press and release with no move between them is a click, which starts the Y zoom
            // mode at that point.
            iMouseState = 2;
            dGrabLevel = InvscaleY(y);
            dGrabTime = InvscaleX(x);
            setCursor(Qt::SizeVerCursor);
            update();
            return true;
        case 3:
            iMouseState = 4;
            update();
            return true;
        case 5:
            iMouseState = 0;
            iDragLine = 0;
            iDragMarker = -1;
            // The trigger signals are sent once, at the end of the drag, and before the flags that
            // select them are cleared. The level includes the offset and is in dBm on either
            // scale.
            if (bDragTrigLevel)
                emit trigger_level_changed(dTrigLevdBm + dOffsetdB);
            if (bDragTrigTime)
                emit trigger_time_changed(dTStart - dTrigT);
            bDragTrigLevel = false;
            bDragTrigTime = false;
            update();
            return true;
        default: return false;
        }
    case MOUSE_MOVE:
        switch (iMouseState) {
        case 0: hoverAt(x, y); return true;
        case 1:
            // The first move after the press turns the click into a time selection, with both ends
            // at the pointer.
            iMouseState = 3;
            dZoomTime1 = dZoomTime2 = InvscaleX(x);
            setCursor(Qt::CrossCursor);
            return true;
        case 2:
            // Horizontal and vertical travel from the press point are added: 30 and 21 pixels make
            // 51 and end the mode.
            if (std::abs(x - iPressX) + std::abs(y - iPressY) > c_iZoomLeave) {
                iMouseState = 0;
                update();
            }
            return true;
        case 3:
            dZoomTime2 = InvscaleX(x);
            update();
            return true;
        case 5: return dragTo(x, y);
        default: return false;
        }
    case MOUSE_WHEEL:
        switch (iMouseState) {
        case 0:
            // Turning the wheel back returns to the range before the last zoom. Checking one list
            // is enough because zoomTime appends to both, and they must stay equally long.
            if (iDelta > 0 || lTimeHistStart.isEmpty())
                return false;
            emit time_changed(lTimeHistStart.takeLast(), lTimeHistStop.takeLast());
            return true;
        case 2:
            if (iDelta > 0)
                zoomYIn();
            else
                zoomYOut();
            return true;
        case 4: return zoomTime(iDelta);
        default: return false;
        }
    }
    return false;
}

// Remembers the press point and selects at most one target: cursor lines first, then markers, then
// the trigger level, then the trigger time handle. iDragLine is 1 or 2 for a level line and 3 or 4
// for a time line. Codes 5 and 6 move both time lines, 7 and 8 both level lines.
bool CWidgetTrace::grabAt(int x, int y)
{
    iPressX = x;
    iPressY = y;
    iDragLine = 0;
    bDragTrigLevel = false;
    bDragTrigTime = false;
    iDragMarker = -1;

    const int dl1 = std::abs(y - scaleY(dCsrH[0]));
    const int dl2 = std::abs(y - scaleY(dCsrH[1]));
    const int dt1 = std::abs(x - scaleX(dCsrV[0]));
    const int dt2 = std::abs(x - scaleX(dCsrV[1]));
    if (bCsrHEn && bCsrVEn) {
        if (dl2 < dt1 && dl2 < dt2 && dl2 < dl1 && dl2 <= c_iGrab)
            iDragLine = 2;
        else if (dl1 < dt1 && dl1 < dt2 && dl1 <= dl2 && dl1 <= c_iGrab)
            iDragLine = 1;
        else if (dt2 < dl1 && dt2 < dl2 && dt2 < dt1 && dt2 <= c_iGrab)
            iDragLine = 4;
        else if (dt1 < dl1 && dt1 < dl2 && dt1 <= dt2 && dt1 <= c_iGrab)
            iDragLine = 3;
    } else if (bCsrHEn) {
        if (dl2 < dl1 && dl2 <= c_iGrab)
            iDragLine = 2;
        else if (dl1 <= dl2 && dl1 <= c_iGrab)
            iDragLine = 1;
    } else if (bCsrVEn) {
        if (dt2 < dt1 && dt2 <= c_iGrab)
            iDragLine = 4;
        else if (dt1 <= dt2 && dt1 <= c_iGrab)
            iDragLine = 3;
    }
    // Evaluated before the code is shifted to a pair code, so the cursor choice at the end still
    // recognises a level line.
    const bool bLevelLine = iDragLine == 1 || iDragLine == 2;
    // Grabbing a level line near the right edge turns 1 into 7 and 2 into 8. Near the bottom edge
    // a time line's 3 becomes 5 and 4 becomes 6.
    if (bLevelLine && x > width() - m_iRightMargin - c_iPairZone)
        iDragLine += 6;
    else if ((iDragLine == 3 || iDragLine == 4) && y > height() - m_iBottomMargin - c_iPairZone)
        iDragLine += 2;

    if (iDragLine == 0 && bMarkerDisplay) {
        if (tMarker.bRefEnabled && std::abs(x - scaleX(tMarker.dRefPosTime)) <= c_iGrab) {
            iDragMarker = 0;
        } else {
            // Where markers overlap, the reference wins, followed by the delta with the lowest
            // index.
            for (int k = 0; k < 4; ++k) {
                if (tMarker.bDeltaEnabled[k] && std::abs(x - scaleX(tMarker.dDeltaPosTime[k])) <= c_iGrab) {
                    iDragMarker = k + 1;
                    break;
                }
            }
        }
    }

    if (iDragLine == 0 && iDragMarker < 0) {
        bDragTrigLevel = std::abs(y - scaleY(trigLevelInScale())) <= c_iGrab;
        if (!bDragTrigLevel) {
            const bool bInAxis = dTrigT >= dTStart && dTrigT <= dTStart + 10.0 * dTDiv;
            // A trigger outside the axis has no handle, and the large distance keeps the test
            // below from succeeding.
            const int dtt = bInAxis ? std::abs(x - scaleX(dTrigT)) : 99999;
            bDragTrigTime = dtt <= c_iHandle && y - m_iTopMargin <= c_iHandle;
        }
    }

    if (bLevelLine || bDragTrigLevel)
        setCursor(Qt::SplitVCursor);
    else if (iDragLine != 0 || iDragMarker >= 0 || bDragTrigTime)
        setCursor(Qt::SplitHCursor);
    return iDragLine != 0 || iDragMarker >= 0 || bDragTrigLevel || bDragTrigTime;
}

// Applies the pointer position to the target chosen by grabAt. It returns false only if there is
// no target.
bool CWidgetTrace::dragTo(int x, int y)
{
    if (iDragMarker == 0) {
        tMarker.dRefTime = InvscaleX(x);
        markersToDialogs();
    } else if (iDragMarker > 0) {
        // A delta's time is stored relative to its base: a base at 3 ms and the pointer at 5 ms
        // give 2 ms. Reference 0 is the reference marker, 1 to 4 are deltas 0 to 3, and other
        // values leave the time as it is.
        const int k = iDragMarker - 1;
        const int r = tMarker.iDeltaRef[k];
        if (r == 0)
            tMarker.dDeltaTime[k] = InvscaleX(x) - tMarker.dRefPosTime;
        else if (r >= 1 && r <= 4)
            tMarker.dDeltaTime[k] = InvscaleX(x) - tMarker.dDeltaPosTime[r - 1];
        markersToDialogs();
    } else if (bDragTrigLevel) {
        double dLevel;
        if (!m_bLinear) {
            dLevel = InvscaleY(y) - dOffsetdB;
        } else {
            const double dPower = InvscaleY(y);
            // Zero or negative power has no logarithm, so it maps to the lowest trigger level.
            // Otherwise the offset is divided out as a factor, where the log branch subtracts it
            // in dB.
            dLevel = dPower <= 0.0 ? dMinTrgLev : PowerUnits::wattToDbm(dPower / dOffsetFactor);
        }
        // The limits apply to the level without the offset, whichever scale is shown.
        dTrigLevdBm = std::min(std::max(dLevel, dMinTrgLev), dMaxTrgLev);
    } else if (bDragTrigTime) {
        dTrigT = std::min(std::max(InvscaleX(x), dTStart), dTStart + 10.0 * dTDiv);
    } else {
        double *pdLines = iDragLine >= 5 && iDragLine <= 6 ? dCsrV : dCsrH;
        const double dAt = iDragLine == 3 || iDragLine == 4 || iDragLine == 5 || iDragLine == 6 ? InvscaleX(x)
                                                                                              : InvscaleY(y);
        // The signed gap is taken before either line moves, so a pair keeps its distance and
        // order. Lines at 10 and 30 become 15 and 35 when the first is dragged to 15, or 20 and 40
        // when the second is dragged to 40.
        const double d = pdLines[1] - pdLines[0];
        switch (iDragLine) {
        case 1: dCsrH[0] = dAt; break;
        case 2: dCsrH[1] = dAt; break;
        case 3: dCsrV[0] = dAt; break;
        case 4: dCsrV[1] = dAt; break;
        case 5:
        case 7:
            pdLines[0] = dAt;
            pdLines[1] = dAt + d;
            break;
        case 6:
        case 8:
            pdLines[1] = dAt;
            pdLines[0] = dAt - d;
            break;
        default: return false;
        }
    }
    update();
    return true;
}

// Shows in advance what can be dragged, with the same pixel limits as grabAt, but changes no drag
// state.
void CWidgetTrace::hoverAt(int x, int y)
{
    const auto near = [](int a, int b, int iLimit) { return std::abs(a - b) <= iLimit; };
    Qt::CursorShape eShape = Qt::ArrowCursor;
    if (bCsrHEn && (near(y, scaleY(dCsrH[0]), c_iGrab) || near(y, scaleY(dCsrH[1]), c_iGrab))) {
        eShape = Qt::SplitVCursor;
    } else if (bCsrVEn && (near(x, scaleX(dCsrV[0]), c_iGrab) || near(x, scaleX(dCsrV[1]), c_iGrab))) {
        eShape = Qt::SplitHCursor;
    } else if (near(y, scaleY(trigLevelInScale()), c_iGrab)) {
        eShape = Qt::SplitVCursor;
    } else if (dTrigT >= dTStart && dTrigT <= dTStart + 10.0 * dTDiv && near(x, scaleX(dTrigT), c_iHandle)
               && y - m_iTopMargin <= c_iHandle) {
        eShape = Qt::SplitHCursor;
    } else if (near(x, scaleX(tMarker.dRefPosTime), c_iGrab) && hasData() && tMarker.bRefEnabled
               && bMarkerDisplay) {
        eShape = Qt::SplitHCursor;
    } else {
        // Only a delta at a fixed time shows the drag cursor, because computeMarkers finds the
        // others by searching and does not use their dDeltaTime.
        for (int k = 0; k < 4; ++k) {
            if (near(x, scaleX(tMarker.dDeltaPosTime[k]), c_iGrab) && tMarker.eDeltaMode[k] == CMarkerTypes::MRK_FIXED_TIME
                && tMarker.bDeltaValid[k] && tMarker.bDeltaEnabled[k]) {
                if (hasData() && bMarkerDisplay)
                    eShape = Qt::SplitHCursor;
                break;
            }
        }
    }
    setCursor(eShape);
}

// A positive iDelta zooms into the selected range, a negative one widens the axis around the
// range's centre. The selection ends in each case, even for zero, which does nothing else.
bool CWidgetTrace::zoomTime(int iDelta)
{
    iMouseState = 0;
    if (iDelta == 0)
        return false;
    // The current range is saved before the signal goes out, as the receiver may change the axis
    // at once.
    lTimeHistStart.append(dTStart);
    lTimeHistStop.append(dTStart + 10.0 * dTDiv);
    // The ends are widened outward to multiples of 10 ns: 12 ns to 38 ns becomes 10 ns to 40 ns.
    const double lo = double(qint64(std::floor(std::min(dZoomTime1, dZoomTime2) * 1e8))) / 1e8;
    double hi = double(qint64(std::ceil(std::max(dZoomTime1, dZoomTime2) * 1e8))) / 1e8;
    double dWidth;
    if (iDelta > 0) {
        // Below 10 ns the width is held at that minimum, so a selection without extent still gives
        // a usable axis.
        dWidth = std::max(1e-8, RoundUp125(hi - lo));
    } else {
        if (hi - lo < 1e-8)
            hi = lo + 1e-8;
        // The factor 1.1 puts the value above the present span before rounding up, so the axis
        // grows even if the span is already a round step.
        dWidth = RoundUp125(10.0 * dTDiv * 1.1);
    }
    const double dCentre = lo + (hi - lo) / 2.0;
    emit time_changed(dCentre - dWidth / 2.0, dCentre + dWidth / 2.0);
    return true;
}
