#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QPainter;

// The nixie-tube readout of a number: a black frame holding a sign lamp and a
// row of tubes, and the unit to the right of it, drawn from the tube images
// ":/Nixie/N_*.png". Shared by the power readout and the value gauge.
class CNixieRow
{
public:
    // The tube image names ("0" to "9", "BLANK", "DOT_R") for a number text:
    // white space simplified, every minus sign ("-" or U+2212) removed and
    // blanks put in front up to eight characters. Characters that have no
    // tube are left out. pbNegative receives whether the text reads as a
    // negative number; a text that is no number counts as not negative.
    static QStringList tubeNames(const QString &sNumber, bool *pbNegative);

    // Draws the row into a widget area of iWidth x iHeight pixels at the
    // painter's origin. An area under 2 pixels high draws nothing.
    static void paint(QPainter &cPainter, int iWidth, int iHeight, const QString &sNumber,
                      const QString &sUnit, const QColor &cFrameColor, const QColor &cTextColor);
};
