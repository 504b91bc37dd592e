/*
 * Carries out the operations of one open session: attributes, buffers, I/O and queued events. A
 * call checks its arguments, then hands the work to the shared instrument or changes the session's
 * own state under m_cMutex. That mutex is never held during a call into the instrument: settings
 * are copied out first and the lock is released. Events come from readAsync alone, which stores
 * the result of a read that is already finished; waitOnEvent takes them out again, and both depend
 * on the flags that enableEvent and disableEvent switch.
 */
#include "CSimSession.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace simvisa {

namespace {

// Events kept per session before further ones are dropped.
constexpr size_t s_iEventQueueLength = 50;

// Callers name T explicitly, because sizeof(T) decides how many bytes of the caller's variable are
// overwritten. memcpy also copes with a pValue that is not aligned for T.
template <typename T>
ViStatus store(void* pValue, T tValue)
{
    if (!pValue)
        return VI_ERROR_USER_BUF;
    std::memcpy(pValue, &tValue, sizeof tValue);
    return VI_SUCCESS;
}

// The caller's buffer must hold the text and its terminator, up to VI_FIND_BUFLEN bytes. Longer
// text is cut without an error, and the result is terminated either way.
ViStatus storeText(void* pValue, const std::string& sText)
{
    if (!pValue)
        return VI_ERROR_USER_BUF;
    const size_t iLength = std::min<size_t>(sText.size(), VI_FIND_BUFLEN - 1);
    std::memcpy(pValue, sText.data(), iLength);
    static_cast<char*>(pValue)[iLength] = '\0';
    return VI_SUCCESS;
}

bool isFlag(ViAttrState iValue)
{
    return iValue == VI_TRUE || iValue == VI_FALSE;
}

// VI_ALL_ENABLED_EVENTS is not a single type and fails here, so the methods that accept it test
// for it themselves.
bool isEventType(ViEventType iType)
{
    return iType == VI_EVENT_IO_COMPLETION || iType == VI_EVENT_SERVICE_REQ;
}

} // namespace

// Each attribute has its own value width, which the caller's variable must match. An unknown
// attribute is refused before pValue is looked at, so it gives VI_ERROR_NSUP_ATTR even with a null
// pointer.
ViStatus CSimEventRecord::getAttribute(ViAttr iAttribute, void* pValue) const
{
    switch (iAttribute) {
    case VI_ATTR_EVENT_TYPE:
        return store<ViEventType>(pValue, iType);
    case VI_ATTR_STATUS:
        return store<ViStatus>(pValue, iStatus);
    case VI_ATTR_RET_COUNT_32:
        // The cast keeps the low 32 bits. Nothing is lost for records from readAsync, whose count
        // starts out as a ViUInt32.
        return store<ViUInt32>(pValue, ViUInt32(lCount));
    case VI_ATTR_RET_COUNT_64:
        return store<ViUInt64>(pValue, lCount);
    case VI_ATTR_JOB_ID:
        return store<ViJobId>(pValue, iJobId);
    case VI_ATTR_BUFFER:
        return store<ViBuf>(pValue, pBuffer);
    default:
        return VI_ERROR_NSUP_ATTR;
    }
}

// The session shares ownership, so the instrument lives at least as long as the session.
// iGeneration is fixed here and goes along with each I/O call to the instrument.
CSimSession::CSimSession(ViSession iRmSession, std::shared_ptr<CSimInstrument> pInstrument, CSimResourceName cAsked,
                         std::string sAskedName, uint64_t iGeneration)
    : m_iRmSession(iRmSession), m_pInstrument(std::move(pInstrument)), m_cAsked(std::move(cAsked)),
      m_sAskedName(std::move(sAskedName)), m_iGeneration(iGeneration)
{
}

