/*
 * Appends event lines to a file and undoes a line that could not be written whole. After such a
 * failure the file is closed, so writeLine() returns false until open() succeeds again.
 */
#include "CMonitorEventFile.h"

#include "Tracer.h"

#include <QCoreApplication>

bool CMonitorEventFile::open(const QString& sName)
{
    // QFile takes a new name only while it is closed.
    close();
    m_cFile.setFileName(sName);
    if (m_cFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return true;
    Tracer::Error(QCoreApplication::translate("MonitorDlg", "Cannot open monitor log file."));
    Tracer::Error(QStringLiteral("%1: %2").arg(sName, m_cFile.errorString()));
    return false;
}

bool CMonitorEventFile::writeLine(const QString& sLine)
{
    if (!m_cFile.isOpen())
        return false;
    // The point to return to: if a line breaks off 7 bytes after a size of 120, the file is cut
    // back from 127 to 120.
    const qint64 iEnd = m_cFile.size();
    const QByteArray cBytes = sLine.toLatin1() + '\n';
    if (m_cFile.write(cBytes) == cBytes.size() && m_cFile.flush())
        return true;
    Tracer::Error(QStringLiteral("Cannot write monitor log file %1: %2; no more events go to it.")
                      .arg(m_cFile.fileName(), m_cFile.errorString()));
    // Unbuffered, so nothing of the line waits to be written: the part that
    // reached the disk goes again.
    m_cFile.unsetError();
    m_cFile.resize(iEnd);
    m_cFile.close();
    return false;
}

void CMonitorEventFile::close()
{
    if (m_cFile.isOpen())
        m_cFile.close();
}
