#include "SessionTable.h"
#include "TextAnswers.h"
#include "vkzrmz.h"

#include <QByteArray>

// The sensor's list of S-parameter devices and the information on its
// continuous-average result buffer.

namespace {

// The list is asked with room for 4094 characters; a longer one is cut.
constexpr qint32 s_iDeviceListSize = 4095;
constexpr qint32 s_iBufferInfoSize = 2048;

const char* const s_apszBufferInfoKeys[] = { "Fast", "Normal", "HighPrecision", "Tracemode", "" };

} // namespace

qint32 vkzrmz_corr_getSParamDevList(qint32 iSession, qint32 iChannel, qint32 iSize, char* pszBuffer)
{
    return GetCommaList(iSession, iChannel, "SENS:CORR:SPD:LIST", s_iDeviceListSize, true, iSize, pszBuffer);
}

qint32 vkzrmz_chan_getContAvBufferInfo(qint32 iSession, qint32 iChannel, const char* pszKey, qint32 iSize,
                                       char* pszBuffer)
{
    if (!CheckChannel(iSession, iChannel))
        return VKZRMZ_ERROR_PARAMETER2;
    if (!pszKey || !IsKeyOf(pszKey, s_apszBufferInfoKeys))
        return VKZRMZ_ERROR_PARAMETER3;
    if (iSize < 0)
        return VKZRMZ_ERROR_PARAMETER4;
    QByteArray cText;
    // Asked once: a longer answer is cut, and the size it needs stays the status.
    const qint32 iStatus = AskText(iSession, iChannel, "SENS:POW:AVG:BUFF:INFO", s_iBufferInfoSize, cText);
    if (iStatus < 0)
        return iStatus;
    return CopyKeyValue(iSession, iStatus, cText, pszKey, iSize, pszBuffer);
}
