/*
 * Decides, call by call, whether a simulated VISA function fails, throws or moves fewer bytes.
 * setFailure() and setShortCount() turn rule texts into counted rules per call name, and check()
 * and takeShortCount() use these up as the calls arrive. Asking therefore changes state: each
 * question counts as one call. The two kinds of rule are kept apart, each with its own list of
 * permitted call names.
 */
#include "CSimFaults.h"

#include "SimStatus.h"
#include "SimText.h"

#include <algorithm>
#include <deque>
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

// The name must match an entry of the list exactly, case included; otherwise sError lists the
// permitted ones.
bool knownCall(const std::vector<std::string>& cCalls, const std::string& sCall, const char* pszWhat, std::string& sError)
{
    if (std::find(cCalls.begin(), cCalls.end(), sCall) != cCalls.end())
        return true;
    sError = std::string(pszWhat) + " cannot be injected into '" + sCall + "' (calls: " + joined(cCalls) + ")";
    return false;
}

// Reads "[after <n>] [times <n>]" from the rest of cWords into cCount.
bool parseCounts(std::istringstream& cWords, CSimFaults::Counting& cCount)
{
    // The pairs may come in either order, and a repeated word overrides the earlier one. A count
    // of 0 is refused for times, because count() treats 0 as no limit. The upper limit of
    // 1000000000 fits a long of 32 bits.
    std::string sWord;
    while (cWords >> sWord) {
        std::string sCount;
        uint64_t iCount = 0;
        if (!(cWords >> sCount) || !parseUnsigned(sCount, iCount) || iCount > 1000000000ull
            || (!equalsIgnoreCase(sWord, "after") && !equalsIgnoreCase(sWord, "times"))
            || (equalsIgnoreCase(sWord, "times") && iCount == 0))
            return false;
        (equalsIgnoreCase(sWord, "after") ? cCount.lSkip : cCount.lTimes) = long(iCount);
    }
    return true;
}

} // namespace

// Uses up the skipped calls first, then the firing ones. "after 2 times 1" skips two calls and
// reports E_LAST on the third, which still fires; without a times count the rule fires for good.
CSimFaults::Firing CSimFaults::Counting::count()
{
    if (lSkip > 0) {
        --lSkip;
        return Firing::E_SKIPPED;
    }
    if (lTimes > 0 && --lTimes == 0)
        return Firing::E_LAST;
    return Firing::E_FIRES;
}

CSimFaults::CSimFaults(std::vector<std::string> cFailingCalls, std::vector<std::string> cShortCalls)
    : m_cFailingCalls(std::move(cFailingCalls)), m_cShortCalls(std::move(cShortCalls))
{
}

// A rule is stored only when its whole text is valid, so a bad one leaves the former rule in
// place. A new rule replaces the old one together with its counts.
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
    // A status of success is refused because check() returns it to say that nothing was injected.
    if (!cRule.bThrow && (!parseStatus(sWhat, cRule.iStatus) || cRule.iStatus == VI_SUCCESS)) {
        sError = "'" + sWhat + "' is no failing status (a VI_ name or a number) for " + sCall;
        return false;
    }
    if (!parseCounts(cWords, cRule.cCount)) {
        sError = sMalformed;
        return false;
    }
    m_cRules[sCall] = cRule;
    return true;
}

bool CSimFaults::setShortCount(const std::string& sCall, const std::string& sRule, std::string& sError)
{
    if (!knownCall(m_cShortCalls, sCall, "a short count", sError))
        return false;
    if (equalsIgnoreCase(trimmed(sRule), "none")) {
        m_cShortCounts.erase(sCall);
        return true;
    }
    std::deque<ShortRule> cPhases;
    // The comma-separated phases take effect one after another, each with its own counts.
    for (const std::string& sPhase : split(sRule, ",")) {
        std::istringstream cWords(sPhase);
        std::string sBytes;
        cWords >> sBytes;
        ShortRule cPhaseRule;
        uint64_t iCount = 0;
        // 0 is refused because takeShortCount() uses it for no short count; the upper limit is
        // what 32 bits hold.
        if (!parseUnsigned(sBytes, iCount) || iCount == 0 || iCount > 0xFFFFFFFFull
            || !parseCounts(cWords, cPhaseRule.cCount)) {
            sError = "short rule '" + sRule + "' for " + sCall
                + " is not \"<bytes> [after <n>] [times <n>]\" with a positive number of bytes, or a list of them";
            return false;
        }
        cPhaseRule.iBytes = ViUInt32(iCount);
        cPhases.push_back(cPhaseRule);
    }
    m_cShortCounts[sCall] = cPhases;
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
    // Copied because the last firing erases the entry while its status is still needed. The count
    // must run on the stored rule, or it would never advance.
    const Rule cFiring = it->second;
    switch (it->second.cCount.count()) {
    case Firing::E_SKIPPED:
        return VI_SUCCESS;
    case Firing::E_LAST:
        m_cRules.erase(it);
        break;
    case Firing::E_FIRES:
        break;
    }
    if (cFiring.bThrow)
        throw std::runtime_error("injected exception in " + sCall);
    return cFiring.iStatus;
}

ViUInt32 CSimFaults::takeShortCount(const std::string& sCall)
{
    const auto it = m_cShortCounts.find(sCall);
    if (it == m_cShortCounts.end())
        return 0;
    std::deque<ShortRule>& cPhases = it->second;
    // Read before the phase can be removed below.
    const ViUInt32 iBytes = cPhases.front().iBytes;
    switch (cPhases.front().cCount.count()) {
    // Only the front phase counts. "4 after 1 times 1, 8" gives 0, 4, 8, 8 and so on; a phase
    // without times never gives way to the next.
    case Firing::E_SKIPPED:
        return 0;
    case Firing::E_LAST:
        cPhases.pop_front();
        // An entry without phases must not stay, since front() needs at least one.
        if (cPhases.empty())
            m_cShortCounts.erase(it);
        break;
    case Firing::E_FIRES:
        break;
    }
    return iBytes;
}

} // namespace simvisa
