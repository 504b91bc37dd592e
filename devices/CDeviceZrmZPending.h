#pragma once

#include "Tracer.h"

// Logs that an operation is declared but not built yet, at level Error, and
// returns false. pszOperation names it as "<Class>::<operation>".
inline bool notAvailableYet(const char* pszOperation)
{
    return Tracer::Error(QStringLiteral("%1 is not available yet.").arg(QLatin1String(pszOperation)));
}

// The failing code of the operations that answer with a result code.
constexpr int s_iNotAvailableCode = 1;
