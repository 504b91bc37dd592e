// The statistics plot's interaction and persistence: cursor grabbing and
// dragging, the context and menu-bar menus, the "StatisticsView" settings
// and the export file.
#include "CWidgetCcdf.h"

#include "CSafeFile.h"
#include "CursorGrab.h"
#include "PlotPixel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSettings>
#include <QTextStream>

#include <cstdlib>

namespace {

// Rounding gives whole pixels, the unit that scaleX and scaleY return, so the distances and bounds
// below compare like with like.
QPoint pointer(const QMouseEvent *pEvent)
{
    return QPoint(PlotPixel::rounded(pEvent->localPos().x()), PlotPixel::rounded(pEvent->localPos().y()));
}

} // namespace

// Rows grow downward, so the Y maximum gives the smallest row and is the lower bound here. All
// four borders count as inside.
bool CWidgetCcdf::inPlotArea(int iX, int iY) const
{
    return scaleX(axisLeft(), 0, 0) <= iX && iX <= scaleX(axisRight(), 0, 0) && scaleY(m_dYMax, 0, 0) <= iY
           && iY <= scaleY(m_dYMin, 0, 0);
}

void CWidgetCcdf::mousePressEvent(QMouseEvent *pEvent)
{
    const QPoint c = pointer(pEvent);
    if (pEvent->button() != Qt::LeftButton || !inPlotArea(c.x(), c.y()))
        return;
    // Distances are in pixels, rows for the probability cursors and columns for the level cursors.
    // They are computed for hidden cursors too; the two enable flags handed to grabCursor tell it
    // which pairs are on.
    const auto dRow = [this, &c](double v) { return std::abs(c.y() - scaleY(v, 0, 0)); };
    const auto dColumn = [this, &c](double v) { return std::abs(c.x() - scaleX(v, 0, 0)); };
    // The result must keep the numbering of m_iGrabbed, because mouseMoveEvent turns it into an
    // array index.
    m_iGrabbed = grabCursor(m_bCsrProbability, dRow(m_dCsrProb1), dRow(m_dCsrProb2), m_bCsrLevel,
                            dColumn(m_dCsrLevel1), dColumn(m_dCsrLevel2));
    if (m_iGrabbed == 1 || m_iGrabbed == 2)
        setCursor(Qt::SplitVCursor);
    else if (m_iGrabbed != 0)
        setCursor(Qt::SplitHCursor);
}

void CWidgetCcdf::mouseMoveEvent(QMouseEvent *pEvent)
{
    const QPoint c = pointer(pEvent);
    if (m_iGrabbed != 0) {
        // Outside the plot the cursor keeps its last value but stays grabbed, so the drag goes on
        // once the pointer returns.
        if (!inPlotArea(c.x(), c.y()))
            return;
        // The array follows the grab numbers: 3 picks index 2, the first level cursor, and as 3 is
        // above 2 the value comes from the column.
        double *pdCursors[] = {&m_dCsrProb1, &m_dCsrProb2, &m_dCsrLevel1, &m_dCsrLevel2};
        *pdCursors[m_iGrabbed - 1] = m_iGrabbed <= 2 ? InvscaleY(c.y()) : InvscaleX(c.x());
        update();
        return;
    }
    // A distance of 4 pixels is near, 5 is not. Where a probability and a level cursor cross, the
    // probability test comes first and wins.
    const auto near = [](int iPixel, int iLine) { return std::abs(iPixel - iLine) < 5; };
    if (m_bCsrProbability && (near(c.y(), scaleY(m_dCsrProb1, 0, 0)) || near(c.y(), scaleY(m_dCsrProb2, 0, 0))))
        setCursor(Qt::SplitVCursor);
    else if (m_bCsrLevel && (near(c.x(), scaleX(m_dCsrLevel1, 0, 0)) || near(c.x(), scaleX(m_dCsrLevel2, 0, 0))))
        setCursor(Qt::SplitHCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CWidgetCcdf::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing any button ends the drag. The split pointer stays until the next move picks a
    // shape.
    m_iGrabbed = 0;
}

void CWidgetCcdf::contextMenuEvent(QContextMenuEvent *pEvent)
{
    // popup() returns at once, so the menu has to outlive this handler and is a member.
    if (m_bContextMenu)
        m_pContextMenu->popup(pEvent->globalPos());
}

void CWidgetCcdf::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar)
        return;
    // QMenuBar::addMenu does not take ownership, so this widget is the parent of both menus. They
    // show the same actions that cm_lines reads and readSettings checks.
    QMenu *pView = new QMenu(QStringLiteral("View"), this);
    pView->addAction(m_pActTable);
    QMenu *pLines = new QMenu(QStringLiteral("Lines"), this);
    pLines->addAction(m_pActProbability);
    pLines->addAction(m_pActLevel);
    pMenuBar->addMenu(pView);
    pMenuBar->addMenu(pLines);
}

