#pragma once

#include "Tracer.h"

#include <QtGlobal>

// Keeps the log of the code under fuzzing out of the fuzzer's output and memory.
inline void silenceLog()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Tracer cLog;
    cLog.SetTrcFlags(0);
}
