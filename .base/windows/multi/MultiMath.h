#pragma once

#include <QString>

// The math channels of the multi-sensor windows: operations on the newest
// values x and y (W) of two operand tiles.
namespace MultiMath {

struct Result
{
    bool bValue = false; // false: no value, no unit and no feed
    double dValue = 0.0;
    QString sUnit;
};

// Operation iOp of the multi-channel window: 0 sum, 1 difference, 2 ratio,
// 3 reflection coefficient, 4 SWR (x forward, y reflected power); any other
// passes x. No value when an operand is NaN, a sum is not above 0, a
// difference is 0, the divisor is 0 or the reflection coefficient is 1 or more.
Result multiChannel(int iOp, double x, double y);
// The operation of the over-the-air window: 0 to 2 as above, any other passes x.
Result otaChannel(int iOp, double x, double y);

// The math tile's label of the multi-channel window, iA and iB counted from 1.
QString multiLabel(int iOp, int iA, int iB);
// The two labels of the over-the-air window's math tile, sensor and antenna
// counted from 1.
QString otaFirstLabel(int iOp, int iSensor, int iAntenna);
QString otaSecondLabel(int iOp, int iSensor, int iAntenna);

} // namespace MultiMath
