#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class CWidgetBase;

// The images that the windows export of their charts: for the clipboard, for
// an image file on the desktop and for the printouts. GUI thread only.
namespace ChartExport {

// iWidth x iHeight with the custom size switched on, else 800 x 600.
QSize imageSize(bool bCustomSize, int iWidth, int iHeight);

// Paints the chart through fnPaint into a pixmap of cSize (the rectangle
// (0, 0) to (width - 1, height - 1)), in its print colours when bPrintColors;
// the chart returns to its screen colours and is repainted. A null pixmap
// for a size that cannot be made (an empty one leaves the chart untouched).
QPixmap render(CWidgetBase& cChart, const std::function<void(QPainter&, QRect&)>& fnPaint, bool bPrintColors,
               const QSize& cSize);

// The same for any chart with PaintToObj(QPainter&, QRect&).
template <typename TChart>
QPixmap render(TChart& cChart, bool bPrintColors, const QSize& cSize)
{
    return render(cChart, [&cChart](QPainter& cPainter, QRect& cRect) { cChart.PaintToObj(cPainter, cRect); },
                  bPrintColors, cSize);
}

// Puts the image on the system clipboard as image data.
void copyToClipboard(const QImage& cImage);

// Saves the image as "<desktop folder>/yyMMdd.png" (the home folder without a
// desktop folder), quality 100; the day's earlier image is overwritten. sFile
// receives the name. False when the file cannot be written.
bool saveToDesktop(const QImage& cImage, QString& sFile);

} // namespace ChartExport
