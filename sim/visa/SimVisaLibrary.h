#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

// A simulated VISA library of this build, by its file name
// (LUMETRA_SIMVISA_LIBRARY, LUMETRA_SIMVISA_NO_STATUS_DESC_LIBRARY): the
// build keeps it in lib/ beside the folder of the running program (bin/,
// bench/ or fuzzers/). Named so rather than by an absolute path, the programs
// that load it compile alike in every clone, and the compiler cache serves
// them from any folder.
inline QString simVisaLibrary(const char* pszFileName)
{
    const QString sProgram = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(sProgram).absolutePath() + QStringLiteral("/../lib/") + QString::fromUtf8(pszFileName);
}
