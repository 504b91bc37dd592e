#pragma once

#include <QByteArray>

class QVariant;

// The sensor's four-digit service access code, which the service unlock
// command carries. It is a setting ("Driver/service.accesscode" in the
// program's "settings" file), 7590 when not set.
class CServiceAccessCode
{
public:
    static const char* const s_pszDefault;
    static const char* const s_pszSettingsKey;

    // The code that a setting value gives: four decimal digits, else the
    // default (a value that is set but not four digits is reported).
    static QByteArray fromSetting(const QVariant& cValue);
    // The code of the program's settings, read on first use.
    static QByteArray current();

private:
    CServiceAccessCode() = delete;
};
