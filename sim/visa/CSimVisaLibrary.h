#pragma once

#include "CSimFaults.h"
#include "CSimInstrument.h"
#include "CSimSession.h"
#include "VisaTypes.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace simvisa {

// The simulated VISA library: the simulated instruments and every VISA object
// handed out (resource-manager sessions, instrument sessions, find lists,
// events), all in one handle space. One instance per process; every operation
// may be called from any thread. Locks: the library's lock, then an
// instrument's or a session's own lock, never the other way round.
//
// At first use the instruments are read from the file named by the environment
// variable LUMETRA_SIMVISA_CONFIG (none when it is not set). A file that cannot
// be read or is malformed is reported on the standard error stream, and
// viOpenDefaultRM fails with VI_ERROR_INV_SETUP until the control interface
// loads a valid description.
class CSimVisaLibrary
{
public:
    static CSimVisaLibrary& instance();

    ViStatus openDefaultRM(ViPSession pRmSession);
    ViStatus open(ViSession iRmSession, ViConstRsrc pszName, ViAccessMode iMode, ViPSession pSession);
    ViStatus close(ViObject iObject);
    ViStatus findRsrc(ViSession iRmSession, ViConstString pszExpression, ViPFindList pFindList, ViPUInt32 pCount,
                      ViChar* pszDesc);
    ViStatus findNext(ViFindList iFindList, ViChar* pszDesc);
    ViStatus setAttribute(ViObject iObject, ViAttr iAttribute, ViAttrState iValue);
    ViStatus getAttribute(ViObject iObject, ViAttr iAttribute, void* pValue);
    ViStatus waitOnEvent(ViSession iSession, ViEventType iType, ViPEventType pOutType, ViPEvent pOutEvent);
    // The open instrument session, or null.
    std::shared_ptr<CSimSession> session(ViSession iSession);

    // One request of the control interface (see README.md); false with the
    // reason in sReply.
    bool control(const std::string& sRequest, std::string& sReply);

    // Time that callers' threads spent inside the VISA functions, ns.
    void addCallNs(uint64_t iNs) { m_iCallNs += iNs; }
    uint64_t callNs() const { return m_iCallNs; }

private:
    struct FindList
    {
        ViSession iRmSession;
        std::vector<std::string> cNames;
        size_t iNext;
    };
    struct Event
    {
        ViSession iSession;
        CSimEventRecord cRecord;
    };

    CSimVisaLibrary();

    ViObject newHandleLocked();
    void closeSessionLocked(ViSession iSession);
    std::shared_ptr<CSimInstrument> instrumentLocked(const std::string& sName, std::string& sError) const;
    void replaceInstrumentsLocked(std::vector<std::shared_ptr<CSimInstrument>> cInstruments);
    void addInstrumentsLocked(std::vector<std::shared_ptr<CSimInstrument>> cInstruments);
    std::string instrumentStateLocked(const std::shared_ptr<CSimInstrument>& pInstrument) const;
    std::string libraryStateLocked() const;

    std::mutex m_cMutex;
    std::atomic<uint64_t> m_iCallNs{0};
    ViObject m_iLastHandle = 0;
    std::map<ViSession, std::set<ViObject>> m_cRmSessions;
    std::map<ViSession, std::shared_ptr<CSimSession>> m_cSessions;
    std::map<ViFindList, FindList> m_cFindLists;
    std::map<ViEvent, Event> m_cEvents;
    std::vector<std::shared_ptr<CSimInstrument>> m_cInstruments;
    CSimFaults m_cFaults;
    // What instruments defined or loaded from now on keep of their writes.
    size_t m_iRecordKept = CSimInstrument::s_iRecordKeptByDefault;
    std::string m_sSetupError;
};

} // namespace simvisa