// Values are checked at full width before they are narrowed and stored, so a refused value leaves
// the old setting in place.
ViStatus CSimSession::setAttribute(ViAttr iAttribute, ViAttrState iValue)
{
    const ViStatus iFault = m_pInstrument->checkCall("viSetAttribute");
    if (iFault != VI_SUCCESS)
        return iFault;
    std::unique_lock<std::mutex> cLock(m_cMutex);
    switch (iAttribute) {
    case VI_ATTR_TMO_VALUE:
        // 0xFFFFFFFF still passes, but 0x100000000 is refused; the cast below would turn it into
        // 0.
        if (iValue > 0xFFFFFFFFull)
            return VI_ERROR_NSUP_ATTR_STATE;
        m_iTimeoutMs = ViUInt32(iValue);
        return VI_SUCCESS;
    case VI_ATTR_SEND_END_EN:
    case VI_ATTR_TERMCHAR_EN:
        if (!isFlag(iValue))
            return VI_ERROR_NSUP_ATTR_STATE;
        (iAttribute == VI_ATTR_SEND_END_EN ? m_bSendEnd : m_bTermCharEnabled) = ViBoolean(iValue);
        return VI_SUCCESS;
    case VI_ATTR_TERMCHAR:
        if (iValue > 0xFF)
            return VI_ERROR_NSUP_ATTR_STATE;
        m_iTermChar = ViUInt8(iValue);
        return VI_SUCCESS;
    case VI_ATTR_RD_BUF_OPER_MODE:
    case VI_ATTR_WR_BUF_OPER_MODE:
        if (iValue != VI_FLUSH_ON_ACCESS && iValue != VI_FLUSH_WHEN_FULL)
            return VI_ERROR_NSUP_ATTR_STATE;
        (iAttribute == VI_ATTR_RD_BUF_OPER_MODE ? m_iReadBufferMode : m_iWriteBufferMode) = ViUInt16(iValue);
        return VI_SUCCESS;
    // These exist in every session, so the answer needs no probe through getAttribute.
    case VI_ATTR_RSRC_CLASS:
    case VI_ATTR_RSRC_NAME:
    case VI_ATTR_RD_BUF_SIZE:
    case VI_ATTR_WR_BUF_SIZE:
    case VI_ATTR_INTF_TYPE:
    case VI_ATTR_INTF_NUM:
        return VI_ERROR_ATTR_READONLY;
    default:
        break;
    }
    // getAttribute takes m_cMutex itself and the mutex is not recursive, so calling it with the
    // lock held would deadlock.
    cLock.unlock();
    // The interface attributes exist (read-only) only where getAttribute has them.
    char szScratch[VI_FIND_BUFLEN];
    // For example, VI_ATTR_TCPIP_PORT is read-only on a socket session and unsupported on a USB
    // one. The scratch buffer has the full length storeText may write.
    return getAttribute(iAttribute, szScratch) == VI_ERROR_NSUP_ATTR ? VI_ERROR_NSUP_ATTR : VI_ERROR_ATTR_READONLY;
}

