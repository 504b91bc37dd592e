/*
 * Keeps the books behind the VISA calls: opening, searching, events, attributes and closing. A
 * resource-manager handle comes first; open and findRsrc enter the handles they create in its
 * child set, so that closing it can take them down too. Handles are looked up under m_cMutex,
 * while attribute access and waiting on an open session run on a shared_ptr copy after that lock
 * is released. waitOnEvent turns the record a session delivers into an event handle, which
 * getAttribute can read until the event or its session is closed.
 */
#include "CSimVisaLibrary.h"

#include "CSimConfig.h"
#include "CVisaExpression.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace simvisa {

namespace {

// A null buffer is accepted and skipped, so callers may pass on an optional output. A longer name
// is cut to VI_FIND_BUFLEN - 1 characters, which leaves room for the terminator.
void copyName(ViChar* pszDesc, const std::string& sName)
{
    if (!pszDesc)
        return;
    const size_t iLength = std::min<size_t>(sName.size(), VI_FIND_BUFLEN - 1);
    std::memcpy(pszDesc, sName.data(), iLength);
    pszDesc[iLength] = '\0';
}

} // namespace

CSimVisaLibrary& CSimVisaLibrary::instance()
{
    // Initialised once even when several threads arrive together; the first call therefore also
    // reads the instrument file.
    static CSimVisaLibrary s_cLibrary;
    return s_cLibrary;
}

CSimVisaLibrary::CSimVisaLibrary()
    : m_cFaults({ "viOpenDefaultRM", "viFindRsrc", "viFindNext" }, {})
{
    const char* pszPath = std::getenv("LUMETRA_SIMVISA_CONFIG");
    if (!pszPath || !*pszPath)
        return;
    if (!CSimConfig::buildFromFile(pszPath, m_iRecordKept, m_cInstruments, m_sSetupError))
        std::fprintf(stderr, "LumetraSimVisa: %s\n", m_sSetupError.c_str());
}

// The caller must hold m_cMutex and enter the handle in a map before releasing it, or the value
// could be given out again. Counting upwards keeps a closed handle from being reused at once; the
// loop matters after the counter wraps, when it skips VI_NULL and handles still in use.
ViObject CSimVisaLibrary::newHandleLocked()
{
    do {
        ++m_iLastHandle;
    } while (m_iLastHandle == VI_NULL || m_cRmSessions.count(m_iLastHandle) || m_cSessions.count(m_iLastHandle)
             || m_cFindLists.count(m_iLastHandle) || m_cEvents.count(m_iLastHandle));
    return m_iLastHandle;
}

ViStatus CSimVisaLibrary::openDefaultRM(ViPSession pRmSession)
{
    if (!pRmSession)
        return VI_ERROR_USER_BUF;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    *pRmSession = VI_NULL;
    // The injected fault is tested before the setup error, so it decides the status when both
    // apply.
    const ViStatus iFault = m_cFaults.check("viOpenDefaultRM");
    if (iFault != VI_SUCCESS)
        return iFault;
    if (!m_sSetupError.empty())
        return VI_ERROR_INV_SETUP;
    const ViSession iRmSession = newHandleLocked();
    // The subscript alone creates the entry, with an empty child set.
    m_cRmSessions[iRmSession];
    *pRmSession = iRmSession;
    return VI_SUCCESS;
}

ViStatus CSimVisaLibrary::open(ViSession iRmSession, ViConstRsrc pszName, ViAccessMode iMode, ViPSession pSession)
{
    if (!pSession || !pszName)
        return VI_ERROR_USER_BUF;
    *pSession = VI_NULL;
    // Refuses unknown mode bits, and both lock kinds requested together.
    if ((iMode & ~(VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK | VI_LOAD_CONFIG)) != 0
        || (iMode & (VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK)) == (VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK))
        return VI_ERROR_INV_ACC_MODE;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto itRm = m_cRmSessions.find(iRmSession);
    if (itRm == m_cRmSessions.end())
        return VI_ERROR_INV_OBJECT;
    CSimResourceName cAsked;
    std::string sError;
    if (!cAsked.parse(pszName, sError))
        return VI_ERROR_INV_RSRC_NAME;
    // The first instrument that answers the name decides: if its open fails, that status is
    // returned and no later instrument is tried.
    for (const auto& pInstrument : m_cInstruments) {
        if (!pInstrument->answers(cAsked))
            continue;
        uint64_t iGeneration = 0;
        const ViStatus iStatus = pInstrument->open(iGeneration);
        if (iStatus != VI_SUCCESS)
            return iStatus;
        const ViSession iSession = newHandleLocked();
        m_cSessions[iSession] = std::make_shared<CSimSession>(iRmSession, pInstrument, cAsked, pszName, iGeneration);
        itRm->second.insert(iSession);
        *pSession = iSession;
        return VI_SUCCESS;
    }
    return VI_ERROR_RSRC_NFOUND;
}

