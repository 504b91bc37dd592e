/*
 * Maps SCPI command headers to handlers. add() parses a pattern such as "SYSTem:ERRor[:NEXT]?"
 * into nodes, each with a long form, a short form and an optional mark, and find() compares a
 * received header with them node by node, newest entry first. The table only returns the handler
 * and does not call it. CScpiRequest carries header and arguments and collects the replies, and it
 * can spoil a binary block on purpose to simulate a faulty instrument.
 */
#include "CScpiCommandTable.h"

#include "SimText.h"

#include <cctype>

namespace simvisa {

// One node of a command pattern. Not file-local: the table's entries hold
// them, and the sources may be compiled together in one unit.
struct ScpiPatternNode
{
    // Both forms are held in upper case: "SYSTem" gives "SYSTEM" here and "SYST" in sShort.
    std::string sLong;
    std::string sShort;
    bool bOptional = false;
};

namespace {

// The asterisk admits common commands such as "*IDN".
bool isNodeCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '*';
}

bool parseNode(const std::string& sText, bool bOptional, std::vector<ScpiPatternNode>& cNodes)
{
    if (sText.empty())
        return false;
    ScpiPatternNode cNode;
    cNode.bOptional = bOptional;
    for (const char c : sText) {
        if (!isNodeCharacter(c))
            return false;
        cNode.sLong += char(std::toupper(static_cast<unsigned char>(c)));
        // Everything but lower-case letters belongs to the short form, digits included: "CHANnel1"
        // gives "CHAN1".
        if (!std::islower(static_cast<unsigned char>(c)))
            cNode.sShort += c;
    }
    cNodes.push_back(cNode);
    return true;
}

// "SYSTem:ERRor[:NEXT]" into nodes; false when malformed.
bool parsePattern(const std::string& sPattern, std::vector<ScpiPatternNode>& cNodes)
{
    size_t i = sPattern.empty() || sPattern[0] != ':' ? 0 : 1;
    bool bFirst = true;
    while (i < sPattern.size()) {
        bool bOptional = false;
        if (sPattern[i] == '[') {
            const size_t iClose = sPattern.find(']', i);
            if (iClose == std::string::npos)
                return false;
            std::string sInner = sPattern.substr(i + 1, iClose - i - 1);
            // The colon belongs inside the brackets, as in "[:NEXT]". Only the first node may go
            // without it, as in "[SENSe]:POWer".
            if (!sInner.empty() && sInner[0] == ':')
                sInner.erase(0, 1);
            else if (!bFirst)
                return false;
            if (!parseNode(sInner, true, cNodes))
                return false;
            i = iClose + 1;
            bFirst = false;
            continue;
        }
        if (!bFirst) {
            if (sPattern[i] != ':')
                return false;
            ++i;
        }
        size_t iEnd = i;
        while (iEnd < sPattern.size() && sPattern[iEnd] != ':' && sPattern[iEnd] != '[')
            ++iEnd;
        // A doubled or trailing colon leaves an empty text here, which parseNode() refuses.
        if (!parseNode(sPattern.substr(i, iEnd - i), bOptional, cNodes))
            return false;
        i = iEnd;
        bFirst = false;
    }
    return !cNodes.empty();
}

// Matches recursively: a sent node that equals the long or short form is consumed, and if that
// leads to no full match, an optional pattern node is skipped instead. "SYST:ERR" fits
// "SYSTem:ERRor[:NEXT]" because NEXT is skipped when both sent nodes are used up. Forms in
// between, such as "SYSTE", do not match.
bool matchNodes(const std::vector<ScpiPatternNode>& cPattern, size_t iPattern, const std::vector<std::string>& cSent, size_t iSent)
{
    if (iPattern == cPattern.size())
        return iSent == cSent.size();
    const ScpiPatternNode& cNode = cPattern[iPattern];
    if (iSent < cSent.size()) {
        const std::string sSent = upper(cSent[iSent]);
        if ((sSent == cNode.sLong || sSent == cNode.sShort) && matchNodes(cPattern, iPattern + 1, cSent, iSent + 1))
            return true;
    }
    return cNode.bOptional && matchNodes(cPattern, iPattern + 1, cSent, iSent);
}

// Starts a definite-length block: the number of digits, then the length. 1234 bytes give "#41234".
std::string blockHeader(size_t iLength)
{
    const std::string sLength = std::to_string(iLength);
    return "#" + std::to_string(sLength.size()) + sLength;
}

} // namespace

