/*
 * Attaches a QSignalSpy to each of seven signals of one worker on construction; earlier emissions
 * are not counted.
 */
#pragma once

#include "CMeasWorker.h"

#include <QSignalSpy>

// The signals of one worker, counted.
struct CMeasSpies
{
    // cFinished counts the end of the worker's thread, not of a measurement.
    explicit CMeasSpies(CMeasWorker& cMeas)
        : cData(&cMeas, &CMeasWorker::data_available), cErrors(&cMeas, &CMeasWorker::meas_error),
          cApplied(&cMeas, &CMeasWorker::settings_applied), cFinished(&cMeas, &QThread::finished),
          cZeroBegin(&cMeas, &CMeasWorker::zero_begin), cZeroEnd(&cMeas, &CMeasWorker::zero_end),
          cZeroError(&cMeas, &CMeasWorker::zero_error)
    {
    }
    QSignalSpy cData, cErrors, cApplied, cFinished, cZeroBegin, cZeroEnd, cZeroError;
};
