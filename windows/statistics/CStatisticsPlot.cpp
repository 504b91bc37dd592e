/*
 * Holds the one shared factory through which StatisticsDlg creates its plot.
 */
#include "CStatisticsPlot.h"

CStatisticsPlot::Factory& CStatisticsPlot::factory()
{
    static Factory s_fnFactory;
    return s_fnFactory;
}
