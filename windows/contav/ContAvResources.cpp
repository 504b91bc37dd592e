#include "ContAvResources.h"

#include "DisplayImages.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerContAvImages()
{
    Q_INIT_RESOURCE(ContAvImages);
}

void initContAvResources()
{
    static const bool s_bDone = (registerContAvImages(), true);
    Q_UNUSED(s_bDone);
    // The green, yellow and red lamps come with the readouts.
    initDisplayImages();
}
