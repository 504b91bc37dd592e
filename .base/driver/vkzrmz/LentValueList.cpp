/*
 * Puts a caller's value list into the cache entry of one command row and removes it again when the
 * object ends. GetWithLentList() wraps a single query in such a lend. Session lock first, then
 * channel lock, is the order in both constructor and destructor, and a change must keep it to
 * avoid a deadlock.
 */
#include "LentValueList.h"

#include "CommandPaths.h"
#include "SessionRecord.h"
#include "SessionTable.h"
#include "vkzrmz.h"

#include <string>

namespace {

// The channel record under the session lock, or null when the channel holds no sensor.
CChannelRecord* channelOf(CSessionLock& cLock, qint32 iChannel)
{
    CSessionRecord* pSession = cLock.session();
    // The channel number is checked before it is used to look into the session. The caller has to
    // keep cLock for as long as it uses the record.
    if (!pSession || iChannel < 1 || iChannel > s_iMaxChannels || !pSession->holdsSensor(iChannel))
        return nullptr;
    return pSession->channel(iChannel);
}

} // namespace

CLentValueList::CLentValueList(qint32 iSession, qint32 iChannel, const char* pszCommand,
                               const CValueListEntry* pList)
    : m_iSession(iSession)
    , m_iChannel(iChannel)
    , m_pList(pList)
{
    std::string sText;
    m_iRow = UpperCasedRow(pszCommand, sText);
    // Leaving early keeps m_pChannel null, which tells the destructor that nothing was lent.
    if (m_iRow < 0)
        return;
    CSessionLock cLock(iSession);
    m_pChannel = channelOf(cLock, iChannel);
    if (!m_pChannel)
        return;
    CRecursiveLock cChannelLock(m_pChannel->cMutex);
    m_pChannel->cCache[size_t(m_iRow)].pLentList = pList;
}

CLentValueList::~CLentValueList()
{
    if (!m_pChannel)
        return;
    CSessionLock cLock(m_iSession);
    // A channel closed during the call took its record, and the list, with it.
    if (channelOf(cLock, m_iChannel) != m_pChannel)
        return;
    CRecursiveLock cChannelLock(m_pChannel->cMutex);
    CValueCacheEntry& cEntry = m_pChannel->cCache[size_t(m_iRow)];
    // Another object may have lent its own list to this row since then, and that one must stay.
    if (cEntry.pLentList == m_pList)
        cEntry.pLentList = nullptr;
}

qint32 GetWithLentList(qint32 iSession, qint32 iChannel, const char* pszCommand, const CValueListEntry* pList,
                       qint32* piValue)
{
    qint32 iValue = 0;
    qint32 iStatus;
    {
        // The inner block ends the lend as soon as the answer is decoded, before the status check
        // runs.
        CLentValueList cLent(iSession, iChannel, pszCommand, pList);
        iStatus = vkzrmz_ReadValue(iSession, iChannel, pszCommand, &iValue, sizeof(iValue));
    }
    if (iStatus < 0)
        return iStatus;
    iStatus = vkzrmz_checkStatus(iSession);
    if (iStatus >= 0 && piValue)
        *piValue = iValue;
    return iStatus;
}