// Removes the session's events along with it, since an event must not outlive its session. The
// parent's child set is left alone: close unlinks a single session itself, and drops the whole set
// when it closes a resource manager.
void CSimVisaLibrary::closeSessionLocked(ViSession iSession)
{
    for (auto it = m_cEvents.begin(); it != m_cEvents.end();) {
        if (it->second.iSession == iSession)
            it = m_cEvents.erase(it);
        else
            ++it;
    }
    m_cSessions.erase(iSession);
}

ViStatus CSimVisaLibrary::close(ViObject iObject)
{
    if (iObject == VI_NULL)
        return VI_WARN_NULL_OBJECT;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Handles are unique across the maps, so at most one of the lookups below can match.
    if (m_cEvents.erase(iObject))
        return VI_SUCCESS;
    if (m_cFindLists.count(iObject)) {
        m_cRmSessions[m_cFindLists[iObject].iRmSession].erase(iObject);
        m_cFindLists.erase(iObject);
        return VI_SUCCESS;
    }
    const auto itSession = m_cSessions.find(iObject);
    if (itSession != m_cSessions.end()) {
        m_cRmSessions[itSession->second->rmSession()].erase(iObject);
        closeSessionLocked(iObject);
        return VI_SUCCESS;
    }
    const auto itRm = m_cRmSessions.find(iObject);
    if (itRm == m_cRmSessions.end())
        return VI_ERROR_INV_OBJECT;
    // Closing a resource manager closes everything opened through it.
    for (const ViObject iChild : itRm->second) {
        // The child set mixes find lists and sessions without telling them apart. Both removals
        // are run for each child, and the one that does not apply finds nothing to erase.
        m_cFindLists.erase(iChild);
        closeSessionLocked(iChild);
    }
    m_cRmSessions.erase(itRm);
    return VI_SUCCESS;
}

ViStatus CSimVisaLibrary::findRsrc(ViSession iRmSession, ViConstString pszExpression, ViPFindList pFindList,
                                   ViPUInt32 pCount, ViChar* pszDesc)
{
    // Outputs are reset before the first check, so a failing call leaves no stale handle or count
    // behind.
    if (pFindList)
        *pFindList = VI_NULL;
    if (pCount)
        *pCount = 0;
    if (!pszExpression)
        return VI_ERROR_USER_BUF;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto itRm = m_cRmSessions.find(iRmSession);
    if (itRm == m_cRmSessions.end())
        return VI_ERROR_INV_OBJECT;
    const ViStatus iFault = m_cFaults.check("viFindRsrc");
    if (iFault != VI_SUCCESS)
        return iFault;
    CVisaExpression cExpression;
    if (!cExpression.compile(pszExpression))
        return VI_ERROR_INV_EXPR;
    // iNext starts at 1 because this call already hands out name 0. With three matches findNext
    // returns names 1 and 2, then finds iNext at 3 and answers VI_ERROR_RSRC_NFOUND.
    FindList cList{ iRmSession, {}, 1 };
    for (const auto& pInstrument : m_cInstruments) {
        if (pInstrument->isPresent() && cExpression.matches(pInstrument->name()))
            cList.cNames.push_back(pInstrument->name());
    }
    if (cList.cNames.empty())
        return VI_ERROR_RSRC_NFOUND;
    // Must come before the list is moved into m_cFindLists below, as must the count.
    copyName(pszDesc, cList.cNames.front());
    if (pCount)
        *pCount = ViUInt32(cList.cNames.size());
    // A caller that passes no list pointer gets the first name and the count, and nothing is kept
    // that would need closing.
    if (pFindList) {
        const ViFindList iFindList = newHandleLocked();
        m_cFindLists[iFindList] = std::move(cList);
        itRm->second.insert(iFindList);
        *pFindList = iFindList;
    }
    return VI_SUCCESS;
}

