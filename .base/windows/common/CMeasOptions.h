#pragma once

#include <QString>
#include <QStringList>

// The debug options of a single-sensor window, read from the preference
// lines "key=value": "<prefix>.fastmode" (an integer, non-zero for a 1 ms
// pause between measurements) and "<prefix>.cmd" (sensor commands sent after
// each configuration, joined with ";"). Keys are found by containment
// without regard to case; a key holding "#" makes its line a comment; the
// value is the text between the first and the second "=", simplified.
struct CMeasOptions
{
    bool bFastMode = true;
    QString sCommands;

    static CMeasOptions read(const QStringList& lstLines, const QString& sPrefix);
    // Key and value of one line; false for a comment.
    static bool split(const QString& sLine, QString& sKey, QString& sValue);
};
