/*
 * Holds the shared plot factory, which callers replace through the returned reference.
 */
#include "CStatisticsPlot.h"

#include "CCcdfPlot.h"

CStatisticsPlot::Factory& CStatisticsPlot::factory()
{
    static Factory s_fnFactory = [](QWidget* pParent) -> CStatisticsPlot* { return new CCcdfPlot(pParent); };
    return s_fnFactory;
}