void CWidgetCcdf::cm_lines()
{
    // Both actions are read afresh, so the slot needs no argument and does not care which one
    // changed.
    m_bCsrProbability = m_pActProbability->isChecked();
    m_bCsrLevel = m_pActLevel->isChecked();
    update();
}

void CWidgetCcdf::cm_tableview(bool bOn)
{
    m_bTableView = bOn;
    update();
}

void CWidgetCcdf::writeSettings(QSettings *pSettings)
{
    // Keys and the 0 or 1 coding of the flags must match readSettings. endGroup has to follow, or
    // later keys of the caller would land in this group.
    pSettings->beginGroup(QStringLiteral("StatisticsView"));
    pSettings->setValue(QStringLiteral("statv.val.csrh1"), m_dCsrProb1);
    pSettings->setValue(QStringLiteral("statv.val.csrh2"), m_dCsrProb2);
    pSettings->setValue(QStringLiteral("statv.val.csrv1"), m_dCsrLevel1);
    pSettings->setValue(QStringLiteral("statv.val.csrv2"), m_dCsrLevel2);
    pSettings->setValue(QStringLiteral("statv.val.csrhen"), m_bCsrProbability ? 1 : 0);
    pSettings->setValue(QStringLiteral("statv.val.csrven"), m_bCsrLevel ? 1 : 0);
    pSettings->setValue(QStringLiteral("statv.val.tableen"), m_bTableView ? 1 : 0);
    pSettings->endGroup();
}

void CWidgetCcdf::readSettings(QSettings *pSettings)
{
    pSettings->beginGroup(QStringLiteral("StatisticsView"));
    // The second argument is what a missing key yields, so empty settings give cursors at 100 and
    // 1 and at levels -20 and 0, all hidden.
    m_dCsrProb1 = pSettings->value(QStringLiteral("statv.val.csrh1"), 100.0).toDouble();
    m_dCsrProb2 = pSettings->value(QStringLiteral("statv.val.csrh2"), 1.0).toDouble();
    m_dCsrLevel1 = pSettings->value(QStringLiteral("statv.val.csrv1"), -20.0).toDouble();
    m_dCsrLevel2 = pSettings->value(QStringLiteral("statv.val.csrv2"), 0.0).toDouble();
    m_bCsrProbability = pSettings->value(QStringLiteral("statv.val.csrhen"), 0).toInt() != 0;
    m_bCsrLevel = pSettings->value(QStringLiteral("statv.val.csrven"), 0).toInt() != 0;
    m_bTableView = pSettings->value(QStringLiteral("statv.val.tableen"), 0).toInt() != 0;
    pSettings->endGroup();
    m_pActProbability->setChecked(m_bCsrProbability);
    m_pActLevel->setChecked(m_bCsrLevel);
    m_pActTable->setChecked(m_bTableView);
    // Levels are limited to the X range in force now, so the range must be set before the settings
    // are read. With -60 to 20, a stored -75 becomes -60.
    for (double *p : {&m_dCsrLevel1, &m_dCsrLevel2})
        *p = *p < m_dXMin ? m_dXMin : *p > m_dXMax ? m_dXMax : *p;
}

bool CWidgetCcdf::save_data(const QString &sFile, const QString &sSeparator) const
{
    CSafeFile cFile(sFile);
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream cOut(&cFile);
    // An average the sensor did not give is an empty field.
    cOut << "Average Power /dBm \n";
    if (!m_bNoAverage)
        cOut << m_dXRef;
    cOut << "\n";
    cOut << "Level /dBm" << sSeparator << " Probability/%\n\n";
    const int n = m_cProbabilities.size();
    if (n == 0) {
        cOut << "No data";
    } else {
        for (int i = 0; i < n; ++i) {
            // Levels are spread evenly over the X range with both ends included: 5 points from -60
            // to 20 are 20 apart, so i = 3 gives 0. A single point takes the minimum, as n - 1
            // would divide by zero.
            const double dLevel = n == 1 ? m_dXMin : m_dXMin + i * (m_dXMax - m_dXMin) / (n - 1);
            cOut << dLevel << sSeparator << " " << m_cProbabilities[i] << "\n";
        }
    }
    // The stream buffers its text, so it must be flushed before the status is tested and the file
    // committed. After a stream error commit() is not called.
    cOut.flush();
    return cOut.status() == QTextStream::Ok && cFile.commit();
}
