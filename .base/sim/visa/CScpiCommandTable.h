#pragma once

#include "CSimErrorQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simvisa {

// How block answers are spoiled for fault injection: the header mark is not
// "#", the length field holds no digits, or the data stop short of the length.
enum class EBlockFault { E_NONE, E_MARK, E_LENGTH, E_SHORT };

// One command while it runs: what was sent, and the ways to answer it.
class CScpiRequest
{
public:
    // iHoldUntilMs collects the latest time set by holdUntil.
    CScpiRequest(std::string sHeader, std::string sArguments, CSimErrorQueue& cErrors, EBlockFault eBlockFault,
                 std::vector<std::string>& cResponses, uint64_t& iHoldUntilMs);

    // The header as sent, without a leading ":" ("SYST:ERR?").
    const std::string& header() const { return m_sHeader; }
    const std::string& arguments() const { return m_sArguments; }

    // Adds one response unit; the units of one message are joined with ";".
    void reply(const std::string& sText);
    // Adds a definite-length block "#<n><length><data>" as a response unit.
    void replyBlock(const std::string& sData);
    void pushError(int iCode, const std::string& sText) { m_cErrors.push(iCode, sText); }
    // The error of an argument the command does not take.
    void pushIllegalValue() { pushError(-224, "Illegal parameter value"); }
    CSimErrorQueue& errors() { return m_cErrors; }
    // The answer of the whole message is held back until the simulated clock
    // (CSimClock) reaches iMs, as an instrument answers "*OPC?" only when an
    // operation has finished.
    void holdUntil(uint64_t iMs);

private:
    std::string m_sHeader;
    std::string m_sArguments;
    CSimErrorQueue& m_cErrors;
    EBlockFault m_eBlockFault;
    std::vector<std::string>& m_cResponses;
    uint64_t& m_iHoldUntilMs;
};

typedef std::function<void(CScpiRequest&)> ScpiHandler;

// SCPI command handlers by header pattern. A pattern is written in the usual
// SCPI notation: nodes separated by ":", the upper-case letters of a node are
// its short form and the whole node its long form ("SYSTem:ERRor"), a node in
// brackets may be left out ("[:NEXT]"), "?" ends a query, and "*IDN?" is a
// common command. A sent header matches when each node is the short or the
// long form, without regard to case.
class CScpiCommandTable
{
public:
    CScpiCommandTable();
    ~CScpiCommandTable();

    // Entries added later take precedence; one with the same pattern replaces
    // the earlier entry. False with sError when the pattern is malformed.
    bool add(const std::string& sPattern, ScpiHandler fHandler, std::string& sError);
    void clear();
    // The handler for a sent header, or null.
    const ScpiHandler* find(const std::string& sHeader) const;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> m_cEntries;
};

} // namespace simvisa
