#pragma once

#include "CDeviceZrmZ.h"

#include <QList>

// What statistics and timeslot share in both sensor generations: the checks
// of a configuration, the mode of a statistics function, the split of a long
// acquisition into averaged ones, the level axis and the scaling of the
// delivered curve.
class CStatisticsRules
{
public:
    // Mode numbers of m_iMeasMode.
    static constexpr int s_iModeTimeslot = 2;
    static constexpr int s_iModeCcdf = 3;
    static constexpr int s_iModeCdf = 4;
    static constexpr int s_iModePdf = 5;
    // The largest point count a result may hold, and the largest slot count.
    static constexpr int s_iMaxPoints = 4096;
    static constexpr int s_iMaxSlots = 16;
    // The points of the level axis that a set-up configures.
    static constexpr int s_iAxisPoints = 500;
    // The longest single acquisition, in samples of 12.5 ns.
    static constexpr qint64 s_lMaxSingleSamples = 24000000;

    // The first failing check is logged as an error and gives false.
    static bool checkStatConfig(CDeviceZrmZ& cDevice, const CDeviceZrmZ::StatConfig& cConfig);
    // Also takes an averaging count of 0 as 1.
    static bool checkTslConfig(CDeviceZrmZ& cDevice, CDeviceZrmZ::TslConfig& cConfig);

    // 3 CCDF (functions 0, 1 and any unknown one), 4 CDF (2), 5 PDF (3).
    static int statMode(int iFunction);

    // An acquisition of lSamples: the time of one acquisition (s) and how many
    // are averaged (1 when averaging stays off).
    struct Split
    {
        double dTime = 0.0;
        int iAverageCount = 1;
    };
    static Split sampleSplit(qint64 lSamples);

    // iPoints levels from dRefLevel over dRange; one point is the reference level.
    static QList<double> levelAxis(double dRefLevel, double dRange, int iPoints);

    // A delivered value in the mode: CCDF percent (0 when negative or not a
    // number), CDF its complement, PDF as it is.
    static double scaled(int iMode, double dValue);

    // iSlots slots with averages and peaks of 0.
    static void clearSlots(CDeviceZrmZ::TslData& cData, int iSlots);

private:
    CStatisticsRules() = delete;
};
