#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One user command of a legacy set-up as the driver's custom-command call takes
// it: the part's white space simplified, its first word as the command and words
// 2 to 100 as the value, both in Latin-1.
class CLegacyCustomCommand
{
public:
    QByteArray aCommand;
    QByteArray aValue;

    // The commands of a configuration's extra-command string, in order: its
    // parts between ";" that are not empty.
    static QList<CLegacyCustomCommand> split(const QString& sCommands);
    static CLegacyCustomCommand fromPart(const QString& sPart);

    // The driver call as a failure report names it.
    QString callText() const;
};
