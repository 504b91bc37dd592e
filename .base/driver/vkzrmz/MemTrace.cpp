/*
 * Keeps a fixed-size trace in one heap object that exists only while the trace is open; appending
 * and reading do nothing useful without it.
 */
#include "MemTrace.h"

#include "CClock.h"
#include "StringHelpers.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr int s_iLineCount = 200;
constexpr int s_iLineSize = 256;
constexpr int s_iMessageSize = 200;

struct CMemTrace
{
    char cLines[s_iLineCount][s_iLineSize] = {};
    const char* pTable[s_iLineCount + 1] = {};
    int iWritten = 0;

    // The table points into this object's own lines, so a copied object would still refer to the
    // original's text. The extra last entry stays null and ends the list.
    CMemTrace()
    {
        for (int i = 0; i < s_iLineCount; ++i)
            pTable[i] = cLines[i];
    }
};

CMemTrace* s_pMemTrace = nullptr;

} // namespace

void OpenMemTrace()
{
    CloseMemTrace();
    s_pMemTrace = new CMemTrace;
}

void CloseMemTrace()
{
    delete s_pMemTrace;
    s_pMemTrace = nullptr;
}

void TraceMem(const char* pszFormat, ...)
{
    if (!s_pMemTrace || s_pMemTrace->iWritten >= s_iLineCount)
        return;
    char szMessage[s_iMessageSize];
    va_list cArgs;
    va_start(cArgs, pszFormat);
    C_vsnprintf(szMessage, sizeof(szMessage), pszFormat, cArgs);
    va_end(cArgs);
    // A line fits uncut: at most 20 characters of number, 3 of separator and 199 of message make
    // 222 of the 256 bytes.
    std::snprintf(s_pMemTrace->cLines[s_pMemTrace->iWritten++], s_iLineSize, "%ld\t: %s",
                  long(CClock::nowNs()), szMessage);
}

const char* const* GetMemTrace()
{
    return s_pMemTrace ? s_pMemTrace->pTable : nullptr;
}

void trace_log(const char* pszFormat, ...)
{
    Q_UNUSED(pszFormat);
}
