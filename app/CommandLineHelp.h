#pragma once

#include <QString>
#include <QStringList>

// "--help" (or "-h") and "--version" on the real command line, each compared
// whole and without regard to case after the program path: the text that the
// program prints on its standard output before it exits with 0, ahead of any
// window, guard or display. Empty when neither is given; the first one given wins.
// The value after "--PROJECT" or "--SENSOR" counts as no option.
QString commandLineHelp(const QStringList& lstArguments);
