#include "ScriptingImages.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerScriptingImages()
{
    Q_INIT_RESOURCE(ScriptingImages);
}

void initScriptingImages()
{
    static const bool s_bDone = (registerScriptingImages(), true);
    Q_UNUSED(s_bDone);
}
