#pragma once

#include "RecordingDevice.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

// The plot painted through PaintToObj onto cDevice, into cRect or at the
// origin at the plot's own size.
template <typename TPlot>
void paintInto(TPlot &cPlot, QPaintDevice &cDevice, const QRect &cRect = QRect())
{
    QPainter cPainter(&cDevice);
    QRect r = cRect.isNull() ? QRect(0, 0, cPlot.width(), cPlot.height()) : cRect;
    cPlot.PaintToObj(cPainter, r);
}

// A plot painted through PaintToObj into a recording device 200 px larger
// than the plot, into cRect or at the origin at the plot's own size.
template <typename TPlot>
struct CRecordedPaint
{
    CRecordingDevice cDevice;
    explicit CRecordedPaint(TPlot &cPlot, const QRect &cRect = QRect())
        : cDevice(cPlot.width() + 200, cPlot.height() + 200)
    {
        paintInto(cPlot, cDevice, cRect);
    }
    QStringList texts() const
    {
        QStringList c;
        for (const CRecordingDevice::CText &t : cDevice.texts())
            c << t.sText.trimmed();
        return c;
    }
};

// The whole plot painted through PaintToObj into an image of its own size,
// filled with cFill first.
template <typename TPlot>
QImage paintPlot(TPlot &cPlot, const QColor &cFill = Qt::black)
{
    QImage cImage(cPlot.size(), QImage::Format_ARGB32);
    cImage.fill(cFill);
    QPainter cPainter(&cImage);
    QRect cRect = cImage.rect();
    cPlot.PaintToObj(cPainter, cRect);
    return cImage;
}

// Painting the plot into a rectangle moved by (dx, dy) moves every text and
// line it draws by the same.
template <typename TPlot>
void verifyPaintMoves(TPlot &cPlot, int dx, int dy)
{
    const CRecordedPaint<TPlot> cAtOrigin(cPlot);
    const CRecordedPaint<TPlot> cShifted(cPlot, QRect(dx, dy, cPlot.width(), cPlot.height()));
    QCOMPARE(cShifted.cDevice.texts().size(), cAtOrigin.cDevice.texts().size());
    for (int i = 0; i < cAtOrigin.cDevice.texts().size(); ++i)
        QCOMPARE(cShifted.cDevice.texts()[i].cPos, cAtOrigin.cDevice.texts()[i].cPos + QPointF(dx, dy));
    QCOMPARE(cShifted.cDevice.lines().size(), cAtOrigin.cDevice.lines().size());
    for (int i = 0; i < cAtOrigin.cDevice.lines().size(); ++i)
        QCOMPARE(cShifted.cDevice.lines()[i].cLine, cAtOrigin.cDevice.lines()[i].cLine.translated(dx, dy));
}

// A pointer move as the window system delivers it, with the buttons held.
inline void moveTo(QWidget &cWidget, const QPoint &cPos, Qt::MouseButtons eButtons = Qt::NoButton)
{
    QMouseEvent cEvent(QEvent::MouseMove, QPointF(cPos), QPointF(cWidget.mapToGlobal(cPos)), Qt::NoButton, eButtons,
                       Qt::NoModifier);
    QApplication::sendEvent(&cWidget, &cEvent);
}
