#pragma once

#include <cstddef>

// Classification of a legacy sensor's "*IDN" answer.

// True for the answers of the maker's sensor families that the driver knows.
bool IsKnownSensor(const char* pszIdentification);
// Writes the second comma-separated field (the sensor type), cut to
// iSize - 1 characters; empty when the answer has no first comma.
void SensorTypeOf(const char* pszIdentification, char* pszType, size_t iSize);
