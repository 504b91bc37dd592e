#pragma once

#include "zrmpacket.h"
#include "noncopyable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zrmlib {
namespace sim {

// Packets a simulated sensor sends some time after the command that caused
// them, as the result of a measurement comes when the measurement ends. One
// delivery is pending at a time; its own thread waits on the library clock and
// hands the packets to the sink. The thread keeps its state alive by itself, so
// the sender may go while a delivery runs, even from within the sink.
class SimDeferredSender : private noncopyable
{
public:
    typedef std::function<void(const std::vector<Packet>&)> Sink;

    explicit SimDeferredSender(Sink fSink);
    ~SimDeferredSender();

    // Replaces the pending delivery by cPackets after iDelayNs.
    void schedule(std::vector<Packet> cPackets, uint64_t iDelayNs);
    // Drops the pending delivery.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> m_pState;
};

} // namespace sim
} // namespace zrmlib
