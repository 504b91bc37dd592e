/*
 * Hands out queued response messages piece by piece, the way a VISA read does. Reads consume the
 * front message through m_iFrontOffset, which stays below that message's size and is 0 whenever
 * the queue is empty; push appends behind it, and clear resets both.
 */
#include "CSimOutputQueue.h"

#include <algorithm>
#include <cstring>

namespace simvisa {

void CSimOutputQueue::push(std::string sMessage)
{
    m_sSpent = std::string();
    // An empty message would make a read succeed with zero bytes, so it is not queued.
    if (!sMessage.empty())
        m_cMessages.push_back(std::move(sMessage));
}

ViStatus CSimOutputQueue::read(ViByte* pBuffer, ViUInt32 iCount, const CSimReadMode& cMode, ViUInt32& iDone)
{
    iDone = 0;
    const ViUInt32 iLimit = cMode.iShortCount != 0 && cMode.iShortCount < iCount ? cMode.iShortCount : iCount;
    while (iDone < iLimit) {
        if (m_cMessages.empty())
            return VI_ERROR_TMO;
        const std::string& sFront = m_cMessages.front();
        const char* pStart = sFront.data() + m_iFrontOffset;
        size_t iTake = std::min<size_t>(iLimit - iDone, sFront.size() - m_iFrontOffset);
        const void* pTerm = cMode.bTermCharEnabled ? std::memchr(pStart, cMode.iTermChar, iTake) : nullptr;
        if (pTerm)
            iTake = size_t(static_cast<const char*>(pTerm) - pStart) + 1;
        std::memcpy(pBuffer + iDone, pStart, iTake);
        iDone += ViUInt32(iTake);
        m_iFrontOffset += iTake;
        if (m_iFrontOffset == sFront.size()) {
            m_sSpent = std::move(m_cMessages.front());
            m_cMessages.pop_front();
            m_iFrontOffset = 0;
            // The end of a message wins over the termination character: reading all of "OK\n"
            // gives VI_SUCCESS here, but VI_SUCCESS_TERM_CHAR in stream mode.
            if (!cMode.bStream)
                return VI_SUCCESS;
        }
        if (pTerm)
            return VI_SUCCESS_TERM_CHAR;
    }
    return iLimit < iCount ? VI_SUCCESS : VI_SUCCESS_MAX_CNT;
}

void CSimOutputQueue::clear()
{
    m_sSpent = std::string();
    m_cMessages.clear();
    m_iFrontOffset = 0;
}

size_t CSimOutputQueue::pendingBytes() const
{
    size_t iBytes = 0;
    for (const std::string& sMessage : m_cMessages)
        iBytes += sMessage.size();
    return iBytes - m_iFrontOffset;
}

} // namespace simvisa
