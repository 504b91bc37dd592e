/*
 * Builds a fresh QSettings for each call and returns the given default when the key is absent.
 */
#include "VisaSettings.h"

#include <QSettings>

QVariant visaSetting(const QString& sKey, const QVariant& cDefault)
{
    const QSettings cSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Valdmark/Lumetra"),
                              QStringLiteral("settings"));
    return cSettings.value(QStringLiteral("VISA/") + sKey, cDefault);
}
