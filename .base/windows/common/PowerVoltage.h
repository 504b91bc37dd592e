#pragma once

#include <cmath>

// The voltage across 50 ohms of a power in W, with the power's sign.
inline double voltageOf(double dWatt)
{
    return std::copysign(std::sqrt(std::fabs(dWatt) * 50.0), dWatt);
}
