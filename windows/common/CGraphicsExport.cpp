/*
 * Brings a plot image to the clipboard or into a PNG file, and a report page to the printer.
 * saveImage() chains the folder choice and the search for an unused name, so that files saved
 * earlier are kept. print() sets up the printer, asks the user, and only then builds and paints
 * the page.
 */
#include "CGraphicsExport.h"

#include "CPrintDialogs.h"
#include "CWindowReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QStandardPaths>

QSize CGraphicsExport::imageSize(bool bCustomSize, int iWidth, int iHeight)
{
    if (bCustomSize && iWidth > 0 && iHeight > 0)
        return QSize(iWidth, iHeight);
    return QSize(800, 600);
}

void CGraphicsExport::copyToClipboard(const QImage& cImage)
{
    auto* pData = new QMimeData;
    pData->setImageData(cImage);
    // The clipboard takes ownership of pData, so it is not deleted here.
    QApplication::clipboard()->setMimeData(pData, QClipboard::Clipboard);
}

QString CGraphicsExport::imageFolder()
{
    QString sFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir())
        sFolder = QDir::homePath();
    if (!sFolder.endsWith(QLatin1Char('/')))
        sFolder += QLatin1Char('/');
    return sFolder;
}

QString CGraphicsExport::freeImageName(const QString& sFolder)
{
    const QString sStem = sFolder + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    QString sFile = sStem + QStringLiteral(".png");
    // Numbering starts at 2, since the plain name counts as the first: with the plain name and _2
    // taken, _3 is returned.
    for (int i = 2; QFileInfo::exists(sFile); ++i)
        sFile = sStem + QStringLiteral("_%1.png").arg(i);
    return sFile;
}

QString CGraphicsExport::saveImage(const QImage& cImage)
{
    const QString sFile = freeImageName(imageFolder());
    return cImage.save(sFile, "PNG", 100) ? sFile : QString();
}

bool CGraphicsExport::print(QWidget* pParent, const std::function<CWindowReport()>& fnPage)
{
    QPrinter cPrinter(QPrinter::HighResolution);
    cPrinter.setPageOrientation(QPageLayout::Portrait);
    cPrinter.setCreator(QStringLiteral("V&K Lumetra"));
    cPrinter.setResolution(300);
    cPrinter.setColorMode(QPrinter::Color);
    if (!CPrintDialogs::exec(&cPrinter, pParent))
        return false;
    const CWindowReport cPage = fnPage();
    QPainter cPainter;
    if (!cPainter.begin(&cPrinter))
        return false;
    const QRect cPagePx = cPrinter.pageRect(QPrinter::DevicePixel).toRect();
    const QSizeF cPageMm = cPrinter.pageRect(QPrinter::Millimeter).size();
    // The painter's origin is the corner of the printable area, so the target starts at 0, 0 and
    // takes only its size from the page rectangle.
    cPage.render(cPainter, QRect(0, 0, cPagePx.width(), cPagePx.height()), cPageMm);
    return cPainter.end();
}
