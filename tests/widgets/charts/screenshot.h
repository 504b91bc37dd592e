#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

// Renders a widget offscreen into <build>/screenshots/<name>.png. True when
// the file was written and the image is not blank (holds more than one colour).
inline bool saveScreenshot(QWidget &cWidget, const QString &sName)
{
    const QImage cImage = cWidget.grab().toImage();
    if (cImage.isNull())
        return false;
    const QString sDir = QStringLiteral(LUMETRA_SCREENSHOT_DIR);
    if (!QDir().mkpath(sDir) || !cImage.save(sDir + QLatin1Char('/') + sName + QStringLiteral(".png")))
        return false;
    const QRgb cFirst = cImage.pixel(0, 0);
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            if (cImage.pixel(x, y) != cFirst)
                return true;
        }
    }
    return false;
}
