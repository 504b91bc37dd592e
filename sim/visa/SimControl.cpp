// The control interface of the simulated VISA library: requests in text that
// tests send through the exported control function.
#include "CSimVisaLibrary.h"

#include "CSimClock.h"
#include "CSimConfig.h"
#include "SimText.h"

#include <algorithm>
#include <sstream>

namespace simvisa {

namespace {

// "<first word> <rest>" with the rest trimmed.
void splitWord(const std::string& sText, std::string& sWord, std::string& sRest)
{
    // Trimming first makes the word start at the first visible character. "set  X a = b" gives
    // "set" and "X a = b"; a single word gives an empty rest.
    const std::string sTrimmed = trimmed(sText);
    const size_t iBlank = sTrimmed.find_first_of(" \t");
    sWord = sTrimmed.substr(0, iBlank);
    sRest = iBlank == std::string::npos ? std::string() : trimmed(sTrimmed.substr(iBlank + 1));
}

bool splitAssignment(const std::string& sText, std::string& sKey, std::string& sValue, std::string& sError)
{
    // Splits at the first equals sign, so the value may contain more of them: "a = b=c" gives "a"
    // and "b=c". An empty value is accepted, an empty key is not.
    const size_t iEquals = sText.find('=');
    if (iEquals == std::string::npos || trimmed(sText.substr(0, iEquals)).empty()) {
        sError = "'" + sText + "' is not \"<key> = <value>\"";
        return false;
    }
    sKey = trimmed(sText.substr(0, iEquals));
    sValue = trimmed(sText.substr(iEquals + 1));
    return true;
}

} // namespace

// The name is parsed as a resource name and matched through answers(), as in open, so it need not
// be spelled like the instrument's own name. The caller must hold m_cMutex.
std::shared_ptr<CSimInstrument> CSimVisaLibrary::instrumentLocked(const std::string& sName, std::string& sError) const
{
    CSimResourceName cAsked;
    if (!cAsked.parse(sName, sError))
        return nullptr;
    for (const auto& pInstrument : m_cInstruments) {
        if (pInstrument->answers(cAsked))
            return pInstrument;
    }
    sError = "no simulated instrument '" + sName + "'";
    return nullptr;
}

// Open sessions hold their own shared_ptr, so an old instrument lives on after it leaves the list;
// retire() is therefore called on it first. Injected library faults and a setup error end here
// too, while m_iRecordKept stays as set.
void CSimVisaLibrary::replaceInstrumentsLocked(std::vector<std::shared_ptr<CSimInstrument>> cInstruments)
{
    for (const auto& pInstrument : m_cInstruments)
        pInstrument->retire();
    m_cInstruments = std::move(cInstruments);
    m_cFaults.clear();
    m_sSetupError.clear();
}

// A new instrument displaces those it shares a name with, including one added earlier in the same
// call. Other instruments and the injected library faults stay.
void CSimVisaLibrary::addInstrumentsLocked(std::vector<std::shared_ptr<CSimInstrument>> cInstruments)
{
    for (auto& pNew : cInstruments) {
        for (auto it = m_cInstruments.begin(); it != m_cInstruments.end();) {
            // Asked in both directions, so a clash is found even if only one of the two answers to
            // the other's resource name.
            if (pNew->answers((*it)->resource()) || (*it)->answers(pNew->resource())) {
                (*it)->retire();
                it = m_cInstruments.erase(it);
            } else {
                ++it;
            }
        }
        m_cInstruments.push_back(std::move(pNew));
    }
    m_sSetupError.clear();
}

// Sessions are matched by instrument object, not by name, so those still open on a replaced
// instrument of the same name are not counted for the new one.
std::string CSimVisaLibrary::instrumentStateLocked(const std::shared_ptr<CSimInstrument>& pInstrument) const
{
    std::string sSessions;
    size_t iCount = 0;
    for (const auto& cEntry : m_cSessions) {
        if (cEntry.second->instrument() == pInstrument) {
            sSessions += cEntry.second->describe(cEntry.first) + "\n";
            ++iCount;
        }
    }
    return "name=" + pInstrument->name() + "\n" + pInstrument->state() + "sessions=" + std::to_string(iCount) + "\n"
        + sSessions;
}

std::string CSimVisaLibrary::libraryStateLocked() const
{
    std::ostringstream cState;
    cState << "instruments=" << m_cInstruments.size() << "\n"
           << "rm_sessions=" << m_cRmSessions.size() << "\n"
           << "sessions=" << m_cSessions.size() << "\n"
           << "find_lists=" << m_cFindLists.size() << "\n"
           << "events=" << m_cEvents.size() << "\n";
    return cState.str();
}

// The first line carries the command and its arguments; whatever follows the first line break is
// the body, which only "define" reads. The lock is held for the whole request, so VISA calls see
// its changes to the library either complete or not at all.
bool CSimVisaLibrary::control(const std::string& sRequest, std::string& sReply)
{
    const size_t iLineEnd = sRequest.find('\n');
    const std::string sFirstLine = sRequest.substr(0, iLineEnd);
    const std::string sBody = iLineEnd == std::string::npos ? std::string() : sRequest.substr(iLineEnd + 1);
    std::string sCommand;
    std::string sRest;
    splitWord(sFirstLine, sCommand, sRest);
    sReply.clear();

    std::lock_guard<std::mutex> cLock(m_cMutex);
    if (sCommand == "load" || sCommand == "define") {
        // Built into a local list first, so a description that fails leaves the present
        // instruments untouched.
        std::vector<std::shared_ptr<CSimInstrument>> cInstruments;
        const bool bOk = sCommand == "load"
            ? !sRest.empty() && CSimConfig::buildFromFile(sRest, m_iRecordKept, cInstruments, sReply)
            : CSimConfig::build(sBody, m_iRecordKept, cInstruments, sReply);
        if (!bOk) {
            // An empty path stops the "load" condition before the file is tried, so no reason has
            // been written yet.
            if (sReply.empty())
                sReply = "load needs the path of an instrument file";
            return false;
        }
        if (sCommand == "load")
            replaceInstrumentsLocked(std::move(cInstruments));
        else
            addInstrumentsLocked(std::move(cInstruments));
        return true;
    }
    // An empty replacement also lifts a setup error, so openDefaultRM can succeed again with no
    // instruments. Like the bare "state" below, this must be tested before the requests that name
    // an instrument.
    if (sCommand == "clear" && sRest.empty()) {
        replaceInstrumentsLocked({});
        return true;
    }
    if (sCommand == "state" && sRest.empty()) {
        sReply = libraryStateLocked();
        return true;
    }
    if (sCommand == "cpu" && sRest.empty()) {
        sReply = std::to_string(callNs());
        return true;
    }
    if (sCommand == "clock") {
        std::string sWord;
        std::string sMs;
        splitWord(sRest, sWord, sMs);
        uint64_t iMs = 0;
        // "clock advance 500" moves the clock and replies with the new time; "clock" alone only
        // replies. An "advance" without a valid number ends in the error branch, because sRest is
        // not empty.
        if (sWord == "advance" && parseUnsigned(sMs, iMs))
            CSimClock::advance(iMs);
        else if (!sRest.empty()) {
            sReply = "the clock takes only \"advance <ms>\", not '" + sRest + "'";
            return false;
        }
        sReply = std::to_string(CSimClock::nowMs());
        return true;
    }
    if (sCommand == "library") {
        std::string sKey;
        std::string sValue;
        std::string sWord;
        std::string sCall;
        if (!splitAssignment(sRest, sKey, sValue, sReply))
            return false;
        // The key itself may hold two words: "fail viFindNext = <rule>" gives "fail" and
        // "viFindNext".
        splitWord(sKey, sWord, sCall);
        // Applies to instruments loaded or defined later; those already present were built with
        // the earlier value.
        if (sKey == "record")
            return CSimInstrument::parseRecord(sValue, m_iRecordKept, sReply);
        if (sWord != "fail" || sCall.empty()) {
            sReply = "the library takes only \"fail <call> = <rule>\" or \"record = <count|all>\", not '" + sKey + "'";
            return false;
        }
        return m_cFaults.setFailure(sCall, sValue, sReply);
    }

    std::string sName;
    std::string sArguments;
    splitWord(sRest, sName, sArguments);
    // The command is checked before the instrument is looked up, so a mistyped command is reported
    // as such and not as a missing instrument.
    if (sName.empty() || (sCommand != "set" && sCommand != "remove" && sCommand != "transcript" && sCommand != "state")) {
        sReply = "unknown control request '" + sFirstLine + "'";
        return false;
    }
    std::shared_ptr<CSimInstrument> pInstrument = instrumentLocked(sName, sReply);
    if (!pInstrument)
        return false;
    if (sCommand == "set") {
        std::string sKey;
        std::string sValue;
        return splitAssignment(sArguments, sKey, sValue, sReply) && pInstrument->setProperty(sKey, sValue, sReply);
    }
    if (sCommand == "transcript" && sArguments == "clear") {
        pInstrument->clearTranscript();
        return true;
    }
    // "set" and "transcript clear" have returned by now; what remains takes nothing after the
    // instrument's name.
    if (!sArguments.empty()) {
        sReply = "unknown control request '" + sFirstLine + "'";
        return false;
    }
    if (sCommand == "remove") {
        pInstrument->retire();
        // The search cannot miss: instrumentLocked took the pointer from this list and the lock
        // has been held since.
        m_cInstruments.erase(std::find(m_cInstruments.begin(), m_cInstruments.end(), pInstrument));
    } else if (sCommand == "transcript") {
        sReply = pInstrument->transcript();
    } else {
        sReply = instrumentStateLocked(pInstrument);
    }
    return true;
}

} // namespace simvisa
