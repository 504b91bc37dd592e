#pragma once

#include <deque>
#include <string>

namespace simvisa {

// The SCPI error queue of one instrument: first in, first out, at most
// s_iCapacity entries, the last of which becomes -350 "Queue overflow" when
// more errors arrive than fit.
class CSimErrorQueue
{
public:
    static constexpr size_t s_iCapacity = 32;

    void push(int iCode, const std::string& sText);
    // Adds one entry given as the instrument reports it: <code>,"<text>".
    bool pushReported(const std::string& sEntry);
    // The oldest entry as the instrument reports it, or 0,"No error".
    std::string pop();
    void clear() { m_cEntries.clear(); }
    size_t size() const { return m_cEntries.size(); }

private:
    std::deque<std::string> m_cEntries;
};

} // namespace simvisa
