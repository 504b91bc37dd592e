#pragma once

#include "noncopyable.h"

#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace zrmlib {

// The library's monotonic clock, through which every sleep and timed wait goes.
//
// Three modes, as in the program's own clock:
//  - real (the default): the monotonic system clock;
//  - scaled: time runs 1/scale times faster, so a wait of t takes t * scale of real
//    time and advances the clock by t. LUMETRA_TIME_SCALE sets the scale at start;
//  - manual: the clock stands still until advance() steps it; a wait ends once the
//    clock has been stepped past its deadline.
class Clock
{
public:
    // Nanoseconds since an arbitrary fixed start; never decreases.
    static uint64_t nowNs();

    static void sleepMs(int64_t iMs) { sleepNs(iMs * 1000000); }
    static void sleepNs(int64_t iNs);

    // Test controls. setScale(1.0) returns to real time.
    static void setScale(double dScale);
    static double scale();
    static void setManual(bool bManual);
    static bool isManual();
    static void advance(int64_t iNs);
    static void advanceMs(int64_t iMs) { advance(iMs * 1000000); }
    // Blocks until at least iCount threads are in a timed wait, so that a test steps
    // the manual clock only after its waiters have taken their deadlines.
    static void waitForSleepers(int iCount);
    static void reset();

    Clock() = delete;
};

// While one lives, the clock stands still in the real and scaled modes: what happens
// meanwhile takes no time on the clock, however long it takes in real time. The
// simulated bus holds one while a sensor re-enumerates, so that a loaded machine
// cannot make an update's deadline pass before the sensor is back. A timed wait
// that only its deadline can end lasts until the pause is over; steps of the
// manual clock still count.
class ClockPause : private noncopyable
{
public:
    ClockPause();
    ~ClockPause();
};

// One timed wait on a POSIX condition variable (created for CLOCK_MONOTONIC),
// measured on the library clock. While it lives its thread counts as a sleeper, and
// stepping the manual clock wakes the condition so that the waiter checks again.
class ClockWait : private noncopyable
{
public:
    ClockWait(pthread_cond_t& cCond, uint64_t iDurationNs);
    ~ClockWait();

    // The real CLOCK_MONOTONIC time up to which the caller may block before it checks
    // again; false once the deadline has been reached.
    bool nextWake(timespec& cWake) const;

private:
    pthread_cond_t& m_cCond;
    uint64_t m_iDeadlineNs;
};

// cTime plus iNs, the nanoseconds carried into the seconds.
timespec addNs(const timespec& cTime, uint64_t iNs);

// Initialises a condition variable whose timed waits run on CLOCK_MONOTONIC; the
// result of the failing POSIX call, or 0.
int initMonotonicCondition(pthread_cond_t& cCond);

} // namespace zrmlib
