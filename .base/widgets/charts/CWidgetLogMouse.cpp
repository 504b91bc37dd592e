/*
 * Turns mouse and wheel events into line dragging, time zoom and level zoom, driven by the state
 * in m_iMouseMode. From Idle, a press near a visible line starts Dragging; elsewhere it leads to
 * Pressed, from which a release sets an anchor and a move starts marking a time span. With an
 * anchor the wheel zooms the level axis of the strip under the pointer, and with a marked span
 * wheel up zooms the time axis. In Idle, wheel down steps back through the time views saved by
 * earlier zooms. The Qt handlers only pass positions on; _HandleMouseEvent makes the transitions.
 */
#include "CWidgetLog.h"

#include "PlotPixel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int c_iGrab = 4;         // pixels from a line that grab it
constexpr int c_iAnchorLeave = 31; // pointer travel (|dx| + |dy|) that drops the anchor
constexpr int c_iYZoomDepth = 15;
constexpr double c_dMinSpan = 1e-12; // s: a narrower marked span zooms nothing

enum MouseMode { Idle = 0, Pressed = 1, Anchored = 2, Marking = 3, Marked = 4, Dragging = 5 };
// The level lines come before the time lines because the press handler picks the cursor by
// comparing with HorLine2.
enum DraggedLine { NoLine = 0, HorLine1 = 1, HorLine2 = 2, TimeLine1 = 3, TimeLine2 = 4 };

} // namespace

void CWidgetLog::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    _HandleMouseEvent(pEvent->pos().x(), pEvent->pos().y(), MOUSE_PRESS, 0);
}

void CWidgetLog::mouseReleaseEvent(QMouseEvent *pEvent)
{
    _HandleMouseEvent(pEvent->pos().x(), pEvent->pos().y(), MOUSE_RELEASE, 0);
}

void CWidgetLog::mouseMoveEvent(QMouseEvent *pEvent)
{
    _HandleMouseEvent(pEvent->pos().x(), pEvent->pos().y(), MOUSE_MOVE, 0);
}

void CWidgetLog::wheelEvent(QWheelEvent *pEvent)
{
    const QPointF cPos = pEvent->position();
    // An unused wheel step is ignored so that it travels on to the parent widget, for example to a
    // scroll area.
    if (_HandleMouseEvent(PlotPixel::truncated(cPos.x()), PlotPixel::truncated(cPos.y()), MOUSE_WHEEL,
                          pEvent->angleDelta().y()))
        pEvent->accept();
    else
        pEvent->ignore();
}

void CWidgetLog::keyPressEvent(QKeyEvent *pEvent)
{
    // Ignoring the key hands it on to the parent widget.
    pEvent->ignore();
}

void CWidgetLog::keyReleaseEvent(QKeyEvent *pEvent)
{
    pEvent->ignore();
}

// Returns the trace whose strip contains y, or -1; iTop is written only on a hit. Disabled traces
// take up no slot, so k counts enabled ones. With a top of 20, a pitch of 100 and a height of 80,
// the second enabled trace covers y 120 to 200, and y 110 falls into the gap.
int CWidgetLog::stripAt(int y, int &iTop) const
{
    // Without a plot or strip extent the mappings have nothing to divide by.
    if (m_iPlotWidth <= 0 || m_iStripHeight <= 0)
        return -1;
    int k = 0;
    for (int i = 0; i < c_iTraces; ++i) {
        if (!m_bEnabled[i])
            continue;
        const int T = m_iStripTop + k * m_iStripPitch;
        if (y >= T && y <= T + m_iStripHeight) {
            iTop = T;
            return i;
        }
        ++k;
    }
    return -1;
}

