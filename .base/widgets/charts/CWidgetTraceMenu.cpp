/*
 * Builds the chart's context menu, offers the same actions to a menu bar, and carries out the
 * chosen commands. buildContextMenu creates the actions and has to run before configureMenuBar or
 * the slots, which use the stored action pointers. Most slots copy the check state of the actions
 * into the widget's flags or set cursor positions. Changes that affect the trace data also set
 * bRecompute ahead of the repaint.
 */
#include "CWidgetTrace.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>

namespace {

// The initial state is set before the caller connects the action. The slots listen to triggered,
// which setChecked does not emit, so code can change a check mark without running a slot.
QAction *addCheckable(QMenu *pMenu, const QString &sText, bool bChecked)
{
    QAction *pAction = pMenu->addAction(sText);
    pAction->setCheckable(true);
    pAction->setChecked(bChecked);
    return pAction;
}

} // namespace

void CWidgetTrace::buildContextMenu()
{
    pContextMenu = new QMenu(this);

    // An action group is exclusive by default, so choosing one scale unticks the other.
    QActionGroup *pScaleGroup = new QActionGroup(this);
    pActLog = addCheckable(pContextMenu, tr("Log (dBm)"), true);
    pActLin = addCheckable(pContextMenu, tr("Lin (Watt)"), false);
    pScaleGroup->addAction(pActLog);
    pScaleGroup->addAction(pActLin);
    connect(pActLog, &QAction::triggered, this, &CWidgetTrace::cm_v_log);
    connect(pActLin, &QAction::triggered, this, &CWidgetTrace::cm_v_lin);
    pContextMenu->addSeparator();

    QMenu *pReadings = new QMenu(tr("Readings"), this);
    pContextMenu->addMenu(pReadings);
    pActShowStatus = addCheckable(pReadings, tr("Show Status"), true);
    pActRightSide = addCheckable(pReadings, tr("Right Side"), false);
    connect(pActShowStatus, &QAction::triggered, this, &CWidgetTrace::cm_readings_state);
    connect(pActRightSide, &QAction::triggered, this, &CWidgetTrace::cm_readings_right);

    QMenu *pTrace = new QMenu(tr("Trace"), this);
    pContextMenu->addMenu(pTrace);
    // The traces are in no group, as several can be shown together. Their texts are left empty
    // here, and one slot serves all three.
    for (int k = 0; k < 3; ++k) {
        pActTrace[k] = addCheckable(pTrace, QString(), k == 0);
        connect(pActTrace[k], &QAction::triggered, this, &CWidgetTrace::cm_trace);
    }

    struct ViewEntry
    {
        const char *pszText;
        const char *pszIcon;
        void (CWidgetTrace::*pfnSlot)();
    };
    // One row ties a view's text, icon and slot together. QT_TR_NOOP only marks the text for
    // translation; tr looks it up when the action is made. A new view needs a larger array size
    // and loop limit, and room in pActView.
    static const ViewEntry s_atViews[5] = {
        {QT_TR_NOOP("Normal"), ":/32points/acq_normal.png", &CWidgetTrace::cm_v_norm},
        {QT_TR_NOOP("Envelope"), ":/32points/acq_envelope.png", &CWidgetTrace::cm_v_env},
        {QT_TR_NOOP("Persistent Dots"), ":/32points/acq_dots.png", &CWidgetTrace::cm_v_dots},
        {QT_TR_NOOP("Moving Average"), ":/32points/acq_average.png", &CWidgetTrace::cm_v_av},
        {QT_TR_NOOP("Exp. Moving Average"), ":/32points/acq_expav.png", &CWidgetTrace::cm_v_avexp},
    };
    QMenu *pView = new QMenu(tr("View Mode"), this);
    pContextMenu->addMenu(pView);
    QActionGroup *pViewGroup = new QActionGroup(this);
    for (int k = 0; k < 5; ++k) {
        pActView[k] = addCheckable(pView, tr(s_atViews[k].pszText), k == 0);
        pActView[k]->setIcon(QIcon(QString::fromLatin1(s_atViews[k].pszIcon)));
        pViewGroup->addAction(pActView[k]);
        connect(pActView[k], &QAction::triggered, this, s_atViews[k].pfnSlot);
    }
    pView->addSeparator();
    // Sits in the view menu but outside its group, since it is a command and not a mode.
    pActClearPersistence = pView->addAction(tr("Clear Persistence"));
    connect(pActClearPersistence, &QAction::triggered, this, &CWidgetTrace::cm_v_clrenv);

    QMenu *pLines = new QMenu(tr("Lines"), this);
    pContextMenu->addMenu(pLines);
    pActTimeGate = addCheckable(pLines, tr("Time Gate"), false);
    pActLevelLines = addCheckable(pLines, tr("Level"), false);
    // Both line actions share cm_lines, which reads the two states itself and needs no sender.
    connect(pActTimeGate, &QAction::triggered, this, &CWidgetTrace::cm_lines);
    connect(pActLevelLines, &QAction::triggered, this, &CWidgetTrace::cm_lines);
    pLines->addSeparator();
    pActTLinesToWin = pLines->addAction(tr("Time Lines to Window"));
    pActLLinesToWin = pLines->addAction(tr("Level Lines to Window"));
    connect(pActTLinesToWin, &QAction::triggered, this, &CWidgetTrace::cm_tlines_to_win);
    connect(pActLLinesToWin, &QAction::triggered, this, &CWidgetTrace::cm_llines_to_win);
    pLines->addSeparator();
    pActModDepth = addCheckable(pLines, tr("Measure Mod. Depth"), false);
    connect(pActModDepth, &QAction::triggered, this, &CWidgetTrace::cm_moddepth);

    QAction *pActMarker = pContextMenu->addAction(tr("Marker..."));
    connect(pActMarker, &QAction::triggered, this, &CWidgetTrace::ShowMkrDlg);
    // pDlgMarkers must already exist at this point, because connect needs a live sender.
    connect(pDlgMarkers, &CMarkerDialog::settingsChanged, this, &CWidgetTrace::MkrSettingsChanged);

    pContextMenu->addSeparator();
    pActToRef = pContextMenu->addAction(tr("Copy To Ref"));
    pActClearRef = pContextMenu->addAction(tr("Clear Ref"));
    connect(pActToRef, &QAction::triggered, this, &CWidgetTrace::ToRef);
    connect(pActClearRef, &QAction::triggered, this, &CWidgetTrace::ClearRef);
}

