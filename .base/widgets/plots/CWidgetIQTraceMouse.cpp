// The I/Q plot's interaction: dragging the zoom cursor and the brackets, a
// click that places the zoom cursor, the measuring line, gate hover, the
// wheel and the context menu.
#include "CWidgetIQTrace.h"

#include "PlotPixel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int pointerX(const QMouseEvent *pEvent)
{
    return PlotPixel::rounded(pEvent->localPos().x());
}

int pointerY(const QMouseEvent *pEvent)
{
    return PlotPixel::rounded(pEvent->localPos().y());
}

} // namespace

// Gives the gate's ends as fractions of the view. For a view from 2 to 4 and a gate from 1 to 3
// they are -0.5 and 0.5, clipped to 0 and 0.5. False means that the gate lies wholly on one side,
// and the outputs are then left unclipped. The view's span must not be zero.
bool CWidgetIQTrace::gateInView(const CGate &cGate, double &dStart, double &dStop) const
{
    const double dSpan = m_dAbsStopTime - m_dAbsStartTime;
    dStart = (cGate.dStart - m_dAbsStartTime) / dSpan;
    dStop = (cGate.dStop - m_dAbsStartTime) / dSpan;
    if ((dStart < 0.0 && dStop < 0.0) || (dStart > 1.0 && dStop > 1.0))
        return false;
    dStart = std::max(0.0, std::min(1.0, dStart));
    dStop = std::max(0.0, std::min(1.0, dStop));
    return true;
}

// iCount is a position among the gates in view, not an index into m_cGates. The && advances k for
// visible gates only; the result is null when too few are in view.
const CGate *CWidgetIQTrace::gateOfCount(int iCount) const
{
    int k = 0;
    double dStart = 0.0, dStop = 0.0;
    for (const CGate &cGate : m_cGates) {
        if (gateInView(cGate, dStart, dStop) && k++ == iCount)
            return &cGate;
    }
    return nullptr;
}

// Snaps a column to the nearest sample: at rate 1000, time 0.0126 becomes 12.6 + 0.5, cut to 13,
// hence 0.013. The cast cuts toward zero, so the rounding holds for times from 0 up. It needs a
// band and a non-zero rate, which the callers check first.
double CWidgetIQTrace::sampleTimeAt(int iX) const
{
    const double t = m_cSections[0].getTimeFromX(iX);
    return static_cast<double>(static_cast<long long>(t * m_dSampleRate + 0.5)) / m_dSampleRate;
}

bool CWidgetIQTrace::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::StyleChange) {
        m_bRedraw = true;
        update();
    }
    return CWidgetBase::event(pEvent);
}

// Chooses one gesture that lasts until release: dragging the zoom cursor, else bracket 1, else
// bracket 2, else measuring. The order matters where cursors lie close together, as the first one
// within 4 pixels wins.
void CWidgetIQTrace::mousePressEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton) {
        CWidgetBase::mousePressEvent(pEvent);
        return;
    }
    if (m_cSections.isEmpty())
        return;
    const YSection &cBand = m_cSections[0];
    const int x = pointerX(pEvent);
    const auto near = [&cBand, x](double t) { return std::abs(x - cBand.getXFromTime(t)) < 5; };
    if (m_bZoomCsr && near(m_dZoomCsrTime)) {
        m_bDragZoomCsr = true;
        return;
    }
    if (m_bTrcBrackets) {
        if (near(m_dBracket1))
            m_bDragBr1 = true;
        else if (near(m_dBracket2))
            m_bDragBr2 = true;
        if (m_bDragBr1 || m_bDragBr2)
            return;
    }
    // m_iSelGate comes from an earlier mouse move. A press on a gate reports the gate's id and
    // still starts a measurement.
    if (m_iSelGate != -1) {
        if (const CGate *pGate = gateOfCount(m_iSelGate))
            emit gateSelected(pGate->iId);
    }
    m_dPressTime = cBand.getTimeFromX(x);
    m_cPressPos = m_cMovePos = QPoint(x, pointerY(pEvent));
    m_bMeasuring = true;
}

