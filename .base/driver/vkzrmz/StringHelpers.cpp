/*
 * Formats numbers, compares and searches texts by ASCII rules, and splits texts into tokens.
 * Tokenizer makes a state with its own copy of the text, GetNextToken cuts that copy at the
 * separators, HasMoreTokens tells whether text is left, and FinishTokenizer frees state and copy.
 * Tokens point into the copy, so they may be used only until FinishTokenizer is called.
 */
#include "StringHelpers.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

std::string upperCased(const char* pszText)
{
    std::string sText(pszText ? pszText : "");
    for (char& c : sText)
        c = asciiUpper(c);
    return sText;
}

int C_vsnprintf(char* pszBuffer, size_t iSize, const char* pszFormat, va_list cArgs)
{
    static const locale_t s_cCLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // uselocale switches the calling thread only, so other threads keep their locale; the previous
    // one has to be put back before returning.
    const locale_t cPrevious = uselocale(s_cCLocale);
    const int iResult = std::vsnprintf(pszBuffer, iSize, pszFormat, cArgs);
    uselocale(cPrevious);
    return iResult;
}

namespace {

int C_snprintf(char* pszBuffer, size_t iSize, const char* pszFormat, ...)
{
    va_list cArgs;
    va_start(cArgs, pszFormat);
    const int iResult = C_vsnprintf(pszBuffer, iSize, pszFormat, cArgs);
    va_end(cArgs);
    return iResult;
}

} // namespace

char* C_dblstr(double dValue, const char* pszFormat, char* pszBuffer, int iSize)
{
    // With no room even for a terminator the buffer stays untouched.
    if (iSize < 1)
        return pszBuffer;
    std::memset(pszBuffer, 0, size_t(iSize));
    C_snprintf(pszBuffer, size_t(iSize), pszFormat, dValue);
    // A comma that pszFormat itself contains becomes a point as well.
    for (char* p = pszBuffer; *p; ++p) {
        if (*p == ',')
            *p = '.';
    }
    return pszBuffer;
}

const char* stristr(const char* pszText, const char* pszPattern)
{
    if (!pszText || !pszPattern)
        return nullptr;
    for (const char* pStart = pszText;; ++pStart) {
        const char* pT = pStart;
        const char* pP = pszPattern;
        while (*pP && asciiUpper(*pT) == asciiUpper(*pP)) {
            ++pT;
            ++pP;
        }
        // Tested before the end of the text, so an empty pattern matches even in an empty text.
        // "cd" in "abCD" returns the place of "CD".
        if (!*pP)
            return pStart;
        if (!*pStart)
            return nullptr;
    }
}

int STRICMP(const char* pszA, const char* pszB)
{
    if (pszA == pszB)
        return 0;
    if (!pszA)
        return -1;
    if (!pszB)
        return 1;
    for (;; ++pszA, ++pszB) {
        // Compared as unsigned, bytes from 128 up sort after ASCII. Upper case also decides the
        // order of signs: "_" (95) sorts after "a", which counts as 65.
        const unsigned char cA = static_cast<unsigned char>(asciiUpper(*pszA));
        const unsigned char cB = static_cast<unsigned char>(asciiUpper(*pszB));
        if (cA != cB)
            return cA < cB ? -1 : 1;
        if (!cA)
            return 0;
    }
}

tag_strToken* Tokenizer(const char* pszText, char cSeparator)
{
    tag_strToken* pToken = new tag_strToken{};
    pToken->iSeparator = static_cast<unsigned char>(cSeparator);
    if (!pszText)
        return pToken;
    size_t iLength = std::strlen(pszText);
    // The length test keeps a single quote character from counting as both the opening and the
    // closing one.
    if (iLength >= 2 && pszText[0] == '"' && pszText[iLength - 1] == '"') {
        ++pszText;
        iLength -= 2;
    }
    pToken->iSize = iLength + 1;
    pToken->pCopy = new char[pToken->iSize];
    std::memcpy(pToken->pCopy, pszText, iLength);
    pToken->pCopy[iLength] = '\0';
    pToken->pPosition = pToken->pCopy;
    return pToken;
}

char* GetNextToken(tag_strToken* pToken)
{
    if (!pToken || !pToken->pCopy)
        return nullptr;
    char* pszResult = pToken->pPosition;
    char* pEnd = pToken->pCopy + pToken->iSize - 1;
    // Searching only the text, never its terminator, keeps the position inside the copy.
    char* pSeparator = static_cast<char*>(std::memchr(pszResult, pToken->iSeparator, size_t(pEnd - pszResult)));
    if (pSeparator) {
        *pSeparator = '\0';
        pToken->pPosition = pSeparator + 1;
    } else {
        // From here on the position rests on the terminator and further calls return an empty
        // text, not null, so loops must end on HasMoreTokens. "a,,b" gives "a", an empty token and
        // "b".
        pToken->pPosition = pEnd;
    }
    return pszResult;
}

bool HasMoreTokens(const tag_strToken* pToken)
{
    return pToken && pToken->pPosition && *pToken->pPosition;
}

int FinishTokenizer(tag_strToken* pToken)
{
    if (pToken)
        delete[] pToken->pCopy;
    delete pToken;
    return 0;
}
