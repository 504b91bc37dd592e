#include "PaintLayer.h"

#include <QPaintEngine>
#include <QRgba64>

#include <algorithm>

namespace
{
// The image that p's raster engine draws into, or null.
const QImage *rasterImage(const QPainter &p)
{
    QPaintEngine *pEngine = p.paintEngine();
    if (!pEngine || pEngine->type() != QPaintEngine::Raster || !pEngine->paintDevice()
        || pEngine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage *>(pEngine->paintDevice());
}

// Whether a premultiplied image drawn source-over onto cTarget blends each
// pixel as a fill in its colour does.
bool blendsImagesAsFills(const QImage &cTarget)
{
    return cTarget.format() == QImage::Format_RGB32 || cTarget.format() == QImage::Format_ARGB32_Premultiplied;
}

// Whether p draws straight into device pixels of a raster image, without
// scaling, with plain source-over blending at full opacity.
bool drawsStraight(const QPainter &p)
{
    return rasterImage(p) && p.deviceTransform().type() <= QTransform::TxTranslate
           && p.compositionMode() == QPainter::CompositionMode_SourceOver && p.opacity() == 1.0;
}
} // namespace

namespace PaintLayer
{
bool isPlainRaster(const QPainter &p)
{
    return drawsStraight(p) && !p.testRenderHint(QPainter::Antialiasing);
}

void drawAxisLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &cColor)
{
    if (isPlainRaster(p)) {
        const QRect cLine(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
        // A fill blends a column row by row; an image of the column is
        // blended in one go, in the premultiplied colour the fill uses.
        if (x1 == x2 && blendsImagesAsFills(*rasterImage(p))) {
            QImage cColumn(1, cLine.height(), QImage::Format_ARGB32_Premultiplied);
            cColumn.fill(qPremultiply(cColor.rgba64()).toArgb32());
            p.drawImage(cLine.topLeft(), cColumn);
            return;
        }
        p.fillRect(cLine, cColor);
        return;
    }
    p.setPen(QPen(cColor, 1));
    p.drawLine(x1, y1, x2, y2);
}
} // namespace PaintLayer

void CLayerCache::paint(QPainter &p, const QRect &cRect, const QByteArray &cKey,
                        const std::function<void(QPainter &)> &fnDraw)
{
    const QImage *pTarget = drawsStraight(p) ? rasterImage(p) : nullptr;
    if (!pTarget || !p.device() || cRect != QRect(0, 0, p.device()->width(), p.device()->height())) {
        fnDraw(p);
        return;
    }
    if (m_cImage.size() != cRect.size() || m_cImage.format() != pTarget->format() || m_cKey != cKey) {
        // Drawn in the target's format, so that blending and text come out as
        // they would on the target itself.
        m_cImage = QImage(cRect.size(), pTarget->format());
        m_cKey = cKey;
        ++m_iRedraws;
        QPainter cLayer(&m_cImage);
        cLayer.setRenderHints(p.renderHints());
        cLayer.setFont(p.font());
        cLayer.setPen(p.pen());
        cLayer.setBrush(p.brush());
        fnDraw(cLayer);
    }
    // The layer is opaque: a copy gives what blending would.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(cRect.topLeft(), m_cImage);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
