#pragma once

#include <cstddef>
#include <cstring>

namespace zrmlib {

// Copies at most iRoom - 1 characters of pszSource and terminates them inside the
// target; nothing happens without a target or without room.
inline void copyText(char* pszTarget, const char* pszSource, size_t iRoom)
{
    if (!pszTarget || iRoom == 0)
        return;
    const size_t iLength = strnlen(pszSource, iRoom - 1);
    memcpy(pszTarget, pszSource, iLength);
    pszTarget[iLength] = '\0';
}

} // namespace zrmlib
