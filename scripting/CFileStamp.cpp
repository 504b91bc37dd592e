/*
 * Takes a snapshot of a file by status and content and compares two of them field by field, so a
 * rewrite that keeps size and time still shows.
 */
#include "CFileStamp.h"

#include "ScriptFileRead.h"

#include <QFile>

#include <sys/stat.h>

CFileStamp CFileStamp::of(const QString& sName, qint64 iLimit)
{
    CFileStamp cStamp;
    struct stat cStat = {};
    if (::stat(QFile::encodeName(sName).constData(), &cStat) != 0)
        return cStamp;
    if (!S_ISREG(cStat.st_mode)) {
        cStamp.m_eKind = Kind::Other;
        return cStamp;
    }
    cStamp.m_eKind = Kind::Regular;
    cStamp.m_iSize = cStat.st_size;
    cStamp.m_iChangedNs = qint64(cStat.st_mtim.tv_sec) * 1000000000 + cStat.st_mtim.tv_nsec;
    QString sError;
    // A file beyond the limit or unreadable keeps its size and time without bytes; two such stamps
    // are equal when those match.
    if (readBounded(sName, iLimit, cStamp.m_baBytes, sError) != ReadResult::Read)
        cStamp.m_baBytes.clear();
    return cStamp;
}

bool CFileStamp::operator==(const CFileStamp& cOther) const
{
    return m_eKind == cOther.m_eKind && m_iSize == cOther.m_iSize && m_iChangedNs == cOther.m_iChangedNs
           && m_baBytes == cOther.m_baBytes;
}
