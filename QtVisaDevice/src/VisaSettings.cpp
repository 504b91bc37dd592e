#include "VisaSettings.h"

#include "CUserSettings.h"

QVariant visaSetting(const QString& sKey, const QVariant& cDefault)
{
    CUserSettings cSettings(CUserSettings::userFile(QStringLiteral("settings")));
    return cSettings->value(QStringLiteral("VISA/") + sKey, cDefault);
}
