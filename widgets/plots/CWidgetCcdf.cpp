// The statistics plot's state: setters, the data input with its results,
// peak and accumulators, the AWGN reference and the scale functions.
#include "CWidgetCcdf.h"

#include "PlotPixel.h"

#include <QAction>
#include <QMenu>
#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

// Equal to within a 1e-12 part of the smaller magnitude. Two zeros are equal, while zero and a
// value such as 0.001 are not.
bool nearlyEqual(double dA, double dB)
{
    return std::min(std::fabs(dA), std::fabs(dB)) >= 1e12 * std::fabs(dA - dB);
}

double toWatts(double dDbm)
{
    return std::pow(10.0, (dDbm - 30.0) / 10.0);
}

double toDbm(double dWatts)
{
    return 10.0 * std::log10(dWatts) + 30.0;
}

} // namespace

CWidgetCcdf::CWidgetCcdf(QWidget *pParent, Qt::WindowFlags eFlags)
    : CWidgetBase(pParent, eFlags),
      m_dYMax(100.0),
      m_dYMin(0.0001),
      m_dYStep(10.0),
      m_bYLin(false),
      m_sYUnit(QStringLiteral("%")),
      m_dXMin(-30.0),
      m_dXMax(30.0),
      m_dXStep(10.0),
      m_bXRelative(false),
      m_dXRelMax(30.0),
      m_dXRef(0.0),
      m_bNoAverage(false),
      m_bPkToAv(true),
      m_bAwgn(false),
      m_eMode(CCDF),
      m_bContextMenu(true),
      m_bInfoBox(true),
      m_bTableView(false),
      m_bCsrProbability(false),
      m_bCsrLevel(false),
      m_iGrabbed(0),
      m_sTraceName(QStringLiteral("Meas")),
      m_bCenterFlag(false),
      m_pdResults(),
      m_pbResultValid(),
      m_dPkToAv(0.0),
      m_bAccumulated(false),
      m_dMaxPeak(0.0),
      m_dMeanAvg(0.0),
      m_bMeanNoAverage(false),
      m_lScans(0)
{
    // The slots must exist before names or captures arrive, as setRefName() and captureRefTrace()
    // index the list by trace number - 1.
    for (int i = 1; i <= 4; ++i) {
        TRefTrace cTrace;
        cTrace.sName = QStringLiteral("REF %1").arg(i);
        m_cRefTraces << cTrace;
    }
    resetData();
    // The cursors start one division inside the axes. The probability step is a factor, not a
    // difference: the defaults give levels of -20 and 20, and probabilities of 10 and 0.001.
    m_dCsrLevel1 = m_dXMin + m_dXStep;
    m_dCsrLevel2 = m_dXMax - m_dXStep;
    m_dCsrProb1 = m_dYMax / m_dYStep;
    m_dCsrProb2 = m_dYStep * m_dYMin;

    m_pContextMenu = new QMenu(this);
    QMenu *pLines = m_pContextMenu->addMenu(tr("Lines"));
    m_pActProbability = pLines->addAction(tr("Probability"));
    m_pActLevel = pLines->addAction(tr("Level"));
    for (QAction *pAction : {m_pActProbability, m_pActLevel}) {
        pAction->setCheckable(true);
        connect(pAction, &QAction::triggered, this, &CWidgetCcdf::cm_lines);
    }
    m_pContextMenu->addSeparator();
    m_pActTable = m_pContextMenu->addAction(tr("Table View"));
    m_pActTable->setCheckable(true);
    connect(m_pActTable, &QAction::triggered, this, &CWidgetCcdf::cm_tableview);
    m_pContextMenu->addSeparator();
    connect(m_pContextMenu->addAction(tr("Clear")), &QAction::triggered, this, &CWidgetCcdf::clear);
}

CWidgetCcdf::~CWidgetCcdf() = default;

QSize CWidgetCcdf::sizeHint() const
{
    QSize cSize = CWidgetBase::sizeHint();
    if (!tableMode())
        cSize.setWidth(std::max(cSize.width(), widthBesideSimulationMark(levelPerDivision(m_dXStep), 15, 15)));
    return cSize;
}

