#pragma once

class QThread;

// The end of a worker thread that was asked to stop.
namespace ThreadEnd {

enum EEnd {
    ENDED,      // it ended within the wait
    TERMINATED, // it was terminated and has ended
    STUCK,      // it was terminated but still runs
};

// Waits up to iMSec ms on the program clock for pThread to end. A thread that
// still runs is terminated and waited for at most s_iTerminatedWaitMs more:
// one stuck outside a cancellation point never ends, and the caller must not
// destroy it then.
constexpr int s_iTerminatedWaitMs = 2000;
EEnd waitOrTerminate(QThread* pThread, int iMSec);

} // namespace ThreadEnd
