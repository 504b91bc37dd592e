// The exported C interface: the VISA functions and the control function.
#include "CSimVisaLibrary.h"
#include "LumetraSimVisa.h"
#include "SimStatus.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <type_traits>

using simvisa::CSimSession;
using simvisa::CSimVisaLibrary;

// C linkage leaves the names unmangled, so that a caller can look the functions up by name at run
// time; the default visibility keeps them in the library's symbol table even when the rest is
// built with hidden symbols.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CSimVisaLibrary& library()
{
    return CSimVisaLibrary::instance();
}

// The clock starts at an arbitrary point, so only the difference of two readings means anything.
// The seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
uint64_t nowNs()
{
    timespec cTime{};
    clock_gettime(CLOCK_MONOTONIC, &cTime);
    return uint64_t(cTime.tv_sec) * 1000000000u + uint64_t(cTime.tv_nsec);
}

// Adds the time the call takes to the library's count, so that a benchmark
// can tell the library's share from the caller's. Nothing in the library
// sleeps, so this is the calling thread's CPU time but for waits on the
// library's lock; the monotonic clock is read in tens of nanoseconds, where a
// thread's CPU clock costs a system call, which on a virtual machine takes
// longer than many of the calls it would time.
class CCallTime
{
public:
    // Each VISA export declares one as its first local, so it is destroyed after the return value
    // was worked out and covers the whole call. It needs a name: an unnamed temporary would end in
    // the same statement.
    CCallTime() : m_iStartNs(nowNs()) {}
    ~CCallTime() { library().addCallNs(nowNs() - m_iStartNs); }
    CCallTime(const CCallTime&) = delete;
    CCallTime& operator=(const CCallTime&) = delete;

private:
    const uint64_t m_iStartNs;
};

// Runs the operation on the session that belongs to the handle; a handle without a session gives
// VI_ERROR_INV_OBJECT and the operation is not called. The local shared_ptr keeps the session
// alive until the operation has returned, even when the library lets go of its own reference
// meanwhile.
template <typename Operation>
ViStatus withSession(ViSession iSession, Operation fOperation)
{
    const std::shared_ptr<CSimSession> pSession = library().session(iSession);
    return pSession ? fOperation(*pSession) : VI_ERROR_INV_OBJECT;
}

} // namespace

SIM_EXPORT ViStatus viOpenDefaultRM(ViPSession pRmSession)
{
    const CCallTime cTime;
    return library().openDefaultRM(pRmSession);
}

// The object is ignored, as the text depends on the status alone. No buffer size is passed, so the
// caller must give room for VI_FIND_BUFLEN characters, the most that is written, final NUL
// included.
SIM_EXPORT ViStatus viStatusDesc(ViObject, ViStatus iStatus, ViChar* pszDesc)
{
    const CCallTime cTime;
    if (!pszDesc)
        return VI_ERROR_USER_BUF;
    std::string sText;
    const bool bKnown = simvisa::describeStatus(iStatus, sText);
    if (!bKnown) {
        char szText[64];
        // The cast prints a negative status by its bit pattern: -1 becomes 0xFFFFFFFF.
        std::snprintf(szText, sizeof szText, "Unknown status code 0x%08X.", unsigned(iStatus));
        sText = szText;
    }
    const size_t iLength = std::min<size_t>(sText.size(), VI_FIND_BUFLEN - 1);
    std::memcpy(pszDesc, sText.data(), iLength);
    pszDesc[iLength] = '\0';
    return bKnown ? VI_SUCCESS : VI_WARN_UNKNOWN_STATUS;
}

SIM_EXPORT ViStatus viOpen(ViSession iRmSession, ViConstRsrc pszResource, ViAccessMode iMode, ViUInt32,
                           ViPSession pSession)
{
    const CCallTime cTime;
    return library().open(iRmSession, pszResource, iMode, pSession);
}

// The handle goes to the library and not through withSession, which knows sessions alone: in VISA
// this function also closes find lists.
SIM_EXPORT ViStatus viClose(ViObject iObject)
{
    const CCallTime cTime;
    return library().close(iObject);
}

SIM_EXPORT ViStatus viClear(ViSession iSession)
{
    const CCallTime cTime;
    return withSession(iSession, [](CSimSession& cSession) { return cSession.clear(); });
}

SIM_EXPORT ViStatus viGpibControlREN(ViSession iSession, ViUInt16 iMode)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.controlRen(iMode); });
}

SIM_EXPORT ViStatus viSetAttribute(ViObject iObject, ViAttr iAttribute, ViAttrState iValue)
{
    const CCallTime cTime;
    return library().setAttribute(iObject, iAttribute, iValue);
}

SIM_EXPORT ViStatus viGetAttribute(ViObject iObject, ViAttr iAttribute, void* pValue)
{
    const CCallTime cTime;
    return library().getAttribute(iObject, iAttribute, pValue);
}

SIM_EXPORT ViStatus viSetBuf(ViSession iSession, ViUInt16 iMask, ViUInt32 iSize)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.setBuf(iMask, iSize); });
}

SIM_EXPORT ViStatus viWrite(ViSession iSession, ViConstBuf pData, ViUInt32 iCount, ViPUInt32 pDone)
{
    const CCallTime cTime;
    // Set before the session is looked up, so that a call on a bad handle reports 0 bytes and
    // leaves no old count behind. A null pointer is accepted here; viRead does the same.
    if (pDone)
        *pDone = 0;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.write(pData, iCount, pDone); });
}