// Drops the measurement, the averaging history and the accumulated peak and mean. Reference traces
// are only hidden, keeping their names and curves; axes and cursors stay as they are.
void CWidgetCcdf::resetData()
{
    m_cProbabilities.clear();
    m_cLevels.clear();
    m_cPdfHistory.clear();
    m_cAvgHistory.clear();
    m_pdResults.fill(0.0);
    m_pbResultValid.fill(false);
    m_bAccumulated = false;
    m_dMaxPeak = 0.0;
    m_dMeanAvg = 0.0;
    m_bMeanNoAverage = false;
    m_lScans = 0;
    for (TRefTrace &cTrace : m_cRefTraces)
        cTrace.bShown = false;
}

void CWidgetCcdf::setMode(CWidgetCcdf::Mode eMode)
{
    m_eMode = eMode;
    resetData();
    update();
}

void CWidgetCcdf::setYLin(bool bLinear)
{
    // The flag is stored after this block, yet the repaint sees the new scale, because update()
    // only queues a paint event. A call that changes nothing keeps the data.
    if (bLinear != m_bYLin) {
        resetData();
        update();
    }
    m_bYLin = bLinear;
}

// Pulls the probability cursors down to the new limit. Data already held stays clipped to the old
// limits, since the clipping happens in setData(), and no repaint is requested here.
void CWidgetCcdf::setYMax(double dMax)
{
    m_dYMax = dMax;
    for (double *p : {&m_dCsrProb1, &m_dCsrProb2})
        *p = *p > dMax ? dMax : *p;
}

void CWidgetCcdf::setYMin(double dMin)
{
    m_dYMin = dMin;
    for (double *p : {&m_dCsrProb1, &m_dCsrProb2})
        *p = *p < dMin ? dMin : *p;
}

void CWidgetCcdf::setYUnit(QString sUnit)
{
    m_sYUnit = std::move(sUnit);
}

void CWidgetCcdf::setYStep(double dStep)
{
    m_dYStep = dStep;
}

void CWidgetCcdf::setXMin(double dMin)
{
    m_dXMin = dMin;
    for (double *p : {&m_dCsrLevel1, &m_dCsrLevel2})
        *p = *p < dMin ? dMin : *p;
}

void CWidgetCcdf::setXMax(double dMax)
{
    m_dXMax = dMax;
    for (double *p : {&m_dCsrLevel1, &m_dCsrLevel2})
        *p = *p > dMax ? dMax : *p;
}

void CWidgetCcdf::setXStep(double dStep)
{
    m_dXStep = dStep;
}

void CWidgetCcdf::setXRelMax(double dMax)
{
    m_dXRelMax = dMax;
}

void CWidgetCcdf::setXRef(double dRef)
{
    m_dXRef = dRef;
}

void CWidgetCcdf::setXRelative(bool bRelative)
{
    // Acts only on a change, so a repeated call does not shift the cursors twice. With a reference
    // of -10 dBm, a cursor at -4 dBm becomes 6 dB. One below the reference is held at 0 and
    // therefore comes back at the reference, not at its old level.
    if (bRelative && !m_bXRelative) {
        for (double *p : {&m_dCsrLevel1, &m_dCsrLevel2})
            *p = std::max(0.0, *p - m_dXRef);
    } else if (!bRelative && m_bXRelative) {
        m_dCsrLevel1 += m_dXRef;
        m_dCsrLevel2 += m_dXRef;
    }
    m_bXRelative = bRelative;
}

void CWidgetCcdf::enablePkToAvMeas(bool bOn)
{
    m_bPkToAv = bOn;
}

void CWidgetCcdf::enableAwgnRefCurve(bool bOn)
{
    m_bAwgn = bOn;
}

void CWidgetCcdf::enableCursor(bool bProbability, bool bLevel)
{
    m_bCsrProbability = bProbability;
    m_bCsrLevel = bLevel;
}

void CWidgetCcdf::enableInfoBox(bool bOn)
{
    m_bInfoBox = bOn;
}

void CWidgetCcdf::enableContextMenu(bool bOn)
{
    m_bContextMenu = bOn;
}

void CWidgetCcdf::setCenterText(QString sText, bool bFlag)
{
    m_sCenterText = std::move(sText);
    m_bCenterFlag = bFlag;
    update();
}

void CWidgetCcdf::setTraceName(const QString &sName)
{
    m_sTraceName = sName.left(8);
}

void CWidgetCcdf::setRefName(int iTrace, const QString &sName)
{
    if (iTrace >= 1 && iTrace <= 4)
        m_cRefTraces[iTrace - 1].sName = sName;
}

