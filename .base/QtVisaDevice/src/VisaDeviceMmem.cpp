// Mass-memory paths, listings and directories of an opened instrument.
#include "VisaDevice.h"

#include "Tracer.h"

#include <QCoreApplication>

namespace {

// Longer than the normal timeout because a catalog query may have to list a large folder.
// readDirectory sets it for that one query and then puts the caller's timeout back.
const int s_iCatalogTimeoutMs = 20000;
// Listings descend no deeper than this below their start.
const int s_iMaxDepth = 32;

// Indexes the table without a bounds check, so iRow must have passed isTableRow first, as
// getInstrPaths and getFtpPath make sure.
QString cell(int iRow, VisaDevice::E_INSTR_COLUMN eColumn)
{
    return QString::fromLatin1(VisaDevice::cInstrIDs[iRow][eColumn]);
}

// DEV_UNKNOWN is the first value past the rows, so an unidentified instrument has no row to read.
bool isTableRow(int iRow)
{
    return iRow >= 0 && iRow < VisaDevice::DEV_UNKNOWN;
}

// Takes either kind of slash, so callers may mix them. After both replacements the path holds only
// sSeparator between its parts.
QString withSeparator(QString sPath, const QString& sSeparator)
{
    sPath.replace('/', sSeparator);
    sPath.replace('\\', sSeparator);
    return sPath;
}

// The separator must not be empty: every text ends with an empty string, so the loop would never
// finish. A text made up only of separators becomes empty.
QString chopTrailing(QString sText, const QString& sSeparator)
{
    while (sText.endsWith(sSeparator))
        sText.chop(sSeparator.size());
    return sText;
}

QString chopLeading(QString sText, const QString& sSeparator)
{
    while (sText.startsWith(sSeparator))
        sText.remove(0, sSeparator.size());
    return sText;
}

// The test keeps a root such as "/" from growing a double slash: "/" and "var" give "/var", while
// "/var" and "user" give "/var/user".
QString appended(const QString& sPath, const QString& sPart)
{
    return sPath.endsWith('/') ? sPath + sPart : sPath + '/' + sPart;
}

} // namespace

bool VisaDevice::hasNewFirmwareLayout() const
{
    if (!checkFWOutdated(QStringLiteral("4.30.031"), 0))
        return true;
    return m_iInstrType == DEV_KYDO100B && !checkFWOutdated(QStringLiteral("4.30.005.26"), 0)
        && checkFWOutdated(QStringLiteral("4.30.006"), 0);
}

QStringList VisaDevice::getInstrPaths() const
{
    if (!isTableRow(m_iInstrType))
        return QStringList();
    QStringList pszPaths = cell(m_iInstrType, COL_DRIVES).split('|');
    if (cell(m_iInstrType, COL_LINUX) == QLatin1String("0"))
        return pszPaths;
    const QString sHddOption = cell(m_iInstrType, COL_DISK_OPTION);
    // The empty test has to come first, since contains() is true for an empty string and would add
    // the disk to a type that names no disk option.
    if (sHddOption.isEmpty() || !m_sOptions.contains(sHddOption))
        return pszPaths;
    if (!(m_iInstrType == DEV_KYDO100B && hasNewFirmwareLayout()))
        pszPaths.append(QStringLiteral("/hdd/"));
    return pszPaths;
}

QString VisaDevice::getFtpPath() const
{
    if (!isTableRow(m_iInstrType))
        return QString();
    QString sPath = cell(m_iInstrType, COL_FTP_SHARE);
    if (m_sOptions.contains(cell(m_iInstrType, COL_DISK_OPTION)))
        sPath.replace(QLatin1String("flash"), QLatin1String("hdd"));
    // Everything below applies to the new layout only; older firmware returns the path as the
    // table gives it, apart from the disk replacement above.
    if (!hasNewFirmwareLayout())
        return sPath;
    sPath.replace(QLatin1String("share"), QLatin1String("user"));
    // The types listed here have a fixed share that overrides whatever the replacements produced;
    // the others keep the edited table path.
    switch (m_iInstrType) {
    case DEV_KYDO100B:
        return QStringLiteral("/user");
    case DEV_QOD100A:
    case DEV_KUX200A:
    case DEV_KYDO100A:
    case DEV_LUB100A:
        return QStringLiteral("/share");
    default:
        return sPath;
    }
}