struct CScpiCommandTable::Entry
{
    std::string sPattern;
    std::vector<ScpiPatternNode> cNodes;
    bool bQuery = false;
    ScpiHandler fHandler;
};

CScpiRequest::CScpiRequest(std::string sHeader, std::string sArguments, CSimErrorQueue& cErrors, EBlockFault eBlockFault,
                           std::vector<std::string>& cResponses, uint64_t& iHoldUntilMs)
    : m_sHeader(std::move(sHeader)), m_sArguments(std::move(sArguments)), m_cErrors(cErrors), m_eBlockFault(eBlockFault),
      m_cResponses(cResponses), m_iHoldUntilMs(iHoldUntilMs)
{
}

// The time only ever moves later, so the latest of several calls counts.
void CScpiRequest::holdUntil(uint64_t iMs)
{
    if (iMs > m_iHoldUntilMs)
        m_iHoldUntilMs = iMs;
}

void CScpiRequest::reply(const std::string& sText)
{
    m_cResponses.push_back(sText);
}

// Appends one reply with the data as a block, whole or with the selected fault.
void CScpiRequest::replyBlock(const std::string& sData)
{
    switch (m_eBlockFault) {
    case EBlockFault::E_NONE: {
        // One copy of the data, with room for the line feed that ends the message.
        std::string sBlock = blockHeader(sData.size());
        sBlock.reserve(sBlock.size() + sData.size() + 1);
        sBlock += sData;
        m_cResponses.push_back(std::move(sBlock));
        break;
    }
    // The leading "#" becomes "X"; the rest is correct, so 5 bytes start with "X15".
    case EBlockFault::E_MARK:
        m_cResponses.push_back("X" + blockHeader(sData.size()).substr(1) + sData);
        break;
    // Announces three length digits, but "xyy" follows in their place.
    case EBlockFault::E_LENGTH:
        m_cResponses.push_back("#3x" + std::string(2, 'y') + sData);
        break;
    // The header gives the full length but only the first half follows: 5 bytes give "#15" and 2
    // bytes.
    case EBlockFault::E_SHORT:
        m_cResponses.push_back(blockHeader(sData.size()) + sData.substr(0, sData.size() / 2));
        break;
    }
}

CScpiCommandTable::CScpiCommandTable() = default;
CScpiCommandTable::~CScpiCommandTable() = default;

// Returns false with sError set for a malformed pattern and leaves the table as it was; on success
// sError is not touched.
bool CScpiCommandTable::add(const std::string& sPattern, ScpiHandler fHandler, std::string& sError)
{
    auto pEntry = std::make_unique<Entry>();
    pEntry->sPattern = sPattern;
    std::string sNodes = sPattern;
    // The question mark is taken off before parsing, since it is no node character, and is kept as
    // a flag.
    if (!sNodes.empty() && sNodes.back() == '?') {
        pEntry->bQuery = true;
        sNodes.pop_back();
    }
    if (!parsePattern(sNodes, pEntry->cNodes)) {
        sError = "malformed command pattern '" + sPattern + "'";
        return false;
    }
    pEntry->fHandler = std::move(fHandler);
    for (auto it = m_cEntries.begin(); it != m_cEntries.end(); ++it) {
        // Only the identical text is replaced. "SYST:ERR" and "SYSTem:ERRor" stay separate
        // entries, and for a header that fits both the one added later is found.
        if ((*it)->sPattern == sPattern) {
            m_cEntries.erase(it);
            break;
        }
    }
    m_cEntries.push_back(std::move(pEntry));
    return true;
}

void CScpiCommandTable::clear()
{
    m_cEntries.clear();
}

// Returns the handler for a received header, or null when none fits. The pointer stays valid until
// the entry is replaced or the table is cleared; adding other patterns does not move it, since
// each entry is allocated on its own.
const ScpiHandler* CScpiCommandTable::find(const std::string& sHeader) const
{
    std::string sNodes = !sHeader.empty() && sHeader[0] == ':' ? sHeader.substr(1) : sHeader;
    const bool bQuery = !sNodes.empty() && sNodes.back() == '?';
    if (bQuery)
        sNodes.pop_back();
    const std::vector<std::string> cSent = split(sNodes, ":");
    for (auto it = m_cEntries.rbegin(); it != m_cEntries.rend(); ++it) {
        // A query and a command with the same nodes are different entries, so "SYST:ERR" does not
        // find a handler added for "SYST:ERR?".
        if ((*it)->bQuery == bQuery && matchNodes((*it)->cNodes, 0, cSent, 0))
            return &(*it)->fHandler;
    }
    return nullptr;
}

} // namespace simvisa