// Copies the curve with the average and the level limits in force now, so that later data or axis
// changes leave the copy alone. In PDF mode the copied curve is the averaged one.
void CWidgetCcdf::captureRefTrace(int iTrace)
{
    if (iTrace < 1 || iTrace > 4 || !hasData())
        return;
    TRefTrace &cTrace = m_cRefTraces[iTrace - 1];
    cTrace.cProbabilities = m_cProbabilities;
    cTrace.dAvgPower = m_dXRef;
    cTrace.dLevelMin = m_dXMin;
    cTrace.dLevelMax = m_dXMax;
    cTrace.iPoints = m_cProbabilities.size();
    cTrace.bShown = true;
}

// A negative number hides all the traces, 1 to 4 hides one, and other numbers do nothing.
void CWidgetCcdf::removeRefTrace(int iTrace)
{
    if (iTrace < 0) {
        for (TRefTrace &cTrace : m_cRefTraces)
            cTrace.bShown = false;
    } else if (iTrace >= 1 && iTrace <= 4) {
        m_cRefTraces[iTrace - 1].bShown = false;
    }
}

void CWidgetCcdf::clear()
{
    resetData();
    update();
}

// Takes one curve with its levels in dBm and the average power in watts. Lists that are empty, too
// long, of unequal length or not finite are refused before any member changes, so the previous
// curve stays.
void CWidgetCcdf::setData(const QList<double> &cProbabilities, const QList<double> &cLevels, double dAvgPower)
{
    const int n = cProbabilities.size();
    if (n == 0 || n > s_iMaxPoints || cLevels.size() != n)
        return;
    // A NaN would pass the clipping below, as both of its comparisons are false, and would then
    // spoil the PDF mean for as long as it stayed in the history.
    const auto finite = [](double d) { return std::isfinite(d); };
    if (!std::all_of(cProbabilities.cbegin(), cProbabilities.cend(), finite)
        || !std::all_of(cLevels.cbegin(), cLevels.cend(), finite))
        return;

    // The small addend keeps the logarithm finite: zero power gives -290 dBm.
    m_dXRef = toDbm(std::fabs(dAvgPower) + 1e-32);
    m_bNoAverage = !isAverage(dAvgPower);
    m_cProbabilities = cProbabilities;
    m_cLevels = cLevels;
    for (double &p : m_cProbabilities)
        p = p > m_dYMax ? m_dYMax : p < m_dYMin ? m_dYMin : p;
    // Cleared before the modes part, so that CDF and PDF, which return early, report no results
    // left over from another curve.
    m_pdResults.fill(0.0);
    m_pbResultValid.fill(false);

    if (m_eMode == CDF)
        return;
    if (m_eMode == PDF) {
        // The mean adds the sets point by point, so they must all have the same length; a new
        // length starts the history again.
        if (!m_cPdfHistory.isEmpty() && m_cPdfHistory.first().size() != n) {
            m_cPdfHistory.clear();
            m_cAvgHistory.clear();
        }
        if (m_cPdfHistory.size() >= s_iPdfHistory) {
            m_cPdfHistory.removeFirst();
            m_cAvgHistory.removeFirst();
        }
        // The history takes the single set before the loop below overwrites m_cProbabilities with
        // the mean. Storing the mean instead would feed old averages back into new ones.
        m_cPdfHistory << m_cProbabilities;
        m_cAvgHistory << m_dXRef;
        const int h = m_cPdfHistory.size();
        for (int i = 0; i < n; ++i) {
            double dSum = 0.0;
            for (const QList<double> &cSet : qAsConst(m_cPdfHistory))
                dSum += cSet[i];
            m_cProbabilities[i] = dSum / h;
        }
        // The reference is averaged in dB here, unlike the mean over scans in findPeak(): -10 and
        // -20 dBm give -15 dBm.
        double dSum = 0.0;
        for (double d : qAsConst(m_cAvgHistory))
            dSum += d;
        m_dXRef = dSum / h;
        return;
    }

    computeResults();
    // The peak search needs the unclipped input. In the clipped copy everything below m_dYMin
    // looks like one flat tail, and the peak would be found too early.
    findPeak(cProbabilities);
}

