#pragma once

// Firmware containers made with Info-ZIP's zip and judged by its unzip -t, as a
// user's tools see them, and the damaged ones that an update must refuse.

#include "fwcontainer.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace InfoZip {

// Runs zip in sFolder on the named files there, with the options given; the
// archive's bytes, empty when zip failed.
inline QByteArray zip(const QString& sFolder, const QStringList& cOptions, const QStringList& cFiles)
{
    const QString sArchive = QDir(sFolder).filePath(QStringLiteral("made-by-zip.zip"));
    QFile::remove(sArchive);
    QProcess cZip;
    cZip.setWorkingDirectory(sFolder);
    cZip.start(QStringLiteral("zip"), QStringList{"-q", "-X"} + cOptions + QStringList{sArchive} + cFiles);
    if (!cZip.waitForFinished(120000) || cZip.exitStatus() != QProcess::NormalExit || cZip.exitCode() != 0) {
        qWarning("zip failed: %s", cZip.readAllStandardError().constData());
        return QByteArray();
    }
    QFile cFile(sArchive);
    const QByteArray cArchive = cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
    cFile.close();
    QFile::remove(sArchive);
    return cArchive;
}

// zipnote -w on the archive: each named entry gets its new name (the first entry of
// that name, when several share it). The archive's bytes, empty when zipnote failed.
inline QByteArray rename(const QString& sScratch, const QByteArray& cArchive,
                         const QList<QPair<QByteArray, QByteArray>>& cNames)
{
    const QString sArchive = QDir(sScratch).filePath(QStringLiteral("renamed.zip"));
    QFile cFile(sArchive);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cArchive) != cArchive.size())
        return QByteArray();
    cFile.close();
    QByteArray cComments;
    for (const auto& cName : cNames)
        cComments += "@ " + cName.first + "\n@=" + cName.second + "\n@ (comment above this line)\n";
    QProcess cZipnote;
    cZipnote.start(QStringLiteral("zipnote"), QStringList{"-w", sArchive});
    cZipnote.write(cComments);
    cZipnote.closeWriteChannel();
    const bool bRan = cZipnote.waitForFinished(120000) && cZipnote.exitStatus() == QProcess::NormalExit
                      && cZipnote.exitCode() == 0;
    if (!bRan)
        qWarning("zipnote failed: %s", cZipnote.readAllStandardError().constData());
    const QByteArray cRenamed = bRan && cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
    cFile.close();
    QFile::remove(sArchive);
    return cRenamed;
}

// unzip -t on the archive: true when it finds every entry whole. Its report goes to
// sReport.
inline bool unzipTestPasses(const QString& sScratch, const QByteArray& cArchive, QByteArray& sReport)
{
    const QString sArchive = QDir(sScratch).filePath(QStringLiteral("judged.zip"));
    QFile cFile(sArchive);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(cArchive) != cArchive.size())
        return false;
    cFile.close();
    QProcess cUnzip;
    cUnzip.setProcessChannelMode(QProcess::MergedChannels);
    cUnzip.start(QStringLiteral("unzip"), QStringList{"-t", sArchive});
    const bool bRan = cUnzip.waitForFinished(120000) && cUnzip.exitStatus() == QProcess::NormalExit;
    sReport = cUnzip.readAll();
    QFile::remove(sArchive);
    return bRan && cUnzip.exitCode() == 0;
}

inline bool writeFile(const QString& sPath, const QByteArray& cData)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(cData) == cData.size();
}

