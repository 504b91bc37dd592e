#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

// A background that no widget paints, so that every painted pixel tells.
const QColor c_cBackground(3, 2, 1);

// The widget painted offscreen on that background.
inline QImage render(QWidget &cWidget)
{
    QImage cImage(cWidget.size(), QImage::Format_ARGB32);
    cImage.fill(c_cBackground);
    QPainter cPainter(&cImage);
    cWidget.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    return cImage;
}

// Tube k of a nixie row (k 0: the sign lamp) in a 440 x 100 picture, where
// the tubes are 36 x 66 pixels and the row begins at x 21.
inline QImage nixieCell(const QImage &cImage, int k)
{
    const int iTube = 36;
    return cImage.copy((440 - 9 * iTube) / 4 + k * iTube, 17, iTube, 66);
}