// Works in two stages: the changeable settings are read under the lock, then the fixed properties
// are read without it from constant members and the instrument. An attribute that does not fit the
// kind of session leaves the second switch and ends as VI_ERROR_NSUP_ATTR.
ViStatus CSimSession::getAttribute(ViAttr iAttribute, void* pValue) const
{
    std::unique_lock<std::mutex> cLock(m_cMutex);
    switch (iAttribute) {
    case VI_ATTR_TMO_VALUE:
        return store<ViUInt32>(pValue, m_iTimeoutMs);
    case VI_ATTR_SEND_END_EN:
        return store<ViBoolean>(pValue, m_bSendEnd);
    case VI_ATTR_TERMCHAR:
        return store<ViUInt8>(pValue, m_iTermChar);
    case VI_ATTR_TERMCHAR_EN:
        return store<ViBoolean>(pValue, m_bTermCharEnabled);
    case VI_ATTR_RD_BUF_OPER_MODE:
        return store<ViUInt16>(pValue, m_iReadBufferMode);
    case VI_ATTR_WR_BUF_OPER_MODE:
        return store<ViUInt16>(pValue, m_iWriteBufferMode);
    case VI_ATTR_RD_BUF_SIZE:
        return store<ViUInt32>(pValue, m_iReadBufferSize);
    case VI_ATTR_WR_BUF_SIZE:
        return store<ViUInt32>(pValue, m_iWriteBufferSize);
    default:
        break;
    }
    cLock.unlock();
    const CSimResourceName& cResource = m_pInstrument->resource();
    // The kind comes from the name this session was opened with, not from the instrument's own
    // resource name.
    const bool bUsb = m_cAsked.kind() == CSimResourceName::E_USB_INSTR;
    const bool bTcpip = m_cAsked.interfaceType() == VI_INTF_TCPIP;
    switch (iAttribute) {
    case VI_ATTR_RSRC_CLASS:
        return storeText(pValue, m_cAsked.resourceClass());
    case VI_ATTR_RSRC_NAME:
        // A socket session reports the name it was asked for, the others the instrument's name.
        return storeText(pValue, isSocket() ? m_sAskedName : m_pInstrument->name());
    case VI_ATTR_INTF_TYPE:
        return store<ViUInt16>(pValue, m_cAsked.interfaceType());
    case VI_ATTR_INTF_NUM:
        return store<ViUInt16>(pValue, m_cAsked.board());
    case VI_ATTR_MANF_ID:
    case VI_ATTR_MODEL_CODE:
        if (!bUsb)
            break;
        return store<ViUInt16>(pValue, iAttribute == VI_ATTR_MANF_ID ? cResource.vendorId() : cResource.modelCode());
    case VI_ATTR_USB_SERIAL_NUM:
        if (!bUsb)
            break;
        return storeText(pValue, cResource.serial());
    case VI_ATTR_USB_INTFC_NUM:
        if (!bUsb)
            break;
        // A negative interface number is reported as 0.
        return store<ViInt16>(pValue, ViInt16(cResource.usbInterface() < 0 ? 0 : cResource.usbInterface()));
    case VI_ATTR_TCPIP_ADDR:
        if (!bTcpip)
            break;
        return storeText(pValue, m_pInstrument->address());
    case VI_ATTR_TCPIP_HOSTNAME:
        if (!bTcpip)
            break;
        return storeText(pValue, m_pInstrument->hostName());
    case VI_ATTR_TCPIP_PORT:
        if (!isSocket())
            break;
        return store<ViUInt16>(pValue, m_cAsked.port());
    case VI_ATTR_TCPIP_DEVICE_NAME:
        if (!bTcpip || isSocket())
            break;
        return storeText(pValue, cResource.deviceName());
    default:
        break;
    }
    return VI_ERROR_NSUP_ATTR;
}

// The sizes are only recorded, for getAttribute and describe; no buffer is allocated here and 0 is
// accepted. One mask may set both sizes, as VI_READ_BUF | VI_WRITE_BUF does.
ViStatus CSimSession::setBuf(ViUInt16 iMask, ViUInt32 iSize)
{
    // One bit outside the four refuses the whole mask, even next to a valid one.
    if (iMask == 0 || (iMask & ~(VI_READ_BUF | VI_WRITE_BUF | VI_IO_IN_BUF | VI_IO_OUT_BUF)) != 0)
        return VI_ERROR_INV_MASK;
    const ViStatus iFault = m_pInstrument->checkCall("viSetBuf");
    if (iFault != VI_SUCCESS)
        return iFault;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (iMask & (VI_READ_BUF | VI_IO_IN_BUF))
        m_iReadBufferSize = iSize;
    if (iMask & (VI_WRITE_BUF | VI_IO_OUT_BUF))
        m_iWriteBufferSize = iSize;
    return VI_SUCCESS;
}

// A null pData is accepted only with a count of 0. The count done is passed on even when the write
// fails, so the caller can see a partial transfer.
ViStatus CSimSession::write(ViConstBuf pData, ViUInt32 iCount, ViPUInt32 pDone)
{
    if (!pData && iCount != 0)
        return VI_ERROR_USER_BUF;
    bool bEnd = false;
    {
        // The flag is copied so that other threads can use the session's settings while the
        // instrument works. A change made meanwhile counts from the next write.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        bEnd = m_bSendEnd != VI_FALSE;
    }
    ViUInt32 iDone = 0;
    const ViStatus iStatus = m_pInstrument->write(m_iGeneration, pData, iCount, bEnd, isSocket(), iDone);
    if (pDone)
        *pDone = iDone;
    return iStatus;
}

