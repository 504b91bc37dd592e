#pragma once

#include "FuzzCheck.h"
#include "FuzzMemoryTemp.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// The two INI files of a harness that reads an input and checks what it writes
// back: the input and the written file, in a temporary folder in memory.
//
// QSettings keeps every INI file it read in a process-wide cache of parsed files
// (by path; read again only when the file changed), so an input's keys outlive
// it and libFuzzer's leak check runs on nearly every input. A file that was
// empty when last read is not kept: emptying the input file and reading it once
// more frees what the input left in the cache. The written file always holds the
// same keys, so its cache entry is only refilled; it is removed before each
// write, so that the write never starts from the keys of the last input.
class CFuzzIniFiles
{
public:
    CFuzzIniFiles() : m_cWork((useMemoryTempFolder(), QDir::tempPath() + QStringLiteral("/lumetra-fuzz-XXXXXX")))
    {
        // File times are made local through the time zone; with TZ unset the C
        // library reads the zone file again for every one of them.
        setenv("TZ", "UTC", 0);
        check(m_cWork.isValid(), "no temporary folder");
    }

    const QString& input() const { return m_sInput; }
    const QString& written() const { return m_sWritten; }

    void begin(const uint8_t* pData, size_t iSize)
    {
        QFile cFile(m_sInput);
        check(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
        check(cFile.write(reinterpret_cast<const char*>(pData), qint64(iSize)) == qint64(iSize),
              "cannot write the input file");
        cFile.close();
        QFile::remove(m_sWritten);
    }

    void end()
    {
        QFile cFile(m_sInput);
        if (cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cFile.close();
        QSettings cSettings(m_sInput, QSettings::IniFormat);
        cSettings.sync();
    }

private:
    QTemporaryDir m_cWork;
    const QString m_sInput = m_cWork.path() + "/input.ini";
    const QString m_sWritten = m_cWork.path() + "/written.ini";
};
