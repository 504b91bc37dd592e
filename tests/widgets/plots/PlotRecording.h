#pragma once

#include "RecordingDevice.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

// A plot painted through PaintToObj into a recording device 200 px larger
// than the plot, into cRect or at the origin at the plot's own size.
template <typename TPlot>
struct CRecordedPaint
{
    CRecordingDevice cDevice;
    explicit CRecordedPaint(TPlot &cPlot, const QRect &cRect = QRect())
        : cDevice(cPlot.width() + 200, cPlot.height() + 200)
    {
        QPainter cPainter(&cDevice);
        QRect r = cRect.isNull() ? QRect(0, 0, cPlot.width(), cPlot.height()) : cRect;
        cPlot.PaintToObj(cPainter, r);
    }
    QStringList texts() const
    {
        QStringList c;
        for (const CRecordingDevice::CText &t : cDevice.texts())
            c << t.sText.trimmed();
        return c;
    }
};

// A pointer move as the window system delivers it, with the buttons held.
inline void moveTo(QWidget &cWidget, const QPoint &cPos, Qt::MouseButtons eButtons = Qt::NoButton)
{
    QMouseEvent cEvent(QEvent::MouseMove, QPointF(cPos), QPointF(cWidget.mapToGlobal(cPos)), Qt::NoButton, eButtons,
                       Qt::NoModifier);
    QApplication::sendEvent(&cWidget, &cEvent);
}
