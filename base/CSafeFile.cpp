#include "CSafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t s_iPrivateMode = S_IRUSR | S_IWUSR;

qint64 spaceFromEnvironment()
{
    bool bOk = false;
    const qint64 iBytes = qEnvironmentVariable("LUMETRA_DISK_SPACE").toLongLong(&bOk);
    return bOk && iBytes >= 0 ? iBytes : -1;
}

std::atomic<qint64>& spaceLeft()
{
    static std::atomic<qint64> s_iSpace(spaceFromEnvironment());
    return s_iSpace;
}

// Takes up to iSize bytes of the bound; all of them when there is none.
qint64 takeSpace(qint64 iSize)
{
    std::atomic<qint64>& iSpace = spaceLeft();
    qint64 iLeft = iSpace.load();
    qint64 iTaken = iSize;
    do {
        if (iLeft < 0)
            return iSize;
        iTaken = qMin(iSize, iLeft);
    } while (!iSpace.compare_exchange_weak(iLeft, iLeft - iTaken));
    return iTaken;
}

QString systemError(int iErrno)
{
    return QString::fromLocal8Bit(std::strerror(iErrno));
}

bool writeAll(int iFd, const char* pData, qint64 iSize)
{
    while (iSize > 0) {
        const ssize_t iDone = ::write(iFd, pData, size_t(iSize));
        if (iDone < 0 && errno == EINTR)
            continue;
        if (iDone <= 0)
            return false;
        pData += iDone;
        iSize -= iDone;
    }
    return true;
}

bool holds(int iFd, const QByteArray& baExpected)
{
    QByteArray baRead(baExpected.size() + 1, '\0');
    qint64 iDone = 0;
    while (iDone < baRead.size()) {
        const ssize_t iRead = ::pread(iFd, baRead.data() + iDone, size_t(baRead.size() - iDone), off_t(iDone));
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        iDone += iRead;
    }
    return iDone == baExpected.size() && std::memcmp(baRead.constData(), baExpected.constData(), size_t(iDone)) == 0;
}

// The name of a copy beside sFile: its name and sSuffix, the name cut short
// (by whole characters) where both would be longer than its folder takes.
QString copyName(const QString& sFile, const QString& sSuffix)
{
    const int iSlash = sFile.lastIndexOf(QLatin1Char('/'));
    const QString sFolder = sFile.left(iSlash + 1);
    QString sName = sFile.mid(iSlash + 1);
    const long iFolderMax =
        ::pathconf(sFolder.isEmpty() ? "." : QFile::encodeName(sFolder).constData(), _PC_NAME_MAX);
    const int iMax = iFolderMax > 0 ? int(iFolderMax) : NAME_MAX;
    const int iSuffix = QFile::encodeName(sSuffix).size();
    while (sName.size() > 1 && QFile::encodeName(sName).size() + iSuffix > iMax)
        sName.chop(sName.at(sName.size() - 1).isLowSurrogate() ? 2 : 1);
    return sFolder + sName + sSuffix;
}

enum class ECopy {
    Taken,   // made anew and locked
    Free,    // nothing under the name now
    Busy,    // another save holds it
    Foreign, // something else stands there, which is left as it is
    Failed   // it cannot be made; errno says why
};

