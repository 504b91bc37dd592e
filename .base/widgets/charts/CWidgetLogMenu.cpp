/*
 * Builds the chart's context menu and a reduced pair of menus for a menu bar, both from the same
 * action objects, so a check mark or trigger acts alike in either place. A right click selects the
 * trace strip under the pointer as m_iCurrentTrace, and cm_trace later stores the statistics
 * choice for that trace. buildMenu has to run before configureMenuBar and contextMenuEvent, which
 * use the actions and the menu it creates.
 */
#include "CWidgetLog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

void CWidgetLog::buildMenu()
{
    m_pMenu = new QMenu(this);
    QAction *pActAutoLevel = new QAction(tr("Auto Level This"), this);
    m_pActEntireTime = new QAction(tr("Entire Time"), this);
    m_pActAutoScaleAll = new QAction(tr("Auto Scale All"), this);
    m_pActStatistics = new QAction(tr("Show Statistics"), this);
    // One check mark serves the statistics flags of the traces; contextMenuEvent loads it for the
    // clicked trace before the menu opens.
    m_pActStatistics->setCheckable(true);
    m_pActStatistics->setChecked(true);
    m_pActHorizontal = new QAction(tr("Horizontal"), this);
    m_pActHorizontal->setCheckable(true);
    m_pActTime = new QAction(tr("Time"), this);
    m_pActTime->setCheckable(true);
    m_pActLinesToView = new QAction(tr("Time Lines to Window"), this);
    m_pActClear = new QAction(tr("Clear All Data"), this);

    connect(pActAutoLevel, &QAction::triggered, this, &CWidgetLog::cm_zoom_tr_lauto);
    connect(m_pActEntireTime, &QAction::triggered, this, &CWidgetLog::cm_zoom_tall);
    connect(m_pActAutoScaleAll, &QAction::triggered, this, &CWidgetLog::cm_zoom_all_auto);
    connect(m_pActStatistics, &QAction::triggered, this, &CWidgetLog::cm_trace);
    connect(m_pActHorizontal, &QAction::triggered, this, &CWidgetLog::cm_lines);
    connect(m_pActTime, &QAction::triggered, this, &CWidgetLog::cm_lines);
    connect(m_pActLinesToView, &QAction::triggered, this, &CWidgetLog::cm_tline_to_view);
    connect(m_pActClear, &QAction::triggered, this, &CWidgetLog::ClearAction);

    m_pMenu->addAction(pActAutoLevel);
    m_pMenu->addAction(m_pActEntireTime);
    m_pMenu->addAction(m_pActAutoScaleAll);
    m_pMenu->addSeparator();
    m_pMenu->addAction(m_pActStatistics);
    m_pMenu->addSeparator();
    QMenu *pLines = m_pMenu->addMenu(tr("Lines"));
    pLines->addAction(m_pActHorizontal);
    pLines->addAction(m_pActTime);
    m_pMenu->addAction(m_pActLinesToView);
    m_pMenu->addSeparator();
    m_pMenu->addAction(m_pActClear);
}

// Leaves out the auto level and statistics actions, which are offered only in the menu opened on a
// strip. The new menus belong to this widget, as QMenuBar::addMenu takes no ownership. A second
// call would add a second pair.
void CWidgetLog::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar || m_bStoreMissing)
        return;
    QMenu *pView = new QMenu(QStringLiteral("View"), this);
    pView->addAction(m_pActEntireTime);
    pView->addAction(m_pActAutoScaleAll);
    pView->addSeparator();
    pView->addAction(m_pActClear);
    pMenuBar->addMenu(pView);

    QMenu *pLines = new QMenu(QStringLiteral("Lines"), this);
    pLines->addAction(m_pActHorizontal);
    pLines->addAction(m_pActTime);
    pLines->addSeparator();
    pLines->addAction(m_pActLinesToView);
    pMenuBar->addMenu(pLines);
}

void CWidgetLog::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (m_bStoreMissing)
        return;
    int iTop = 0;
    const int iTrace = stripAt(pEvent->pos().y(), iTop);
    // Clicks outside a strip or beside the plot open no menu and leave m_iCurrentTrace unchanged.
    if (iTrace < 0 || pEvent->pos().x() < m_iPlotLeft || pEvent->pos().x() > m_iPlotRight)
        return;
    m_iCurrentTrace = iTrace;
    {
        // Loading the check mark is not a choice by the user, so the action stays silent
        // meanwhile. The block has to end before exec, or the triggered signal of a real click
        // would be lost and cm_trace would not run.
        const QSignalBlocker cBlock(m_pActStatistics);
        m_pActStatistics->setChecked(m_bStatistics[iTrace]);
    }
    m_pMenu->exec(pEvent->globalPos());
}

void CWidgetLog::cm_trace()
{
    if (m_bStoreMissing)
        return;
    // Qt toggles a checkable action before it emits triggered, so isChecked already gives the new
    // state.
    m_bStatistics[m_iCurrentTrace] = m_pActStatistics->isChecked();
    update();
}

void CWidgetLog::cm_lines()
{
    if (m_bStoreMissing)
        return;
    // Both line actions share this slot, so both flags are read whichever one was clicked.
    m_bHorLines = m_pActHorizontal->isChecked();
    m_bTimeLines = m_pActTime->isChecked();
    update();
}
