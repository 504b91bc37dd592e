/*
 * Creates the file exclusively with a raw open(), then lets a QFile own the descriptor for the
 * writing and the error text.
 */
#include "NewFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>

bool writeNewFile(const QString& sFile, const QByteArray& baBytes, QString& sError)
{
    const int iFd = ::open(QFile::encodeName(sFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (iFd < 0) {
        sError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    QFile cFile;
    // flush() makes errors of buffered bytes count too.
    const bool bWritten = cFile.open(iFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
                          && cFile.write(baBytes) == baBytes.size() && cFile.flush();
    if (!bWritten) {
        // Taken before close(), which can reset the error.
        sError = cFile.errorString();
        cFile.close();
        QFile::remove(sFile);
    }
    return bWritten;
}
