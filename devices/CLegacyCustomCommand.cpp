/*
 * Cuts a command text into name and value pairs, one per part from CContavRules::extraCommands,
 * and renders a pair as call text.
 */
#include "CLegacyCustomCommand.h"

#include "CContavRules.h"

namespace {

constexpr int s_iLastValueWord = 99; // word 100, counted from 0

} // namespace

QList<CLegacyCustomCommand> CLegacyCustomCommand::split(const QString& sCommands)
{
    QList<CLegacyCustomCommand> cCommands;
    for (const QString& sPart : CContavRules::extraCommands(sCommands))
        cCommands << fromPart(sPart);
    return cCommands;
}

CLegacyCustomCommand CLegacyCustomCommand::fromPart(const QString& sPart)
{
    // Single spaces keep the word count below right: "A  1   2" gives "A" and "1 2".
    const QString sLine = sPart.simplified();
    CLegacyCustomCommand cCommand;
    cCommand.aCommand = sLine.section(QLatin1Char(' '), 0, 0).toLatin1();
    cCommand.aValue = sLine.section(QLatin1Char(' '), 1, s_iLastValueWord).simplified().toLatin1();
    return cCommand;
}

QString CLegacyCustomCommand::callText() const
{
    // Both arguments go in at once, so a "%2" inside the command stays literal.
    return QStringLiteral("vkzrmz_WriteCustomCommand( '%1 <%2>' )")
        .arg(QString::fromLatin1(aCommand), QString::fromLatin1(aValue));
}