// Distances are in pixels. The level lines are those of iTrace, while the two time lines are
// shared by the strips.
CWidgetLog::LineDistances CWidgetLog::lineDistances(int x, int y, int iTrace, int iTop) const
{
    const int H = m_iStripHeight;
    return LineDistances{std::abs(y - (iTop + scaleY(m_dHLine1[iTrace], H, iTrace))),
                         std::abs(y - (iTop + scaleY(m_dHLine2[iTrace], H, iTrace))),
                         std::abs(x - (m_iPlotLeft + scaleX(m_dTLine1, m_iPlotWidth))),
                         std::abs(x - (m_iPlotLeft + scaleX(m_dTLine2, m_iPlotWidth)))};
}

// Picks the nearest line within c_iGrab pixels. Between two lines of the same kind a tie goes to
// the first: distances of 2 and 2 to the level lines, with the time lines at 3 and 9, give
// HorLine1.
int CWidgetLog::pickedLine(const LineDistances &d) const
{
    if (m_bHorLines && m_bTimeLines) {
        // A tie between a level and a time line grabs neither.
        if (d.dH1 < d.dT1 && d.dH1 < d.dT2 && d.dH1 <= c_iGrab && d.dH1 <= d.dH2)
            return HorLine1;
        if (d.dH2 < d.dT1 && d.dH2 < d.dT2 && d.dH2 < d.dH1 && d.dH2 <= c_iGrab)
            return HorLine2;
        if (d.dT1 < d.dH1 && d.dT1 < d.dH2 && d.dT1 <= c_iGrab && d.dT1 <= d.dT2)
            return TimeLine1;
        if (d.dT2 < d.dH1 && d.dT2 < d.dH2 && d.dT2 < d.dT1 && d.dT2 <= c_iGrab)
            return TimeLine2;
        return NoLine;
    }
    // With one kind of line shown, the distances to the hidden kind must not count, or an
    // invisible line could win over a visible one.
    if (m_bHorLines) {
        if (d.dH1 <= c_iGrab && d.dH1 <= d.dH2)
            return HorLine1;
        if (d.dH2 < d.dH1 && d.dH2 <= c_iGrab)
            return HorLine2;
        return NoLine;
    }
    if (m_bTimeLines) {
        if (d.dT1 <= c_iGrab && d.dT1 <= d.dT2)
            return TimeLine1;
        if (d.dT2 < d.dT1 && d.dT2 <= c_iGrab)
            return TimeLine2;
    }
    return NoLine;
}

void CWidgetLog::allAutoLevelOff()
{
    for (bool &bAuto : m_bAutoLevel)
        bAuto = false;
}

// The caller has to make sure a saved view exists, as takeLast needs a non-empty list. Starts and
// ends are appended and taken in pairs, so checking one list is enough.
bool CWidgetLog::zoomTimeBack()
{
    const double dStart = m_cTZoomStarts.takeLast();
    const double dEnd = m_cTZoomEnds.takeLast();
    if (dStart >= 0.0)
        SetTStart(dStart, false);
    if ((dEnd - dStart) / 10.0 > 0.0)
        SetTDiv((dEnd - dStart) / 10.0, false);
    allAutoLevelOff();
    return true;
}

bool CWidgetLog::zoomTimeToMarkedSpan()
{
    // The span may have been marked from right to left, so its ends are put in order first.
    const double dLo = std::min(m_dZoomStart, m_dZoomEnd);
    const double dHi = std::max(m_dZoomStart, m_dZoomEnd);
    // A span that rounds to no step has nothing to zoom to.
    if (!(dHi - dLo >= c_dMinSpan))
        return false;
    // The present view is saved before it changes, and only after the span has passed the test, so
    // a refused zoom leaves no entry to step back to.
    m_cTZoomStarts.append(m_dTStart);
    m_cTZoomEnds.append(m_dTStart + 10.0 * m_dTDiv);
    double dSpan = RoundUp125(dHi - dLo);
    const double dStep = dSpan / 10.0;
    // The start is moved down to a whole step, which can push the marked end out of view. Marking
    // 0.49 to 0.97, with 0.48 rounded up to 0.5, gives a step of 0.05 and a start of 0.45; that
    // view ends at 0.95, so the span is rounded again from 0.52.
    const double dStart = std::trunc(dLo / dStep) * dStep;
    if (dHi > dStart + dSpan)
        dSpan = RoundUp125(dHi - dStart);
    if (dStart >= 0.0)
        SetTStart(dStart, false);
    if (dSpan / 10.0 > 0.0)
        SetTDiv(dSpan / 10.0, false);
    allAutoLevelOff();
    return true;
}

