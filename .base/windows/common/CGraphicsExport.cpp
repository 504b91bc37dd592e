#include "CGraphicsExport.h"

#include "CPrintDialogs.h"
#include "CWindowReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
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

QImage CGraphicsExport::paintedImage(const QSize& cSize, const QColor& cBackground,
                                     const std::function<void(QPainter&, QRect&)>& fnPaint)
{
    QPixmap cPixmap(cSize);
    cPixmap.fill(cBackground);
    {
        QPainter cPainter(&cPixmap);
        QRect cRect(0, 0, cSize.width() - 1, cSize.height() - 1);
        fnPaint(cPainter, cRect);
    }
    return cPixmap.toImage();
}

void CGraphicsExport::copyToClipboard(const QImage& cImage)
{
    auto* pData = new QMimeData;
    pData->setImageData(cImage);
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

QString CGraphicsExport::freeImageName(const QString& sFolder, const QString& sPattern)
{
    const QString sStem = sFolder + QDateTime::currentDateTime().toString(sPattern);
    QString sFile = sStem + QStringLiteral(".png");
    for (int i = 2; QFileInfo::exists(sFile); ++i)
        sFile = sStem + QStringLiteral("_%1.png").arg(i);
    return sFile;
}

QString CGraphicsExport::saveImage(const QImage& cImage, const QString& sPattern)
{
    const QString sFile = freeImageName(imageFolder(), sPattern);
    return cImage.save(sFile, "PNG", 100) ? sFile : QString();
}

bool CGraphicsExport::print(QWidget* pParent, const std::function<CWindowReport()>& fnPage)
{
    return printPage(pParent, [&fnPage](QPainter& cPainter, const QRect& cPagePx, const QSizeF& cPageMm) {
        fnPage().render(cPainter, cPagePx, cPageMm);
    });
}

bool CGraphicsExport::printPage(QWidget* pParent,
                                const std::function<void(QPainter&, const QRect&, const QSizeF&)>& fnPage)
{
    QPrinter cPrinter(QPrinter::HighResolution);
    cPrinter.setPageOrientation(QPageLayout::Portrait);
    cPrinter.setCreator(QStringLiteral("V&K Lumetra"));
    cPrinter.setResolution(300);
    cPrinter.setColorMode(QPrinter::Color);
    if (!CPrintDialogs::exec(&cPrinter, pParent))
        return false;
    QPainter cPainter;
    if (!cPainter.begin(&cPrinter))
        return false;
    const QRect cPagePx = cPrinter.pageRect(QPrinter::DevicePixel).toRect();
    const QSizeF cPageMm = cPrinter.pageRect(QPrinter::Millimeter).size();
    fnPage(cPainter, QRect(0, 0, cPagePx.width(), cPagePx.height()), cPageMm);
    return cPainter.end();
}
