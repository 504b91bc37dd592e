#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Plain C string helpers of the driver. Letters are compared in ASCII upper
// case and numbers are written with a decimal point whatever the locale.

inline char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// A copy in ASCII upper case; empty for a null text.
std::string upperCased(const char* pszText);
// vsnprintf in the C locale.
int C_vsnprintf(char* pszBuffer, size_t iSize, const char* pszFormat, va_list cArgs);
// Formats dValue with pszFormat into at most iSize - 1 characters of pszBuffer,
// every "," made a "."; returns pszBuffer.
char* C_dblstr(double dValue, const char* pszFormat, char* pszBuffer, int iSize);
// First place of pszPattern in pszText ignoring case; pszText for an empty pattern.
const char* stristr(const char* pszText, const char* pszPattern);
// -1, 0 or 1 comparing both in upper case; a null text sorts first.
int STRICMP(const char* pszA, const char* pszB);

// Splits a text at a separator. The text is copied, and a text that is enclosed
// in double quotes loses them.
struct tag_strToken
{
    char* pPosition;
    char* pCopy;
    int iSeparator;
    size_t iSize;  // of the copy, terminator included
};

tag_strToken* Tokenizer(const char* pszText, char cSeparator);
// The next token, or null for a state without text.
char* GetNextToken(tag_strToken* pToken);
bool HasMoreTokens(const tag_strToken* pToken);
int FinishTokenizer(tag_strToken* pToken);
