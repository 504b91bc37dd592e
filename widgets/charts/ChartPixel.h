#pragma once

#include <cmath>

// A chart value in pixels: plus 0.5, truncated toward zero. The value is
// clamped to +-2^24 first, so that any double (a project file can hold one)
// gives a position far off the plot instead of an undefined conversion; NaN
// gives the far negative position.
inline int chartPixel(double dValue)
{
    constexpr double c_dLimit = 16777216.0;
    if (std::isnan(dValue))
        return -int(c_dLimit);
    const double dRounded = dValue + 0.5;
    if (dRounded <= -c_dLimit)
        return -int(c_dLimit);
    if (dRounded >= c_dLimit)
        return int(c_dLimit);
    return int(dRounded);
}
