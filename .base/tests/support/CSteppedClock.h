#pragma once

#include "CClock.h"

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// Runs an operation on another thread under the stopped program clock and
// steps the clock whenever the operation sleeps, so that polls and time-outs
// count steps instead of taking real time. Before each step the legacy
// sensors' answers, which come on real time, get a moment to arrive.
template <typename T>
T runSteppingTheClock(const std::function<T()>& fOperation, int iStepMs, int& iSteps)
{
    CClock::setManual(true);
    std::future<T> cResult = std::async(std::launch::async, fOperation);
    iSteps = 0;
    while (cResult.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (!CClock::waitForSleepers(1, 20))
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CClock::advanceMs(iStepMs);
        ++iSteps;
    }
    CClock::setManual(false);
    return cResult.get();
}
