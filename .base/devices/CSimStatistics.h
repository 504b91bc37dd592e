#pragma once

#include "CDeviceZrmZ.h"

class QtNoiseGen;

// The amplitude statistics and the time slots of the simulated sensor.
class CSimStatistics
{
public:
    // The level axis and the signal of a statistics simulation.
    struct Axis
    {
        double dRefLevel = 0.0; // dBm
        double dRange = 0.0;    // dB
        int iPoints = 0;
    };
    // Fills the curve of the mode (CCDF or CDF in percent, PDF per mW) from
    // lSamples envelope powers of two pink Gaussian noise sources times dGain.
    // With no sample on or below the axis the curve is 0; with no samples the
    // average power is 0.
    static void drawStatistics(QtNoiseGen& cNoiseI, QtNoiseGen& cNoiseQ, const Axis& cAxis, qint64 lSamples,
                               double dGain, int iMode, CDeviceZrmZ::StatData& cData);

    // 16 slots averaged over 64 x iAverageCount rounds of pink noise of
    // alternating sign, with carriers in slots 2, 3 and 4 (white noise from
    // apWhite around 10 mW, 1 mW and 10 nW times dGain); the peaks are the
    // largest round.
    static void drawTimeslot(QtNoiseGen& cPink, QtNoiseGen* const apWhite[3], int iAverageCount, double dGain,
                             CDeviceZrmZ::TslData& cData);

private:
    CSimStatistics() = delete;
};
