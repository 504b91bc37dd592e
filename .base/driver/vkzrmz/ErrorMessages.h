#pragma once

#include <QtGlobal>

// The driver's own text of a status code, or null when the code is not one of
// the driver's.
const char* DriverErrorText(qint32 iCode);
