/*
 * Sets up what the painted chart widgets share and turns power values into the displayed scale.
 * The constructor loads the fonts first, because the plot margins are computed from the small
 * font's height. Both conversions obey the linear flag: set, values pass unchanged; clear, they
 * become dBm and magnitudes of 1e-12 or less count as invalid. The single-value form answers those
 * with a marker, the array form fills them from valid neighbours.
 */
#include "CWidgetBase.h"

#include "CFontRepository.h"

#include <algorithm>
#include <cmath>

CWidgetBase::CWidgetBase(QWidget *pParent, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags),
      m_bSimulation(false),
      m_bNoTransparency(false),
      m_bNoAntiAliasing(false),
      m_iTopMargin(0),
      m_iBottomMargin(0),
      m_iLeftMargin(0),
      m_iRightMargin(0),
      m_iSmallFontHeight(0),
      m_iLargeFontHeight(0),
      m_iBaseMargin(0),
      m_bLinear(false),
      m_bHardcopy(false)
{
    m_cLargeFont = CFontRepository::GetFont(CFontRepository::FontLarge, &m_iLargeFontHeight);
    m_cMediumFont = CFontRepository::GetFont(CFontRepository::FontMedium);
    m_cSmallFont = CFontRepository::GetFont(CFontRepository::FontSmall, &m_iSmallFontHeight);

    // A small font 12 px high gives a base margin of 18 and a bottom margin of 108.
    m_iBaseMargin = (3 * m_iSmallFontHeight) / 2;
    m_iTopMargin = m_iLeftMargin = m_iRightMargin = m_iBaseMargin;
    m_iBottomMargin = 6 * m_iBaseMargin;

    SetHardcopyColors(false);
    m_bLinear = false;

    if (pParent)
        resize(pParent->size());
    show();
    setMouseTracking(true);
}

CWidgetBase::~CWidgetBase() = default;

QSize CWidgetBase::sizeHint() const
{
    return QSize(250, 250);
}

int CWidgetBase::widthBesideSimulationMark(const QString &sCentred, int iLeft, int iRight) const
{
    const int iGap = 8;
    const QFontMetrics cMetrics(CFontRepository::GetExactFont(14));
    const int iMarkRight = c_iSimulationMarkLeft + cMetrics.horizontalAdvance(QStringLiteral("SIMULATION")) + iGap;
    // Solved from the text's left edge, (iLeft + width - iRight - advance) / 2, being at least
    // iMarkRight: a mark ending at 200, margins of 20 and a text of 60 give 460.
    return 2 * iMarkRight - iLeft + iRight + cMetrics.horizontalAdvance(sCentred);
}

QSize CWidgetBase::minimumSizeHint() const
{
    return QSize(250, 250);
}

void CWidgetBase::SetHardcopyColors(bool bOn)
{
    m_bHardcopy = bOn;
    m_cColors.SetPrintColors(bOn);
}

bool CWidgetBase::IsLinearMode() const
{
    return m_bLinear;
}

void CWidgetBase::configureMenuBar(QMenuBar *)
{
}

QSizePolicy CWidgetBase::sizePolicy() const
{
    return QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

static double toDbm(double dWatts)
{
    return 10.0 * std::log10(std::fabs(dWatts)) + 30.0;
}

double CWidgetBase::ConvertToTargetScale(double dValue) const
{
    if (m_bLinear)
        return dValue;
    // Larger magnitudes all convert to more than -90 dBm, so -99.99 cannot be mistaken for a
    // reading.
    if (std::fabs(dValue) <= 1e-12)
        return -99.99;
    return toDbm(dValue);
}

bool CWidgetBase::ConvertToTargetScale(double *pOut, double *pIn, int iCount) const
{
    if (m_bLinear) {
        std::copy(pIn, pIn + std::max(iCount, 0), pOut);
        return true;
    }
    int iSeed = 0;
    while (iSeed < iCount && std::fabs(pIn[iSeed]) <= 1e-12)
        ++iSeed;
    if (iSeed >= iCount)
        return false;

    // Starting from the first valid value fills leading gaps too: 0, 1e-3, 0, 1 gives 0, 0, 0 and
    // 30 dBm.
    double dLast = pIn[iSeed];
    for (int i = 0; i < iCount; ++i) {
        if (std::fabs(pIn[i]) <= 1e-12)
            pIn[i] = dLast;
        else
            dLast = pIn[i];
        pOut[i] = toDbm(pIn[i]);
    }
    return true;
}
