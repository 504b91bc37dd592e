// Renaming and deleting on an instrument's mass memory; its default folder.
#include "VisaDevice.h"

#include "Tracer.h"

#include <QCoreApplication>
#include <QThread>

// Shared by all devices and empty until setQuestion is called. While it is empty, deleteFile
// refuses any call that wants the user asked.
VisaDevice::Question VisaDevice::s_fQuestion;

void VisaDevice::setQuestion(Question fQuestion)
{
    s_fQuestion = std::move(fQuestion);
}

namespace {

// Turns both kinds of slash into sSeparator, then strips them from one end only: the start if
// bLeading is set, otherwise the end. With "/" as separator, "\a\b\" and bLeading false give
// "/a/b".
QString trimmedSeparators(QString sText, const QString& sSeparator, bool bLeading)
{
    sText.replace('/', sSeparator);
    sText.replace('\\', sSeparator);
    while (bLeading ? sText.startsWith(sSeparator) : sText.endsWith(sSeparator)) {
        if (bLeading)
            sText.remove(0, sSeparator.size());
        else
            sText.chop(sSeparator.size());
    }
    return sText;
}

} // namespace

// Both names are taken relative to sDirectory, so "/var/user/", "a.wv" and "b.wv" move
// "/var/user/a.wv" to "/var/user/b.wv".
bool VisaDevice::renameEntry(const QString& sDirectory, const QString& sName, const QString& sNewName)
{
    const QString sSeparator = getSeparator();
    const QString sDir = trimmedSeparators(sDirectory, sSeparator, false);
    // Single quotes are removed after joining, because both paths stand between single quotes in
    // the command below.
    const QString sSource = QString(sDir + sSeparator + trimmedSeparators(sName, sSeparator, true)).remove('\'');
    const QString sTarget = QString(sDir + sSeparator + trimmedSeparators(sNewName, sSeparator, true)).remove('\'');
    Tracer::Info(tr("Renaming '%1'").arg(sSource));
    if (sSource.size() < 2)
        return Tracer::Error(tr("Entry name cannot be empty."));
    if (!isSafeMmemText(sSource) || !isSafeMmemText(sTarget)
        || !Write(QStringLiteral(":MMEM:MOVE '") + sSource + QStringLiteral("','") + sTarget + QStringLiteral("'; *OPC?")))
        return false;
    // A command that was sent can still have been refused, so the result comes from the
    // instrument's error queue.
    return checkErr();
}

// Sends a single remove command and does not look inside the folder; deleteDirectoryRec is the one
// that empties it first.
bool VisaDevice::deleteDirectory(const QString& sBase, const QString& sName)
{
    const QString sPath = joinedPath(sBase, sName);
    Tracer::Info(tr("Removing directory '%1'").arg(sPath));
    if (sPath.size() < 2)
        return Tracer::Error(tr("Directory path cannot be empty."));
    if (!isSafeMmemText(sPath) || !Write(QStringLiteral(":MMEM:RDIR '") + sPath + QStringLiteral("'; *OPC?")))
        return false;
    return checkErr();
}

// Stops at the first file that cannot be deleted; those before it are gone already. An empty list
// succeeds, and since the loop is not entered nothing is divided by zero.
bool VisaDevice::deleteListed(const QStringList& pszFiles)
{
    const int iCount = pszFiles.size();
    for (int k = 0; k < iCount; ++k) {
        const QString& sFile = pszFiles.at(k);
        if (!isSafeMmemText(sFile) || !Write(QStringLiteral(":MMEM:DEL '") + sFile + QStringLiteral("'; *OPC?"))
            || !checkErr())
            return false;
        // Reports the share finished before this file: four files give 0, 25, 50 and 75, so 100 is
        // not sent from here.
        emit ProgressUpdate(int(k * 100.0 / iCount));
        QCoreApplication::processEvents();
    }
    return true;
}

// The order matters: list all files, delete them, then remove the folders from the bottom up.
// Because the conditions are chained, a failed listing means nothing is deleted.
bool VisaDevice::deleteDirectoryRec(const QString& sBase, const QString& sName)
{
    const QString sPath = joinedPath(sBase, sName);
    Tracer::Info(tr("Removing tree '%1'").arg(sPath));
    QCoreApplication::processEvents();
    if (sPath.size() < 2)
        return Tracer::Error(tr("Directory path cannot be empty."));
    if (!isSafeMmemText(sPath))
        return false;
    // Reads out errors left by earlier commands, so that the checks after each deletion do not
    // blame them on this one. The result is ignored on purpose.
    checkErr();
    emit ProgressUpdate(0);
    QStringList pszFiles;
    qint64 lTotal = 0;
    if (!createFileList(pszFiles, lTotal, sPath) || !deleteListed(pszFiles) || !removeDirsRecursively(sBase, sName))
        return false;
    return checkErr();
}

