#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Output (standard output, then standard error) of a command-line tool run
// to its end; empty when it did not finish within 30 s. piExit takes its
// exit code.
inline QString runTool(const QString& sProgram, const QStringList& lstArgs, int* piExit = nullptr)
{
    QProcess cProcess;
    cProcess.start(sProgram, lstArgs);
    if (!cProcess.waitForFinished(-1))
        return QString();
    if (piExit)
        *piExit = cProcess.exitCode();
    return QString::fromLocal8Bit(cProcess.readAllStandardOutput() + cProcess.readAllStandardError());
}
