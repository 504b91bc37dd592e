/*
 * Connects queued spies to one worker, so a count grows only once the test's thread runs its event
 * loop.
 */
#pragma once

#include "CMeasWorker.h"

#include "CQueuedSignalSpy.h"

// The signals of one worker, counted in the test's thread.
struct CMeasSpies
{
    // Signals emitted before construction are not recorded, so build this before starting the
    // worker.
    explicit CMeasSpies(CMeasWorker& cMeas)
        : cData(&cMeas, &CMeasWorker::data_available), cErrors(&cMeas, &CMeasWorker::meas_error),
          cApplied(&cMeas, &CMeasWorker::settings_applied), cFinished(&cMeas, &QThread::finished),
          cZeroBegin(&cMeas, &CMeasWorker::zero_begin), cZeroEnd(&cMeas, &CMeasWorker::zero_end),
          cZeroError(&cMeas, &CMeasWorker::zero_error)
    {
    }
    CQueuedSignalSpy cData, cErrors, cApplied, cFinished, cZeroBegin, cZeroEnd, cZeroError;
};
