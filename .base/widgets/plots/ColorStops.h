#pragma once

#include <QColor>

#include <array>

// Five colour stops of a colour map, s0 to s4.
using ColorStops = std::array<QRgb, 5>;

// The colour at a position from 0 (s0) to 4 (s4): linear between the two
// neighbouring stops, each channel truncated; opaque. Positions outside 0..4
// are clamped, NaN counts as 0.
QRgb interpolateStops(const ColorStops &cStops, double dPosition);