// The bar gets the very same action objects as the context menu, so check marks and enabled states
// agree in both places without extra code. A null bar is accepted and does nothing. Each call
// builds a new set of menus, so a second call on the same bar would repeat them.
void CWidgetTrace::configureMenuBar(QMenuBar *pMenuBar)
{
    if (!pMenuBar)
        return;
    // The menus are owned by this widget, as QMenuBar::addMenu does not take ownership.
    QMenu *pScale = new QMenu(QStringLiteral("Scale"), this);
    pScale->addAction(pActLin);
    pScale->addAction(pActLog);

    QMenu *pTraces = new QMenu(QStringLiteral("Traces"), this);
    for (QAction *pAction : pActTrace)
        pTraces->addAction(pAction);
    pTraces->addSeparator();
    pTraces->addAction(pActToRef);
    pTraces->addAction(pActClearRef);

    QMenu *pView = new QMenu(QStringLiteral("View"), this);
    for (QAction *pAction : pActView)
        pView->addAction(pAction);
    pView->addSeparator();
    pView->addAction(pActClearPersistence);

    QMenu *pLines = new QMenu(QStringLiteral("Lines"), this);
    pLines->addAction(pActTimeGate);
    pLines->addAction(pActLevelLines);
    pLines->addSeparator();
    pLines->addAction(pActTLinesToWin);
    pLines->addAction(pActLLinesToWin);
    pLines->addSeparator();
    pLines->addAction(pActModDepth);

    for (QMenu *pMenu : {pScale, pTraces, pView, pLines})
        pMenuBar->addMenu(pMenu);
}

