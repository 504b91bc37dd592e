#include "MultiResources.h"

#include "ReportResources.h"
#include "SingleSensorResources.h"
#include "ShellResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerMultiImages()
{
    Q_INIT_RESOURCE(MultiImages);
}

void initMultiResources()
{
    static const bool s_bDone = (registerMultiImages(), true);
    Q_UNUSED(s_bDone);
    // The zeroing button, the lamps and the sensor mark; the printout's logo.
    initSingleSensorResources();
    initReportResources();
    initShellResources();
}
