/*
 * Keeps the rules by which simulated calls fail or carry fewer bytes, keyed by call name. The
 * setters parse and check a rule before storing it, so a refused text leaves the earlier rule in
 * force. check() uses a rule up as calls are counted, while shortCount() only looks its value up.
 * There is no locking here, so callers have to serialize access.
 */
#include "CSimFaults.h"

#include "SimStatus.h"
#include "SimText.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace simvisa {

namespace {

std::string joined(const std::vector<std::string>& cNames)
{
    std::string sText;
    for (const std::string& sName : cNames)
        sText += (sText.empty() ? "" : ", ") + sName;
    return sText;
}

// Refuses names outside cCalls, because a rule stored under a misspelt name would never be found
// by check(). pszWhat opens the error message.
bool knownCall(const std::vector<std::string>& cCalls, const std::string& sCall, const char* pszWhat, std::string& sError)
{
    if (std::find(cCalls.begin(), cCalls.end(), sCall) != cCalls.end())
        return true;
    sError = std::string(pszWhat) + " cannot be injected into '" + sCall + "' (calls: " + joined(cCalls) + ")";
    return false;
}

} // namespace

CSimFaults::CSimFaults(std::vector<std::string> cFailingCalls, std::vector<std::string> cShortCalls)
    : m_cFailingCalls(std::move(cFailingCalls)), m_cShortCalls(std::move(cShortCalls))
{
}

bool CSimFaults::setFailure(const std::string& sCall, const std::string& sRule, std::string& sError)
{
    if (!knownCall(m_cFailingCalls, sCall, "a failure", sError))
        return false;
    std::istringstream cWords(sRule);
    std::string sWhat;
    if (!(cWords >> sWhat)) {
        sError = "empty failure rule for " + sCall;
        return false;
    }
    const std::string sMalformed = "failure rule '" + sRule + "' for " + sCall + " is not \"<status> [after <n>] [times <n>]\"";
    std::string sWord;
    if (equalsIgnoreCase(sWhat, "none")) {
        if (cWords >> sWord) {
            sError = sMalformed;
            return false;
        }
        m_cRules.erase(sCall);
        return true;
    }
    Rule cRule;
    cRule.bThrow = equalsIgnoreCase(sWhat, "throw");
    // VI_SUCCESS is refused because check() returns it to say that no failure is due.
    if (!cRule.bThrow && (!parseStatus(sWhat, cRule.iStatus) || cRule.iStatus == VI_SUCCESS)) {
        sError = "'" + sWhat + "' is no failing status (a VI_ name or a number) for " + sCall;
        return false;
    }
    // The word and count pairs may come in either order, and a repeated word overrides the earlier
    // one. "times 0" is refused because check() counts down only positive values, so 0 would fail
    // without end. The upper limit keeps the count within a 32-bit long.
    while (cWords >> sWord) {
        std::string sCount;
        uint64_t iCount = 0;
        if (!(cWords >> sCount) || !parseUnsigned(sCount, iCount) || iCount > 1000000000ull
            || (!equalsIgnoreCase(sWord, "after") && !equalsIgnoreCase(sWord, "times"))
            || (equalsIgnoreCase(sWord, "times") && iCount == 0)) {
            sError = sMalformed;
            return false;
        }
        (equalsIgnoreCase(sWord, "after") ? cRule.lSkip : cRule.lTimes) = long(iCount);
    }
    m_cRules[sCall] = cRule;
    return true;
}

bool CSimFaults::setShortCount(const std::string& sCall, const std::string& sCount, std::string& sError)
{
    if (!knownCall(m_cShortCalls, sCall, "a short count", sError))
        return false;
    if (equalsIgnoreCase(sCount, "none")) {
        m_cShortCounts.erase(sCall);
        return true;
    }
    uint64_t iCount = 0;
    // Zero is refused because shortCount() returns 0 for a call without a limit.
    if (!parseUnsigned(sCount, iCount) || iCount == 0 || iCount > 0xFFFFFFFFull) {
        sError = "short count '" + sCount + "' for " + sCall + " is no positive number of bytes";
        return false;
    }
    m_cShortCounts[sCall] = ViUInt32(iCount);
    return true;
}

void CSimFaults::clear()
{
    m_cRules.clear();
    m_cShortCounts.clear();
}

ViStatus CSimFaults::check(const std::string& sCall)
{
    const auto it = m_cRules.find(sCall);
    if (it == m_cRules.end())
        return VI_SUCCESS;
    Rule& cRule = it->second;
    if (cRule.lSkip > 0) {
        --cRule.lSkip;
        return VI_SUCCESS;
    }
    // Copied because the erase below destroys the rule that cRule refers to. With "after 2 times
    // 1", calls 1 and 2 succeed, call 3 fails and removes the rule, and call 4 succeeds again. The
    // default lTimes of -1 is never counted down.
    const Rule cFiring = cRule;
    if (cRule.lTimes > 0 && --cRule.lTimes == 0)
        m_cRules.erase(it);
    if (cFiring.bThrow)
        throw std::runtime_error("injected exception in " + sCall);
    return cFiring.iStatus;
}

ViUInt32 CSimFaults::shortCount(const std::string& sCall) const
{
    const auto it = m_cShortCounts.find(sCall);
    return it == m_cShortCounts.end() ? 0 : it->second;
}

} // namespace simvisa
