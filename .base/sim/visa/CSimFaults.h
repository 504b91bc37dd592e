#pragma once

#include "VisaTypes.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace simvisa {

// Injected failures of VISA calls, by the call's C name ("viRead").
//
// A failure rule is written "<status> [after <n>] [times <n>]", "throw ..." or
// "none": the call succeeds n times, then fails with the status (or raises a
// C++ exception) the given number of times, or every time when no count is
// given. A short rule "<bytes> [after <n>] [times <n>]" or "none" lets a read
// or write carry at most that many bytes per call while it reports success,
// counted over the calls in the same way; a ","-separated list of such phases
// runs them one after the other.
class CSimFaults
{
public:
    // What one call does to a rule's counts.
    enum class Firing { E_SKIPPED, E_FIRES, E_LAST };
    struct Counting
    {
        long lSkip = 0;
        long lTimes = -1;
        Firing count();
    };

    // The calls that accept failure rules and those that accept short rules.
    CSimFaults(std::vector<std::string> cFailingCalls, std::vector<std::string> cShortCalls);

    bool setFailure(const std::string& sCall, const std::string& sRule, std::string& sError);
    bool setShortCount(const std::string& sCall, const std::string& sRule, std::string& sError);
    void clear();

    // Counts one call of sCall: VI_SUCCESS, or the injected status. Throws
    // std::runtime_error for a "throw" rule.
    ViStatus check(const std::string& sCall);
    // Counts one call of sCall: the most bytes it carries, 0 for all of them.
    ViUInt32 takeShortCount(const std::string& sCall);

private:
    struct Rule
    {
        ViStatus iStatus = VI_SUCCESS;
        bool bThrow = false;
        Counting cCount;
    };
    struct ShortRule
    {
        ViUInt32 iBytes = 0;
        Counting cCount;
    };

    std::vector<std::string> m_cFailingCalls;
    std::vector<std::string> m_cShortCalls;
    std::map<std::string, Rule> m_cRules;
    std::map<std::string, std::deque<ShortRule>> m_cShortCounts;
};

} // namespace simvisa
