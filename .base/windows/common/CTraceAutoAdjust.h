#pragma once

#include "CDeviceZrmZ.h"
#include "CPrecisionTimer.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CDeviceVisa;

// The suggestion of an automatic trace adjustment: levels in dBm in the frame
// of the measured values (the level offset included), times in s.
struct TraceAutoSetConfig
{
    double dLevelMin = 0.0;    // bottom of the level axis
    double dLevelMax = 0.0;    // top of the level axis
    double dTrigLevel = 0.0;   // trigger level
    double dTraceTime = 0.0;   // trace length (ten divisions)
    double dDropoutTime = 0.0; // trigger dropout time
};

// The texts in which the workers' adjustments differ.
struct TraceAdjustTexts
{
    const char* pszContext;       // translation context of the start line
    const char* pszStart;         // first log line, translated
    const char* pszSetupFailed;   // level search: refused set-up (error level)
    const char* pszMeasureFailed; // level search: failed measurement (error level)
    const char* pszScanSetupFailed; // period search: the error text of a refused set-up
};

// The automatic adjustment of a trace measurement: free-running probe
// traces find the level range (traces of 100 points from 0.2 s down by
// decades), the signal's period (Hann-windowed FFT of 512 points, halving the
// trace time until two passes agree within 5 %) and, from a final trace of
// two periods, the trigger level and dropout time.
//
// run() returns 0 failure, 1 stable period, 2 no stable period (a substitute
// of 1 to 100 kHz), 3 CW, 4 noise; the record is filled for 1 and 2, its
// dropout time set to 0 at the start. The probes watch flags of their own, so
// nothing cuts them short. A refused set-up in the period search or the final
// trace is handed to fReportError with its text after the device logged its own.
//
// The analysed arrays: the peak trace for maxima, spectrum and dropout, the
// average trace for minima; of a three-antenna trace both are the first
// antenna switched on.
class CTraceAutoAdjust
{
public:
    typedef std::function<void(const QString& sText)> ErrorReport;

    CTraceAutoAdjust(CDeviceVisa& cDevice, const TraceAdjustTexts& cTexts, ErrorReport fReportError);
    ~CTraceAutoAdjust();

    int run(const CDeviceZrmZ::TrcConfig& cStored, TraceAutoSetConfig& cResult);

    // The steps, on arrays of powers in W.
    static double dBm(double dPower);
    struct Levels
    {
        double dMax = 0.0; // dBm of the largest absolute value
        double dMin = 0.0; // dBm of the smallest absolute value
        double dAv = 0.0;  // dBm of the mean absolute value
    };
    // False for no points.
    static bool levels(const double* pdValues, int iCount, Levels& cLevels);
    // The magnitudes of the FFT of the Hann-windowed values; iCount a power of two.
    static std::vector<double> spectrum(const double* pdValues, int iCount);
    // The largest magnitude from bin 3 on, below half the bins; the lowest bin of a tie.
    static int peakBin(const std::vector<double>& adMagnitudes);
    // The first run of bins from 4 on above 95 % of the peak: its start, its
    // end (the first bin not above, or the start when none comes below half
    // the bins) and the position between them; start and end -1 and the
    // peak bin as position when no bin is above.
    struct FirstMaximum
    {
        int iStart = -1;
        int iEnd = -1;
        double dPosition = 0.0;
    };
    static FirstMaximum firstMaximum(const std::vector<double>& adMagnitudes, int iPeak);
    // Halfway between the top and the bottom (at least -20 dBm, then
    // offset), cut toward zero after adding 0.5; at least the sensor's lowest.
    static double triggerLevel(double dMax, double dMin, double dOffset, double dLowestTrigger);
    // Whole tens of dB below dMin - 20 and above dMax + 3.
    static void displayRange(double dMax, double dMin, double& dLower, double& dUpper);
    // The longest run of points strictly below the threshold that a point at
    // or above it ended; a run still open at the end counts only when none ended.
    static int longestRunBelow(const double* pdValues, int iCount, double dThreshold);
    // The arrays analysed for the maxima and for the minima.
    static void analysedArrays(const CDeviceZrmZ::TrcConfig& cConfig, const CDeviceZrmZ::TrcData& cData,
                               const double*& pdPeak, const double*& pdMinima);

private:
    // A probe acquisition: the set-up of iPoints over dTime, then the
    // measurement, which gives the device's code.
    bool setupProbe(double dTime, int iPoints);
    int measureProbe(int iPoints);
    // The top of the analysed peak array and the bottom of the minima of a
    // full probe trace, logged; the peak array.
    const double* extremes(double& dMax, double& dMin);
    // Each gives a result code, or -1 to go on.
    int levelSearch(double& dTime, Levels& cLevels);
    int periodSearch(double dLevelTime, double& dFrequency, bool& bStable);
    int finalAnalysis(double dFrequency, bool bStable, TraceAutoSetConfig& cResult);

    CDeviceVisa& m_cDevice;
    const TraceAdjustTexts m_cTexts;
    ErrorReport m_fReportError;
    CDeviceZrmZ::TrcConfig m_cProbe;
    std::unique_ptr<CDeviceZrmZ::TrcData> m_pData;
    CPrecisionTimer m_cTimer;
    std::atomic<bool> m_bNoStop{false};
    std::atomic<bool> m_bNoReconfigure{false};
    double m_dOffset = 0.0;
};
