#pragma once

#include "CClock.h"

#include <QCoreApplication>
#include <QThread>

namespace wvformat {

// Lets the application process its pending events, when there is one.
inline void letEventsRun()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// True in the application's main thread.
inline bool isMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The clock of a loop's progress steps, on the program clock.
class CStepClock
{
public:
    CStepClock() : m_lStartNs(CClock::nowNs()) {}
    void restart() { m_lStartNs = CClock::nowNs(); }
    qint64 elapsedMs() const { return qint64((CClock::nowNs() - m_lStartNs) / 1000000u); }
    // True when more than iMs milliseconds have passed since the last restart.
    bool passed(int iMs) const { return CClock::nowNs() - m_lStartNs > quint64(qMax(iMs, 0)) * 1000000u; }

private:
    quint64 m_lStartNs;
};

} // namespace wvformat
