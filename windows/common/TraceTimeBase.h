#pragma once

#include <QString>

// The time base of the trace windows, in s. The trace shows ten divisions,
// so its length is ten times the time per division; the trigger position is
// the time from the start of the trace to the trigger (the trace starts at
// minus the trigger position). A message is for the status line, empty when
// there is none.
namespace TraceTimeBase {

constexpr int iDivisions = 10;
// The longest trace the steps lead to and the earliest trigger position.
constexpr double dLongestTrace = 1.0;
constexpr double dEarliestTrigPos = -1.0;

struct Step
{
    double dDiv = 0.0;    // the new time per division (the old one when not applied)
    bool bApply = false;  // false: nothing changes
    QString sMessage;
};

// The next shorter time per division of the 1-2-5 sequence; a trace at the
// sensor's shortest length (dMinTraceTime) stays, one below it becomes that
// length.
Step faster(double dDiv, double dMinTraceTime);
// The next longer time per division of the 1-2-5 sequence, up to a trace of
// 1 s; the caller's field limits it to the sensor's longest trace.
Step slower(double dDiv);

struct Position
{
    double dTrigPos = 0.0;
    QString sMessage;
};

// The trace moved by one division left (the trigger position earlier) or
// right (later), its start snapped to whole divisions; at most to a trigger
// position of -1 s left and of -dMinOfs right (dMinOfs: the sensor's
// smallest offset time for the trace, a negative number).
Position left(double dDiv, double dTrigPos);
Position right(double dDiv, double dTrigPos, double dMinOfs);

struct Span
{
    double dDiv = 0.0;
    double dTrigPos = 0.0;
    bool bValid = false; // false for a span that rounds to 0 ns
};

// The time base of a chart zoomed to dStart..dStop (relative to the
// trigger): its length rounded to whole nanoseconds, the trigger position
// minus the start cut to whole nanoseconds.
Span zoomed(double dStart, double dStop);

} // namespace TraceTimeBase
