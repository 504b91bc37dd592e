/*
 * Formats a message into a fixed buffer and prints it to stderr with the place it came from, the
 * file shown without its directories.
 */
#include "printmsg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zrmlib {

void printmsg(const char* pszFile, const char* pszFunction, int iLine, const char* pszFormat, ...)
{
    char szMessage[4096];
    va_list cArgs;
    va_start(cArgs, pszFormat);
    const int iLength = vsnprintf(szMessage, sizeof(szMessage), pszFormat, cArgs);
    va_end(cArgs);
    // vsnprintf answers the full length even when it cut the text: 5000 characters are shown as
    // 4095, and a negative result as none.
    const int iShown = iLength < 0 ? 0 : (iLength < int(sizeof(szMessage)) ? iLength : int(sizeof(szMessage)) - 1);
    const char* pszBase = strrchr(pszFile, '/');
    fprintf(stderr, "Aborted in %s (%s:%d):\n %.*s\n", pszBase ? pszBase + 1 : pszFile, pszFunction, iLine,
            iShown, szMessage);
}

} // namespace zrmlib
