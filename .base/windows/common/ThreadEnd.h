#pragma once

#include <functional>

class QObject;
class QString;
class QThread;
class QWidget;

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

enum EThread { WORKER, ZEROING };

// Leaves pThread, which termination did not end, to itself: the line
// "<sWindow>: the worker (zeroing) thread did not end when terminated and is
// left running." is logged, its signals no longer reach pWindow and it leaves
// its parent, so that nothing destroys it while it runs.
void leaveRunning(QThread* pThread, QObject* pWindow, const QString& sWindow, EThread eThread);

// The end of a window's worker at exit, waited for as waitOrTerminate does
// with iMSec. A worker that had to be terminated is logged with sText and
// shown in a warning box of sText over pWindow; one that termination did not
// end is left running (leaveRunning) and fnLeft, called before the box, lets
// the window give up the worker and what it uses. True in that case.
bool endWindowWorker(QThread* pWorker, int iMSec, QWidget* pWindow, const QString& sWindow, const QString& sText,
                     const std::function<void()>& fnLeft);

} // namespace ThreadEnd
