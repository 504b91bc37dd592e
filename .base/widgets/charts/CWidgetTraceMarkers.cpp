/*
 * Computes the reference marker and four delta markers on the shown scan and hands marker and gate
 * results to callers. computeMarkers places the reference first, by peak or by time, then derives
 * each delta from the reference or from another delta by fixed time, level crossing or next peak.
 * Times and sample indices convert through samplePosition and sampleTime, which both spread a scan
 * over ten divisions. Results and their valid flags live in tMarker, beside the settings, and the
 * getters only read them.
 */
#include "CWidgetTrace.h"

#include <cmath>

// Returns a fractional index: with 500 samples, a start of 0 and 1 ms per division, 3 ms gives
// 150. The result may lie outside the scan, so it goes through sampleIndex before it is used as an
// index.
double CWidgetTrace::samplePosition(double dTime, int n) const
{
    return n * (dTime - dTStart) / (10.0 * dTDiv);
}

// Inverse of samplePosition. Index n would be the end of the axis, so the last sample, n - 1, lies
// one step before it.
double CWidgetTrace::sampleTime(double dIndex, int n) const
{
    return dTStart + dIndex * (10.0 * dTDiv) / n;
}

namespace {

// The sample index of a position, or -1 (before the scan or no position) or
// n (at or after its end). Tested in double, before any truncation.
int sampleIndex(double p, int n)
{
    if (std::isnan(p) || p <= -1.0)
        return -1;
    if (p >= n)
        return n;
    return int(p);
}

} // namespace

// Folds both out-of-range results of sampleIndex into -1. An empty scan gives -1 too, since no
// index is below n = 0.
int CWidgetTrace::searchStart(double dStart, int n) const
{
    const int k = sampleIndex(samplePosition(dStart, n), n);
    return k < n ? k : -1;
}

void CWidgetTrace::computeMarkers()
{
    // Without data the earlier results and flags stay as they are; GetMarkerMeas makes the same
    // check before it reads them.
    if (!hasData())
        return;
    CSingleScan<CSample> cScan = shownScan();
    CDlgMarkers::CMarkerSettings &t = tMarker;
    t.bRefValid = false;
    if (t.bRefAutoPeak) {
        MkrToPeak(cScan);
    } else if (t.iRefTrace >= 0 && t.iRefTrace <= 2) {
        // The position is stored even for a disabled reference, but only an enabled one that lies
        // within the scan becomes valid.
        t.dRefPosTime = t.dRefTime;
        if (t.bRefEnabled)
            t.bRefValid = GetInterpolatedLevelFromTime(cScan, t.iRefTrace, t.dRefTime, t.dRefPosLevel) == 0;
    }

    // All flags must drop before the passes, because a set flag means "resolved in this run" and
    // lets other deltas build on it.
    std::fill(t.bDeltaValid, t.bDeltaValid + 4, false);
    // Four passes resolve any chain of relations; circles never resolve.
    for (int iPass = 0; iPass < 4; ++iPass) {
        // A delta whose base is not ready is retried in the next pass. If delta 0 refers to 1, 1
        // to 2, 2 to 3 and 3 to the reference, each pass resolves one of them and the fourth
        // completes delta 0.
        for (int i = 0; i < 4; ++i) {
            if (!t.bDeltaEnabled[i] || t.bDeltaValid[i])
                continue;
            // Zero names the reference and 1 to 4 name deltas 0 to 3, hence the r - 1 below.
            const int r = t.iDeltaRef[i];
            double dBaseTime;
            double dBaseLevel;
            if (r == 0 && t.bRefValid) {
                dBaseTime = t.dRefPosTime;
                dBaseLevel = t.dRefPosLevel;
            } else if (r >= 1 && r <= 4 && t.bDeltaValid[r - 1]) {
                dBaseTime = t.dDeltaPosTime[r - 1];
                dBaseLevel = t.dDeltaPosLevel[r - 1];
            } else {
                continue;
            }
            const int iTrace = t.iDeltaTrace[i];
            if (iTrace < 0 || iTrace > 2)
                continue;
            // The level setting is in dB and the samples are linear: -3 gives about half the base
            // level, -10 a tenth.
            const double dTarget = dBaseLevel * std::pow(10.0, t.dDeltaLevel[i] / 10.0);
            const bool bBackward =
                t.eDeltaMode[i] == CDlgMarkers::MRK_DELTA_LEVEL_BACK || t.eDeltaMode[i] == CDlgMarkers::MRK_NEXT_PEAK_BACK;
            const SearchDirection eDir = bBackward ? SEARCH_BACKWARD : SEARCH_FORWARD;
            // The exclusion time moves the start away from the base in the search direction, so
            // the search does not stop at the base itself.
            const double dStart = bBackward ? dBaseTime - t.dDeltaExclTime[i] : dBaseTime + t.dDeltaExclTime[i];
            bool bFound = false;
            switch (t.eDeltaMode[i]) {
            case CDlgMarkers::MRK_FIXED_TIME:
                t.dDeltaPosTime[i] = dBaseTime + t.dDeltaTime[i];
                bFound = true;
                break;
            case CDlgMarkers::MRK_DELTA_LEVEL_BACK:
            case CDlgMarkers::MRK_DELTA_LEVEL_FWD:
                bFound = SearchForLevel(cScan, iTrace, dTarget, dStart, eDir, &t.dDeltaPosTime[i]);
                break;
            case CDlgMarkers::MRK_NEXT_PEAK_BACK:
            case CDlgMarkers::MRK_NEXT_PEAK_FWD:
                bFound = SearchNextPeak(cScan, iTrace, dTarget, dStart, eDir, &t.dDeltaPosTime[i]);
                break;
            }
            // A found time still needs a level: a fixed time beyond the scan fails here and the
            // delta stays invalid.
            if (bFound)
                t.bDeltaValid[i] =
                    GetInterpolatedLevelFromTime(cScan, iTrace, t.dDeltaPosTime[i], t.dDeltaPosLevel[i]) == 0;
        }
    }
}

