#include "CUserSettings.h"

#include "CSafeFile.h"
#include "SettingsFileCheck.h"
#include "Tracer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Set on a QSettings object that works on a temporary file, so that fileOf() can still tell the
// user's file.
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
    // Released before logging, so that the lock covers the set alone and other threads need not
    // wait for the log.
    cLock.unlock();
    Tracer::Warning(sText);
}

} // namespace

CUserSettings::CUserSettings(const QString& sFile, EUse eUse) : m_sFile(sFile)
{
    // Checked before any QSettings object is made for the file, so that the library does not open
    // a pipe, a device or an oversized file.
    m_sRefusal = refuse(sFile);
    if (m_sRefusal.isEmpty() && eUse == EUse::Write) {
        stage();
        return;
    }
    if (m_sRefusal.isEmpty()) {
        m_pSettings = std::make_unique<QSettings>(sFile, QSettings::IniFormat);
        return;
    }
    // Nothing creates empty.ini beforehand, so each lookup falls back to the caller's default. The
    // refusal stays in m_sRefusal, and save() returns it.
    m_pStandIn = std::make_unique<QTemporaryDir>();
    m_pSettings = std::make_unique<QSettings>(m_pStandIn->filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    m_pSettings->setProperty(s_pszFileProperty, sFile);
}

void CUserSettings::stage()
{
    m_pStandIn = std::make_unique<QTemporaryDir>();
    const QString sStage = m_pStandIn->filePath(QStringLiteral("stage.ini"));
    QFile cFile(m_sFile);
    // A failure is only noted here. The settings object below is made all the same, and its user
    // learns of the failure from save().
    if (!m_pStandIn->isValid()) {
        m_sStageError = tr("no folder for its copy can be made in the temporary folder '%1': %2")
                            .arg(QDir::tempPath(), m_pStandIn->errorString());
    } else if (cFile.exists()) {
        // What the file holds and this session does not write stays, as when
        // the library writes the file itself.
        QFile cStage(sStage);
        const QByteArray baBytes = cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
        // Tells a file that could not be read from one that is empty: both leave baBytes empty,
        // but only the first sets an error. The flush in the next branch brings out a write error
        // that closing the file would hide.
        if (cFile.error() != QFileDevice::NoError)
            m_sStageError = tr("it cannot be read: %1").arg(cFile.errorString());
        else if (!cStage.open(QIODevice::WriteOnly) || cStage.write(baBytes) != baBytes.size() || !cStage.flush())
            m_sStageError = tr("its copy '%1' cannot be written: %2").arg(sStage, cStage.errorString());
    }
    // Made only after the copy is filled, so that it loads the keys the user's file already has.
    m_pSettings = std::make_unique<QSettings>(sStage, QSettings::IniFormat);
    m_pSettings->setProperty(s_pszFileProperty, m_sFile);
}

bool CUserSettings::save(QString& sError, bool bPrivate)
{
    if (isRefused()) {
        sError = m_sRefusal;
        return false;
    }
    if (!m_pStandIn) {
        sError = tr("'%1' was not opened for writing").arg(m_sFile);
        return false;
    }
    // After a failed staging the copy may lack the user's existing keys, and saving it would wipe
    // them from the real file.
    if (!m_sStageError.isEmpty()) {
        sError = m_sStageError;
        return false;
    }
    // Brings pending changes into the stage file; the text read below would otherwise be the state
    // before them.
    m_pSettings->sync();
    const QString sStage = m_pSettings->fileName();
    QFile cStage(sStage);
    const QByteArray baText = cStage.open(QIODevice::ReadOnly) ? cStage.readAll() : QByteArray();
    // The keys as the writer holds them in memory, to be compared with what a fresh reader finds
    // in the text.
    QStringList lstWritten = m_pSettings->allKeys();
    if (m_pSettings->status() == QSettings::AccessError || cStage.error() != QFileDevice::NoError) {
        sError = tr("the settings library could not write its copy '%1'").arg(sStage);
        return false;
    }
    // A start would refuse a larger file, and its settings with it.
    if (baText.size() > s_iMaxBytes) {
        sError = tr("the settings take %1 bytes, and a file of more than %2 bytes is not read")
                     .arg(baText.size())
                     .arg(s_iMaxBytes);
        return false;
    }
    // Read back by a library object of its own: one on the same name would
    // share what the writer holds.
    const QString sReadBack = m_pStandIn->filePath(QStringLiteral("read-back.ini"));
    // An earlier save() of the same object may have left this file behind.
    QFile::remove(sReadBack);
    QFile cReadBack(sReadBack);
    if (!cReadBack.open(QIODevice::WriteOnly) || cReadBack.write(baText) != baText.size() || !cReadBack.flush()) {
        sError = tr("its copy '%1' cannot be checked: %2").arg(sReadBack, cReadBack.errorString());
        return false;
    }
    cReadBack.close();
    QSettings cRead(sReadBack, QSettings::IniFormat);
    QStringList lstRead = cRead.allKeys();
    // Sorted so that only the sets of keys are compared, not their order.
    lstWritten.sort();
    lstRead.sort();
    // Every line the library writes ends with a line break: a copy cut short
    // lacks keys or its last break.
    const bool bWhole = baText.isEmpty() ? lstWritten.isEmpty() : baText.endsWith('\n');
    // The tests complement each other: of "a=1" and "b=2", a copy cut inside the second line lacks
    // the last break, while one cut right after the first line ends well but lacks the key b.
    if (!bWhole || cRead.status() != QSettings::NoError || lstRead != lstWritten
        || !SettingsFileCheck::readsWhole(baText)) {
        sError = tr("the copy '%1' written by the settings library does not read back as written").arg(sStage);
        return false;
    }
    // The user's file is touched only here, after all checks; if this fails it keeps its old
    // bytes.
    return CSafeFile::saveBytes(m_sFile, baText, sError,
                                bPrivate ? CSafeFile::EAccess::Private : CSafeFile::EAccess::Shared);
}

QString CUserSettings::folderProblem()
{
    // The first part of the path that exists must be a folder the user may write in.
    const QString sFolder = QFileInfo(userFile(QStringLiteral("settings"))).absolutePath();
    // Climbs from the settings folder towards the root. If the two lowest folders are missing,
    // their parent is the one tested, since they would have to be created in it.
    for (QFileInfo cInfo(sFolder); !cInfo.isRoot(); cInfo = QFileInfo(cInfo.absolutePath())) {
        // A link whose target is missing does not count as existing, yet it blocks the creation of
        // a folder by that name. It therefore ends the climb and is reported as not a folder.
        if (!cInfo.exists() && !cInfo.isSymLink())
            continue;
        if (!cInfo.isDir())
            return tr("'%1' is not a folder, so the settings cannot be kept in '%2'").arg(cInfo.absoluteFilePath(), sFolder);
        // Making an entry in a folder takes both the right to write and the right to search it.
        if (::access(QFile::encodeName(cInfo.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
            return tr("'%1' is not writable, so the settings cannot be kept in '%2'").arg(cInfo.absoluteFilePath(), sFolder);
        return QString();
    }
    return QString();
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
    // A file of exactly s_iMaxBytes is still accepted; save() applies the same bound, so it does
    // not produce a file that is refused here.
    if (cStat.st_size > s_iMaxBytes)
        return tr("larger than %1 bytes").arg(s_iMaxBytes);
    return QString();
}

QString CUserSettings::refuse(const QString& sFile)
{
    const QString sWhy = refusal(sFile);
    if (sWhy.isEmpty())
        return sWhy;
    // The reason is a bare phrase such as "a pipe", worded to fit into this sentence.
    const QString sText =
        tr("'%1' is %2: it is neither read nor written over, and its settings are the defaults.").arg(sFile, sWhy);
    logOnce(sText);
    return sText;
}

QString CUserSettings::fileOf(const QSettings& cSettings)
{
    // Without the property the object works on the user's file itself, and its own file name is
    // the right answer.
    const QVariant cFile = cSettings.property(s_pszFileProperty);
    return cFile.isValid() ? cFile.toString() : cSettings.fileName();
}
