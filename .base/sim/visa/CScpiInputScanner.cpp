/*
 * Cuts a byte stream into messages and commands with a state machine that survives between writes.
 * feed() takes single bytes through the quote and block-header states and copies block data in
 * bulk, without looking for separators. finishCommand() closes a command at ";", and
 * finishMessage() closes the message at a line feed or from end().
 */
#include "CScpiInputScanner.h"

#include <algorithm>

namespace simvisa {

void CScpiInputScanner::feed(const char* pData, size_t iSize, std::vector<CScpiMessage>& cOut)
{
    size_t i = 0;
    while (i < iSize) {
        if (m_eState == E_BLOCK_DATA || m_eState == E_INDEFINITE) {
            // A block may span several writes: with 5 bytes due and 3 at hand, 3 are taken and
            // m_iBlockRest keeps 2 for the next call.
            const size_t iTake = m_eState == E_INDEFINITE ? iSize - i : size_t(std::min<uint64_t>(m_iBlockRest, iSize - i));
            m_cCommand.sText.append(pData + i, iTake);
            m_iPending += iTake;
            i += iTake;
            if (m_eState == E_BLOCK_DATA && (m_iBlockRest -= iTake) == 0) {
                m_cCommand.iDataEnd = m_cCommand.sText.size();
                m_eState = E_NORMAL;
            }
            continue;
        }
        const char c = pData[i++];
        ++m_iPending;
        switch (m_eState) {
        case E_NORMAL:
            if (c == '\n') {
                --m_iPending;
                finishMessage(cOut);
                continue;
            }
            // The separator is left out of the text but stays counted in m_iPending.
            if (c == ';') {
                finishCommand();
                continue;
            }
            if (c == '"')
                m_eState = E_DOUBLE_QUOTE;
            else if (c == '\'')
                m_eState = E_SINGLE_QUOTE;
            else if (c == '#')
                m_eState = E_HASH;
            break;
        case E_DOUBLE_QUOTE:
            // A doubled quote inside a string closes and at once reopens it, so a ";" after it
            // still counts as text.
            if (c == '"')
                m_eState = E_NORMAL;
            break;
        case E_SINGLE_QUOTE:
            if (c == '\'')
                m_eState = E_NORMAL;
            break;
        case E_HASH:
            if (c == '0') {
                m_eState = E_INDEFINITE;
            } else if (c == '(') {
                m_iBlockRest = 0;
                m_iLengthDigits = 0;
                m_eState = E_PAREN_LENGTH;
            } else if (c >= '1' && c <= '9') {
                // For "#15hello" the "1" announces one length digit, the "5" sets the rest to 5,
                // and iDataEnd becomes 8 after the "o".
                m_iLengthDigits = c - '0';
                m_iBlockRest = 0;
                m_eState = E_BLOCK_LENGTH;
            } else {
                // A non-decimal number such as #H1F: scan the byte as usual.
                m_eState = E_NORMAL;
                // Steps back so that the byte is scanned again in the normal state, where it may
                // be a separator or open a string; the count is taken back to avoid counting it
                // twice.
                --i;
                --m_iPending;
                continue;
            }
            break;
        case E_BLOCK_LENGTH:
            if (c < '0' || c > '9') {
                // Not a block after all; the instrument reports the command.
                m_eState = E_NORMAL;
                --i;
                --m_iPending;
                continue;
            }
            // Growth stops from 2^56 on: the last step stays below 2^60, so the 64-bit value
            // cannot wrap. Further digits are still consumed.
            if (m_iBlockRest < (uint64_t(1) << 56))
                m_iBlockRest = m_iBlockRest * 10 + uint64_t(c - '0');
            if (--m_iLengthDigits == 0) {
                m_cCommand.sText += c;
                startBlockData();
                continue;
            }
            break;
        case E_PAREN_LENGTH:
            // Here m_iLengthDigits counts upwards, so that "#()" without digits is not taken as a
            // block.
            if (c == ')' && m_iLengthDigits > 0) {
                m_cCommand.sText += c;
                startBlockData();
                continue;
            }
            if (c < '0' || c > '9') {
                m_eState = E_NORMAL;
                --i;
                --m_iPending;
                continue;
            }
            ++m_iLengthDigits;
            if (m_iBlockRest < (uint64_t(1) << 56))
                m_iBlockRest = m_iBlockRest * 10 + uint64_t(c - '0');
            break;
        case E_BLOCK_DATA:
        case E_INDEFINITE:
            break;
        }
        m_cCommand.sText += c;
    }
}

void CScpiInputScanner::startBlockData()
{
    // An empty block such as "#10" must end at once, since the data state leaves only when bytes
    // arrive.
    if (m_iBlockRest == 0) {
        m_cCommand.iDataEnd = m_cCommand.sText.size();
        m_eState = E_NORMAL;
    } else {
        m_eState = E_BLOCK_DATA;
    }
}

void CScpiInputScanner::end(std::vector<CScpiMessage>& cOut)
{
    // An indefinite block has no length, so its end is known only now.
    if (m_eState == E_INDEFINITE)
        m_cCommand.iDataEnd = m_cCommand.sText.size();
    // END also ends an open string or a block cut short.
    m_eState = E_NORMAL;
    finishMessage(cOut);
}

void CScpiInputScanner::clear()
{
    m_eState = E_NORMAL;
    m_cCommand = CScpiCommandText();
    m_cMessage.clear();
    m_iPending = 0;
}

size_t CScpiInputScanner::pending() const
{
    return m_iPending;
}

void CScpiInputScanner::finishCommand()
{
    m_cMessage.push_back(std::move(m_cCommand));
    // A moved-from string has no specified content, and iDataEnd must return to 0 for the next
    // command.
    m_cCommand = CScpiCommandText();
}

void CScpiInputScanner::finishMessage(std::vector<CScpiMessage>& cOut)
{
    finishCommand();
    // Drops messages of blanks alone, such as the empty one from a second line feed or "\r\n". An
    // empty command beside a real one is kept: "*RST;" gives two entries.
    const bool bBlank = std::all_of(m_cMessage.begin(), m_cMessage.end(), [](const CScpiCommandText& cCommand) {
        return cCommand.sText.find_first_not_of(" \t\r") == std::string::npos;
    });
    if (!bBlank)
        cOut.push_back(std::move(m_cMessage));
    m_cMessage.clear();
    m_iPending = 0;
}

} // namespace simvisa
