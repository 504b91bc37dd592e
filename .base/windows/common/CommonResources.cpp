/*
 * Registers the common images at the first call, then calls the single-sensor and report
 * registrations, which guard themselves likewise.
 */
#include "CommonResources.h"

#include "ReportResources.h"
#include "SingleSensorResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerCommonImages()
{
    Q_INIT_RESOURCE(CommonImages);
}

void initCommonResources()
{
    static const bool s_bDone = (registerCommonImages(), true);
    Q_UNUSED(s_bDone);
    initSingleSensorResources();
    initReportResources();
}
