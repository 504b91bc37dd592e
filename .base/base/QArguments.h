#pragma once

#include <QString>
#include <QStringList>

// The process-wide list of start options: the command-line arguments (the
// program path first) followed by the lines of the options file
// "~/.lmaoptions.txt" that the list does not hold yet.
//
// The first QArguments object fills the list; later objects leave it alone.
// Every line of the options file is an option as written: there is no comment
// syntax, and lines are neither trimmed nor skipped when empty.
class QArguments
{
public:
    QArguments();
    ~QArguments() = default;

    static QStringList getArguments();
    // True when one element equals sOption without regard to case.
    static bool contains(const QString& sOption);

private:
    static QStringList s_cArgList;
};