// Finds the level, in dB above the average, at which the falling curve crosses 10, 1, 0.1 and so
// on down to 0.0001 percent. Needs m_dXRef and the clipped probabilities from setData().
void CWidgetCcdf::computeResults()
{
    const int n = m_cProbabilities.size();
    if (n < 2)
        return;
    for (int k = 0; k < s_iResults; ++k) {
        const double p = std::pow(10.0, 1 - k);
        int i = n - 1;
        for (int j = 0; j <= n - 2; ++j) {
            if (m_cProbabilities[j] <= p) {
                i = j;
                break;
            }
        }
        // A crossing at the first point has no left neighbour to interpolate from, and n - 1 means
        // that none was found; the row then stays invalid.
        if (i <= 0 || i >= n - 1)
            continue;
        const double pa = m_cProbabilities[i - 1];
        const double pb = m_cProbabilities[i];
        // Interpolates in milliwatt-true linear power, not in dB. For p = 1 between 2 % at 0 dBm
        // and 0.5 % at 10 dBm, t is 1/3 and the power 1/3 + 20/3 = 7 mW, or 8.45 dBm.
        const double wa = std::pow(10.0, m_cLevels[i - 1] / 10.0) / 1000.0;
        const double wb = std::pow(10.0, m_cLevels[i] / 10.0) / 1000.0;
        double w = wa;
        if (std::min(std::fabs(pa), std::fabs(pb)) < 1e12 * std::fabs(pb - pa)) {
            const double t = (p - pb) / (pa - pb);
            w = t * wa + (1.0 - t) * wb;
        }
        m_pdResults[k] = toDbm(w) - m_dXRef;
        m_pbResultValid[k] = true;
    }
}

// Takes as peak the level where the flat tail begins: scanning back over values that are
// practically zero or equal to the last, it stops at the first other one and takes the point after
// it. For 100, 10, 1, 0, 0 that is index 3. A wholly flat curve gives index 0.
void CWidgetCcdf::findPeak(const QList<double> &cRaw)
{
    const int n = cRaw.size();
    int iPeak = 0;
    if (n >= 2) {
        const double dLast = cRaw.last();
        for (int j = n - 2; j >= 0; --j) {
            if (cRaw[j] < 1e-12 || nearlyEqual(cRaw[j], dLast))
                continue;
            iPeak = j + 1;
            break;
        }
    }
    const double dPeak = m_cLevels[iPeak];
    m_dPkToAv = dPeak - m_dXRef;

    // The flag makes the first peak count even when it is negative; compared with the initial 0.0,
    // a peak of -20 dBm would be lost.
    if (!m_bAccumulated || dPeak > m_dMaxPeak)
        m_dMaxPeak = dPeak;
    if (m_lScans == 0) {
        m_dMeanAvg = m_dXRef;
        m_lScans = 1;
    } else {
        // Running mean in watts, where the old mean weighs as much as the scans behind it: 1 mW
        // after one scan and a new 3 mW give 2 mW, or 3.01 dBm.
        const double dMean = toWatts(m_dMeanAvg);
        m_dMeanAvg = toDbm((toWatts(m_dXRef) + m_lScans * dMean) / (m_lScans + 1));
        ++m_lScans;
    }
    // Once one scan had no average, the mean stays marked until resetData().
    m_bMeanNoAverage = m_bMeanNoAverage || m_bNoAverage;
    m_bAccumulated = true;
}

// The return value only says that the row and the pointers are usable; whether the level counts is
// in *pbValid. It is false without an average, because the levels are relative to it.
bool CWidgetCcdf::getNumericResult(int iRow, bool *pbValid, double *pdProbability, double *pdLevel) const
{
    if (iRow < 0 || iRow >= s_iResults || !pbValid || !pdProbability || !pdLevel)
        return false;
    // Must keep the order and the values of the powers of ten in computeResults(), as both are
    // indexed by the same row.
    static const double s_pdProbabilities[s_iResults] = {10.0, 1.0, 0.1, 0.01, 0.001, 0.0001};
    *pdProbability = s_pdProbabilities[iRow];
    *pdLevel = m_pdResults[iRow];
    *pbValid = m_pbResultValid[iRow] && !m_bNoAverage;
    return true;
}