SIM_EXPORT ViStatus viRead(ViSession iSession, ViPBuf pBuffer, ViUInt32 iCount, ViPUInt32 pDone)
{
    const CCallTime cTime;
    if (pDone)
        *pDone = 0;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.read(pBuffer, iCount, pDone); });
}

SIM_EXPORT ViStatus viReadSTB(ViSession iSession, ViPUInt16 pStatusByte)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.readStatusByte(pStatusByte); });
}

SIM_EXPORT ViStatus viFindRsrc(ViSession iRmSession, ViConstString pszExpression, ViPFindList pFindList,
                               ViPUInt32 pCount, ViChar* pszDesc)
{
    const CCallTime cTime;
    return library().findRsrc(iRmSession, pszExpression, pFindList, pCount, pszDesc);
}

SIM_EXPORT ViStatus viFindNext(ViFindList iFindList, ViChar* pszDesc)
{
    const CCallTime cTime;
    return library().findNext(iFindList, pszDesc);
}

SIM_EXPORT ViStatus viReadAsync(ViSession iSession, ViPBuf pBuffer, ViUInt32 iCount, ViPJobId pJobId)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.readAsync(pBuffer, iCount, pJobId); });
}

// Only counts the call on the session's instrument. The job id is ignored, and a session that
// exists gets VI_SUCCESS whether or not a read is under way.
SIM_EXPORT ViStatus viTerminate(ViObject iObject, ViUInt16, ViJobId)
{
    const CCallTime cTime;
    return withSession(iObject, [](CSimSession& cSession) {
        cSession.instrument()->countTerminate();
        return VI_SUCCESS;
    });
}

SIM_EXPORT ViStatus viEnableEvent(ViSession iSession, ViEventType iType, ViUInt16 iMechanism, ViEventFilter iContext)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.enableEvent(iType, iMechanism, iContext); });
}

SIM_EXPORT ViStatus viDisableEvent(ViSession iSession, ViEventType iType, ViUInt16 iMechanism)
{
    const CCallTime cTime;
    return withSession(iSession, [=](CSimSession& cSession) { return cSession.disableEvent(iType, iMechanism); });
}

// The unnamed timeout is not passed on, so the answer cannot depend on how long the caller would
// have waited.
SIM_EXPORT ViStatus viWaitOnEvent(ViSession iSession, ViEventType iType, ViUInt32, ViPEventType pOutType, ViPEvent pOutEvent)
{
    const CCallTime cTime;
    return library().waitOnEvent(iSession, iType, pOutType, pOutEvent);
}

// Runs one text request and returns the length of the whole reply, or -1 on failure, when the
// reply text is copied just the same. A reply of 100 characters leaves 9 and the NUL in a buffer
// of 10 but returns 100, which shows the caller that it was cut. There is no CCallTime here, so
// control requests stay out of the counted time.
SIM_EXPORT int LumetraSimVisaControl(const char* pszRequest, char* pszReply, unsigned int iReplySize)
{
    std::string sReply;
    const bool bOk = pszRequest && library().control(pszRequest, sReply);
    if (!pszRequest)
        sReply = "no request";
    if (pszReply && iReplySize > 0) {
        const size_t iLength = std::min<size_t>(sReply.size(), iReplySize - 1);
        std::memcpy(pszReply, sReply.data(), iLength);
        pszReply[iLength] = '\0';
    }
    // Capped at the largest int, so that no length turns negative and passes for the failure
    // value.
    return bOk ? int(std::min<size_t>(sReply.size(), 0x7FFFFFFF)) : -1;
}

// Every export has the signature that Lumetra declares for it.
#define SIM_CHECK(entry, function) \
    static_assert(std::is_same<visafn::entry::Pointer, decltype(&function)>::value, #function " signature")
// Checked at compile time because C linkage keeps no argument types in the symbol: a lookup by
// name would find a function of the wrong signature without complaint.
SIM_CHECK(OpenDefaultRM, viOpenDefaultRM);
SIM_CHECK(StatusDesc, viStatusDesc);
SIM_CHECK(Open, viOpen);
SIM_CHECK(Close, viClose);
SIM_CHECK(Clear, viClear);
SIM_CHECK(GpibControlREN, viGpibControlREN);
SIM_CHECK(SetAttribute, viSetAttribute);
SIM_CHECK(GetAttribute, viGetAttribute);
SIM_CHECK(SetBuf, viSetBuf);
SIM_CHECK(Write, viWrite);
SIM_CHECK(Read, viRead);
SIM_CHECK(ReadSTB, viReadSTB);
SIM_CHECK(FindRsrc, viFindRsrc);
SIM_CHECK(FindNext, viFindNext);
SIM_CHECK(ReadAsync, viReadAsync);
SIM_CHECK(Terminate, viTerminate);
SIM_CHECK(EnableEvent, viEnableEvent);
SIM_CHECK(DisableEvent, viDisableEvent);
SIM_CHECK(WaitOnEvent, viWaitOnEvent);
static_assert(std::is_same<LumetraSimVisaControlFn, decltype(&LumetraSimVisaControl)>::value, "control signature");
#undef SIM_CHECK
