/*
 * Fetches text answers from a sensor and hands them on in buffers of the caller's size. AskText
 * reads the raw answer, LineFrom and FindKeyValue pick a part of it, and both CopyCut forms do the
 * final copy with the same size rule. GetCommaList runs the whole path for lists, while
 * CopyKeyValue starts from an answer already asked.
 */
#include "TextAnswers.h"

#include "SessionTable.h"
#include "vkzrmz.h"

#include <cctype>
#include <cstring>

namespace {

// The value of a key; false when the key does not occur.
bool FindKeyValue(const QByteArray& cText, const char* pszKey, QByteArray& cValue)
{
    const int iKey = cText.toLower().indexOf(QByteArray(pszKey).toLower());
    if (iKey < 0)
        return false;
    // Lower case keeps the length, so iKey also fits the original text. In "Serial:1234\r\n" the
    // key "Serial" is at 0, the value starts at 0 + 6 + 1 = 7 and comes out as "1234". The minimum
    // keeps the start inside the text when the key is its very end.
    cValue = LineFrom(cText, qMin(iKey + int(std::strlen(pszKey)) + 1, cText.size()));
    return true;
}

} // namespace

qint32 AskText(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iSize, QByteArray& cText,
               const char* pszPreset)
{
    QByteArray cBuffer(iSize, '\0');
    if (pszPreset)
        qstrncpy(cBuffer.data(), pszPreset, uint(cBuffer.size()));
    const qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, cBuffer.data(), cBuffer.size());
    // The length search is bounded by the buffer, as an answer may fill it without a terminator.
    if (iStatus >= 0)
        cText = QByteArray(cBuffer.constData(), int(qstrnlen(cBuffer.constData(), uint(cBuffer.size()))));
    return iStatus;
}

qint32 CopyCut(const QByteArray& cText, char* pszBuffer, qint32 iSize)
{
    const qint32 iNeeded = cText.size() + 1;
    if (pszBuffer && iSize > 0) {
        const qint32 iCopied = qMin(cText.size(), iSize - 1);
        std::memcpy(pszBuffer, cText.constData(), size_t(iCopied));
        pszBuffer[iCopied] = '\0';
    }
    // "ABCDE" needs 6: a size of 4 copies "ABC" and returns 6. A null buffer with size 0 returns
    // the needed size too, so a caller can ask for it first.
    return iNeeded > iSize ? iNeeded : 0;
}

qint32 CopyCut(const char* pszText, char* pszBuffer, qint32 iSize)
{
    return CopyCut(QByteArray::fromRawData(pszText, pszText ? int(std::strlen(pszText)) : 0), pszBuffer, iSize);
}

QByteArray LineFrom(const QByteArray& cText, int iStart)
{
    int iEnd = cText.indexOf('\n', iStart);
    if (iEnd < 0)
        iEnd = cText.size();
    QByteArray cLine = cText.mid(iStart, iEnd - iStart);
    // This also removes the carriage return before the line feed; blanks at the start of the line
    // stay.
    while (!cLine.isEmpty() && std::isspace(static_cast<unsigned char>(cLine.back())))
        cLine.chop(1);
    return cLine;
}

qint32 CopyKeyValue(qint32 iSession, qint32 iQueryStatus, const QByteArray& cText, const char* pszKey, qint32 iSize,
                    char* pszBuffer)
{
    QByteArray cValue = cText;
    if (*pszKey && !FindKeyValue(cText, pszKey, cValue))
        return VKZRMZ_ERROR_PARAMETER2;
    const qint32 iCut = CopyCut(cValue, pszBuffer, iSize);
    // A cut value takes precedence over the query status, and vkzrmz_checkStatus is then not
    // called.
    return iCut ? iCut : QueryOrCheckedStatus(iSession, iQueryStatus);
}

qint32 QueryOrCheckedStatus(qint32 iSession, qint32 iQueryStatus)
{
    return iQueryStatus != 0 ? iQueryStatus : vkzrmz_checkStatus(iSession);
}

qint32 GetCommaList(qint32 iSession, qint32 iChannel, const char* pszCommand, qint32 iAskSize, bool bTrailingComma,
                    qint32 iSize, char* pszBuffer)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER3;
    QByteArray cList;
    qint32 iStatus = AskText(iSession, iChannel, pszCommand, iAskSize, cList);
    if (iStatus >= 0)
        iStatus = vkzrmz_checkStatus(iSession);
    if (iStatus < 0)
        return iStatus;
    // This has to come before the replacement, which would turn the last line end into a comma:
    // "A\r\nB\r\n" becomes "A,B", or "A,B," with bTrailingComma.
    if (!bTrailingComma && cList.endsWith("\r\n"))
        cList.chop(2);
    const qint32 iCut = CopyCut(cList.replace("\r\n", ","), pszBuffer, iSize);
    return iCut ? iCut : iStatus;
}
