// The I/Q plot's computations: the column reduction, the automatic linear
// scale and the lookups of values by pixel row and by time.
#include "CWidgetIQTrace.h"

#include "PlotPixel.h"
#include "Tracer.h"

#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr double c_dPi = 3.14159265358979323846;
// Bounds the read buffer: 8192 records take 64 KiB for 8-byte I/Q pairs and 32 KiB for 4-byte
// values.
constexpr int c_iChunkRecords = 8192; // records read from a file at a time

// The values of one sample that a column takes in.
struct CSampleValues
{
    double dI;
    double dQ;
    double dMag;
    // Stays 0 outside the phase path and for magnitudes up to 1e-6, where atan2 would return only
    // noise.
    double dPhase;
    double dStep;
};

// Phase steps between consecutive samples, -pi..pi; the first step is 0.
class CPhaseStep
{
public:
    // Depends on the previous call, so samples must arrive in order and without gaps. The phase is
    // moved to 0..2 pi first, which keeps the difference within one turn and lets a single
    // correction wrap it.
    double next(double dPhase)
    {
        const double dTurn = dPhase < 0.0 ? dPhase + 2.0 * c_dPi : dPhase;
        double dStep = m_bFirst ? 0.0 : dTurn - m_dPrevious;
        m_bFirst = false;
        m_dPrevious = dTurn;
        // From 0.1 to -0.1 the turn goes from 0.1 to 6.183; the difference 6.083 exceeds pi and
        // becomes -0.2.
        if (dStep > c_dPi)
            dStep -= 2.0 * c_dPi;
        else if (dStep < -c_dPi)
            dStep += 2.0 * c_dPi;
        return dStep;
    }

private:
    double m_dPrevious = 0.0;
    bool m_bFirst = true;
};

// The first sample must set both ends of each range: widening a zeroed column would leave 0 as a
// false minimum or maximum. iCount and the marker bits are left to the caller.
void takeFirst(CWidgetIQTrace::CColumnData &cCol, const CSampleValues &cVal)
{
    cCol.dMinI = cCol.dMaxI = cVal.dI;
    cCol.dMinQ = cCol.dMaxQ = cVal.dQ;
    cCol.dMinMag = cCol.dMaxMag = cCol.dAvgMag = cVal.dMag;
    cCol.dMinPhase = cCol.dMaxPhase = cVal.dPhase;
    cCol.dMinStep = cCol.dMaxStep = cVal.dStep;
}

void widenIQ(CWidgetIQTrace::CColumnData &cCol, double dI, double dQ)
{
    cCol.dMinI = std::min(cCol.dMinI, dI);
    cCol.dMaxI = std::max(cCol.dMaxI, dI);
    cCol.dMinQ = std::min(cCol.dMinQ, dQ);
    cCol.dMaxQ = std::max(cCol.dMaxQ, dQ);
}

// iCount must still be the count before this sample, so callers increment it afterwards. With
// count 2, mean 3 and a new average of 6 the mean becomes (2 * 3 + 6) / 3 = 4.
void widenMag(CWidgetIQTrace::CColumnData &cCol, double dMin, double dMax, double dAvg)
{
    cCol.dMaxMag = std::max(cCol.dMaxMag, dMax);
    cCol.dMinMag = std::min(cCol.dMinMag, dMin);
    cCol.dAvgMag = (cCol.iCount * cCol.dAvgMag + dAvg) / (cCol.iCount + 1);
}

// Goes through an integer and memcpy, so neither the host's byte order nor the alignment of pBytes
// matters.
float littleEndianFloat(const char *pBytes)
{
    const quint32 uBits = qFromLittleEndian<quint32>(pBytes);
    float f;
    std::memcpy(&f, &uBits, sizeof f);
    return f;
}

} // namespace

double CWidgetIQTrace::freqRange() const
{
    return m_dFreqRange > 0.0 ? m_dFreqRange : m_dSampleRate * 0.5;
}

// A phase step of pi equals half the sample rate. At a rate of 10 MHz and a range of 2.5 MHz the
// factor is 2, so a step of pi/2 already reaches the edge of the scale; with the default range it
// is 1.
double CWidgetIQTrace::freqStepScale() const
{
    const double dRange = freqRange();
    return m_dSampleRate > 0.0 && dRange > 0.0 ? m_dSampleRate / dRange * 0.5 : 0.5;
}

