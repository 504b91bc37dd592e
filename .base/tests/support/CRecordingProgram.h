#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// An executable shell script named sProgram in the folder sDir that writes
// each of its arguments on a line of its own into sRecord, whole, once it
// has them all. False when it cannot be written.
inline bool writeRecordingProgram(const QString& sDir, const QString& sProgram, const QString& sRecord)
{
    QFile cScript(sDir + QLatin1Char('/') + sProgram);
    if (!cScript.open(QIODevice::WriteOnly))
        return false;
    cScript.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                      .arg(sRecord)
                      .toLocal8Bit());
    cScript.close();
    return cScript.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets PATH for the lifetime of the object.
class CPathOverride
{
public:
    explicit CPathOverride(const QByteArray& cPath) : m_cOld(qgetenv("PATH")) { qputenv("PATH", cPath); }
    ~CPathOverride() { qputenv("PATH", m_cOld); }
    CPathOverride(const CPathOverride&) = delete;
    CPathOverride& operator=(const CPathOverride&) = delete;

private:
    QByteArray m_cOld;
};
