// The ustar archive operations of QtFileTool.

#include "QtFileTool.h"

#include "CClock.h"
#include "CTarHeader.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int s_iBlock = CTarHeader::s_iBlockSize;
constexpr quint64 s_lTarReportIntervalNs = 100000000;
// Leaves room for a closing NUL in the 100-byte name field. Longer names are refused when writing,
// since the prefix field is written empty.
constexpr int s_iMaxNameLength = 99;

// Lets timers and repaints run during an archive operation, while key presses and mouse clicks
// stay queued until events are next processed without this restriction.
void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// An entry name stays inside the target folder: relative, without "..".
bool staysInside(const QString& sName)
{
    // Whole components are compared: "a/../b" is refused, but "a..b/c" passes.
    return !sName.startsWith('/') && !sName.split('/').contains(QStringLiteral(".."));
}

// The first existing symbolic link on the way from sTarget to its entry sName,
// or an empty text.
QString linkOnTheWay(const QString& sTarget, const QString& sName)
{
    // Only the parts below sTarget are examined, so sTarget itself may be a link.
    QString sPath = sTarget;
    for (const QString& sPart : sName.split('/', Qt::SkipEmptyParts)) {
        sPath += "/" + sPart;
        const QFileInfo cPart(sPath);
        // Tested before exists(), because a link whose target is gone counts as not existing and
        // would otherwise end the walk unnoticed.
        if (cPart.isSymLink())
            return sPath;
        // Below a part that does not exist there can be no link either.
        if (!cPart.exists())
            break;
    }
    return QString();
}

} // namespace

