#pragma once

#include <QString>

class CWidgetBase;
class QPainter;

// Reading boxes of the charts' and plots' bottom band, 150 px wide on a 160 px pitch.
// Each draws the box through the chart's own (virtual) drawing operation at
// iX and returns the x for the next box: iX + 160 when the box fitted left of
// iRightLimit, else iX unchanged, so that no later box is drawn either.
int drawChartBox(const CWidgetBase &cChart, QPainter &cPainter, int iTop, int iX, const QString &sTitle,
                 const QString &sRow1, const QString &sRow2, const QString &sRow3, int iRightLimit);
int drawChartBoxJumbo(const CWidgetBase &cChart, QPainter &cPainter, int iTop, int iX, const QString &sTitle,
                      const QString &sValue, int iRightLimit);
