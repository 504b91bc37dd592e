#pragma once

#include "CDeviceZrmZ.h"

#include <QtGlobal>

class QtNoiseGen;

// The trace of the simulated sensor: one pulse with a raised-cosine rise, a
// droop, a raised-cosine fall and ringing after the rise, drawn with pink noise
// over the averaged scans, and the analysis of the averaged pulse.
class CSimTrace
{
public:
    // The pulse in points, each truncated toward zero: start o (the trigger),
    // rise r, droop d, fall f and ringing q. All 0 (no pulse) when the trace
    // time is 0 or less, before any set-up.
    struct Geometry
    {
        qint64 o = 0;
        qint64 r = 0;
        qint64 d = 0;
        qint64 f = 0;
        qint64 q = 0;
    };
    static Geometry geometry(int iPoints, double dTraceTime, double dOffsetTime);

    // The normalised shape v(i) for i = 0 ... iPoints - 1.
    static void shape(const Geometry& cGeometry, int iPoints, double* pdShape);

    // Draws iScans scans of pdShape * dAmplitude with noise into the record:
    // the last scan's samples in adRandom, their mean in adAvg and their
    // maximum in adPeak.
    static void draw(QtNoiseGen& cNoise, const double* pdShape, int iPoints, int iScans, double dAmplitude,
                     CDeviceZrmZ::TrcData& cData);

    // The pulse results from the crossings of adAvg at the duration, low and
    // high reference levels (in W); a result whose crossing is missing is NaN.
    struct Levels
    {
        double dDuration = 0.0;
        double dLow = 0.0;
        double dHigh = 0.0;
    };
    static void analyse(const Geometry& cGeometry, int iPoints, double dTraceTime, double dOffsetTime,
                        const Levels& cLevels, CDeviceZrmZ::TrcData& cData);

private:
    CSimTrace() = delete;
};