// The caller must hold m_cMutex. Copying all settings in one go keeps a read from mixing an old
// termination character with a new enable flag.
CSimReadMode CSimSession::readModeLocked() const
{
    CSimReadMode cMode;
    cMode.bTermCharEnabled = m_bTermCharEnabled != VI_FALSE;
    cMode.iTermChar = m_iTermChar;
    cMode.bStream = isSocket();
    cMode.iTimeoutMs = m_iTimeoutMs;
    return cMode;
}

ViStatus CSimSession::read(ViPBuf pBuffer, ViUInt32 iCount, ViPUInt32 pDone)
{
    if (!pBuffer && iCount != 0)
        return VI_ERROR_USER_BUF;
    CSimReadMode cMode;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        cMode = readModeLocked();
    }
    ViUInt32 iDone = 0;
    const ViStatus iStatus = m_pInstrument->read(m_iGeneration, pBuffer, iCount, cMode, iDone);
    if (pDone)
        *pDone = iDone;
    return iStatus;
}

ViStatus CSimSession::readStatusByte(ViPUInt16 pStatusByte)
{
    if (!pStatusByte)
        return VI_ERROR_USER_BUF;
    // The pointer is checked first, so a null pointer on a socket session gives VI_ERROR_USER_BUF.
    if (isSocket())
        return VI_ERROR_NSUP_OPER;
    return m_pInstrument->readStatusByte(m_iGeneration, *pStatusByte);
}

// There is no socket check as in controlRen; the instrument gets the call for every kind of
// session. Queued events stay.
ViStatus CSimSession::clear()
{
    return m_pInstrument->deviceClear(m_iGeneration);
}

ViStatus CSimSession::controlRen(ViUInt16 iMode)
{
    if (isSocket())
        return VI_ERROR_NSUP_OPER;
    return m_pInstrument->controlRen(m_iGeneration, iMode);
}

// Once the arguments and the fault check pass, the call returns VI_SUCCESS even if the read fails;
// the failure is found only in the event's status. The buffer is already filled on return.
ViStatus CSimSession::readAsync(ViPBuf pBuffer, ViUInt32 iCount, ViPJobId pJobId)
{
    if (!pBuffer && iCount != 0)
        return VI_ERROR_USER_BUF;
    const ViStatus iFault = m_pInstrument->checkCall("viReadAsync");
    if (iFault != VI_SUCCESS)
        return iFault;
    CSimEventRecord cEvent;
    cEvent.pBuffer = pBuffer;
    CSimReadMode cMode;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        cMode = readModeLocked();
        // Ids count up from 1 within the session. With reads on several threads, events are queued
        // in the order the reads finish, which may differ from the order of ids.
        cEvent.iJobId = m_iNextJobId++;
    }
    ViUInt32 iDone = 0;
    cEvent.iStatus = m_pInstrument->read(m_iGeneration, pBuffer, iCount, cMode, iDone);
    cEvent.lCount = iDone;
    // The id is stored before the event is queued, so a thread that takes the event can already
    // compare it.
    if (pJobId)
        *pJobId = cEvent.iJobId;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The flag is tested after the read, so enabling the event during the read is in time. With 50
    // events waiting the new one is dropped silently and the older ones stay.
    if (m_bCompletionQueued && m_cEvents.size() < s_iEventQueueLength)
        m_cEvents.push_back(cEvent);
    return VI_SUCCESS;
}

ViStatus CSimSession::enableEvent(ViEventType iType, ViUInt16 iMechanism, ViEventFilter iContext)
{
    if (!isEventType(iType))
        return VI_ERROR_INV_EVENT;
    if (iMechanism == VI_HNDLR || iMechanism == VI_SUSPEND_HNDLR)
        return VI_ERROR_HNDLR_NINSTALLED;
    if (iMechanism != VI_QUEUE)
        return VI_ERROR_INV_MECH;
    if (iContext != VI_NULL)
        return VI_ERROR_INV_CONTEXT;
    const ViStatus iFault = m_pInstrument->checkCall("viEnableEvent");
    if (iFault != VI_SUCCESS)
        return iFault;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // The reference picks the flag of the asked type, so the same lines test and set either one.
    bool& bQueued = iType == VI_EVENT_IO_COMPLETION ? m_bCompletionQueued : m_bServiceRequestQueued;
    const bool bWasQueued = bQueued;
    bQueued = true;
    return bWasQueued ? VI_SUCCESS_EVENT_EN : VI_SUCCESS;
}

