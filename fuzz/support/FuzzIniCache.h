#pragma once

#include <QFile>
#include <QSettings>
#include <QString>

// QSettings keeps every INI file it read in a process-wide cache of parsed files
// (by path; read again only when the file changed), so an input's keys outlive
// it and libFuzzer's leak check runs on nearly every input. A file that was
// empty when last read is not kept: emptying the file and reading it once more
// frees what the input left in the cache.
inline void forgetIniFile(const QString& sPath)
{
    QFile cFile(sPath);
    if (cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        cFile.close();
    QSettings cSettings(sPath, QSettings::IniFormat);
    cSettings.sync();
}