// Settles the sample count first, because the reductions derive the column of each sample from it,
// then zeroes the columns and fills them. m_bNewData is cleared only at the end.
void CWidgetIQTrace::computeTrace()
{
    if (!m_bNewData)
        return;
    const int n = m_cData.size();

    // A temporary file takes precedence over the samples in memory. An I/Q record is two 4-byte
    // floats, other sources have one; the division drops an incomplete record at the end.
    if (m_cTempFile) {
        const qint64 lRecord = m_iSource == SRC_IQ ? 8 : 4;
        const long long lRecords = m_cTempFile->size() / lRecord;
        if (lRecords < 2) {
            Tracer::Debug(QStringLiteral("CWidgetIQTrace: No data in temporary file."));
            return;
        }
        if (!openTempFile()) {
            Tracer::Debug(QStringLiteral("CWidgetIQTrace: Cannot open temporary file."));
            return;
        }
        m_lSamples = lRecords;
    } else {
        m_lSamples = n;
    }

    zeroColumns();
    if (m_iSource == SRC_STAT && !m_cTempFile)
        reduceRecords();
    else if (!reduceSamples())
        return;

    // Forgetting the sizes makes hasChanged report true, so that the cached images are drawn again
    // from the new columns even when the widget kept its size.
    for (YSection &cBand : m_cSections) {
        cBand.iLastHeight = 0;
        cBand.iLastWidth = 0;
    }
    m_bNewData = false;
}

bool CWidgetIQTrace::openTempFile()
{
    // The plot only reads the file; QFile's open is the public one.
    QFile &cFile = *m_cTempFile;
    if (!cFile.isOpen() && !cFile.open(QIODevice::ReadOnly))
        return false;
    // A file left open by a pass that was cut short still stands where reading stopped, so every
    // pass rewinds.
    return cFile.seek(0);
}

// From 1024 records on they are spread evenly over the columns: of 2048 records, 2 and 3 share
// column 1. Below that each record has its own column and the rest stay empty.
void CWidgetIQTrace::reduceRecords()
{
    const int iRecords = m_cStatData.size();
    // Replaces the count from computeTrace, which was that of m_cData and not of the records.
    m_lSamples = iRecords;
    const bool bSpread = iRecords >= s_iColumns;
    for (int k = 0; k < iRecords; ++k) {
        const CStatData &cRec = m_cStatData[k];
        // The product is formed in 64 bits, as k * 1024 exceeds an int from k = 2097152 on.
        CColumnData &cCol = m_cColumns[bSpread ? static_cast<int>(qint64(k) * s_iColumns / iRecords) : k];
        if (cCol.iCount == 0) {
            cCol.dMinI = cRec.dMinI;
            cCol.dMinQ = cRec.dMinQ;
            cCol.dMaxI = cRec.dMaxI;
            cCol.dMaxQ = cRec.dMaxQ;
            cCol.dMinMag = cRec.dMin;
            cCol.dMaxMag = cRec.dMax;
            cCol.dAvgMag = cRec.dAvg;
        } else {
            cCol.dMinI = std::min(cCol.dMinI, cRec.dMinI);
            cCol.dMinQ = std::min(cCol.dMinQ, cRec.dMinQ);
            cCol.dMaxI = std::max(cCol.dMaxI, cRec.dMaxI);
            cCol.dMaxQ = std::max(cCol.dMaxQ, cRec.dMaxQ);
            // Each record has the same weight in the mean, however many samples it stands for.
            widenMag(cCol, cRec.dMin, cRec.dMax, cRec.dAvg);
        }
        ++cCol.iCount;
    }
    m_bSinglePoints = !bSpread;
}

