#pragma once

#include <QString>

// Style-sheet texts built from the current colours and the screen.
//
// Sizes are written for 96 dots per inch and scaled by the screen scaling
// factor; every call builds its text anew, nothing is cached. GUI thread only.
class CStyleSheetRepository
{
public:
    CStyleSheetRepository() = default;
    ~CStyleSheetRepository() = default;

    // The first screen's logical dots per inch divided by 96; 1.0 without a screen.
    static double getScreenScalingFactor();
    // iSize (pixels at 96 dots per inch) scaled for the screen, rounded half up.
    static int rescale(int iSize);

    // Makes getScreenScalingFactor() return dFactor instead of the screen's
    // value until clearScreenScalingOverride(). For tests, whose platforms
    // report whatever resolution they like.
    static void setScreenScalingOverride(double dFactor);
    static void clearScreenScalingOverride();

    // One rule for the numeric readout panels: a flat fill or a diagonal gradient.
    static QString createLCDStylesheet(const QString& sSelector, bool bFlat);
    static QString createToolbarStylesheet();
    static QString createHeaderStylesheet();
    static QString createButtonStylesheet();
    // The application-wide sheet; it draws with the images of the resource
    // collection "QtRepositories_images", which this call makes available.
    static QString createAppStylesheet();
};
