#pragma once

#include <QFile>
#include <QString>

// The limit monitor's event file: opened for appending at the start of a
// run, one Latin-1 line with a line feed per event, flushed after each. A
// failed write or flush (a full disk) is logged once with the name and the
// reason, the cut line is truncated away and the file closed, so that the
// lines written before stay whole.
class CMonitorEventFile
{
public:
    // Logs "Cannot open monitor log file." and a line with name and reason on failure.
    bool open(const QString& sName);
    bool isOpen() const { return m_cFile.isOpen(); }
    QString fileName() const { return m_cFile.fileName(); }
    bool writeLine(const QString& sLine);
    void close();

private:
    QFile m_cFile;
};