bool CWidgetIQTrace::reduceSamples()
{
    const long long L = m_lSamples;
    // Fewer samples than columns: one column each, drawn as exact points.
    const bool bSpread = L >= s_iColumns;
    const bool bIQ = m_iSource == SRC_IQ;
    // The mode decides what the columns hold: for DSP_PDW they carry means instead of envelopes,
    // with no magnitude or phase.
    const bool bPdw = m_eDspMode == DSP_PDW;
    const bool bPhase = bIQ && !bPdw;
    const int iMarkers = m_cMarkers.size();
    // Lives for the whole pass, so that steps across column and chunk borders are counted as well.
    CPhaseStep cPhaseStep;

    // Puts one sample into its column; both loops below call it with s rising by one from 0, as
    // the phase steps require.
    auto take = [&](long long s, double dI, double dQ, double dLevel) {
        CSampleValues cVal{dI, dQ, 0.0, 0.0, 0.0};
        if (bPhase) {
            cVal.dMag = std::sqrt(dI * dI + dQ * dQ);
            cVal.dPhase = cVal.dMag > 1e-6 ? std::atan2(dQ, dI) : 0.0;
            cVal.dStep = cPhaseStep.next(cVal.dPhase);
        } else if (m_iSource == SRC_AM) {
            cVal.dMag = dLevel;
        }
        // With L = 4096, samples 0 to 3 fall into column 0 and sample 4095 into 1023. As s stays
        // below L, the index stays below 1024.
        CColumnData &cCol = m_cColumns[bSpread ? static_cast<int>(s * s_iColumns / L) : static_cast<int>(s)];
        if (cCol.iCount == 0) {
            takeFirst(cCol, cVal);
        } else if (bPhase) {
            widenIQ(cCol, cVal.dI, cVal.dQ);
            widenMag(cCol, cVal.dMag, cVal.dMag, cVal.dMag);
            // Compares absolute values but keeps the sign: phases 0.5, -2 and 1 leave -2 as the
            // maximum and 0.5 as the minimum.
            if (std::fabs(cVal.dPhase) > std::fabs(cCol.dMaxPhase))
                cCol.dMaxPhase = cVal.dPhase;
            if (std::fabs(cCol.dMinPhase) > std::fabs(cVal.dPhase))
                cCol.dMinPhase = cVal.dPhase;
            cCol.dMaxStep = std::max(cCol.dMaxStep, cVal.dStep);
            cCol.dMinStep = std::min(cCol.dMinStep, cVal.dStep);
        } else if (bIQ) {
            // Pulse descriptors: the column's mean I and Q; the minimum keeps the first sample.
            cCol.dMaxI = (cCol.iCount * cCol.dMaxI + dI) / (cCol.iCount + 1);
            cCol.dMaxQ = (cCol.iCount * cCol.dMaxQ + dQ) / (cCol.iCount + 1);
        } else {
            cCol.dMaxI = std::max(cCol.dMaxI, dI);
            cCol.dMinI = std::min(cCol.dMinI, dI);
            if (m_iSource == SRC_AM)
                widenMag(cCol, dLevel, dLevel, dLevel);
        }
        // There may be fewer markers than samples. Bytes 0x01 and 0x03 in one column leave bit 1
        // in both masks, which shows that it changed there, while bit 0 is only in ucMkrSet.
        if (s < iMarkers) {
            const unsigned char ucByte = m_cMarkers[static_cast<int>(s)];
            cCol.ucMkrSet |= ucByte;
            cCol.ucMkrClear |= static_cast<unsigned char>(~ucByte);
        }
        ++cCol.iCount;
    };

    if (!m_cTempFile) {
        const complex *pData = m_cData.constData();
        for (long long s = 0; s < L; ++s)
            take(s, pData[s].re, pData[s].im, 0.0);
    } else {
        const int iRecord = bIQ ? 8 : 4;
        std::vector<char> cBuffer(static_cast<size_t>(c_iChunkRecords) * iRecord);
        for (long long s = 0; s < L;) {
            const qint64 lWanted = std::min<long long>(c_iChunkRecords, L - s) * iRecord;
            const qint64 lGot = m_cTempFile->read(cBuffer.data(), lWanted);
            // A failed read returns -1 and counts as no records; a partial record is not taken.
            const long long lComplete = lGot > 0 ? lGot / iRecord : 0;
            for (long long r = 0; r < lComplete; ++r, ++s) {
                const char *pRecord = cBuffer.data() + r * iRecord;
                if (bIQ) // Q, then I
                    take(s, littleEndianFloat(pRecord + 4), littleEndianFloat(pRecord), 0.0);
                else
                    take(s, 0.0, 0.0, littleEndianFloat(pRecord));
            }
            if (lGot < lWanted)
                return false; // cut short: left open, tried again at the next call
        }
        m_cTempFile->close();
    }
    m_bSinglePoints = !bSpread;
    return true;
}

