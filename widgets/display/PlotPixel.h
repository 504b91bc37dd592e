#pragma once

#include <cmath>

// Pixel positions of the painted plots. A value is clamped to a range that
// QPainter handles before it is cast, so that huge or infinite values land
// far off the plot instead of overflowing; NaN lands off the plot too.
namespace PlotPixel {

constexpr double c_dLimit = 16777216.0; // 2^24: exact in float and int

// Truncation toward zero of the clamped value.
inline int truncated(double dValue)
{
    // Selects rather than branches, so that loops over many values vectorise;
    // a NaN fails the first comparison.
    const double dAbove = dValue >= -c_dLimit ? dValue : -c_dLimit;
    return static_cast<int>(dAbove <= c_dLimit ? dAbove : c_dLimit);
}

// Add 0.5 and truncate: the plots' rounding of a scaled value to a pixel.
inline int rounded(double dValue)
{
    return truncated(dValue + 0.5);
}

} // namespace PlotPixel
