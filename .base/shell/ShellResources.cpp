/*
 * Registers the compiled-in icon resources with Qt.
 */
#include "ShellResources.h"

#include <QtGlobal>

void initShellResources()
{
    // The macro declares an external function, so this must stay outside any namespace.
    Q_INIT_RESOURCE(ShellIcons);
}
