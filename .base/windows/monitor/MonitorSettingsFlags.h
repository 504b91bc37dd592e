#pragma once

#include <QSettings>
#include <QString>

// The monitor's switches are stored as the integers 0 and 1; any other
// non-zero value reads as on.
inline bool readMonitorFlag(QSettings* pSettings, const QString& sKey, bool bDefault)
{
    return pSettings->value(sKey, bDefault ? 1 : 0).toInt() != 0;
}

inline int monitorFlagValue(bool bOn)
{
    return bOn ? 1 : 0;
}