// Splits without asking the instrument. "C:\data\run.1.csv" gives drive "C:", folder "/data/",
// file name "run.1.csv", base name "run.1" and extension "csv". The folder keeps its trailing
// slash, so drive, folder and file name joined again give the path with forward slashes.
void VisaDevice::splitPath(QString sPath, QString& sDrive, QString& sDir, QString& sFileName, QString& sBaseName,
                           QString& sExtension)
{
    sDrive.clear();
    sDir.clear();
    sExtension.clear();
    sPath.replace('\\', '/');
    if (sPath.size() >= 2 && sPath.at(1) == ':') {
        sDrive = sPath.left(2);
        sPath.remove(0, 2);
    }
    // Without a slash the index is -1, so the folder is empty and mid(0) takes the whole rest as
    // the file name.
    const int iSlash = sPath.lastIndexOf('/');
    sDir = iSlash < 0 ? QString() : sPath.left(iSlash + 1);
    sFileName = sPath.mid(iSlash + 1);
    sBaseName = sFileName;
    const int iDot = sFileName.lastIndexOf('.');
    // A dot in first place does not start an extension: ".cfg" keeps ".cfg" as its base name and
    // has no extension.
    if (iDot > 0) {
        sExtension = sFileName.mid(iDot + 1);
        sBaseName = sFileName.left(iDot);
    }
}

// Paths are pasted between quotes into commands, so a quote inside one would end the string early
// and a control character such as a line feed could end the message. An empty text passes; callers
// that need a name test the length themselves.
bool VisaDevice::isSafeMmemText(const QString& sText)
{
    for (const QChar c : sText) {
        if (c == '\'' || c == '"' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Tracer::Error(tr("Invalid character in instrument path '%1'.").arg(sText));
    }
    return true;
}

// Puts exactly one separator between the two parts: "/var/user/" and "/a" give "/var/user/a" where
// the separator is "/". Single quotes are dropped here rather than refused.
QString VisaDevice::joinedPath(const QString& sBase, const QString& sName) const
{
    const QString sSeparator = getSeparator();
    QString sPath = chopTrailing(withSeparator(sBase, sSeparator), sSeparator) + sSeparator
        + chopLeading(withSeparator(sName, sSeparator), sSeparator);
    return sPath.remove('\'');
}

// Each quoted item reads name, type, size. From 100,200,"a.txt,ASC,10","sub,DIR,0" the numbers
// before the first quote are cut off, and the split leaves a.txt,ASC,10 and sub,DIR,0. Entries are
// appended, so the caller clears the list.
void VisaDevice::parseCatalog(const QString& sAnswer, QList<DirEntry>& cEntries)
{
    const int iQuote = sAnswer.indexOf('"');
    const QString sItems = iQuote < 0 ? sAnswer : sAnswer.mid(iQuote);
    for (QString sPart : sItems.split(QStringLiteral("\",\""))) {
        sPart.remove('"');
        // Parts starting with a dot are dropped, which removes "." and ".." but also every other
        // name that begins with one.
        if (sPart.count(',') < 2 || sPart.startsWith('.'))
            continue;
        // Type and size are found from the right because a name may contain commas itself:
        // "a,b.txt,ASC,10" still gives the name "a,b.txt".
        const int iLast = sPart.lastIndexOf(',');
        const int iSecond = sPart.lastIndexOf(',', iLast - 1);
        DirEntry cEntry;
        bool bNumber = false;
        cEntry.lSize = sPart.mid(iLast + 1).toLongLong(&bNumber, 10);
        cEntry.sType = sPart.mid(iSecond + 1, iLast - iSecond - 1);
        cEntry.sName = sPart.left(sPart.count(',') == 2 ? sPart.indexOf(',') : iSecond);
        if (bNumber && !cEntry.sName.isEmpty() && !cEntry.sType.isEmpty())
            cEntries.append(cEntry);
    }
}

// Reads one level only. False means the query failed or the path was refused; the list is then
// empty.
bool VisaDevice::readDirectory(QList<DirEntry>& cEntries, const QString& sPath)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("VisaDevice::readDirectory(sPath=%1)").arg(sPath));
    cEntries.clear();
    if (!isSafeMmemText(sPath))
        return false;
    const int iTimeout = timeout();
    setTimeout(s_iCatalogTimeoutMs);
    QString sAnswer;
    if (!Read(QStringLiteral(":MMEM:CAT? '") + sPath + '\'', sAnswer)) {
        // The instrument says why in its error queue; 469 is a folder it does not have.
        checkErr();
        const QString sError = getLastErrText();
        // The timeout must be restored on this path as well, or every later command would wait as
        // long as a catalog.
        setTimeout(iTimeout);
        if (!sError.contains(QLatin1String("469")))
            return Tracer::Error(tr("Cannot read files list from instrument."));
        // A folder that is not there counts as an empty one, so callers see true with no entries
        // and cannot tell the two apart.
        return true;
    }
    setTimeout(iTimeout);
    parseCatalog(sAnswer, cEntries);
    return true;
}

