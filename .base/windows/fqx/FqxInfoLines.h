#pragma once

#include "CFqxSettings.h"

#include <QStringList>

// The info lines ("label|value") of the frequency-selective windows from the
// sensor state read back with a result: attenuation, resolution filter
// bandwidth (with the filter's name when asked) and, while frequency
// tracking is on, the tracked frequency.
namespace FqxInfoLines {

QStringList lines(const CFqxMeasData& cState, bool bFilterName);

} // namespace FqxInfoLines
