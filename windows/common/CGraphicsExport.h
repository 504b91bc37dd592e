#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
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

    // The plot painted into an image of that size, in its print colours when
    // bPrintColours is set; the plot returns to its screen colours after.
    template <class TPlot>
    static QImage plotImage(TPlot& cPlot, bool bPrintColours, const QSize& cSize)
    {
        if (bPrintColours)
            cPlot.SetHardcopyColors(true);
        cPlot.update();
        QPixmap cPixmap(cSize);
        cPixmap.fill(Qt::white);
        {
            QPainter cPainter(&cPixmap);
            QRect cRect(0, 0, cSize.width() - 1, cSize.height() - 1);
            cPlot.PaintToObj(cPainter, cRect);
        }
        if (bPrintColours)
            cPlot.SetHardcopyColors(false);
        cPlot.update();
        return cPixmap.toImage();
    }

    static void copyToClipboard(const QImage& cImage);
    // The desktop folder when it exists, else the home folder, ending in "/".
    static QString imageFolder();
    // "yyMMdd.png" of today in the folder, or "yyMMdd_2.png", "_3"... when taken.
    static QString freeImageName(const QString& sFolder);
    // Saves into freeImageName(imageFolder()); the file name, or empty on failure.
    static QString saveImage(const QImage& cImage);

    // Asks the print dialog and prints the page that fnPage builds once the
    // dialog was accepted, at 300 dpi; false when it was cancelled.
    static bool print(QWidget* pParent, const std::function<CWindowReport()>& fnPage);

private:
    CGraphicsExport() = delete;
};
