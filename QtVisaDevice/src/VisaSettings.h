#pragma once

#include "CUserSettings.h"

#include <QVariant>

// The program's settings file "settings" (INI, user scope, organisation
// "Valdmark/Lumetra"), group "VISA", looked at once for the keys read
// together: a key names a value inside that group ("ftp.port").
class CVisaSettings
{
public:
    CVisaSettings();

    QVariant value(const QString& sKey, const QVariant& cDefault);

private:
    CUserSettings m_cSettings;
};
