#pragma once

#include "CWidgetBase.h"

#include <QPoint>

// The input handling that the spectrum view and the constellation plot
// share: the pointer position and the left button drive their readings; the
// wheel and the keys pass on to the parent.
class CPointerPlot : public CWidgetBase
{
    Q_OBJECT

public:
    explicit CPointerPlot(QWidget *pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    // Repaints only while the left button is held.
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void wheelEvent(QWheelEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    void focusInEvent(QFocusEvent *pEvent) override;
    void hideEvent(QHideEvent *pEvent) override;

    // A screen colour of the active colour set, brightness and contrast applied.
    static QColor paintColor(CColorRepository::ColorId eId);

    QPoint m_cMousePos; // widget coordinates, rounded
    bool m_bLeftButton;
};
