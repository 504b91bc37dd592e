#pragma once

#include <QtGlobal>

// A stopwatch with nanosecond readings on the program's monotonic clock
// (CClock), so that timers follow the clock's test modes. A new timer is
// already running; start() moves its start to now.
class CPrecisionTimer
{
public:
    CPrecisionTimer();
    virtual ~CPrecisionTimer() = default;

    void start();
    // Time since the start, in seconds.
    double elapsed() const;
    // Time since the start, in nanoseconds.
    quint64 nsecsElapsed() const;
    // The clock's current reading in nanoseconds, independent of the start.
    quint64 getNsCount() const;
    // The clock's resolution in seconds.
    double getResolution() const;

private:
    quint64 m_iStartNs;
};
