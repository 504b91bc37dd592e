#include "RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ERegularFileOpen openRegularFile(const QString& sPath, QFile& cFile)
{
    const QByteArray cName = QFile::encodeName(sPath);
    // Looked at before it is opened, so that no device is even opened.
    struct stat cStat;
    if (stat(cName.constData(), &cStat) != 0)
        return ERegularFileOpen::Failed;
    if (!S_ISREG(cStat.st_mode))
        return ERegularFileOpen::NotRegular;
    const int iFd = ::open(cName.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (iFd < 0)
        return ERegularFileOpen::Failed;
    // What was opened may no longer be what was looked at.
    if (fstat(iFd, &cStat) != 0 || !S_ISREG(cStat.st_mode)) {
        ::close(iFd);
        return ERegularFileOpen::NotRegular;
    }
    if (!cFile.open(iFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(iFd);
        return ERegularFileOpen::Failed;
    }
    return ERegularFileOpen::Opened;
}
