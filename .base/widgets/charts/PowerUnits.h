#pragma once

#include <cmath>

// Conversions between the chart's two level units.
namespace PowerUnits {

inline double dbmToWatt(double dDbm)
{
    return std::pow(10.0, dDbm / 10.0) / 1000.0;
}

inline double wattToDbm(double dWatt)
{
    return 10.0 * std::log10(dWatt) + 30.0;
}

} // namespace PowerUnits
