#pragma once

// Our own declarations of the VISA C interface (IVI VISA), for a library that
// is loaded at run time and whose functions are resolved by name.
//
// Only what Lumetra uses is declared: the scalar and handle types, the
// completion and error codes it meets, the attributes, events, access modes and
// interface types it reads or sets, and one pointer type per function it
// resolves. The layout follows the 64-bit Linux ABI of the interface: status
// codes are signed 32-bit, sessions and other handles unsigned 32-bit, and an
// attribute value passed by value is 64 bits wide.

#include <cstdint>

// Scalar types.
typedef int32_t ViInt32;
typedef uint32_t ViUInt32;
typedef int16_t ViInt16;
typedef uint16_t ViUInt16;
typedef int8_t ViInt8;
typedef uint8_t ViUInt8;
typedef uint64_t ViUInt64;
typedef char ViChar;
typedef unsigned char ViByte;
typedef ViUInt16 ViBoolean;

typedef ViUInt32* ViPUInt32;
typedef ViUInt16* ViPUInt16;
typedef ViUInt64* ViPUInt64;
typedef ViByte* ViBuf;
typedef ViByte* ViPBuf;
typedef const ViByte* ViConstBuf;
typedef ViChar* ViString;
typedef const ViChar* ViConstString;
typedef ViString ViRsrc;
typedef ViConstString ViConstRsrc;
typedef void* ViAddr;

// Completion or error code: negative is an error, 0 success, positive success
// with a completion code.
typedef ViInt32 ViStatus;

// Handles.
typedef ViUInt32 ViObject;
typedef ViObject ViSession;
typedef ViObject ViFindList;
typedef ViObject ViEvent;
typedef ViSession* ViPSession;
typedef ViFindList* ViPFindList;
typedef ViEvent* ViPEvent;

typedef ViUInt32 ViAttr;
typedef ViUInt64 ViAttrState;
typedef ViUInt32 ViAccessMode;
typedef ViUInt32 ViEventType;
typedef ViEventType* ViPEventType;
typedef ViUInt32 ViEventFilter;
typedef ViUInt32 ViJobId;
typedef ViJobId* ViPJobId;

constexpr ViStatus visaStatus(ViUInt32 iCode) { return static_cast<ViStatus>(iCode); }

constexpr ViObject VI_NULL = 0;
constexpr ViBoolean VI_FALSE = 0;
constexpr ViBoolean VI_TRUE = 1;
// Smallest buffer for a resource description (viFindRsrc, viFindNext), a
// status description (viStatusDesc) or a string attribute, terminating zero
// included.
constexpr ViUInt32 VI_FIND_BUFLEN = 256;
constexpr ViUInt32 VI_TMO_IMMEDIATE = 0;
constexpr ViUInt32 VI_TMO_INFINITE = 0xFFFFFFFFu;

// Completion codes.
constexpr ViStatus VI_SUCCESS = 0;
constexpr ViStatus VI_SUCCESS_EVENT_EN = visaStatus(0x3FFF0002u);
constexpr ViStatus VI_SUCCESS_EVENT_DIS = visaStatus(0x3FFF0003u);
constexpr ViStatus VI_SUCCESS_QUEUE_EMPTY = visaStatus(0x3FFF0004u);
constexpr ViStatus VI_SUCCESS_TERM_CHAR = visaStatus(0x3FFF0005u);
constexpr ViStatus VI_SUCCESS_MAX_CNT = visaStatus(0x3FFF0006u);
constexpr ViStatus VI_SUCCESS_QUEUE_NEMPTY = visaStatus(0x3FFF0080u);
constexpr ViStatus VI_SUCCESS_SYNC = visaStatus(0x3FFF009Bu);
constexpr ViStatus VI_WARN_NULL_OBJECT = visaStatus(0x3FFF0082u);
constexpr ViStatus VI_WARN_NSUP_ATTR_STATE = visaStatus(0x3FFF0084u);
constexpr ViStatus VI_WARN_UNKNOWN_STATUS = visaStatus(0x3FFF0085u);
constexpr ViStatus VI_WARN_NSUP_BUF = visaStatus(0x3FFF0088u);

