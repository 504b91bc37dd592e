#pragma once

#include <cstdint>

namespace simvisa {

// The time of the simulated instruments, in milliseconds: the monotonic system
// clock plus every step added by advance(). Nothing in the library sleeps: a
// read that would wait for an answer due later advances this clock instead, so
// a zeroing of seconds completes at once in real time. Tests step it with the
// control request "clock advance <ms>". Shared by all instruments; thread-safe.
class CSimClock
{
public:
    static uint64_t nowMs();
    static void advance(uint64_t iMs);
    // Advances to iMs when the clock is behind it.
    static void advanceTo(uint64_t iMs);

private:
    CSimClock() = delete;
};

} // namespace simvisa
