/*
 * Supplies the four-digit service access code from the user's settings, with a built-in default
 * for a missing or malformed value.
 */
#include "ServiceAccessCode.h"

#include "CUserSettings.h"

#include <QSettings>
#include <QVariant>

const char* const CServiceAccessCode::s_pszDefault = "7590";
const char* const CServiceAccessCode::s_pszSettingsKey = "Driver/service.accesscode";

namespace {

bool isAccessCode(const QByteArray& cCode)
{
    if (cCode.size() != 4)
        return false;
    for (char c : cCode) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

QByteArray CServiceAccessCode::fromSetting(const QVariant& cValue)
{
    // A missing setting is normal and gives the default without a warning.
    if (!cValue.isValid())
        return s_pszDefault;
    const QByteArray cCode = cValue.toString().toLatin1();
    if (isAccessCode(cCode))
        return cCode;
    // The value is not repeated: it may be a mistyped code.
    qWarning("Driver setting %s is not four decimal digits; the default service access code is used.",
             s_pszSettingsKey);
    return s_pszDefault;
}

QByteArray CServiceAccessCode::current()
{
    // Read once, on the first call; a setting changed later has no effect until the program is
    // started again.
    static const QByteArray s_cCode = fromSetting(
        CUserSettings::ofUser(QStringLiteral("settings")).settings().value(s_pszSettingsKey));
    return s_cCode;
}