// Wheel up halves the level range around the anchor level, and the other direction restores the
// range saved last. A range of -60 to 20 with the anchor at -10 becomes -30 to 10. Returns false
// when the history is full or empty, though automatic levelling of the trace is off by then.
bool CWidgetLog::wheelZoomY(int iTrace, int iDelta)
{
    const int i = iTrace;
    m_bAutoLevel[i] = false;
    double dCentre = 0.0;
    double dSpan = 0.0;
    if (iDelta > 0) {
        if (m_iYZoomDepth[i] >= c_iYZoomDepth)
            return false;
        m_dYZoomHistory[i][0][m_iYZoomDepth[i]] = m_dYMin[i];
        m_dYZoomHistory[i][1][m_iYZoomDepth[i]] = m_dYMax[i];
        ++m_iYZoomDepth[i];
        dSpan = (m_dYMax[i] - m_dYMin[i]) / 2.0;
        dCentre = m_dAnchorLevel[i];
    } else {
        if (m_iYZoomDepth[i] <= 0)
            return false;
        // The depth is the index of the next free entry, so it is lowered before the saved range
        // is read.
        --m_iYZoomDepth[i];
        const double dMin = m_dYZoomHistory[i][0][m_iYZoomDepth[i]];
        const double dMax = m_dYZoomHistory[i][1][m_iYZoomDepth[i]];
        dSpan = dMax - dMin;
        dCentre = dMin + dSpan / 2.0;
    }
    SetYMax(dCentre + dSpan / 2.0, i);
    SetYMin(dCentre + dSpan / 2.0 - dSpan, i);
    SetYDiv(_GridFromRange(dSpan), i);
    update();
    return true;
}

