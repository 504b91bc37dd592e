#pragma once

#include "VisaTypes.h"

#include <map>
#include <string>
#include <vector>

namespace simvisa {

// Injected failures of VISA calls, by the call's C name ("viRead").
//
// A failure rule is written "<status> [after <n>] [times <n>]", "throw ..." or
// "none": the call succeeds n times, then fails with the status (or raises a
// C++ exception) the given number of times, or every time when no count is
// given. A short count "<bytes>" or "none" lets a read or write carry at most
// that many bytes per call while it reports success.
class CSimFaults
{
public:
    // The calls that accept failure rules and those that accept short counts.
    CSimFaults(std::vector<std::string> cFailingCalls, std::vector<std::string> cShortCalls);

    bool setFailure(const std::string& sCall, const std::string& sRule, std::string& sError);
    bool setShortCount(const std::string& sCall, const std::string& sCount, std::string& sError);
    void clear();

    // Counts one call of sCall: VI_SUCCESS, or the injected status. Throws
    // std::runtime_error for a "throw" rule.
    ViStatus check(const std::string& sCall);
    // 0 when the call carries every byte.
    ViUInt32 shortCount(const std::string& sCall) const;

private:
    struct Rule
    {
        ViStatus iStatus = VI_SUCCESS;
        bool bThrow = false;
        long lSkip = 0;
        long lTimes = -1;
    };

    std::vector<std::string> m_cFailingCalls;
    std::vector<std::string> m_cShortCalls;
    std::map<std::string, Rule> m_cRules;
    std::map<std::string, ViUInt32> m_cShortCounts;
};

} // namespace simvisa