// Works on the stored samples or records and not on the columns, so it does not need computeTrace
// to have run. Only the voltage, power and series modes change the scale.
void CWidgetIQTrace::autoScale()
{
    if (!m_bLinMagAutoY)
        return;

    // Starting at 1.0 keeps the top above 1, so the logarithm in divisions is not negative and
    // truncating it gives the true decade.
    double dPeak = 1.0;
    if (m_iSource == SRC_STAT) {
        // The records hold magnitudes; their square is the power.
        for (const CStatData &cRec : m_cStatData)
            dPeak = std::max(dPeak, cRec.dMax * cRec.dMax);
    } else {
        for (const complex &c : m_cData)
            dPeak = std::max(dPeak, c.re * c.re + c.im * c.im);
    }

    // Divisions of a top value 1.0..9.9 times a power of ten: 10 plus its
    // tenths. In double throughout: the top of very large samples is beyond
    // an int; one that is not finite gets 10.
    auto divisions = [](double dTop) {
        if (!std::isfinite(dTop))
            return 10;
        // A top of 25 has mantissa 2.5 and gives 10 + 5 = 15 divisions.
        const double dMant = dTop / std::pow(10.0, std::trunc(std::log10(dTop)));
        return 10 + static_cast<int>((dMant - std::trunc(dMant)) * 10.0 + 0.5);
    };

    switch (m_eDspMode) {
    case DSP_VOLTAGE:
    case DSP_VOLTAGE_AVG: {
        // Rounds up to tenths with at least 0.1 of headroom: a peak power of 4 is a voltage of 2,
        // so k = 21, the top is 2.1 and there are 11 divisions.
        const double k = std::ceil(std::sqrt(dPeak) * 10.0 + 1.0);
        m_dLinMagMin = 0.0;
        m_dLinMagMax = k * 0.1;
        m_iLinMagDivs = divisions(k * 0.1);
        break;
    }
    case DSP_POWER:
    case DSP_POWER_AVG: {
        const double k = std::ceil(dPeak * 10.0 + 1.0);
        const double w = k * 0.1;
        m_dLinMagMin = 0.0;
        m_iLinMagDivs = divisions(w);
        m_dLinMagMax = std::sqrt(w); // the power scale squares it
        break;
    }
    case DSP_SERIES: {
        double dLo = 0.0;
        double dHi = 0.0;
        if (m_iSource == SRC_STAT) {
            if (m_cStatData.isEmpty()) {
                dHi = 1.0;
            } else {
                dLo = m_cStatData.first().dMin;
                dHi = m_cStatData.first().dMax;
                for (const CStatData &cRec : m_cStatData) {
                    dLo = std::min(dLo, cRec.dMin);
                    dHi = std::max(dHi, cRec.dMax);
                }
            }
        } else if (!m_cData.isEmpty()) {
            dLo = dHi = m_cData.first().re;
            for (const complex &c : m_cData) {
                dLo = std::min(dLo, c.re);
                dHi = std::max(dHi, c.re);
            }
        }
        // A constant series would have no span. A constant 5 gets 2.5 to 5, a constant -3 gets -3
        // to 6; zeros stay without span and are caught by the fallback to 1.
        if (nearlyEqual(dLo, dHi)) {
            if (dHi > 0.0) {
                dLo = dHi / 2.0;
            } else {
                dLo = dHi;
                dHi = -2.0 * dHi;
            }
        }
        double dSpan = RoundUp125(dHi - dLo);
        if (!(dSpan > 0.0))
            dSpan = 1.0;
        double dStep = dSpan / 10.0;
        double dTop = std::ceil(dHi / dStep) * dStep;
        // Rounding the top up to a whole step can lift the bottom above the smallest value. With a
        // span of 10, dHi 10.3 and dLo 0.4 the top is 11 and the bottom 1, so a larger span is
        // taken.
        if (dTop - dSpan > dLo) {
            dSpan = RoundUp125(dSpan * 1.1);
            dStep = dSpan / 10.0;
            dTop = std::ceil(dHi / dStep) * dStep;
        }
        m_dLinMagMax = dTop;
        m_dLinMagMin = dTop - dSpan;
        m_iLinMagDivs = 10;
        break;
    }
    default:
        break;
    }
}

double CWidgetIQTrace::getY(int iY, int iGrid, int iSection) const
{
    if (iSection < 0 || iSection >= m_cSections.size() || !m_cSections[iSection].hasScale())
        return 0.0;
    // The fraction of the band's scale at the row, the inverse of scaleY also
    // for a scale top other than 1, so that values agree with the grid's.
    const YSection &cBand = m_cSections[iSection];
    // For a dYMax of 1 this reduces to cBand.getY(iY).
    const double v = cBand.dYMax - (cBand.dYMax - cBand.getY(iY)) * cBand.dYMax;
    switch (iGrid) {
    case GRID_IQ:
        return 2.0 * v - 1.0;
    case GRID_MARKERS:
        return 4.0 * v;
    case GRID_LOG:
        // The reference level lies at m_iYLines / 10 of the scale. With 10 lines and 10 dB per
        // division, v = 0.8 reads 20 dB below the reference.
        return (v - m_iYLines / 10.0) * 10.0 * m_dYDivLog + m_dYRefLog;
    case GRID_PHASE:
        return (2.0 * v - 1.0) * c_dPi;
    case GRID_LINEAR:
        // m_dLinMagMax is a magnitude in the power modes too; autoScale stores the root of the
        // power top to match this square.
        if (m_eDspMode == DSP_POWER || m_eDspMode == DSP_POWER_AVG)
            return v * m_dLinMagMax * m_dLinMagMax;
        return v * m_dLinMagMax;
    case GRID_FREQ:
        return (2.0 * v - 1.0) * freqRange();
    case GRID_SERIES:
        return m_dLinMagMin + v * (m_dLinMagMax - m_dLinMagMin);
    default:
        return v;
    }
}

