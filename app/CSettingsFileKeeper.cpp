#include "CSettingsFileKeeper.h"

#include "CUserSettings.h"
#include "NewFile.h"
#include "RegularFile.h"
#include "SettingsFileCheck.h"
#include "Tracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions s_eUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions s_eOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                               | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                               | QFileDevice::WriteOther | QFileDevice::ExeOther;

QByteArray contentsOf(const QString& sFile, bool& bRead)
{
    QFile cFile(sFile);
    bRead = cFile.open(QIODevice::ReadOnly);
    const QByteArray baBytes = bRead ? cFile.readAll() : QByteArray();
    bRead = bRead && cFile.error() == QFileDevice::NoError;
    return baBytes;
}

// Whether sFile is a regular file that holds baBytes. A pipe, a device or a
// folder under the name is not opened, and a file of another size not read.
bool holds(const QString& sFile, const QByteArray& baBytes)
{
    QFile cFile;
    if (openRegularFile(sFile, cFile) != ERegularFileOpen::Opened || cFile.size() != baBytes.size())
        return false;
    const QByteArray baRead = cFile.read(baBytes.size() + 1);
    return cFile.error() == QFileDevice::NoError && baRead == baBytes;
}

} // namespace

CSettingsFileKeeper::CSettingsFileKeeper(const QString& sFile, const QString& sKind) : m_sFile(sFile)
{
    // A pipe, a device or a huge file is left unread and named.
    if (!QFile::exists(sFile) || !CUserSettings::refuse(sFile).isEmpty())
        return;
    m_baRead = contentsOf(sFile, m_bRead);
    if (!m_bRead) {
        Tracer::Warning(SettingsFileCheck::unreadableText(sKind, sFile));
        return;
    }
    m_bDamaged = SettingsFileCheck::isDamaged(m_baRead);
    if (!m_bDamaged)
        return;
    // Kept at once, before anything can write over the file.
    QString sError;
    if (keepDamaged(sError))
        Tracer::Warning(SettingsFileCheck::damagedText(sKind, sFile) + QLatin1Char(' ')
                        + tr("The file as it was is kept in '%1'.").arg(m_sDamagedCopy));
    else
        Tracer::Warning(SettingsFileCheck::damagedText(sKind, sFile) + QLatin1Char(' ')
                        + tr("No copy of it could be kept in '%1': %2").arg(m_sDamagedCopy, sError));
    if (!sError.isEmpty())
        m_sDamagedCopy.clear();
}

bool CSettingsFileKeeper::keepDamaged(QString& sError)
{
    static constexpr int s_iMaxCopies = 1000;
    for (int i = 1; i <= s_iMaxCopies; ++i) {
        m_sDamagedCopy = m_sFile + QStringLiteral(".damaged") + (i == 1 ? QString() : QStringLiteral("-%1").arg(i));
        if (!QFileInfo(m_sDamagedCopy).exists() && !QFileInfo(m_sDamagedCopy).isSymLink())
            return writeNewFile(m_sDamagedCopy, m_baRead, sError);
        // The same damage seen again, as after an exit that did not write.
        if (holds(m_sDamagedCopy, m_baRead))
            return true;
    }
    sError = tr("every name up to '%1' is taken").arg(m_sDamagedCopy);
    return false;
}

void CSettingsFileKeeper::prepareWrite()
{
    if (!CUserSettings::refusal(m_sFile).isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_sFile).absolutePath());
    QString sError;
    if (m_bRead && !keepCopy(sError))
        Tracer::Error(tr("Cannot keep a copy of '%1' in '%2': %3").arg(m_sFile, copyName(), sError));
    // The settings library keeps the permissions of the file it replaces and
    // would create a new one readable by everyone.
    const int iFd = ::open(QFile::encodeName(m_sFile).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (iFd >= 0)
        ::close(iFd);
    narrow();
}

void CSettingsFileKeeper::finishWrite()
{
    narrow();
}

void CSettingsFileKeeper::narrow() const
{
    // Only a file: a folder or a device in its place is the user's own.
    if (!QFileInfo(m_sFile).isFile())
        return;
    QFile cFile(m_sFile);
    const QFileDevice::Permissions eNow = cFile.permissions();
    if ((eNow & s_eOthers) != 0)
        cFile.setPermissions(eNow & s_eUserOnly);
}

bool CSettingsFileKeeper::keepCopy(QString& sError) const
{
    QSaveFile cCopy(copyName());
    if (!cCopy.open(QIODevice::WriteOnly) || !cCopy.setPermissions(s_eUserOnly)
        || cCopy.write(m_baRead) != m_baRead.size() || !cCopy.commit()) {
        sError = cCopy.errorString();
        return false;
    }
    return true;
}