// Removes the copy of a killed save from baCopy: a regular file of this user
// with no other name that no save holds locked.
ECopy clearLeftover(const QByteArray& baCopy)
{
    struct stat cNamed = {};
    if (::lstat(baCopy.constData(), &cNamed) != 0)
        return errno == ENOENT ? ECopy::Free : ECopy::Foreign;
    if (!S_ISREG(cNamed.st_mode) || cNamed.st_uid != ::geteuid() || cNamed.st_nlink != 1)
        return ECopy::Foreign;
    const int iFd = ::open(baCopy.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
        return errno == ENOENT ? ECopy::Free : ECopy::Foreign;
    ECopy eResult = ECopy::Foreign;
    struct stat cOpened = {};
    if (::fstat(iFd, &cOpened) == 0 && cOpened.st_dev == cNamed.st_dev && cOpened.st_ino == cNamed.st_ino) {
        if (::flock(iFd, LOCK_EX | LOCK_NB) != 0)
            eResult = errno == EWOULDBLOCK ? ECopy::Busy : ECopy::Foreign;
        // Still under the name once locked, or renamed into place by the save that held it.
        else if (::lstat(baCopy.constData(), &cNamed) != 0 || cNamed.st_ino != cOpened.st_ino
                 || cNamed.st_dev != cOpened.st_dev || ::unlink(baCopy.constData()) == 0)
            eResult = ECopy::Free;
    }
    ::close(iFd);
    return eResult;
}

// Makes the copy baCopy and locks it, in iFd; a copy of a killed save there
// is replaced.
ECopy takeCopy(const QByteArray& baCopy, mode_t iMode, int& iFd)
{
    static constexpr int s_iTries = 3;
    for (int i = 0; i < s_iTries; ++i) {
        iFd = ::open(baCopy.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, iMode);
        if (iFd >= 0) {
            if (::flock(iFd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
                return ECopy::Taken;
            // Another save took it the moment it was made.
            ::close(iFd);
            iFd = -1;
            return ECopy::Busy;
        }
        if (errno != EEXIST)
            return ECopy::Failed;
        const ECopy eLeft = clearLeftover(baCopy);
        if (eLeft != ECopy::Free)
            return eLeft;
    }
    return ECopy::Foreign;
}

const char s_acLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int s_iUniqueLetters = 6;

bool isCopyLetter(QChar c)
{
    return c.unicode() > 0 && c.unicode() < 128 && std::strchr(s_acLetters, c.toLatin1());
}

// Removes the copies that killed saves of sTarget left under names of their
// own (see takeUniqueCopy); one that a save holds stays.
void clearUniqueLeftovers(const QString& sTarget)
{
    const QFileInfo cPattern(copyName(sTarget, QStringLiteral(".saving-") + QString(s_iUniqueLetters, 'X')));
    const QString sPrefix = cPattern.fileName().chopped(s_iUniqueLetters);
    const QDir cFolder = cPattern.dir();
    for (const QString& sName : cFolder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const QString sLetters = sName.mid(sPrefix.size());
        if (sName.startsWith(sPrefix) && sLetters.size() == s_iUniqueLetters
            && std::all_of(sLetters.cbegin(), sLetters.cend(), isCopyLetter))
            clearLeftover(QFile::encodeName(cFolder.filePath(sName)));
    }
}

// Makes a copy of a name of its own beside sTarget, as mkstemp does, for a
// save whose usual copy's name another program holds; its name goes into
// sCopy.
ECopy takeUniqueCopy(const QString& sTarget, mode_t iMode, QString& sCopy, int& iFd)
{
    static constexpr int s_iTries = 100;
    for (int i = 0; i < s_iTries; ++i) {
        QString sSuffix;
        for (int j = 0; j < s_iUniqueLetters; ++j)
            sSuffix += QLatin1Char(s_acLetters[QRandomGenerator::global()->bounded(int(sizeof s_acLetters) - 1)]);
        sCopy = copyName(sTarget, QStringLiteral(".saving-") + sSuffix);
        iFd = ::open(QFile::encodeName(sCopy).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, iMode);
        if (iFd >= 0) {
            ::flock(iFd, LOCK_EX | LOCK_NB);
            return ECopy::Taken;
        }
        if (errno != EEXIST)
            return ECopy::Failed;
    }
    return ECopy::Failed;
}

// Whether sCopy still names the file of cStat.
bool names(const QString& sCopy, const struct stat& cStat)
{
    struct stat cNamed = {};
    return ::lstat(QFile::encodeName(sCopy).constData(), &cNamed) == 0 && cNamed.st_dev == cStat.st_dev
           && cNamed.st_ino == cStat.st_ino;
}

// Syncs the folder of sFile, so that the rename outlives a power cut; the
// new bytes are in place already when this fails.
void syncFolder(const QString& sFile)
{
    const int iFd = ::open(QFile::encodeName(QFileInfo(sFile).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iFd < 0)
        return;
    ::fsync(iFd);
    ::close(iFd);
}

// Writes baBytes through cFile and commits them, read back; the reason in
// sError when that fails.
bool writeWhole(CSafeFile& cFile, const QByteArray& baBytes, QString& sError)
{
    if (cFile.open(QIODevice::WriteOnly) && cFile.write(baBytes) == baBytes.size() && cFile.commit(baBytes))
        return true;
    sError = cFile.errorString();
    return false;
}

} // namespace

CSafeFile::CSafeFile(const QString& sFile, EAccess eAccess) : m_sFile(sFile), m_eAccess(eAccess)
{
}

CSafeFile::~CSafeFile()
{
    cancel();
}

void CSafeFile::setSpaceLeft(qint64 iBytes)
{
    spaceLeft().store(iBytes < 0 ? -1 : iBytes);
}

bool CSafeFile::open(OpenMode eMode)
{
    if (isOpen() || m_iFd >= 0) {
        setErrorString(tr("'%1' is open already").arg(m_sFile));
        return false;
    }
    m_bFailed = false;
    m_iWritten = 0;
    if (m_bNew)
        return openNew();
    m_sTarget = m_sFile;
    const QFileInfo cInfo(m_sFile);
    if (cInfo.isSymLink()) {
        m_sTarget = cInfo.canonicalFilePath();
        if (m_sTarget.isEmpty())
            return fail(tr("'%1' is a link to a file that does not exist").arg(m_sFile));
    }
    const QByteArray baTarget = QFile::encodeName(m_sTarget);
    struct stat cStat = {};
    const bool bExists = ::stat(baTarget.constData(), &cStat) == 0;
    if (bExists) {
        if (!S_ISREG(cStat.st_mode))
            return fail(tr("'%1' is not a regular file").arg(m_sTarget));
        // The write bits count for every user: a file made read-only stays as it is.
        if ((cStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(baTarget.constData(), W_OK) != 0)
            return fail(tr("'%1' is read-only").arg(m_sTarget));
    }
    m_sCopy = copyName(m_sTarget, QStringLiteral(".saving"));
    const mode_t iMode = m_eAccess == EAccess::Private ? s_iPrivateMode : mode_t(0666);
    // A copy left by a killed save is replaced; one that another save holds
    // locked is not. Anything else under that name is left to whoever put it
    // there, and the copy takes a name of its own.
    ECopy eCopy = takeCopy(QFile::encodeName(m_sCopy), iMode, m_iFd);
    if (eCopy == ECopy::Foreign) {
        clearUniqueLeftovers(m_sTarget);
        eCopy = takeUniqueCopy(m_sTarget, iMode, m_sCopy, m_iFd);
    }
    if (eCopy == ECopy::Busy) {
        m_sCopy.clear();
        return fail(tr("'%1' is being saved by another program").arg(m_sTarget));
    }
    if (eCopy == ECopy::Failed) {
        const QString sWhy = systemError(errno);
        const QString sCopy = m_sCopy;
        m_sCopy.clear();
        return fail(tr("cannot create '%1': %2").arg(sCopy, sWhy));
    }
    if (bExists) {
        const mode_t iKept = cStat.st_mode & 07777;
        ::fchmod(m_iFd, m_eAccess == EAccess::Private ? (iKept & s_iPrivateMode) : iKept);
    }
    QIODevice::open((eMode & ~(ReadOnly | Append | Truncate)) | WriteOnly | Unbuffered);
    setErrorString(QString());
    return true;
}

bool CSafeFile::openNew()
{
    m_sTarget = m_sFile;
    m_iFd = ::open(QFile::encodeName(m_sFile).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   s_iPrivateMode);
    if (m_iFd < 0)
        return fail(tr("cannot create '%1': %2").arg(m_sFile, systemError(errno)));
    m_sCopy = m_sFile;
    QIODevice::open(WriteOnly | Unbuffered);
    setErrorString(QString());
    return true;
}

qint64 CSafeFile::writeData(const char* pData, qint64 iSize)
{
    if (m_iFd < 0 || m_bFailed)
        return -1;
    const qint64 iTaken = takeSpace(iSize);
    if (!writeAll(m_iFd, pData, iTaken)) {
        m_bFailed = true;
        setErrorString(tr("cannot write '%1': %2").arg(m_sCopy, systemError(errno)));
        return -1;
    }
    m_iWritten += iTaken;
    if (iTaken < iSize) {
        m_bFailed = true;
        setErrorString(tr("cannot write '%1': %2").arg(m_sCopy, systemError(ENOSPC)));
        return -1;
    }
    return iSize;
}

bool CSafeFile::commit()
{
    return finish(nullptr);
}

bool CSafeFile::commit(const QByteArray& baExpected)
{
    return finish(&baExpected);
}

bool CSafeFile::finish(const QByteArray* pExpected)
{
    if (m_iFd < 0)
        return fail(errorString().isEmpty() ? tr("'%1' is not open").arg(m_sFile) : errorString());
    if (m_bFailed)
        return fail(errorString());
    if (::fsync(m_iFd) != 0)
        return fail(tr("cannot write '%1' to the disk: %2").arg(m_sCopy, systemError(errno)));
    struct stat cStat = {};
    if (::fstat(m_iFd, &cStat) != 0 || qint64(cStat.st_size) != m_iWritten)
        return fail(tr("'%1' holds %2 of the %3 bytes written").arg(m_sCopy).arg(qint64(cStat.st_size)).arg(m_iWritten));
    if (pExpected && !holds(m_iFd, *pExpected))
        return fail(tr("'%1' does not read back as written").arg(m_sCopy));
    if (!m_bNew && !names(m_sCopy, cStat)) {
        const QString sCopy = m_sCopy;
        m_sCopy.clear(); // another save's now
        return fail(tr("'%1' was replaced by another program while it was written").arg(sCopy));
    }
    // Renamed while it is locked, so that no other save takes it for the copy
    // of a killed one meanwhile; its bytes are on the disk already, and a
    // failure to close it then changes nothing.
    if (!m_bNew) {
        if (::rename(QFile::encodeName(m_sCopy).constData(), QFile::encodeName(m_sTarget).constData()) != 0)
            return fail(tr("cannot rename '%1' to '%2': %3").arg(m_sCopy, m_sTarget, systemError(errno)));
        m_sCopy.clear();
    }
    const int iFd = m_iFd;
    m_iFd = -1;
    if (::close(iFd) != 0 && m_bNew)
        return fail(tr("cannot write '%1': %2").arg(m_sCopy, systemError(errno)));
    m_sCopy.clear();
    QIODevice::close();
    syncFolder(m_sTarget);
    return true;
}

void CSafeFile::cancel()
{
    // Removed while it is locked, so that it is no other save's copy yet.
    if (!m_sCopy.isEmpty()) {
        ::unlink(QFile::encodeName(m_sCopy).constData());
        m_sCopy.clear();
    }
    if (m_iFd >= 0) {
        ::close(m_iFd);
        m_iFd = -1;
    }
    if (isOpen())
        QIODevice::close();
}

bool CSafeFile::fail(const QString& sWhy)
{
    cancel();
    m_bFailed = true;
    setErrorString(sWhy);
    return false;
}

bool CSafeFile::saveNew(const QString& sFile, const QByteArray& baBytes, QString& sError)
{
    CSafeFile cFile(sFile, EAccess::Private);
    cFile.m_bNew = true;
    return writeWhole(cFile, baBytes, sError);
}

bool CSafeFile::saveBytes(const QString& sFile, const QByteArray& baBytes, QString& sError, EAccess eAccess)
{
    CSafeFile cFile(sFile, eAccess);
    return writeWhole(cFile, baBytes, sError);
}
