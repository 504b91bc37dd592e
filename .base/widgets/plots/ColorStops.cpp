/*
 * Blends the two neighbouring stops of a colour map channel by channel, after forcing the position
 * into the range of the array.
 */
#include "ColorStops.h"

#include <algorithm>
#include <cmath>

QRgb interpolateStops(const ColorStops &cStops, double dPosition)
{
    dPosition = std::isnan(dPosition) ? 0.0 : std::clamp(dPosition, 0.0, 4.0);
    const int k = static_cast<int>(dPosition);
    const double f = dPosition - k;
    const QRgb cLow = cStops[static_cast<size_t>(k)];
    // At position 4 the last stop is its own neighbour, so index 5 is never read.
    const QRgb cHigh = cStops[static_cast<size_t>(k < 4 ? k + 1 : k)];
    auto channel = [f](int iLow, int iHigh) { return static_cast<int>(iLow * (1.0 - f) + iHigh * f); };
    return qRgba(channel(qRed(cLow), qRed(cHigh)), channel(qGreen(cLow), qGreen(cHigh)),
                 channel(qBlue(cLow), qBlue(cHigh)), 255);
}