// Error codes.
constexpr ViStatus VI_ERROR_SYSTEM_ERROR = visaStatus(0xBFFF0000u);
constexpr ViStatus VI_ERROR_INV_OBJECT = visaStatus(0xBFFF000Eu);
constexpr ViStatus VI_ERROR_RSRC_LOCKED = visaStatus(0xBFFF000Fu);
constexpr ViStatus VI_ERROR_INV_EXPR = visaStatus(0xBFFF0010u);
constexpr ViStatus VI_ERROR_RSRC_NFOUND = visaStatus(0xBFFF0011u);
constexpr ViStatus VI_ERROR_INV_RSRC_NAME = visaStatus(0xBFFF0012u);
constexpr ViStatus VI_ERROR_INV_ACC_MODE = visaStatus(0xBFFF0013u);
constexpr ViStatus VI_ERROR_TMO = visaStatus(0xBFFF0015u);
constexpr ViStatus VI_ERROR_CLOSING_FAILED = visaStatus(0xBFFF0016u);
constexpr ViStatus VI_ERROR_INV_JOB_ID = visaStatus(0xBFFF001Cu);
constexpr ViStatus VI_ERROR_NSUP_ATTR = visaStatus(0xBFFF001Du);
constexpr ViStatus VI_ERROR_NSUP_ATTR_STATE = visaStatus(0xBFFF001Eu);
constexpr ViStatus VI_ERROR_ATTR_READONLY = visaStatus(0xBFFF001Fu);
constexpr ViStatus VI_ERROR_INV_EVENT = visaStatus(0xBFFF0026u);
constexpr ViStatus VI_ERROR_INV_MECH = visaStatus(0xBFFF0027u);
constexpr ViStatus VI_ERROR_HNDLR_NINSTALLED = visaStatus(0xBFFF0028u);
constexpr ViStatus VI_ERROR_INV_CONTEXT = visaStatus(0xBFFF002Au);
constexpr ViStatus VI_ERROR_QUEUE_OVERFLOW = visaStatus(0xBFFF002Du);
constexpr ViStatus VI_ERROR_NENABLED = visaStatus(0xBFFF002Fu);
constexpr ViStatus VI_ERROR_ABORT = visaStatus(0xBFFF0030u);
constexpr ViStatus VI_ERROR_RAW_WR_PROT_VIOL = visaStatus(0xBFFF0034u);
constexpr ViStatus VI_ERROR_RAW_RD_PROT_VIOL = visaStatus(0xBFFF0035u);
constexpr ViStatus VI_ERROR_OUTP_PROT_VIOL = visaStatus(0xBFFF0036u);
constexpr ViStatus VI_ERROR_INP_PROT_VIOL = visaStatus(0xBFFF0037u);
constexpr ViStatus VI_ERROR_BERR = visaStatus(0xBFFF0038u);
constexpr ViStatus VI_ERROR_IN_PROGRESS = visaStatus(0xBFFF0039u);
constexpr ViStatus VI_ERROR_INV_SETUP = visaStatus(0xBFFF003Au);
constexpr ViStatus VI_ERROR_ALLOC = visaStatus(0xBFFF003Cu);
constexpr ViStatus VI_ERROR_INV_MASK = visaStatus(0xBFFF003Du);
constexpr ViStatus VI_ERROR_IO = visaStatus(0xBFFF003Eu);
constexpr ViStatus VI_ERROR_NSUP_OPER = visaStatus(0xBFFF0067u);
constexpr ViStatus VI_ERROR_USER_BUF = visaStatus(0xBFFF0071u);
constexpr ViStatus VI_ERROR_RSRC_BUSY = visaStatus(0xBFFF0072u);
constexpr ViStatus VI_ERROR_INV_PARAMETER = visaStatus(0xBFFF0078u);
constexpr ViStatus VI_ERROR_INV_SIZE = visaStatus(0xBFFF007Bu);
constexpr ViStatus VI_ERROR_NIMPL_OPER = visaStatus(0xBFFF0081u);
constexpr ViStatus VI_ERROR_INV_LENGTH = visaStatus(0xBFFF0083u);
constexpr ViStatus VI_ERROR_INV_MODE = visaStatus(0xBFFF0091u);
constexpr ViStatus VI_ERROR_LIBRARY_NFOUND = visaStatus(0xBFFF009Eu);
constexpr ViStatus VI_ERROR_CONN_LOST = visaStatus(0xBFFF00A6u);
constexpr ViStatus VI_ERROR_NPERMISSION = visaStatus(0xBFFF00A8u);

// Access modes of viOpen.
constexpr ViAccessMode VI_NO_LOCK = 0;
constexpr ViAccessMode VI_EXCLUSIVE_LOCK = 1;
constexpr ViAccessMode VI_SHARED_LOCK = 2;
constexpr ViAccessMode VI_LOAD_CONFIG = 4;

