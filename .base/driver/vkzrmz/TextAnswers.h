#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <strings.h>

// Texts that a sensor answers (self test, information, lists) and how the
// driver hands them to its callers.

// Asks the command into a zeroed buffer of iSize bytes that starts with
// pszPreset when it is set, once; the query status (the size needed when the
// answer was cut). The text up to its terminator goes to cText unless the
// status is negative.
qint32 AskText(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iSize, QByteArray& cText,
               const char* pszPreset = nullptr);
// Copies cText into the caller's buffer of iSize bytes (none when it is null),
// cut to iSize - 1 characters and always terminated; 0, or the size needed
// when it was cut.
qint32 CopyCut(const QByteArray& cText, char* pszBuffer, qint32 iSize);
// The same for a C text; a null text copies as an empty one.
qint32 CopyCut(const char* pszText, char* pszBuffer, qint32 iSize);
// The text from iStart to the next line feed (or the end), without trailing white space.
QByteArray LineFrom(const QByteArray& cText, int iStart);
// The value of a key in cText (the whole text for the empty key), copied as
// CopyCut copies. The value starts one character after the first place of the
// key, ignoring case, and runs as LineFrom. VKZRMZ_ERROR_PARAMETER2 when the
// key does not occur, the size needed when the value was cut, else
// QueryOrCheckedStatus.
qint32 CopyKeyValue(qint32 iSession, qint32 iQueryStatus, const QByteArray& cText, const char* pszKey, qint32 iSize,
                    char* pszBuffer);
// The query status when it is not 0 (an error, or the size an answer needed),
// else the result of vkzrmz_checkStatus.
qint32 QueryOrCheckedStatus(qint32 iSession, qint32 iQueryStatus);
// The lines of a list that the command answers, each ended by a carriage
// return and line feed (the last perhaps not), joined by commas into the
// caller's buffer as CopyCut copies; with bTrailingComma a line end at the
// very end becomes a comma too. The answer is asked once into iAskSize bytes,
// so a longer one is cut. VKZRMZ_ERROR_PARAMETER2 for a bad session or
// channel, VKZRMZ_ERROR_PARAMETER3 for a negative size, a negative status of
// the query or the status check, the size needed when the list was cut, else
// the status check's result.
qint32 GetCommaList(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iAskSize, bool bTrailingComma,
                    qint32 iSize, char* pszBuffer);

// True when the key is one of the list, ignoring case.
template <size_t N>
bool IsKeyOf(const char* pszKey, const char* const (&apszKeys)[N])
{
    for (const char* pszKnown : apszKeys) {
        if (strcasecmp(pszKey, pszKnown) == 0)
            return true;
    }
    return false;
}
