#pragma once

#include "simcontrolargs.h"
#include "simdeferred.h"
#include "simdriverdialogue.h"
#include "noncopyable.h"

#include <memory>
#include <mutex>

namespace zrmlib {
namespace sim {

class SimSensor;

// A plugged sensor's SimDriverDialogue: it answers every command the sensor
// receives on the thread that writes it, while the control changes how it
// behaves through the dialogue keys.
class SimDialogueLink : private noncopyable
{
public:
    // The sensor answers through the dialogue from now on.
    static void attach(const std::shared_ptr<SimDialogueLink>& pLink, SimSensor& cSensor);

    // Adds the keys that change the dialogue:
    //   identification=<text>  what "*IDN?" answers
    //   unanswered=<n>         the next n identification queries answer "??????????"
    //   info=<text>            what "SYST:INFO?" answers; "\n" in it is a line feed
    //   uptime=<text>          what "SYST:INFO? \"UPTIME\"" answers
    //   text=<header>,<text>   what a query of that text command answers ("\n" and
    //                          "\r" in it are line ends); the lines of
    //                          SENS:BWID:VID:LIST are the bandwidths offered
    //   silent=0|1             a silent sensor answers nothing
    //   fail-next=<header>,<code>
    //                          the next answer to that header carries the error code
    //   hold=<header>          answers to that header wait for releaseHeld()
    //   level=<W>              the power that continuous-average results report
    //   overload=0|1           results report that the input power was exceeded
    //   result-error=<code>    the next result alone carries the sensor error code
    //                          (0x08 the exceeded input power, 0x40 a faulty USB transfer)
    //   start-error=<code>     the receipt of the next start carries the sensor error
    //                          code and it measures all the same (a fast result's
    //                          report that beats the start's status check)
    //   without=<header>,...   the feature list leaves these commands out
    //   trigger-imm-only=0|1   a trace, statistics or timeslot measurement waits for
    //                          "TRIG:IMM"
    //   short=<n>              traces, statistics curves and timeslot results
    //                          deliver n values fewer than set
    //   answer=<header>,<number>
    //                          what a query of that numeric parameter answers
    void addKeys(KeySetters& cKeys);

    // The information text of a sensor of that USB product id (see
    // SimDriverDialogue::setBuildOfProduct).
    void setBuildOfProduct(uint16_t iProductId);

    // Sends the answers kept back.
    void releaseHeld(SimSensor& cSensor);

    SimDialogueLink();

private:
    void answer(SimSensor& cSensor, const std::string& sCommand);
    void deliver(const std::vector<Packet>& cPackets);

    std::mutex m_cMutex;
    SimDriverDialogue m_cDialogue;
    // The sensor that the last command came from, for the packets sent later.
    std::weak_ptr<SimSensor> m_pSensor;
    // Last, so that it stops before the rest goes.
    SimDeferredSender m_cDeferred;
};

} // namespace sim
} // namespace zrmlib
