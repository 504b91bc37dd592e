#include "PanelResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerPanelImages()
{
    Q_INIT_RESOURCE(PanelImages);
}

void initPanelResources()
{
    static const bool s_bDone = (registerPanelImages(), true);
    Q_UNUSED(s_bDone);
}
