/*
 * Walks folder trees to list, measure or remove them, and copies single files in blocks. Listing
 * and measuring share the same two folder listings, while removal uses a wider one that also shows
 * links. A copy settles its final target and opens the source before it gives up an existing
 * destination. During a long copy it runs the event loop now and then, which is how a cancel
 * request gets through to the flag that the loop tests.
 */
#include "QtFileTool.h"

#include "CClock.h"
#include "Tracer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Bytes moved by one read and write pair.
constexpr qint64 s_lCopyBlock = 4096;
// A progress report (and the break test) is due every 51st block and at most
// every 250 ms.
constexpr int s_iBlocksPerReport = 50;
constexpr quint64 s_lReportIntervalNs = 250000000;

// Last component of a path; a backslash counts as a separator too.
QString lastComponent(const QString& sPath)
{
    // Without a separator both searches give -1, so the text is taken from 0, that is, whole.
    return sPath.mid(qMax(sPath.lastIndexOf('/'), sPath.lastIndexOf('\\')) + 1);
}

} // namespace

QtFileTool::QtFileTool() = default;

QStringList QtFileTool::getModules(int)
{
    return QStringList();
}

bool QtFileTool::readVersionInfo(const QString&, CFileInfo& cInfo)
{
    cInfo.m_bValid = false;
    Tracer::Warning(tr("QtFileTool::readVersionInfo() - not implemented for this OS."));
    return false;
}

QFileInfoList QtFileTool::subFolders(const QString& sPath)
{
    // Leaving out symbolic links also keeps the recursive walks from running in circles.
    return QDir(sPath).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase);
}

QFileInfoList QtFileTool::files(const QString& sPath)
{
    return QDir(sPath).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
}

int QtFileTool::percent(quint64 lDone, quint64 lTotal)
{
    if (lTotal == 0)
        return 0;
    // Calculating in double avoids an overflow of lDone * 100. The fraction is cut off, so 2 of 3
    // gives 66. The limit matters when a file grows while it is copied.
    return int(qMin(100.0, double(lDone) * 100.0 / double(lTotal)));
}

// lSize is reset but pszList is only added to. A missing folder gives no entries and size 0, and
// the result is true in that case too.
bool QtFileTool::createFileList(QStringList& pszList, qint64& lSize, const QString& sPath)
{
    lSize = 0;
    for (const QFileInfo& cFolder : subFolders(sPath)) {
        // The recursive call gets its own size variable, because it starts by setting it to 0 and
        // would wipe out the running total.
        QStringList pszFolder;
        qint64 lFolderSize = 0;
        createFileList(pszFolder, lFolderSize, sPath + "/" + cFolder.fileName());
        lSize += lFolderSize;
        pszList += pszFolder;
    }
    for (const QFileInfo& cFile : files(sPath)) {
        lSize += cFile.size();
        pszList.append(sPath + "/" + cFile.fileName());
    }
    return true;
}

qint64 QtFileTool::totalDirSize(const QString& sPath)
{
    QStringList pszFiles;
    qint64 lSize = 0;
    createFileList(pszFiles, lSize, sPath);
    return lSize;
}

bool QtFileTool::removeDir(const QString& sPath)
{
    const QFileInfo cPath(sPath);
    // A link named as the tree is removed as a link, like every link below it.
    if (cPath.isSymLink())
        return QFile::remove(cPath.absoluteFilePath());
    if (!cPath.isDir())
        return true;

    // System entries are listed so that dangling links are seen too; other
    // special files are left in place, which keeps the folder.
    const QFileInfoList cEntries = QDir(sPath).entryInfoList(
        QDir::AllDirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot,
        QDir::DirsFirst | QDir::Name);
    // A failure does not stop the loop, so as much as possible is removed and each failing entry
    // is logged.
    bool bFailed = false;
    for (const QFileInfo& cEntry : cEntries) {
        const QString sEntry = cEntry.absoluteFilePath();
        // The link test has to come first: isFile() and isDir() answer for the target of a link,
        // so a link to a folder would otherwise be entered and its target emptied.
        if (cEntry.isSymLink() || cEntry.isFile()) {
            if (!QFile::remove(sEntry)) {
                Tracer::Error(tr("Cannot remove file '%1'").arg(sEntry));
                bFailed = true;
            }
        } else if (cEntry.isDir()) {
            if (!removeDir(sEntry)) {
                Tracer::Error(tr("Cannot remove path '%1'").arg(sEntry));
                bFailed = true;
            }
        }
    }
    // An entry that could not be removed still fills the folder, so rmdir() could not succeed.
    if (bFailed)
        return false;
    return QDir().rmdir(cPath.absoluteFilePath());
}

