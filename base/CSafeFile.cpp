#include "CSafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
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

// Whether a save holds the copy baCopy locked; a copy of a killed save is
// removed. A folder or the like under the name stays, and creating the copy fails.
bool copyInUse(const QByteArray& baCopy)
{
    struct stat cStat = {};
    if (::lstat(baCopy.constData(), &cStat) != 0 || !(S_ISREG(cStat.st_mode) || S_ISLNK(cStat.st_mode)))
        return false;
    if (S_ISREG(cStat.st_mode)) {
        const int iFd = ::open(baCopy.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const bool bLocked = iFd >= 0 && ::flock(iFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (iFd >= 0)
            ::close(iFd);
        if (bLocked)
            return true;
    }
    ::unlink(baCopy.constData());
    return false;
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
    m_sCopy = m_sTarget + QStringLiteral(".saving");
    const QByteArray baCopy = QFile::encodeName(m_sCopy);
    // A copy left by a killed save is replaced; one that another save holds
    // locked, or a folder or the like in its place, is not.
    if (copyInUse(baCopy)) {
        m_sCopy.clear();
        return fail(tr("'%1' is being saved by another program").arg(m_sTarget));
    }
    const mode_t iMode = m_eAccess == EAccess::Private ? s_iPrivateMode : mode_t(0666);
    m_iFd = ::open(baCopy.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, iMode);
    if (m_iFd < 0) {
        const QString sWhy = systemError(errno);
        m_sCopy.clear();
        return fail(tr("cannot create '%1': %2").arg(QFile::decodeName(baCopy), sWhy));
    }
    ::flock(m_iFd, LOCK_EX | LOCK_NB);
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
    const int iFd = m_iFd;
    m_iFd = -1;
    if (::close(iFd) != 0)
        return fail(tr("cannot write '%1': %2").arg(m_sCopy, systemError(errno)));
    if (!m_bNew && ::rename(QFile::encodeName(m_sCopy).constData(), QFile::encodeName(m_sTarget).constData()) != 0)
        return fail(tr("cannot rename '%1' to '%2': %3").arg(m_sCopy, m_sTarget, systemError(errno)));
    m_sCopy.clear();
    QIODevice::close();
    syncFolder(m_sTarget);
    return true;
}

void CSafeFile::cancel()
{
    if (m_iFd >= 0) {
        ::close(m_iFd);
        m_iFd = -1;
    }
    if (!m_sCopy.isEmpty()) {
        ::unlink(QFile::encodeName(m_sCopy).constData());
        m_sCopy.clear();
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
