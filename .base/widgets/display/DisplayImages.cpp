#include "DisplayImages.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerDisplayImages()
{
    Q_INIT_RESOURCE(DisplayImages);
}

void initDisplayImages()
{
    static const bool s_bDone = (registerDisplayImages(), true);
    Q_UNUSED(s_bDone);
}