// All checks on the two paths come before the first change to an existing destination file. From
// the opened destination on, each failure goes through discard().
bool QtFileTool::copyFile(const QString& sSource, const QString& sDestination)
{
    const QString sIdentical = tr("Canot copy file. Source and target are identical.");
    if (sSource == sDestination)
        return Tracer::Error(sIdentical);

    const QFileInfo cSourceInfo(sSource);
    if (!cSourceInfo.exists())
        return Tracer::Error(tr("Source file %1 does not exist.").arg(sSource));
    if (!cSourceInfo.isFile())
        return Tracer::Error(tr("Source %1 does not name a file.").arg(sSource));

    QFileInfo cTarget(sDestination);
    if (cTarget.exists()) {
        // An existing folder as destination receives the source's file name: "/a/x.txt" copied to
        // "/b" ends up as "/b/x.txt".
        if (cTarget.isDir())
            cTarget.setFile(QDir(cTarget.absoluteFilePath()).absoluteFilePath(cSourceInfo.fileName()));
        else if (!cTarget.isFile())
            return Tracer::Error(
                tr("Destination is neither a file or directory: %1").arg(cTarget.absoluteFilePath()));
    } else if (!cTarget.dir().exists()) {
        const QString sParent = cTarget.dir().absolutePath();
        Tracer::Debug(tr("Target path '%1' does not exist. Creating...").arg(sParent));
        QDir().mkpath(sParent); // a failure shows when the destination is opened
    }
    // The same file may also be reached through a link to it or to its folder.
    if (cTarget.absoluteFilePath() == cSourceInfo.absoluteFilePath()
        || (cTarget.exists() && cTarget.canonicalFilePath() == cSourceInfo.canonicalFilePath()))
        return Tracer::Error(sIdentical);

    // The source is opened before an existing destination is given up.
    QFile cSource(sSource);
    if (!cSource.open(QIODevice::ReadOnly)) {
        Tracer::Error(cSource.errorString());
        return Tracer::Error(tr("Cannot open source file for reading (%1).").arg(sSource));
    }
    const QString sTarget = cTarget.absoluteFilePath();
    // Because the old entry is removed and not overwritten, a destination that is a link is
    // replaced itself and the file it points to keeps its content.
    if (cTarget.exists() && !QFile::remove(sTarget))
        return Tracer::Error(tr("Destination file could not be removed."));
    QFile cDestination(sTarget);
    if (!cDestination.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Tracer::Error(cDestination.errorString());
        return Tracer::Error(tr("Cannot open destination file for writing (%1).").arg(sTarget));
    }
    Tracer::Debug(tr("Copying file %1 -> %2...").arg(lastComponent(sSource), lastComponent(sTarget)));

    // A copy that does not complete keeps no partial destination.
    auto discard = [&cSource, &cDestination]() {
        // remove() closes the destination before deleting it.
        cSource.close();
        cDestination.remove();
    };

    QByteArray cBuffer(int(s_lCopyBlock), Qt::Uninitialized);
    // The size serves the percentage only; the loop runs until the source is at its end.
    const quint64 lSize = quint64(cSource.size());
    quint64 lCopied = 0;
    int iBlocks = 0;
    quint64 lTimerNs = CClock::nowNs();
    bool bWritten = true;
    while (!cSource.atEnd()) {
        // Fifty blocks pass without looking at the clock. A file of up to 50 * 4096 = 204800 bytes
        // is therefore copied with no report and no break test.
        if (iBlocks < s_iBlocksPerReport) {
            ++iBlocks;
        } else {
            iBlocks = 0;
            if (CClock::nowNs() - lTimerNs > s_lReportIntervalNs) {
                emit ProgressUpdate(percent(lCopied, lSize), -1);
                // A queued cancel() can run in here, so the flag is tested straight afterwards.
                QCoreApplication::processEvents();
                if (m_bCancel) {
                    discard();
                    Tracer::Warning(tr("User break. File was not copied."));
                    return false;
                }
                lTimerNs = CClock::nowNs();
            }
        }
        const qint64 lRead = cSource.read(cBuffer.data(), s_lCopyBlock);
        if (lRead < 0) {
            // The text is fetched before discard(), since closing the file clears it.
            const QString sError = cSource.errorString();
            discard();
            return Tracer::Error(tr("Cannot read source file %1 (%2).").arg(sSource, sError));
        }
        // A read without data ends the loop even if atEnd() has not reported the end, which avoids
        // an endless loop.
        if (lRead == 0)
            break;
        if (cDestination.write(cBuffer.constData(), lRead) != lRead) {
            bWritten = false;
            break;
        }
        lCopied += quint64(lRead);
    }
    // Buffered write errors show at the latest when the data is flushed.
    if (!bWritten || !cDestination.flush()) {
        // As with the read error, the text must be saved before discard() closes and removes the
        // file.
        const QString sError = cDestination.errorString();
        discard();
        return Tracer::Error(tr("Cannot write destination file %1 (%2).").arg(sTarget, sError));
    }
    cSource.close();
    cDestination.close();
    return true;
}
