#pragma once

#include "CScpiCommandTable.h"
#include "CScpiInputScanner.h"
#include "CSimErrorQueue.h"
#include "CSimFaults.h"
#include "CSimModel.h"
#include "CSimOutputQueue.h"
#include "CSimResourceName.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace simvisa {

// One write as the instrument received it.
struct CSimWriteRecord
{
    std::string sBytes;
    bool bEnd = false;
};

// One simulated instrument: its resource, its SCPI model and command table,
// its input, output and error queues, the transcript of its latest writes,
// and the faults injected into it. Sessions reach it from several threads; every
// public operation takes the instrument's lock.
//
// A session remembers the generation under which it opened the instrument;
// when the instrument vanishes and comes back, or is removed, that session has
// lost its connection and its I/O fails with VI_ERROR_CONN_LOST.
class CSimInstrument
{
public:
    // Writes and read counts that the record keeps unless the "record" key says otherwise.
    static constexpr size_t s_iRecordKeptByDefault = 1000;
    // A value of the "record" key: a count or "all"; false with sError otherwise.
    static bool parseRecord(const std::string& sValue, size_t& iKept, std::string& sError);

    CSimInstrument(std::string sName, CSimResourceName cResource, size_t iRecordKept = s_iRecordKeptByDefault);
    ~CSimInstrument();

    // The name under which the instrument is listed, as configured.
    const std::string& name() const { return m_sName; }
    const CSimResourceName& resource() const { return m_cResource; }
    // Whether cAsked addresses this instrument: its own name or, for a LAN
    // instrument with a socket port, its raw socket.
    bool answers(const CSimResourceName& cAsked) const;
    // Present instruments are listed by a resource search and can be opened;
    // one that the present key took away, or in an outage of its model, is not.
    bool isPresent();

    // One configuration key; false with sError for an unknown key or a bad value.
    bool setProperty(const std::string& sKey, const std::string& sValue, std::string& sError);
    // The instrument leaves the library for good: every session loses it.
    void retire();

    // Opening: VI_SUCCESS and the generation, or the failure.
    ViStatus open(uint64_t& iGeneration);
    // A call that does not reach the instrument: only injected failures.
    ViStatus checkCall(const char* pszCall);
    ViStatus write(uint64_t iGeneration, const ViByte* pData, ViUInt32 iCount, bool bEnd, bool bSocket, ViUInt32& iDone);
    ViStatus read(uint64_t iGeneration, ViByte* pBuffer, ViUInt32 iCount, CSimReadMode cMode, ViUInt32& iDone);
    // Status byte: bit 2 error queue not empty, bit 4 message available.
    ViStatus readStatusByte(uint64_t iGeneration, ViUInt16& iStatusByte);
    // Device clear: input and output queues emptied; the error queue stays.
    ViStatus deviceClear(uint64_t iGeneration);
    ViStatus controlRen(uint64_t iGeneration, ViUInt16 iMode);
    // viTerminate of an asynchronous job: jobs complete at once, so it only counts.
    void countTerminate();

    std::string hostName() const;
    std::string address() const;

    // The writes kept, one line each: END flag (1 or 0), a blank and the escaped bytes.
    std::string transcript() const;
    // Empties the transcript and the record of read sizes.
    void clearTranscript();
    // key=value lines describing the instrument's state, then the model's.
    std::string state();

private:
    struct CannedCommand
    {
        std::string sPattern;
        enum { E_ANSWER, E_BLOCK, E_ACCEPT } eKind;
        std::string sData;
    };

    bool applyModel(const std::string& sModel, std::string& sError);
    void rebuildCommandTableLocked();
    bool addCannedLocked(CannedCommand cCommand, std::string& sError);
    // The injected failure of the call, or VI_ERROR_CONN_LOST for a session of
    // an earlier appearance; VI_SUCCESS when the call may reach the instrument.
    ViStatus beginIoLocked(const char* pszCall, uint64_t iGeneration);
    void executeLocked(const CScpiMessage& cMessage);
    // Whether the instrument can be reached now. An outage of the model that
    // has begun breaks the sessions opened before it, once.
    bool presentLocked();
    // The sessions opened so far lose the instrument for good, and its
    // queues are emptied.
    void dropSessionsLocked();
    // Moves the held answers that are due to the output queue.
    void releaseHeldLocked();
    // A read finds no answer: it waits, on the simulated clock, up to its
    // time-out for the next held answer.
    void awaitHeldLocked(ViUInt32 iTimeoutMs);

    const std::string m_sName;
    const CSimResourceName m_cResource;

    mutable std::mutex m_cMutex;
    std::unique_ptr<CSimModel> m_pModel;
    std::vector<CannedCommand> m_cCanned;
    CScpiCommandTable m_cCommands;
    CScpiInputScanner m_cInput;
    CSimOutputQueue m_cOutput;
    // Answers held back until a time of the simulated clock, in order.
    struct HeldAnswer
    {
        std::string sMessage;
        uint64_t iDueMs;
    };
    std::deque<HeldAnswer> m_cHeld;
    CSimErrorQueue m_cErrors;
    CSimFaults m_cFaults;
    EBlockFault m_eBlockFault = EBlockFault::E_NONE;
    // The newest m_iRecordKept writes and read counts; m_iWrites counts every
    // write since the record was last emptied.
    std::deque<CSimWriteRecord> m_cTranscript;
    // The count asked for by each read kept, in order.
    std::deque<ViUInt32> m_cReadSizes;
    size_t m_iRecordKept;
    uint64_t m_iWrites = 0;

    bool m_bPresent = true;
    // Start of the model's outage that broke the sessions; 0 before any.
    uint64_t m_iOutageStartMs = 0;
    bool m_bRetired = false;
    uint64_t m_iGeneration = 1;
    ViUInt16 m_iSocketPort = 0;
    std::string m_sHostName;
    std::string m_sAddress;
    bool m_bRemote = false;
    unsigned m_iDeviceClears = 0;
    unsigned m_iGoToLocal = 0;
    unsigned m_iStatusByteReads = 0;
    unsigned m_iTerminates = 0;
};

} // namespace simvisa
