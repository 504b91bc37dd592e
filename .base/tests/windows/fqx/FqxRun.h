#pragma once

#include "CMeasDlg.h"
#include "CMeasWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <functional>

// Steps of a running frequency-selective window.
namespace FqxRun {

// Waits, without taking it, until the worker holds a result, runs fnBefore
// while it waits and lets the window take it. Each capture lasts a while on
// the simulated clock, so the window takes one result at a time.
inline bool nextResult(CMeasDlg& cDlg, const std::function<void()>& fnBefore = nullptr)
{
    CMeasWorker* pMeas = cDlg.worker();
    QElapsedTimer cTimer;
    cTimer.start();
    while (!pMeas->hasResult()) {
        if (cTimer.hasExpired(10000))
            return false;
        QThread::msleep(1);
    }
    if (fnBefore)
        fnBefore();
    while (pMeas->hasResult()) {
        if (cTimer.hasExpired(20000))
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

inline bool stop(CMeasDlg& cDlg)
{
    cDlg.stop();
    return QTest::qWaitFor([&]() { return !cDlg.isRunning(); }, 10000);
}

} // namespace FqxRun