// A file of lSize zero bytes that takes no room on the disk.
inline bool writeSparse(const QString& sPath, qint64 lSize)
{
    QFile cFile(sPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.resize(lSize);
}

// Where the data of the archive's first entry begin, behind its local header.
inline int firstEntryData(const QByteArray& cArchive)
{
    const auto u16 = [&](int i) { return int(uchar(cArchive[i])) | int(uchar(cArchive[i + 1])) << 8; };
    return cArchive.size() < 30 ? -1 : 30 + u16(26) + u16(28);
}

// A container that the extraction must refuse as a whole.
struct Damaged
{
    QByteArray cRow;
    QByteArray cArchive;
    bool bSound = false;  // unzip -t finds it whole: a bound or the folder refuses it
    qint64 lFileLimit = 0; // the largest file the process may write while it is extracted
    QString sReason;      // what the extraction reports
};

// Sets the process's largest file size for its lifetime, so that writing more
// fails as on a full disk (with EFBIG in place of the signal).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 lBytes)
    {
        if (lBytes <= 0)
            return;
        m_bSet = getrlimit(RLIMIT_FSIZE, &m_cOld) == 0;
        rlimit cLimit = m_cOld;
        cLimit.rlim_cur = rlim_t(lBytes);
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_bSet = m_bSet && setrlimit(RLIMIT_FSIZE, &cLimit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_bSet)
            setrlimit(RLIMIT_FSIZE, &m_cOld);
        if (m_pOldHandler != SIG_ERR)
            std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_cOld = {};
    bool m_bSet = false;
    void (*m_pOldHandler)(int) = SIG_ERR;
};

// The damaged containers, made in sScratch: a flipped byte in a stored entry, also
// in Zip64 records, overwritten bytes in a deflated one, an archive cut short, an
// entry and a whole archive beyond the bounds, and an entry too large for the
// folder it goes to.
inline QList<Damaged> damagedContainers(const QString& sScratch)
{
    QList<Damaged> cRows;
    const QDir cDir(sScratch);
    QByteArray cBinary;
    for (int i = 0; i < 5000; ++i)
        cBinary.append(char((i * 7) ^ (i >> 3)));
    QByteArray cText;
    for (int i = 0; i < 400; ++i)
        cText += "line " + QByteArray::number(i) + " of the firmware image\n";
    if (!cDir.mkpath("fw") || !writeFile(cDir.filePath("fw/stored.zrm"), cBinary)
        || !writeFile(cDir.filePath("deflated.zrm"), cText)
        || !writeFile(cDir.filePath("small.zrm"), QByteArray(200000, 'z')))
        return cRows;

    // Below a folder of its own, which goes as well.
    Damaged cStored{"flipped byte in a stored entry", zip(sScratch, {"-0", "-D"}, {"fw/stored.zrm"}), false, 0,
                    QStringLiteral("entry \"fw/stored.zrm\" fails its CRC-32 check")};
    const int iStored = firstEntryData(cStored.cArchive);
    if (iStored > 0)
        cStored.cArchive[iStored + 1000] = char(cStored.cArchive[iStored + 1000] ^ 0x10);
    cRows << cStored;

    // minizip checks no CRC-32 of an entry whose size only its Zip64 field holds.
    Damaged cZip64{"flipped byte in a stored Zip64 entry", zip(sScratch, {"-0", "-D", "-fz"}, {"fw/stored.zrm"}),
                   false, 0, QStringLiteral("entry \"fw/stored.zrm\" fails its CRC-32 check")};
    const int iZip64 = firstEntryData(cZip64.cArchive);
    if (iZip64 > 0)
        cZip64.cArchive[iZip64 + 1000] = char(cZip64.cArchive[iZip64 + 1000] ^ 0x10);
    cRows << cZip64;

    Damaged cDeflated{"overwritten bytes in a deflated entry", zip(sScratch, {"-9"}, {"deflated.zrm"}), false, 0,
                      QStringLiteral("entry \"deflated.zrm\" does not inflate (error -3)")};
    const int iDeflated = firstEntryData(cDeflated.cArchive);
    if (iDeflated > 0)
        cDeflated.cArchive.replace(iDeflated + 200, 40, QByteArray(40, '\x55'));
    cRows << cDeflated;

    const QByteArray cTwo = zip(sScratch, {}, {"fw/stored.zrm", "deflated.zrm"});
    // The end record counts one entry of the two (on this disk and in all).
    QByteArray cUndercounted = cTwo;
    const int iEnd = cUndercounted.lastIndexOf("PK\x05\x06");
    if (iEnd >= 0)
        cUndercounted.replace(iEnd + 8, 4, QByteArray("\x01\x00\x01\x00", 4));
    cRows << Damaged{"end record counting fewer entries than the list holds", cUndercounted, false, 0,
                     QStringLiteral("its list holds more entries than the 1 its end record counts")};
    cRows << Damaged{"truncated archive", cTwo.left(cTwo.size() * 3 / 5), false, 0,
                     QStringLiteral("it is no ZIP archive, or one cut short")};

    const qint64 lEntryBound = qint64(FW_MAX_ENTRY_BYTES);
    if (writeSparse(cDir.filePath("big.zrm"), lEntryBound + 1))
        cRows << Damaged{"entry over the size bound", zip(sScratch, {}, {"small.zrm", "big.zrm"}), true, 0,
                         QStringLiteral("entry \"big.zrm\" holds %1 bytes, more than %2")
                             .arg(lEntryBound + 1)
                             .arg(lEntryBound)};
    QFile::remove(cDir.filePath("big.zrm"));

    // Each entry within its bound, together beyond theirs.
    const qint64 lPart = qint64(FW_MAX_CONTAINER_BYTES) / 5 + 1;
    QStringList cParts;
    for (int i = 1; i <= 5; ++i) {
        cParts << QStringLiteral("part%1.zrm").arg(i);
        writeSparse(cDir.filePath(cParts.last()), lPart);
    }
    cRows << Damaged{"entries over the total bound", zip(sScratch, {"-1"}, cParts), true, 0,
                     QStringLiteral("entry \"part5.zrm\" brings the entries to %1 bytes, more than %2")
                         .arg(5 * lPart)
                         .arg(qint64(FW_MAX_CONTAINER_BYTES))};
    for (const QString& sPart : cParts)
        QFile::remove(cDir.filePath(sPart));

    cRows << Damaged{"full temporary folder", zip(sScratch, {"-D"}, {"fw/stored.zrm", "small.zrm"}), true, 65536,
                     QStringLiteral("entry \"small.zrm\" cannot be written whole (File too large)")};
    for (const char* pszFile : {"fw/stored.zrm", "deflated.zrm", "small.zrm"})
        QFile::remove(cDir.filePath(pszFile));
    cDir.rmdir("fw");
    return cRows;
}

// A sound container, as unzip -t finds it, whose entry names an update must either
// take each to a place of its own or refuse as a whole.
struct Named
{
    QByteArray cRow;
    QByteArray cArchive;
    QList<int> cExtracted; // the files extracted, as indexes into the contents given, in order; none when refused
    QStringList cPaths;    // where they go, below the folder of the extracted files
    QString sReason;       // what the extraction reports when it refuses
};

// The containers of three files a.zrm, b.zrm and c.zrm with the contents given,
// made in sScratch with zip and renamed with zipnote: the files as they are, also
// in Zip64 records; a first entry stored as "temp.bin" (the name of the update's own
// image); two entries of one name; a name of 1,216 characters; names with ".." and
// absolute ones that stay apart, and such names that meet another entry; a file where
// another entry needs a folder.
inline QList<Named> namedContainers(const QString& sScratch, const QList<QByteArray>& cContents)
{
    QList<Named> cRows;
    const QDir cDir(sScratch);
    const QStringList cNames{"a.zrm", "b.zrm", "c.zrm"};
    for (int i = 0; i < cNames.size(); ++i) {
        if (!writeFile(cDir.filePath(cNames[i]), cContents.value(i)))
            return cRows;
    }
    const QByteArray cThree = zip(sScratch, {}, cNames);
    const QByteArray cTwo = zip(sScratch, {}, {"a.zrm", "b.zrm"});
    const auto renamed = [&](const QByteArray& cArchive, const QList<QPair<QByteArray, QByteArray>>& cRenames) {
        return rename(sScratch, cArchive, cRenames);
    };
    const QByteArray cLong(1216, 'n');

    cRows << Named{"three entries", cThree, {0, 1, 2}, {"a.zrm", "b.zrm", "c.zrm"}, QString()};
    cRows << Named{"Zip64 records", zip(sScratch, {"-fz"}, cNames), {0, 1, 2}, {"a.zrm", "b.zrm", "c.zrm"}, QString()};
    QFile::rename(cDir.filePath("a.zrm"), cDir.filePath("temp.bin"));
    cRows << Named{"stored entry named like the image", zip(sScratch, {"-0"}, {"temp.bin", "b.zrm"}), {0, 1},
                   {"temp.bin", "b.zrm"}, QString()};
    QFile::rename(cDir.filePath("temp.bin"), cDir.filePath("a.zrm"));
    cRows << Named{"two entries of one name", renamed(cThree, {{"b.zrm", "a.zrm"}}), {}, {},
                   QStringLiteral("entry \"a.zrm\" goes to \"a.zrm\" like entry \"a.zrm\"")};
    cRows << Named{"name of 1216 characters", renamed(cThree, {{"b.zrm", cLong}}), {}, {},
                   QStringLiteral("entry #2 has a name of 1216 bytes, more than 1023")};
    cRows << Named{"names with ..", renamed(cTwo, {{"a.zrm", "../../fw/a.zrm"}, {"b.zrm", "x/../b.zrm"}}), {0, 1},
                   {"fw/a.zrm", "b.zrm"}, QString()};
    cRows << Named{"name with .. that meets another entry", renamed(cTwo, {{"b.zrm", "sub/../a.zrm"}}), {}, {},
                   QStringLiteral("entry \"sub/../a.zrm\" goes to \"a.zrm\" like entry \"a.zrm\"")};
    cRows << Named{"absolute name", renamed(cTwo, {{"a.zrm", "/abs/a.zrm"}}), {0, 1}, {"abs/a.zrm", "b.zrm"},
                   QString()};
    cRows << Named{"absolute name that meets another entry", renamed(cTwo, {{"a.zrm", "/b.zrm"}}), {}, {},
                   QStringLiteral("entry \"b.zrm\" goes to \"b.zrm\" like entry \"/b.zrm\"")};
    cRows << Named{"file where a folder is needed", renamed(cTwo, {{"a.zrm", "fw"}, {"b.zrm", "fw/b.zrm"}}), {}, {},
                   QStringLiteral("entry \"fw/b.zrm\" goes below \"fw\", the file of entry \"fw\"")};
    cRows << Named{"file named like a folder", renamed(cTwo, {{"a.zrm", "a.zrm/"}}), {}, {},
                   QStringLiteral("entry \"a.zrm/\" names a folder but holds %1 bytes").arg(cContents.value(0).size())};
    for (const QString& sName : cNames)
        QFile::remove(cDir.filePath(sName));
    return cRows;
}

// Fills the calling _data function: a column "cDamaged", one row per damaged container.
inline void addDamagedRows(const QString& sScratch);
// Fills the calling _data function: a column "cNamed", one row per named container.
inline void addNamedRows(const QString& sScratch, const QList<QByteArray>& cContents);

// Whether unzip -t judges the container as its row says: whole when a bound or
// the folder refuses it, damaged otherwise. Its report goes to cReport.
inline bool judgedAsDescribed(const QString& sScratch, const Damaged& cDamaged, QByteArray& cReport)
{
    return !cDamaged.cArchive.isEmpty() && unzipTestPasses(sScratch, cDamaged.cArchive, cReport) == cDamaged.bSound;
}

} // namespace InfoZip

Q_DECLARE_METATYPE(InfoZip::Damaged)
Q_DECLARE_METATYPE(InfoZip::Named)

inline void InfoZip::addDamagedRows(const QString& sScratch)
{
    QTest::addColumn<Damaged>("cDamaged");
    for (const Damaged& cRow : damagedContainers(sScratch))
        QTest::newRow(cRow.cRow.constData()) << cRow;
}

inline void InfoZip::addNamedRows(const QString& sScratch, const QList<QByteArray>& cContents)
{
    QTest::addColumn<Named>("cNamed");
    for (const Named& cRow : namedContainers(sScratch, cContents))
        QTest::newRow(cRow.cRow.constData()) << cRow;
}
