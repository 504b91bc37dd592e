/*
 * Turns a chart into a picture and hands it on: render paints it into a pixmap, and the other two
 * functions take an image to the clipboard or to a file. They share no state. The chart passed to
 * render is switched and repainted around the painting.
 */
#include "ChartExport.h"

#include "CWidgetBase.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QMimeData>
#include <QStandardPaths>

namespace ChartExport {

QSize imageSize(bool bCustomSize, int iWidth, int iHeight)
{
    return bCustomSize ? QSize(iWidth, iHeight) : QSize(800, 600);
}

QPixmap render(CWidgetBase& cChart, const std::function<void(QPainter&, QRect&)>& fnPaint, bool bPrintColors,
               const QSize& cSize)
{
    if (cSize.isEmpty())
        return QPixmap();
    if (bPrintColors)
        cChart.SetHardcopyColors(true);
    cChart.update();
    QPixmap cPixmap(cSize);
    {
        // The inner block destroys the painter first, so painting on the pixmap has ended before
        // the colours switch back and the pixmap is returned.
        QPainter cPainter(&cPixmap);
        QRect cRect(QPoint(0, 0), QPoint(cSize.width() - 1, cSize.height() - 1));
        fnPaint(cPainter, cRect);
    }
    if (bPrintColors)
        cChart.SetHardcopyColors(false);
    cChart.update();
    return cPixmap;
}

void copyToClipboard(const QImage& cImage)
{
    // The clipboard takes ownership of the data object, so it is not deleted here.
    auto* pData = new QMimeData;
    pData->setImageData(cImage);
    QApplication::clipboard()->setMimeData(pData, QClipboard::Clipboard);
}

bool saveToDesktop(const QImage& cImage, QString& sFile)
{
    QString sFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (sFolder.isEmpty() || !QDir(sFolder).exists())
        sFolder = QDir::homePath();
    if (!sFolder.endsWith(QLatin1Char('/')))
        sFolder += QLatin1Char('/');
    // sFile is set before the save, so the caller can name the file even when the result is false.
    sFile = sFolder + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".png");
    return cImage.save(sFile, "PNG", 100);
}

} // namespace ChartExport
