#pragma once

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

} // namespace wvformat
