#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

// Renders a widget offscreen onto a plain background into
// <build>/screenshots/<name>.png, so that a person can look at it after a
// test run. Returns an empty text when the picture was saved and shows more
// than the background, else what went wrong.
inline QString saveScreenshot(QWidget &cWidget, const QString &sName, const QColor &cBackground = QColor(16, 24, 32))
{
    QImage cImage(cWidget.size(), QImage::Format_ARGB32);
    cImage.fill(cBackground);
    {
        QPainter cPainter(&cImage);
        cWidget.render(&cPainter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    const QString sDir = QStringLiteral(LUMETRA_SCREENSHOT_DIR);
    if (!QDir().mkpath(sDir))
        return QStringLiteral("cannot create the folder %1").arg(sDir);
    const QString sFile = sDir + QLatin1Char('/') + sName + QStringLiteral(".png");
    if (!cImage.save(sFile))
        return QStringLiteral("cannot write %1").arg(sFile);
    const QRgb uBackground = cBackground.rgba();
    for (int y = 0; y < cImage.height(); ++y) {
        const QRgb *puLine = reinterpret_cast<const QRgb *>(cImage.constScanLine(y));
        for (int x = 0; x < cImage.width(); ++x) {
            if (puLine[x] != uBackground)
                return QString();
        }
    }
    return QStringLiteral("%1 (%2 x %3) is blank").arg(sFile).arg(cImage.width()).arg(cImage.height());
}
