#pragma once

#include <QByteArray>
#include <QString>

// What a file held when the program read it: its kind, size, time of change
// and bytes, so that a later write can tell whether anyone changed it since.
class CFileStamp
{
public:
    // The file sName as it stands now, through links; the bytes of a
    // regular file of at most iLimit bytes.
    static CFileStamp of(const QString& sName, qint64 iLimit);

    bool isMissing() const { return m_eKind == Kind::Missing; }
    bool operator==(const CFileStamp& cOther) const;
    bool operator!=(const CFileStamp& cOther) const { return !(*this == cOther); }

private:
    enum class Kind { Missing, Regular, Other };
    Kind m_eKind = Kind::Missing;
    qint64 m_iSize = 0;
    qint64 m_iChangedNs = 0;
    QByteArray m_baBytes;
};
