#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

// Saves an image into <build>/screenshots/<name>.png (beside the folder of
// the test programs), so that a person can look at it after a test run.
// Returns an empty text when the picture was saved and shows more than the
// colour cBlank, else what went wrong.
inline QString saveScreenshot(const QImage &cImage, const QString &sName, const QColor &cBlank)
{
    if (cImage.isNull())
        return QStringLiteral("%1: no image").arg(sName);
    const QString sDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots"));
    if (!QDir().mkpath(sDir))
        return QStringLiteral("cannot create the folder %1").arg(sDir);
    const QString sFile = sDir + QLatin1Char('/') + sName + QStringLiteral(".png");
    if (!cImage.save(sFile))
        return QStringLiteral("cannot write %1").arg(sFile);
    const QImage cArgb = cImage.convertToFormat(QImage::Format_ARGB32);
    const QRgb uBlank = cBlank.rgba();
    for (int y = 0; y < cArgb.height(); ++y) {
        const QRgb *puLine = reinterpret_cast<const QRgb *>(cArgb.constScanLine(y));
        for (int x = 0; x < cArgb.width(); ++x) {
            if (puLine[x] != uBlank)
                return QString();
        }
    }
    return QStringLiteral("%1 (%2 x %3) is blank").arg(sFile).arg(cArgb.width()).arg(cArgb.height());
}

// An image that a test painted itself: blank when it holds one colour only.
inline QString saveScreenshot(const QImage &cImage, const QString &sName)
{
    return saveScreenshot(cImage, sName, cImage.isNull() ? QColor() : QColor::fromRgba(cImage.pixel(0, 0)));
}

// A widget rendered offscreen onto a plain background.
inline QString saveScreenshot(QWidget &cWidget, const QString &sName, const QColor &cBackground = QColor(16, 24, 32))
{
    QImage cImage(cWidget.size(), QImage::Format_ARGB32);
    cImage.fill(cBackground);
    {
        QPainter cPainter(&cImage);
        cWidget.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return saveScreenshot(cImage, sName, cBackground);
}
