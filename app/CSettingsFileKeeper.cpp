#include "CSettingsFileKeeper.h"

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

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

CSettingsFileKeeper::CSettingsFileKeeper(const QString& sFile, const QString& sKind) : m_sFile(sFile)
{
    QFile cFile(sFile);
    if (!cFile.exists())
        return;
    if (cFile.open(QIODevice::ReadOnly)) {
        m_baRead = cFile.readAll();
        m_bRead = cFile.error() == QFileDevice::NoError;
    }
    if (!m_bRead) {
        Tracer::Warning(SettingsFileCheck::unreadableText(sKind, sFile));
        return;
    }
    m_bDamaged = !readsWhole(m_baRead);
    if (!m_bDamaged)
        return;
    // Kept at once, before anything can write over the file.
    QString sError;
    if (keepCopy(sError))
        Tracer::Warning(SettingsFileCheck::damagedText(sKind, sFile) + QLatin1Char(' ')
                        + tr("The file as it was is kept in '%1'.").arg(copyName()));
    else
        Tracer::Warning(SettingsFileCheck::damagedText(sKind, sFile) + QLatin1Char(' ')
                        + tr("No copy of it could be kept in '%1': %2").arg(copyName(), sError));
}

void CSettingsFileKeeper::prepareWrite()
{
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
    QFile cFile(m_sFile);
    const QFileDevice::Permissions eNow = cFile.permissions();
    if (cFile.exists() && (eNow & s_eOthers) != 0)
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

bool CSettingsFileKeeper::readsWhole(const QByteArray& baText)
{
    // The line rules of the settings library's INI reader.
    const int iSize = baText.size();
    int i = baText.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (i < iSize) {
        while (i < iSize && isSpace(baText.at(i)))
            ++i;
        if (i == iSize)
            break;
        const int iStart = i;
        bool bQuoted = false;
        bool bEquals = false;
        bool bComment = false;
        while (i < iSize) {
            const char c = baText.at(i++);
            if (c == '=') {
                bEquals = bEquals || !bQuoted;
            } else if (c == '\n' || c == '\r') {
                if (bQuoted)
                    return false;
                --i;
                break;
            } else if (c == '\\') {
                // An escaped character, or a line break that continues the line.
                if (i < iSize) {
                    const char cEscaped = baText.at(i++);
                    const char cNext = i < iSize ? baText.at(i) : '\0';
                    if ((cEscaped == '\n' && cNext == '\r') || (cEscaped == '\r' && cNext == '\n'))
                        ++i;
                }
            } else if (c == '"') {
                bQuoted = !bQuoted;
            } else if (c == ';' && !bQuoted) {
                // A comment runs to the end of the line.
                bComment = i == iStart + 1;
                while (i < iSize && baText.at(i) != '\n' && baText.at(i) != '\r')
                    ++i;
                break;
            }
        }
        if (bComment)
            continue;
        const QByteArray baLine = baText.mid(iStart, i - iStart);
        if (baLine.startsWith('[')) {
            if (!baLine.contains(']'))
                return false;
        } else if (!bEquals) {
            return false;
        }
    }
    return true;
}
