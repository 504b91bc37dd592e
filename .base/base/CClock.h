#pragma once

#include <QtGlobal>

// The program's monotonic clock and its sleeps.
//
// Every long wait, poll loop and time-out goes through this class, so that one
// switch makes a whole process run its waits fast or under a clock that a test
// sets and steps. Three modes:
//  - real (the default): the monotonic system clock and real sleeps;
//  - scaled: time runs 1/scale times faster; a sleep of t takes t * scale of real
//    time and advances the clock by t (a poll of 100 ms against a 20 s limit then
//    shrinks as a whole). The environment variable LUMETRA_TIME_SCALE sets the
//    scale at start, for a program run by a test;
//  - manual: the clock stands still until advance() steps it; a sleep returns
//    once the clock has been stepped past its end.
class CClock
{
public:
    // Current reading in nanoseconds since an arbitrary fixed start; never decreases.
    static quint64 nowNs();
    static double nowSeconds();
    // Resolution of the underlying clock in seconds.
    static double resolution();

    static void sleepMs(qint64 iMs);
    static void sleepUs(qint64 iUs);
    static void sleepNs(qint64 iNs);

    // Test controls. setScale(1.0) returns to real time.
    static void setScale(double dScale);
    static double scale();
    static void setManual(bool bManual);
    static bool isManual();
    static void advance(qint64 iNs);
    static void advanceMs(qint64 iMs) { advance(iMs * 1000000); }
    // Blocks until at least iCount threads sleep on the manual clock with their
    // end still ahead, so that a test steps the clock only once its sleepers have
    // taken their start time; a sleeper woken by the last step does not count.
    static void waitForSleepers(int iCount);
    // The same for at most iRealTimeoutMs of real time: false when fewer sleep by then.
    static bool waitForSleepers(int iCount, qint64 iRealTimeoutMs);
    static void reset();

private:
    CClock() = delete;
};
