/*
 * Keeps an instrument's errors as finished answer texts, so that pop() can hand them out
 * unchanged. Entries from push() and pushReported() share one queue and one limit.
 */
#include "CSimErrorQueue.h"

#include "SimText.h"

namespace simvisa {

void CSimErrorQueue::push(int iCode, const std::string& sText)
{
    // The 33rd error overwrites the newest entry, so the 31 oldest survive.
    if (m_cEntries.size() >= s_iCapacity) {
        m_cEntries.back() = "-350,\"Queue overflow\"";
        return;
    }
    m_cEntries.push_back(std::to_string(iCode) + ",\"" + sText + "\"");
}

bool CSimErrorQueue::pushReported(const std::string& sEntry)
{
    const std::string sTrimmed = trimmed(sEntry);
    const size_t iComma = sTrimmed.find(',');
    int64_t iCode = 0;
    // Code 0 is refused because it means that there is no error.
    if (iComma == std::string::npos || !parseStatusNumber(trimmed(sTrimmed.substr(0, iComma)), iCode) || iCode == 0)
        return false;
    // Only the first comma separates, so the text may contain more.
    std::string sText = trimmed(sTrimmed.substr(iComma + 1));
    if (sText.size() < 2 || sText.front() != '"' || sText.back() != '"')
        return false;
    push(int(iCode), sText.substr(1, sText.size() - 2));
    return true;
}

std::string CSimErrorQueue::pop()
{
    if (m_cEntries.empty())
        return "0,\"No error\"";
    std::string sEntry = std::move(m_cEntries.front());
    m_cEntries.pop_front();
    return sEntry;
}

} // namespace simvisa