void CWidgetIQTrace::mouseReleaseEvent(QMouseEvent *pEvent)
{
    if (std::fabs(m_dSampleRate) <= 1e-12 || m_dSampleRate <= 0.0 || m_cSections.isEmpty())
        return;
    if (m_bDragZoomCsr) {
        setZoomCsrTime(m_dZoomCsrTime, false);
    } else if (m_bDragBr1 || m_bDragBr2) {
        emit bracketChanged();
    } else if (m_bMeasuring) {
        const QPoint cRelease(pointerX(pEvent), pointerY(pEvent));
        // Less than one pixel between press and release counts as a click, which places the zoom
        // cursor at the nearest sample.
        if (std::hypot(cRelease.x() - m_cPressPos.x(), cRelease.y() - m_cPressPos.y()) < 1.0)
            setZoomCsrTime(sampleTimeAt(cRelease.x()), false);
    } else {
        update();
    }
    m_bDragZoomCsr = m_bDragBr1 = m_bDragBr2 = m_bMeasuring = false;
}

void CWidgetIQTrace::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (m_cSections.isEmpty() || !(m_dSampleRate > 0.0))
        return;
    const YSection &cBand = m_cSections[0];
    const int x = pointerX(pEvent);
    const double t = sampleTimeAt(x);
    // A drag returns early, so the pointer shape and the highlighted gate stay as they were while
    // it lasts.
    if (m_bZoomCsr && m_bDragZoomCsr) {
        m_dZoomCsrTime = t;
        update();
        return;
    }
    if (m_bTrcBrackets && (m_bDragBr1 || m_bDragBr2)) {
        (m_bDragBr1 ? m_dBracket1 : m_dBracket2) = t;
        update();
        return;
    }
    const auto near = [&cBand, x](double dTime) { return std::abs(x - cBand.getXFromTime(dTime)) <= 4; };
    if (!m_bMeasuring && !m_bDragZoomCsr && !m_bDragBr1 && !m_bDragBr2
        && ((m_bZoomCsr && near(m_dZoomCsrTime)) || (m_bTrcBrackets && (near(m_dBracket1) || near(m_dBracket2))))) {
        setCursor(Qt::SplitHCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
    if (m_bMeasuring) {
        m_dDeltaTime = t - m_dPressTime;
        m_cMovePos = QPoint(x, pointerY(pEvent));
        update();
    }

    const int iPrevious = m_iSelGate;
    m_iSelGate = -1;
    if (m_bGatesEnable && m_dAbsStartTime >= 0.0 && m_dAbsStopTime > 0.0) {
        int k = 0;
        double dStart = 0.0, dStop = 0.0;
        for (const CGate &cGate : m_cGates) {
            if (!gateInView(cGate, dStart, dStop))
                continue;
            // Same truncation as the fill in plotSectionGrid, so the hover range follows the
            // painted gate. Where gates overlap, the first in the list wins.
            const int xStart = cBand.leftBorder() + PlotPixel::truncated(dStart * cBand.usefulWidth());
            const int xStop = cBand.leftBorder() + PlotPixel::truncated(dStop * cBand.usefulWidth());
            if (xStart <= x && x <= xStop) {
                m_iSelGate = k;
                break;
            }
            ++k;
        }
    }
    // Gate hover alters the picture only when the selection changes, so plain moves cause no
    // repaint.
    if (m_iSelGate != iPrevious)
        update();
}

void CWidgetIQTrace::wheelEvent(QWheelEvent *pEvent)
{
    if (pEvent->angleDelta().y() > 0)
        emit zoom_in();
    else
        emit zoom_out();
    pEvent->accept();
}

void CWidgetIQTrace::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_bZoomCsr)
        m_pContextMenu->popup(pEvent->globalPos());
}
