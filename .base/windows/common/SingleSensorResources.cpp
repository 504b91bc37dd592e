#include "SingleSensorResources.h"

#include "DisplayImages.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerSingleSensorImages()
{
    Q_INIT_RESOURCE(SingleSensorImages);
}

void initSingleSensorResources()
{
    static const bool s_bDone = (registerSingleSensorImages(), true);
    Q_UNUSED(s_bDone);
    // The green, yellow and red lamps come with the readouts.
    initDisplayImages();
}
