/*
 * Turns the status of a QSettings object into a traced warning after reading and into a yes or no
 * after writing.
 */
#include "SettingsFileCheck.h"

#include "Tracer.h"

#include <QCoreApplication>

namespace SettingsFileCheck {

QString damagedText(const QString& sKind, const QString& sFile)
{
    return QCoreApplication::translate("SettingsFileCheck",
                                       "%1 '%2' is damaged; what could not be read is set to the defaults.")
        .arg(sKind, sFile);
}

QString unreadableText(const QString& sKind, const QString& sFile)
{
    return QCoreApplication::translate("SettingsFileCheck", "%1 '%2' cannot be read; the defaults are used.")
        .arg(sKind, sFile);
}

bool warnIfUnread(const QSettings& cSettings, const QString& sKind)
{
    switch (cSettings.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::FormatError:
        Tracer::Warning(damagedText(sKind, cSettings.fileName()));
        break;
    case QSettings::AccessError:
        Tracer::Warning(unreadableText(sKind, cSettings.fileName()));
        break;
    }
    return false;
}

bool written(const QSettings& cSettings, QSettings::Status eRead)
{
    const QSettings::Status eNow = cSettings.status();
    if (eNow == QSettings::NoError)
        return true;
    // An old FormatError may hide what the write did, so the file must also be writable. Read as
    // FormatError and still FormatError passes; NoError turning into FormatError fails, and so
    // does AccessError.
    return eNow == QSettings::FormatError && eRead == QSettings::FormatError && cSettings.isWritable();
}

} // namespace SettingsFileCheck
