/*
 * Holds the I/Q samples of the constellation plot and turns them into a density grid, colours and
 * coordinates. Changes to the samples only set m_bRecompute and request a repaint;
 * computeDensityPlot() does the counting later, once per change, so a burst of addData() calls
 * stays cheap. The context menu's actions lead through the col_ slots to selectColorMap(), whose
 * index getColor() reads.
 */
#include "CWidgetConstellation.h"

#include "ColorStops.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

const ColorStops c_cMaps[4] = {
    {0, qRgb(0, 0, 144), qRgb(192, 0, 0), qRgb(208, 80, 0), qRgb(192, 192, 0)}, // s0: the panel background
    {qRgb(240, 240, 240), qRgb(160, 160, 160), qRgb(96, 96, 96), qRgb(32, 32, 32), qRgb(16, 16, 16)},
    {qRgb(0, 0, 0), qRgb(16, 16, 64), qRgb(48, 48, 96), qRgb(80, 80, 128), qRgb(112, 112, 192)},
    {qRgb(0, 0, 0), qRgb(160, 160, 240), qRgb(112, 112, 192), qRgb(48, 48, 96), qRgb(16, 16, 64)},
};

// The cell of a normalised coordinate: cell 25 is centred on 0, halves round up.
int cellOf(double dValue)
{
    // Examples: -1 gives cell 0, 0.02 gives floor(1.0) + 25 = 26, and 1 gives cell 50. The
    // outermost cells therefore cover only half a cell width inside full scale.
    return std::clamp(static_cast<int>(std::floor(25.0 * dValue + 0.5)) + 25, 0, 50);
}

} // namespace

CWidgetConstellation::CWidgetConstellation(QWidget *pParent, Qt::WindowFlags eFlags)
    : CPointerPlot(pParent, eFlags),
      m_bRecompute(true),
      m_pdDensity(),
      m_lPointCount(0),
      m_dIFullScale(1.0),
      m_dQFullScale(1.0),
      m_pMenu(nullptr),
      m_iColorMap(0),
      m_dMaxVoltage(1.0)
{
    m_iTopMargin = 5;
    m_iBottomMargin = 6;
    m_iLeftMargin = 5;
    m_iRightMargin = 6;

    // The widget is the menu's parent and deletes it, so the destructor has nothing to release.
    m_pMenu = new QMenu(this);
    connect(m_pMenu->addAction(tr("Rainbow")), SIGNAL(triggered()), this, SLOT(col_rainbow()));
    connect(m_pMenu->addAction(tr("Black/White")), SIGNAL(triggered()), this, SLOT(col_blackwhite()));
    connect(m_pMenu->addAction(tr("Blue")), SIGNAL(triggered()), this, SLOT(col_blue()));
    connect(m_pMenu->addAction(tr("Noise (Blue)")), SIGNAL(triggered()), this, SLOT(col_noise()));
}

CWidgetConstellation::~CWidgetConstellation() = default;

void CWidgetConstellation::setMaxVoltage(double dVoltage)
{
    m_dMaxVoltage = dVoltage;
}

void CWidgetConstellation::setData(QVector<complex> const &cPoints)
{
    m_cPoints = cPoints;
    m_lPointCount = cPoints.size();
    m_bRecompute = true;
    update();
}

void CWidgetConstellation::setData(QList<complex> const &cPoints)
{
    setData(QVector<complex>(cPoints.constBegin(), cPoints.constEnd()));
}

void CWidgetConstellation::addData(complex const &cPoint)
{
    m_cPoints.append(cPoint);
    ++m_lPointCount;
    m_bRecompute = true;
    update();
}

void CWidgetConstellation::clear(bool bUpdate)
{
    m_cPoints.clear();
    std::fill(&m_pdDensity[0][0], &m_pdDensity[0][0] + s_iCells * s_iCells, 0.0);
    m_lPointCount = 0;
    m_bRecompute = true;
    if (bUpdate)
        update();
}

void CWidgetConstellation::clear()
{
    clear(true);
}

