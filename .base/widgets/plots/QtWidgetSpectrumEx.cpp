/*
 * Turns I/Q blocks into averaged dB spectra, keeps them in a history, and derives from it either a
 * mean curve or a waterfall image. addData appends one row per block; data and mode changes set
 * m_bRecompute and request a repaint, and the derived result is built later, by processNewData or
 * by the painting, which then clears the flag. The FFT length, the window coefficients and the
 * rows of the history belong together, so changing the length drops the history. Colours come from
 * a table that must be rebuilt whenever the colour map changes.
 */
#include "QtWidgetSpectrumEx.h"

#include "CFFT.h"
#include "ColorStops.h"
#include "Tracer.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// One row per colour map, in the order of the numbers passed to selectColorMap. getColor spreads
// the level indexes -100 to 0 over positions 0 to 4, one for each stop.
const ColorStops c_cMaps[4] = {
    {qRgb(0, 0, 64), qRgb(0, 0, 144), qRgb(192, 0, 0), qRgb(208, 80, 0), qRgb(255, 255, 0)},
    {qRgb(240, 240, 240), qRgb(160, 160, 160), qRgb(96, 96, 96), qRgb(32, 32, 32), qRgb(16, 16, 16)},
    {qRgb(0, 0, 0), qRgb(16, 64, 16), qRgb(21, 96, 21), qRgb(32, 128, 32), qRgb(48, 192, 48)},
    {qRgb(0, 0, 0), qRgb(160, 160, 240), qRgb(112, 112, 192), qRgb(48, 48, 96), qRgb(16, 16, 64)},
};

} // namespace

QtWidgetSpectrumEx::QtWidgetSpectrumEx(QWidget *pParent, Qt::WindowFlags eFlags)
    : CPointerPlot(pParent, eFlags),
      m_iFFTLength(256),
      m_iBufferLength(500),
      m_eMode(SMODE_SPECTRUM),
      m_bLegend(true),
      m_bRecompute(true),
      m_cWinCoeff(256),
      m_iGridDivisions(10),
      m_dLevelRange(100.0),
      m_dMaxLevel(0.0),
      m_dClockFreq(1.0),
      m_dMarkedRange(0.0),
      m_bUserScaling(false),
      m_dUserCenter(0.0),
      m_dUserHalfSpan(1.0),
      m_pMenu(nullptr),
      m_iColorMap(0),
      m_bShowReading(false)
{
    // The coefficient count must equal m_iFFTLength, since addData hands this buffer to the window
    // function together with that length.
    CFFT::GetWindowCoeff(m_cWinCoeff.data(), 256, CFFT::WIN_BLACKMAN_HARRIS);
    m_iTopMargin = m_iBottomMargin = m_iLeftMargin = m_iRightMargin = 6;
    // Needed before the first waterfall, which stays a plain fill while the table has fewer than
    // 101 entries.
    createColorTable();

    m_pMenu = new QMenu(this);
    // The string based connect finds its target by name at run time, so the col_ methods must
    // remain declared as slots.
    connect(m_pMenu->addAction(tr("Rainbow")), SIGNAL(triggered()), this, SLOT(col_rainbow()));
    connect(m_pMenu->addAction(tr("Black/White")), SIGNAL(triggered()), this, SLOT(col_blackwhite()));
    connect(m_pMenu->addAction(tr("Green")), SIGNAL(triggered()), this, SLOT(col_green()));
    connect(m_pMenu->addAction(tr("Noise (Blue)")), SIGNAL(triggered()), this, SLOT(col_noise()));
}

QtWidgetSpectrumEx::~QtWidgetSpectrumEx() = default;

// The two modes derive different results from the history, so switching makes the current one
// stale.
void QtWidgetSpectrumEx::setViewMode(QtWidgetSpectrumEx::eSMODE eMode)
{
    m_eMode = eMode;
    m_bRecompute = true;
    update();
}

void QtWidgetSpectrumEx::setClockFreq(double dFreq)
{
    m_dClockFreq = dFreq;
}

void QtWidgetSpectrumEx::setLevRange(double dRange)
{
    m_dLevelRange = dRange;
}

void QtWidgetSpectrumEx::setMaxLevel(double dLevel)
{
    m_dMaxLevel = dLevel;
}

void QtWidgetSpectrumEx::setMarkedFreqRange(double dHalfWidth)
{
    m_dMarkedRange = dHalfWidth;
}

void QtWidgetSpectrumEx::SetCenterText(QString const &sText)
{
    m_sCenterText = sText;
    update();
}

void QtWidgetSpectrumEx::SetInfoText(QStringList const &pszLines)
{
    m_pszInfoText = pszLines;
}

