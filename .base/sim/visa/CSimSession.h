#pragma once

#include "CSimInstrument.h"
#include "CSimResourceName.h"
#include "VisaTypes.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace simvisa {

// What an event object holds: an I/O completion of an asynchronous read.
struct CSimEventRecord
{
    ViEventType iType = VI_EVENT_IO_COMPLETION;
    ViStatus iStatus = VI_SUCCESS;
    ViUInt64 lCount = 0;
    ViJobId iJobId = 0;
    ViBuf pBuffer = nullptr;

    ViStatus getAttribute(ViAttr iAttribute, void* pValue) const;
};

// One open session on an instrument: its attributes (time-out, END, the
// termination character, buffers), its queue of events, and its reads and
// writes, which reach the instrument under the instrument's own lock.
// Time-outs do not wait: an answer is there or it is not, so a read that finds
// none fails at once with VI_ERROR_TMO, and so does a wait for an event.
class CSimSession
{
public:
    CSimSession(ViSession iRmSession, std::shared_ptr<CSimInstrument> pInstrument, CSimResourceName cAsked,
                std::string sAskedName, uint64_t iGeneration);

    ViSession rmSession() const { return m_iRmSession; }
    const std::shared_ptr<CSimInstrument>& instrument() const { return m_pInstrument; }

    ViStatus setAttribute(ViAttr iAttribute, ViAttrState iValue);
    ViStatus getAttribute(ViAttr iAttribute, void* pValue) const;
    ViStatus setBuf(ViUInt16 iMask, ViUInt32 iSize);
    ViStatus write(ViConstBuf pData, ViUInt32 iCount, ViPUInt32 pDone);
    ViStatus read(ViPBuf pBuffer, ViUInt32 iCount, ViPUInt32 pDone);
    ViStatus readStatusByte(ViPUInt16 pStatusByte);
    ViStatus clear();
    ViStatus controlRen(ViUInt16 iMode);
    // The read runs at once; its completion is queued when the event is enabled.
    ViStatus readAsync(ViPBuf pBuffer, ViUInt32 iCount, ViPJobId pJobId);
    ViStatus enableEvent(ViEventType iType, ViUInt16 iMechanism, ViEventFilter iContext);
    ViStatus disableEvent(ViEventType iType, ViUInt16 iMechanism);
    // Takes the oldest queued event of the type into cEvent.
    ViStatus waitOnEvent(ViEventType iType, CSimEventRecord& cEvent);

    // "session <id> class=INSTR tmo=... ..." for the control interface.
    std::string describe(ViSession iId) const;

private:
    bool isSocket() const { return m_cAsked.kind() == CSimResourceName::E_TCPIP_SOCKET; }
    CSimReadMode readModeLocked() const;

    const ViSession m_iRmSession;
    const std::shared_ptr<CSimInstrument> m_pInstrument;
    const CSimResourceName m_cAsked;
    const std::string m_sAskedName;
    const uint64_t m_iGeneration;

    mutable std::mutex m_cMutex;
    ViUInt32 m_iTimeoutMs = 2000;
    ViBoolean m_bSendEnd = VI_TRUE;
    ViUInt8 m_iTermChar = '\n';
    ViBoolean m_bTermCharEnabled = VI_FALSE;
    ViUInt16 m_iReadBufferMode = VI_FLUSH_WHEN_FULL;
    ViUInt16 m_iWriteBufferMode = VI_FLUSH_WHEN_FULL;
    ViUInt32 m_iReadBufferSize = 4096;
    ViUInt32 m_iWriteBufferSize = 4096;
    bool m_bCompletionQueued = false;
    bool m_bServiceRequestQueued = false;
    ViJobId m_iNextJobId = 1;
    std::deque<CSimEventRecord> m_cEvents;
};

} // namespace simvisa