void CWidgetTrace::MkrToPeak(CSingleScan<CSample> &cScan)
{
    // Cleared first so that an empty scan cannot leave an older peak marked as valid.
    tMarker.bRefValid = false;
    if (cScan.isEmpty())
        return;
    double dLevel = 0.0;
    const int k = cScan.indexOfMax(tMarker.iRefTrace, &dLevel);
    tMarker.dRefPosTime = sampleTime(k, cScan.count());
    tMarker.dRefPosLevel = dLevel;
    tMarker.bRefValid = true;
}

// Returns 0 on success, -1 for an empty scan or a time before it, and 1 for a time after it.
// dLevel is written only on success. Position 250.25 takes three quarters of sample 250 and one
// quarter of sample 251.
int CWidgetTrace::GetInterpolatedLevelFromTime(CSingleScan<CSample> &cScan, int iTrace, double dTime,
                                               double &dLevel)
{
    const int n = cScan.count();
    if (n == 0)
        return -1;
    const double p = samplePosition(dTime, n);
    const int k = sampleIndex(p, n);
    if (k < 0)
        return -1;
    if (k >= n)
        return 1;
    // Between -1 and 0 the fraction is negative: extrapolated along samples 0 and 1.
    const double f = p - k;
    const double a = cScan.samples.at(k).valueFromIndex(iTrace);
    // The last sample has no right neighbour, so its own level is held to the end of the axis.
    const double b = k < n - 1 ? cScan.samples.at(k + 1).valueFromIndex(iTrace) : a;
    dLevel = b * f + (1.0 - f) * a;
    return 0;
}

bool CWidgetTrace::SearchForLevel(CSingleScan<CSample> &cScan, int iTrace, double dLevel, double dStart,
                                  CWidgetTrace::SearchDirection eDir, double *pdTime)
{
    const int n = cScan.count();
    const int k = searchStart(dStart, n);
    if (k < 0)
        return false;
    const double dStep = 10.0 * dTDiv / n;
    if (eDir == SEARCH_FORWARD) {
        const int j = cScan.findCrossingForward(iTrace, k, dLevel);
        if (j < 0)
            return false;
        // The crossing lies between samples j and j + 1. With levels 2 and 4 and a target of 2.5,
        // f is 0.75 and the time falls a quarter step after j.
        const double a = cScan.samples.at(j).valueFromIndex(iTrace);
        const double b = cScan.samples.at(j + 1).valueFromIndex(iTrace);
        const double f = (dLevel - b) / (a - b);
        *pdTime = dTStart + j * dStep + (1.0 - f) * dStep;
        return true;
    }
    if (eDir == SEARCH_BACKWARD) {
        const int j = cScan.findCrossingBackward(iTrace, k, dLevel);
        if (j < 0)
            return false;
        // Here j is the right-hand sample of the crossing. Levels 2 and 4 with a target of 2.5
        // give f = 0.25, so the time is three quarters of a step before j.
        const double a = cScan.samples.at(j - 1).valueFromIndex(iTrace);
        const double b = cScan.samples.at(j).valueFromIndex(iTrace);
        const double f = (dLevel - a) / (b - a);
        *pdTime = dTStart + j * dStep - (1.0 - f) * dStep;
        return true;
    }
    return false;
}

