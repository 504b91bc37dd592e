#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <functional>

// Painting shortcuts that give the pixels the plain QPainter calls give, on
// the targets where that holds.
namespace PaintLayer
{
// Whether p draws straight into device pixels of a raster image: no scaling,
// no antialiasing, plain source-over blending at full opacity.
bool isPlainRaster(const QPainter &p);

// A one-pixel line along a row (y1 == y2) or a column (x1 == x2), both ends
// included, in colour cColor. On a plain raster target it is filled as a
// rectangle, or a column drawn as an image of it, which blend the same pixels
// as a pen one pixel wide.
void drawAxisLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &cColor);
} // namespace PaintLayer

// An opaque picture of a paint rectangle kept between paints: it is redrawn
// when what it shows (its key) or its target's size or format changes, and
// copied to the target otherwise.
class CLayerCache
{
public:
    // Paints the layer of cRect to p: through the kept image where p is a
    // plain raster image of exactly cRect's size, else straight to p. fnDraw
    // draws the layer in p's coordinates and must cover cRect opaquely.
    void paint(QPainter &p, const QRect &cRect, const QByteArray &cKey, const std::function<void(QPainter &)> &fnDraw);

    // The number of times the image was redrawn.
    int redraws() const { return m_iRedraws; }

private:
    QImage m_cImage;
    QByteArray m_cKey;
    int m_iRedraws = 0;
};