// Returns whether the event was used, which decides if a wheel step is accepted. A change of mode
// depends on the mode and the event type together; combinations not listed are reported as unused.
bool CWidgetLog::_HandleMouseEvent(int x, int y, CWidgetLog::MouseClickState eState, int iDelta)
{
    if (m_bStoreMissing)
        return false;
    int T = 0;
    const int i = stripAt(y, T);
    if (i < 0) {
        if (y >= m_iOverviewRow && y <= m_iOverviewRow + 8 && x >= m_iPlotLeft && x <= m_iPlotRight
            && m_iMouseMode == Idle) {
            const double W = m_iPlotRight - m_iPlotLeft;
            // a is an offset from the left plot edge, whereas b is a widget position. With a plot
            // from 50 to 1050, a recording of 100 s and a view from 20 s to 40 s, a is 200 and b
            // is 450, so the part in view covers x 250 to 450.
            const int a = PlotPixel::truncated(m_dTStart * W / m_dRecordingTime);
            const int b = m_iPlotLeft + PlotPixel::truncated((m_dTStart + 10.0 * m_dTDiv) * W / m_dRecordingTime);
            // Over the part of the bar in view, while the view is only a part of the recording.
            if (m_iPlotLeft + a <= x && x <= b && !(a <= 0 && b >= m_iPlotRight)) {
                setCursor(Qt::SplitHCursor);
                return true;
            }
        }
        setCursor(Qt::ArrowCursor);
        return false;
    }
    // A pointer beside the plot counts as being on its edge, which keeps dragged lines and marked
    // spans within the visible time.
    x = std::max(m_iPlotLeft, std::min(m_iPlotRight, x));
    const int H = m_iStripHeight;
    const double dTime = InvscaleX(x - m_iPlotLeft, m_iPlotWidth);
    const double dLevel = InvscaleY(y - T, H, i);
    const int iMode = m_iMouseMode;
    bool bHandled = true;

    if (iMode == Idle && eState == MOUSE_WHEEL && iDelta <= 0 && !m_cTZoomStarts.isEmpty()) {
        zoomTimeBack();
    } else if (iMode == Idle && eState == MOUSE_PRESS) {
        m_iDraggedLine = pickedLine(lineDistances(x, y, i, T));
        if (m_iDraggedLine == NoLine) {
            m_iMouseMode = Pressed;
        } else {
            m_iMouseMode = Dragging;
            setCursor(m_iDraggedLine <= HorLine2 ? Qt::SplitVCursor : Qt::SplitHCursor);
        }
        return true;
    } else if (iMode == Pressed && eState == MOUSE_RELEASE) {
        m_iMouseMode = Anchored;
        m_dAnchorLevel[i] = dLevel;
        m_dAnchorTime[i] = dTime;
        m_bAnchor[i] = true;
        m_cAnchorPos = QPoint(x, y);
    } else if (iMode == Anchored
               && (eState == MOUSE_PRESS
                   || (eState == MOUSE_MOVE
                       && std::abs(x - m_cAnchorPos.x()) + std::abs(y - m_cAnchorPos.y()) >= c_iAnchorLeave))) {
        m_iMouseMode = Idle;
        for (bool &bAnchor : m_bAnchor)
            bAnchor = false;
        setCursor(Qt::ArrowCursor);
    } else if (iMode == Pressed && eState == MOUSE_MOVE) {
        m_iMouseMode = Marking;
        // The span starts at the position of the first move after the press, with both ends equal
        // until the next move.
        m_dZoomStart = m_dZoomEnd = dTime;
        setCursor(Qt::CrossCursor);
    } else if (iMode == Marking && eState == MOUSE_RELEASE) {
        m_iMouseMode = Marked;
        setCursor(Qt::ArrowCursor);
    } else if (iMode == Marking && eState == MOUSE_MOVE) {
        m_dZoomEnd = dTime;
    } else if (iMode == Marked && eState == MOUSE_PRESS) {
        m_iMouseMode = Idle;
        setCursor(Qt::ArrowCursor);
    } else if (iMode == Dragging && eState == MOUSE_RELEASE) {
        m_iMouseMode = Idle;
        m_iDraggedLine = NoLine;
        setCursor(Qt::ArrowCursor);
    } else if (iMode == Dragging && eState == MOUSE_MOVE) {
        switch (m_iDraggedLine) {
        case HorLine1: m_dHLine1[i] = dLevel; break;
        case HorLine2: m_dHLine2[i] = dLevel; break;
        case TimeLine1: m_dTLine1 = dTime; break;
        case TimeLine2: m_dTLine2 = dTime; break;
        default: break;
        }
    } else if (iMode == Idle && eState == MOUSE_MOVE) {
        const LineDistances d = lineDistances(x, y, i, T);
        if (m_bHorLines && (d.dH1 <= c_iGrab || d.dH2 <= c_iGrab))
            setCursor(Qt::SplitVCursor);
        else if (m_bTimeLines && (d.dT1 <= c_iGrab || d.dT2 <= c_iGrab))
            setCursor(Qt::SplitHCursor);
        else
            setCursor(Qt::ArrowCursor);
        // Hovering changes only the cursor, so no repaint is requested.
        return true;
    } else if (iMode == Marked && eState == MOUSE_WHEEL) {
        // A wheel step in either direction ends the Marked state, but only wheel up zooms.
        m_iMouseMode = Idle;
        bHandled = iDelta > 0 && zoomTimeToMarkedSpan();
    } else if (iMode == Anchored && eState == MOUSE_WHEEL) {
        // The mode stays Anchored, so further wheel steps keep zooming; wheelZoomY requests its
        // own repaint.
        return wheelZoomY(i, iDelta);
    } else {
        bHandled = false;
    }
    if (bHandled)
        update();
    return bHandled;
}
