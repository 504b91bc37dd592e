/*
 * Turns a configuration's extra-command string into command and value pairs for the driver, and
 * renders such a pair as text for reports.
 */
#include "CLegacyCustomCommand.h"

#include "CContavRules.h"

QList<CLegacyCustomCommand> CLegacyCustomCommand::split(const QString& sCommands)
{
    QList<CLegacyCustomCommand> cCommands;
    for (const QString& sPart : CContavRules::extraCommands(sCommands))
        cCommands << fromPart(sPart);
    return cCommands;
}

CLegacyCustomCommand CLegacyCustomCommand::fromPart(const QString& sPart)
{
    QString sCommand;
    QString sValue;
    CContavRules::splitCommand(sPart, sCommand, sValue);
    CLegacyCustomCommand cCommand;
    cCommand.aCommand = sCommand.toLatin1();
    cCommand.aValue = sValue.toLatin1();
    return cCommand;
}

// Built from the stored Latin-1 bytes, so it shows the text as converted for the driver rather
// than the user's original input.
QString CLegacyCustomCommand::callText() const
{
    return QStringLiteral("vkzrmz_WriteCustomCommand( '%1 <%2>' )")
        .arg(QString::fromLatin1(aCommand), QString::fromLatin1(aValue));
}
