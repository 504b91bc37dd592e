#include "ReportResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerReportImages()
{
    Q_INIT_RESOURCE(ReportImages);
}

void initReportResources()
{
    static const bool s_bDone = (registerReportImages(), true);
    Q_UNUSED(s_bDone);
}
