#include "SessionTable.h"
#include "TextAnswers.h"
#include "vkzrmz.h"

#include <QByteArray>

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
    const qint32 iStatus = AskText(iSession, iChannel, pszCommand, s_iFirstBufferSize, cText, pszPreset);
    return iStatus > 0 && !pszPreset ? AskText(iSession, iChannel, pszCommand, iStatus, cText) : iStatus;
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
    CopyCut(cReport, pszResult, iSize);
    return iStatus;
}

qint32 vkzrmz_chan_info(qint32 iSession, qint32 iChannel, const char* pszKey, qint32 iSize, char* pszBuffer)
{
    if (!CheckChannel(iSession, iChannel) || !pszKey || !IsKeyOf(pszKey, s_apszInfoKeys))
        return VKZRMZ_ERROR_PARAMETER2;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER4;
    QByteArray cText;
    qint32 iStatus = 0;
    if (strcasecmp(pszKey, "Uptime") == 0) {
        // The preset asks for the uptime entry alone.
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText, "Uptime");
        if (iStatus == 0) {
            return CopyCut(cText, pszBuffer, iSize);
        }
        if (iStatus < 0)
            return iStatus;
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    } else {
        iStatus = askText(iSession, iChannel, "SYST:INFO", cText);
    }
    if (iStatus < 0)
        return iStatus;
    return CopyKeyValue(iSession, iStatus, cText, pszKey, iSize, pszBuffer);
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
    const qint32 iCut = CopyCut(LineFrom(cText, iStart), pszBuffer, iSize);
    return iCut ? iCut : QueryOrCheckedStatus(iSession, iStatus);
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
