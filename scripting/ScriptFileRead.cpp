/*
 * Opens the file once and checks it through that descriptor, so that the file checked is the file
 * read, even if the name is given to another meanwhile.
 */
#include "ScriptFileRead.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ReadResult readBounded(const QString& sName, qint64 iLimit, QByteArray& baBytes, QString& sError)
{
    const int iFd = ::open(QFile::encodeName(sName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0) {
        sError = QString::fromLocal8Bit(std::strerror(errno));
        return ReadResult::Failed;
    }
    QFile cFile;
    if (!cFile.open(iFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(iFd);
        sError = cFile.errorString();
        return ReadResult::Failed;
    }
    // From here on cFile owns the descriptor and closes it on every return.
    struct stat cStat = {};
    if (::fstat(iFd, &cStat) != 0 || !S_ISREG(cStat.st_mode))
        return ReadResult::NotAFile;
    if (cStat.st_size > iLimit)
        return ReadResult::TooLarge;
    ::fcntl(iFd, F_SETFL, ::fcntl(iFd, F_GETFL) & ~O_NONBLOCK);
    // With a limit of 10, a result of 11 bytes shows that the file grew after fstat.
    baBytes = cFile.read(iLimit + 1);
    if (cFile.error() != QFileDevice::NoError) {
        sError = cFile.errorString();
        return ReadResult::Failed;
    }
    if (baBytes.size() > iLimit)
        return ReadResult::TooLarge;
    return ReadResult::Read;
}
