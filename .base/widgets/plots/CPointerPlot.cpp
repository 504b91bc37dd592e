/*
 * Keeps the last pointer position and whether the left button is held, and requests a repaint when
 * a press, a release or a drag changes what a reading would show. Mouse tracking keeps the
 * position current even with no button down.
 */
#include "CPointerPlot.h"

#include <QMouseEvent>

CPointerPlot::CPointerPlot(QWidget *pParent, Qt::WindowFlags eFlags) : CWidgetBase(pParent, eFlags), m_bLeftButton(false)
{
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
}

void CPointerPlot::mousePressEvent(QMouseEvent *pEvent)
{
    // Pressing another button clears the flag, even while the left one is still down.
    m_bLeftButton = pEvent->button() == Qt::LeftButton;
    m_cMousePos = pEvent->localPos().toPoint();
    update();
}

void CPointerPlot::mouseReleaseEvent(QMouseEvent *)
{
    m_bLeftButton = false;
    update();
}

void CPointerPlot::mouseMoveEvent(QMouseEvent *pEvent)
{
    m_cMousePos = pEvent->localPos().toPoint();
    if (m_bLeftButton)
        update();
}

void CPointerPlot::wheelEvent(QWheelEvent *pEvent)
{
    pEvent->ignore();
}

void CPointerPlot::keyPressEvent(QKeyEvent *pEvent)
{
    QWidget::keyPressEvent(pEvent);
}

void CPointerPlot::keyReleaseEvent(QKeyEvent *pEvent)
{
    QWidget::keyPressEvent(pEvent);
}

void CPointerPlot::focusInEvent(QFocusEvent *pEvent)
{
    QWidget::focusInEvent(pEvent);
}

QColor CPointerPlot::paintColor(CColorRepository::ColorId eId)
{
    return CColorRepository().GetColor(eId, true);
}

void CPointerPlot::hideEvent(QHideEvent *)
{
}