bool QtFileTool::createTar(const QString& sSource, const QString& sArchive, const QString& sExclusions)
{
    if (!QFileInfo(sSource).isDir()) {
        Tracer::Error(tr("Source path must denominate a directory."));
        return Tracer::Error(tr("Current selection is :%1").arg(sSource));
    }
    // An empty item would match every file name without a dot; it is dropped.
    QString sSuffixes = sExclusions;
    // Blanks go everywhere, so "tar.gz; log" gives the items "tar.gz" and "log".
    sSuffixes.remove(' ');
    const QStringList pszExclusions = sSuffixes.split(';', Qt::SkipEmptyParts);
    // Needed only as the full amount for the progress percentage.
    const quint64 lTotal = quint64(totalDirSize(sSource));

    QFile cArchive(sArchive);
    if (!cArchive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Tracer::Error(tr("Cannot open archive file for write."));
    Tracer::Debug(tr("Adding '%1' to tar archive...").arg(sSource));

    quint64 lCount = 0;
    if (!addToTar(cArchive, sSource, lTotal, lCount, QString(), pszExclusions))
        return Tracer::Error(tr("Cannot create archive file."));
    // Two zero blocks, 1024 bytes, close the archive; readFromTar() stops at the first of them.
    const QByteArray cEnd(2 * s_iBlock, '\0');
    if (cArchive.write(cEnd) != cEnd.size() || !cArchive.flush())
        return Tracer::Error(tr("Cannot write end-of-file data blocks."));
    cArchive.close();
    return true;
}

bool QtFileTool::addToTar(QFile& cArchive, const QString& sFolder, quint64 lTotal, quint64& lCount,
                          QString sBase, const QStringList& pszExclusions)
{
    // Empty only in the outermost call. The recursion passes the same base on, so with base "/src"
    // the file "/src/a/b.txt" is stored as "a/b.txt" at any depth.
    if (sBase.isEmpty())
        sBase = sFolder;
    for (QFileInfo cFile : files(sFolder)) {
        // The whole suffix must match, with regard to case: "x.tar.gz" has the suffix "tar.gz" and
        // is not excluded by "gz". Folders are not tested.
        if (pszExclusions.contains(cFile.completeSuffix())) {
            Tracer::Debug(tr("Excluding from tar: %1").arg(cFile.absoluteFilePath()));
            continue;
        }
        if (!appendToArchive(cFile, cArchive, lTotal, lCount, sBase))
            return false;
    }
    for (QFileInfo cFolder : subFolders(sFolder)) {
        // The folder's own entry must precede its content, because readFromTar() creates no
        // missing parent folder when it opens a file.
        if (!appendToArchive(cFolder, cArchive, lTotal, lCount, sBase))
            return false;
        const QString sPath = sFolder + "/" + cFolder.fileName();
        Tracer::Debug(tr("tar: Descending into '%1'...").arg(sPath));
        processPendingEvents();
        if (!addToTar(cArchive, sPath, lTotal, lCount, sBase, pszExclusions))
            return false;
    }
    return true;
}

bool QtFileTool::appendToArchive(QFileInfo& cEntry, QFile& cArchive, quint64 lTotal, quint64& lCount,
                                 const QString& sBase)
{
    const QString sName = QDir(sBase).relativeFilePath(cEntry.absoluteFilePath());
    Tracer::Debug(tr("tar: Adding '%1'").arg(sName));
    processPendingEvents();
    // Every character takes one byte in Latin-1, so the length of the text is also the length of
    // the stored name. This failure logs no message of its own; createTar() reports the archive as
    // a whole.
    if (sName.size() > s_iMaxNameLength)
        return false;
    // Names are stored as Latin-1; one that it cannot carry would come back renamed.
    const QByteArray cName = sName.toLatin1();
    if (QString::fromLatin1(cName) != sName)
        return Tracer::Error(tr("The name '%1' cannot be stored in a tar archive.").arg(sName));

    const bool bFolder = cEntry.isDir();
    const quint64 lSize = bFolder ? 0 : quint64(cEntry.size());
    // Stored in whole seconds. A time before 1970 turns into a huge unsigned value, which makes
    // the header too long and so fails the length test below.
    const quint64 lTime = quint64(cEntry.lastModified().toMSecsSinceEpoch() / 1000);
    const QByteArray cHeader = CTarHeader::build(cName, bFolder, lSize, lTime);
    if (cHeader.size() != s_iBlock || cArchive.write(cHeader) != s_iBlock)
        return Tracer::Error(tr("Invalid header length written for item '%1'").arg(sName));
    if (bFolder)
        return true;

    QFile cSource(cEntry.absoluteFilePath());
    if (!cSource.open(QIODevice::ReadOnly))
        return false;
    quint64 lTimerNs = CClock::nowNs();
    QByteArray cBlock;
    // The size in the header rules the loop, so bytes added to the file later are left out. A file
    // of 1300 bytes gives blocks of 512, 512 and 276 bytes, the last filled up with 236 zeros.
    for (quint64 lRemaining = lSize; lRemaining > 0;) {
        if (CClock::nowNs() - lTimerNs > s_lTarReportIntervalNs) {
            emit ProgressUpdate(percent(lCount, lTotal), -1);
            lTimerNs = CClock::nowNs();
        }
        const int iChunk = int(qMin<quint64>(s_iBlock, lRemaining));
        cBlock = cSource.read(iChunk);
        // A file that shrank since it was listed no longer matches its header.
        if (cBlock.size() != iChunk)
            return false;
        // Every entry has to end on a block boundary, since the reader expects the next header
        // there.
        cBlock.append(s_iBlock - iChunk, '\0');
        if (cArchive.write(cBlock) != s_iBlock)
            return false;
        // Filling bytes are not counted, which matches a total made of file sizes.
        lCount += quint64(iChunk);
        lRemaining -= quint64(iChunk);
    }
    return true;
}

bool QtFileTool::extractTar(const QString& sTarget, const QString& sArchive)
{
    if (!QFileInfo::exists(sArchive))
        return Tracer::Error(tr("Archive file does not exist."));
    QFile cArchive(sArchive);
    if (!cArchive.open(QIODevice::ReadOnly))
        return Tracer::Error(tr("Cannot open archive file for read."));
    // Both ways of unpacking meet in the overload for an open device; the archive file is closed
    // when cArchive goes out of scope.
    return extractTar(sTarget, cArchive);
}

bool QtFileTool::extractTar(const QString& sTarget, QIODevice& cArchive)
{
    if (!QDir().mkpath(sTarget))
        return Tracer::Error(tr("The target path cannot be created."));
    if (!readFromTar(cArchive, sTarget, quint64(cArchive.size())))
        return Tracer::Error(tr("Cannot read from archive file."));
    return true;
}

// Each pass reads one header, checks it and creates its folder or file, which leaves the device at
// the next header. An error ends the run with the entries unpacked so far left in place.
bool QtFileTool::readFromTar(QIODevice& cArchive, const QString& sTarget, quint64 lArchiveSize)
{
    const QByteArray cZeroBlock(s_iBlock, '\0');
    quint64 lExtracted = 0;
    quint64 lTimerNs = CClock::nowNs();
    for (;;) {
        const QByteArray cHeader = cArchive.read(s_iBlock);
        // An archive that simply stops without a zero block ends here too and counts as a failure,
        // even if its entries were complete.
        if (cHeader.size() < s_iBlock)
            return Tracer::Error(tr("Incomplete header data structure."));
        if (cHeader == cZeroBlock) {
            Tracer::Debug(tr("Zero header block found. Not reading any further."));
            return true;
        }
        const quint32 iChecksum = CTarHeader::checksum(cHeader);

        // A name that does not fit the name field continues in the prefix field.
        const QByteArray cPrefix = CTarHeader::text(cHeader, CTarHeader::PrefixAt, CTarHeader::PrefixWidth);
        QByteArray cName = CTarHeader::text(cHeader, CTarHeader::NameAt, CTarHeader::NameWidth);
        if (!cPrefix.isEmpty())
            cName = cPrefix + '/' + cName;
        const QString sName = QString::fromLatin1(cName);
        // The joined name is tested, so a leading "/" or a ".." that comes from the prefix field
        // is found as well.
        if (sName.isEmpty() || !staysInside(sName))
            return Tracer::Error(tr("Invalid name."));
        Tracer::Debug(tr("New entry: '%1'").arg(sName));

        qint64 lSize = 0;
        // The number conversion accepts a minus sign, hence the separate test for a negative size.
        if (!CTarHeader::octal(CTarHeader::text(cHeader, CTarHeader::SizeAt, CTarHeader::SizeWidth), lSize)
            || lSize < 0)
            return Tracer::Error(tr("Invalid file size."));
        Tracer::Debug(tr("File size is %1 bytes").arg(lSize));

        qint64 lStored = 0;
        const QByteArray cStored = CTarHeader::text(cHeader, CTarHeader::ChecksumAt, CTarHeader::ChecksumWidth);
        if (!CTarHeader::octal(cStored, lStored) || lStored != qint64(iChecksum)) {
            Tracer::Warning(tr("Invalid check sum in header."));
            Tracer::Warning(tr("  Expected: %1").arg(iChecksum));
            Tracer::Warning(tr("  Found: %1").arg(lStored));
        }

        const char cType = cHeader.at(CTarHeader::TypeAt);
        // Just files ('0') and folders ('5') are handled; another type ends the extraction.
        if (cType != '0' && cType != '5')
            return Tracer::Error(tr("Unknown type flag in header."));
        if (CTarHeader::text(cHeader, CTarHeader::MagicAt, CTarHeader::MagicWidth) != "ustar")
            return Tracer::Error(tr("This is not an 'ustar' header."));
        if (CTarHeader::text(cHeader, CTarHeader::VersionAt, CTarHeader::VersionWidth) != "00")
            return Tracer::Error(tr("'ustar' version is not 00."));

        // Nothing is written through a link that already sits inside the target.
        const QString sLink = linkOnTheWay(sTarget, sName);
        if (!sLink.isEmpty())
            return Tracer::Error(tr("Entry '%1' leads through the symbolic link '%2'.").arg(sName, sLink));
        const QString sPath = sTarget + "/" + sName;
        if (cType == '5') {
            Tracer::Debug(tr("Creating directory '%1'").arg(sPath));
            if (!QDir().mkpath(sPath))
                return Tracer::Error(tr("Cannot create directory."));
            // No data blocks are read for a folder, so the next block is taken as a header.
            continue;
        }

        QFile cFile(sPath);
        if (!cFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Tracer::Error(tr("Cannot open target file for write."));
        // Starts as a full block so that an empty file, for which the loop does not run, skips no
        // filling bytes afterwards.
        int iChunk = s_iBlock;
        for (qint64 lRemaining = lSize; lRemaining > 0; lRemaining -= iChunk) {
            // The timer runs on across entries, so many small files also lead to reports. The
            // count holds file data only, while the total includes headers and filling.
            if (CClock::nowNs() - lTimerNs > s_lTarReportIntervalNs) {
                emit ProgressUpdate(percent(lExtracted, lArchiveSize), -1);
                processPendingEvents();
                lTimerNs = CClock::nowNs();
            }
            iChunk = int(qMin<qint64>(s_iBlock, lRemaining));
            const QByteArray cData = cArchive.read(iChunk);
            if (cData.size() < iChunk)
                return Tracer::Error(tr("Incomplete file data."));
            if (cFile.write(cData) != iChunk)
                return Tracer::Error(tr("Cannot write to target data file."));
            lExtracted += quint64(iChunk);
        }
        // Data still held in the buffer may fail to reach the disk, which would otherwise go
        // unnoticed on closing.
        if (!cFile.flush())
            return Tracer::Error(tr("Cannot write to target data file."));
        cFile.close();
        // Skips the filling of the last block: 1300 bytes end with a chunk of 276, so 236 more are
        // read. If they are cut short, the next header read fails.
        if (iChunk < s_iBlock)
            cArchive.read(s_iBlock - iChunk);
    }
}
