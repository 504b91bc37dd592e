#pragma once

#include <QDir>
#include <QImage>
#include <QWidget>

// Renders a widget offscreen into <build>/screenshots/<name>.png, so that a
// person can look at it after a test run. True when the picture was written
// and is not blank (it holds more than one colour).
inline bool saveScreenshot(QWidget* pWidget, const QString& sName)
{
    pWidget->ensurePolished();
    const QImage cImage = pWidget->grab().toImage();
    if (cImage.isNull() || !QDir().mkpath(QStringLiteral(LUMETRA_SCREENSHOT_DIR)))
        return false;
    if (!cImage.save(QStringLiteral(LUMETRA_SCREENSHOT_DIR) + "/" + sName + ".png"))
        return false;
    const QRgb uFirst = cImage.pixel(0, 0);
    for (int y = 0; y < cImage.height(); ++y) {
        for (int x = 0; x < cImage.width(); ++x) {
            if (cImage.pixel(x, y) != uFirst)
                return true;
        }
    }
    return false;
}