bool CWidgetTrace::SearchNextPeak(CSingleScan<CSample> &cScan, int iTrace, double dMinLevel, double dStart,
                                  CWidgetTrace::SearchDirection eDir, double *pdTime)
{
    const int n = cScan.count();
    const int k = searchStart(dStart, n);
    if (k < 0)
        return false;
    int iStep;
    int iEnd; // one past the last visited index
    if (eDir == SEARCH_FORWARD) {
        // The start sample only supplies the first running level, so at least one more sample is
        // needed in the search direction.
        if (k + 1 >= n)
            return false;
        iStep = 1;
        iEnd = n;
    } else if (eDir == SEARCH_BACKWARD) {
        if (k <= 0)
            return false;
        iStep = -1;
        iEnd = -1;
    } else {
        return false;
    }
    // Down the slope the search starts on, then up the next peak until the
    // trace drops below the minimum level; NaN fails every comparison.
    double dRunning = cScan.samples.at(k).valueFromIndex(iTrace);
    bool bFound = false;
    int iPeak = k;
    // For levels 9, 5, 3, 6, 8, 4 and a minimum of 2, the running level falls to 3, rises to 8 and
    // the peak is index 4. A later 9 would still replace it, because only a drop below the minimum
    // ends the peak. Samples below the minimum before the rise are skipped and do not lower the
    // running level.
    for (int j = k + iStep; j != iEnd; j += iStep) {
        const double v = cScan.samples.at(j).valueFromIndex(iTrace);
        if (!bFound && v < dMinLevel)
            continue;
        if (bFound && v < dMinLevel)
            break;
        if (!bFound && v < dRunning) {
            dRunning = v;
        } else if (v > dRunning) {
            dRunning = v;
            iPeak = j;
            bFound = true;
        }
    }
    if (!bFound)
        return false;
    *pdTime = sampleTime(iPeak, n);
    return true;
}

// The three arrays need room for four entries. Ratios are linear, so half the reference level
// gives 0.5. Time and ratio entries of an invalid delta are left unwritten, and the result is true
// even if no marker is valid.
bool CWidgetTrace::GetMarkerMeas(bool &bRefValid, double &dRefLevel, bool *pbValid, double *pdRatio,
                                 double *pdTime)
{
    if (!hasData())
        return false;
    // A NaN reference counts as non-zero.
    bRefValid = tMarker.bRefValid && tMarker.dRefPosLevel != 0.0;
    dRefLevel = tMarker.dRefPosLevel;
    for (int k = 0; k < 4; ++k) {
        pbValid[k] = tMarker.bDeltaValid[k] && bRefValid;
        if (pbValid[k]) {
            pdTime[k] = tMarker.dDeltaPosTime[k];
            pdRatio[k] = tMarker.dDeltaPosLevel[k] / tMarker.dRefPosLevel;
        }
    }
    return true;
}

// Pairs the average of trace 0 with the peak of trace 1, as the gated box in paintBoxes does. The
// outputs stay untouched when the gate is invalid.
bool CWidgetTrace::GetGateMeas(double &dAvg, double &dPeak)
{
    if (!bGateValid)
        return false;
    dAvg = dGateAvg[0];
    dPeak = dGatePeak[1];
    return true;
}

bool CWidgetTrace::GetOTAGateMeas(double &dAnt1, double &dAnt2, double &dAnt3)
{
    if (!bGateValid)
        return false;
    dAnt1 = dGateAvg[0];
    dAnt2 = dGateAvg[1];
    dAnt3 = dGateAvg[2];
    return true;
}

void CWidgetTrace::MkrSettingsChanged(CMarkerTypes::CMarkerSettings tSettings)
{
    // This replaces the computed positions and flags along with the settings, so the markers must
    // be recomputed before the repaint.
    tMarker = tSettings;
    computeMarkers();
    update();
}

void CWidgetTrace::ShowMkrDlg()
{
    // The cast gives both branches one common pointer type, which the conditional operator needs.
    QDialog *pDialog = bOTAMode ? static_cast<QDialog *>(pDlgOTAMarkers) : pDlgMarkers;
    pDialog->show();
    pDialog->raise();
}
