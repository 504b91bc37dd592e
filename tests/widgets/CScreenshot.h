#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

// Pictures of the widgets under test for a person to look at after a run,
// in build/screenshots/<name>.png.
namespace Screenshot {

// True when the image holds more than one colour.
inline bool isPainted(const QImage &cImage)
{
    if (cImage.isNull())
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

// Saves the image; false when it is blank or cannot be written.
inline bool save(const QImage &cImage, const QString &sName)
{
    const QString sDir = QStringLiteral(LUMETRA_SCREENSHOT_DIR);
    return isPainted(cImage) && QDir().mkpath(sDir) && cImage.save(sDir + "/" + sName + ".png");
}

// The widget as it paints itself.
inline bool save(QWidget &cWidget, const QString &sName)
{
    return save(cWidget.grab().toImage(), sName);
}

} // namespace Screenshot
