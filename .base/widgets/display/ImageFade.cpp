/*
 * Converts each pixel to HSV, scales one component and writes the pixel back in place.
 */
#include "ImageFade.h"

#include <QColor>
#include <QImage>

#include <algorithm>

void fadeImage(QImage& cImage, EImageFade eChannel, double dAmount)
{
    // The loop reads each scan line as QRgb, which takes 32 bits per pixel.
    if (cImage.isNull() || cImage.depth() != 32)
        return;
    const double dKeep = 1.0 - std::clamp(dAmount, 0.0, 1.0);
    for (int y = 0; y < cImage.height(); ++y) {
        QRgb* pLine = reinterpret_cast<QRgb*>(cImage.scanLine(y));
        for (int x = 0; x < cImage.width(); ++x) {
            int iH, iS, iV, iA;
            QColor::fromRgba(pLine[x]).getHsv(&iH, &iS, &iV, &iA);
            if (eChannel == EImageFade::Saturation)
                iS = int(iS * dKeep + 0.5);
            else
                iA = int(iA * dKeep);
            // Grey pixels have hue -1, which fromHsv accepts.
            pLine[x] = QColor::fromHsv(iH, iS, iV, iA).rgba();
        }
    }
}
