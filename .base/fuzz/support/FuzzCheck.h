#pragma once

#include <cstdio>
#include <cstdlib>

// Ends the run on a property of the code under fuzzing that does not hold, so
// that libFuzzer keeps the input; pszWhat, when given, names the property.
inline void check(bool bOk, const char* pszWhat = nullptr)
{
    if (bOk)
        return;
    if (pszWhat)
        std::fprintf(stderr, "check failed: %s\n", pszWhat);
    std::abort();
}