// Returns true when the file was deleted, when its folder does not exist and when the user
// declines. A file missing from an existing folder is an error, so callers that are unsure look
// first, as TOV_GenerateRFList does.
bool VisaDevice::deleteFile(const QString& sPath, bool bAsk)
{
    Tracer::Info(tr("Deleting file '%1'").arg(sPath));
    if (!isSafeMmemText(sPath))
        return false;
    QString sDrive, sDir, sFileName, sBaseName, sExtension;
    splitPath(sPath, sDrive, sDir, sFileName, sBaseName, sExtension);
    const QString sFolder = sDrive + sDir;
    bool bFailed = false;
    if (!findPath(sFolder, bFailed))
        return !bFailed;
    QStringList pszFiles;
    qint64 lTotal = 0;
    if (!createFileList(pszFiles, lTotal, sFolder))
        return false;
    bool bFound = false;
    for (const QString& sListed : pszFiles) {
        Tracer::Debug(QStringLiteral("'%1'").arg(sListed));
        // The listing holds full paths, including files in subfolders, so the whole path is
        // compared and a file of the same name deeper down does not match.
        if (sListed == sPath) {
            bFound = true;
            break;
        }
    }
    if (!bFound)
        return Tracer::Error(tr("File does not exist on instrument."));
    if (bAsk) {
        // A question box may only be shown from the application's main thread. The instance is
        // tested before its thread is asked for, as there may be no application object.
        if (!s_fQuestion || !QCoreApplication::instance()
            || QThread::currentThread() != QCoreApplication::instance()->thread())
            return Tracer::Error(tr("Cannot ask whether to delete '%1': no question box in this thread.").arg(sPath));
        if (!s_fQuestion(tr("WARNING"), tr("File exists on instrument. Delete ?")))
            return true;
    }
    if (!Write(QStringLiteral("MMEM:DEL \"") + sPath + QStringLiteral("\"; *OPC?")))
        return Tracer::Error(tr("Error deleting file on instrument."));
    return checkErr();
}

// Also deletes the files in all subfolders that createFileList reaches, but leaves the folders
// themselves in place.
bool VisaDevice::deleteFiles(const QString& sDirectory)
{
    const QString sDir = trimmedSeparators(sDirectory, getSeparator(), false);
    Tracer::Info(tr("Removing files from '%1'").arg(sDir));
    QCoreApplication::processEvents();
    // A lone separator has been trimmed to nothing by now, so a plain root is refused here.
    if (sDir.size() < 2)
        return Tracer::Error(tr("Directory path cannot be empty."));
    if (!isSafeMmemText(sDir))
        return false;
    checkErr();
    emit ProgressUpdate(0);
    QStringList pszFiles;
    qint64 lTotal = 0;
    if (!createFileList(pszFiles, lTotal, sDir) || !deleteListed(pszFiles))
        return false;
    return checkErr();
}

// An empty drive or folder is left unchanged; with both empty nothing is sent and the result is
// true.
bool VisaDevice::setDirectory(const QString& sDrive, const QString& sDirectory)
{
    if (!isSafeMmemText(sDrive) || !isSafeMmemText(sDirectory))
        return false;
    if (!sDrive.isEmpty()) {
        Tracer::Info(tr("Setting default drive to : ") + sDrive);
        if (!Write(QStringLiteral(":MMEM:MSIS '") + sDrive + QStringLiteral("'; *OPC?")))
            return Tracer::Error(tr("Error setting default drive."));
    }
    if (!sDirectory.isEmpty()) {
        Tracer::Info(tr("Setting default path to  : ") + sDirectory);
        const QString sChange = QStringLiteral(":MMEM:CDIR '") + sDirectory + QStringLiteral("'; *OPC?");
        // The change is tried first and the folder created only if that fails, then the same
        // command is sent again. The refused attempt can stay in the error queue, so a caller that
        // checks errors later has to read it out first.
        if (!Write(sChange)) {
            if (!Write(QStringLiteral(":MMEM:MDIR '") + sDirectory + QStringLiteral("'; *OPC?")))
                return Tracer::Error(tr("Error creating default path."));
            if (!Write(sChange))
                return Tracer::Error(tr("*** Error setting default path."));
        }
    }
    return true;
}
