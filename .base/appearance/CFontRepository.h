#pragma once

#include <QFont>

// Fonts for the painted widgets, sized by measuring so that text fits the
// space a chart or readout reserves for it. GUI thread only.
class CFontRepository
{
public:
    // Font roles; any other value, negative ones included, is the default role.
    enum FontId : int {
        FontLarge = 0,   // line height 22 px at 96 dots per inch
        FontMedium = 1,  // 15 px
        FontSmall = 2,   // 14 px
        FontFitBase = 3, // pixel size 48, unfitted: the base of GetMatchingFont
        FontDefault = 4  // 12 px
    };

    CFontRepository() = default;
    ~CFontRepository() = default;

    // The font of a role scaled for the screen; piLineHeight, when given,
    // receives its line height.
    static QFont GetFont(FontId eId, int* piLineHeight = nullptr);
    // The largest font whose line height is at most iHeight pixels; the
    // default font for heights outside 1 to 512.
    static QFont GetExactFont(int iHeight);
    // The largest exact font in which a row of iCount "M" fits iWidth x iHeight pixels.
    static QFont GetMatchingFont(int iCount, int iWidth, int iHeight);
};
