#pragma once

#include <QVariant>

// One value of the program's settings file "settings" (INI, user scope,
// organisation "Valdmark/Lumetra"), group "VISA": the key names the value
// inside that group ("ftp.port").
QVariant visaSetting(const QString& sKey, const QVariant& cDefault);