ViStatus CSimVisaLibrary::findNext(ViFindList iFindList, ViChar* pszDesc)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cFindLists.find(iFindList);
    if (it == m_cFindLists.end())
        return VI_ERROR_INV_OBJECT;
    // An injected fault returns before iNext moves, so the next successful call still delivers the
    // name that was due.
    const ViStatus iFault = m_cFaults.check("viFindNext");
    if (iFault != VI_SUCCESS)
        return iFault;
    FindList& cList = it->second;
    if (cList.iNext >= cList.cNames.size())
        return VI_ERROR_RSRC_NFOUND;
    copyName(pszDesc, cList.cNames[cList.iNext++]);
    return VI_SUCCESS;
}

ViStatus CSimVisaLibrary::setAttribute(ViObject iObject, ViAttr iAttribute, ViAttrState iValue)
{
    // session() takes m_cMutex itself and the mutex is not recursive, so this call has to stay
    // ahead of the lock below.
    std::shared_ptr<CSimSession> pSession = session(iObject);
    if (pSession)
        return pSession->setAttribute(iAttribute, iValue);
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (m_cEvents.count(iObject) || m_cFindLists.count(iObject) || m_cRmSessions.count(iObject))
        return VI_ERROR_NSUP_ATTR;
    return VI_ERROR_INV_OBJECT;
}

ViStatus CSimVisaLibrary::getAttribute(ViObject iObject, ViAttr iAttribute, void* pValue)
{
    std::shared_ptr<CSimSession> pSession = session(iObject);
    if (pSession) {
        // Injected faults for this call belong to the instrument, so they affect sessions but not
        // events, find lists or resource managers.
        const ViStatus iFault = pSession->instrument()->checkCall("viGetAttribute");
        return iFault != VI_SUCCESS ? iFault : pSession->getAttribute(iAttribute, pValue);
    }
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto itEvent = m_cEvents.find(iObject);
    if (itEvent != m_cEvents.end())
        return itEvent->second.cRecord.getAttribute(iAttribute, pValue);
    if (m_cFindLists.count(iObject) || m_cRmSessions.count(iObject))
        return VI_ERROR_NSUP_ATTR;
    return VI_ERROR_INV_OBJECT;
}

ViStatus CSimVisaLibrary::waitOnEvent(ViSession iSession, ViEventType iType, ViPEventType pOutType, ViPEvent pOutEvent)
{
    if (pOutType)
        *pOutType = 0;
    if (pOutEvent)
        *pOutEvent = VI_NULL;
    std::shared_ptr<CSimSession> pSession = session(iSession);
    if (!pSession)
        return VI_ERROR_INV_OBJECT;
    CSimEventRecord cRecord;
    // Waits without the library's lock, so other threads can go on using the library and even
    // close this session. Only negative statuses are errors; a positive one still comes with an
    // event and is passed on at the end.
    const ViStatus iStatus = pSession->waitOnEvent(iType, cRecord);
    if (iStatus < VI_SUCCESS)
        return iStatus;
    if (pOutType)
        *pOutType = cRecord.iType;
    if (pOutEvent) {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        // The session may have been closed meanwhile; its event goes with it.
        if (m_cSessions.count(iSession)) {
            const ViEvent iEvent = newHandleLocked();
            m_cEvents[iEvent] = { iSession, cRecord };
            *pOutEvent = iEvent;
        }
    }
    return iStatus;
}

std::shared_ptr<CSimSession> CSimVisaLibrary::session(ViSession iSession)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cSessions.find(iSession);
    // The returned copy keeps the session object alive for its user even if another thread closes
    // the handle meanwhile.
    return it == m_cSessions.end() ? nullptr : it->second;
}

} // namespace simvisa
