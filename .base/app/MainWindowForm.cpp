/*
 * Makes compiled-in icon resources known to Qt, so that image paths in the main window form can be
 * resolved.
 */
#include "MainWindowForm.h"

// Has to stay outside any namespace, because Q_INIT_RESOURCE declares a global function. The names
// in the macros are the base names of the resource files, so renaming such a file means changing
// its line here.
void initMainWindowResources()
{
    Q_INIT_RESOURCE(ProgramIcon);
    Q_INIT_RESOURCE(MainWindowIcons);
}
