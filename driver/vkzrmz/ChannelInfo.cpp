#include "SessionTable.h"
#include "vkzrmz.h"

#include <QByteArray>

#include <cctype>

#include <cstring>
#include <strings.h>

// The sensor's self-test report and its information text. The text holds
// lines ended by line feeds, each a key, one separator and the value.

namespace {

constexpr qint32 s_iFirstBufferSize = 2048;

const char* const s_apszInfoKeys[] = {
    "Manufacturer", "Type", "Stock Number", "Serial", "HWVersion", "HWVariant", "SW Build", "FPGA Build",
    "Technology", "Function", "MinPower", "MaxPower", "MinFreq", "MaxFreq", "Resolution", "Impedance",
    "Coupling", "Cal. Abs.", "Cal. Refl.", "Cal. S-Para.", "Cal. Misc.", "Cal. Temp.", "Cal. Lin.",
    "SPD Mnemonic", "Uptime", "" };

// Asks a text into a zeroed buffer of 2048 bytes (starting with pszPreset when
// set) and, when the answer needs more, once more into a zeroed buffer of the
// size needed. The query status; the text goes to cText.
qint32 askText(qint32 iSession, qint32 iChannel, const char* pszCommand, QByteArray& cText,
               const char* pszPreset = nullptr)
{
    QByteArray cBuffer(s_iFirstBufferSize, '\0');
    if (pszPreset)
        std::strcpy(cBuffer.data(), pszPreset);
    qint32 iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, cBuffer.data(), cBuffer.size());
    if (iStatus > 0 && !pszPreset) {
        cBuffer = QByteArray(iStatus, '\0');
        iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, cBuffer.data(), cBuffer.size());
    }
    if (iStatus >= 0)
        cText = QByteArray(cBuffer.constData(), int(qstrnlen(cBuffer.constData(), uint(cBuffer.size()))));
    return iStatus;
}

// Copies cText into the caller's buffer of iSize bytes, cut to iSize - 1
// characters and always terminated; 0, or the size needed when it was cut.
qint32 copyCut(const QByteArray& cText, char* pszBuffer, qint32 iSize)
{
    const qint32 iNeeded = cText.size() + 1;
    if (pszBuffer && iSize > 0) {
        const qint32 iCopied = qMin(cText.size(), iSize - 1);
        std::memcpy(pszBuffer, cText.constData(), size_t(iCopied));
        pszBuffer[iCopied] = '\0';
    }
    return iNeeded > iSize ? iNeeded : 0;
}

bool isInfoKey(const char* pszKey)
{
    for (const char* pszKnown : s_apszInfoKeys) {
        if (strcasecmp(pszKey, pszKnown) == 0)
            return true;
    }
    return false;
}

// The text from iStart to the next line feed (or the end), without trailing white space.
QByteArray lineFrom(const QByteArray& cText, int iStart)
{
    int iEnd = cText.indexOf('\n', iStart);
    if (iEnd < 0)
        iEnd = cText.size();
    QByteArray cLine = cText.mid(iStart, iEnd - iStart);
    while (!cLine.isEmpty() && std::isspace(static_cast<unsigned char>(cLine.back())))
        cLine.chop(1);
    return cLine;
}

qint32 finalStatus(qint32 iSession, qint32 iQueryStatus)
{
    return iQueryStatus != 0 ? iQueryStatus : vkzrmz_checkStatus(iSession);
}

// The value of a key in the text, or false when the key does not occur.
bool findValue(const QByteArray& cText, const char* pszKey, QByteArray& cValue)
{
    const int iKey = cText.toLower().indexOf(QByteArray(pszKey).toLower());
    if (iKey < 0)
        return false;
    cValue = lineFrom(cText, qMin(iKey + int(std::strlen(pszKey)) + 1, cText.size()));
    return true;
}

} // namespace

qint32 vkzrmz_chan_selfTest(qint32 iSession, qint32 iChannel, char* pszResult, qint32 iSize)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    QByteArray cReport;
    const qint32 iStatus = askText(iSession, iChannel, "TEST:SENS", cReport);
    if (iStatus < 0)
        return iStatus;
    if (!pszResult)
        return cReport.size() + 1;
    copyCut(cReport, pszResult, iSize);
    return iStatus;
}

qint32 vkzrmz_chan_info(qint32 iSession, qint32 iChannel, const char* pszKey, qint32 iSize, char* pszBuffer)
{
    if (!CheckChannel(iSession, iChannel) || !pszKey || !isInfoKey(pszKey))
        return VKZRMZ_ERROR_PARAMETER2;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER4;
    QByteArray cText;
    qint32 iStatus = 0;
    if (strcasecmp(pszKey, "Uptime") == 0) {
        // The preset asks for the uptime entry alone.
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText, "Uptime");
        if (iStatus == 0) {
            const qint32 iCut = copyCut(cText, pszBuffer, iSize);
            return iCut ? iCut : 0;
        }
        if (iStatus < 0)
            return iStatus;
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    } else {
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    }
    if (iStatus < 0)
        return iStatus;
    QByteArray cValue = cText;
    if (*pszKey && !findValue(cText, pszKey, cValue))
        return VKZRMZ_ERROR_PARAMETER2;
    const qint32 iCut = copyCut(cValue, pszBuffer, iSize);
    return iCut ? iCut : finalStatus(iSession, iStatus);
}

qint32 vkzrmz_chan_infoHeader(qint32 iSession, qint32 iChannel, qint32 iIndex, qint32 iSize, char* pszBuffer)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (iIndex < 0)
        return VKZRMZ_ERROR_PARAMETER3;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER4;
    QByteArray cText;
    const qint32 iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    if (iStatus < 0)
        return iStatus;
    int iStart = 0;
    for (qint32 i = 0; i < iIndex; ++i) {
        const int iFeed = cText.indexOf('\n', iStart);
        if (iFeed < 0)
            return VKZRMZ_ERROR_PARAMETER3;
        iStart = iFeed + 1;
    }
    const qint32 iCut = copyCut(lineFrom(cText, iStart), pszBuffer, iSize);
    return iCut ? iCut : finalStatus(iSession, iStatus);
}

qint32 vkzrmz_chan_infosCount(qint32 iSession, qint32 iChannel, quint32* piCount)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    QByteArray cText;
    const qint32 iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    if (iStatus < 0) {
        if (piCount)
            *piCount = 0;
        return iStatus;
    }
    const qint32 iChecked = vkzrmz_checkStatus(iSession);
    if (iChecked >= 0 && piCount)
        *piCount = quint32(cText.count('\n'));
    return iChecked;
}
