/*
 * Draws one reading box through the chart and works out where the next belongs, so a caller builds
 * a row by passing each returned x into the next call.
 */
#include "ChartBoxes.h"

#include "CWidgetBase.h"

namespace {

const int c_iBoxWidth = 150;
const int c_iBoxPitch = 160;

// The limit is inclusive: with a limit of 310 a box at 160 fits, and the next x, 320, does not.
bool fits(int iX, int iRightLimit)
{
    return iX + c_iBoxWidth <= iRightLimit;
}

} // namespace

int drawChartBox(const CWidgetBase &cChart, QPainter &cPainter, int iTop, int iX, const QString &sTitle,
                 const QString &sRow1, const QString &sRow2, const QString &sRow3, int iRightLimit)
{
    cChart.drawBox(cPainter, iTop, iX, sTitle, sRow1, sRow2, sRow3, iRightLimit);
    return fits(iX, iRightLimit) ? iX + c_iBoxPitch : iX;
}

int drawChartBoxJumbo(const CWidgetBase &cChart, QPainter &cPainter, int iTop, int iX, const QString &sTitle,
                      const QString &sValue, int iRightLimit)
{
    cChart.drawBoxJumbo(cPainter, iTop, iX, sTitle, sValue, iRightLimit);
    return fits(iX, iRightLimit) ? iX + c_iBoxPitch : iX;
}