// Switches the flags only. Events already queued stay and can be taken once their type is enabled
// again.
ViStatus CSimSession::disableEvent(ViEventType iType, ViUInt16 iMechanism)
{
    if (!isEventType(iType) && iType != VI_ALL_ENABLED_EVENTS)
        return VI_ERROR_INV_EVENT;
    if (iMechanism != VI_QUEUE && iMechanism != VI_ALL_MECH)
        return VI_ERROR_INV_MECH;
    const ViStatus iFault = m_pInstrument->checkCall("viDisableEvent");
    if (iFault != VI_SUCCESS)
        return iFault;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    bool bWasQueued = false;
    // Both conditions exclude the other type instead of naming their own, so VI_ALL_ENABLED_EVENTS
    // passes through both. If one flag was on, the result is VI_SUCCESS; a repeat gives
    // VI_SUCCESS_EVENT_DIS.
    if (iType != VI_EVENT_SERVICE_REQ) {
        bWasQueued = m_bCompletionQueued;
        m_bCompletionQueued = false;
    }
    if (iType != VI_EVENT_IO_COMPLETION) {
        bWasQueued = bWasQueued || m_bServiceRequestQueued;
        m_bServiceRequestQueued = false;
    }
    return bWasQueued ? VI_SUCCESS : VI_SUCCESS_EVENT_DIS;
}

ViStatus CSimSession::waitOnEvent(ViEventType iType, CSimEventRecord& cEvent)
{
    if (!isEventType(iType) && iType != VI_ALL_ENABLED_EVENTS)
        return VI_ERROR_INV_EVENT;
    const ViStatus iFault = m_pInstrument->checkCall("viWaitOnEvent");
    if (iFault != VI_SUCCESS)
        return iFault;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // For VI_ALL_ENABLED_EVENTS one enabled type is enough.
    const bool bEnabled = iType == VI_ALL_ENABLED_EVENTS ? (m_bCompletionQueued || m_bServiceRequestQueued)
                                                         : (iType == VI_EVENT_IO_COMPLETION ? m_bCompletionQueued : m_bServiceRequestQueued);
    if (!bEnabled)
        return VI_ERROR_NENABLED;
    // readAsync appends at the back, so the first match from the front is the oldest.
    for (auto it = m_cEvents.begin(); it != m_cEvents.end(); ++it) {
        if (iType == VI_ALL_ENABLED_EVENTS || it->iType == iType) {
            cEvent = *it;
            // The erase invalidates the iterator. The record is copied before it, and both paths
            // below return without going on with the outer loop.
            m_cEvents.erase(it);
            // With two completions queued, the first call returns VI_SUCCESS_QUEUE_NEMPTY, the
            // second VI_SUCCESS and the third VI_ERROR_TMO.
            for (const CSimEventRecord& cOther : m_cEvents) {
                if (iType == VI_ALL_ENABLED_EVENTS || cOther.iType == iType)
                    return VI_SUCCESS_QUEUE_NEMPTY;
            }
            return VI_SUCCESS;
        }
    }
    return VI_ERROR_TMO;
}

std::string CSimSession::describe(ViSession iId) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::ostringstream cText;
    // unsigned() prints the termination character as a number: the default '\n' appears as 10 and
    // does not break the line.
    cText << "session " << iId << " class=" << m_cAsked.resourceClass() << " tmo=" << m_iTimeoutMs
          << " send_end=" << m_bSendEnd << " termchar=" << unsigned(m_iTermChar) << " termchar_en=" << m_bTermCharEnabled
          << " rd_buf=" << m_iReadBufferSize << " wr_buf=" << m_iWriteBufferSize << " rd_mode=" << m_iReadBufferMode
          << " wr_mode=" << m_iWriteBufferMode;
    return cText.str();
}

} // namespace simvisa
