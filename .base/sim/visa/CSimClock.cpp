#include "CSimClock.h"

#include <atomic>
#include <chrono>

namespace simvisa {

namespace {

std::atomic<uint64_t> s_iOffsetMs { 0 };

uint64_t realMs()
{
    static const std::chrono::steady_clock::time_point s_cStart = std::chrono::steady_clock::now();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s_cStart).count());
}

} // namespace

uint64_t CSimClock::nowMs()
{
    return realMs() + s_iOffsetMs.load();
}

void CSimClock::advance(uint64_t iMs)
{
    s_iOffsetMs += iMs;
}

void CSimClock::advanceTo(uint64_t iMs)
{
    // Racing advances may both step; the clock then runs ahead, never back.
    const uint64_t iNow = nowMs();
    if (iMs > iNow)
        advance(iMs - iNow);
}

} // namespace simvisa