// Session attributes; the comment names the type of the value.
constexpr ViAttr VI_ATTR_RSRC_CLASS = 0xBFFF0001u;       // string
constexpr ViAttr VI_ATTR_RSRC_NAME = 0xBFFF0002u;        // string
constexpr ViAttr VI_ATTR_SEND_END_EN = 0x3FFF0016u;      // ViBoolean
constexpr ViAttr VI_ATTR_TERMCHAR = 0x3FFF0018u;         // ViUInt8
constexpr ViAttr VI_ATTR_TMO_VALUE = 0x3FFF001Au;        // ViUInt32, ms
constexpr ViAttr VI_ATTR_RD_BUF_OPER_MODE = 0x3FFF002Au; // ViUInt16
constexpr ViAttr VI_ATTR_RD_BUF_SIZE = 0x3FFF002Bu;      // ViUInt32
constexpr ViAttr VI_ATTR_WR_BUF_OPER_MODE = 0x3FFF002Du; // ViUInt16
constexpr ViAttr VI_ATTR_WR_BUF_SIZE = 0x3FFF002Eu;      // ViUInt32
constexpr ViAttr VI_ATTR_TERMCHAR_EN = 0x3FFF0038u;      // ViBoolean
constexpr ViAttr VI_ATTR_INTF_TYPE = 0x3FFF0171u;        // ViUInt16, VI_INTF_*
constexpr ViAttr VI_ATTR_INTF_NUM = 0x3FFF0176u;         // ViUInt16, board number
constexpr ViAttr VI_ATTR_MANF_ID = 0x3FFF00D9u;          // ViUInt16
constexpr ViAttr VI_ATTR_MODEL_CODE = 0x3FFF00DFu;       // ViUInt16
constexpr ViAttr VI_ATTR_TCPIP_ADDR = 0xBFFF0195u;       // string
constexpr ViAttr VI_ATTR_TCPIP_HOSTNAME = 0xBFFF0196u;   // string
constexpr ViAttr VI_ATTR_TCPIP_PORT = 0x3FFF0197u;       // ViUInt16
constexpr ViAttr VI_ATTR_TCPIP_DEVICE_NAME = 0xBFFF0199u; // string
constexpr ViAttr VI_ATTR_USB_SERIAL_NUM = 0xBFFF01A0u;   // string
constexpr ViAttr VI_ATTR_USB_INTFC_NUM = 0x3FFF01A1u;    // ViInt16

// Attributes of an event object.
constexpr ViAttr VI_ATTR_JOB_ID = 0x3FFF4006u;       // ViJobId
constexpr ViAttr VI_ATTR_EVENT_TYPE = 0x3FFF4010u;   // ViEventType
constexpr ViAttr VI_ATTR_STATUS = 0x3FFF4025u;       // ViStatus
constexpr ViAttr VI_ATTR_RET_COUNT_32 = 0x3FFF4026u; // ViUInt32
constexpr ViAttr VI_ATTR_BUFFER = 0x3FFF4027u;       // ViBuf
constexpr ViAttr VI_ATTR_RET_COUNT_64 = 0x3FFF4028u; // ViUInt64

// Values of VI_ATTR_RD_BUF_OPER_MODE and VI_ATTR_WR_BUF_OPER_MODE.
constexpr ViUInt16 VI_FLUSH_ON_ACCESS = 1;
constexpr ViUInt16 VI_FLUSH_WHEN_FULL = 2;

// Masks of viSetBuf.
constexpr ViUInt16 VI_READ_BUF = 1;
constexpr ViUInt16 VI_WRITE_BUF = 2;
constexpr ViUInt16 VI_IO_IN_BUF = 16;
constexpr ViUInt16 VI_IO_OUT_BUF = 32;

// Interface types (VI_ATTR_INTF_TYPE).
constexpr ViUInt16 VI_INTF_GPIB = 1;
constexpr ViUInt16 VI_INTF_VXI = 2;
constexpr ViUInt16 VI_INTF_GPIB_VXI = 3;
constexpr ViUInt16 VI_INTF_ASRL = 4;
constexpr ViUInt16 VI_INTF_PXI = 5;
constexpr ViUInt16 VI_INTF_TCPIP = 6;
constexpr ViUInt16 VI_INTF_USB = 7;

// Modes of viGpibControlREN.
constexpr ViUInt16 VI_GPIB_REN_DEASSERT = 0;
constexpr ViUInt16 VI_GPIB_REN_ASSERT = 1;
constexpr ViUInt16 VI_GPIB_REN_DEASSERT_GTL = 2;
constexpr ViUInt16 VI_GPIB_REN_ASSERT_ADDRESS = 3;
constexpr ViUInt16 VI_GPIB_REN_ASSERT_LLO = 4;
constexpr ViUInt16 VI_GPIB_REN_ASSERT_ADDRESS_LLO = 5;
constexpr ViUInt16 VI_GPIB_REN_ADDRESS_GTL = 6;

// Events and mechanisms.
constexpr ViEventType VI_EVENT_IO_COMPLETION = 0x3FFF2009u;
constexpr ViEventType VI_EVENT_SERVICE_REQ = 0x3FFF200Bu;
constexpr ViEventType VI_ALL_ENABLED_EVENTS = 0x3FFF7FFFu;
constexpr ViUInt16 VI_QUEUE = 1;
constexpr ViUInt16 VI_HNDLR = 2;
constexpr ViUInt16 VI_SUSPEND_HNDLR = 4;
constexpr ViUInt16 VI_ALL_MECH = 0xFFFF;