// Drops the measured data and the reference curves without a repaint. Through clear() this also
// happens when the buffer length or FFT length changes, so references must be set again
// afterwards.
void QtWidgetSpectrumEx::clearData()
{
    m_cSpectrum.clear();
    m_cHistory.clear();
    for (QList<double> &cCurve : m_cRefCurves)
        cCurve.clear();
}

void QtWidgetSpectrumEx::clear()
{
    clearData();
    m_bRecompute = true;
    update();
}

void QtWidgetSpectrumEx::setBufferLength(int iLength)
{
    if (iLength < 50 || iLength > 2000)
        return;
    m_iBufferLength = iLength;
    clear();
}

void QtWidgetSpectrumEx::setUserScaling(bool bEnable, double dCenter, double dHalfSpan)
{
    m_bUserScaling = bEnable;
    if (bEnable) {
        m_dUserCenter = dCenter;
        m_dUserHalfSpan = dHalfSpan;
    }
}

void QtWidgetSpectrumEx::setEnableLegend(bool bEnable)
{
    m_bLegend = bEnable;
}

void QtWidgetSpectrumEx::setShowReading(bool bShow)
{
    m_bShowReading = bShow;
}

// Stores the curve in dB, so amplitude 1 becomes 0 dB and 0.1 becomes -20 dB. The 1e-32 keeps a
// zero finite at -640 dB. No recompute is needed because the curves are drawn straight from these
// lists.
void QtWidgetSpectrumEx::setRefCurve(QVector<double> const &cValues, int iIndex)
{
    if (iIndex < 1 || iIndex > 4)
        return;
    QList<double> &cCurve = m_cRefCurves[iIndex - 1];
    cCurve.clear();
    cCurve.reserve(cValues.size());
    for (double d : cValues)
        cCurve.append(20.0 * std::log10(std::fabs(d) + 1e-32));
    update();
}

void QtWidgetSpectrumEx::setFFTLength(int iLength)
{
    iLength = std::clamp(iLength, 16, 8192);
    int iPower = 16;
    // Doubles from 16 until the request fits, so 300 becomes 512. The clamp to 8192, itself a
    // power of two, bounds the loop.
    while (iPower < iLength)
        iPower <<= 1;
    // An unchanged length returns before clear(), which keeps the collected data.
    if (iPower == m_iFFTLength)
        return;
    // The stored rows have the old number of bins and could not be averaged with new ones, so they
    // go first.
    clear();
    m_iFFTLength = iPower;
    // The buffer must have its new size before the coefficients are written through the raw
    // pointer.
    m_cWinCoeff.assign(static_cast<size_t>(iPower), 0.0);
    CFFT::GetWindowCoeff(m_cWinCoeff.data(), static_cast<unsigned int>(iPower), CFFT::WIN_BLACKMAN_HARRIS);
}

// Splits the block into segments that overlap by half, windows and transforms each, and averages
// their magnitudes into one history row. With 256 points, a block of 1024 samples gives 7
// segments, at offsets 0, 128 and so on up to 768.
void QtWidgetSpectrumEx::addData(QVector<complex> cBlock)
{
    if (cBlock.size() > s_iMaxBlockLength) {
        Tracer::Debug("Data block length exceeds max. permissible length in FFT view (4 MSa).");
        return;
    }
    const int n = m_iFFTLength;
    const unsigned int un = static_cast<unsigned int>(n);
    std::vector<double> cSum(static_cast<size_t>(n), 0.0);
    std::vector<complex> cSegment(static_cast<size_t>(n));
    std::vector<complex> cSpectrum(static_cast<size_t>(n));
    int iSegments = 0;
    // Samples left over after the last full segment are not used.
    for (int iOffset = 0; iOffset + n <= cBlock.size(); iOffset += n / 2) {
        // Works on a copy, because windowing changes the segment while its second half is needed
        // again, unwindowed, by the next one.
        std::copy(cBlock.constBegin() + iOffset, cBlock.constBegin() + iOffset + n, cSegment.begin());
        if (!CFFT::Window(cSegment.data(), un, m_cWinCoeff.data())) {
            Tracer::Error(tr("CFFT::Window() failed."));
            // Leaving here keeps the history as it was, since the row is appended only after every
            // segment succeeded.
            return;
        }
        if (!CFFT::ForwardShifted(cSegment.data(), cSpectrum.data(), un)) {
            Tracer::Error(tr("CFFT::ForwardShifted() failed."));
            return;
        }
        for (int k = 0; k < n; ++k) {
            const complex &c = cSpectrum[static_cast<size_t>(k)];
            // Sums linear magnitudes, not dB; dividing by n makes the level independent of the FFT
            // length for a steady tone.
            cSum[static_cast<size_t>(k)] += std::sqrt(c.re * c.re + c.im * c.im) / n;
        }
        ++iSegments;
    }

    QList<double> cLevels;
    cLevels.reserve(n);
    for (double dSum : cSum) {
        // A block shorter than one segment leaves the count at 0; the test avoids the division,
        // and the sums of 0 become -320 dB through the 1e-16 below.
        const double dMean = iSegments > 0 ? dSum / iSegments : dSum;
        cLevels.append(20.0 * std::log10(dMean + 1e-16));
    }
    while (m_cHistory.size() > m_iBufferLength)
        m_cHistory.removeFirst();
    m_cHistory.append(cLevels);
    m_bRecompute = true;
    update();
}

