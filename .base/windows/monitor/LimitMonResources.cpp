#include "LimitMonResources.h"

#include "DisplayImages.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerLimitMonImages()
{
    Q_INIT_RESOURCE(LimitMonImages);
    Q_INIT_RESOURCE(ProgramIcon);
}

void initLimitMonResources()
{
    static const bool s_bDone = (registerLimitMonImages(), true);
    Q_UNUSED(s_bDone);
    // The green, yellow and red lamps and the warning sign come with the readouts.
    initDisplayImages();
}
