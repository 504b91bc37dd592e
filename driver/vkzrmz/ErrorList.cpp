/*
 * Files an error in a session's fixed-size list under the session lock and raises the error-queue
 * bit of the status byte.
 */
#include "ErrorList.h"

#include "SessionRecord.h"
#include "SessionTable.h"
#include "StatusRegisters.h"
#include "vkzrmz.h"

#include <algorithm>
#include <QByteArray>

qint32 PushError(qint32 iSession, qint32 iCode, const char* pszText)
{
    CSessionLock cLock(iSession);
    CSessionRecord* pSession = cLock.session();
    if (!pSession)
        return VKZRMZ_ERROR_PARAMETER1;
    CErrorEntry* pBegin = pSession->acErrors;
    CErrorEntry* pEnd = pBegin + s_iErrorListSize;
    CErrorEntry* pFree = std::find_if(pBegin, pEnd, [](const CErrorEntry& cEntry) { return cEntry.iCode == 0; });
    // A code of 0 marks a free entry; with none free, the first entry is rotated to the end and
    // overwritten.
    if (pFree == pEnd) {
        std::rotate(pBegin, pBegin + 1, pEnd);
        pFree = pEnd - 1;
    }
    pFree->iCode = iCode;
    qstrncpy(pFree->szText, pszText ? pszText : "", sizeof(pFree->szText));
    SetConditionBit(*pSession, RegStatusByte, 1u << s_iStatusByteErrorQueue, true);
    return 0;
}
