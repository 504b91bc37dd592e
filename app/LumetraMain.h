#pragma once

#include <QStringList>

// The real command line's style-sheet test: an argument after the program
// path that contains "STYLE" or equals "--NATIVE", upper-cased, switches the
// application style sheet off. The program path itself is not tested, so an
// install folder such as "Styles" keeps it.
bool useAppStyleSheet(const QStringList& lstArguments);

// The program: "--help" and "--version", guard, option list, colours, style
// sheet, main window, event loop, and the colours saved on the way out.
// SIGTERM and SIGINT close the main window as Exit does; before it exists
// they close the box that is open (that of a second instance, say) and the
// program ends. Builds the application object itself.
int lumetraMain(int& argc, char** argv);
