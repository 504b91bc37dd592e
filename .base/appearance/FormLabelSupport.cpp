/*
 * Draws the designer-mode marking of the form labels; it must run inside the widget's paintEvent,
 * where a QPainter may open on it.
 */
#include "FormLabelSupport.h"

#include <QPainter>
#include <QWidget>

void paintDesignerOverlay(QWidget* pWidget, const QColor& cPen, const QString& sText, Qt::Alignment eAlignment)
{
    const int iWidth = pWidget->width();
    const int iHeight = pWidget->height();
    QPainter cPainter(pWidget);
    cPainter.setPen(QPen(cPen, 1, Qt::SolidLine));
    // The outline reaches one pixel past the given size, hence the - 1.
    cPainter.drawRect(0, 0, iWidth - 1, iHeight - 1);
    cPainter.drawText(QRect(0, 0, iWidth, iHeight), int(eAlignment), sText);
}