// For Gaussian noise the power exceeds L with probability exp(-L / P), both in watts: 36.8 % at
// the average itself and 0.0045 % at 10 dB above it. CDF takes the complement to 100, and the
// remaining mode scales the curve to a maximum of 1.
QList<QPointF> CWidgetCcdf::awgnReference() const
{
    const double P = toWatts(m_dXRef);
    QList<QPointF> c;
    double dMax = 0.0;
    for (int i = 0; i < s_iAwgnPoints; ++i) {
        const double L = m_dXMin + i * (m_dXMax - m_dXMin) / (s_iAwgnPoints - 1);
        const double e = std::exp(-toWatts(L) / P);
        dMax = std::max(dMax, e);
        c << QPointF(L, e);
    }
    // Needs a second loop because the scaling depends on the largest value. That is zero when the
    // average lies so far below the axis that every exponential underflows.
    for (QPointF &cPoint : c) {
        const double e = cPoint.y();
        cPoint.setY(m_eMode == CCDF ? 100.0 * e : m_eMode == CDF ? 100.0 - 100.0 * e : dMax > 0.0 ? e / dMax : 0.0);
    }
    return c;
}

// A relative axis starts at the average, 0 dB, so scaleX() then expects dB above the reference,
// which is also what setXRelative() turns the level cursors into.
double CWidgetCcdf::axisLeft() const
{
    return m_bXRelative ? 0.0 : m_dXMin;
}

double CWidgetCcdf::axisRight() const
{
    return m_bXRelative ? m_dXRelMax : m_dXMax;
}

// A width or left margin of 0 stands for the widget's own. Values outside the axis are not clipped
// and land outside the plot: on -30 to 30 over 600 pixels, 0 is 300 pixels from the left edge and
// 36 is 660.
int CWidgetCcdf::scaleX(double dX, int iWidth, int iLeft) const
{
    if (iWidth == 0)
        iWidth = width();
    if (iLeft == 0)
        iLeft = m_iLeftMargin;
    const double dSpan = axisRight() - axisLeft();
    if (!(dSpan != 0.0))
        return iLeft;
    const int iPlot = iWidth - iLeft - m_iRightMargin;
    return iLeft + PlotPixel::rounded((dX - axisLeft()) * iPlot / dSpan);
}

int CWidgetCcdf::scaleY(double dY, int iHeight, int iTop) const
{
    if (iHeight == 0)
        iHeight = height();
    if (iTop == 0)
        iTop = m_iTopMargin;
    const int iPlot = iHeight - iTop - m_iBottomMargin;
    double dPos = 0.0;
    if (m_bYLin) {
        if (m_dYMax == m_dYMin)
            return iTop;
        dPos = (m_dYMax - dY) * iPlot / (m_dYMax - m_dYMin);
    } else {
        // On the logarithmic scale each decade is equally high: from 100 down to 0.0001 there are
        // six, so 1 lies a third of the way down.
        const double dSpan = std::log10(m_dYMax) - std::log10(m_dYMin);
        if (!(m_dYMin > 0.0 && m_dYMax > 0.0 && dSpan != 0.0))
            return iTop;
        // Limiting the value first keeps zero away from the logarithm. The linear branch does not
        // limit it.
        dY = std::max(m_dYMin, std::min(m_dYMax, dY));
        dPos = (std::log10(m_dYMax) - std::log10(dY)) * iPlot / dSpan;
    }
    return iTop + PlotPixel::rounded(dPos);
}

// Reverses scaleX() as called with the default width and margin, to within the pixel rounding;
// positions outside the plot extrapolate beyond the axis.
double CWidgetCcdf::InvscaleX(int iX) const
{
    const double dSpan = axisRight() - axisLeft();
    const int iPlot = width() - m_iLeftMargin - m_iRightMargin;
    if (dSpan == 0.0 || iPlot == 0)
        return axisLeft();
    return (iX - m_iLeftMargin) / (iPlot / dSpan) + axisLeft();
}

// Reverses scaleY() for the widget's own height and top margin. An axis without a usable span, or
// a plot without height, gives m_dYMin rather than a division by zero.
double CWidgetCcdf::InvscaleY(int iY) const
{
    const int iPlot = height() - m_iTopMargin - m_iBottomMargin;
    const int d = iY - m_iTopMargin;
    if (m_bYLin) {
        if (m_dYMax == m_dYMin || iPlot == 0)
            return m_dYMin;
        return m_dYMax - d / (iPlot / (m_dYMax - m_dYMin));
    }
    const double dSpan = std::log10(m_dYMax) - std::log10(m_dYMin);
    if (!(m_dYMin > 0.0 && m_dYMax > 0.0 && dSpan != 0.0) || iPlot == 0)
        return m_dYMin;
    return std::pow(10.0, std::log10(m_dYMax) - d / (iPlot / dSpan));
}