void CWidgetConstellation::computeDensityPlot()
{
    if (!m_bRecompute)
        return;
    std::fill(&m_pdDensity[0][0], &m_pdDensity[0][0] + s_iCells * s_iCells, 0.0);
    for (const complex &c : qAsConst(m_cPoints)) {
        const double x = c.re / m_dIFullScale;
        const double y = c.im / m_dQFullScale;
        // Written as a negated range test so that NaN, for which every comparison is false, is
        // skipped as well. Samples beyond full scale are left out rather than piled up in the edge
        // cells.
        if (!(x >= -1.0 && x <= 1.0 && y >= -1.0 && y <= 1.0))
            continue;
        m_pdDensity[cellOf(x)][cellOf(y)] += 1.0;
    }
    const double dMax = *std::max_element(&m_pdDensity[0][0], &m_pdDensity[0][0] + s_iCells * s_iCells);
    // The fullest cell becomes 1: counts of 200 and 2 turn into 1 and 0.01. With no sample in
    // range the maximum is 0 and dividing would fill the grid with NaN.
    if (dMax > 0.0) {
        for (int i = 0; i < s_iCells; ++i) {
            for (int j = 0; j < s_iCells; ++j)
                m_pdDensity[i][j] /= dMax;
        }
    }
    m_bRecompute = false;
}

QColor CWidgetConstellation::getColor(double dDensity) const
{
    // The lower bound keeps the logarithm finite for empty cells, and NaN is caught first because
    // clamp would pass it through. Densities 0.0001, 0.01 and 1 give positions 0, 2 and 4 on the
    // five colour stops.
    dDensity = std::isnan(dDensity) ? 0.0001 : std::clamp(dDensity, 0.0001, 1.0);
    ColorStops cStops = c_cMaps[m_iColorMap >= 1 && m_iColorMap <= 3 ? m_iColorMap : 0];
    // The first stop of map 0 is taken from the active colour set on each call, so empty cells
    // blend into the panel; the table's 0 is a placeholder.
    if (m_iColorMap < 1 || m_iColorMap > 3)
        cStops[0] = paintColor(CColorRepository::PanelBackground).rgb();
    return QColor(interpolateStops(cStops, std::log10(dDensity) + 4.0));
}

double CWidgetConstellation::scaleX(double dValue, int iWidth) const
{
    // Maps minus full scale to the left margin and plus full scale to iWidth less the right
    // margin. With width 211 and margins 5 and 6, 200 pixels remain and 0 lands at 105.
    return m_iLeftMargin + (dValue + m_dIFullScale) * ((iWidth - m_iLeftMargin - m_iRightMargin) / (2.0 * m_dIFullScale));
}

double CWidgetConstellation::InvscaleX(int iX) const
{
    // Uses the widget's current width, so this inverts scaleX() only when that was given the same
    // width. A widget with no room between its margins yields 0 instead of a division by zero.
    const double dScale = (width() - m_iLeftMargin - m_iRightMargin) / (2.0 * m_dIFullScale);
    return dScale > 0.0 ? (iX - m_iLeftMargin) / dScale - m_dIFullScale : 0.0;
}

double CWidgetConstellation::scaleY(double dValue, int iHeight) const
{
    // Pixel rows grow downwards, so plus full scale is at the top margin.
    return m_iTopMargin + (m_dQFullScale - dValue) * ((iHeight - m_iTopMargin - m_iBottomMargin) / (2.0 * m_dQFullScale));
}

double CWidgetConstellation::InvscaleY(double dY) const
{
    const double dScale = (height() - m_iTopMargin - m_iBottomMargin) / (2.0 * m_dQFullScale);
    return dScale > 0.0 ? m_dQFullScale - (dY - m_iTopMargin) / dScale : 0.0;
}

void CWidgetConstellation::selectColorMap(int iMap)
{
    m_iColorMap = iMap;
    m_bRecompute = true;
    update();
}

void CWidgetConstellation::col_rainbow()
{
    selectColorMap(0);
}

void CWidgetConstellation::col_blackwhite()
{
    selectColorMap(1);
}

void CWidgetConstellation::col_blue()
{
    selectColorMap(2);
}

void CWidgetConstellation::col_noise()
{
    selectColorMap(3);
}

void CWidgetConstellation::contextMenuEvent(QContextMenuEvent *pEvent)
{
    m_pMenu->popup(pEvent->globalPos());
}

