/*
 * Cuts the byte stream sent to the simulated sensor into commands and finds the handler for each.
 * feed() collects bytes in m_sPending, takes complete commands off its front and leaves an
 * unfinished one for the next call. Headers are put in upper case both when a command is made and
 * when the table is set or searched, so case does not matter.
 */
#include "simcommands.h"

#include <algorithm>
#include <cctype>

namespace zrmlib {
namespace sim {

std::string upperCase(std::string sText)
{
    std::transform(sText.begin(), sText.end(), sText.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return sText;
}

namespace {

// Without a space, find() gives npos and the whole text becomes the header. The header is taken
// before the text is moved away.
SimCommand makeCommand(std::string sText)
{
    SimCommand cCommand;
    cCommand.sHeader = upperCase(sText.substr(0, sText.find(' ')));
    cCommand.sText = std::move(sText);
    return cCommand;
}

} // namespace

// For "CAL:DATA #210" the digit 2 announces two size digits, "10" sets the block size to 10, and
// the answer is 4, the length of "#210". The size digits must all have arrived, else the answer is
// -1; a '#' without a space before it or a digit from 1 to 9 after it is plain text.
long SimCommandParser::blockHeaderLength(size_t iHash, size_t& iBlockSize) const
{
    if (iHash == 0 || m_sPending[iHash - 1] != ' ')
        return 0;
    if (iHash + 1 >= m_sPending.size())
        return -1;
    const char cDigits = m_sPending[iHash + 1];
    if (cDigits < '1' || cDigits > '9')
        return 0;
    const size_t iDigits = size_t(cDigits - '0');
    if (iHash + 2 + iDigits > m_sPending.size())
        return -1;
    iBlockSize = 0;
    for (size_t i = 0; i < iDigits; ++i) {
        const char c = m_sPending[iHash + 2 + i];
        if (c < '0' || c > '9')
            return 0;
        iBlockSize = iBlockSize * 10 + size_t(c - '0');
    }
    return long(2 + iDigits);
}

std::vector<SimCommand> SimCommandParser::feed(const uint8_t* pData, size_t iSize)
{
    m_sPending.append(reinterpret_cast<const char*>(pData), iSize);
    std::vector<SimCommand> cCommands;
    // Starts afresh with each call because the scan also restarts at the first pending byte, so an
    // open quote from earlier bytes is met again.
    bool bQuoted = false;
    size_t i = 0;
    while (i < m_sPending.size()) {
        const char c = m_sPending[i];
        if (c == '"') {
            bQuoted = !bQuoted;
        } else if (!bQuoted && c == '\r') {
            std::string sText = m_sPending.substr(0, i);
            if (!sText.empty() && sText.back() == '\n')
                sText.pop_back();
            cCommands.push_back(makeCommand(std::move(sText)));
            m_sPending.erase(0, i + 1);
            i = 0;
            continue;
        } else if (!bQuoted && c == '#') {
            size_t iBlockSize = 0;
            const long lHeader = blockHeaderLength(i, iBlockSize);
            if (lHeader < 0)
                break;
            if (lHeader > 0) {
                const size_t iDataStart = i + size_t(lHeader);
                // The whole header is known to be present here, so the subtraction cannot go below
                // zero. A block that is still short stays pending and its header is read again
                // next time.
                if (m_sPending.size() - iDataStart < iBlockSize)
                    break;
                // Leaves out the space before '#', which blockHeaderLength() has made sure is
                // there.
                SimCommand cCommand = makeCommand(m_sPending.substr(0, i - 1));
                cCommand.bBlock = true;
                cCommand.aBlock.assign(m_sPending.begin() + long(iDataStart),
                                       m_sPending.begin() + long(iDataStart + iBlockSize));
                cCommands.push_back(std::move(cCommand));
                m_sPending.erase(0, iDataStart + iBlockSize);
                i = 0;
                continue;
            }
        }
        ++i;
    }
    return cCommands;
}

void SimCommandTable::set(const std::string& sHeader, SimCommandHandler fHandler)
{
    m_cHandlers[upperCase(sHeader)] = std::move(fHandler);
}

// The reference points into the table, so a later set() for the same header changes the handler
// behind it.
const SimCommandHandler& SimCommandTable::find(const std::string& sHeader) const
{
    const auto it = m_cHandlers.find(upperCase(sHeader));
    return it != m_cHandlers.end() ? it->second : m_fFallback;
}

} // namespace sim
} // namespace zrmlib
