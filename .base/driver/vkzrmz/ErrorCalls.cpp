/*
 * Turns status codes into text and answers the error-checking and revision calls. A code is looked
 * up among the driver's own texts first, and the library is asked about the rest. Message buffers
 * must hold s_iErrorTextSize characters, since no size is passed in.
 */
#include "ErrorList.h"
#include "ErrorMessages.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include "VkZrmLib.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr qint32 s_iWarningUnknownCode = qint32(0x3FFF0085);
constexpr qint32 s_iWarningRevisionQuery = qint32(0x3FFC0105);
constexpr const char* s_pszUnknownCode = "Unknown Error Code (0x";

} // namespace

extern "C" {

qint32 vkzrmz_error_message(qint32 /*iSession*/, qint32 iCode, char* pszMessage)
{
    if (iCode == 0) {
        CopyErrorText(pszMessage, "");
        return 0;
    }
    if (const char* pszText = DriverErrorText(iCode)) {
        CopyErrorText(pszMessage, pszText);
        return 0;
    }
    // The library writes straight into the buffer below, so null has to leave here.
    if (!pszMessage)
        return 0;
    pszMessage[0] = '\0';
    // The cast through quint32 keeps a negative code from being sign-extended where long has 64
    // bits. The terminators around the call give an empty text if nothing is written and end one
    // that fills the buffer.
    ZrmGetErrorText(long(quint32(iCode)), pszMessage, s_iErrorTextSize);
    pszMessage[s_iErrorTextSize - 1] = '\0';
    return std::strstr(pszMessage, s_pszUnknownCode) ? s_iWarningUnknownCode : 0;
}

qint32 vkzrmz_errorCheckState(qint32 iSession, qint32 iState)
{
    CSessionLock cLock(iSession);
    if (!cLock.session())
        return VKZRMZ_ERROR_PARAMETER1;
    cLock.session()->iErrorChecking = quint16(iState);
    return 0;
}

qint32 vkzrmz_revision_query(qint32 /*iSession*/, char* pszDriverRevision, char* pszSensorRevision)
{
    if (pszDriverRevision)
        std::snprintf(pszDriverRevision, s_iErrorTextSize, "Rev %d.%d.%d.%d, %02d/%04d", 3, 6, 0, 0, 9, 2018);
    CopyErrorText(pszSensorRevision, "");
    // The warning is returned even though the driver's revision was filled in, so it does not mean
    // that the call failed.
    return s_iWarningRevisionQuery;
}

} // extern "C"
