/*
 * Picks fonts by the line height that QFontMetrics measures, since a pixel size alone does not
 * tell how tall a line gets. GetFont scales a role's height for the screen and, except for the
 * fitting base, hands it to GetExactFont, which searches downwards for a size that fits.
 * GetMatchingFont measures that base to turn a box into a height and ends in the same search.
 */
#include "CFontRepository.h"

#include "CStyleSheetRepository.h"

#include <QFontMetrics>

namespace {

void setBaseStyle(QFont& cFont)
{
    cFont.setStyleHint(QFont::SansSerif, QFont::PreferDefault);
    cFont.setStyle(QFont::StyleNormal);
}

QFont baseFont()
{
    QFont cFont;
    setBaseStyle(cFont);
    cFont.setKerning(false);
    return cFont;
}

} // namespace

QFont CFontRepository::GetFont(FontId eId, int* piLineHeight)
{
    const double dScale = CStyleSheetRepository::getScreenScalingFactor();
    QFont cFont;
    switch (eId) {
    case FontLarge:
        cFont = GetExactFont(int(22 * dScale));
        break;
    case FontMedium:
        cFont = GetExactFont(int(15 * dScale));
        break;
    case FontSmall:
        cFont = GetExactFont(int(14 * dScale));
        break;
    case FontFitBase:
        cFont = baseFont();
        cFont.setPixelSize(int(48 * dScale));
        break;
    default:
        cFont = GetExactFont(int(12 * dScale));
        break;
    }
    if (piLineHeight)
        *piLineHeight = QFontMetrics(cFont).height();
    return cFont;
}

QFont CFontRepository::GetExactFont(int iHeight)
{
    if (iHeight < 1 || iHeight > 512)
        return QFont();

    QFont cFont = baseFont();
    // The search starts about a tenth above the target: 12 gives int(13.7) = 13, and 1 gives 1.
    int iPixels = int(iHeight * 1.1 + 0.5);
    for (;;) {
        cFont.setPixelSize(iPixels);
        if (QFontMetrics(cFont).height() <= iHeight || iPixels == 1)
            break;
        --iPixels;
    }
    if (iPixels >= 11)
        cFont.setStyleStrategy(QFont::PreferAntialias);
    return cFont;
}

QFont CFontRepository::GetMatchingFont(int iCount, int iWidth, int iHeight)
{
    if (iCount < 1)
        return QFont();
    const QString sRow(iCount, QChar('M'));
    QFont cFont = GetFont(FontFitBase);
    setBaseStyle(cFont);

    const QFontMetrics cMetrics(cFont);
    const QRect cBounds = cMetrics.boundingRect(sRow);
    const double dRatio = cMetrics.height() / (double(cBounds.right() - cBounds.left() + 1) / iCount);
    const int iCharWidth = int(double(iWidth) / iCount);

    // With dRatio 1.25 and cells 10 wide, height 20 is cut to int(12.5) = 12, while height 10 is
    // kept. A cell width of 0 ends in the default font.
    const int iSize = dRatio > double(iHeight) / iCharWidth ? iHeight : int(dRatio * iCharWidth);
    return GetExactFont(iSize);
}