bool VisaDevice::createFileList(QStringList& pszFiles, qint64& lTotal, const QString& sDirectory)
{
    return listTree(pszFiles, lTotal, sDirectory, 0);
}

// Goes depth first and adds full paths to pszFiles without clearing it. A failed read anywhere
// ends the whole listing with false, and pszFiles may then hold part of the files.
bool VisaDevice::listTree(QStringList& pszFiles, qint64& lTotal, const QString& sDirectory, int iDepth)
{
    lTotal = 0;
    QString sDir = sDirectory;
    if (sDir.endsWith('/'))
        sDir.chop(1);
    QList<DirEntry> cEntries;
    if (!readDirectory(cEntries, sDir))
        return false;
    for (const DirEntry& cEntry : cEntries) {
        const QString sPath = sDir + '/' + cEntry.sName;
        if (!isSafeMmemText(cEntry.sName)) {
            Tracer::Error(tr("Skipping instrument entry '%1'.").arg(sPath));
            continue;
        }
        if (cEntry.sType == QLatin1String("DIR")) {
            if (cEntry.sName == QLatin1String(".") || cEntry.sName == QLatin1String(".."))
                continue;
            // The start has depth 0, so folders 32 levels below it are still listed and only their
            // subfolders are skipped. Skipping is traced but does not make the listing fail.
            if (iDepth >= s_iMaxDepth) {
                Tracer::Error(tr("Skipping instrument folder '%1': more than %2 levels deep.").arg(sPath).arg(s_iMaxDepth));
                continue;
            }
            QStringList pszSub;
            // Needs its own total, because each call starts by setting the one it is given to 0.
            qint64 lSub = 0;
            if (!listTree(pszSub, lSub, sPath, iDepth + 1))
                return false;
            pszFiles.append(pszSub);
            lTotal += lSub;
        } else {
            pszFiles.append(sPath);
            lTotal += cEntry.lSize;
        }
    }
    return true;
}

// The return value tells whether the folder could be read, bFound whether the name is there. The
// comparison is case-sensitive, and a file of that name does not count.
bool VisaDevice::hasSubDirectory(const QString& sPath, const QString& sName, bool& bFound)
{
    bFound = false;
    QList<DirEntry> cEntries;
    if (!readDirectory(cEntries, sPath))
        return Tracer::Error(tr("Cannot read directory structure from instrument."));
    for (const DirEntry& cEntry : cEntries) {
        if (cEntry.sType == QLatin1String("DIR") && cEntry.sName == sName)
            bFound = true;
    }
    return true;
}

// False covers both a missing path and a failed query; findPath tells them apart through bFailed.
bool VisaDevice::pathExists(const QString& sRemotePath)
{
    bool bFailed = false;
    return findPath(sRemotePath, bFailed);
}

// Walks down from the first part and looks up each next one in its parent's catalog. The first
// part is not checked, so "/var" alone is reported as existing. Only folders match, so a path that
// ends in a file gives false.
bool VisaDevice::findPath(const QString& sRemotePath, bool& bFailed)
{
    bFailed = false;
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("VisaDevice::pathExists(sRemotePath=%1)").arg(sRemotePath));
    if (!isSafeMmemText(sRemotePath)) {
        bFailed = true;
        return false;
    }
    const QStringList pszParts = QString(sRemotePath).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    if (pszParts.isEmpty())
        return false;
    QString sPath = isInstrLinuxOs() ? '/' + pszParts.first() : pszParts.first();
    for (int i = 1; i < pszParts.size(); ++i) {
        // Children of "/var" are taken as given: for "/var/user/a" only "a" is looked up, in
        // "/var/user".
        if (sPath != QLatin1String("/var")) {
            bool bFound = false;
            bFailed = !hasSubDirectory(sPath, pszParts.at(i), bFound);
            // hasSubDirectory also leaves bFound false when it fails, so this one test ends the
            // walk in both cases.
            if (!bFound)
                return false;
        }
        sPath = appended(sPath, pszParts.at(i));
    }
    Tracer::Debug(QStringLiteral("Path exists on instrument."));
    return true;
}