// The functions that Lumetra resolves by name. Each entry pairs the C name with
// the pointer type, so a lookup cannot take a name with the wrong signature:
//     auto pfOpen = reinterpret_cast<visafn::Open::Pointer>(lib.resolve(visafn::Open::s_pszName));
namespace visafn {

struct OpenDefaultRM {
    typedef ViStatus (*Pointer)(ViPSession pRmSession);
    static constexpr const char* s_pszName = "viOpenDefaultRM";
};
struct StatusDesc {
    // pszDesc holds at least VI_FIND_BUFLEN characters.
    typedef ViStatus (*Pointer)(ViObject iObject, ViStatus iStatus, ViChar* pszDesc);
    static constexpr const char* s_pszName = "viStatusDesc";
};
struct Open {
    typedef ViStatus (*Pointer)(ViSession iRmSession, ViConstRsrc pszResource, ViAccessMode iMode,
                                ViUInt32 iTimeoutMs, ViPSession pSession);
    static constexpr const char* s_pszName = "viOpen";
};
struct Close {
    typedef ViStatus (*Pointer)(ViObject iObject);
    static constexpr const char* s_pszName = "viClose";
};
struct Clear {
    typedef ViStatus (*Pointer)(ViSession iSession);
    static constexpr const char* s_pszName = "viClear";
};
struct GpibControlREN {
    typedef ViStatus (*Pointer)(ViSession iSession, ViUInt16 iMode);
    static constexpr const char* s_pszName = "viGpibControlREN";
};
struct SetAttribute {
    typedef ViStatus (*Pointer)(ViObject iObject, ViAttr iAttribute, ViAttrState iValue);
    static constexpr const char* s_pszName = "viSetAttribute";
};
struct GetAttribute {
    // pValue points at a variable of the attribute's type, or at a buffer of at
    // least VI_FIND_BUFLEN characters for a string attribute.
    typedef ViStatus (*Pointer)(ViObject iObject, ViAttr iAttribute, void* pValue);
    static constexpr const char* s_pszName = "viGetAttribute";
};
struct SetBuf {
    typedef ViStatus (*Pointer)(ViSession iSession, ViUInt16 iMask, ViUInt32 iSize);
    static constexpr const char* s_pszName = "viSetBuf";
};
struct Write {
    typedef ViStatus (*Pointer)(ViSession iSession, ViConstBuf pData, ViUInt32 iCount, ViPUInt32 pDone);
    static constexpr const char* s_pszName = "viWrite";
};
struct Read {
    typedef ViStatus (*Pointer)(ViSession iSession, ViPBuf pBuffer, ViUInt32 iCount, ViPUInt32 pDone);
    static constexpr const char* s_pszName = "viRead";
};
struct ReadSTB {
    typedef ViStatus (*Pointer)(ViSession iSession, ViPUInt16 pStatusByte);
    static constexpr const char* s_pszName = "viReadSTB";
};
struct FindRsrc {
    // pszDesc holds at least VI_FIND_BUFLEN characters.
    typedef ViStatus (*Pointer)(ViSession iRmSession, ViConstString pszExpression, ViPFindList pFindList,
                                ViPUInt32 pCount, ViChar* pszDesc);
    static constexpr const char* s_pszName = "viFindRsrc";
};
struct FindNext {
    typedef ViStatus (*Pointer)(ViFindList iFindList, ViChar* pszDesc);
    static constexpr const char* s_pszName = "viFindNext";
};
struct ReadAsync {
    typedef ViStatus (*Pointer)(ViSession iSession, ViPBuf pBuffer, ViUInt32 iCount, ViPJobId pJobId);
    static constexpr const char* s_pszName = "viReadAsync";
};
struct Terminate {
    typedef ViStatus (*Pointer)(ViObject iObject, ViUInt16 iDegree, ViJobId iJobId);
    static constexpr const char* s_pszName = "viTerminate";
};
struct EnableEvent {
    typedef ViStatus (*Pointer)(ViSession iSession, ViEventType iEventType, ViUInt16 iMechanism,
                                ViEventFilter iContext);
    static constexpr const char* s_pszName = "viEnableEvent";
};
struct DisableEvent {
    typedef ViStatus (*Pointer)(ViSession iSession, ViEventType iEventType, ViUInt16 iMechanism);
    static constexpr const char* s_pszName = "viDisableEvent";
};
struct WaitOnEvent {
    typedef ViStatus (*Pointer)(ViSession iSession, ViEventType iEventType, ViUInt32 iTimeoutMs,
                                ViPEventType pOutEventType, ViPEvent pOutEvent);
    static constexpr const char* s_pszName = "viWaitOnEvent";
};

} // namespace visafn
