#include "CMeasOptions.h"

bool CMeasOptions::split(const QString& sLine, QString& sKey, QString& sValue)
{
    sKey = sLine.section(QLatin1Char('='), 0, 0);
    if (sKey.contains(QLatin1Char('#')))
        return false;
    sValue = sLine.section(QLatin1Char('='), 1, 1).simplified();
    return true;
}

CMeasOptions CMeasOptions::read(const QStringList& lstLines, const QString& sPrefix)
{
    const QString sFastKey = sPrefix + QStringLiteral(".fastmode");
    const QString sCmdKey = sPrefix + QStringLiteral(".cmd");
    CMeasOptions cOptions;
    for (const QString& sLine : lstLines) {
        QString sKey;
        QString sValue;
        if (!split(sLine, sKey, sValue))
            continue;
        if (sKey.contains(sFastKey, Qt::CaseInsensitive))
            cOptions.bFastMode = sValue.toInt() != 0;
        if (sKey.contains(sCmdKey, Qt::CaseInsensitive)) {
            if (!cOptions.sCommands.isEmpty())
                cOptions.sCommands += QLatin1Char(';');
            cOptions.sCommands += sValue;
        }
    }
    return cOptions;
}
