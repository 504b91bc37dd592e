/*
 * Joins a simulated sensor to the dialogue that works out its command answers, and lets control
 * words change that dialogue while the sensor is in use. A command reaches answer(), which sends
 * the immediate packets and hands the later ones, with their delay, to the deferred sender; that
 * one calls back into deliver(). The dialogue and the sensor pointer are shared by the command
 * path, the delayed sending and the control keys, so one mutex guards them. The key setters hold a
 * plain pointer to the link and must not be called once it is gone.
 */
#include "simdialoguelink.h"

#include "simsensor.h"

#include <algorithm>

namespace zrmlib {
namespace sim {

namespace {

// "\n" and "\r" in a control word stand for a line feed and a carriage return.
std::string withLineEnds(const std::string& sText)
{
    // A backslash before any other character, or at the very end, is copied as it is. There is no
    // escape for the backslash itself: of two backslashes before an "n", the first is copied and
    // the second still makes a line feed.
    std::string sResult;
    for (size_t i = 0; i < sText.size(); ++i) {
        const char cNext = i + 1 < sText.size() ? sText[i + 1] : '\0';
        if (sText[i] == '\\' && (cNext == 'n' || cNext == 'r')) {
            sResult += cNext == 'n' ? '\n' : '\r';
            ++i;
        } else {
            sResult += sText[i];
        }
    }
    return sResult;
}

// "<header>,<code>" with a sensor error code from 1 to 255.
bool parseFailure(const std::string& sValue, std::string& sHeader, uint8_t& iCode)
{
    // Splitting at the last comma leaves earlier commas in the header. "INIT:IMM,0x88" gives the
    // header INIT:IMM and the code 136. The outputs are written only after all checks have passed,
    // so a refused value leaves them as they were.
    const size_t iComma = sValue.rfind(',');
    uint64_t iNumber = 0;
    if (iComma == std::string::npos || iComma == 0 || !parseNumber(sValue.substr(iComma + 1), 0xFF, iNumber) ||
        iNumber == 0)
        return false;
    sHeader = sValue.substr(0, iComma);
    iCode = uint8_t(iNumber);
    return true;
}

} // namespace

// The handler owns a share of the link, so the link lives at least as long as the sensor keeps the
// handler. The link refers back through a weak pointer; a shared one would make a cycle that frees
// neither.
void SimDialogueLink::attach(const std::shared_ptr<SimDialogueLink>& pLink, SimSensor& cSensor)
{
    cSensor.setFallbackCommandHandler(
        [pLink](SimSensor& cTarget, const SimCommand& cCommand) { pLink->answer(cTarget, cCommand.sText); });
}

// The callback captures this, so the sender must stop before the mutex and the dialogue are
// destroyed. The order of the members in the class sees to that.
SimDialogueLink::SimDialogueLink() : m_cDeferred([this](const std::vector<Packet>& cPackets) { deliver(cPackets); })
{
}

void SimDialogueLink::answer(SimSensor& cSensor, const std::string& sCommand)
{
    // Sent under the lock, so that answers keep the order of their commands.
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // Needs a sensor that is already owned by a shared_ptr. The pointer is renewed on each
    // command, before anything is scheduled, so deliver() finds the sensor that asked last.
    m_pSensor = cSensor.shared_from_this();
    // The receipt and the state go out before the results are scheduled, so even a result with no
    // delay cannot overtake them: deliver() waits for the lock held here.
    cSensor.send(m_cDialogue.answer(sCommand));
    SimDriverDialogue::Scheduled cScheduled;
    // False means that the command did not touch the running measurement, so packets still waiting
    // in the deferred sender stay there. True with no packets means that the measurement has
    // ended, and the waiting packets are withdrawn.
    if (!m_cDialogue.takeScheduled(cScheduled))
        return;
    if (cScheduled.cPackets.empty())
        m_cDeferred.cancel();
    else
        m_cDeferred.schedule(std::move(cScheduled.cPackets), cScheduled.iDelayNs);
}

void SimDialogueLink::deliver(const std::vector<Packet>& cPackets)
{
    // Declared first, so that the sensor goes only after the lock: it may be
    // the last owner of this link.
    std::shared_ptr<SimSensor> pSensor;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    // If the sensor has gone in the meantime, the packets are dropped.
    pSensor = m_pSensor.lock();
    if (pSensor)
        pSensor->send(cPackets);
}

void SimDialogueLink::releaseHeld(SimSensor& cSensor)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    cSensor.send(m_cDialogue.releaseHeld());
}

void SimDialogueLink::setBuildOfProduct(uint16_t iProductId)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cDialogue.setBuildOfProduct(iProductId);
}

