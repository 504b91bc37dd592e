#include "CSettingsFileKeeper.h"

#include "CSafeFile.h"
#include "CUserSettings.h"
#include "RegularFile.h"
#include "SettingsFileCheck.h"
#include "Tracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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

CSettingsFileKeeper::CSettingsFileKeeper(const QString& sFile, const QString& sKind) : m_sFile(sFile), m_sKind(sKind)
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
    if (m_bDamaged)
        keepDamagedNow();
}

void CSettingsFileKeeper::keepDamagedNow()
{
    // Kept at once, before anything can write over the file.
    QString sError;
    if (keepDamaged(sError))
        Tracer::Warning(SettingsFileCheck::damagedText(m_sKind, m_sFile) + QLatin1Char(' ')
                        + tr("The file as it was is kept in '%1'.").arg(m_sDamagedCopy));
    else
        Tracer::Warning(SettingsFileCheck::damagedText(m_sKind, m_sFile) + QLatin1Char(' ')
                        + tr("No copy of it could be kept in '%1': %2").arg(m_sDamagedCopy, sError));
    if (!sError.isEmpty())
        m_sDamagedCopy.clear();
}

void CSettingsFileKeeper::judgeAgain()
{
    bool bRead = false;
    const QByteArray baNow = QFile::exists(m_sFile) ? contentsOf(m_sFile, bRead) : QByteArray();
    if (!bRead || baNow == m_baRead || !SettingsFileCheck::isDamaged(baNow))
        return;
    m_baRead = baNow;
    m_bRead = true;
    m_bDamaged = true;
    m_sDamagedCopy.clear();
    keepDamagedNow();
}

bool CSettingsFileKeeper::keepDamaged(QString& sError)
{
    static constexpr int s_iMaxCopies = 1000;
    for (int i = 1; i <= s_iMaxCopies; ++i) {
        m_sDamagedCopy = m_sFile + QStringLiteral(".damaged") + (i == 1 ? QString() : QStringLiteral("-%1").arg(i));
        if (!QFileInfo(m_sDamagedCopy).exists() && !QFileInfo(m_sDamagedCopy).isSymLink())
            return CSafeFile::saveNew(m_sDamagedCopy, m_baRead, sError);
        // The same damage seen again, as after an exit that did not write.
        if (holds(m_sDamagedCopy, m_baRead))
            return true;
    }
    sError = tr("every name up to '%1' is taken").arg(m_sDamagedCopy);
    return false;
}

bool CSettingsFileKeeper::save(CUserSettings& cSettings, QString& sError)
{
    m_sCopyError.clear();
    if (!CUserSettings::refusal(m_sFile).isEmpty())
        return true;
    // Another program may have left the file damaged since it was read.
    judgeAgain();
    if (m_bDamaged && m_sDamagedCopy.isEmpty() && !keepDamaged(sError)) {
        sError = tr("the damaged file could not be kept in '%1' (%2), so it is left as it is")
                     .arg(m_sDamagedCopy, sError);
        m_sDamagedCopy.clear();
        return false;
    }
    QDir().mkpath(QFileInfo(m_sFile).absolutePath());
    QString sCopyError;
    if (m_bRead && !m_bDamaged && !CSafeFile::saveBytes(copyName(), m_baRead, sCopyError, CSafeFile::EAccess::Private)) {
        m_sCopyError = tr("Cannot keep a copy of '%1' in '%2': %3").arg(m_sFile, copyName(), sCopyError);
        Tracer::Error(m_sCopyError);
    }
    return cSettings.save(sError);
}
