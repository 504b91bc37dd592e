#pragma once

#include "VisaTypes.h"

#include <deque>
#include <string>

namespace simvisa {

// How one read takes bytes from the output queue.
struct CSimReadMode
{
    bool bTermCharEnabled = false;
    ViUInt8 iTermChar = '\n';
    // A raw socket carries no END: a read runs across response messages and
    // times out when the bytes run out before the count or the termination
    // character is reached.
    bool bStream = false;
    // Fault injection: at most this many bytes per read (0: no limit); a read
    // cut by it reports success as if END had come.
    ViUInt32 iShortCount = 0;
    // The session's I/O time-out: how long a read waits for an answer held back.
    ViUInt32 iTimeoutMs = 2000;
};

// The response messages of one instrument that wait to be read. Each message
// ends with END; unread bytes stay queued until they are read or the device
// is cleared, also when further commands arrive.
class CSimOutputQueue
{
public:
    void push(std::string sMessage);
    // Takes up to iCount bytes as one VISA read does; the completion code, or
    // VI_ERROR_TMO when no answer is (or stays) available.
    ViStatus read(ViByte* pBuffer, ViUInt32 iCount, const CSimReadMode& cMode, ViUInt32& iDone);
    void clear();
    size_t pendingBytes() const;
    bool empty() const { return m_cMessages.empty(); }

private:
    std::deque<std::string> m_cMessages;
    size_t m_iFrontOffset = 0;
    // The last message read to its end. It is released at the next push or
    // clear, so that a read costs the copy of its bytes only, as a real
    // library's read does, and never the return of a large block's memory.
    std::string m_sSpent;
};

} // namespace simvisa
