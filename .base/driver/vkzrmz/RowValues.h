#pragma once

#include <QtGlobal>

// Integers that several of the sensor's rows take.
// The switch rows (OFF|ON).
constexpr qint32 s_iOff = 0;
constexpr qint32 s_iOn = 1;
// The averaging's terminal control (SENS:AVER:TCON, SENS:TRAC:AVER:TCON): repeating.
constexpr qint32 s_iRepeating = 1;
