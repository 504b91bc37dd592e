#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QWidget;
struct CWindowReport;

// Graphics of a window's plot for the clipboard, an image file and the
// printed report.
class CGraphicsExport
{
public:
    // 800 x 600 unless the custom size is on.
    static QSize imageSize(bool bCustomSize, int iWidth, int iHeight);

    // A pixmap of cSize filled with cBackground, into whose whole rectangle
    // (0, 0) to (width - 1, height - 1) fnPaint paints, as an image.
    static QImage paintedImage(const QSize& cSize, const QColor& cBackground,
                               const std::function<void(QPainter&, QRect&)>& fnPaint);

    // The plot painted into an image of that size, in its print colours when
    // bPrintColours is set; the plot returns to its screen colours after.
    template <class TPlot>
    static QImage plotImage(TPlot& cPlot, bool bPrintColours, const QSize& cSize)
    {
        if (bPrintColours)
            cPlot.SetHardcopyColors(true);
        cPlot.update();
        const QImage cImage = paintedImage(cSize, Qt::white,
                                           [&cPlot](QPainter& cPainter, QRect& cRect) { cPlot.PaintToObj(cPainter, cRect); });
        if (bPrintColours)
            cPlot.SetHardcopyColors(false);
        cPlot.update();
        return cImage;
    }

    static void copyToClipboard(const QImage& cImage);
    // The desktop folder when it exists, else the home folder, ending in "/".
    static QString imageFolder();
    // The current local time in sPattern (today's "yyMMdd" by default) and
    // ".png", in the folder; "_2", "_3"... before ".png" while that is taken.
    static QString freeImageName(const QString& sFolder, const QString& sPattern = QStringLiteral("yyMMdd"));
    // Saves into freeImageName(imageFolder(), sPattern) in "PNG" at quality
    // 100; the file name, or empty on failure.
    static QString saveImage(const QImage& cImage, const QString& sPattern = QStringLiteral("yyMMdd"));

    // Asks the print dialog and prints the page that fnPage builds once the
    // dialog was accepted, at 300 dpi; false when it was cancelled.
    static bool print(QWidget* pParent, const std::function<CWindowReport()>& fnPage);
    // The same for a page that fnPage paints itself, given the painter, the
    // printable area in device pixels (origin 0, 0) and its size in mm.
    static bool printPage(QWidget* pParent,
                          const std::function<void(QPainter&, const QRect&, const QSizeF&)>& fnPage);

private:
    CGraphicsExport() = delete;
};