// Takes ready levels in dB. They stay visible only while the history is empty, because
// computeSpectrum otherwise replaces them with the mean.
void QtWidgetSpectrumEx::setSpectrumData(QVector<double> const &cSpectrum)
{
    m_cSpectrum = QList<double>(cSpectrum.constBegin(), cSpectrum.constEnd());
    m_bRecompute = true;
    update();
}

// Does the pending work ahead of the paint, which then finds the flag cleared. The size matters
// for the spectrogram alone and should be that of the plot area, as the image is drawn unscaled.
void QtWidgetSpectrumEx::processNewData(int iWidth, int iHeight)
{
    if (m_bRecompute) {
        if (m_eMode == SMODE_SPECTRUM)
            computeSpectrum();
        else if (m_eMode == SMODE_SPECTROGRAM)
            updateWaterfallImage(iWidth, iHeight);
    }
    m_bRecompute = false;
}

// Averages the dB rows bin by bin, each level first limited to 1 dB beyond the shown range. With a
// maximum of 0 and a range of 100, rows of -320 and -20 count as -101 and -20 and give -60.5, so
// one extreme row cannot dominate.
void QtWidgetSpectrumEx::computeSpectrum()
{
    // Keeps a spectrum handed in by setSpectrumData.
    if (m_cHistory.isEmpty())
        return;
    const int n = m_iFFTLength;
    const double dCount = m_cHistory.size();
    const double dLow = m_dMaxLevel - m_dLevelRange - 1.0;
    const double dHigh = m_dMaxLevel + 1.0;
    std::vector<double> cMean(static_cast<size_t>(n), 0.0);
    for (const QList<double> &cLevels : qAsConst(m_cHistory)) {
        const int iCount = std::min(n, cLevels.size());
        for (int k = 0; k < iCount; ++k)
            cMean[static_cast<size_t>(k)] += std::clamp(cLevels.at(k), dLow, dHigh) / dCount;
    }
    m_cSpectrum = QList<double>(cMean.begin(), cMean.end());
}

double QtWidgetSpectrumEx::halfSpan() const
{
    return m_bUserScaling ? m_dUserHalfSpan : m_dClockFreq / 2.0;
}

double QtWidgetSpectrumEx::centerFreq() const
{
    return m_bUserScaling ? m_dUserCenter : 0.0;
}

// Guards the divisors used with the axis: the clock and iWidth - 1 in the waterfall, and the half
// span in the painting.
bool QtWidgetSpectrumEx::frequencyAxisValid(int iWidth) const
{
    return m_dClockFreq > 0.0 && std::fabs(halfSpan()) > 1e-12 && iWidth >= 2;
}

