#pragma once

#include <QString>

// A status code of a driver or VISA call as log lines write it: "0x" and the
// 32 bits in eight upper-case hexadecimal digits ("0xBFFF0011").
QString statusText(qint32 iStatus);