// The cursor moves and mouseZoomSet is emitted in any case; mouseCsrData follows only when the
// time leads to a sample in memory.
void CWidgetIQTrace::setZoomCsrTime(double dTime, bool bUpdateLen)
{
    m_dZoomCsrTime = dTime;
    update();
    emit mouseZoomSet(dTime);

    const int n = m_cData.size();
    if (n == 0)
        return;
    if (bUpdateLen)
        m_lSamples = n;
    const long long L = m_lSamples;
    const double r = m_dSampleRate;
    if (L < 1 || m_dAbsStopTime - m_dAbsStartTime <= 0.0 || std::fabs(r) <= 1e-12 || m_cSections.isEmpty())
        return;

    const double dOnGrid = std::trunc(dTime * r + 0.5) / r;
    // Absolute sample numbers count from 1: sample 1 lies at time 0.
    const double dFirst = (m_lAbsStartSample - 1) / r;
    double dIndex;
    if (L < s_iColumns) {
        dIndex = std::trunc((dOnGrid - dFirst) / (1.0 / r) + 0.5);
    } else {
        // With 1024 samples or more the cursor snaps to a column, not to a single sample. For L =
        // 4096 at 1000 Hz, 2 s after the start is column 500 and thus index 2000.
        const double dColumn = std::trunc((dOnGrid - dFirst) / ((L - 1) / r / s_iColumns) + 0.5);
        dIndex = L == s_iColumns ? dColumn : std::trunc(L * dColumn / s_iColumns);
    }
    // Tested as a double before the cast, in a form that also rejects NaN.
    if (!(dIndex >= 0.0 && dIndex < n))
        return;
    const int i = static_cast<int>(dIndex);

    const complex x = m_cData[i];
    double dFreq = 0.0;
    if (i >= 1 && std::hypot(x.re, x.im) > 1e-6) {
        const complex &xPrev = m_cData[i - 1];
        double d = std::atan2(x.im, x.re) - std::atan2(xPrev.im, xPrev.re);
        if (d > c_dPi)
            d -= 2.0 * c_dPi;
        else if (d < -c_dPi)
            d += 2.0 * c_dPi;
        // Maps the step to the 0..1 scale of the frequency band, limited to its edges: with the
        // default range, pi/2 gives 0.75, half of the positive range.
        const double u = std::clamp((freqStepScale() * d / c_dPi + 1.0) * 0.5, 0.0, 1.0);
        // Taking the value back from the pixel row makes the reported frequency agree with what
        // getY gives for that row, at the resolution of a pixel; without a usable scale it is 0.
        dFreq = getY(m_cSections[0].scaleY(u), GRID_FREQ, 0);
    }
    emit mouseCsrData(m_lAbsStartSample + i, x, dFreq);
}

double CWidgetIQTrace::getDataAtTime(double dTime) const
{
    const int n = m_cData.size();
    if (n == 0 || dTime < m_dAbsStartTime || dTime > m_dAbsStopTime || m_dAbsStopTime <= m_dAbsStartTime)
        return 0.0;
    // The view's start is sample 0 and its stop sample n - 1. With 5 samples over 0 to 4 s, 1.25 s
    // gives p = 1.25: a quarter of the way from sample 1 to sample 2.
    const double p = (dTime - m_dAbsStartTime) * (n - 1) / (m_dAbsStopTime - m_dAbsStartTime);
    const int i = std::min(static_cast<int>(p), n - 1);
    auto magnitude = [this](int k) { return std::hypot(m_cData[k].re, m_cData[k].im); };
    // On a sample, within a relative 1e-12, or at the last one there is nothing to interpolate;
    // this also keeps i + 1 inside the data below.
    if (std::fabs(i - p) * 1e12 <= std::min(std::fabs(double(i)), std::fabs(p)) || i + 1 >= n)
        return magnitude(i);
    return magnitude(i) + (p - std::floor(p)) * (magnitude(i + 1) - magnitude(i));
}