// sRootPath has to exist already. If a step fails, folders created before it stay on the
// instrument.
bool VisaDevice::makePath(const QString& sRootPath, const QString& sRemotePath)
{
    if (Tracer::isEnabled(Tracer::LevelDebug))
        Tracer::Debug(QStringLiteral("VisaDevice::makePath(sRootPath=%1,sRemotePath=%2)").arg(sRootPath, sRemotePath));
    if (!isSafeMmemText(sRootPath) || !isSafeMmemText(sRemotePath))
        return false;
    const QStringList pszParts = QString(sRemotePath).replace('\\', '/').split('/', Qt::SkipEmptyParts);
    QString sPath = sRootPath;
    bool bCreated = false;
    for (const QString& sPart : pszParts) {
        bool bFound = false;
        // Below a folder just created nothing can exist yet, so the lookups stop. With "a/b/c"
        // where only "a" exists, "a" and "b" are looked up, then "b" and "c" are created.
        if (!bCreated && !hasSubDirectory(sPath, sPart, bFound))
            return false;
        if (!bFound) {
            if (!createDirectory(sPath, sPart))
                return Tracer::Error(tr("Cannot create sub-directory on instrument."));
            bCreated = true;
        }
        sPath = appended(sPath, sPart);
    }
    Tracer::Debug(QStringLiteral("Target path is OK"));
    return true;
}

bool VisaDevice::createDirectory(const QString& sBase, const QString& sName)
{
    const QString sPath = joinedPath(sBase, sName);
    Tracer::Info(tr("Creating directory '%1'").arg(sPath));
    // Two empty parts still leave a lone separator, so the test is for fewer than two characters
    // rather than for an empty text.
    if (sPath.size() < 2)
        return Tracer::Error(tr("Directory path cannot be empty."));
    if (!isSafeMmemText(sPath) || !Write(QStringLiteral(":MMEM:MDIR '") + sPath + QStringLiteral("'; *OPC?")))
        return false;
    return checkErr();
}

// Removes the folders from the bottom up, the named one last. It deletes no files;
// deleteDirectoryRec does that first.
bool VisaDevice::removeDirsRecursively(const QString& sBase, const QString& sName)
{
    return removeTree(sBase, sName, 0);
}

bool VisaDevice::removeTree(const QString& sBase, const QString& sName, int iDepth)
{
    const QString sPath = joinedPath(sBase, sName);
    if (sPath.size() < 2)
        return Tracer::Error(tr("Directory path cannot be empty."));
    QList<DirEntry> cEntries;
    if (!readDirectory(cEntries, sPath))
        return false;
    for (const DirEntry& cEntry : cEntries) {
        if (cEntry.sType != QLatin1String("DIR") || cEntry.sName == QLatin1String(".")
            || cEntry.sName == QLatin1String(".."))
            continue;
        const QString sSub = sPath + getSeparator() + cEntry.sName;
        if (!isSafeMmemText(cEntry.sName)) {
            Tracer::Error(tr("Skipping instrument entry '%1'.").arg(sSub));
            continue;
        }
        if (iDepth >= s_iMaxDepth) {
            Tracer::Error(tr("Skipping instrument folder '%1': more than %2 levels deep.").arg(sSub).arg(s_iMaxDepth));
            continue;
        }
        Tracer::Info(tr("Descending into '%1'").arg(sSub));
        if (!removeTree(sPath, cEntry.sName, iDepth + 1))
            return false;
    }
    // Sent after the loop so that subfolders go before their parent. The path was already checked
    // by readDirectory. The error queue is not read here; deleteDirectoryRec does so once at the
    // end.
    if (!Write(QStringLiteral(":MMEM:RDIR '") + sPath + QStringLiteral("'; *OPC?")))
        return false;
    // Lets pending events run between folders, so slots may be called while the tree is only
    // partly removed.
    QCoreApplication::processEvents();
    return true;
}