void CWidgetTrace::contextMenuEvent(QContextMenuEvent *pEvent)
{
    if (!bContextEn)
        return;
    // Opening the menu abandons any zoom mode, time selection or drag. The state is reset first
    // because exec does not return until the menu is closed.
    iMouseState = 0;
    setCursor(Qt::ArrowCursor);
    pContextMenu->exec(pEvent->globalPos());
}

void CWidgetTrace::cm_readings_state()
{
    // The action says "shown" while the flag says "hidden", hence the negation.
    bReadingsHidden = !pActShowStatus->isChecked();
}

void CWidgetTrace::cm_readings_right()
{
    // The flag redirects emitBox to the readings list and turns on the scroll strip in
    // _HandleMouseEvent.
    bReadingsRight = pActRightSide->isChecked();
}

void CWidgetTrace::cm_trace()
{
    for (int k = 0; k < 3; ++k)
        bTraceEnable[k] = pActTrace[k]->isChecked();
    // At least one trace stays on: unticking the last one enables trace 0 again, and its check
    // mark is restored to match.
    if (!bTraceEnable[0] && !bTraceEnable[1] && !bTraceEnable[2]) {
        bTraceEnable[0] = true;
        pActTrace[0]->setChecked(true);
    }
    bRecompute = true;
    update();
}

// Shared by the five view slots, so each mode change also requests the recomputation and the
// repaint.
void CWidgetTrace::setViewModeFromMenu(CWidgetTrace::TraceType eMode)
{
    eViewMode = eMode;
    bRecompute = true;
    update();
}

void CWidgetTrace::cm_v_norm() { setViewModeFromMenu(TRC_NORMAL); }
void CWidgetTrace::cm_v_env() { setViewModeFromMenu(TRC_ENVELOPE); }
void CWidgetTrace::cm_v_dots() { setViewModeFromMenu(TRC_DOTS); }
void CWidgetTrace::cm_v_av() { setViewModeFromMenu(TRC_AVERAGE); }
void CWidgetTrace::cm_v_avexp() { setViewModeFromMenu(TRC_EXP_AVERAGE); }

void CWidgetTrace::cm_v_clrenv()
{
    cScanBuffer.trimToNewest();
    // The buffer's contents have just changed, so anything derived from them has to be computed
    // again.
    bRecompute = true;
    update();
}

void CWidgetTrace::cm_lines()
{
    bCsrHEn = pActLevelLines->isChecked();
    bCsrVEn = pActTimeGate->isChecked();
    // Modulation depth works with the level lines, so its action can be chosen only while they are
    // on. cm_moddepth checks the same condition.
    pActModDepth->setEnabled(bCsrHEn);
    update();
}

void CWidgetTrace::cm_v_log()
{
    SetLinearMode(false);
    update();
}

void CWidgetTrace::cm_v_lin()
{
    SetLinearMode(true);
    update();
}

void CWidgetTrace::cm_tlines_to_win()
{
    // Places the lines one division inside each edge of the ten: from a start of 0 with 1 ms per
    // division, at 1 ms and 9 ms.
    dCsrV[0] = dTStart + dTDiv;
    dCsrV[1] = dTStart + 9.0 * dTDiv;
    update();
}

void CWidgetTrace::cm_llines_to_win()
{
    // The lines go to 10 and 90 percent of the visible range: -100 to 0 gives -90 and -10.
    const double dRange = dYMax - dYMin;
    dCsrH[0] = dYMin + 0.1 * dRange;
    dCsrH[1] = dYMin + 0.9 * dRange;
    update();
}

void CWidgetTrace::cm_moddepth()
{
    bModDepth = pActModDepth->isChecked() && pActLevelLines->isChecked();
}
