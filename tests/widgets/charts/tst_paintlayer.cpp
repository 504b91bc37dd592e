#include "PaintLayer.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <random>

Q_DECLARE_METATYPE(QImage::Format)

namespace {

using Line = std::function<void(QPainter &, int, int, int, int, const QColor &)>;

// Noise of every shade and opacity, so that each blend shows its rounding.
QImage background(QImage::Format eFormat)
{
    QImage c(120, 90, eFormat);
    std::mt19937 cGen(7);
    std::uniform_int_distribution<int> cByte(0, 255);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x)
            c.setPixelColor(x, y, QColor(cByte(cGen), cByte(cGen), cByte(cGen), cByte(cGen)));
    }
    return c;
}

// A grid of rows and columns, crossing each other, given either way round,
// partly outside the image, unclipped and clipped, moved and not.
QImage grid(QImage::Format eFormat, const QColor &cColor, const Line &fnLine)
{
    QImage c = background(eFormat);
    QPainter p(&c);
    for (int i = 0; i < 2; ++i) {
        for (int x = -3; x < 130; x += 11)
            fnLine(p, x, 85, x, 4, cColor);
        for (int y = -2; y < 95; y += 9)
            fnLine(p, 2, y, 125, y, cColor);
        fnLine(p, 50, 30, 50, 30, cColor);
        p.setClipRect(QRect(17, 13, 60, 40));
        p.translate(3, 2);
    }
    return c;
}

} // namespace

class TestPaintLayer : public QObject
{
    Q_OBJECT

private slots:
    // The shortcut of a plain raster target blends the pixels a pen one
    // pixel wide blends, in every format and opacity.
    void axisLinesAsPenLines_data()
    {
        QTest::addColumn<QImage::Format>("eFormat");
        QTest::addColumn<QColor>("cColor");
        const QList<QColor> cColors{QColor(200, 180, 40), QColor(200, 180, 40, 100), QColor(17, 250, 3, 1),
                                    QColor(255, 255, 255, 254), QColor(90, 60, 200, 0)};
        for (QImage::Format eFormat :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
            for (const QColor &cColor : cColors) {
                QTest::addRow("format %d, %s", int(eFormat), qPrintable(cColor.name(QColor::HexArgb)))
                    << eFormat << cColor;
            }
        }
    }
    void axisLinesAsPenLines()
    {
        QFETCH(QImage::Format, eFormat);
        QFETCH(QColor, cColor);
        const QImage cPen = grid(eFormat, cColor, [](QPainter &p, int x1, int y1, int x2, int y2, const QColor &c) {
            p.setPen(QPen(c, 1));
            p.drawLine(x1, y1, x2, y2);
        });
        QCOMPARE(grid(eFormat, cColor, PaintLayer::drawAxisLine), cPen);
    }
};

QTEST_MAIN(TestPaintLayer)
#include "tst_paintlayer.moc"
