/*
 * Keeps a session's errors in a fixed array that works as a queue, with the oldest entry in front.
 * Code 0 marks a free slot, and the used slots stay packed at the start. Adding an error sets the
 * error-queue bit of the status byte, and the query that removes the last one clears it, all under
 * the session lock.
 */
#include "ErrorList.h"

#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

#include <algorithm>
#include <QByteArray>

namespace {

// Runs the action on the session's error list under the session lock.
template <typename TAction>
qint32 withErrorList(qint32 iSession, TAction fnAction)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    fnAction(*pSession, pSession->acErrors, pSession->acErrors + s_iErrorListSize);
    return 0;
}

} // namespace

void CopyErrorText(char* pszMessage, const char* pszText)
{
    if (pszMessage)
        qstrncpy(pszMessage, pszText, s_iErrorTextSize);
}

qint32 PushError(qint32 iSession, qint32 iCode, const char* pszText)
{
    return withErrorList(iSession, [&](CSessionRecord& cSession, CErrorEntry* pBegin, CErrorEntry* pEnd) {
        CErrorEntry* pFree = std::find_if(pBegin, pEnd, [](const CErrorEntry& cEntry) { return cEntry.iCode == 0; });
        if (pFree == pEnd) {
            // In a full list the rotation brings the oldest entry to the end, where the new one
            // overwrites it: A, B, ..., P plus Q becomes B, ..., P, Q.
            std::rotate(pBegin, pBegin + 1, pEnd);
            pFree = pEnd - 1;
        }
        pFree->iCode = iCode;
        qstrncpy(pFree->szText, pszText ? pszText : "", sizeof(pFree->szText));
        SetConditionBit(cSession, RegStatusByte, 1u << s_iStatusByteErrorQueue, true);
    });
}

qint32 vkzrmz_error_query(qint32 iSession, qint32* piCode, char* pszMessage)
{
    return withErrorList(iSession, [&](CSessionRecord& cSession, CErrorEntry* pBegin, CErrorEntry* pEnd) {
        // The code is stored before the test for an empty list, so the caller gets 0 together with
        // "No Error".
        if (piCode)
            *piCode = pBegin->iCode;
        if (pBegin->iCode == 0) {
            CopyErrorText(pszMessage, "No Error");
            return;
        }
        CopyErrorText(pszMessage, pBegin->szText);
        // The text must be copied before this step, which moves the entry to the end and clears it
        // there. The next oldest error is then in front.
        std::rotate(pBegin, pBegin + 1, pEnd);
        *(pEnd - 1) = CErrorEntry();
        // Code 0 in front now means that the list has run empty; while errors remain, the bit
        // stays set.
        if (pBegin->iCode == 0)
            SetConditionBit(cSession, RegStatusByte, 1u << s_iStatusByteErrorQueue, false);
    });
}
