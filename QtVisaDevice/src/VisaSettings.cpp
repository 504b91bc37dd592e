/*
 * Looks up VISA settings in the user's "settings" file; "library" becomes "VISA/library".
 */
#include "VisaSettings.h"

CVisaSettings::CVisaSettings() : m_cSettings(CUserSettings::ofUser(QStringLiteral("settings")))
{
}

QVariant CVisaSettings::value(const QString& sKey, const QVariant& cDefault)
{
    return m_cSettings->value(QStringLiteral("VISA/") + sKey, cDefault);
}