// Builds the image with one pixel row per spectrum, newest on top. Bin positions are worked out
// once per column, then every row is interpolated and coloured through the table.
void QtWidgetSpectrumEx::updateWaterfallImage(int iWidth, int iHeight)
{
    if (iWidth <= 0 || iHeight <= 0) {
        m_cWaterfall = QImage();
        return;
    }
    m_cWaterfall = QImage(iWidth, iHeight, QImage::Format_RGB32);
    // Entry 100 is the colour of the lowest level, so pixels not written below look like the
    // bottom of the range.
    m_cWaterfall.fill(m_cColorTable.size() > 100 ? m_cColorTable.at(100) : qRgb(0, 0, 0));
    const int n = m_iFFTLength;
    if (m_cHistory.isEmpty() || n < 1 || m_cColorTable.size() <= 100 || !frequencyAxisValid(iWidth))
        return;

    // The bin position of each column is the same for every row.
    struct Column
    {
        int i0;
        int i1;
        double dFrac;
    };
    const double dHalf = halfSpan();
    const double dStart = centerFreq() - dHalf;
    std::vector<Column> cColumns;
    std::vector<int> cColumnIndex;
    cColumns.reserve(static_cast<size_t>(iWidth));
    for (int c = 0; c < iWidth; ++c) {
        const double dFreq = dStart + c * 2.0 * dHalf / (iWidth - 1);
        // Maps the frequency to a fractional bin with 0 Hz in the middle. For a clock of 1000 and
        // 256 bins, -500 gives 0, 0 gives 127.5 and 500 gives 255.
        const double dPos = dFreq * (n - 1) / m_dClockFreq + (n - 1) / 2.0;
        // Columns without a bin (user scaling beyond the clock) keep the fill.
        if (!(dPos >= 0.0 && dPos <= n - 1))
            continue;
        const int i0 = static_cast<int>(dPos);
        // At the last bin the right neighbour would be outside the row, so it is held at n - 1;
        // the fraction is 0 there.
        cColumns.push_back({i0, std::min(i0 + 1, n - 1), dPos - std::floor(dPos)});
        cColumnIndex.push_back(c);
    }

    const double dLowLimit = m_dMaxLevel - m_dLevelRange - 1.0;
    const double dHighLimit = m_dMaxLevel + 1.0;
    const double dLow = std::trunc(dLowLimit);
    const double dHigh = std::trunc(dHighLimit);
    // Spectra older than the image is high are left out, and a short history leaves the lower rows
    // filled.
    const int iRows = std::min(iHeight, m_cHistory.size());
    for (int r = 0; r < iRows; ++r) {
        const QList<double> &cLevels = m_cHistory.at(m_cHistory.size() - 1 - r);
        // Format_RGB32 stores each pixel as one 32 bit QRgb, which is what allows this cast.
        QRgb *pLine = reinterpret_cast<QRgb *>(m_cWaterfall.scanLine(r));
        for (size_t k = 0; k < cColumns.size(); ++k) {
            const Column &cColumn = cColumns[k];
            // A row with fewer bins than the FFT length keeps the fill where it has no value.
            if (cColumn.i1 >= cLevels.size())
                continue;
            const double dMix = cColumn.dFrac * cLevels.at(cColumn.i1) + (1.0 - cColumn.dFrac) * cLevels.at(cColumn.i0);
            // Clamping does not remove a NaN, and converting one to an integer is undefined.
            if (std::isnan(dMix))
                continue;
            // The level truncated to whole dB, then limited to the limits
            // truncated; clamping a dB beyond them first keeps the cast in range.
            double dLevel = static_cast<double>(static_cast<long long>(std::clamp(dMix, dLowLimit - 1.0, dHighLimit + 1.0)));
            if (dLevel < dLowLimit)
                dLevel = dLow;
            else if (dLevel > dHighLimit)
                dLevel = dHigh;
            // idx = (level - top) * 100 / range truncated, wanted from -99 to 0
            const double dIdx = (dLevel - m_dMaxLevel) * 100.0 / m_dLevelRange;
            // With a maximum of 0 and a range of 50, a level of -45.7 is cut to -45, gives -90 and
            // takes entry 90. Levels at or below the bottom of the range keep the fill.
            if (dIdx > -100.0 && dIdx < 1.0)
                pLine[cColumnIndex[k]] = m_cColorTable.at(-static_cast<int>(dIdx));
        }
    }
}

// An unknown map number falls back to the first map. Index -50 lands on position 2, the middle
// stop.
QRgb QtWidgetSpectrumEx::getColor(int iLevel) const
{
    iLevel = std::clamp(iLevel, -100, 0);
    const int iMap = m_iColorMap >= 1 && m_iColorMap <= 3 ? m_iColorMap : 0;
    return interpolateStops(c_cMaps[iMap], (iLevel / 100.0 + 1.0) * 4.0);
}

void QtWidgetSpectrumEx::createColorTable()
{
    m_cColorTable.clear();
    for (int v = 0; v >= -100; --v)
        m_cColorTable.append(getColor(v));
}

// The image holds finished colours, not levels, so a new map needs both a new table and a rebuilt
// image.
void QtWidgetSpectrumEx::selectColorMap(int iMap)
{
    m_iColorMap = iMap;
    createColorTable();
    m_bRecompute = true;
    update();
}

void QtWidgetSpectrumEx::col_rainbow()
{
    selectColorMap(0);
}

void QtWidgetSpectrumEx::col_blackwhite()
{
    selectColorMap(1);
}

void QtWidgetSpectrumEx::col_green()
{
    selectColorMap(2);
}

void QtWidgetSpectrumEx::col_noise()
{
    selectColorMap(3);
}
