#pragma once

#include <QFile>
#include <QList>

#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's quarantine grows the memory on its own; its leak check at the end counts instead.
constexpr bool s_bCheckRss = false;
#else
constexpr bool s_bCheckRss = true;
#endif

// The process's resident memory in kB, or -1 when it cannot be read.
inline long residentKb()
{
    QFile cStatm(QStringLiteral("/proc/self/statm"));
    if (!cStatm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> cFields = cStatm.readAll().split(' ');
    return cFields.size() > 1 ? cFields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}