void SimDialogueLink::addKeys(KeySetters& cKeys)
{
    // Each change takes the lock: the library may be talking to the sensor.
    auto fLocked = [this](const std::function<void(SimDriverDialogue&)>& fChange) {
        // Every setter below stores its own copy of this function. The change runs before the call
        // returns, which is why the setters may pass lambdas that capture their local variables by
        // reference.
        std::lock_guard<std::mutex> cLock(m_cMutex);
        fChange(m_cDialogue);
    };
    cKeys["identification"] = textKey([fLocked](const std::string& sValue) {
        fLocked([&sValue](SimDriverDialogue& cDialogue) { cDialogue.setIdentification(sValue); });
    });
    cKeys["unanswered"] = {[fLocked](const std::string& sValue) {
                               uint64_t iCount = 0;
                               // Returning false refuses the value and changes nothing in the
                               // dialogue; the text beside the setter says what would have been
                               // accepted.
                               if (!parseNumber(sValue, 1000, iCount))
                                   return false;
                               fLocked([iCount](SimDriverDialogue& cDialogue) {
                                   cDialogue.setUnansweredIdentifications(int(iCount));
                               });
                               return true;
                           },
                           "a count from 0 to 1000"};
    cKeys["info"] = textKey([fLocked](const std::string& sValue) {
        fLocked([&sValue](SimDriverDialogue& cDialogue) { cDialogue.setInfo(withLineEnds(sValue)); });
    });
    cKeys["uptime"] = textKey([fLocked](const std::string& sValue) {
        fLocked([&sValue](SimDriverDialogue& cDialogue) { cDialogue.setUptime(sValue); });
    });
    cKeys["text"] = {[fLocked](const std::string& sValue) {
                         // The first comma ends the header, because the answer text may hold
                         // commas of its own. The "answer" and "fail-next" keys split at the last
                         // one instead, as a single number ends their value.
                         const size_t iComma = sValue.find(',');
                         if (iComma == std::string::npos || iComma == 0)
                             return false;
                         bool bText = false;
                         fLocked([&](SimDriverDialogue& cDialogue) {
                             // setText() decides whether the header belongs to a text command, and
                             // its verdict becomes the result of the key.
                             bText = cDialogue.setText(sValue.substr(0, iComma),
                                                       withLineEnds(sValue.substr(iComma + 1)));
                         });
                         return bText;
                     },
                     "a header of a text command and its answer, as SENS:CORR:SPD:LIST,A\\r\\nB\\r\\n"};
    cKeys["overload"] = switchKey([fLocked](bool bOverload) {
        fLocked([bOverload](SimDriverDialogue& cDialogue) { cDialogue.setOverload(bOverload); });
    });
    // A sensor error code the dialogue attaches to a later answer.
    const auto errorCodeKey = [fLocked](void (SimDriverDialogue::*pSet)(uint8_t)) {
        // Both error keys share this setter and differ in the member function they call. Zero is
        // accepted here, unlike in "fail-next": the dialogue attaches nothing while its stored
        // code is 0.
        return std::pair<KeySetter, const char*>{[fLocked, pSet](const std::string& sValue) {
                                                     uint64_t iCode = 0;
                                                     if (!parseNumber(sValue, 0xFF, iCode))
                                                         return false;
                                                     fLocked([&](SimDriverDialogue& cDialogue) {
                                                         (cDialogue.*pSet)(uint8_t(iCode));
                                                     });
                                                     return true;
                                                 },
                                                 "an error code from 0 to 255, as 0x08"};
    };
    cKeys["result-error"] = errorCodeKey(&SimDriverDialogue::setResultError);
    cKeys["start-error"] = errorCodeKey(&SimDriverDialogue::setStartError);
    cKeys["without"] = textKey([fLocked](const std::string& sValue) {
        std::vector<std::string> asHeaders;
        // The end is capped at the text's size, so the last piece moves iStart past the size and
        // ends the loop. Empty pieces are skipped: "A,,B" gives A and B, and an empty value gives
        // an empty list.
        for (size_t iStart = 0; iStart <= sValue.size();) {
            const size_t iEnd = std::min(sValue.find(',', iStart), sValue.size());
            if (iEnd > iStart)
                asHeaders.push_back(sValue.substr(iStart, iEnd - iStart));
            iStart = iEnd + 1;
        }
        fLocked([&asHeaders](SimDriverDialogue& cDialogue) { cDialogue.setWithout(std::move(asHeaders)); });
    });
    cKeys["trigger-imm-only"] = switchKey([fLocked](bool bOnly) {
        fLocked([bOnly](SimDriverDialogue& cDialogue) { cDialogue.setTriggerImmediateOnly(bOnly); });
    });
    cKeys["short"] = {[fLocked](const std::string& sValue) {
                          uint64_t iCount = 0;
                          if (!parseNumber(sValue, 65535, iCount))
                              return false;
                          fLocked([iCount](SimDriverDialogue& cDialogue) { cDialogue.setShortBy(size_t(iCount)); });
                          return true;
                      },
                      "a count from 0 to 65535"};
    cKeys["answer"] = {[fLocked](const std::string& sValue) {
                           // The number follows the last comma. With "SENS:STAT:SCALE:X:POIN,5000"
                           // the query answers 5000, although a command could not set that
                           // parameter above 1024.
                           const size_t iComma = sValue.rfind(',');
                           double dValue = 0.0;
                           if (iComma == std::string::npos || iComma == 0
                               || !parseReal(sValue.substr(iComma + 1), dValue))
                               return false;
                           bool bNumber = false;
                           fLocked([&](SimDriverDialogue& cDialogue) {
                               bNumber = cDialogue.setAnswer(sValue.substr(0, iComma), dValue);
                           });
                           return bNumber;
                       },
                       "a header of a numeric parameter and the number its query answers, as "
                       "SENS:STAT:SCALE:X:POIN,5000"};
    cKeys["silent"] = switchKey([fLocked](bool bSilent) {
        fLocked([bSilent](SimDriverDialogue& cDialogue) { cDialogue.setSilent(bSilent); });
    });
    cKeys["fail-next"] = {[fLocked](const std::string& sValue) {
                              std::string sHeader;
                              uint8_t iCode = 0;
                              if (!parseFailure(sValue, sHeader, iCode))
                                  return false;
                              fLocked([&sHeader, iCode](SimDriverDialogue& cDialogue) {
                                  cDialogue.failNext(sHeader, iCode);
                              });
                              return true;
                          },
                          "a header and an error code from 1 to 255, as INIT:IMM,0x88"};
    // A key whose value is a command header, handed to the dialogue's pSet.
    const auto headerKey = [fLocked](void (SimDriverDialogue::*pSet)(const std::string&)) {
        return std::pair<KeySetter, const char*>{[fLocked, pSet](const std::string& sValue) {
                                                     // An empty header is refused, so this key can
                                                     // replace the releasing header but not remove it.
                                                     if (sValue.empty())
                                                         return false;
                                                     fLocked([&](SimDriverDialogue& cDialogue) {
                                                         (cDialogue.*pSet)(sValue);
                                                     });
                                                     return true;
                                                 },
                                                 "a command header"};
    };
    cKeys["hold"] = headerKey(&SimDriverDialogue::hold);
    cKeys["release-on"] = headerKey(&SimDriverDialogue::releaseOn);
    cKeys["level"] = {[fLocked](const std::string& sValue) {
                          double dLevel = 0.0;
                          // The level must stay above zero because the statistics curves divide by
                          // the mean power.
                          if (!parsePositiveReal(sValue, dLevel) || dLevel > 1e3)
                              return false;
                          fLocked([dLevel](SimDriverDialogue& cDialogue) { cDialogue.setLevel(dLevel); });
                          return true;
                      },
                      "a power in W above 0 and up to 1000"};
}

} // namespace sim
} // namespace zrmlib
