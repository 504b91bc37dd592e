#include "CUserSettings.h"

#include "Tracer.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>

namespace {

const char* const s_pszFileProperty = "lumetraUserFile";

// Logs the refusal of sFile once for each file and reason.
void logOnce(const QString& sText)
{
    static QMutex s_cMutex;
    static QSet<QString> s_setLogged;
    QMutexLocker cLock(&s_cMutex);
    if (s_setLogged.contains(sText))
        return;
    s_setLogged.insert(sText);
    cLock.unlock();
    Tracer::Warning(sText);
}

} // namespace

CUserSettings::CUserSettings(const QString& sFile) : m_sFile(sFile)
{
    m_sRefusal = refuse(sFile);
    if (m_sRefusal.isEmpty()) {
        m_pSettings = std::make_unique<QSettings>(sFile, QSettings::IniFormat);
        return;
    }
    m_pStandIn = std::make_unique<QTemporaryDir>();
    m_pSettings = std::make_unique<QSettings>(m_pStandIn->filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    m_pSettings->setProperty(s_pszFileProperty, sFile);
}

QString CUserSettings::userFile(const QString& sName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Valdmark/Lumetra/") + sName + QStringLiteral(".ini");
}

QString CUserSettings::refusal(const QString& sFile)
{
    // stat follows the links without opening anything.
    struct stat cStat = {};
    if (::stat(QFile::encodeName(sFile).constData(), &cStat) != 0)
        return QString(); // absent: the library reads nothing
    if (S_ISDIR(cStat.st_mode))
        return tr("a folder");
    if (S_ISFIFO(cStat.st_mode))
        return tr("a pipe");
    if (S_ISCHR(cStat.st_mode) || S_ISBLK(cStat.st_mode))
        return tr("a device");
    if (S_ISSOCK(cStat.st_mode))
        return tr("a socket");
    if (!S_ISREG(cStat.st_mode))
        return tr("not a regular file");
    if (cStat.st_size > s_iMaxBytes)
        return tr("larger than %1 bytes").arg(s_iMaxBytes);
    return QString();
}

QString CUserSettings::refuse(const QString& sFile)
{
    const QString sWhy = refusal(sFile);
    if (sWhy.isEmpty())
        return sWhy;
    const QString sText =
        tr("'%1' is %2: it is neither read nor written over, and its settings are the defaults.").arg(sFile, sWhy);
    logOnce(sText);
    return sText;
}

QString CUserSettings::fileOf(const QSettings& cSettings)
{
    const QVariant cFile = cSettings.property(s_pszFileProperty);
    return cFile.isValid() ? cFile.toString() : cSettings.fileName();
}
